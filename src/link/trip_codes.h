#pragma once

#include <QString>

// The text the drive's panel shows for a trip code in the history.
QString tripCodeText(int code);
