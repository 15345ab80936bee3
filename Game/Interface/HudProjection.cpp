/*
 * Carries a world point through the main camera's screen into the HUD camera's space, and tests a
 * panel's rectangle against the HUD camera's orthographic view.
 */
#include "Game/Interface/HudProjection.h"

#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Transform.h"

namespace PE = PlimoEngine;

namespace Marrowtide::HudProjection
{
PE::Vector3 PointOver(brenic::Ref<PE::Camera> mainCamera, brenic::Ref<PE::Camera> hudCamera, PE::Vector3 world)
{
    return hudCamera->ScreenToWorldPoint(mainCamera->WorldToScreenPoint(world));
}

bool InsideView(brenic::Ref<PE::Camera> hudCamera, PE::Vector3 centre, PE::Vector2 size)
{
    const float o = hudCamera->get_orthographicSize();
    const float a = o * static_cast<float>(PE::Screen::get_width()) / static_cast<float>(PE::Screen::get_height());
    // The view is centred on the camera, wherever the HUD hangs.
    const PE::Vector3 eye = hudCamera->get_transform()->get_position();
    const float x = centre.x - eye.x, y = centre.y - eye.y;
    // The comparisons are strict, so a panel touching an edge is outside. With o = 10 on a 1600 by
    // 800 screen, a is 20, and a panel 10 wide fits only for x between -15 and 15.
    return x - size.x / 2.0f > -a && x + size.x / 2.0f < a && y + size.y / 2.0f < o && y - size.y / 2.0f > -o;
}
} // namespace Marrowtide::HudProjection
