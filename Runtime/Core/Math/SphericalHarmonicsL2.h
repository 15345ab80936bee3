#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

// Second-order spherical harmonics: nine coefficients per colour channel, channel-major (index 9c + k),
// basis order constant, y, z, x, xy, yz, z^2 - 1/3, xz, x^2 - y^2. The stored values already hold the
// normalisation and convolution factors, so the packed constants evaluate as plain polynomials.
struct SphericalHarmonicsL2
{
    static constexpr int kCoeffCount = 9;
    static constexpr int kFloatCount = 27;

    float sh[kFloatCount];

    float& Get(int channel, int coefficient) { return sh[channel * kCoeffCount + coefficient]; }
    float Get(int channel, int coefficient) const { return sh[channel * kCoeffCount + coefficient]; }

    void Clear();
    void Add(const SphericalHarmonicsL2& other);
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    void AddAmbient(const ColorRGBA& colour);
    // direction is expected to be unit length.
    void AddDirectionalLight(const Vector3f& direction, const ColorRGBA& colour);
    // The seven shader constants, in the order of the built-in names plimo_SHAr ... plimo_SHC.
    void PackShaderConstants(Vector4f out[7]) const;
};
static_assert(sizeof(SphericalHarmonicsL2) == 108);
