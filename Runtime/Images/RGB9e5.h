#pragma once

#include <cstdint>

// The shared-exponent RGB format: 9-bit mantissas of r, g, b in bits 0-8, 9-17 and 18-26 and a 5-bit
// exponent in bits 27-31; a value is mantissa x 2^(exponent - 24).
uint32_t EncodeRGB9e5(float r, float g, float b);
void DecodeRGB9e5(uint32_t packed, float* r, float* g, float* b);
