#include "Runtime/Particles/Modules/NoiseModule.h"

namespace
{
// The identity remap: -1 at 0 to 1 at 1, straight.
void ResetRemap(MinMaxCurve& curve)
{
    curve.Init(kMinMaxCurveCurve, 1.0f);
    Keyframe<float> keys[2] = {Keyframe<float>(0.0f, -1.0f), Keyframe<float>(1.0f, 1.0f)};
    for (Keyframe<float>& key : keys)
        key.inSlope = key.outSlope = 2.0f;
    curve.GetMaxCurve().Assign(keys, 2);
    curve.UpdateOptimized();
}

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}
} // namespace

void NoiseModule::Reset()
{
    strength.Init(kMinMaxCurveConstant, 1.0f);
    strengthY.Init(kMinMaxCurveConstant, 1.0f);
    strengthZ.Init(kMinMaxCurveConstant, 1.0f);
    separateAxes = false;
    frequency = 0.5f;
    damping = true;
    octaves = 1;
    octaveMultiplier = 0.5f;
    octaveScale = 2.0f;
    quality = 2;
    scrollSpeed.Init(kMinMaxCurveConstant, 0.0f);
    ResetRemap(remap);
    ResetRemap(remapY);
    ResetRemap(remapZ);
    remapEnabled = false;
    positionAmount.Init(kMinMaxCurveConstant, 1.0f);
    rotationAmount.Init(kMinMaxCurveConstant, 0.0f);
    sizeAmount.Init(kMinMaxCurveConstant, 0.0f);
    scrollOffset = 0.0f;
}

void NoiseModule::Validate()
{
    for (MinMaxCurve* curve : {&strength, &strengthY, &strengthZ})
        ClampCurveScalar(*curve, -100000.0f, 100000.0f);
    frequency = frequency < 0.0001f ? 0.0001f : (frequency > 100000.0f ? 100000.0f : frequency);
    octaves = octaves < 1 ? 1 : (octaves > 4 ? 4 : octaves);
    octaveMultiplier = Clamp(octaveMultiplier, 0.0f, 1.0f);
    octaveScale = Clamp(octaveScale, 1.0f, 4.0f);
    quality = quality < 0 ? 0 : (quality > 2 ? 2 : quality);
    for (MinMaxCurve* curve : {&scrollSpeed, &remap, &remapY, &remapZ})
        ClampCurveScalar(*curve, -100000.0f, 100000.0f);
}
