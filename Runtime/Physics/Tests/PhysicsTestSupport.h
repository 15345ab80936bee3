#pragma once

#include "Platform/PhysicsKit/PxRigidStatic.h"
#include "Runtime/SceneGraph/GameObjects/Component.h"

#include <string>
#include <vector>

class Collider;
class GameObject;
class PhysicsManager;
namespace physx
{
class PxShape;
}

// Records the trigger and collision messages its game object receives, as "tag:message:other"; a
// collision adds "/second" when delivered to the record's second party.
class PhysicsMessageRecorder : public Component
{
    PLIMO_DECLARE_OBJECT_CLASS(PhysicsMessageRecorder, Component)
public:
    PhysicsMessageRecorder(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass();
    uint32_t GetSupportedMessagesMask() const override { return listensForStay ? stayMask : 0; }

    std::string tag;
    bool listensForStay = false;
    static uint32_t stayMask;
};

std::vector<std::string>& PhysicsMessageLog();

// A fresh physics manager in the game-manager table, destroyed with the fixture's objects.
PhysicsManager& InstallPhysicsManager();
void UninstallPhysicsManager(PhysicsManager& manager);

// A game object named tag with a box collider standing in the kit scene on a static actor of its own,
// and a message recorder; the collider owns the actor and shape.
struct PhysicsTestBody
{
    GameObject* gameObject;
    Collider* collider;
    physx::PxRigidStatic* actor;
    physx::PxShape* shape;
    PhysicsMessageRecorder* recorder;
};
PhysicsTestBody MakeBody(const char* tag, bool trigger);
void DestroyBody(PhysicsTestBody& body);
