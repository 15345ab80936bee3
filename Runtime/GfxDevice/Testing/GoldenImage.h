#pragma once

#include <gtest/gtest.h>

#include <cstdint>

// Compares RGBA pixels (rows top-down) with the golden PNG "<name>.png" of the device tests' Golden
// folder, each channel within the tolerance. With PLIMO_UPDATE_GOLDEN=1 in the environment the golden file
// is written instead. On a mismatch the actual image is written beside the test output
// ("GoldenActual/<name>.png" in the tests' build folder) and named in the failure.
testing::AssertionResult MatchesGoldenImage(const char* name, const uint8_t* rgba, int width, int height,
                                            int tolerance = 2);
// GL rows run bottom-up: the same rows in screen order.
void FlipRows(uint8_t* rgba, int width, int height);
