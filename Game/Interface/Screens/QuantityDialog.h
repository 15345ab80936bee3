/*
 * Offers a reusable number prompt built on a panel. A user of it registers handlers through the
 * add methods, then calls Show with a title, a range and a starting value. The answer comes back
 * through one of two delegates, each of which receives the dialog, so the handler can call Hide on
 * it.
 */
#pragma once

#include "Game/Interface/UiPanel.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/ClassLibrary/Action.h"

#include <cstdint>

// Asks for a number within a range on a slider and reports it, or that the player cancelled. Neither
// answer closes the dialog: the listener does.

namespace Marrowtide
{
class PanelMesh;
class TextLabel;
class UiButton;
class UiSlider;

class QuantityDialog : public UiPanel
{
    PLIMO_CLASS(QuantityDialog, UiPanel)
public:
    using CancelHandler = System::Action<brenic::Ref<QuantityDialog>>;
    using ConfirmHandler = System::Action<brenic::Ref<QuantityDialog>, int32_t>;

    void add_Cancelled(brenic::Ref<CancelHandler> handler);
    void remove_Cancelled(brenic::Ref<CancelHandler> handler);
    void add_Confirmed(brenic::Ref<ConfirmHandler> handler);
    void remove_Confirmed(brenic::Ref<ConfirmHandler> handler);

    // Opens the panel as its last step, after title, limits and slider are filled in.
    void Show(brenic::Ref<System::String> title, int32_t min, int32_t max, int32_t value);
    void Hide() { SetOpen(false); }

    // Changed through the add and remove methods, which combine handlers in the field.
    brenic::Ref<CancelHandler> Cancelled;
    brenic::Ref<ConfirmHandler> Confirmed;
    // Its orthographic size decides how large the backdrop becomes in Start.
    brenic::Ref<PlimoEngine::Camera> hudCamera;
    brenic::Ref<PanelMesh> backdrop;
    brenic::Ref<UiSlider> slider;
    brenic::Ref<TextLabel> titleLabel;
    brenic::Ref<TextLabel> minLabel;
    brenic::Ref<TextLabel> maxLabel;
    brenic::Ref<UiButton> confirmButton;
    brenic::Ref<UiButton> cancelButton;

private:
    void Start();
    void OnCancelClicked(brenic::Ref<System::Object> button);
    void OnConfirmClicked(brenic::Ref<System::Object> button);

    friend struct brenic::Describe<QuantityDialog>;
};
} // namespace Marrowtide
