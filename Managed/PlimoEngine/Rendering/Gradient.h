#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Colour gradients and their keys.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine
{
class Gradient : public System::Object
{
    PLIMO_CLASS(Gradient, System::Object)
};

struct GradientColorKey
{
    PLIMO_VALUE_TYPE(GradientColorKey)
};

struct GradientAlphaKey
{
    PLIMO_VALUE_TYPE(GradientAlphaKey)
};
} // namespace PlimoEngine
