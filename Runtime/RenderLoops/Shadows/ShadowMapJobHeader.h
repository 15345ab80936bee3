#pragma once

#include "Runtime/Cameras/Culling/ShadowCullInput.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"

#include <cstdint>

class Shader;
class SharedLightData;
class SharedMaterialData;

constexpr int kMaxShadowCascades = 4;

// One caster node's draw with one of its materials.
struct ShadowCasterEntry
{
    int32_t subMeshIndex;
    int32_t subShaderIndex;
    Shader* shader;
    SharedMaterialData* material;
};

// One caster node and the range of its entries; bit i of the mask: drawn into split i.
struct ShadowCasterRun
{
    const AABB* bounds;
    int32_t nodeIndex;
    uint32_t splitMask;
    uint64_t firstEntry;
    uint64_t endEntry;
};

// One cascade of a directional light's map.
struct ShadowSplitData
{
    bool enabled = false;
    Matrix4x4f lightToWorld;
    Matrix4x4f view;
    Matrix4x4f projection;
    Matrix4x4f viewProjection;
    Matrix4x4f worldToTexture;
    Vector3f sphereCentre = Vector3f(0, 0, 0);
    float sphereRadius = -1e9f;
    float texelSizeX = 0;
    float texelSizeY = 0;
    float nearDistance = 0;
    float farDistance = 0;
    float nearPlane = 0;
    float farPlane = 0;
};

// One light's shadow map for one camera render: what the request chose, and what the projection job
// fills in before the map is rendered. Counted; the last release waits for the projection job before the
// header goes, so a render that gives up early never frees what the job still writes.
struct ShadowMapJobHeader : GfxDeviceAsyncCommand::Arg
{
    ShadowMapJobHeader(SharedLightData& light, const MinMaxAABB& receiverBounds, const ShadowCullInput& input);
    ~ShadowMapJobHeader() override;

    SharedLightData* light;
    // A copy: the loop's bounds may go before the job has read them.
    MinMaxAABB receiverBounds;
    int32_t projectionMode = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool isCube = false;
    int32_t resolutionShift = 0;
    int32_t customResolution = 0;
    float nearPlaneOffset = 0;
    int32_t format = 3;
    int32_t depthBufferSetting = 1;
    Matrix4x4f stableProjection;
    Matrix4x4f stableCameraToWorld;
    Vector3f casterBoundsMin;
    Vector3f casterBoundsMax;
    ShadowCullInput cullInput;
    dynamic_array<ShadowCasterRun> casterRuns{kMemTempJobAlloc};
    dynamic_array<ShadowCasterEntry> casterEntries{kMemTempJobAlloc};
    int32_t lightType = 0;
    float lightRange = 0;
    int32_t shadowType = 0;
    float bias = 0;
    float normalBias = 0;
    Vector3f lightPosition = Vector3f(0, 0, 0);
    Vector3f lightDirection = Vector3f(0, 0, 1);
    RenderNodeQueue casterQueue;
    Matrix4x4f worldToShadow[kMaxShadowCascades];
    JobDoneFence jobFence;
    ShadowSplitData splits[kMaxShadowCascades];
    Vector4f splitSpheres[kMaxShadowCascades];
    float splitDistances[kMaxShadowCascades + 1] = {};
    float splitFractions[kMaxShadowCascades + 1] = {};
    int32_t cascadeColumns = 1;
    int32_t cascadeRows = 1;
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    int32_t splitCount = 0;
    int32_t cascadeCount = 1;
    Matrix4x4f faceViews[6];
    Matrix4x4f faceProjections[6];
    Vector3f faceDirections[6];
    Matrix4x4f singleView;
    Matrix4x4f singleProjection;
    bool useCascades = false;
    bool buildHasShadows = false;
    bool buildHasSoftShadows = false;
    bool reversedDepth = false;
    int32_t qualityShadows = 0;
    float qualityShadowDistance = 0;
};
