#pragma once

#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

// The hook through which the engine's camera rendering hands frames to a render pipeline written in
// script code: a pipeline asset makes pipelines, a pipeline renders the cameras of one render-loop call.

namespace PlimoEngine::Experimental::Rendering
{
// The engine's native render context of one render-loop call.
struct ScriptableRenderContext
{
    PLIMO_VALUE_TYPE(ScriptableRenderContext)
public:
    void Ctor(void* ptr) { m_NativeContext = ptr; }
    static ScriptableRenderContext New(void* ptr)
    {
        ScriptableRenderContext context;
        context.Ctor(ptr);
        return context;
    }

    void* m_NativeContext;
};

class IPipeline
{
    PLIMO_INTERFACE(IPipeline)
public:
    virtual bool get_isDisposed() = 0;
    virtual void Render(ScriptableRenderContext renderContext,
                        brenic::Ref<brenic::Array<brenic::Ref<Camera>>> cameras) = 0;
};

class IPipelineAsset
{
    PLIMO_INTERFACE(IPipelineAsset)
public:
    // Destroys every pipeline the asset made.
    virtual void DestroyPipelines() = 0;
    virtual brenic::Ref<IPipeline> CreatePipeline() = 0;
};

class RenderPipelineManager : public System::Object
{
    PLIMO_CLASS(RenderPipelineManager, System::Object)
public:
    static brenic::Ref<IPipeline> get_activePipeline() { return s_CurrentPipeline; }
    static void set_activePipeline(brenic::Ref<IPipeline> value) { s_CurrentPipeline = value; }

    // Called by the engine: drops the current pipeline, destroying the asset's pipelines.
    static void CleanupRenderPipeline();
    // A pipeline lives until its asset is replaced (compared by identity) or it reports itself disposed;
    // the next call then makes one again.
    static void PreparePipeline(brenic::Ref<IPipelineAsset> pipe);
    // Called by the engine for each render-loop call made with a pipeline asset set.
    static void DoRenderLoop_Internal(brenic::Ref<IPipelineAsset> pipe,
                                      brenic::Ref<brenic::Array<brenic::Ref<Camera>>> cameras,
                                      ScriptableRenderContext renderContext);

    static brenic::Ref<IPipelineAsset> s_CurrentAsset;
    static brenic::Ref<IPipeline> s_CurrentPipeline;
};
} // namespace PlimoEngine::Experimental::Rendering
