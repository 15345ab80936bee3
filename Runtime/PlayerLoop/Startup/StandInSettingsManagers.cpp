/*
 * Registers bare subclasses of GlobalGameManager for two settings classes, but only where the
 * registry has no such class yet. The class template gives each class ID its own static type
 * record, which the registration helper describes to the registry.
 */
#include "Runtime/PlayerLoop/Startup/StandInSettingsManagers.h"

#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

namespace
{
// One class per stand-in: each needs a record of its own.
template <int ClassID>
class StandInGlobalManager : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;
    static TypeRecord s_TypeRecord;
    static const TypeRecord* GetClassTypeRecord() { return &s_TypeRecord; }
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }
    StandInGlobalManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
    {
    }
};
template <int ClassID>
TypeRecord StandInGlobalManager<ClassID>::s_TypeRecord;

template <class T>
void RegisterIfMissing(TypeRegistry& registry, int32_t classID, const char* name)
{
    // A match on either the name or the ID is enough to skip, so neither is ever registered twice
    // from here.
    if (registry.FindTypeByName(name) != nullptr || registry.FindTypeByClassID(classID) != nullptr)
        return;
    registry.RegisterType(ClassRegistration::Describe<T>(classID, name, ClassRegistrationOptions{}));
}

} // namespace

void RegisterStandInSettingsManagers(TypeRegistry& registry)
{
    RegisterIfMissing<StandInGlobalManager<30>>(registry, 30, "GraphicsSettings");
    RegisterIfMissing<StandInGlobalManager<47>>(registry, 47, "QualitySettings");
}
