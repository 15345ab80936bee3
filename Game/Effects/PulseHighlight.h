#pragma once

#include "Game/Effects/QuadSprite.h"
#include "Managed/PlimoEngine/Animation/AnimationCurve.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

// Pulses one sprite at a time: scales it and blends its colour along two curves for a set time, then
// leaves it as the last step put it until stopped or pulsed again.

namespace Marrowtide
{
class PulseHighlight : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(PulseHighlight, PlimoEngine::MonoBehaviour)
public:
    void Ctor();

    void Begin(brenic::Ref<QuadSprite> sprite);
    // Back to scale 1 and the full colour at once.
    void Stop();
    brenic::Ref<QuadSprite> get_Target() { return target; }

    brenic::Ref<PlimoEngine::AnimationCurve> scaleCurve;
    brenic::Ref<PlimoEngine::AnimationCurve> colorCurve;
    float duration;
    PlimoEngine::Color fadedColor;
    PlimoEngine::Color fullColor;

private:
    void Update();
    void OnDestroy();
    void Apply(float progress, PlimoEngine::Color from, PlimoEngine::Color to);

    brenic::Ref<QuadSprite> target;
    float timeLeft;

    friend struct brenic::Describe<PulseHighlight>;
};
} // namespace Marrowtide
