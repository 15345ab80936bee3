#pragma once

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"

#include <cstdint>

class CameraLoopState;
class ForwardShaderRenderLoop;

// One device job of a forward loop: its range of the sorted passes, its own copy of the pass context and
// where it is among the node queue's callback nodes. Holds a reference to the camera render's state
// until the job has run.
class ForwardShaderRenderLoopScratch : public GfxDeviceAsyncCommand::Arg
{
public:
    ForwardShaderRenderLoopScratch();
    ~ForwardShaderRenderLoopScratch() override;
    // After the job: the state's reference goes.
    void OnComplete() override;

    ShaderPassContext passContext;
    CameraLoopState* context = nullptr;
    uint32_t begin = 0;
    uint32_t end = 0;
    uint32_t callbackCursor = 0;
    int32_t currentQueue = 0;
    int32_t firstQueue = 0;
    int32_t endQueue = 0;
    int32_t targetWidth = 0;
    int32_t targetHeight = 0;
    bool isLast = false;
    bool nonDistanceShadowmask = true;
};

// Instancing always; dynamic batching unless the build, the caller or graphics jobs rule it out.
uint8_t ForwardBatchingFlags(bool noDynamicBatching, bool graphicsJobs);
// As many jobs as the device's workers with graphics jobs on, one otherwise or when the list grabs.
int ForwardJobCount(const ForwardShaderRenderLoop& loop, const ShaderPassContext& passContext);
// Splits the sorted passes into device jobs after the fence and runs them; every scratch is gone after.
void RunForwardJobs(ForwardShaderRenderLoop& loop, const JobDoneFence& sortFence, bool opaque,
                    bool nonDistanceShadowmask, ShaderPassContext& passContext);
// What AssignCallbackCursors walks: the loop and its scratches with their share of the passes.
struct CallbackCursorJob
{
    ForwardShaderRenderLoop* loop;
    ForwardShaderRenderLoopScratch** scratches;
    uint32_t scratchCount;
    uint32_t itemsPerJob;
};
// Worker job over a CallbackCursorJob: each scratch's starting callback cursor and queue from the sorted
// passes before its range.
void AssignCallbackCursors(void* userData);
