#pragma once

#include "Runtime/Cameras/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"

#include <cstddef>
#include <cstdint>

class Camera;
class Object;
struct CullResults;

// What a render callback of the pipeline's caller receives per camera.
typedef void (*ScriptableRenderCallback)(Camera& camera, void* data);

// The native side of one hand-over of cameras to the managed render pipeline. It lives on the stack of
// that call; whatever the managed code leaves in it is released when the call returns.
class ScriptableRenderContext
{
public:
    struct Entry
    {
        uint64_t words[2];
    };

    ScriptableRenderContext();
    // Destroys the cull results it owns and returns its temporaries to the pool.
    ~ScriptableRenderContext();
    ScriptableRenderContext(const ScriptableRenderContext&) = delete;
    ScriptableRenderContext& operator=(const ScriptableRenderContext&) = delete;

    RenderNodePageAllocator pages;
    RenderNodePayloadBuffer payload;
    dynamic_array<Entry> entries;
    dynamic_array<TempRTPair> temporaries;
    dynamic_array<void*> pointerLists[2];
    // Made during the call; the context destroys them.
    dynamic_array<CullResults*> cullResults;
    ScriptableRenderCallback callback = nullptr;
    void* callbackData = nullptr;
};

// The scripting bridge, above the render loops: whether its runtime is up, and the managed call of the
// pipeline (asset, cameras, context), which logs a managed exception itself. Without them no pipeline is
// ever active.
struct ScriptableRenderPipelineHooks
{
    bool (*scriptingAvailable)() = nullptr;
    void (*call)(Object* pipelineAsset, Camera* const* cameras, size_t count,
                 ScriptableRenderContext& context) = nullptr;
};
void SetScriptableRenderPipelineHooks(const ScriptableRenderPipelineHooks& hooks);

// The scripting runtime is up and the graphics settings name a pipeline asset that exists.
bool IsScriptableRenderPipelineActive();
// One managed call for the cameras, then each camera's own intermediate renderers are dropped.
void RenderCamerasWithPipeline(Camera* const* cameras, size_t count, ScriptableRenderCallback callback,
                               void* callbackData);
