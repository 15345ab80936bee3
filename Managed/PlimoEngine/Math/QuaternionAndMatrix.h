#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Rotations and 4x4 matrices.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine
{
struct Quaternion
{
    PLIMO_VALUE_TYPE(Quaternion)
};

struct Matrix4x4
{
    PLIMO_VALUE_TYPE(Matrix4x4)
};
} // namespace PlimoEngine
