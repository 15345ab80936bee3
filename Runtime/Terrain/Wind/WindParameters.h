#pragma once

#include <cstdint>

// The authored wind settings of a tree, copied unchanged from its wind asset: 337 float words (response
// times, curves of ten points sampled by wind strength, gust settings, the anchor) and 28 option bytes.
struct WindParameters
{
    static constexpr int kWordCount = 337;
    static constexpr int kOptionCount = 28;
    static constexpr int kCurvePoints = 10;
    static constexpr int kChannelCount = 10;

    enum Word : int
    {
        kStrengthResponse = 0,
        kDirectionResponse = 1,
        kAnchorOffset = 2,
        kAnchorDistanceScale = 3,
        kPhaseSpeedCurves = 4,
        kGlobalHeightReciprocal = 104,
        kGlobalW = 105,
        kGlobalCurve = 106,
        kGlobalAdherenceCurve = 116,
        kBranch1 = 126,
        kBranch2 = 159,
        kLeaf1 = 192,
        kLeaf2 = 248,
        kFrondRippleCurve = 304,
        kFrondRippleZ = 314,
        kFrondRippleW = 315,
        kGustFrequency = 326,
        kGustStrengthMin = 327,
        kGustStrengthMax = 328,
        kGustDurationMin = 329,
        kGustDurationMax = 330,
        kGustRiseScale = 331,
        kGustFallScale = 332,
        kAnchorPosition = 333,
        kAnchorDistance = 336,
    };
    // Words of a branch block and of a leaf block, from its start.
    enum BranchWord : int
    {
        kBranchCurve = 0,
        kBranchAdherenceCurve = 10,
        kBranchWhipCurve = 20,
        kBranchTurbulence = 30,
        kBranchTwitch = 31,
        kBranchTwitchFreqScale = 32,
    };
    enum LeafWord : int
    {
        kLeafRippleCurve = 0,
        kLeafTumbleCurves = 10,
        kLeafTwitchCurve = 40,
        kLeafTwitchFactor = 50,
        kLeafRippleZ = 55,
    };
    // Option bytes that scale the branch adherences by the anchor distance.
    enum Option : int
    {
        kOptionBranch1Adherence = 3,
        kOptionBranch2Adherence = 9,
    };

    float words[kWordCount];
    uint8_t options[kOptionCount];

    // The authored defaults.
    void SetDefaults();
    // The curve at words first..first + 9 sampled at strength a (0..1 spans the ten points).
    float SampleCurve(int first, float a) const;
};

static_assert(sizeof(WindParameters) == 1376, "the wind parameter block is copied byte for byte");
