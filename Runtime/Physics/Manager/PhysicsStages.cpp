#include "Runtime/Physics/Manager/PhysicsManager.h"
#include "Runtime/Physics/Manager/PhysicsTimeSource.h"

namespace
{
PhysicsTimeSource s_TimeSource;

bool IsWorldPlaying()
{
    return s_TimeSource.isWorldPlaying != nullptr && s_TimeSource.isWorldPlaying();
}
} // namespace

void SetPhysicsTimeSource(const PhysicsTimeSource& source)
{
    s_TimeSource = source;
}

const PhysicsTimeSource& GetPhysicsTimeSource()
{
    return s_TimeSource;
}

void PhysicsPreSimulationStage()
{
    // Kinematic bodies would be synchronised here when a fixed step is due; no rigid bodies exist.
}

void PhysicsFixedUpdateStage()
{
    PhysicsManager* manager = FindPhysicsManager();
    if (manager == nullptr || !IsWorldPlaying() || !manager->GetAutoSimulation())
        return;
    manager->Simulate(s_TimeSource.fixedDeltaTime != nullptr ? s_TimeSource.fixedDeltaTime() : 0.0f);
}

void PhysicsInterpolationStage()
{
    // Rigid-body interpolation finds no bodies, and the kit offers no visual debugger whose camera
    // would follow the scene's.
}
