/*
 * Passes a texture and a text on to the parts that display a status effect. The picture is held as
 * a plain component, so its renderer is looked up on each change.
 */
#include "Game/Effects/StatusIcon.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Managed/PlimoEngine/Rendering/Renderer.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void StatusIcon::SetPicture(Ref<PE::Texture> texture)
{
    if (!Exists(picture))
        return;
    Ref<PE::Renderer> renderer = picture->GetComponent<PE::Renderer>();
    if (!Exists(renderer))
        return;
    Ref<PE::Material> material = renderer->get_material();
    // The texture replaces the material's main texture; a missing picture, renderer or material
    // leaves the display as it was.
    if (Exists(material))
        material->set_mainTexture(texture);
}

void StatusIcon::SetCaption(Ref<System::String> text)
{
    caption->set_Text(text);
}
} // namespace Marrowtide

using Marrowtide::StatusIcon;
PLIMO_DESCRIBE(StatusIcon, kMarrowtideImage, "", "StatusIcon")
{
    d.Field("picture", &StatusIcon::picture, brenic::kFieldPublic)
        .Field("caption", &StatusIcon::caption, brenic::kFieldPublic);
    d.Method("SetPicture", &StatusIcon::SetPicture);
    d.Method("SetCaption", &StatusIcon::SetCaption);
}
