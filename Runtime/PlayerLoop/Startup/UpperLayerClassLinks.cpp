#include "Runtime/PlayerLoop/Startup/UpperLayerClassLinks.h"

#include "Runtime/SceneGraph/Registration/UpperLayerEngineClasses.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

#define PLIMO_DECLARE_LINKED_CLASS(Name) PLIMO_DECLARE_CLASS_REGISTRATION(Name);
PLIMO_UPPER_LAYER_ENGINE_CLASSES(PLIMO_DECLARE_LINKED_CLASS)
#undef PLIMO_DECLARE_LINKED_CLASS

namespace
{
typedef ClassRegistration& (*RegistrationAccessor)();
// Each entry is a strong reference the linker must resolve from the class's own unit.
#define PLIMO_LINKED_CLASS_ENTRY(Name) &GetClassRegistration_##Name,
[[gnu::used]] const RegistrationAccessor s_LinkedClasses[] = {
    PLIMO_UPPER_LAYER_ENGINE_CLASSES(PLIMO_LINKED_CLASS_ENTRY)};
#undef PLIMO_LINKED_CLASS_ENTRY
} // namespace

size_t LinkUpperLayerEngineClasses()
{
    return sizeof(s_LinkedClasses) / sizeof(s_LinkedClasses[0]);
}
