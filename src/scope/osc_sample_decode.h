#pragma once

class RegisterMap;
struct RegisterRow;

// Turns what request 51 read into the variable's engineering value. The oscilloscope reads
// one variable by its own rules, which differ from the parameter codecs in two places: a
// 16-bit row with scale 0 gives raw + 1, and a byte-sized signed row is read from the
// register's low byte.
namespace OscSampleDecode {

// Registers the variable occupies: 2 for the high word of a 32-bit pair, else 1.
int registerCount(const RegisterRow& row);

// The value of the variable at map position `position` from the first two words read
// (`second` is used only for a 32-bit pair, whose low-word scale is that of the next row).
double decode(const RegisterMap& map, int position, int first, int second);

} // namespace OscSampleDecode
