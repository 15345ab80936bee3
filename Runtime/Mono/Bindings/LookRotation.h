#pragma once

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

// The rotation that looks along a direction with an up hint, as scripts ask for it: the look rotation,
// else, when the two are parallel, the turn of +Z onto the direction. False (q untouched) for a direction
// of length 1e-5 or less that the look rotation could not use.
bool LookRotationOrFromZ(const Vector3f& forward, const Vector3f& up, Quaternionf& q);
