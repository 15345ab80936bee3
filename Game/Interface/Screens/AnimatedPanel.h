#pragma once

#include "Game/Interface/UiScreen.h"

#include <cstdint>

// A panel that plays in and out: a level and two label alphas follow their curves over the appear or
// disappear time, and its button takes taps only once it has fully appeared.

namespace PlimoEngine
{
class AnimationCurve;
}

namespace Marrowtide
{
class FillBar;
class TextLabel;
class UiButton;

class AnimatedPanel : public UiScreen
{
    PLIMO_CLASS(AnimatedPanel, UiScreen)
public:
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kAppearing = 1;
    static constexpr int32_t kDisappearing = 2;

    void add_Tapped(brenic::Ref<ScreenHandler> handler);
    void remove_Tapped(brenic::Ref<ScreenHandler> handler);
    void NotifyOpened() override;
    void Hide();

    brenic::Ref<ScreenHandler> Tapped;
    brenic::Ref<PlimoEngine::AnimationCurve> levelCurve;
    brenic::Ref<PlimoEngine::AnimationCurve> firstAlphaCurve;
    brenic::Ref<PlimoEngine::AnimationCurve> secondAlphaCurve;
    brenic::Ref<PlimoEngine::AnimationCurve> firstFadeCurve;
    brenic::Ref<PlimoEngine::AnimationCurve> secondFadeCurve;
    float appearDuration;
    float disappearDuration;
    brenic::Ref<UiButton> button;
    brenic::Ref<FillBar> element;
    brenic::Ref<TextLabel> firstLabel;
    brenic::Ref<TextLabel> secondLabel;
    int32_t state;
    float timer;

private:
    void Start();
    void Update();
    void Appear(float t);
    void Disappear(float t);
    void OnButton(brenic::Ref<System::Object> clicked);

    friend struct brenic::Describe<AnimatedPanel>;
};
} // namespace Marrowtide
