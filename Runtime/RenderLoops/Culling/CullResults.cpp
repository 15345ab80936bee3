/*
 * Covers the lifetime of one culling's results: waiting for the jobs that write them, freeing what
 * they hold and building, on first demand, the data a render shares with its own jobs. Both
 * teardown and building hang on the fences, because memory may go only after every writer has
 * finished and the lights may be copied only once their culling is done. The time source is
 * separate, process-wide state, replaced as a whole.
 */
#include "Runtime/RenderLoops/Culling/CullResults.h"

#include "Runtime/Cameras/Culling/ShadowCullInput.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/RenderLoops/Culling/SharedRenderData.h"
#include "Runtime/RenderLoops/Lighting/ForwardLightsPerObject.h"
#include "Runtime/RenderLoops/Lighting/ProbeLookups.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeBuilding.h"
#include "Runtime/RenderLoops/Shadows/LightCasterCulling.h"

namespace
{
CullingTimeSource s_TimeSource;
}

void SetCullingTimeSource(const CullingTimeSource& source)
{
    s_TimeSource = source;
}

const CullingTimeSource& GetCullingTimeSource()
{
    return s_TimeSource;
}

CullResults::CullResults() : willRenderObject(kMemTempJobAlloc), lodResults(kMemTempJobAlloc)
{
}

CullResults::~CullResults()
{
    // Must come first: the jobs write into the lists and records released below.
    WaitForJobs();
    ReleaseLightCasterCullRecords(*this);
    if (sharedRenderData != nullptr)
        sharedRenderData->Release();
    for (VisibleIndexList& list : visibleLists)
        if (list.indices != nullptr)
            FreeWithLabel(list.indices, kMemTempJobAlloc);
    if (shadowCullInput != nullptr)
        PLIMO_DELETE(shadowCullInput, kMemTempJobAlloc);
}

SharedRenderData* CullResults::GetOrCreateSharedRenderData()
{
    if (sharedRenderData != nullptr)
        return sharedRenderData;
    sharedRenderData = PLIMO_NEW(SharedRenderData, kMemTempJobAlloc)(kMemTempJobAlloc);
    // An object made before culling is done stays as constructed, since later calls return the
    // same one.
    if (!cullingDone)
        return sharedRenderData;
    // The probe state the nodes are filled against is this frame's.
    UpdateProxyVolumesEnabled();
    // A render through a replacement shader draws the scene's own geometry only: no projector adds to it.
    const uint32_t callbackNodes = replacementShader == nullptr ? RenderNodeFillContext::kAppendCallbackNodes : 0u;
    PrepareRenderNodeQueue(*this, callbackNodes | RenderNodeFillContext::kFillLightingData,
                           sharedRenderData->nodeQueue);
    // The light jobs fill activeLights until this fence completes, so the copy has to follow it.
    WaitForJobFence(lightCullingFence);
    sharedRenderData->lights.CopyFrom(activeLights);
    sharedRenderData->renderingPath = renderingPath;
    // Comes last because it takes the filled queue and the shared copy of the lights, not the
    // results' own list.
    ScheduleForwardLightsPerObject(renderingPath, sharedRenderData->nodeQueue, sharedRenderData->lights,
                                   sharedRenderData->forwardLights);
    return sharedRenderData;
}

void CullResults::WaitForJobs()
{
    WaitForJobFence(visibilityFence);
    WaitForJobFence(occlusionFence);
    WaitForJobFence(lightCullingFence);
    WaitForJobFence(lightPreparationFence);
    WaitForJobFence(postCullingFence);
    WaitForShadowCasterCulling(*this);
}
