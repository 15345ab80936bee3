#pragma once

#include "Runtime/Core/Math/AnimationCurve.h"

#include <cstdint>

// The closed forms of a float curve that particle evaluation and bounds use instead of the keyed curve.
// Coefficients are stored highest power first: value = d + x (c + x (b + x a)).

struct FloatRange
{
    float min;
    float max;

    void Widen(float v)
    {
        min = v < min ? v : min;
        max = v > max ? v : max;
    }
};

// A curve of at most three keys spanning [0, 1]: one cubic up to the split and one after it, in time
// measured from the split. The owning curve's multiplier is already folded in.
struct SplitCubicCurve
{
    float segment0[4];
    float segment1[4];
    float split;
    // Only in copies made for double integration: the single integral of segment 0 over [0, split].
    float integralAtSplit;

    SplitCubicCurve();

    // Fails, leaving this unchanged, when the curve has more than three keys or its two or three keys do
    // not span [0, 1] within 1e-4.
    bool BuildFrom(const AnimationCurveFloat& curve, float scale);

    // A time equal to the split belongs to segment 0.
    float Evaluate(float t) const
    {
        const float* s = t <= split ? segment0 : segment1;
        const float x = t <= split ? t : t - split;
        return s[3] + x * (s[2] + x * (s[1] + x * s[0]));
    }

    // In place: afterwards EvaluateIntegral gives the integral from 0 to t.
    void Integrate();
    // In place: afterwards EvaluateDoubleIntegral gives the double integral from 0 to t.
    void DoubleIntegrate();
    float EvaluateIntegral(float t) const;
    float EvaluateDoubleIntegral(float t) const;
};

// A curve of up to eight cubic segments, the first starting at 0 and each in time measured from the end
// of the one before; the last ends at 1.01 so that every time up to 1 finds its segment.
struct SegmentedCubicCurve
{
    static constexpr int kMaxSegments = 8;

    float coefficients[kMaxSegments][4];
    // The integral from 0 to the start of each segment.
    float firstTerm[kMaxSegments];
    // The double integral from 0 to the start of each segment.
    float secondTerm[kMaxSegments];
    float segmentEnd[kMaxSegments];
    int32_t segmentCount;

    // A curve with no keys is the constant scale. Curves needing more than eight segments are cut after the
    // eighth; callers check ClassifyCurveForPolynomials first.
    void BuildFrom(const AnimationCurveFloat& curve, float scale);
    void Integrate();
    void DoubleIntegrate();

    float SegmentStart(int i) const { return i == 0 ? 0.0f : segmentEnd[i - 1]; }
};

// Four times at once on an integrated, respectively double-integrated, segmented curve.
void EvaluateCurveIntegral4(const SegmentedCubicCurve& curve, const float times[4], float out[4]);
void EvaluateCurveDoubleIntegral4(const SegmentedCubicCurve& curve, const float times[4], float out[4]);

enum CurvePolynomialClass
{
    kCurveFitsPolynomials = 0,
    kCurveStartWrapsBeforeFirstKey = 1,
    kCurveEndWrapsAfterLastKey = 2,
    kCurveNeedsTooManySegments = 3,
};

// Whether the curve fits the segmented form.
CurvePolynomialClass ClassifyCurveForPolynomials(const AnimationCurveFloat& curve);

// Widens range by every value the curve takes between its first and last key.
void GetCurveValueRange(FloatRange& range, const AnimationCurveFloat& curve);

// Real roots of a x^3 + b x^2 + c x + d, written to roots; answers how many (0 to 3).
int SolveCubic(float a, float b, float c, float d, float roots[3]);

// The cubic between two keys in time measured from the first, (a, b, c, d); constant when stepped.
void HermiteSegmentCoefficients(const Keyframe<float>& k0, const Keyframe<float>& k1, float out[4]);
