/*
 * Keeps the root transforms of a scene in a circular list threaded through the transforms' own
 * links, and holds the function table through which scenes are reached. Add finds the list through
 * that table.
 */
#include "Runtime/SceneGraph/Transform/SceneRootList.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

namespace
{
SceneRootAccess s_SceneRootAccess;
}

void SetSceneRootAccess(const SceneRootAccess& access)
{
    s_SceneRootAccess = access;
}

const SceneRootAccess& GetSceneRootAccess()
{
    return s_SceneRootAccess;
}

void SceneRootList::Initialize()
{
    head.previous = &head;
    head.next = &head;
    head.owner = nullptr;
}

void SceneRootList::Add(PlimoScene* scene, Transform& transform)
{
    TransformSceneRootLink& link = transform.m_SceneRootNode;
    // A non-null next means listed, so Remove must null the links or a later Add would be ignored.
    if (link.next != nullptr || scene == nullptr || s_SceneRootAccess.getRootList == nullptr)
        return;
    SceneRootList* list = s_SceneRootAccess.getRootList(scene);
    if (list == nullptr)
        return;
    // Insertion goes before the sentinel; in an empty list head.previous is the head itself, so no
    // special case is needed.
    link.previous = list->head.previous;
    link.next = &list->head;
    list->head.previous->next = &link;
    list->head.previous = &link;
    transform.m_Scene = scene;
    if (transform.GetGameObjectPtr() != nullptr)
        EngineCallbackHub::Get().rootAttachedToScene.Invoke(&transform);
}

void SceneRootList::Remove(Transform& transform)
{
    TransformSceneRootLink& link = transform.m_SceneRootNode;
    if (link.next != nullptr)
    {
        link.previous->next = link.next;
        link.next->previous = link.previous;
        link.previous = link.next = nullptr;
    }
    transform.m_Scene = nullptr;
}
