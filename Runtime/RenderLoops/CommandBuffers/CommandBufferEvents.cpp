/*
 * Replays the command buffers attached to an event and later gives back what those replays took.
 * Each replay goes through ExecuteCommandBuffer and puts its nodes into a queue, either the
 * caller's or a local one. Temporaries and material data acquired on the way stay listed on the
 * buffer until ReleaseCommandBufferTemporaries runs, so that call belongs after the last event
 * that uses them.
 */
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/CommandBuffers/CommandBufferEventLists.h"
#include "Runtime/RenderLoops/CommandBuffers/CommandBufferExecution.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

void RunCommandBufferEvent(const CommandBufferEventLists& lists, int event, int32_t mask,
                           ShaderPassContext& passContext, RenderNodeQueue& queue)
{
    if (event < 0 || event >= lists.GetEventCount())
        return;
    const dynamic_array<RenderingCommandBuffer*>& buffers = lists.GetBuffers(event);
    const dynamic_array<int32_t>& masks = lists.GetMasks(event);
    // Masks run parallel to the buffers. A mask of -1 lets through any buffer whose own mask is
    // not 0, while 6 skips a buffer with mask 1.
    for (size_t i = 0; i < buffers.size(); ++i)
        if ((masks[i] & mask) != 0)
            ExecuteCommandBuffer(*buffers[i], passContext, queue, 0, nullptr);
}

void ReleaseCommandBufferTemporaries(const CommandBufferEventLists& lists)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    for (int e = 0; e < lists.GetEventCount(); ++e)
    {
        for (RenderingCommandBuffer* buffer : lists.GetBuffers(e))
        {
            for (const TempRTPair& pair : buffer->ownTemporaries)
                if (pool != nullptr && pair.texture != nullptr)
                    pool->ReleaseTempBuffer(pair.texture);
            // Emptying the list keeps a buffer that sits under several events from giving its
            // textures back twice.
            buffer->ownTemporaries.clear_dealloc();
            buffer->activeTempRTs = nullptr;
            for (SharedMaterialData* data : buffer->acquiredMaterials)
                data->Release();
            buffer->acquiredMaterials.clear_dealloc();
        }
    }
}

void InvokeCameraEvent(Camera& camera, int event, ShaderPassContext& passContext, RenderNodeQueue& queue)
{
    // The camera's callbacks are registered by stage: before the transparent geometry, before and after
    // the opaque one.
    switch (event)
    {
    case kCameraEventPreForwardOpaque:
        camera.InvokeCallbacks(1);
        break;
    case kCameraEventPreForwardTransparent:
        camera.InvokeCallbacks(0);
        break;
    case kCameraEventPostForwardTransparent:
        camera.InvokeCallbacks(2);
        break;
    default:
        break;
    }
    RunCommandBufferEvent(camera.GetCommandBuffers(), event, -1, passContext, queue);
}

void RunCameraEventWithOwnQueue(Camera& camera, int event, ShaderPassContext& passContext)
{
    const CommandBufferEventLists& lists = camera.GetCommandBuffers();
    if (event < 0 || event >= lists.GetEventCount() || lists.GetBuffers(event).empty())
        return;
    // The nodes that the replay adds go away with this local queue, so no caller's queue grows.
    RenderNodeQueue queue;
    RunCommandBufferEvent(lists, event, -1, passContext, queue);
}
