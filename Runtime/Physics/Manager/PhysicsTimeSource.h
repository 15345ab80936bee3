#pragma once

// What the physics stages read of the frame; the player loop lies above physics, so the start-up
// function fills it. Unset entries read as a world that is not playing and a zero clock.
struct PhysicsTimeSource
{
    bool (*isWorldPlaying)() = nullptr;
    bool (*isFixedStepDue)() = nullptr;
    float (*fixedDeltaTime)() = nullptr;
    double (*fixedTime)() = nullptr;
};

void SetPhysicsTimeSource(const PhysicsTimeSource& source);
const PhysicsTimeSource& GetPhysicsTimeSource();

// The three stages of the player loop that physics fills: before, inside and after the fixed-step loop.
void PhysicsPreSimulationStage();
void PhysicsFixedUpdateStage();
void PhysicsInterpolationStage();
