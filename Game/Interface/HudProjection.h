#pragma once

#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"

// Where a world point shows on the HUD: the HUD camera's point over it as the main camera sees it, and
// whether a panel centred there lies wholly inside the HUD's view.

namespace Marrowtide::HudProjection
{
PlimoEngine::Vector3 PointOver(brenic::Ref<PlimoEngine::Camera> mainCamera, brenic::Ref<PlimoEngine::Camera> hudCamera,
                               PlimoEngine::Vector3 world);
bool InsideView(brenic::Ref<PlimoEngine::Camera> hudCamera, PlimoEngine::Vector3 centre, PlimoEngine::Vector2 size);
} // namespace Marrowtide::HudProjection
