#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/Describe.h" // PLIMO_DECLARE_ENUM

#include <cstdint>

// The rendering namespace's types: command buffers, device types, probe blending, spherical harmonics.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine::Rendering
{
class CommandBuffer : public System::Object
{
    PLIMO_CLASS(CommandBuffer, System::Object)
};

enum class GraphicsDeviceType : int32_t
{
};

struct ReflectionProbeBlendInfo
{
    PLIMO_VALUE_TYPE(ReflectionProbeBlendInfo)
};

struct SphericalHarmonicsL2
{
    PLIMO_VALUE_TYPE(SphericalHarmonicsL2)
};
} // namespace PlimoEngine::Rendering
PLIMO_DECLARE_ENUM(PlimoEngine::Rendering::GraphicsDeviceType)
