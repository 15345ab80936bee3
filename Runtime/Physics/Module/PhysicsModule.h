#pragma once

#include "Runtime/Core/Modules/IPhysics.h"

// The physics module other subsystems reach through the module-interface table.
class PhysicsModule : public IPhysics
{
public:
    // The collision a message carries is the physics manager's collision record.
    void* ConvertNativeCollisionToManaged(void* collision) override;
};

// The module's registration: at engine initialisation the module is made and installed, at quit freed.
void InitializePhysicsModule();
void CleanupPhysicsModule();
