#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/RenderLoops/Sorting/RenderListEntry.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"

#include <cstdint>

class Camera;
class CameraLoopState;
class SharedMaterialData;
struct Matrix4x4f;

// After the opaque geometry of a camera asking for depth and motion vectors: the camera's own motion as a
// full-screen pass, then every opaque object that moved (or asks for its own motion) drawn again with a
// motion pass into the camera's motion-vector target, published as "_CameraMotionVectorsTexture".
void RenderMotionVectors(CameraLoopState& context);
// The graphics settings name a usable motion-vector shader and the device can render its target.
bool MotionVectorsSupported();
// The camera's motion projection as the device takes it, times its world-to-camera matrix.
Matrix4x4f NonJitteredViewProjection(const Camera& camera);

// The opaque objects of one camera render that get a motion pass, with what each draws with.
class MotionVectorRenderLoop : public GfxDeviceAsyncCommand::Arg
{
public:
    MotionVectorRenderLoop();
    ~MotionVectorRenderLoop() override;

    CameraLoopState* context = nullptr;
    dynamic_array<RenderListEntry> objects;
    dynamic_array<MotionVectorItem> items;
    SharedMaterialData* sharedMaterial = nullptr;
};

// One device job's range of the sorted items with its own pass context; holds a reference to the camera
// render's state until the job has run.
class MotionVectorRenderLoopScratch : public GfxDeviceAsyncCommand::Arg
{
public:
    MotionVectorRenderLoopScratch();
    ~MotionVectorRenderLoopScratch() override;
    void OnComplete() override;

    ShaderPassContext passContext;
    CameraLoopState* context = nullptr;
    uint32_t begin = 0;
    uint32_t end = 0;
};

// The items of the loop's objects: none for camera-motion-only objects, none for objects that did not
// move unless they draw with a motion pass of their own, are skinned or force no motion.
void CollectMotionVectorItems(MotionVectorRenderLoop& loop, const MotionVectorItem& templateItem);
// How n items are shared by drawing jobs over the given workers: at least 128 a job, so small scenes
// stay one job, and always one job.
struct MotionVectorJobSplit
{
    uint32_t itemsPerJob;
    uint32_t jobCount;
};
MotionVectorJobSplit SplitMotionVectorItems(uint32_t itemCount, uint32_t workerCount);
// Splits the sorted items into device jobs after the fence and runs them; every scratch is gone after.
void RunMotionVectorJobs(MotionVectorRenderLoop& loop, const JobDoneFence& sortFence);
