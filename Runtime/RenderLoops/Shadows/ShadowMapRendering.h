#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/RenderLoops/Shadows/ShadowMapJobHeader.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"

#include <cstdint>

class RenderTexture;

// One device job of a shadow-map view: its own pass state and slice of the header's caster runs.
struct alignas(16) ShadowMapJobHeaderScratch : GfxDeviceAsyncCommand::Arg
{
    ShadowMapJobHeaderScratch();
    ShaderPassContext passContext;
    dynamic_array<ShadowCasterRun> runs{kMemTempJobAlloc};
    bool allowDynamicBatching = false;
    int32_t viewIndex = 0;
};

// How the caster runs of one view go to its jobs: at most one job per 128 runs, capped by the device's
// parallel jobs; each job takes runs / jobs runs and the last one the rest.
struct ShadowCasterJobSplit
{
    int32_t jobsPerView = 0;
    int32_t runsPerJob = 0;
};
ShadowCasterJobSplit SplitShadowCasterRuns(int32_t runCount, int32_t maxParallelJobs);
// The number of views the map is drawn in: the splits of a directional light, six cube faces, or one.
int32_t ShadowMapViewCount(const ShadowMapJobHeader& header);

// Renders the light's map into a temporary "Shadowmap" texture, or returns null when none can be had
// (the light then draws unshadowed). The caller gives the texture back to the pool.
RenderTexture* RenderShadowMap(ShadowMapJobHeader& header, ShaderPassContext& passContext,
                               uint32_t targetFlags);

// Draws one scratch's casters into the bound view; run by the device.
void ShadowCasterDeviceJob(GfxDeviceAsyncCommand::Arg* scratch, void* header);
