#pragma once

#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Cameras/Culling/VisibleIndexList.h"

#include <cstdint>

struct RendererCullNode;

// A camera's planes run left, right, bottom, top, near, far.
constexpr int kNearCullingPlane = 4;
constexpr int kFarCullingPlane = 5;

// How layer cull distances apply: not at all, as a plane along the far plane's normal, or as a sphere
// around the culling position.
enum LayerCullMode : int32_t
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2
};

// A camera's view as level-of-detail selection sees it.
struct LODParameters
{
    bool orthographic = false;
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    // Degrees, vertical.
    float fieldOfView = 60.0f;
    float orthographicSize = 5.0f;
    int32_t cameraPixelHeight = 0;
};

// One level-of-detail provider's choice for a camera: a byte of active levels per group, its fades.
struct CullingLODData
{
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    uint32_t count = 0;
};

// Runs last on each range of culled nodes and may shrink the range's visible indices.
typedef void (*CullingCallback)(const RendererCullNode* nodes, const AABB* bounds, VisibleIndexList& visible,
                                void* userData);

// What one camera culling tests against: its planes (six for a camera, normals pointing into the view
// volume), its layer and scene masks, the per-layer cull distances, the renderers to test and the
// level-of-detail choice. The arrays it points to must stay unchanged until the culling's jobs are done.
struct CullingParameters
{
    LODParameters lodParameters;
    Vector4f cullingPlanes[kMaxPackedCullingPlanes];
    int32_t cullingPlaneCount = 0;
    uint32_t cullingMask = ~0u;
    uint64_t sceneCullingMask = ~0ull;
    // Planar mode: each layer's offset of the far plane; spherical mode: each layer's radius, 0 for no
    // limit.
    float layerCullDistances[32] = {};
    LayerCullMode layerCullMode = kLayerCullNone;
    Matrix4x4f cullingMatrix;
    // Where spherical layer distances are measured from.
    Vector3f cullingPosition = Vector3f(0, 0, 0);
    CullingRendererSource rendererSources[kRendererSourceCount];
    // One record per provider, indexed by a node's provider byte.
    const CullingLODData* lodData = nullptr;
    uint32_t lodDataCount = 0;
    CullingCallback cullCallback = nullptr;
    void* cullCallbackUserData = nullptr;
};
