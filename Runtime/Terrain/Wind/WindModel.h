#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Terrain/Wind/WindParameters.h"

#include <cstdint>

// One tree wind: the authored parameters and the state advanced once per frame (eased strength and
// direction, random gusts, ten oscillation phases), with the fifteen shader vectors of the last frame.
struct WindModel
{
    enum Output : int
    {
        kWindVector = 0,
        kWindGlobal,
        kWindBranch,
        kWindBranchTwitch,
        kWindBranchWhip,
        kWindBranchAnchor,
        kWindBranchAdherences,
        kWindTurbulences,
        kWindLeaf1Ripple,
        kWindLeaf1Tumble,
        kWindLeaf1Twitch,
        kWindLeaf2Ripple,
        kWindLeaf2Tumble,
        kWindLeaf2Twitch,
        kWindFrondRipple,
        kOutputCount
    };
    static constexpr int kChannelCount = WindParameters::kChannelCount;

    WindParameters parameters;

    float currentStrength;
    Vector3f currentDirection;
    double lastUpdateTime;
    uint8_t gustsEnabled;
    float gustStrength;
    double gustTarget;
    double gustRiseEnd;
    double gustEnd;
    double gustStart;
    double gustStartValue;
    double gustFallStart;
    float targetStrength;
    double strengthChangeStart;
    double strengthChangeEnd;
    float strengthAtChangeStart;
    Vector3f targetDirection;
    Vector3f middleDirection;
    double directionChangeStart;
    double directionChangeEnd;
    Vector3f directionAtChangeStart;
    float phaseDeltas[kChannelCount];
    float phases[kChannelCount];
    Vector4f outputs[kOutputCount];

    // Authored defaults and the initial state.
    void SetDefaults();
    // The state alone back to its initial values.
    void ResetState();
    // Eases towards a unit direction and a strength, over the response times.
    void SetTarget(const Vector3f& direction, float strength);
    // One frame: the first after creation has dt 0.
    void Advance(double now);
    // Still easing towards its target, by more than 1e-6 in strength or any direction component.
    bool IsChanging() const;

private:
    void UpdateGust(double now, double dt);
    void WriteOutputs(float a);
};

// Every wind model draws its gusts from this one generator, seeded with 0 on first use.
float NextWindRandom();
void ResetWindRandom();
