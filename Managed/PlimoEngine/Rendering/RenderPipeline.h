#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// The scriptable render pipeline's records and the manager the engine calls.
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

class RenderPipelineManager : public System::Object
{
    PLIMO_CLASS(RenderPipelineManager, System::Object)
public:
    static void CleanupRenderPipeline() {} // skeleton
    static void DoRenderLoop_Internal([[maybe_unused]] brenic::Ref<System::Object> pipe,
                                      [[maybe_unused]] void* loopPtr)
    {
    } // skeleton
};
} // namespace PlimoEngine::Experimental::Rendering
