#pragma once

#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/SceneRootList.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// What the transform messages reached, in order: "<game object>:<message>[:<flags in hex>]".
std::vector<std::string>& TransformMessageLog();

// Receives the six transform messages and logs them.
class TransformMessageRecorder : public Component
{
    PLIMO_DECLARE_OBJECT_CLASS(TransformMessageRecorder, Component)
public:
    TransformMessageRecorder(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass();
};

// A scene as the transform code sees it: a root list and a culling mask.
struct FakeScene
{
    SceneRootList roots;
    uint64_t cullingMask = ~0ull;
    FakeScene() { roots.Initialize(); }
    PlimoScene* AsScene() { return reinterpret_cast<PlimoScene*>(this); }
};

// Stands in for the scene manager: new roots go to *loading when it is set, else to active. The scenes
// must outlive the roots listed in them.
void InstallFakeScenes(FakeScene* active, FakeScene** loading);
void UninstallFakeScenes();

// Installs a scene registration for each case and destroys every tree a case made.
class TransformFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new game object with a Transform (inactive, so attached with PostLoad mode 0).
    GameObject* MakeGameObject(const char* name);
    Transform* Make(const char* name, Transform* parent = nullptr);
    TransformMessageRecorder* AddRecorder(Transform* transform);
    // Destroys the tree the way game-object destruction does: detach, then every node.
    void DestroyTree(Transform* root);
    // Activates every game object of the tree.
    static void ActivateTree(Transform* root);

    static void ExpectHierarchyInvariants(Transform* root);
    static std::vector<std::string> Names(const std::vector<Transform*>& transforms);

    FakeScene m_ActiveScene;
    FakeScene* m_LoadingScene = nullptr;
    std::vector<Transform*> m_Roots;
};
