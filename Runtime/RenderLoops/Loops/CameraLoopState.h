#pragma once

#include "Runtime/Cameras/Camera/CameraRenderData.h"
#include "Runtime/Cameras/Culling/ShadowCullInput.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/RenderLoops/Sorting/RenderListEntry.h"

#include <atomic>
#include <cstdint>

class Camera;
class Shader;
class SharedRenderData;
struct RenderNodeQueue;

// The state of one camera render that every loop job of it shares: what the loops sort and light with,
// the render's nodes and the two lists of what the camera draws. The camera render holds the first
// reference; each job that outlives a step takes its own, and the last holder frees it.
class alignas(16) CameraLoopState : public CameraRenderLoopContext
{
public:
    enum TransparencySortMode : int32_t
    {
        kSortPerspective = 1,
        kSortOrthographic = 2,
        kSortCustomAxis = 3,
    };

    CameraLoopState();
    ~CameraLoopState() override;
    CameraLoopState(const CameraLoopState&) = delete;
    CameraLoopState& operator=(const CameraLoopState&) = delete;

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // The holder that brings the count to zero destroys the state and drops its shared-data reference.
    void Release();

    MemLabelIdentifier memLabel;
    std::atomic<int32_t> refCount;
    Camera* camera = nullptr;
    // Copy of the culling's shadow values for the shadow and lighting jobs.
    ShadowCullInput shadowCull;
    bool hasShadowCull = false;
    CameraShadowMapCache* shadowMapCache = nullptr;
    Matrix4x4f worldToCamera;
    Rectf cameraRect = Rectf(0, 0, 0, 0);
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    Vector3f transparencySortAxis = Vector3f(0, 0, 1);
    int32_t transparencySortMode = 0;
    // Set by callers other than the default perform-render function: the callback nodes are not drawn.
    bool callerForbidsCallbackNodes = false;
    bool hasReplacementShader = false;
    int32_t cameraStackTargetType = 2;
    SharedRenderData* sharedRenderData = nullptr;
    RenderNodeQueue* nodeQueue = nullptr;
    RenderNodeQueue* commandBufferQueue = nullptr;
    dynamic_array<RenderListEntry> opaqueObjects;
    dynamic_array<RenderListEntry> transparentObjects;
    // The depth pass over a list uses each material's own shader.
    Shader* depthPassReplacementShader = nullptr;
    int32_t depthPassReplacementTag = 0;
    CameraRenderLoopContext** owner = nullptr;
};

// Before the perform-render function: a fresh state in the render loop's context field, holding one
// reference to the shared render data.
void CreateCameraLoopState(Camera& camera, SharedRenderData& data, CameraRenderLoop& loop);
// After the camera render: the render's grab textures go back to the pool and the loop's reference is
// dropped; the context field is null afterwards in every case.
void ReleaseCameraLoopState(CameraRenderLoop& loop);
// The context field as the loops' state, or null.
CameraLoopState* GetCameraLoopState(CameraRenderLoop& loop);
