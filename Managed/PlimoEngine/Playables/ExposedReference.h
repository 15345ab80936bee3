#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Exposed references of playable assets.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine
{
// The generic definition "ExposedReference`1"; its instances come with their Part.
extern brenic::ClassRecord kExposedReferenceDefinition;
} // namespace PlimoEngine
