#pragma once

#include "Managed/PlimoEngine/Math/Vectors.h"

// The AI units' line of sight: within range on the ground plane, strictly inside the view cone, and
// no cover zone with a positive value last on the ray in the order the engine reports the hits.

namespace Marrowtide
{
bool CanSeeFrom(PlimoEngine::Vector3 eyePoint, PlimoEngine::Vector3 viewForward, PlimoEngine::Vector3 point,
                float range, float viewCosine);
} // namespace Marrowtide
