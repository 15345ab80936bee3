/*
 * Tracks separately whether the panel is shown and whether it is open, and shows the content
 * element only while both hold. Opening fills the icon and labels even while the panel is hidden;
 * the content then appears with the next SetShown(true). Closing hides the content but leaves the
 * panel's own shown state alone.
 */
#include "Game/Interface/UiInfoPanel.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/TextLabel.h"
#include "Managed/PlimoEngine/Rendering/Material.h"
#include "Managed/PlimoEngine/Rendering/Renderer.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void UiInfoPanel::SetShown(bool shown)
{
    UiElement::SetShown(shown);
    // The open flag outlives hiding, so a panel hidden while open shows its content again when it
    // comes back.
    if (PE::Object::op_Implicit(content))
        content->SetShown(shown && open);
}

void UiInfoPanel::Open(Ref<PE::Texture> texture, Ref<System::String> title, Ref<System::String> text)
{
    open = true;
    // A missing icon, renderer or material only skips the picture; the labels are still filled.
    if (PE::Object::op_Implicit(icon))
        if (Ref<PE::Renderer> renderer = icon->GetComponent<PE::Renderer>();
            PE::Object::op_Implicit(renderer))
            if (Ref<PE::Material> material = renderer->get_material(); PE::Object::op_Implicit(material))
                material->set_mainTexture(texture);
    if (PE::Object::op_Implicit(titleLabel))
        titleLabel->set_Text(title);
    if (PE::Object::op_Implicit(textLabel))
        textLabel->set_Text(text);
    if (PE::Object::op_Implicit(content))
        content->SetShown(IsShown() && open);
}

void UiInfoPanel::Close()
{
    open = false;
    if (PE::Object::op_Implicit(content))
        content->SetShown(false);
}
} // namespace Marrowtide

using Marrowtide::UiInfoPanel;
PLIMO_DESCRIBE(UiInfoPanel, kMarrowtideImage, "", "UiInfoPanel")
{
    d.Field("icon", &UiInfoPanel::icon, brenic::kFieldPublic)
        .Field("titleLabel", &UiInfoPanel::titleLabel, brenic::kFieldPublic)
        .Field("textLabel", &UiInfoPanel::textLabel, brenic::kFieldPublic)
        .Field("content", &UiInfoPanel::content, brenic::kFieldPublic)
        .Field("open", &UiInfoPanel::open, brenic::kFieldPublic);
}
