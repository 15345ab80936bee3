#pragma once

#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"

// Where a tap on the HUD lands over a world point: the main camera's pixel of the point, in the HUD camera's
// units about its centre, as the tap simulator takes its points.
namespace MarrowtideTests
{
inline PlimoEngine::Vector3 HudPointOver(brenic::Ref<PlimoEngine::Camera> hudCamera,
                                         PlimoEngine::Vector3 world)
{
    namespace PE = PlimoEngine;
    const PE::Vector3 pixel = PE::Camera::get_main()->WorldToScreenPoint(world);
    const PE::Vector3 centre = hudCamera->get_transform()->get_position();
    const float unitsPerPixel =
        hudCamera->get_orthographicSize() * 2.0f / static_cast<float>(PE::Screen::get_height());
    return PE::Vector3::New(centre.x + (pixel.x - PE::Screen::get_width() * 0.5f) * unitsPerPixel,
                            centre.y + (pixel.y - PE::Screen::get_height() * 0.5f) * unitsPerPixel, 0.0f);
}
} // namespace MarrowtideTests
