#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Colours, as floats and as bytes.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine
{
struct Color
{
    PLIMO_VALUE_TYPE(Color)
};

struct Color32
{
    PLIMO_VALUE_TYPE(Color32)
};
} // namespace PlimoEngine
