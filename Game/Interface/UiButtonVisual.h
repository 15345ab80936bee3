#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

// The look of a button: the button drives it through these hooks and never draws itself. Item slots
// call SetChosen to mark the chosen slot; the press button forwards its disabled flag.

namespace Marrowtide
{
class UiElement;

class UiButtonVisual : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(UiButtonVisual, PlimoEngine::MonoBehaviour)
public:
    virtual void SetPressed(bool) {}
    virtual void SetSelected(bool) {}
    virtual void SetShown(bool) {}
    virtual void SetDisabled(bool) {}
    virtual void SetHighlighted(bool) {}
    virtual void SetChosen(bool) {}
};

// Three looks: normal when shown and neither pressed nor selected, pressed when shown, pressed and not
// selected, selected when shown and selected.
class StateVisual : public UiButtonVisual
{
    PLIMO_CLASS(StateVisual, UiButtonVisual)
public:
    void SetPressed(bool value) override;
    void SetSelected(bool value) override;
    void SetShown(bool value) override;

    brenic::Ref<UiElement> normalLook;
    brenic::Ref<UiElement> pressedLook;
    brenic::Ref<UiElement> selectedLook;
    brenic::Ref<brenic::Array<brenic::Ref<UiElement>>> extraParts;

private:
    void RefreshPressLooks();

    bool pressed;
    bool shown;
    bool selected;

    friend struct brenic::Describe<StateVisual>;
};
} // namespace Marrowtide
