/*
 * Runs a dialog in which a slider picks a whole number. Start sizes the backdrop and connects the
 * two buttons, Show loads the texts and the range before opening the panel, and the click handlers
 * turn a press into an event. Each event carries the dialog itself, so one listener can serve
 * several dialogs. The chosen number lives in the slider alone and is read when the player
 * confirms.
 */
#include "Game/Interface/Screens/QuantityDialog.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/PanelMesh.h"
#include "Game/Interface/Screens/ScreenWiring.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiSlider.h"
#include "Game/Interface/UiVisualParts.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Managed/PlimoEngine/Core/Application.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void QuantityDialog::add_Cancelled(Ref<CancelHandler> handler)
{
    AddHandler(Cancelled, handler);
}

void QuantityDialog::remove_Cancelled(Ref<CancelHandler> handler)
{
    RemoveHandler(Cancelled, handler);
}

void QuantityDialog::add_Confirmed(Ref<ConfirmHandler> handler)
{
    AddHandler(Confirmed, handler);
}

void QuantityDialog::remove_Confirmed(Ref<ConfirmHandler> handler)
{
    RemoveHandler(Confirmed, handler);
}

void QuantityDialog::Start()
{
    // Dividing as floats keeps the fraction of the ratio. The backdrop is sized once here to cover
    // the camera's view, whose height is twice the orthographic size, so a later change of screen
    // size does not reach it.
    const float aspect = static_cast<float>(PE::Screen::get_width()) / static_cast<float>(PE::Screen::get_height());
    const float viewHeight = hudCamera->get_orthographicSize() * 2.0f;
    backdrop->set_Size(PE::Vector2::New(aspect * viewHeight, viewHeight));
    Ref<QuantityDialog> self(this);
    // The handlers are found by name and by their single parameter, so these strings must match
    // the names described at the end of the file.
    WireClick(confirmButton, self, "OnConfirmClicked");
    WireClick(cancelButton, self, "OnCancelClicked");
}

// Can be called again for another question, since it replaces the title, both limits and the
// value. The order of min and max is not checked here, so the caller passes them in order.
void QuantityDialog::Show(Ref<System::String> title, int32_t min, int32_t max, int32_t value)
{
    titleLabel->set_Text(title);
    minLabel->set_Text(IntegerText(min));
    maxLabel->set_Text(IntegerText(max));
    // The limits go in before the value, so that the slider places the value within the new range
    // and not the one left from the last question.
    slider->minValue = min;
    slider->maxValue = max;
    slider->SetValue(value, false);
    SetOpen(true);
}

// Reports no number; the slider keeps its position until the next Show.
void QuantityDialog::OnCancelClicked(Ref<System::Object>)
{
    RaiseEvent(Cancelled, Ref<QuantityDialog>(this));
}

void QuantityDialog::OnConfirmClicked(Ref<System::Object>)
{
    // Reads the slider at the moment of the click, so the listener gets the number where the
    // player left it.
    RaiseEvent(Confirmed, Ref<QuantityDialog>(this), slider->get_Value());
}
} // namespace Marrowtide

using Marrowtide::QuantityDialog;
// Start finds its two click handlers through these entries, so renaming one means changing the
// string there too.
PLIMO_DESCRIBE(QuantityDialog, kMarrowtideImage, "", "QuantityDialog")
{
    d.Field("Cancelled", &QuantityDialog::Cancelled)
        .Field("Confirmed", &QuantityDialog::Confirmed)
        .Field("hudCamera", &QuantityDialog::hudCamera, brenic::kFieldPublic)
        .Field("backdrop", &QuantityDialog::backdrop, brenic::kFieldPublic)
        .Field("slider", &QuantityDialog::slider, brenic::kFieldPublic)
        .Field("titleLabel", &QuantityDialog::titleLabel, brenic::kFieldPublic)
        .Field("minLabel", &QuantityDialog::minLabel, brenic::kFieldPublic)
        .Field("maxLabel", &QuantityDialog::maxLabel, brenic::kFieldPublic)
        .Field("confirmButton", &QuantityDialog::confirmButton, brenic::kFieldPublic)
        .Field("cancelButton", &QuantityDialog::cancelButton, brenic::kFieldPublic);
    d.Method("add_Cancelled", &QuantityDialog::add_Cancelled);
    d.Method("remove_Cancelled", &QuantityDialog::remove_Cancelled);
    d.Method("add_Confirmed", &QuantityDialog::add_Confirmed);
    d.Method("remove_Confirmed", &QuantityDialog::remove_Confirmed);
    d.Method("Show", &QuantityDialog::Show);
    d.Method("Hide", &QuantityDialog::Hide);
    d.Method("Start", &QuantityDialog::Start);
    d.Method("OnCancelClicked", &QuantityDialog::OnCancelClicked);
    d.Method("OnConfirmClicked", &QuantityDialog::OnConfirmClicked);
}
