// The deferred paths' light list with each light's shadow source, and the depth of the objects they hand
// back to the forward loop.
#include "Runtime/RenderLoops/Deferred/DeferredLightList.h"

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Culling/SharedRenderData.h"
#include "Runtime/RenderLoops/Lighting/CulledLight.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Loops/CameraLoopState.h"
#include "Runtime/RenderLoops/Loops/DepthPasses.h"
#include "Runtime/RenderLoops/Loops/ForwardShaderRenderLoop.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/RenderLoops/Shadows/ShadowRequests.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
// Bit 8 of a node's rendererFlags, read only when DrawForwardObjectsDepth has to pick the shadow
// receivers out of the list.
const uint32_t kReceiveShadowsBit = 1u << 8;

// A shadow caster pass counts as the depth pass here. The index that the lookup fills is not used,
// only whether a pass was found.
bool CastsDepth(const RenderListEntry& object)
{
    if (object.shader == nullptr)
        return false;
    // A negative index means the entry names no subshader, so the shader's active one is searched
    // instead.
    const int subShader = object.subShader >= 0 ? object.subShader : object.shader->GetActiveSubShaderIndex();
    int passIndex = 0;
    return object.shader->GetShadowCasterPass(subShader, &passIndex) != nullptr;
}
} // namespace

void PrepareDeferredShadowLight(DeferredLightEntry& entry, const CulledLight& light, CullResults& cullResults,
                                CameraShadowMapCache* shadowCache, const Vector3f& receiverMin,
                                const Vector3f& receiverMax)
{
    entry.light = &light;
    // Both sources are set before the early return, so a reused entry keeps no pointer from an
    // earlier light. A kept map wins over a job, and an entry never holds both.
    entry.job = nullptr;
    entry.cached = CachedShadowOf(shadowCache, light);
    if (entry.cached != nullptr || light.shadowIndex == -1 || GetCurrentQualityValues().shadows == 0)
        return;
    // Empty bounds (infinite corners) make an undefined box, which starts no job.
    const Vector3f centre = (receiverMin + receiverMax) * 0.5f;
    // The box takes a centre and a half size: corners (0,0,0) and (10,4,6) give centre (5,2,3) and
    // extent (5,2,3).
    entry.job = StartShadowMapJob(cullResults, light, AABB(centre, receiverMax - centre));
}

void BuildDeferredLightList(DeferredLightList& list, const CulledLightList& activeLights, CullResults& cullResults,
                            CameraShadowMapCache* shadowCache, const Vector3f& receiverMin,
                            const Vector3f& receiverMax)
{
    // This reset frees nothing. A list that still holds jobs or entries has to go through
    // ReleaseDeferredLightList first.
    list = DeferredLightList();
    const bool hasMain = activeLights.hasMainLight != 0 && !activeLights.empty();
    // Lights from the first fading spot onwards are left out. The array is sized for the rest, so
    // it can be larger than count once the main light and invisible lights are skipped.
    const size_t drawn = std::min(activeLights.FirstFadingSpot(), activeLights.size());
    if (drawn > 0)
        list.entries = static_cast<DeferredLightEntry*>(
            AllocateWithLabel(sizeof(DeferredLightEntry) * drawn, alignof(DeferredLightEntry), kMemTempAlloc));
    for (size_t i = 0; i < drawn; ++i)
    {
        const CulledLight& light = activeLights.entries[i];
        // The main light is the first active light when the flag is set. It is prepared without
        // looking at its visible flag and takes no slot in the array.
        if (hasMain && i == 0)
            PrepareDeferredShadowLight(list.main, light, cullResults, shadowCache, receiverMin, receiverMax);
        else if (light.visible != 0)
        {
            // The memory is raw, so each entry is constructed in place. Counting only the
            // constructed ones keeps them packed from index 0.
            DeferredLightEntry* entry = new (list.entries + list.count++) DeferredLightEntry();
            PrepareDeferredShadowLight(*entry, light, cullResults, shadowCache, receiverMin, receiverMax);
        }
    }
}

void ReleaseDeferredLightList(DeferredLightList& list)
{
    for (int32_t i = 0; i < list.count; ++i)
        ReleaseShadowMapJob(list.entries[i].job);
    // The main entry lives outside the array and needs its own release. Cached textures are left
    // alone, as the camera's cache holds them.
    ReleaseShadowMapJob(list.main.job);
    if (list.entries != nullptr)
        FreeWithLabel(list.entries, kMemTempAlloc);
    list = DeferredLightList();
}

void DrawForwardObjectsDepth(CameraLoopState& context, RenderTexture* cameraTarget,
                             const dynamic_array<RenderListEntry>& objects, RenderSurfaceBase* colour,
                             RenderSurfaceBase* depth, bool allObjects)
{
    if (objects.empty() || context.sharedRenderData == nullptr || context.nodeQueue == nullptr)
        return;
    dynamic_array<RenderListEntry> drawn(kMemTempAlloc);
    if (allObjects)
        drawn = objects;
    else
    {
        // The node index leads from the sorted entry back to its renderer flags, so the objects
        // must come from this context's node queue.
        for (const RenderListEntry& object : objects)
            if ((context.nodeQueue->nodes[object.nodeIndex].rendererFlags & kReceiveShadowsBit) != 0 &&
                CastsDepth(object))
                drawn.push_back(object);
        // Leaving before the target is bound keeps the current render target when nothing
        // qualifies.
        if (drawn.empty())
            return;
    }
    RenderTexture* target = cameraTarget;
    RenderTexture::SetActiveMRT(1, &colour, depth, &target, 0, -1, 0, 0);
    RenderDepthPassForList(drawn, *context.sharedRenderData, ReplacementRequest(), kDepthPassNoDynamicBatching,
                           *GetDefaultPassContext());
}
