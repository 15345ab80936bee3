/*
 * Answers which classes a component type needs beside it and whether a game object may hold it
 * more than once. The rules are written as class names, and Build resolves them through the type
 * registry into tables indexed by runtime type index, so a query is a plain lookup. Startup only
 * allocates the tables; the first query fills them, or Rebuild does. Queries are valid only
 * between the registered initialize and cleanup calls, as s_Tables is null outside them.
 */
#include "Runtime/SceneGraph/GameObjects/ComponentRequirements.h"

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <algorithm>
#include <vector>

namespace
{
const RequiredComponentPair kRequiredComponentPairs[] = {
    {"Camera", "Transform"},
    {"MeshFilter", "Transform"},
    {"SkinnedMeshRenderer", "Transform"},
    {"Renderer", "Transform"},
    {"TrailRenderer", "Transform"},
    {"MeshRenderer", "Transform"},
    {"Light", "Transform"},
    {"ParticleSystem", "Transform"},
    {"ParticleSystemRenderer", "Transform"},
    {"ParticleSystemRenderer", "Transform"},
    {"Collider", "Transform"},
    {"BoxCollider", "Transform"},
    {"SphereCollider", "Transform"},
    {"MeshCollider", "Transform"},
    {"CapsuleCollider", "Transform"},
    {"AudioListener", "Transform"},
    {"AudioSource", "Transform"},
    {"GUILayer", "Camera"},
    {"FlareLayer", "Camera"},
};

const char* const kRepeatableComponentTypes[] = {
    "AudioSource",    "MonoBehaviour",   "NetworkView",  "BoxCollider",
    "SphereCollider", "CapsuleCollider", "MeshCollider",
};

// Indexed by runtime type index.
struct RuleTables
{
    std::vector<TypeList, stl_allocator<TypeList, kMemBaseObject, 16>> required;
    dynamic_array<uint8_t> repeatable{kMemBaseObject};
    bool built = false;
};

RuleTables* s_Tables = nullptr;
// GetRequired returns a reference, so its empty answer has to be an object that outlives the call.
const TypeList s_NoRequirements;

void Build(RuleTables& tables, const RequiredComponentPair* pairs, size_t pairCount,
           const char* const* repeatable, size_t repeatableCount)
{
    const TypeRegistry& registry = GetTypeRegistry();
    const uint32_t typeCount = registry.GetRuntimeTypeCount();
    // Clearing before resizing empties every row; resizing alone would keep old rules when Rebuild
    // runs.
    tables.required.clear();
    tables.required.resize(typeCount);
    tables.repeatable.clear();
    tables.repeatable.resize_initialized(typeCount, 0);

    for (size_t i = 0; i < pairCount; ++i)
    {
        // Derived types follow their base in index order, and descendantCount includes the type
        // itself: index 10 with a count of 3 fills rows 10, 11 and 12.
        const TypeRecord* type = registry.FindTypeByName(pairs[i].className);
        const TypeRecord* required = registry.FindTypeByName(pairs[i].requiredClassName);
        if (type == nullptr || required == nullptr || !type->IsRegistered() || !required->IsRegistered())
            continue;
        // The requirement holds for the class and everything derived from it.
        for (uint32_t index = type->runtimeTypeIndex;
             index < type->runtimeTypeIndex + static_cast<uint32_t>(type->descendantCount) &&
             index < typeCount;
             ++index)
        {
            // Pairs can overlap or repeat. ParticleSystemRenderer is listed twice with Transform,
            // yet gets it once.
            TypeList& list = tables.required[index];
            if (std::find(list.begin(), list.end(), required) == list.end())
                list.push_back(required);
        }
    }
    // Unlike a requirement, this is not passed on to derived classes; each repeatable class has to
    // be named itself.
    for (size_t i = 0; i < repeatableCount; ++i)
    {
        const TypeRecord* type = registry.FindTypeByName(repeatable[i]);
        if (type != nullptr && type->IsRegistered() && type->runtimeTypeIndex < typeCount)
            tables.repeatable[type->runtimeTypeIndex] = 1;
    }
    tables.built = true;
}

RuleTables& GetTables()
{
    if (!s_Tables->built)
        Build(*s_Tables, kRequiredComponentPairs, std::size(kRequiredComponentPairs),
              kRepeatableComponentTypes, std::size(kRepeatableComponentTypes));
    return *s_Tables;
}

void InitializeRuleTables(void*)
{
    s_Tables = PLIMO_NEW(RuleTables, kMemBaseObject);
}

void CleanupRuleTables(void*)
{
    PLIMO_DELETE(s_Tables, kMemBaseObject);
    s_Tables = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_RuleTablesRegistration(&InitializeRuleTables, &CleanupRuleTables);
} // namespace

RequiredComponentPairList GetRequiredComponentPairs()
{
    return {kRequiredComponentPairs, std::size(kRequiredComponentPairs)};
}

// The reference points into the tables, so it must not be kept across a Rebuild.
const TypeList& ComponentRequirements::GetRequired(const TypeRecord* type)
{
    const RuleTables& tables = GetTables();
    if (type == nullptr || type->runtimeTypeIndex >= tables.required.size())
        return s_NoRequirements;
    return tables.required[type->runtimeTypeIndex];
}

bool ComponentRequirements::IsRepeatable(const TypeRecord* type)
{
    const RuleTables& tables = GetTables();
    return type != nullptr && type->runtimeTypeIndex < tables.repeatable.size() &&
           tables.repeatable[type->runtimeTypeIndex] != 0;
}

// Each list falls back to the built-in one separately, so a test can replace the pairs and keep
// the repeatable types. Build marks the tables as built, so later queries keep these rules.
void ComponentRequirements::Rebuild(const RequiredComponentPair* pairs, size_t pairCount,
                                    const char* const* repeatable, size_t repeatableCount)
{
    if (pairs == nullptr)
    {
        pairs = kRequiredComponentPairs;
        pairCount = std::size(kRequiredComponentPairs);
    }
    if (repeatable == nullptr)
    {
        repeatable = kRepeatableComponentTypes;
        repeatableCount = std::size(kRepeatableComponentTypes);
    }
    Build(*s_Tables, pairs, pairCount, repeatable, repeatableCount);
}
