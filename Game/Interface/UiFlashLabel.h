#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

#include <cstdint>

// A message that fades in along a curve, stays for its hold time (or until told) and fades out from
// wherever it got to.

namespace PlimoEngine
{
class AnimationCurve;
}

namespace Marrowtide
{
class TextToast;

class UiFlashLabel : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(UiFlashLabel, PlimoEngine::MonoBehaviour)
public:
    void Show(brenic::Ref<System::String> text, bool hold);
    void Hide();
    void FadeOut();

    brenic::Ref<TextToast> toast;
    brenic::Ref<PlimoEngine::AnimationCurve> curve;
    float fadeTime;
    float holdTime;
    float timer;
    float holdLeft;
    float alpha;
    int32_t fadingIn;

private:
    void Update();
    float CurveAt(float t);
};
} // namespace Marrowtide
