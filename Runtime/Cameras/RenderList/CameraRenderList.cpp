#include "Runtime/Cameras/RenderList/CameraRenderList.h"

#include "Runtime/Cameras/Camera/Camera.h"

CameraRenderList::CameraRenderList()
{
    m_RenderObjectBehaviours.previous = m_RenderObjectBehaviours.next = &m_RenderObjectBehaviours;
}

void CameraRenderList::AddRenderObjectBehaviour(BehaviourListNode& node)
{
    node.RemoveFromList();
    BehaviourListNode& head = m_RenderObjectBehaviours;
    node.previous = head.previous;
    node.next = &head;
    head.previous->next = &node;
    head.previous = &node;
}

int CameraRenderList::GetRenderObjectBehaviourCount() const
{
    int count = 0;
    for (const BehaviourListNode* node = m_RenderObjectBehaviours.next; node != &m_RenderObjectBehaviours;
         node = node->next)
        ++count;
    return count;
}

CameraRenderList& GetCameraRenderList()
{
    // A list head only: nothing is allocated, and behaviours unlink themselves before they go.
    static CameraRenderList s_List;
    return s_List;
}

Camera* CameraRenderList::GetCurrentCamera() const
{
    Object* object = m_CurrentCamera != 0 ? Object::FindInstanceIDInMap(m_CurrentCamera) : nullptr;
    return object != nullptr && object->Is<Camera>() ? static_cast<Camera*>(object) : nullptr;
}

void CameraRenderList::SetCurrentCamera(Camera* camera)
{
    m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0;
}
