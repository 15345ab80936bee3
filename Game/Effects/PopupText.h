#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Animation/AnimationCurve.h"

// Popups over a text toast: the plain one sets its text; the timed one fades it in along its curve, hides
// it after its duration and keeps it tilted towards the camera every frame.

namespace Marrowtide
{
class TextToast;

class PopupText : public GameBehaviour
{
    PLIMO_CLASS(PopupText, GameBehaviour)
public:
    void SetText(brenic::Ref<System::String> text);

    brenic::Ref<TextToast> panel;
};

class TimedPopupText : public PopupText
{
    PLIMO_CLASS(TimedPopupText, PopupText)
public:
    void Ctor();
    // An empty text hides the panel and keeps the timing.
    void Show(brenic::Ref<System::String> text);

    brenic::Ref<PlimoEngine::AnimationCurve> alphaCurve;
    float duration;
    PlimoEngine::Vector3 facingEuler;
    float remaining;

private:
    void Start();
    void Update();

    PlimoEngine::Quaternion facing;

    friend struct brenic::Describe<TimedPopupText>;
};
} // namespace Marrowtide
