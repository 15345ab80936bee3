#pragma once

#include <cstdint>
#include <vector>

// ASTC data for tests and benchmarks: an RGBA32 picture (rows of width x 4 bytes) compressed with the
// system's ASTC codec at a blockSide x blockSide footprint, 16 bytes a block, rows of blocks top-down.
std::vector<uint8_t> EncodeASTC(const uint8_t* rgba, int32_t width, int32_t height, int32_t blockSide);
