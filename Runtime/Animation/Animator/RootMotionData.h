#pragma once

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

// The parameter of "OnAnimatorMoveBuiltin": an Animator's root motion for a component that moves its
// game object itself (a body, a controller, an agent). A receiver that applied it sets handled.
struct RootMotionData
{
    Vector3f deltaPosition;
    Quaternionf targetRotation;
    float weight;
    uint8_t handled;
};
