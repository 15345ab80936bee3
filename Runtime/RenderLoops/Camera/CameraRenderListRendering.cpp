/*
 * Renders the cameras of a CameraRenderList and does the frame's work around that. Both built-in
 * passes go through RenderCameraList, which groups the ids into stacks and, camera by camera,
 * applies pending renderer changes, culls, renders and clears the camera's intermediate renderers.
 * Cameras are kept as ids and looked up at each use, so one that is gone by then is skipped. The
 * passes share the scene's renderer list and a current stack state, which is set for the length of
 * a stack and then cleared.
 */
#include "Runtime/RenderLoops/Camera/CameraRenderListRendering.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Renderers/IntermediateRenderer.h"
#include "Runtime/Cameras/Renderers/RendererUpdateManager.h"
#include "Runtime/Cameras/Renderers/SceneRendererList.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Core/Modules/IParticleSystem.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GraphicsLayerCallbacks.h"
#include "Runtime/RenderLoops/Camera/CameraStacks.h"
#include "Runtime/RenderLoops/Culling/CameraCulling.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Pipeline/ScriptableRenderContext.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"

namespace
{
RenderObjectInvoker s_RenderObjectInvoker = nullptr;

// Id 0, an id without an object and an object that is not a Camera all give null, so callers need
// a single test.
Camera* Resolve(int32_t id)
{
    Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
    return object != nullptr && object->Is<Camera>() ? static_cast<Camera*>(object) : nullptr;
}

// A copy: cameras that join or leave while the list renders are only noted, but the ids themselves are
// read as the stacks are built.
void RenderCameraList(CameraRenderList& list, const dynamic_array<int32_t>& cameras, int display,
                      CameraRenderCallback callback)
{
    dynamic_array<CameraStack> stacks(kMemTempAlloc);
    BuildCameraStacks(cameras, stacks);
    ShaderPassContext* passContext = GetDefaultPassContext();
    for (size_t s = 0; s < stacks.size(); ++s)
    {
        const CameraStack& stack = stacks[s];
        CameraStackState state;
        // The state is a local of this loop, so the pointer set here must be cleared before the
        // iteration ends; otherwise it would dangle.
        SetCurrentCameraStackState(&state);
        BeginCameraStack(state, stack, s == 0);
        for (int32_t id : stack.cameras)
        {
            Camera* camera = Resolve(id);
            state.currentCamera = camera;
            if (camera == nullptr || !camera->GetEnabled())
                continue;
            // A negative display turns the filter off, as the offscreen pass does.
            if (display >= 0 && camera->GetTargetDisplay() != display)
                continue;
            GetSceneRendererList().ApplyPendingChanges();
            list.SetCurrentCamera(camera);
            {
                CullResults results;
                if (camera->GetEnabled())
                    Cull(*camera, results);
                // Asked again after culling, so a camera switched off in the meantime is not
                // rendered. Its intermediate renderers are still cleared below.
                if (camera->GetEnabled() && passContext != nullptr)
                {
                    UpdateCameraVelocity(*camera);
                    RenderWithCullResults(*camera, results, *passContext, nullptr, kCameraRenderSetViewport,
                                          nullptr, callback);
                }
                ClearIntermediateRendererList(camera->GetIntermediateRenderers());
            }
        }
        EndCameraStack(state);
        ReleaseCameraStackTargets(state);
        SetCurrentCameraStackState(nullptr);
    }
}
} // namespace

void InitializeCameraRenderList()
{
    // Cleaning up first unregisters the callback, so a repeated call does not leave it registered
    // twice.
    CleanupCameraRenderList();
    GetGraphicsLayerCallbacks().dropIntermediateRenderers.Register(&ClearAllIntermediateRenderers);
}

void CleanupCameraRenderList()
{
    GetGraphicsLayerCallbacks().dropIntermediateRenderers.Unregister(&ClearAllIntermediateRenderers);
    CameraRenderList& list = GetCameraRenderList();
    list.ClearCameras();
    list.SetCurrentCamera(nullptr);
    SetCurrentCameraStackState(nullptr);
}

void SetRenderObjectInvoker(RenderObjectInvoker invoker)
{
    // Null turns the calls off; InvokeOnRenderObject still walks its list.
    s_RenderObjectInvoker = invoker;
}

void RenderOffscreenCameras(CameraRenderList& list)
{
    list.BeginRendering();
    RenderCameraList(list, list.GetOffscreenCameras(), -1, nullptr);
    // Reflection probes render here when they arrive.
    list.EndRendering();
}

void RenderOnscreenCameras(CameraRenderList& list, int display, CameraRenderCallback callback)
{
    // This path returns before BeginRendering and does not use callback.
    if (IsScriptableRenderPipelineActive())
    {
        // The pipeline takes every on-screen camera of the display at once.
        dynamic_array<Camera*> cameras(kMemTempAlloc);
        for (int32_t id : list.GetOnscreenCameras())
            if (Camera* camera = Resolve(id); camera != nullptr && camera->GetTargetDisplay() == display)
                cameras.push_back(camera);
        GetSceneRendererList().ApplyPendingChanges();
        RenderCamerasWithPipeline(cameras.data(), cameras.size(), nullptr, nullptr);
        return;
    }
    // No VR device exists: every camera is culled and rendered mono.
    list.BeginRendering();
    RenderCameraList(list, list.GetOnscreenCameras(), display, callback);
    list.EndRendering();
}

void ClearCameraIntermediateRenderers(CameraRenderList& list)
{
    // Covers disabled cameras and those of other displays too, which RenderCameraList passes over
    // without clearing.
    for (const dynamic_array<int32_t>* cameras : {&list.GetOffscreenCameras(), &list.GetOnscreenCameras()})
        for (int32_t id : *cameras)
            if (Camera* camera = Resolve(id))
                ClearIntermediateRendererList(camera->GetIntermediateRenderers());
}

void ClearAllIntermediateRenderers(CameraRenderList& list)
{
    ClearIntermediateRendererList(GetSceneRendererList().GetIntermediateRenderers());
    ClearCameraIntermediateRenderers(list);
}

// The overload without parameters is the one registered as the graphics layer callback; it works
// on the global list.
void ClearAllIntermediateRenderers()
{
    ClearAllIntermediateRenderers(GetCameraRenderList());
}

bool AnyCameraNeedsMotionVectors(const CameraRenderList& list)
{
    // Disabled cameras do not count, and the first match ends the search.
    for (const dynamic_array<int32_t>* cameras : {&list.GetOnscreenCameras(), &list.GetOffscreenCameras()})
        for (int32_t id : *cameras)
            if (Camera* camera = Resolve(id);
                camera != nullptr && camera->GetEnabled() &&
                (camera->GetDepthTextureMode() & Camera::kDepthTexMotionVectors) != 0)
                return true;
    return false;
}

void StorePreviousViewProjections(const CameraRenderList& list)
{
    for (const dynamic_array<int32_t>* cameras : {&list.GetOnscreenCameras(), &list.GetOffscreenCameras()})
        for (int32_t id : *cameras)
            if (Camera* camera = Resolve(id))
                camera->StorePreviousViewProjection();
}

void CameraRenderListFrameStart(CameraRenderList& list)
{
    // If no enabled camera wants motion vectors, neither the renderers nor the cameras' stored
    // matrices move on. Once one does, the matrices are stored for every camera that resolves,
    // enabled or not.
    if (!AnyCameraNeedsMotionVectors(list))
        return;
    if (RendererUpdateManager* renderers = GetRendererUpdateManager())
        renderers->AdvanceFrame();
    StorePreviousViewProjections(list);
}

void PreRenderUpdate()
{
    // Particle results are taken over first: their renderers' bounds come from the finished steps. Light
    // hooks join here with their subsystem.
    if (IParticleSystem* particles = GetIParticleSystem())
        particles->SyncAllJobs();
    if (RendererUpdateManager* renderers = GetRendererUpdateManager())
    {
        // Callbacks run before the bounds update, so the bounds take in what they change.
        renderers->RunFrameCallbacks();
        renderers->UpdateAllBounds(GetSceneRendererList());
    }
}

void InvokeOnRenderObject(CameraRenderList& list)
{
    BehaviourListNode& head = list.GetRenderObjectBehaviourHead();
    // Needed for more than speed: with an empty list, pending would link to the head itself and
    // the loop would treat the head as a behaviour.
    if (head.next == &head)
        return;
    // The behaviours move to a list of their own and back one by one, so that one joining or leaving
    // during its call disturbs nothing.
    BehaviourListNode pending;
    // Splices the ring: head-A-B becomes pending-A-B, and the head, pointing at itself, is an
    // empty list again.
    pending.next = head.next;
    pending.previous = head.previous;
    pending.next->previous = &pending;
    pending.previous->next = &pending;
    head.next = head.previous = &head;
    while (pending.next != &pending)
    {
        BehaviourListNode& node = *pending.next;
        // The loop relies on this call taking the node off pending, or it would not end. It comes
        // before the invoker, so the behaviour is back in the regular list and can leave it during
        // its own call; node is not read after that.
        list.AddRenderObjectBehaviour(node);
        if (s_RenderObjectInvoker != nullptr && node.owner != nullptr)
            s_RenderObjectInvoker(*node.owner);
    }
}
