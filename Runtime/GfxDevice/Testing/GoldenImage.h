#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// PNG files of RGBA8 images, rows top-down.
bool WritePngRGBA8(const std::string& path, const uint8_t* rgba, int width, int height);
bool ReadPngRGBA8(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height);

// Compares an RGBA8 image (rows top-down) with the golden PNG "<name>.png" of the GL tests' Golden folder,
// each channel within the tolerance. PLIMO_UPDATE_GOLDEN=1 in the environment writes the image as the new
// golden instead; a failed comparison writes the image as "<name>.actual.png" in the working folder.
testing::AssertionResult MatchesGoldenImage(const std::string& name, const uint8_t* rgba, int width, int height,
                                            int tolerance = 2);

// GL rows run bottom-up: the same image with its rows reversed.
std::vector<uint8_t> FlipRowsRGBA8(const std::vector<uint8_t>& rgba, int width, int height);
