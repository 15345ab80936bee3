#pragma once

struct RaycastHit;

namespace Scripting
{
// A hit goes to managed code with its collider as the collider's wrapper (null stays null), written
// over the native pointer in place.
void ConvertHitColliderToWrapper(RaycastHit& hit);
} // namespace Scripting
