#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Small identity values: 128-bit hashes and property names.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine
{
struct Hash128
{
    PLIMO_VALUE_TYPE(Hash128)
};

struct PropertyName
{
    PLIMO_VALUE_TYPE(PropertyName)
};
} // namespace PlimoEngine
