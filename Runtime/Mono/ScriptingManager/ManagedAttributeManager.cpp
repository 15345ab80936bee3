/*
 * Answers questions about a script class's attributes by calling static helper methods in managed
 * code. Each query passes the class's reflection type through one shared call routine and converts
 * the returned object to a native class, an array or an integer. The queries are static and do not
 * touch the manager instance, so they do not depend on Create having run.
 */
#include "Runtime/Mono/ScriptingManager/ManagedAttributeManager.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"

namespace
{
ManagedAttributeManager* s_Manager = nullptr;

// The helper's answer for the class's reflection type; null when the helper is missing or threw.
ScriptingObjectPtr AskAttributeHelper(ScriptingMethodPtr method, ScriptingClassPtr klass)
{
    if (!method || klass == nullptr)
        return nullptr;
    ManagedCall call(method);
    call.AddObject(ScriptingClassGetSystemTypeObject(klass));
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectPtr result = call.Invoke(&exception);
    // A result is dropped if the call threw. Callers see the same null for a missing helper, an
    // exception and a helper that answered null.
    return exception == nullptr ? result : nullptr;
}
} // namespace

void ManagedAttributeManager::Create()
{
    if (s_Manager == nullptr)
        s_Manager = PLIMO_NEW(ManagedAttributeManager, kMemManagedAttributeManager);
}

void ManagedAttributeManager::Destroy()
{
    if (s_Manager != nullptr)
        PLIMO_DELETE(s_Manager, kMemManagedAttributeManager);
    // Cleared so that Get returns null afterwards and Create can make a new instance.
    s_Manager = nullptr;
}

ManagedAttributeManager* ManagedAttributeManager::Get()
{
    return s_Manager;
}

ScriptingClassPtr ManagedAttributeManager::GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass)
{
    ScriptingObjectPtr type =
        AskAttributeHelper(GetCoreScriptingClasses().getParentTypeDisallowingMultipleInclusion, klass);
    // The helper answers with a reflection type object, which is turned back into the class it
    // describes.
    return type != nullptr ? ScriptingClassFromSystemTypeObject(type) : nullptr;
}

ScriptingArrayPtr ManagedAttributeManager::GetRequiredComponents(ScriptingClassPtr klass)
{
    return reinterpret_cast<ScriptingArrayPtr>(
        AskAttributeHelper(GetCoreScriptingClasses().getRequiredComponents, klass));
}

int32_t ManagedAttributeManager::GetDefaultExecutionOrderFor(ScriptingClassPtr klass)
{
    ScriptingObjectPtr boxed =
        AskAttributeHelper(GetCoreScriptingClasses().getDefaultExecutionOrderFor, klass);
    // The number arrives boxed and is read as 32 bits, so the helper has to return an Int32 and
    // not another integer type.
    return boxed != nullptr ? *static_cast<int32_t*>(ScriptingObjectUnbox(boxed)) : 0;
}
