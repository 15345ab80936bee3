#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Two-, three- and four-component vectors.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine
{
struct Vector2
{
    PLIMO_VALUE_TYPE(Vector2)
};

struct Vector3
{
    PLIMO_VALUE_TYPE(Vector3)
};

struct Vector4
{
    PLIMO_VALUE_TYPE(Vector4)
};
} // namespace PlimoEngine
