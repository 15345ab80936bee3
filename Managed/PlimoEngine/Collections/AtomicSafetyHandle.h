#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// The safety handle of native containers.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine
{
struct AtomicSafetyHandle
{
    PLIMO_VALUE_TYPE(AtomicSafetyHandle)
};
} // namespace PlimoEngine
