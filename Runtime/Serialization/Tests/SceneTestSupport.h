#pragma once

#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

// A level manager of slot 25 (the render settings) for the scene tests.
class RenderSettings : public LevelGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(RenderSettings, LevelGameManager)
public:
    RenderSettings(MemLabelIdentifier label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_FogDensity);
    }
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override { m_Name = name; }
    float m_FogDensity = 0.01f;
    core::string m_Name;
};

// The object model started as the player starts it, with game objects, transforms and messages.
void EnsureSceneTestEnvironment();
// A root game object with a transform.
GameObject* NewRootGameObject(const char* name);
Transform* TransformOf(GameObject* gameObject);

class RuntimeSceneManager;
// Destroys every object in the scenes and forgets the scenes: each test starts without scenes.
void ResetSceneManager(RuntimeSceneManager& manager);
