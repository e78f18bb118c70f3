#pragma once

#include "register_map.h"
#include "schema_types.h"

#include <QString>
#include <utility>

// Register words <-> engineering values, driven by a register row's Flags and Scale.
namespace Codec {

// w is the word as delivered, sign-extended or not; only its low 16 bits matter.
double decodeSingle(int w, const RegisterRow& row);
double decodePair(int high, int low, const RegisterRow& highRow, const RegisterRow& lowRow);
// The encoders keep the low bits of whatever they are given; a value a caller means to send is
// checked with the fits functions first.
quint16 encodeSingle(double value, const RegisterRow& row);
// Returns {high word, low word}; the high word goes to the pair's own address.
std::pair<quint16, quint16> encodePair(double value, const RegisterRow& lowRow);
// Whether the value can be sent in the row's register(s) as it is: finite, and its register
// number within what the register holds (signed or unsigned word, signed byte, index coding,
// or the signed 32 bits of a pair), so that the drive reads back the value it was given.
bool fitsSingle(double value, const RegisterRow& row);
bool fitsPair(double value, const RegisterRow& lowRow);
// 4 for the speed settings a SIO drive stores four times coarser, else 1.
int speedFactor(const QString& name2, SchemaType schemaType);

// Monitoring's own variant: signed or unsigned 16 bits times Scale, no index or byte coding.
double decodeMonitor(int w, const RegisterRow& row);

} // namespace Codec
