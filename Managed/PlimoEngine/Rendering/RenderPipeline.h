#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// The scriptable render pipeline's records.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine::Experimental::Rendering
{
struct CullingParameters
{
    PLIMO_VALUE_TYPE(CullingParameters)
};

struct CullResults
{
    PLIMO_VALUE_TYPE(CullResults)
};

struct DrawShadowsSettings
{
    PLIMO_VALUE_TYPE(DrawShadowsSettings)
};

struct ShadowSplitData
{
    PLIMO_VALUE_TYPE(ShadowSplitData)
};

struct VisibleLight
{
    PLIMO_VALUE_TYPE(VisibleLight)
};

struct VisibleReflectionProbe
{
    PLIMO_VALUE_TYPE(VisibleReflectionProbe)
};

} // namespace PlimoEngine::Experimental::Rendering
