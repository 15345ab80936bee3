/*
 * Hands a set of cameras to the managed render pipeline through function pointers installed once
 * in a file-wide hook table. A call first checks that the hooks are usable, then builds a context
 * on the stack, makes the single managed call and lets the context's destructor release what was
 * left in it. The hooks must be set before rendering, since without them the call returns at once.
 */
#include "Runtime/RenderLoops/Pipeline/ScriptableRenderContext.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Renderers/IntermediateRenderer.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

namespace
{
ScriptableRenderPipelineHooks s_Hooks;

bool ScriptingAvailable()
{
    // The call pointer is tested here too, so code past this check can use it directly.
    return s_Hooks.call != nullptr && s_Hooks.scriptingAvailable != nullptr && s_Hooks.scriptingAvailable();
}

Object* ResolvePipelineAsset()
{
    // Looked up by ID each time and never cached, so a destroyed or replaced asset is noticed on
    // the next query.
    const int32_t id = GetCustomRenderPipeline();
    return id != 0 ? Object::IDToPointer(id) : nullptr;
}
} // namespace

ScriptableRenderContext::ScriptableRenderContext()
    : pages("ScriptableRenderContext"), payload(pages), entries(kMemDefault), temporaries(kMemTempJobAlloc),
      cullResults(kMemTempJobAlloc)
{
    entries.reserve(128);
    pointerLists[0].set_memory_label(kMemTempJobAlloc);
    pointerLists[1].set_memory_label(kMemTempJobAlloc);
}

ScriptableRenderContext::~ScriptableRenderContext()
{
    for (CullResults* results : cullResults)
        PLIMO_DELETE(results, kMemTempJobAlloc);
    if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        for (const TempRTPair& pair : temporaries)
            if (pair.texture != nullptr)
                pool->ReleaseTempBuffer(pair.texture);
}

void SetScriptableRenderPipelineHooks(const ScriptableRenderPipelineHooks& hooks)
{
    s_Hooks = hooks;
}

bool IsScriptableRenderPipelineActive()
{
    return ScriptingAvailable() && ResolvePipelineAsset() != nullptr;
}

void RenderCamerasWithPipeline(Camera* const* cameras, size_t count, ScriptableRenderCallback callback,
                               void* callbackData)
{
    if (!ScriptingAvailable())
        return;
    {
        // The inner scope destroys the context straight after the managed call, so its cull
        // results and temporaries are gone before the intermediate renderers are cleared below.
        ScriptableRenderContext context;
        context.callback = callback;
        context.callbackData = callbackData;
        s_Hooks.call(ResolvePipelineAsset(), cameras, count, context);
    }
    for (size_t i = 0; i < count; ++i)
        if (cameras[i] != nullptr)
            ClearIntermediateRendererList(cameras[i]->GetIntermediateRenderers());
}
