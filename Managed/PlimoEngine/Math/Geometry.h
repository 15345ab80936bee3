#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Rectangles, planes, bounds and layer masks.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine
{
struct Rect
{
    PLIMO_VALUE_TYPE(Rect)
};

struct Plane
{
    PLIMO_VALUE_TYPE(Plane)
};

struct LayerMask
{
    PLIMO_VALUE_TYPE(LayerMask)
};

struct Resolution
{
    PLIMO_VALUE_TYPE(Resolution)
};
} // namespace PlimoEngine
