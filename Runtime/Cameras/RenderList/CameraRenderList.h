#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/SceneGraph/Behaviours/BehaviourManager.h"

#include <cstdint>

class Camera;

// The cameras' shared render state: the camera being rendered, the enabled cameras, those drawing to the
// screen and those drawing into a texture, each kept in ascending depth (equal depths in the order they
// came); and the behaviours whose scripts draw in OnRenderObject, in the order they joined, which the
// renderer calls after each camera's scene. Cameras are held by instance ID: a destroyed one no longer
// resolves and is skipped. While a list is being rendered, cameras that join or leave (a script enabling
// or disabling one from a render callback) are only noted, and the lists change when rendering ends.
class CameraRenderList
{
public:
    CameraRenderList();
    CameraRenderList(const CameraRenderList&) = delete;
    CameraRenderList& operator=(const CameraRenderList&) = delete;

    // Into the on-screen or off-screen list by its target, before the first camera of greater depth.
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    // Brackets the rendering of a camera list; ending it applies the changes noted meanwhile.
    void BeginRendering() { m_RenderingInProgress = true; }
    void EndRendering();
    bool IsRenderingInProgress() const { return m_RenderingInProgress; }
    // Removals first, then additions, each in the order they were asked for; nothing while rendering.
    void ApplyPendingChanges();
    const dynamic_array<int32_t>& GetOnscreenCameras() const { return m_OnscreenCameras; }
    const dynamic_array<int32_t>& GetOffscreenCameras() const { return m_OffscreenCameras; }
    // Forgets every camera, pending changes included, and gives the lists' memory back.
    void ClearCameras();

    // The camera being rendered (or last set by a script), held by instance ID; null when none. Removing
    // it makes the first on-screen camera current.
    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);

    // Moves a linked node to the end.
    void AddRenderObjectBehaviour(BehaviourListNode& node);
    // The list's head; nodes follow from head.next until the head comes round again.
    const BehaviourListNode& GetRenderObjectBehaviours() const { return m_RenderObjectBehaviours; }
    BehaviourListNode& GetRenderObjectBehaviourHead() { return m_RenderObjectBehaviours; }
    int GetRenderObjectBehaviourCount() const;

private:
    void RemoveFromLists(int32_t id);

    int32_t m_CurrentCamera = 0;
    bool m_RenderingInProgress = false;
    BehaviourListNode m_RenderObjectBehaviours;
    dynamic_array<int32_t> m_OnscreenCameras;
    dynamic_array<int32_t> m_OffscreenCameras;
    dynamic_array<int32_t> m_PendingAdditions;
    dynamic_array<int32_t> m_PendingRemovals;
};

CameraRenderList& GetCameraRenderList();
