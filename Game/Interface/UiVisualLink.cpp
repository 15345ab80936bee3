/*
 * Passes colour and alpha through to a PanelMesh on the same object, and separately reads or
 * replaces the main texture of a renderer's material. The colour and alpha accessors go through
 * get_Panel, which looks the mesh up on first use and keeps it. They use its result directly, so
 * the object must carry a PanelMesh. The texture pair is static, shares no state with them and
 * tolerates missing pieces.
 */
#include "Game/Interface/UiVisualLink.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/PanelMesh.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Rendering/Material.h"
#include "Managed/PlimoEngine/Rendering/Renderer.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// Checks each link from component to renderer to material with op_Implicit, so that a destroyed
// object ends the walk just as null does.
Ref<PE::Material> MaterialOf(Ref<PE::Component> component)
{
    if (!PE::Object::op_Implicit(component))
        return nullptr;
    Ref<PE::Renderer> renderer = component->get_gameObject()->GetComponent<PE::Renderer>();
    if (!PE::Object::op_Implicit(renderer))
        return nullptr;
    Ref<PE::Material> material = renderer->get_material();
    return PE::Object::op_Implicit(material) ? material : nullptr;
}
} // namespace

Ref<PanelMesh> UiVisualLink::get_Panel()
{
    // Also true once the cached mesh was destroyed, so a replacement on the same object is picked
    // up at the next call.
    if (!PE::Object::op_Implicit(panel))
        panel = get_gameObject()->GetComponent<PanelMesh>();
    return panel;
}

PE::Color UiVisualLink::get_Color()
{
    return get_Panel()->get_Color();
}

void UiVisualLink::set_Color(PE::Color value)
{
    get_Panel()->set_Color(value);
}

float UiVisualLink::get_Alpha()
{
    return get_Panel()->get_Alpha();
}

void UiVisualLink::set_Alpha(float value)
{
    get_Panel()->set_Alpha(value);
}

Ref<PE::Texture> UiVisualLink::GetMainTexture(Ref<PE::Component> component)
{
    Ref<PE::Material> material = MaterialOf(component);
    return material ? material->get_mainTexture() : nullptr;
}

void UiVisualLink::SetMainTexture(Ref<PE::Component> component, Ref<PE::Texture> texture)
{
    // Without a material the call does nothing and reports nothing; the texture itself is passed
    // on unchecked, null included.
    if (Ref<PE::Material> material = MaterialOf(component))
        material->set_mainTexture(texture);
}
} // namespace Marrowtide

using Marrowtide::UiVisualLink;
PLIMO_DESCRIBE(UiVisualLink, kMarrowtideImage, "", "UiVisualLink")
{
    d.Field("panel", &UiVisualLink::panel);
    d.Method("get_Color", &UiVisualLink::get_Color);
    d.Method("set_Color", &UiVisualLink::set_Color);
    d.Method("get_Alpha", &UiVisualLink::get_Alpha);
    d.Method("set_Alpha", &UiVisualLink::set_Alpha);
    d.Method("GetMainTexture", &UiVisualLink::GetMainTexture);
    d.Method("SetMainTexture", &UiVisualLink::SetMainTexture);
}
