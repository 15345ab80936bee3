#pragma once

#include "Game/Interface/UiButtonVisual.h"
#include "Game/Interface/UiVisualParts.h"

#include <cstdint>

// Visuals that show one element per state, the last state call winning: four states (normal, selected,
// pressed, disabled) or three (normal, selected, pressed) with a marker.

namespace Marrowtide
{
class UiIndicatorSet : public UiButtonVisual
{
    PLIMO_CLASS(UiIndicatorSet, UiButtonVisual)
public:
    void Ctor();
    void SetShown(bool value) override;
    void SetState(int32_t state);
    void SetSelected(bool value) override { SetState(value ? 1 : 0); }
    void SetPressed(bool value) override { SetState(value ? 2 : 0); }
    void SetDisabled(bool value) override { SetState(value ? 3 : 0); }

    brenic::Ref<UiElementArray> states;
    int32_t index;

private:
    bool shown;

    friend struct brenic::Describe<UiIndicatorSet>;
};

class UiTriStateVisual : public UiButtonVisual
{
    PLIMO_CLASS(UiTriStateVisual, UiButtonVisual)
public:
    void Ctor();
    void SetShown(bool value) override;
    void SetState(int32_t state);
    void SetSelected(bool value) override { SetState(value ? 1 : 0); }
    void SetPressed(bool value) override { SetState(value ? 2 : 0); }

    brenic::Ref<UiElement> marker;
    bool hideMarkerInState2;
    brenic::Ref<UiElementArray> states;
    int32_t index;

private:
    bool shown;

    friend struct brenic::Describe<UiTriStateVisual>;
};

// The marker is a label here.
class UiTriStateLabelVisual : public UiTriStateVisual
{
    PLIMO_CLASS(UiTriStateLabelVisual, UiTriStateVisual)
public:
    void SetText(brenic::Ref<System::String> text);
    // Empty without a label.
    brenic::Ref<System::String> GetText();
};
} // namespace Marrowtide
