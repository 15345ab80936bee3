#pragma once

#include "Runtime/Mono/Scripting/ScriptingTypes.h"

#include <cstdint>

// The owner of the attribute queries the engine API answers in managed code. It keeps no state: it
// lives from engine start to engine clean-up so that the queries have a home.
class ManagedAttributeManager
{
public:
    static void Create();
    static void Destroy();
    static ManagedAttributeManager* Get();

    // The nearest class, from the class upwards, that forbids a second component of its kind on one
    // game object; null when none does.
    static ScriptingClassPtr GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass);
    // The reflection types of the components the class requires; may be null.
    static ScriptingArrayPtr GetRequiredComponents(ScriptingClassPtr klass);
    // The class's declared execution order; 0 without one or when the query fails.
    static int32_t GetDefaultExecutionOrderFor(ScriptingClassPtr klass);
};
