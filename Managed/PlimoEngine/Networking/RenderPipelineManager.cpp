#include "Managed/PlimoEngine/Networking/RenderPipelineManager.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

using brenic::Array;
using brenic::Ref;
using PlimoEngine::Camera;
using PlimoEngine::Experimental::Rendering::IPipeline;
using PlimoEngine::Experimental::Rendering::IPipelineAsset;
using PlimoEngine::Experimental::Rendering::RenderPipelineManager;
using PlimoEngine::Experimental::Rendering::ScriptableRenderContext;

Ref<IPipelineAsset> RenderPipelineManager::s_CurrentAsset;
Ref<IPipeline> RenderPipelineManager::s_CurrentPipeline;

void RenderPipelineManager::CleanupRenderPipeline()
{
    if (s_CurrentAsset)
        s_CurrentAsset->DestroyPipelines();
    s_CurrentAsset = nullptr;
    s_CurrentPipeline = nullptr;
}

void RenderPipelineManager::PreparePipeline(Ref<IPipelineAsset> pipe)
{
    if (!(pipe == s_CurrentAsset))
    {
        if (s_CurrentAsset)
            CleanupRenderPipeline();
        s_CurrentAsset = pipe;
    }
    if (!s_CurrentAsset)
        return;
    if (s_CurrentPipeline && !s_CurrentPipeline->get_isDisposed())
        return;
    s_CurrentPipeline = s_CurrentAsset->CreatePipeline();
}

void RenderPipelineManager::DoRenderLoop_Internal(Ref<IPipelineAsset> pipe, Ref<Array<Ref<Camera>>> cameras,
                                                  ScriptableRenderContext renderContext)
{
    PreparePipeline(pipe);
    if (s_CurrentPipeline)
        s_CurrentPipeline->Render(renderContext, cameras);
}

PLIMO_DESCRIBE_VALUE_TYPE(ScriptableRenderContext, kPlimoEngineImage, "PlimoEngine.Experimental.Rendering",
                          "ScriptableRenderContext")
{
    d.Field("m_NativeContext", &ScriptableRenderContext::m_NativeContext);
    d.Method(".ctor", &ScriptableRenderContext::Ctor);
}

PLIMO_DESCRIBE_INTERFACE(IPipeline, kPlimoEngineImage, "PlimoEngine.Experimental.Rendering", "IPipeline")
{
    d.Method("get_isDisposed", &IPipeline::get_isDisposed);
    d.Method("Render", &IPipeline::Render);
}

PLIMO_DESCRIBE_INTERFACE(IPipelineAsset, kPlimoEngineImage, "PlimoEngine.Experimental.Rendering",
                         "IPipelineAsset")
{
    d.Method("DestroyPipelines", &IPipelineAsset::DestroyPipelines);
    d.Method("CreatePipeline", &IPipelineAsset::CreatePipeline);
}

PLIMO_DESCRIBE(RenderPipelineManager, kPlimoEngineImage, "PlimoEngine.Experimental.Rendering",
               "RenderPipelineManager")
{
    d.StaticField("s_CurrentAsset", &RenderPipelineManager::s_CurrentAsset);
    d.StaticField("s_CurrentPipeline", &RenderPipelineManager::s_CurrentPipeline);
    d.Method("get_activePipeline", &RenderPipelineManager::get_activePipeline);
    d.Method("set_activePipeline", &RenderPipelineManager::set_activePipeline);
    d.Method("CleanupRenderPipeline", &RenderPipelineManager::CleanupRenderPipeline);
    d.Method("PreparePipeline", &RenderPipelineManager::PreparePipeline);
    d.Method("DoRenderLoop_Internal", &RenderPipelineManager::DoRenderLoop_Internal);
}
