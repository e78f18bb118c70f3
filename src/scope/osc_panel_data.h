#pragma once

#include <vector>

// Channels of sampled values, all of the same length. The owner keeps the buffer; the panel
// reads it by reference at every paint.
using OscilloscopePanelData = std::vector<std::vector<double>>;
