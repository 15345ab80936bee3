#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Animation curves and their keys.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine
{
class AnimationCurve : public System::Object
{
    PLIMO_CLASS(AnimationCurve, System::Object)
};

struct Keyframe
{
    PLIMO_VALUE_TYPE(Keyframe)
};
} // namespace PlimoEngine
