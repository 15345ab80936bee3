#pragma once

#include "Game/Interface/UiElement.h"

// Shows and hides an element whose value runs from 0 to 1 along a curve over a duration; hiding ends with
// the element switched off. It can size a backdrop to the whole view of the camera.

namespace PlimoEngine
{
class AnimationCurve;
class Camera;
} // namespace PlimoEngine

namespace Marrowtide
{
class FillBar;
class PanelMesh;

class PanelAnimator : public UiElement
{
    PLIMO_CLASS(PanelAnimator, UiElement)
public:
    void FitBackdrop();
    // From the target's current value when it is already on, so a half-shown panel takes half the time.
    void Show();
    void Hide();
    void RestartHide();

    brenic::Ref<FillBar> target;
    brenic::Ref<PlimoEngine::Camera> viewCamera;
    brenic::Ref<PanelMesh> backdrop;
    float duration;
    brenic::Ref<PlimoEngine::AnimationCurve> curve;
    float timer;
    bool showing;

private:
    void Update();

    friend struct brenic::Describe<PanelAnimator>;
};
} // namespace Marrowtide
