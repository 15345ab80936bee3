#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"

#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

namespace
{
ScriptingManager* s_ScriptingManager = nullptr;

const char* const kEngineTypeNamespaces[] = {
    "PlimoEngine",           "PlimoEngine.Audio", "PlimoEngine.Playables", "PlimoEngine.Playables.Audio",
    "PlimoEngine.U2D",       "PlimoEngine.AI",    "PlimoEngine.Profiling", "PlimoEngine.VR",
    "PlimoEngine.Rendering", "PlimoEngine.Video",
};

// The first namespace that has a class of that name decides; the class counts only as a wrapper class.
ScriptingClassPtr FindEngineClassByName(const char* name, ScriptingClassPtr engineObjectClass)
{
    for (const char* namespaze : kEngineTypeNamespaces)
    {
        ScriptingClassPtr klass = Scripting::FindClassInAssembly("PlimoEngine.dll", namespaze, name);
        if (klass != nullptr)
            return ScriptingClassInheritsFrom(klass, engineObjectClass) ? klass : nullptr;
    }
    return nullptr;
}
} // namespace

ScriptingManager::ScriptingManager(MemLabelIdentifier label)
    : m_AssemblyImages(label), m_EngineTypeClasses(label)
{
}

void ScriptingManager::SetAssemblyImages(const ScriptingImagePtr* images, int count)
{
    m_AssemblyImages.assign(images, images + count);
}

ScriptingImagePtr ScriptingManager::GetAssemblyImage(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_AssemblyImages.size())
        return nullptr;
    return m_AssemblyImages[index];
}

void ScriptingManager::BuildEngineTypeTables()
{
    TypeRegistry& registry = GetTypeRegistry();
    m_EngineTypeClasses.clear();
    m_EngineTypeClasses.resize_initialized(registry.GetRuntimeTypeCount(), nullptr);

    ScriptingClassPtr engineObjectClass =
        Scripting::FindClassInAssembly("PlimoEngine.dll", "PlimoEngine", "Object");
    if (engineObjectClass == nullptr)
        return;
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    registry.FindAllDerivedClasses(Object::GetClassTypeRecord(), types, false);
    for (const TypeRecord* type : types)
    {
        ScriptingClassPtr klass = nullptr;
        for (const TypeRecord* t = type; t != nullptr && klass == nullptr; t = t->base)
            klass = FindEngineClassByName(t->className, engineObjectClass);
        m_EngineTypeClasses[type->runtimeTypeIndex] = klass;
    }
}

ScriptingClassPtr ScriptingManager::GetScriptingClassOfEngineType(const TypeRecord* type) const
{
    if (type == nullptr || type->runtimeTypeIndex >= m_EngineTypeClasses.size())
        return nullptr;
    return m_EngineTypeClasses[type->runtimeTypeIndex];
}

ScriptingManager* GetScriptingManagerPtr()
{
    return s_ScriptingManager;
}

void SetScriptingManager(ScriptingManager* manager)
{
    s_ScriptingManager = manager;
}
