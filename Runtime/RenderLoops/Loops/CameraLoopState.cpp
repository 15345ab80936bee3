/*
 * Creates, hands out and frees the reference-counted state of a camera render: creation stores it
 * in the render loop's context field, and release drops that one reference, so jobs holding their
 * own keep it alive.
 */
#include "Runtime/RenderLoops/Loops/CameraLoopState.h"

#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/RenderLoops/Camera/CameraStacks.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/RenderLoops/Culling/SharedRenderData.h"
#include "Runtime/RenderLoops/GrabPass/GrabPasses.h"

CameraLoopState::CameraLoopState()
    : memLabel(kMemTempJobAlloc), refCount(1), opaqueObjects(kMemTempJobAlloc),
      transparentObjects(kMemTempJobAlloc)
{
    worldToCamera.SetIdentity();
}

CameraLoopState::~CameraLoopState()
{
    if (sharedRenderData != nullptr)
        sharedRenderData->Release();
}

void CameraLoopState::Release()
{
    // The acquire-release order lets the last holder see the writes of the others before it
    // destroys the state.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    CameraLoopState* self = this;
    PLIMO_DELETE(self, kMemTempJobAlloc);
}

void CreateCameraLoopState(Camera& camera, SharedRenderData& data, CameraRenderLoop& loop)
{
    CameraLoopState* state = PLIMO_NEW(CameraLoopState, kMemTempJobAlloc)();
    loop.context = state;
    // Balanced by the Release in the destructor, so the two queues inside data stay valid as long
    // as the state.
    data.AddRef();
    state->camera = &camera;
    state->sharedRenderData = &data;
    state->nodeQueue = &data.nodeQueue;
    state->commandBufferQueue = &data.commandBufferQueue;
    state->owner = &loop.context;
    // Without a current camera stack the target type keeps its default of 2.
    if (const CameraStackState* stack = GetCurrentCameraStackState())
        state->cameraStackTargetType = stack->targetType;
}

void ReleaseCameraLoopState(CameraRenderLoop& loop)
{
    ShaderLab::ReleaseGrabTextures();
    if (CameraLoopState* state = GetCameraLoopState(loop))
        state->Release();
    loop.context = nullptr;
}

CameraLoopState* GetCameraLoopState(CameraRenderLoop& loop)
{
    return static_cast<CameraLoopState*>(loop.context);
}
