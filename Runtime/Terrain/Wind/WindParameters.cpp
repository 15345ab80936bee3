/*
 * Fills the parameter block with its defaults and samples its ten-point curves by linear
 * interpolation.
 */
#include "Runtime/Terrain/Wind/WindParameters.h"

#include <cstring>
#include <initializer_list>

void WindParameters::SetDefaults()
{
    // The struct is plain floats and bytes, so this zeroes every curve, option and unnamed word.
    // Gust frequency is not set below and stays 0.
    std::memset(this, 0, sizeof(*this));
    words[kStrengthResponse] = 5.0f;
    words[kDirectionResponse] = 2.5f;
    words[kAnchorDistanceScale] = 1.0f;
    words[kGlobalHeightReciprocal] = 50.0f;
    words[kGlobalW] = 2.0f;
    // Both branch blocks share one layout, so offsets from each start reach the same setting.
    for (int block : {int(kBranch1), int(kBranch2)})
    {
        words[block + kBranchTurbulence] = 0.3f;
        words[block + kBranchTwitch] = 0.75f;
        words[block + kBranchTwitchFreqScale] = 0.3f;
    }
    for (int block : {int(kLeaf1), int(kLeaf2)})
    {
        words[block + kLeafTwitchFactor] = 20.0f;
        words[block + 51] = 1.0f;
        words[block + 52] = 1.0f;
        words[block + 53] = 0.3f;
        words[block + 54] = 0.005f;
        words[block + kLeafRippleZ] = 1.0f;
    }
    words[kFrondRippleZ] = 10.0f;
    words[kFrondRippleW] = 1.0f;
    static const float kUnread[10] = {0.005f, 9.0f, 32.0f, 0.4f, 0.05f, 0.5f, 0.5f, -0.5f, 0.5f, 0.5f};
    std::memcpy(&words[316], kUnread, sizeof(kUnread));
    words[kGustStrengthMin] = 0.5f;
    words[kGustStrengthMax] = 1.0f;
    words[kGustDurationMin] = 1.0f;
    words[kGustDurationMax] = 4.0f;
    words[kGustRiseScale] = 1.0f;
    words[kGustFallScale] = 1.0f;
}

float WindParameters::SampleCurve(int first, float a) const
{
    const float* points = &words[first];
    const float s = a * 9.0f;
    // Truncation, not floor: strengths just below 0 still blend the first two points. NaN takes point 0.
    if (!(s > -1.0f))
        return points[0];
    // At a = 1 this returns the last point and keeps points[i + 1] below inside the curve.
    if (s >= 9.0f)
        return points[9];
    // For a = 0.5, s is 4.5, so points 4 and 5 are mixed half and half.
    const int i = int(s);
    const float t = s - float(i);
    return points[i] * (1.0f - t) + points[i + 1] * t;
}
