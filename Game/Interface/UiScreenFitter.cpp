/*
 * Sizes the panel mesh on its own object to fill an orthographic camera's view, and does nothing
 * while fitting is off or the camera or mesh is missing.
 */
#include "Game/Interface/UiScreenFitter.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/PanelMesh.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<PanelMesh> UiScreenFitter::get_Panel()
{
    // The mesh is kept once found; until then each call looks again.
    if (!PE::Object::op_Implicit(panel))
        panel = get_gameObject()->GetComponent<PanelMesh>();
    return panel;
}

void UiScreenFitter::Fit()
{
    if (!fitEnabled || !PE::Object::op_Implicit(hudCamera))
        return;
    Ref<PanelMesh> mesh = get_Panel();
    if (!PE::Object::op_Implicit(mesh))
        return;
    // The orthographic size is half the view's height: size 5 on a 1920 by 1080 screen gives a
    // mesh of about 17.8 by 10. The casts keep the fraction that integer division would drop.
    const float size = hudCamera->get_orthographicSize();
    const float aspect =
        static_cast<float>(PE::Screen::get_width()) / static_cast<float>(PE::Screen::get_height());
    mesh->set_Size(PE::Vector2::New(aspect * (size + size), size * 2.0f));
}
} // namespace Marrowtide

using Marrowtide::UiScreenFitter;
PLIMO_DESCRIBE(UiScreenFitter, kMarrowtideImage, "", "UiScreenFitter")
{
    d.Field("hudCamera", &UiScreenFitter::hudCamera, brenic::kFieldPublic)
        .Field("fitEnabled", &UiScreenFitter::fitEnabled, brenic::kFieldPublic)
        .Field("panel", &UiScreenFitter::panel);
}
