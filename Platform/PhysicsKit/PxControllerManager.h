#pragma once

// Stands in for the physics kit's character-controller manager; it holds no controllers yet.
namespace physx
{
class PxScene;

class PxControllerManager
{
public:
    PxScene& getScene() const { return *m_Scene; }
    unsigned getNbControllers() const { return 0; }
    void release();

    explicit PxControllerManager(PxScene& scene) : m_Scene(&scene) {}

private:
    PxScene* m_Scene;
};

PxControllerManager* PxCreateControllerManager(PxScene& scene);
} // namespace physx
