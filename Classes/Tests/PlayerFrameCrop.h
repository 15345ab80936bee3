#pragma once

#include "Classes/Tests/PlayerTestBundles.h"

#include <cstdint>
#include <vector>

// Runs the player on the bundle for four frames and returns the square of frame 3 around the pixel, in
// screen order; empty, with a failure added, when the run or its PNG failed. Shader errors and layout
// mismatches in the output fail the test.
std::vector<uint8_t> CapturedFrameCrop(const fs::path& bundle, int x, int y, int side);
