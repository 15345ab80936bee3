#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Lightmaps, probes, level of detail, skinning weights and command buffers.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine
{
class LightmapData : public System::Object
{
    PLIMO_CLASS(LightmapData, System::Object)
};

struct LOD
{
    PLIMO_VALUE_TYPE(LOD)
};

struct BoneWeight
{
    PLIMO_VALUE_TYPE(BoneWeight)
};
} // namespace PlimoEngine
