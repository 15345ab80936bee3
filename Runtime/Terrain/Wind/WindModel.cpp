/*
 * Moves a tree wind through time and turns it into shader vectors. SetTarget notes where strength
 * and direction should go and when the easing starts and ends; Advance then steps gusts,
 * direction, strength and phases to the given time and rewrites the outputs from the results. The
 * steps run in that order because the curves are sampled at the sum of eased strength and gust.
 * The models share one random sequence, so the gusts of one depend on the draws made by the
 * others.
 */
#include "Runtime/Terrain/Wind/WindModel.h"

#include "Runtime/Core/Math/Random.h"

#include <algorithm>
#include <cmath>

namespace
{
XorShiftRandom s_WindRandom;
bool s_WindRandomSeeded = false;

inline float Clamp01(float v)
{
    return std::min(std::max(v, 0.0f), 1.0f);
}

// A vector of length 0 gives zero instead of a division by 0, so callers can't count on a unit
// result.
inline Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? v / length : Vector3f(0, 0, 0);
}

inline Vector3f LerpVector(const Vector3f& a, const Vector3f& b, float t)
{
    return a + (b - a) * t;
}

// The exponent is 12t - 6, so t = 0 gives about 0.0025, 0.5 gives 0.5 and 1 gives about 0.9975:
// the ends are close to 0 and 1 but not equal to them.
inline double Sigmoid(double t)
{
    return 1.0 / (1.0 + std::exp(-(6.0 * t - 6.0 * (1.0 - t))));
}
} // namespace

float NextWindRandom()
{
    if (!s_WindRandomSeeded)
    {
        s_WindRandom.Seed(0);
        s_WindRandomSeeded = true;
    }
    return XorShiftRandom::ToFloat01(s_WindRandom.Next());
}

// The next draw seeds with 0 again, so the sequence repeats from its start.
void ResetWindRandom()
{
    s_WindRandomSeeded = false;
}

void WindModel::SetDefaults()
{
    parameters.SetDefaults();
    ResetState();
}

void WindModel::ResetState()
{
    const Vector3f x(1, 0, 0);
    currentStrength = 0;
    currentDirection = x;
    // Marks a model that has not been advanced; Advance compares with exactly this value.
    lastUpdateTime = -1.0;
    gustsEnabled = 0;
    gustStrength = 0;
    gustTarget = 0;
    gustRiseEnd = gustEnd = gustStart = 0;
    gustStartValue = 1.0;
    gustFallStart = 0;
    targetStrength = 0;
    // Equal start and end times count as a finished change in Advance.
    strengthChangeStart = strengthChangeEnd = 0;
    strengthAtChangeStart = 0;
    targetDirection = middleDirection = directionAtChangeStart = x;
    directionChangeStart = directionChangeEnd = 0;
    for (int k = 0; k < kChannelCount; ++k)
        phaseDeltas[k] = phases[k] = 0;
    for (Vector4f& output : outputs)
        output = Vector4f(0, 0, 0, 0);
}

void WindModel::SetTarget(const Vector3f& direction, float strength)
{
    // Only a different target starts a change, so passing the same one each frame lets the running
    // easing finish.
    if (!(direction == targetDirection))
    {
        // Maps the turn to 0..1, which needs unit vectors: no turn gives 0, a right angle 0.5, a
        // reversal 1. With a response of 2.5 a right angle takes 2.5 * 0.75 = 1.875.
        const float t = 1.0f - (Dot(currentDirection, direction) + 1.0f) * 0.5f;
        // Timed from the last update. Before the first Advance that is -1, so a change of length
        // 1.875 ends at 0.875 and a first Advance later than that lands on the target.
        directionChangeStart = lastUpdateTime;
        directionChangeEnd =
            lastUpdateTime + parameters.words[WindParameters::kDirectionResponse] * (0.5f + 0.5f * t);
        directionAtChangeStart = currentDirection;
        targetDirection = direction;
        // Blending by way of the halfway direction keeps the turn more even than one straight
        // blend. For opposite directions it is zero, so the normalised result keeps the old
        // direction until the middle and then flips.
        middleDirection = NormalizeOrZero((currentDirection + direction) * 0.5f);
    }
    if (strength != targetStrength)
    {
        strengthChangeStart = lastUpdateTime;
        // A larger change takes longer: with a response of 5, a difference of 0.4 takes 5 * 0.7 =
        // 3.5.
        strengthChangeEnd = lastUpdateTime + parameters.words[WindParameters::kStrengthResponse] *
                                                 (0.5f + 0.5f * std::fabs(strength - currentStrength));
        strengthAtChangeStart = currentStrength;
        targetStrength = strength;
    }
}

// Gusts don't count here, since they are kept apart from currentStrength.
bool WindModel::IsChanging() const
{
    const float kEpsilon = 1e-6f;
    return std::fabs(currentDirection.x - targetDirection.x) > kEpsilon ||
           std::fabs(currentDirection.y - targetDirection.y) > kEpsilon ||
           std::fabs(currentDirection.z - targetDirection.z) > kEpsilon ||
           std::fabs(currentStrength - targetStrength) > kEpsilon;
}

void WindModel::Advance(double now)
{
    // Without a previous time there is no step, so the phases don't jump by the whole clock value.
    const double dt = lastUpdateTime == -1.0 ? 0.0 : now - lastUpdateTime;
    lastUpdateTime = now;
    if (gustsEnabled)
        UpdateGust(now, dt);

    {
        const double span = directionChangeEnd - directionChangeStart;
        const float u = span == 0.0 ? 1.0f : Clamp01(float((now - directionChangeStart) / span));
        // Half linear, half smoothstep: u = 0.25 gives 0.125 + 0.078 = 0.203. It passes 0.5 at u =
        // 0.5, where the blend changes from the first leg to the second.
        const float s = 0.5f * u + 0.5f * u * u * (3.0f - 2.0f * u);
        const Vector3f blended = s < 0.5f ? LerpVector(directionAtChangeStart, middleDirection, 2.0f * s)
                                          : LerpVector(middleDirection, targetDirection, 2.0f * (s - 0.5f));
        currentDirection = NormalizeOrZero(blended);
    }
    {
        // A response time of 0 jumps to the target, as direction changes do.
        const double span = strengthChangeEnd - strengthChangeStart;
        const float u = span == 0.0 ? 1.0f : Clamp01(float((now - strengthChangeStart) / span));
        const float w = u * u * (3.0f - 2.0f * u);
        // From 0.2 to 1.0 at u = 0.25, w is 0.156 and the strength 0.325.
        currentStrength = targetStrength * w + strengthAtChangeStart * (1.0f - w);
    }

    // The gust is added only for sampling; currentStrength stays the eased value that SetTarget
    // and IsChanging work with.
    const float a = Clamp01(currentStrength + gustStrength);
    for (int k = 0; k < kChannelCount; ++k)
    {
        const double speed = parameters.SampleCurve(WindParameters::kPhaseSpeedCurves + 10 * k, a);
        // Phases add up steps, so a change of speed bends the motion instead of making it jump.
        // The step is kept too, for trees that add up phases of their own.
        phaseDeltas[k] = float(dt * speed);
        phases[k] += phaseDeltas[k];
    }
    WriteOutputs(a);
}

void WindModel::UpdateGust(double now, double dt)
{
    const float* w = parameters.words;
    // A gust may start after the last one has ended or while it holds its peak, not while it rises
    // or falls.
    const bool mayStart = now > gustEnd || (now > gustRiseEnd && now < gustFallStart);
    // With dt on both sides, the chance is kGustFrequency percent per call, whatever the frame
    // length; a dt of 0 starts none. Testing mayStart first avoids a draw that would shift the
    // shared sequence.
    if (mayStart && (1.0 - NextWindRandom()) * dt < w[WindParameters::kGustFrequency] * dt * 0.01)
    {
        gustStart = now;
        // Rising from the present value lets a gust that follows a held one begin without a jump.
        gustStartValue = gustStrength;
        float r = NextWindRandom();
        double target =
            w[WindParameters::kGustStrengthMin] * r + w[WindParameters::kGustStrengthMax] * (1.0f - r);
        // Leaves room for the steady wind: at strength 0.7 the gust aims at 0.3 at most.
        target = std::min(target, double(1.0f - currentStrength));
        gustTarget = target;
        const double difference = std::fabs(target - currentStrength);
        // The same rule as in SetTarget: response 5 and difference 0.4 give T = 3.5. With scales
        // of 1 the rise then lasts 3.5 to 7 and the fall 7 to 10.5.
        const double T = w[WindParameters::kStrengthResponse] * (difference + 0.5 * (1.0 - difference));
        const double riseScale =
            target > gustStrength ? w[WindParameters::kGustRiseScale] : w[WindParameters::kGustFallScale];
        r = NextWindRandom();
        gustRiseEnd = now + riseScale * (T * r + 2.0 * T * (1.0 - r));
        r = NextWindRandom();
        gustFallStart = gustRiseEnd + (w[WindParameters::kGustDurationMin] * r +
                                       w[WindParameters::kGustDurationMax] * (1.0f - r));
        r = NextWindRandom();
        gustEnd = gustFallStart + w[WindParameters::kGustFallScale] * (2.0 * T * r + 3.0 * T * (1.0 - r));
    }

    // Between gustRiseEnd and gustFallStart neither branch runs, so the strength holds.
    if (now < gustRiseEnd)
    {
        const double t = (now - gustStart) / (gustRiseEnd - gustStart);
        const double g = Sigmoid(t);
        gustStrength = float(gustTarget * g + gustStartValue * (1.0 - g));
    }
    else if (now > gustFallStart && gustEnd > 0.0 && gustEnd > gustFallStart)
    {
        const double t = (now - gustFallStart) / (gustEnd - gustFallStart);
        const double g = 0.5 * t + 0.5 * Sigmoid(t);
        gustStrength = float(gustTarget * (1.0 - g));
    }
    // The fall has no upper time limit: past gustEnd t exceeds 1, the value soon turns negative,
    // and this clamp keeps it at 0 until another gust starts.
    gustStrength = Clamp01(gustStrength);
}

// Phase channels are fixed by position: 0 global, 1 and 2 the branches, 3 to 5 and 6 to 8 the two
// leaf blocks, 9 the frond. Changing the order changes which speed curve drives which part.
void WindModel::WriteOutputs(float a)
{
    const WindParameters& p = parameters;
    const float* w = p.words;
    const auto curve = [&](int first) { return p.SampleCurve(first, a); };
    const auto twitch = [&](int channel, int leaf)
    {
        const float speed = curve(WindParameters::kPhaseSpeedCurves + 10 * channel);
        // A speed near 0 gives 0 instead of a huge quotient; speed 2 and factor 20 give 100.
        return speed < 1.1920929e-7f ? 0.0f
                                     : (1.0f / speed) * w[leaf + WindParameters::kLeafTwitchFactor] * 10.0f;
    };
    const int b1 = WindParameters::kBranch1;
    const int b2 = WindParameters::kBranch2;
    const int l1 = WindParameters::kLeaf1;
    const int l2 = WindParameters::kLeaf2;

    outputs[kWindVector] = Vector4f(currentDirection.x, currentDirection.y, currentDirection.z, a);
    const float height = w[WindParameters::kGlobalHeightReciprocal];
    // The word is inverted here, so 50 becomes 0.02, and 0 becomes 1 rather than infinity.
    outputs[kWindGlobal] = Vector4f(phases[0], curve(WindParameters::kGlobalCurve),
                                    height == 0.0f ? 1.0f : 1.0f / height, w[WindParameters::kGlobalW]);
    outputs[kWindBranch] = Vector4f(phases[1], curve(b1 + WindParameters::kBranchCurve), phases[2],
                                    curve(b2 + WindParameters::kBranchCurve));
    outputs[kWindBranchTwitch] =
        Vector4f(w[b1 + WindParameters::kBranchTwitch], w[b1 + WindParameters::kBranchTwitchFreqScale],
                 w[b2 + WindParameters::kBranchTwitch], w[b2 + WindParameters::kBranchTwitchFreqScale]);
    outputs[kWindBranchWhip] = Vector4f(curve(b1 + WindParameters::kBranchWhipCurve),
                                        curve(b2 + WindParameters::kBranchWhipCurve), 0, 0);

    const Vector3f anchorDirection = NormalizeOrZero(Vector3f(
        currentDirection.x, currentDirection.y + w[WindParameters::kAnchorOffset], currentDirection.z));
    const Vector3f anchorPosition(w[WindParameters::kAnchorPosition], w[WindParameters::kAnchorPosition + 1],
                                  w[WindParameters::kAnchorPosition + 2]);
    const Vector3f point = anchorPosition + anchorDirection * (w[WindParameters::kAnchorDistance] *
                                                               w[WindParameters::kAnchorDistanceScale]);
    const float length = std::sqrt(Dot(point, point));
    // Unit direction in xyz and distance in w, so the point can be rebuilt as xyz * w.
    outputs[kWindBranchAnchor] = length > 0.0f
                                     ? Vector4f(point.x / length, point.y / length, point.z / length, length)
                                     : Vector4f(0, 0, 0, 0);

    float adherence1 = curve(b1 + WindParameters::kBranchAdherenceCurve);
    float adherence2 = curve(b2 + WindParameters::kBranchAdherenceCurve);
    if (p.options[WindParameters::kOptionBranch1Adherence])
        adherence1 *= w[WindParameters::kAnchorDistance];
    if (p.options[WindParameters::kOptionBranch2Adherence])
        adherence2 *= w[WindParameters::kAnchorDistance];
    outputs[kWindBranchAdherences] =
        Vector4f(curve(WindParameters::kGlobalAdherenceCurve), adherence1, adherence2, 0);
    outputs[kWindTurbulences] =
        Vector4f(w[b1 + WindParameters::kBranchTurbulence], w[b2 + WindParameters::kBranchTurbulence], 0, 0);

    const int leaves[2] = {l1, l2};
    for (int i = 0; i < 2; ++i)
    {
        const int leaf = leaves[i];
        // Channels 3 and 6. The outputs also move by 3 per leaf, which needs the leaf entries of
        // Output to stay adjacent and in the same order for both blocks.
        const int channel = 3 + 3 * i;
        outputs[kWindLeaf1Ripple + 3 * i] =
            Vector4f(phases[channel], curve(leaf + WindParameters::kLeafRippleCurve),
                     w[leaf + WindParameters::kLeafRippleZ], 0);
        outputs[kWindLeaf1Tumble + 3 * i] =
            Vector4f(phases[channel + 1], curve(leaf + WindParameters::kLeafTumbleCurves),
                     curve(leaf + WindParameters::kLeafTumbleCurves + 10),
                     curve(leaf + WindParameters::kLeafTumbleCurves + 20));
        outputs[kWindLeaf1Twitch + 3 * i] = Vector4f(curve(leaf + WindParameters::kLeafTwitchCurve),
                                                     twitch(channel + 2, leaf), phases[channel + 2], 0);
    }
    outputs[kWindFrondRipple] = Vector4f(phases[9], curve(WindParameters::kFrondRippleCurve),
                                         w[WindParameters::kFrondRippleZ], w[WindParameters::kFrondRippleW]);
}
