#pragma once

#include "Runtime/Cameras/Camera/CameraRenderData.h"
#include "Runtime/Cameras/Culling/CullingParameters.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/RenderLoops/Lighting/CulledLight.h"

#include <cstdint>

class BaseRenderer;
class Camera;
class Renderer;
class Shader;
class SharedRenderData;
struct ShadowCullInput;
struct LightCasterCullRecord;

enum CullingRequestFlags : int32_t
{
    // Culled even when the camera is disabled or its game object inactive (standalone renders).
    kCullEvenWhenDisabled = 1 << 0,
    kCullWithOcclusionData = 1 << 1,
    kCullShadowCastersAndLights = 1 << 2,
    kCullStereo = 1 << 3,
};

// What a caller asks of one culling.
struct CullingRequest
{
    Shader* replacementShader = nullptr;
    int32_t replacementTag = 0;
    int32_t flags = 0;
    intptr_t userValueA = 0;
    int32_t userValueB = 0;
};

constexpr int kCullingRendererTypeCount = 11;

// The visible renderers of one renderer type, in source order, then visible order.
struct VisibleRenderersOfType
{
    dynamic_array<BaseRenderer*> renderers = dynamic_array<BaseRenderer*>(kMemTempJobAlloc);
};

// One camera's culling: the visible records of each renderer source, the visible renderers that want
// "OnWillRenderObject" and those of each renderer type with per-camera callbacks, and what the culling
// was run with. It lives on the stack of whoever renders the camera; its jobs are waited for before it
// goes.
struct CullResults : CameraCullingOutput
{
    CullResults();
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // Every job that writes the results is done.
    void WaitForJobs();
    // The render's shared data, made on the first call after culling with the render nodes of every
    // visible renderer; the results hold one reference until they go.
    SharedRenderData* GetOrCreateSharedRenderData();

    JobDoneFence occlusionFence;
    JobDoneFence visibilityFence;
    JobDoneFence lightCullingFence;
    JobDoneFence lightPreparationFence;
    VisibleIndexList visibleLists[kRendererSourceCount];
    bool useOcclusionCulling = false;
    JobDoneFence postCullingFence;
    dynamic_array<Renderer*> willRenderObject;
    VisibleRenderersOfType visibleByType[kCullingRendererTypeCount];
    CullingParameters parameters;
    dynamic_array<CullingLODData> lodResults;
    // The terrains' tree renderers this culling walks, and their world boxes.
    dynamic_array<RendererCullNode> terrainNodes{kMemTempJobAlloc};
    dynamic_array<AABB> terrainBounds{kMemTempJobAlloc};
    Shader* replacementShader = nullptr;
    int32_t replacementTag = 0;
    // Filled when shadow casters are asked for.
    ShadowCullInput* shadowCullInput = nullptr;
    bool cullingDone = false;
    SharedRenderData* sharedRenderData = nullptr;
    // The camera's lights, complete once the light culling fence is done.
    CulledLightList activeLights;
    // The lights' subscribers' entries and the camera values the light jobs read.
    CulledLightList extraLights;
    LightCullingCamera lightCullingCamera;
    // One byte per gathered local light: it casts hard-enough shadows.
    dynamic_array<uint8_t> lightShadowFlags{kMemTempJobAlloc};
    // One record per active light that casts shadows into the view (its entry's shadowIndex), with room
    // reserved for every active light so that the records stay where their jobs write.
    LightCasterCullRecord* shadowCasterRecords = nullptr;
    int32_t shadowCasterRecordCount = 0;
    int32_t shadowCasterRecordCapacity = 0;
    int32_t renderingPath = 1;
};

// Where level-of-detail cross-fades take their time from; installed by the start-up function (the time
// manager sits above the render loops). Without it the camera's choice keeps its first, empty state.
struct CullingTimeSource
{
    double (*realtimeSinceStartup)() = nullptr;
    float (*deltaTime)() = nullptr;
};
void SetCullingTimeSource(const CullingTimeSource& source);
const CullingTimeSource& GetCullingTimeSource();
