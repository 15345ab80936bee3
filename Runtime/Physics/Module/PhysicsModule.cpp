#include "Runtime/Physics/Module/PhysicsModule.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Physics/Manager/PhysicsEventRecords.h"
#include "Runtime/Physics/Module/ScriptCollision.h"

void* PhysicsModule::ConvertNativeCollisionToManaged(void* collision)
{
    return collision != nullptr ? MakeScriptCollision(*static_cast<const CollisionRecord*>(collision))
                                : nullptr;
}

namespace
{
PhysicsModule* s_Module = nullptr;
} // namespace

void InitializePhysicsModule()
{
    void* storage = AllocateWithLabel(sizeof(PhysicsModule), 16, kMemPhysics);
    s_Module = new (storage) PhysicsModule();
    SetIPhysics(s_Module);
}

void CleanupPhysicsModule()
{
    SetIPhysics(nullptr);
    PLIMO_DELETE(s_Module, kMemPhysics);
    s_Module = nullptr;
}
