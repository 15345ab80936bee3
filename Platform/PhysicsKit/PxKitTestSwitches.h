#pragma once

#include "Platform/PhysicsKit/PxSimulationEvents.h"

// Switches through which tests make the kit behave as a full one would: report dynamic bodies, so that
// the engine steps; hand pair reports to the event callback; fail its creations. Main thread only.
namespace physx
{
class PxScene;

struct PxKitTestSwitches
{
    // Dynamic bodies the scene statistics report.
    PxU32 dynamicBodies = 0;
    bool failFoundation = false;
    bool failPhysics = false;
    bool failExtensions = false;
    bool failMaterials = false;
    // Handed, in this order, to the event callback at the next fetchResults after a step, then dropped;
    // the caller keeps the arrays alive until then.
    PxTriggerPair* triggerPairs = nullptr;
    PxU32 triggerPairCount = 0;
    const PxContactPairHeader* contactHeader = nullptr;
    const PxContactPair* contactPairs = nullptr;
    PxU32 contactPairCount = 0;
    // Shapes the physics object counts beyond the live ones, as terrain and tree shapes would add.
    PxU32 extraShapes = 0;
    // Steps started since the last reset.
    PxU32 simulateCalls = 0;
};

PxKitTestSwitches& PxGetKitTestSwitches();
void PxResetKitTestSwitches();
} // namespace physx
