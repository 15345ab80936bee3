#pragma once

#include <cstdint>

class Transform;
struct PlimoScene;

// Membership of a root transform in its scene's list; both links null while not listed.
struct TransformSceneRootLink
{
    TransformSceneRootLink* previous;
    TransformSceneRootLink* next;
    Transform* owner;
};

// The root transforms of one scene, in the order they became roots. The scene owns it; transforms
// link themselves in through their own link, so listing allocates nothing.
struct SceneRootList
{
    TransformSceneRootLink head;

    // An empty circular list with its sentinel.
    void Initialize();
    bool IsEmpty() const { return head.next == &head; }
    Transform* Front() const { return IsEmpty() ? nullptr : head.next->owner; }

    // Links transform at the end and points it at scene; a listed transform is left as it is.
    static void Add(PlimoScene* scene, Transform& transform);
    // Unlinks transform when listed; always clears its scene.
    static void Remove(Transform& transform);
};

// What transforms read of the scene manager, which arrives in a later layer. Until it installs these,
// there are no scenes: roots are never listed and every scene query answers null.
struct SceneRootAccess
{
    // The scene that receives loaded roots (top of the loading stack), or null.
    PlimoScene* (*getLoadingScene)() = nullptr;
    PlimoScene* (*getActiveScene)() = nullptr;
    SceneRootList* (*getRootList)(PlimoScene* scene) = nullptr;
    uint64_t (*getSceneCullingMask)(PlimoScene* scene) = nullptr;
};

void SetSceneRootAccess(const SceneRootAccess& access);
const SceneRootAccess& GetSceneRootAccess();
