#pragma once

#include "Runtime/SceneGraph/Behaviours/BehaviourManager.h"

// The cameras' shared render state. So far: the behaviours whose scripts draw in OnRenderObject, in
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

private:
    BehaviourListNode m_RenderObjectBehaviours;
};

CameraRenderList& GetCameraRenderList();
