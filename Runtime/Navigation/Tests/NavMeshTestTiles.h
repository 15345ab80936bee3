#pragma once

#include <cstdint>
#include <vector>

// Tile blobs of a grid of square polygons for the store's cases: tile (x, y) of cols x rows cells of the
// given size, its ground at height y, starting at x * cols * cell along x and y * rows * cell along z;
// internal neighbours, border codes on the four sides, detail fans, and optionally a bounding-volume tree
// (quantization factor 4).
std::vector<uint8_t> MakeGridTile(int32_t x, int32_t y, int cols, int rows, float cell, float height,
                                  bool tree);
