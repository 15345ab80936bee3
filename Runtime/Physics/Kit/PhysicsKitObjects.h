#pragma once

namespace physx
{
class PxControllerManager;
class PxCooking;
class PxFoundation;
class PxMaterial;
class PxPhysics;
class PxScene;
} // namespace physx

// The kit objects of the process, one each, alive while physics is started; null otherwise.
struct PhysicsKitObjects
{
    physx::PxFoundation* foundation = nullptr;
    physx::PxPhysics* physics = nullptr;
    physx::PxCooking* cooking = nullptr;
    physx::PxScene* scene = nullptr;
    physx::PxControllerManager* controllerManager = nullptr;
    // The scene's shared material, the kit's material number 0.
    physx::PxMaterial* sharedMaterial = nullptr;
    bool started = false;
};

PhysicsKitObjects& GetPhysicsKitObjects();
bool IsPhysicsStarted();
physx::PxScene* GetPhysicsScene();
physx::PxPhysics* GetPhysicsSDK();
physx::PxCooking* GetPhysicsCooking();
// The kit's material number 0, which shapes without a material use; null without a kit.
physx::PxMaterial* GetKitDefaultMaterial();
