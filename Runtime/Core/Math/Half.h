#pragma once

#include <array>
#include <cstdint>

// Per float exponent field: bits 0..15 the half pattern of the exponent's base value shifted left by one
// (an extra bit for rounding), bits 16..23 how far the mantissa is shifted right before it is added.
extern const std::array<uint32_t, 256> FloatToHalfTable;

// Single to half precision, rounding to nearest with ties away from zero; NaN stays NaN.
uint16_t FloatToHalf(float f);

// Half to single precision, exactly: signed zeros, subnormals, infinities and NaN are kept.
float HalfToFloat(uint16_t h);
