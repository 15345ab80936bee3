/*
 * Turns keyed curves into cubic pieces that can be evaluated, integrated and searched for extremes
 * in closed form. A piece stores its coefficients from the cubic term down to the constant, in
 * time measured from the start of the piece. The split form takes up to three keys spanning 0 to
 * 1; the segmented form takes more and adds flat pieces before the first and after the last key.
 * The order is BuildFrom, then either Integrate or DoubleIntegrate once, then the evaluator that
 * matches, because integrating rescales the coefficients in place.
 */
#include "Runtime/Particles/Curves/PolynomialCurves.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();
// The last piece ends slightly past 1, so a time that rounding lifts just above 1 still lies
// inside it.
const float kLastSegmentEnd = 1.01f;

void SetConstant(float segment[4], float value)
{
    segment[0] = segment[1] = segment[2] = 0.0f;
    segment[3] = value;
}

// Folding the divisors of the integral into the coefficients once leaves evaluation with additions
// and multiplications only. For a constant 2 the double integral stores 2 * 1/2 = 1, and at x =
// 0.5 this gives 0.25 * 1 = 0.25.
void Scale(float segment[4], float s0, float s1, float s2, float s3)
{
    segment[0] *= s0;
    segment[1] *= s1;
    segment[2] *= s2;
    segment[3] *= s3;
}

// x (d + x (c + x (b + x a))) on coefficients already scaled by (1/4, 1/3, 1/2, 1).
float IntegratedAt(const float s[4], float x)
{
    return x * (s[3] + x * (s[2] + x * (s[1] + x * s[0])));
}

// x^2 (d + x (c + x (b + x a))) on coefficients already scaled by (1/20, 1/12, 1/6, 1/2).
float DoubleIntegratedAt(const float s[4], float x)
{
    return x * x * (s[3] + x * (s[2] + x * (s[1] + x * s[0])));
}

// Does its own division, so it needs the plain coefficients and has to run before Scale.
float IntegralOverLength(const float s[4], float d)
{
    return d * (s[0] / 4.0f * d * d * d + s[1] / 3.0f * d * d + s[2] / 2.0f * d + s[3]);
}

// Fills the integral cache from the plain coefficients.
void AccumulateIntegrals(SegmentedCubicCurve& curve)
{
    float sum = 0.0f;
    float previousEnd = 0.0f;
    for (int i = 0; i < curve.segmentCount; ++i)
    {
        // Holds the integral from 0 to the start of this piece. With a constant 2 and a first
        // piece ending at 0.5, the entries begin 0, 1.
        curve.firstTerm[i] = sum;
        sum += IntegralOverLength(curve.coefficients[i], curve.segmentEnd[i] - previousEnd);
        previousEnd = curve.segmentEnd[i];
    }
}

} // namespace

void HermiteSegmentCoefficients(const Keyframe<float>& k0, const Keyframe<float>& k1, float out[4])
{
    // An infinite slope on either side means a step: the value of k0 holds for the whole piece,
    // and no infinity gets into the coefficients.
    if (k0.outSlope == kInfinity || k1.inSlope == kInfinity)
    {
        SetConstant(out, k0.value);
        return;
    }
    // The lower bound keeps the divisions below finite when two keys share a time.
    const float dt = std::max(k1.time - k0.time, 1e-4f);
    const float delta = k1.value - k0.value;
    // These coefficients meet both values and both slopes. Flat keys of value 0 at time 0 and
    // value 1 at time 1 give -2, 3, 0, 0, which is -0.25 + 0.75 = 0.5 halfway.
    out[0] = (k0.outSlope * dt + dt * k1.inSlope - 2.0f * delta) / (dt * dt * dt);
    out[1] = (3.0f * delta - 2.0f * k0.outSlope * dt - dt * k1.inSlope) / (dt * dt);
    out[2] = k0.outSlope;
    out[3] = k0.value;
}

SplitCubicCurve::SplitCubicCurve() : segment0{}, segment1{}, split(1.0f), integralAtSplit(0.0f)
{
}

// Both refusals come before the first write, so a false result leaves the previous polynomial
// intact.
bool SplitCubicCurve::BuildFrom(const AnimationCurveFloat& curve, float scale)
{
    const int count = curve.GetKeyCount();
    if (count > 3)
        return false;
    // This form has no flat pieces outside the keys, so two or three keys must reach from 0 to 1.
    // A single key may sit at any time, as its value holds everywhere.
    if (count >= 2 &&
        (std::fabs(curve.GetKey(0).time) > 1e-4f || std::fabs(curve.GetKey(count - 1).time - 1.0f) > 1e-4f))
        return false;

    std::memset(segment0, 0, sizeof(segment0));
    std::memset(segment1, 0, sizeof(segment1));
    split = 1.0f;
    integralAtSplit = 0.0f;
    if (count == 1)
    {
        SetConstant(segment0, curve.GetKey(0).value);
        SetConstant(segment1, curve.GetKey(0).value);
    }
    else if (count == 2)
    {
        HermiteSegmentCoefficients(curve.GetKey(0), curve.GetKey(1), segment0);
        std::memcpy(segment1, segment0, sizeof(segment0));
    }
    else if (count == 3)
    {
        HermiteSegmentCoefficients(curve.GetKey(0), curve.GetKey(1), segment0);
        HermiteSegmentCoefficients(curve.GetKey(1), curve.GetKey(2), segment1);
        split = curve.GetKey(1).time;
    }
    for (int i = 0; i < 4; ++i)
    {
        segment0[i] *= scale;
        segment1[i] *= scale;
    }
    return true;
}

// Replaces the value coefficients by those of the integral, so a second call without a rebuild
// would divide them again.
void SplitCubicCurve::Integrate()
{
    Scale(segment0, 1.0f / 4.0f, 1.0f / 3.0f, 1.0f / 2.0f, 1.0f);
    Scale(segment1, 1.0f / 4.0f, 1.0f / 3.0f, 1.0f / 2.0f, 1.0f);
}

void SplitCubicCurve::DoubleIntegrate()
{
    // Must come before the scaling, which would otherwise be applied on top of the divisions made
    // here.
    integralAtSplit = IntegralOverLength(segment0, split);
    Scale(segment0, 1.0f / 20.0f, 1.0f / 12.0f, 1.0f / 6.0f, 1.0f / 2.0f);
    Scale(segment1, 1.0f / 20.0f, 1.0f / 12.0f, 1.0f / 6.0f, 1.0f / 2.0f);
}

float SplitCubicCurve::EvaluateIntegral(float t) const
{
    // Each part is clamped to its own side of the split. For a constant 2 split at 0.5, t = 0.75
    // gives 1 from the first part and 0.5 from the second.
    return IntegratedAt(segment0, std::min(t, split)) + IntegratedAt(segment1, std::max(t - split, 0.0f));
}

float SplitCubicCurve::EvaluateDoubleIntegral(float t) const
{
    const float w = std::max(t - split, 0.0f);
    // Past the split, the area gathered so far keeps adding in proportion to w. For a constant 2
    // split at 0.5, t = 1 gives 0.25 + 0.5 * 1 + 0.25 = 1.
    return DoubleIntegratedAt(segment0, std::min(t, split)) + w * integralAtSplit +
           DoubleIntegratedAt(segment1, w);
}

void SegmentedCubicCurve::BuildFrom(const AnimationCurveFloat& curve, float scale)
{
    std::memset(this, 0, sizeof(*this));
    segmentCount = 1;
    segmentEnd[0] = kLastSegmentEnd;
    const int keys = curve.GetKeyCount();
    if (keys == 0)
        SetConstant(coefficients[0], 1.0f);
    else if (keys == 1)
        SetConstant(coefficients[0], curve.GetKey(0).value);
    else
    {
        int n = 0;
        // A late first key gets a flat piece before it. Keys at 0.25 and 0.75 need three pieces,
        // ending at 0.25, 0.75 and 1.01.
        if (curve.GetKey(0).time != 0.0f)
        {
            SetConstant(coefficients[n], curve.GetKey(0).value);
            segmentEnd[n++] = curve.GetKey(0).time;
        }
        // Keys beyond the segment limit are dropped without a report; ClassifyCurveForPolynomials
        // tells beforehand whether a curve fits.
        for (int k = 0; k + 1 < keys && n < kMaxSegments; ++k)
        {
            HermiteSegmentCoefficients(curve.GetKey(k), curve.GetKey(k + 1), coefficients[n]);
            segmentEnd[n++] = curve.GetKey(k + 1).time;
        }
        const Keyframe<float>& last = curve.GetKey(keys - 1);
        if (last.time != 1.0f && n < kMaxSegments)
        {
            SetConstant(coefficients[n], last.value);
            segmentEnd[n++] = 1.0f;
        }
        segmentCount = n;
        segmentEnd[n - 1] = kLastSegmentEnd;
    }
    for (int i = 0; i < segmentCount; ++i)
        for (float& c : coefficients[i])
            c *= scale;
}

void SegmentedCubicCurve::Integrate()
{
    AccumulateIntegrals(*this);
    for (int i = 0; i < segmentCount; ++i)
        Scale(coefficients[i], 1.0f / 4.0f, 1.0f / 3.0f, 1.0f / 2.0f, 1.0f);
}

void SegmentedCubicCurve::DoubleIntegrate()
{
    // Has to run first: it reads the plain coefficients, and the loop that fills secondTerm needs
    // firstTerm.
    AccumulateIntegrals(*this);
    for (int i = 0; i < segmentCount; ++i)
        Scale(coefficients[i], 1.0f / 20.0f, 1.0f / 12.0f, 1.0f / 6.0f, 1.0f / 2.0f);
    float sum = 0.0f;
    float previousEnd = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        // Holds the double integral up to the start of this piece. Across a piece of length d it
        // grows by the earlier area times d plus the piece's own share.
        secondTerm[i] = sum;
        const float d = std::max(segmentEnd[i] - previousEnd, 0.0f);
        sum += firstTerm[i] * d + DoubleIntegratedAt(coefficients[i], d);
        previousEnd = segmentEnd[i];
    }
}

namespace
{
template <bool kDouble>
void EvaluateSegmented4(const SegmentedCubicCurve& curve, const float times[4], float out[4])
{
    int i = 0;
    // Skips the pieces that end before all four times, but never the last one, which also serves
    // times beyond its end.
    while (i < curve.segmentCount - 1 &&
           !(times[0] <= curve.segmentEnd[i] || times[1] <= curve.segmentEnd[i] ||
             times[2] <= curve.segmentEnd[i] || times[3] <= curve.segmentEnd[i]))
        ++i;
    bool done[4] = {false, false, false, false};
    for (; i < curve.segmentCount; ++i)
    {
        const float start = curve.SegmentStart(i);
        const float* s = curve.coefficients[i];
        const float end = curve.segmentEnd[i];
        // A time beyond this piece gets a provisional value that the next piece overwrites. With
        // pieces ending at 0.5 and 1.01, time 0.2 is settled in the first pass and 0.7 in the
        // second.
        for (int k = 0; k < 4; ++k)
        {
            if (done[k])
                continue;
            const float u = times[k] - start;
            out[k] = kDouble ? curve.secondTerm[i] + curve.firstTerm[i] * u + DoubleIntegratedAt(s, u)
                             : curve.firstTerm[i] + IntegratedAt(s, u);
            done[k] = times[k] <= end;
        }
        if (done[0] && done[1] && done[2] && done[3])
            break;
    }
}
} // namespace

void EvaluateCurveIntegral4(const SegmentedCubicCurve& curve, const float times[4], float out[4])
{
    EvaluateSegmented4<false>(curve, times, out);
}

// Expects a curve that went through DoubleIntegrate; Integrate scales the coefficients differently
// and does not fill secondTerm.
void EvaluateCurveDoubleIntegral4(const SegmentedCubicCurve& curve, const float times[4], float out[4])
{
    EvaluateSegmented4<true>(curve, times, out);
}

// For two or more keys the count follows the pieces SegmentedCubicCurve::BuildFrom makes, flat
// ones included, so the two must change together.
CurvePolynomialClass ClassifyCurveForPolynomials(const AnimationCurveFloat& curve)
{
    const int keys = curve.GetKeyCount();
    if (keys == 0)
        return kCurveFitsPolynomials;
    int segments = keys - 1;
    if (curve.GetKey(0).time != 0.0f)
    {
        // Looping and ping-pong repeat the keys outside their span, which a flat piece cannot
        // reproduce. With a key at exactly 0 the setting does not matter.
        if (curve.GetPreInfinity() == kCurveLoop || curve.GetPreInfinity() == kCurvePingPong)
            return kCurveStartWrapsBeforeFirstKey;
        ++segments;
    }
    if (curve.GetKey(keys - 1).time != 1.0f)
    {
        if (curve.GetPostInfinity() == kCurveLoop || curve.GetPostInfinity() == kCurvePingPong)
            return kCurveEndWrapsAfterLastKey;
        ++segments;
    }
    return segments > SegmentedCubicCurve::kMaxSegments ? kCurveNeedsTooManySegments : kCurveFitsPolynomials;
}

// Only widens the range it is given, so the caller's starting range stays part of the result and a
// curve without keys changes nothing.
void GetCurveValueRange(FloatRange& range, const AnimationCurveFloat& curve)
{
    const int keys = curve.GetKeyCount();
    if (keys == 0)
        return;
    range.Widen(curve.GetKey(0).value);
    for (int k = 0; k + 1 < keys; ++k)
    {
        const Keyframe<float>& k0 = curve.GetKey(k);
        const Keyframe<float>& k1 = curve.GetKey(k + 1);
        float s[4];
        HermiteSegmentCoefficients(k0, k1, s);
        const float a3 = 3.0f * s[0];
        const float b2 = 2.0f * s[1];
        float roots[2];
        int count = 0;
        // Extremes between keys lie where the derivative 3a x^2 + 2b x + c is zero; with almost no
        // cubic term it is linear. Keys of value 0 at times 0 and 1 with slopes 4 and -4 give b =
        // -4 and c = 4, hence x = 0.5 and the value 1.
        if (std::fabs(a3) < 1e-5f)
        {
            if (std::fabs(b2) > 1e-5f)
                roots[count++] = -s[2] / b2;
        }
        else
        {
            const float disc = 4.0f * s[1] * s[1] - 12.0f * s[0] * s[2];
            if (disc >= 0.0f)
            {
                const float root = std::sqrt(disc);
                roots[count++] = (root - b2) / (6.0f * s[0]);
                roots[count++] = (-root - b2) / (6.0f * s[0]);
            }
        }
        // Roots outside the piece belong to the cubic's continuation, which the curve never
        // reaches.
        for (int i = 0; i < count; ++i)
            if (roots[i] >= 0.0f && k0.time + roots[i] < k1.time)
            {
                const float x = roots[i];
                range.Widen(s[3] + x * (s[2] + x * (s[1] + x * s[0])));
            }
        range.Widen(k1.value);
    }
}

// Returns how many entries of roots were written; they are not sorted, and a double root may
// appear twice. An equation that is nearly constant reports 0, whatever d is.
int SolveCubic(float a, float b, float c, float d, float roots[3])
{
    if (std::fabs(a) < 1e-4f)
    {
        if (std::fabs(b) < 1e-5f)
        {
            if (std::fabs(c) <= 1e-5f)
                return 0;
            roots[0] = -d / c;
            return 1;
        }
        const float disc = c * c - 4.0f * b * d;
        if (disc < 0.0f)
            return 0;
        const float root = std::sqrt(disc);
        roots[0] = (root - c) / (2.0f * b);
        roots[1] = (-root - c) / (2.0f * b);
        return 2;
    }

    // Substituting x = y - f removes the square term and leaves y^3 + 3g y + 2h = 0. The sign of
    // disc then tells one real root (positive) from three. Doubles limit the cancellation in these
    // differences.
    const double A = a, B = b, C = c, D = d;
    const double f = B / (3.0 * A);
    const double g = C / (3.0 * A) - f * f;
    const double h = D / (2.0 * A) + f * f * f - (C / A) * f / 2.0;
    const double disc = g * g * g + h * h;
    double x0;
    if (disc > 0.0)
    {
        const double s = std::sqrt(disc);
        // Of the two cube roots whose product is -g, take the larger so that dividing by it is safe.
        double u = std::cbrt(s - h);
        if (std::fabs(u) < std::fabs(std::cbrt(-s - h)))
            u = std::cbrt(-s - h);
        x0 = u - g / u - f;
    }
    else if (g == 0.0)
        x0 = -f; // triple root
    else
    {
        const double r = std::sqrt(-g * g * g);
        // Rounding can push the quotient just outside [-1, 1], where acos returns NaN.
        const double theta = std::acos(std::clamp(-h / r, -1.0, 1.0));
        const double cr = std::cbrt(r);
        const double m = cr - g / cr;
        const double pi = 3.14159265358979323846;
        x0 = std::max({m * std::cos(theta / 3.0) - f, m * std::cos((theta + 2.0 * pi) / 3.0) - f,
                       m * std::cos((theta + 4.0 * pi) / 3.0) - f});
    }
    roots[0] = static_cast<float>(x0);

    const float x = roots[0];
    // Dividing the cubic by the root found leaves a quadratic for the other two. For 1, -6, 11, -6
    // the first root is 3, so qb = -3 and qc = 2, and the remaining roots are 2 and 1.
    const float qb = x * a + b;
    const float qc = x * b + c + x * x * a;
    const float qdisc = qb * qb - 4.0f * a * qc;
    if (qdisc < 0.0f)
        return 1;
    const float root = std::sqrt(qdisc);
    roots[1] = (root - qb) / (2.0f * a);
    roots[2] = (-root - qb) / (2.0f * a);
    return 3;
}
