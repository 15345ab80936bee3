/*
 * Checks how ambient and directional light add up in the coefficients of a colour channel, and how
 * these are packed into seven shader vectors. Get(channel, coefficient) reads the unpacked values,
 * which the later packing checks use as their reference. The Add methods accumulate, so a test
 * first gives the coefficients a known state, by Clear or by writing sh directly.
 */
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"

#include <gtest/gtest.h>

TEST(SphericalHarmonicsL2, AmbientPacksIntoTheConstantTerms)
{
    SphericalHarmonicsL2 sh;
    sh.Clear();
    sh.AddAmbient(ColorRGBA(0.2f, 0.3f, 0.4f, 1.0f));
    Vector4f packed[7];
    sh.PackShaderConstants(packed);
    const float w[3] = {0.2f, 0.3f, 0.4f};
    for (int i = 0; i < 7; ++i)
        for (int c = 0; c < 4; ++c)
        {
            float expected = 0.0f;
            // Ambient light reaches only the w of the first three vectors, one per channel, so
            // packed[1].w is 0.3. The w of the last vector is a fixed 1, whatever the light.
            if (i < 3 && c == 3)
                expected = w[i];
            if (i == 6 && c == 3)
                expected = 1.0f;
            EXPECT_EQ(packed[i][c], expected) << i << " " << c;
        }
}

TEST(SphericalHarmonicsL2, DirectionalLightCoefficients)
{
    SphericalHarmonicsL2 sh;
    sh.Clear();
    sh.AddDirectionalLight(Vector3f(0, 1, 0), ColorRGBA(1, 1, 1, 1));
    const float scale = 2.95679307f;
    for (int c = 0; c < 3; ++c)
    {
        // About 0.2353, half of coefficient 1.
        EXPECT_FLOAT_EQ(sh.Get(c, 0), scale * 0.282094806f * 0.282094777f);
        EXPECT_FLOAT_EQ(sh.Get(c, 1), 0.47058824f);
        for (int k : {2, 3, 4, 5, 7})
            EXPECT_EQ(sh.Get(c, k), 0.0f) << k;
        // z is 0 for this light, so z * z - 1/3 leaves -1/3 here, and x * x - y * y leaves -1 in
        // coefficient 8.
        EXPECT_FLOAT_EQ(sh.Get(c, 6), scale * 0.946174681f * (-1.0f / 3.0f) * 0.0788478926f);
        EXPECT_FLOAT_EQ(sh.Get(c, 8), scale * 0.546274245f * -1.0f * 0.136568546f);
    }

    // A coloured light along +X lands in coefficient 3 per channel, and the packed form reorders.
    SphericalHarmonicsL2 coloured;
    coloured.Clear();
    coloured.AddDirectionalLight(Vector3f(1, 0, 0), ColorRGBA(1, 0.5f, 0, 1));
    EXPECT_FLOAT_EQ(coloured.Get(0, 3), 0.47058824f);
    EXPECT_FLOAT_EQ(coloured.Get(1, 3), 0.47058824f * 0.5f);
    EXPECT_EQ(coloured.Get(2, 3), 0.0f);
    Vector4f packed[7];
    coloured.PackShaderConstants(packed);
    EXPECT_EQ(packed[0].x, coloured.Get(0, 3));
    // The constant slot holds coefficient 0 minus coefficient 6, and packed[4].z carries three
    // times coefficient 6, so the two have to change together.
    EXPECT_EQ(packed[0].w, coloured.Get(0, 0) - coloured.Get(0, 6));
    EXPECT_EQ(packed[4].z, 3.0f * coloured.Get(1, 6));
    EXPECT_EQ(packed[6].x, coloured.Get(0, 8));
    EXPECT_EQ(packed[6].w, 1.0f);
}

TEST(SphericalHarmonicsL2, AddAndAddWeighted)
{
    SphericalHarmonicsL2 a, b;
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
    {
        // These values are exact in float, which permits EXPECT_EQ: at i = 3, 1.5 and -2 give -0.5
        // when added and -2.5 with weight 2.
        a.sh[i] = i * 0.5f;
        b.sh[i] = 1.0f - i;
    }
    SphericalHarmonicsL2 unchanged = a;
    unchanged.AddWeighted(b, 0.0f);
    SphericalHarmonicsL2 sum = a;
    sum.Add(b);
    SphericalHarmonicsL2 weighted = a;
    weighted.AddWeighted(b, 2.0f);
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
    {
        EXPECT_EQ(unchanged.sh[i], a.sh[i]);
        EXPECT_EQ(sum.sh[i], a.sh[i] + b.sh[i]);
        EXPECT_EQ(weighted.sh[i], a.sh[i] + b.sh[i] * 2.0f);
    }
}
