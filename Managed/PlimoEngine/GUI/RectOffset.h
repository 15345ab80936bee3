#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Rectangle offsets of GUI styles.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine
{
class RectOffset : public System::Object
{
    PLIMO_CLASS(RectOffset, System::Object)
};
} // namespace PlimoEngine
