#pragma once

#include "Runtime/Cameras/Renderers/IntermediateRendererList.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

#include <cstdint>

class Camera;
class Object;
class RenderTexture;
class Texture;

// What a camera keeps for the render loops above it. The loops own the meaning; the camera only holds,
// clears and frees these records.

// Called with (behaviour, source, destination) when the filter runs.
typedef void (*CameraImageFilterCallback)(Object* behaviour, Texture* source, Texture* destination);
struct CameraImageFilter
{
    Object* behaviour;
    CameraImageFilterCallback callback;
    bool transformsToLDR;
    bool afterOpaque;
};
typedef dynamic_array<CameraImageFilter> CameraImageFilterList;

// The state of one camera render that the loops share with their jobs; the loops derive from it.
class CameraRenderLoopContext
{
public:
    virtual ~CameraRenderLoopContext() = default;
};

// The camera's render-loop holder: the image filters scripts attach to it (those that run after the
// opaque geometry and those that run on the final image) and the context of the render in progress.
struct CameraRenderLoop
{
    explicit CameraRenderLoop(MemLabelIdentifier label) : afterOpaqueFilters(label), finalFilters(label) {}
    CameraImageFilterList afterOpaqueFilters;
    CameraImageFilterList finalFilters;
    CameraRenderLoopContext* context = nullptr;
};

// What culling a camera gave, as the camera hands it on; the render loops define it.
struct CameraCullingOutput
{
};

// How a camera's culled scene is drawn; a camera without one is drawn by the render loops' default.
class CameraPerformRenderFunction
{
public:
    virtual ~CameraPerformRenderFunction() = default;
    // Once per camera and eye after culling, with the rendering path chosen for this render.
    virtual void operator()(Camera* camera, int32_t renderingPath, CameraCullingOutput* cullResults) = 0;
};

// Shadow textures kept per light for the camera's render, ordered by the light's key. Each is the texture
// the receivers sample (a collected screen-space texture or the map itself), held from the pool until the
// end of the render; with it the values that read it.
struct CameraShadowMapCache
{
    struct Entry
    {
        uint64_t lightKey;
        RenderTexture* texture;
        bool screenSpace = false;
        int32_t cascadeCount = 1;
        Matrix4x4f worldToShadow[4];
        Vector4f splitSpheres[4];
        float splitDistances[5] = {};
    };
    CameraShadowMapCache() : entries(kMemShadow) {}
    dynamic_array<Entry> entries;
};

// A callback the render loops invoke on the camera at one event.
struct CameraCallback
{
    void (*callback)(Camera& camera, void* userData);
    void* userData;
    int32_t event;
};

// Supplies the 64-bit scene mask a camera culls with.
class CameraSceneCullingSource
{
public:
    virtual ~CameraSceneCullingSource() = default;
    virtual uint64_t GetSceneCullingMask() const = 0;
};
