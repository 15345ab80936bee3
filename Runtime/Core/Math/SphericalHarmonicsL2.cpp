/*
 * Accumulates ambient and directional light into 27 coefficients and rearranges them for a shader.
 * Contributions simply add up, so probes can be summed or blended by weight. The array has no
 * initial value: call Clear before the first addition, and pack once everything is in.
 */
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"

void SphericalHarmonicsL2::Clear()
{
    for (float& c : sh)
        c = 0.0f;
}

void SphericalHarmonicsL2::Add(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i];
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i] * weight;
}

void SphericalHarmonicsL2::AddAmbient(const ColorRGBA& colour)
{
    // Ambient light is the same in every direction, so only the constant term changes.
    Get(0, 0) += colour.r;
    Get(1, 0) += colour.g;
    Get(2, 0) += colour.b;
}

void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& d, const ColorRGBA& colour)
{
    // Entries that carry a minus sign here meet a negative factor below, so the stored products
    // follow the sign of the plain polynomial.
    const float basis[kCoeffCount] = {
        0.282094806f,
        -0.488602519f * d.y,
        0.488602519f * d.z,
        -0.488602519f * d.x,
        1.09254849f * d.x * d.y,
        -1.09254849f * d.y * d.z,
        0.946174681f * (d.z * d.z - 1.0f / 3.0f),
        -1.09254849f * d.x * d.z,
        0.546274245f * (d.x * d.x - d.y * d.y),
    };
    // Normalisation and cosine-lobe convolution per band.
    static const float kFactors[kCoeffCount] = {0.282094777f,  -0.325734973f, 0.325734973f,
                                                -0.325734973f, 0.273137093f,  -0.273137093f,
                                                0.0788478926f, -0.273137093f, 0.136568546f};
    const float scale = 2.95679307f;
    const float channels[3] = {colour.r * scale, colour.g * scale, colour.b * scale};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < kCoeffCount; ++k)
            Get(c, k) += channels[c] * basis[k] * kFactors[k];
}

void SphericalHarmonicsL2::PackShaderConstants(Vector4f out[7]) const
{
    for (int c = 0; c < 3; ++c)
    {
        // Coefficients 3, 1, 2 are the x, y, z terms. Coefficient 6 multiplies 3z^2 - 1, so its -1
        // joins the constant: 1 and 0.2 pack as 0.8 here and 0.6 below.
        out[c] = Vector4f(Get(c, 3), Get(c, 1), Get(c, 2), Get(c, 0) - Get(c, 6));
        out[3 + c] = Vector4f(Get(c, 4), Get(c, 5), 3.0f * Get(c, 6), Get(c, 7));
    }
    out[6] = Vector4f(Get(0, 8), Get(1, 8), Get(2, 8), 1.0f);
}
