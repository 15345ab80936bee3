#include "Runtime/Cameras/RenderList/CameraRenderList.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"

namespace
{
void RemoveID(dynamic_array<int32_t>& list, int32_t id)
{
    for (size_t i = list.size(); i-- > 0;)
        if (list[i] == id)
            list.erase(list.begin() + i);
}

void ReleaseCameraLists(void*)
{
    GetCameraRenderList().ClearCameras();
}
// The lists' memory goes back at runtime clean-up, before the memory manager does.
RegisterRuntimeInitializeAndCleanup s_ListCleanup(nullptr, &ReleaseCameraLists);
} // namespace

CameraRenderList::CameraRenderList() : m_OnscreenCameras(kMemRenderer), m_OffscreenCameras(kMemRenderer)
{
    m_RenderObjectBehaviours.previous = m_RenderObjectBehaviours.next = &m_RenderObjectBehaviours;
}

void CameraRenderList::AddCamera(Camera& camera)
{
    const int32_t id = camera.GetInstanceID();
    RemoveID(m_OnscreenCameras, id);
    RemoveID(m_OffscreenCameras, id);
    dynamic_array<int32_t>& list =
        camera.GetTargetTexture() != nullptr ? m_OffscreenCameras : m_OnscreenCameras;
    size_t at = list.size();
    for (size_t i = 0; i < list.size(); ++i)
    {
        const Camera* other = ObjectCast<Camera>(Object::IDToPointer(list[i]));
        if (other != nullptr && other->GetDepth() > camera.GetDepth())
        {
            at = i;
            break;
        }
    }
    list.insert(list.begin() + at, id);
}

void CameraRenderList::RemoveCamera(Camera& camera)
{
    RemoveID(m_OnscreenCameras, camera.GetInstanceID());
    RemoveID(m_OffscreenCameras, camera.GetInstanceID());
    if (m_CurrentCamera == camera.GetInstanceID())
        m_CurrentCamera = m_OnscreenCameras.empty() ? 0 : m_OnscreenCameras[0];
}

void CameraRenderList::ClearCameras()
{
    m_OnscreenCameras.clear_dealloc();
    m_OffscreenCameras.clear_dealloc();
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
    // Behaviours unlink themselves before they go; the camera lists are emptied at runtime clean-up.
    static CameraRenderList s_List;
    return s_List;
}
