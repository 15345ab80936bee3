#pragma once

#include <cstdint>

class Component;
struct TypeRecord;

// What game objects need of their transforms: the class range and the hierarchy. Transform's class
// initialiser installs these and its clean-up removes them; until then game objects have no hierarchy.
struct TransformAccess
{
    const TypeRecord* transformType = nullptr;
    Component* (*getParent)(Component* transform) = nullptr;
    int (*getChildCount)(Component* transform) = nullptr;
    Component* (*getChild)(Component* transform, int index) = nullptr;
    // Culling mask of the scene record a root transform points to.
    uint64_t (*getSceneCullingMask)(Component* rootTransform) = nullptr;
    // Moves the old transform's place among its parent's children (or the scene roots), its children
    // and its hierarchy storage to the new transform.
    void (*handOverHierarchy)(Component* oldTransform, Component* newTransform) = nullptr;
    // Detaches the transform and its subtree from its parent (or the scene roots), releasing its
    // hierarchy nodes; destruction calls it before freeing a tree.
    void (*removeFromParent)(Component* transform) = nullptr;
    // Makes the transform a root with storage of its own, keeping its subtree: for a game object that
    // outlives the tree it was in.
    void (*detachAsRoot)(Component* transform) = nullptr;
    // Brings a transform that replaced another back to its class's default layout.
    void (*resetLayout)(Component* transform) = nullptr;
};

void SetTransformAccess(const TransformAccess& access);
const TransformAccess& GetTransformAccess();
