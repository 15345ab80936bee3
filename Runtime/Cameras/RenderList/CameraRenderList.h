#pragma once

#include "Runtime/SceneGraph/Behaviours/BehaviourManager.h"

class Camera;

// The cameras' shared render state. So far: the current camera, and the behaviours whose scripts draw in OnRenderObject, in
// the order they joined; the renderer calls them after each camera's scene.
class CameraRenderList
{
public:
    CameraRenderList();
    CameraRenderList(const CameraRenderList&) = delete;
    CameraRenderList& operator=(const CameraRenderList&) = delete;

    // Moves a linked node to the end.
    void AddRenderObjectBehaviour(BehaviourListNode& node);
    // The list's head; nodes follow from head.next until the head comes round again.
    const BehaviourListNode& GetRenderObjectBehaviours() const { return m_RenderObjectBehaviours; }
    int GetRenderObjectBehaviourCount() const;

    // The camera being rendered (or last set by a script), held by instance ID; null when none.
    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);

private:
    int32_t m_CurrentCamera = 0;
    BehaviourListNode m_RenderObjectBehaviours;
};

CameraRenderList& GetCameraRenderList();
