/*
 * Keeps the enabled cameras in two depth-sorted lists, and the behaviours that draw in
 * OnRenderObject in a circular linked list. Adding or removing a camera changes the lists at once
 * when nothing is rendering; otherwise the ID waits in a pending list until rendering ends. The
 * two pending lists are kept exclusive for a camera, so its latest request wins. IDs are resolved
 * to cameras only when needed.
 */
#include "Runtime/Cameras/RenderList/CameraRenderList.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"

namespace
{
void RemoveID(dynamic_array<int32_t>& list, int32_t id)
{
    // Runs backwards so that erasing shifts only entries already visited. The test comes before
    // the decrement, so an empty list ends at once without wrapping the unsigned index.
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

CameraRenderList::CameraRenderList()
    : m_OnscreenCameras(kMemRenderer), m_OffscreenCameras(kMemRenderer), m_PendingAdditions(kMemRenderer),
      m_PendingRemovals(kMemRenderer)
{
    // An empty list is a head linked to itself, so inserting and walking need no null checks.
    m_RenderObjectBehaviours.previous = m_RenderObjectBehaviours.next = &m_RenderObjectBehaviours;
}

void CameraRenderList::AddCamera(Camera& camera)
{
    const int32_t id = camera.GetInstanceID();
    if (m_RenderingInProgress)
    {
        RemoveID(m_PendingRemovals, id);
        m_PendingAdditions.push_back(id);
        return;
    }
    // Taking the camera out of every list first makes a repeated call a move: it lands where its
    // present depth and target put it.
    RemoveID(m_PendingAdditions, id);
    RemoveID(m_PendingRemovals, id);
    RemoveID(m_OnscreenCameras, id);
    RemoveID(m_OffscreenCameras, id);
    dynamic_array<int32_t>& list =
        camera.GetTargetTexture() != nullptr ? m_OffscreenCameras : m_OnscreenCameras;
    // With depths 0, 1, 1, 5, a new camera of depth 1 goes in at index 3, behind its equals. IDs
    // that no longer resolve are passed over.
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
    const int32_t id = camera.GetInstanceID();
    RemoveID(m_PendingAdditions, id);
    RemoveID(m_PendingRemovals, id);
    if (m_RenderingInProgress)
        m_PendingRemovals.push_back(id);
    else
        RemoveFromLists(id);
}

void CameraRenderList::RemoveFromLists(int32_t id)
{
    RemoveID(m_OnscreenCameras, id);
    RemoveID(m_OffscreenCameras, id);
    // The lists are filtered first, so the replacement cannot be the camera being removed.
    if (m_CurrentCamera == id)
        m_CurrentCamera = m_OnscreenCameras.empty() ? 0 : m_OnscreenCameras[0];
}

void CameraRenderList::EndRendering()
{
    // The flag must drop first: while it is set, ApplyPendingChanges returns without doing
    // anything.
    m_RenderingInProgress = false;
    ApplyPendingChanges();
}

void CameraRenderList::ApplyPendingChanges()
{
    // Also keeps the additions loop finite: during rendering AddCamera would queue the ID again
    // instead of consuming it.
    if (m_RenderingInProgress)
        return;
    // A camera destroyed during rendering no longer resolves, so removals go by ID. Each addition takes
    // its camera out of the pending list, so that list is consumed from the front; a destroyed camera's
    // request is dropped.
    for (int32_t id : m_PendingRemovals)
        RemoveFromLists(id);
    m_PendingRemovals.clear();
    while (!m_PendingAdditions.empty())
    {
        if (Camera* camera = ObjectCast<Camera>(Object::IDToPointer(m_PendingAdditions[0])))
            AddCamera(*camera);
        else
            m_PendingAdditions.erase(m_PendingAdditions.begin());
    }
}

void CameraRenderList::ClearCameras()
{
    m_OnscreenCameras.clear_dealloc();
    m_OffscreenCameras.clear_dealloc();
    m_PendingAdditions.clear_dealloc();
    m_PendingRemovals.clear_dealloc();
    m_RenderingInProgress = false;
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
    // The node takes the old tail from head.previous before that link is overwritten. In an empty
    // list the tail is the head itself, so the same four writes work.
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
