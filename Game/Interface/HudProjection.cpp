#include "Game/Interface/HudProjection.h"

#include "Managed/PlimoEngine/Core/Application.h"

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
    return centre.x - size.x / 2.0f > -a && centre.x + size.x / 2.0f < a && centre.y + size.y / 2.0f < o &&
           centre.y - size.y / 2.0f > -o;
}
} // namespace Marrowtide::HudProjection
