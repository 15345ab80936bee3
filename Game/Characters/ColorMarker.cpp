/*
 * Keeps the colour last given to it and paints the renderer's material with it when there is a
 * renderer.
 */
#include "Game/Characters/ColorMarker.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Managed/PlimoEngine/Rendering/Material.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

namespace Marrowtide
{
void ColorMarker::SetColor(PlimoEngine::Color value)
{
    // Stored before the renderer check, so get_Shown returns the latest colour even when there is
    // nothing to paint.
    shown = value;
    if (Exists(markerRenderer))
        markerRenderer->get_material()->set_color(value);
}
} // namespace Marrowtide

using Marrowtide::ColorMarker;
PLIMO_DESCRIBE(ColorMarker, kMarrowtideImage, "", "ColorMarker")
{
    d.Field("markerRenderer", &ColorMarker::markerRenderer, brenic::kFieldPublic)
        .Field("shown", &ColorMarker::shown);
    d.Method("SetColor", &ColorMarker::SetColor);
    d.Method("get_Shown", &ColorMarker::get_Shown);
}
