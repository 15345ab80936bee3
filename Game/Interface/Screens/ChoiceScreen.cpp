#include "Game/Interface/Screens/ChoiceScreen.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/BitmapText.h"
#include "Game/Interface/NineSliceMesh.h"
#include "Game/Interface/PanelMesh.h"
#include "Game/Interface/Screens/ScreenWiring.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiPageNavigator.h"
#include "Game/Interface/UiTintVisuals.h"
#include "Managed/PlimoEngine/Rendering/Gizmos.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void ChoiceScreen::add_OptionChosen(Ref<OptionHandler> handler)
{
    AddHandler(OptionChosen, handler);
}

void ChoiceScreen::remove_OptionChosen(Ref<OptionHandler> handler)
{
    RemoveHandler(OptionChosen, handler);
}

void ChoiceScreen::Start()
{
    WireClicks(optionButtons, Ref<ChoiceScreen>(this), "OnOption");
}

void ChoiceScreen::Show(Ref<System::String> title, Ref<System::String> message, Ref<StringList> options)
{
    titleLabel->set_Text(title);
    messageLabel->set_Text(message);
    const float height = 2.0f * messageBackground->get_Border().y + messageText->GetHeight();
    messageBackground->set_Size(PE::Vector2::New(messageBackground->get_Size().x, height));
    const PE::Vector3 messageAt = messageAnchor->GetLocalPosition();
    messageAnchor->SetLocalPosition(messageAt.x, -height / 2.0f, messageAt.z);

    const int32_t count = options->get_Count();
    optionCount = count;
    float maxWidth = 0.0f;
    float totalHeight = 0.0f;
    for (int32_t i = 0; i < optionButtons->GetLength(); ++i)
    {
        Ref<UiButton> button = (*optionButtons)[i];
        if (i >= count)
        {
            button->set_Selected(true);
            continue;
        }
        Ref<UiCaptionButtonVisual> visual = brenic::CastClass<UiCaptionButtonVisual>(button->visual);
        visual->SetText(options->get_Item(i));
        const PE::Vector2 size = visual->frame->get_Size();
        button->width = size.x;
        button->height = size.y;
        button->set_Selected(false);
        maxWidth = size.x > maxWidth ? size.x : maxWidth;
        totalHeight += size.y;
    }

    // The options of one well read as one column: each as wide as the widest.
    for (int32_t i = 0; i < count && i < optionButtons->GetLength(); ++i)
    {
        Ref<UiButton> button = (*optionButtons)[i];
        Ref<UiCaptionButtonVisual> visual = brenic::CastClass<UiCaptionButtonVisual>(button->visual);
        visual->frame->set_Size(PE::Vector2::New(maxWidth, button->height));
        button->width = maxWidth;
    }

    PE::Vector3 origin = optionOffset;
    if (PE::Object::op_Implicit(optionAnchor))
    {
        const PE::Vector2 anchorSize = optionAnchor->get_Size();
        origin = PE::Vector3::New(anchorSize.x / 2.0f - optionOffset.x, optionOffset.y - anchorSize.y / 2.0f, 0.0f);
    }
    for (int32_t i = 0; i < count && i < optionButtons->GetLength(); ++i)
    {
        Ref<UiButton> button = (*optionButtons)[i];
        const float w = button->width;
        const float h = button->height;
        const PE::Vector3 at = button->GetLocalPosition();
        button->SetLocalPosition(origin.x - maxWidth + w / 2.0f, origin.y + static_cast<float>(i) * h + h / 2.0f, at.z);
    }
    const PE::Vector2 border = frame->get_Border();
    frame->set_Size(PE::Vector2::New(maxWidth + 2.0f * border.x, totalHeight + 2.0f * border.y));
    const PE::Vector3 frameAt = frameAnchor->GetLocalPosition();
    frameAnchor->SetLocalPosition(origin.x - maxWidth / 2.0f, origin.y + totalHeight / 2.0f, frameAt.z);
    if (IsOpen())
        ShowOptionButtons();
    ShowThroughNavigator();
}

void ChoiceScreen::OnOpened()
{
    ShowOptionButtons();
    UiScreen::OnOpened();
}

void ChoiceScreen::ShowOptionButtons()
{
    for (int32_t i = 0; i < optionButtons->GetLength(); ++i)
        (*optionButtons)[i]->SetShown(i < optionCount);
}

void ChoiceScreen::OnOption(Ref<System::Object> button)
{
    RaiseEvent(OptionChosen, Ref<ChoiceScreen>(this), IndexOfButton(optionButtons, button));
}

void ChoiceScreen::OnDrawGizmos()
{
    const PE::Vector3 at = PE::Vector3::op_Addition(get_transform()->get_position(), optionOffset);
    PE::Gizmos::set_color(PE::Color::get_red());
    PE::Gizmos::DrawLine(PE::Vector3::New(at.x - 10.0f, at.y, at.z), PE::Vector3::New(at.x + 10.0f, at.y, at.z));
    PE::Gizmos::DrawLine(PE::Vector3::New(at.x, at.y - 10.0f, at.z), PE::Vector3::New(at.x, at.y + 10.0f, at.z));
}
} // namespace Marrowtide

using Marrowtide::ChoiceScreen;
PLIMO_DESCRIBE(ChoiceScreen, kMarrowtideImage, "", "ChoiceScreen")
{
    d.Field("OptionChosen", &ChoiceScreen::OptionChosen)
        .Field("titleLabel", &ChoiceScreen::titleLabel, brenic::kFieldPublic)
        .Field("messageLabel", &ChoiceScreen::messageLabel, brenic::kFieldPublic)
        .Field("messageAnchor", &ChoiceScreen::messageAnchor, brenic::kFieldPublic)
        .Field("messageBackground", &ChoiceScreen::messageBackground, brenic::kFieldPublic)
        .Field("messageText", &ChoiceScreen::messageText, brenic::kFieldPublic)
        .Field("frame", &ChoiceScreen::frame, brenic::kFieldPublic)
        .Field("frameAnchor", &ChoiceScreen::frameAnchor, brenic::kFieldPublic)
        .Field("optionButtons", &ChoiceScreen::optionButtons, brenic::kFieldPublic)
        .Field("optionAnchor", &ChoiceScreen::optionAnchor, brenic::kFieldPublic)
        .Field("optionOffset", &ChoiceScreen::optionOffset, brenic::kFieldPublic)
        .Field("optionCount", &ChoiceScreen::optionCount);
    d.Method("add_OptionChosen", &ChoiceScreen::add_OptionChosen);
    d.Method("remove_OptionChosen", &ChoiceScreen::remove_OptionChosen);
    d.Method("Show", &ChoiceScreen::Show);
    d.Method("Start", &ChoiceScreen::Start);
    d.Method("OnOption", &ChoiceScreen::OnOption);
    d.Method("OnDrawGizmos", &ChoiceScreen::OnDrawGizmos);
}
