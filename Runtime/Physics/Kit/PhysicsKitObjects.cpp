/*
 * Keeps the process's kit objects in one static struct and hands out its members as they are, null
 * included.
 */
#include "Runtime/Physics/Kit/PhysicsKitObjects.h"

#include "Platform/PhysicsKit/PxPhysics.h"

PhysicsKitObjects& GetPhysicsKitObjects()
{
    static PhysicsKitObjects objects;
    return objects;
}

bool IsPhysicsStarted()
{
    return GetPhysicsKitObjects().started;
}

physx::PxScene* GetPhysicsScene()
{
    return GetPhysicsKitObjects().scene;
}

physx::PxPhysics* GetPhysicsSDK()
{
    return GetPhysicsKitObjects().physics;
}

physx::PxCooking* GetPhysicsCooking()
{
    return GetPhysicsKitObjects().cooking;
}

physx::PxMaterial* GetKitDefaultMaterial()
{
    physx::PxPhysics* physics = GetPhysicsSDK();
    physx::PxMaterial* material = nullptr;
    // Asks for one material from index 0; a count other than 1 means there is none.
    if (physics == nullptr || physics->getMaterials(&material, 1, 0) != 1)
        return nullptr;
    return material;
}
