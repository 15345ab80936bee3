/*
 * Clears the overlay by making its panel fully transparent and then hiding the element.
 */
#include "Game/Interface/FadeOverlay.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/PanelMesh.h"
#include "Platform/Brenic/Describe.h"

namespace PE = PlimoEngine;

namespace Marrowtide
{
void FadeOverlay::Reset()
{
    // The panel is optional; without one, the element is still hidden.
    if (PE::Object::op_Implicit(panel))
        panel->set_Alpha(0.0f);
    SetShown(false);
}
} // namespace Marrowtide

using Marrowtide::FadeOverlay;
PLIMO_DESCRIBE(FadeOverlay, kMarrowtideImage, "", "FadeOverlay")
{
    d.Field("panel", &FadeOverlay::panel, brenic::kFieldPublic);
    d.Method("Reset", &FadeOverlay::Reset);
}
