#pragma once

#include <cstdint>

// Improved gradient noise with its analytic partial derivatives, four points at a time. A point is up to
// three coordinate lanes (the first Dimensions are read); the result holds the derivatives with respect to
// the first and the second coordinate of the unscaled point (the second is 0 in one dimension).
struct NoiseDerivative4
{
    float da[4];
    float db[4];
};

struct NoisePoint4
{
    float c[3][4];
};

// One octave at frequency frequency (per lane).
template <int Dimensions>
void GradientNoiseDerivative(const NoisePoint4& point, const float frequency[4], NoiseDerivative4& out);

// octaves layers, each octaveScale times the frequency and octaveMultiplier times the weight of the one
// before, normalised by the sum of the weights.
template <int Dimensions>
void FractalNoiseDerivative(const NoisePoint4& point, const float frequency[4], int32_t octaves,
                            const float octaveScale[4], const float octaveMultiplier[4], NoiseDerivative4& out);

// The lattice gradients, in the order the hash picks them.
extern const float kNoiseGradients1D[2];
extern const float kNoiseGradients2D[8][2];
extern const float kNoiseGradients3D[16][3];
