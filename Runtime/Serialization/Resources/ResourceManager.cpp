/*
 * Keeps two sorted arrays, one from lower-case paths to objects and one from objects to those they
 * depend on, and answers lookups by binary search. Transfer sorts both after reading, while
 * AddResource and SetDependencies insert at the right place, so the order holds between calls.
 * PreloadDependencies follows the second array recursively, loading scripts in a first pass and
 * all dependencies in a second.
 */
#include "Runtime/Serialization/Resources/ResourceManager.h"

#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/Resources/NoReferenceScan.h"

#include <algorithm>

namespace
{
const TypeRecord* s_ScriptClass = nullptr;

const TypeRecord* ScriptClass()
{
    // A class set through SetResourceScriptClass wins; otherwise the registry is asked on each
    // call.
    return s_ScriptClass != nullptr ? s_ScriptClass : GetTypeRegistry().FindTypeByName("MonoScript");
}

const TypeRecord* ClassOf(int32_t instanceID)
{
    // A live object is the first source, the persistent manager the second. Null means the class
    // is unknown, and the scripts pass then does not load the object.
    if (Object* object = Object::FindInstanceIDInMap(instanceID))
        return object->GetTypeRecord();
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr ? manager->ClassOfPersistentObject(instanceID) : nullptr;
}

bool PathLess(const ResourceManager::ContainerEntry& a, const ResourceManager::ContainerEntry& b)
{
    // Only the path counts, so several objects may share one and form a range.
    return a.first < b.first;
}
} // namespace

PLIMO_REGISTER_CLASS(ResourceManager, 147, .attributes = GetNoReferenceScanAttribute(), .attributeCount = 1);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)

void SetResourceScriptClass(const TypeRecord* scriptClass)
{
    s_ScriptClass = scriptClass;
}

ResourceManager::ResourceManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_DependentAssets(label), m_Container(label)
{
}

ResourceManager::~ResourceManager() = default;

template <class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    transfer.TransferWithTypeString(m_Container, "m_Container", "map");
    TRANSFER(m_DependentAssets);
    transfer.Align();
    if (transfer.IsReading())
        SortAfterRead();
}

void ResourceManager::SortAfterRead()
{
    // Files are written sorted; data from elsewhere is sorted here so the lookups may search.
    std::stable_sort(m_Container.begin(), m_Container.end(), &PathLess);
    // Ordered by instance ID, the key by which SetDependencies and LoadDependencies search.
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(),
                     [](const Dependency& a, const Dependency& b)
                     { return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID(); });
}

ResourceManager::Range ResourceManager::GetPathRange(const core::string& path) const
{
    // "Textures/Wood" is searched as "textures/wood". Paths read from a file are not converted, so
    // they must already be lower case to be found.
    const ContainerEntry key(ToLower(path), PPtr<Object>());
    return std::equal_range(m_Container.begin(), m_Container.end(), key, &PathLess);
}

void ResourceManager::AddResource(const core::string& path, int32_t instanceID)
{
    const ContainerEntry entry(ToLower(path), PPtr<Object>(instanceID));
    // Inserting at the upper bound puts a new object after those with the same path, which keeps
    // them in the order they were added.
    m_Container.insert(std::upper_bound(m_Container.begin(), m_Container.end(), entry, &PathLess), entry);
}

void ResourceManager::SetDependencies(int32_t instanceID, const dynamic_array<int32_t>& dependencies)
{
    Dependency entry;
    entry.m_Object.SetInstanceID(instanceID);
    for (int32_t id : dependencies)
        entry.m_Dependencies.push_back(PPtr<Object>(id));
    auto at =
        std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), instanceID,
                         [](const Dependency& a, int32_t id) { return a.m_Object.GetInstanceID() < id; });
    // An existing list is replaced as a whole, not merged with the new one.
    if (at != m_DependentAssets.end() && at->m_Object.GetInstanceID() == instanceID)
        *at = entry;
    else
        m_DependentAssets.insert(at, entry);
}

void ResourceManager::PreloadDependencies(int32_t instanceID)
{
    VisitedList visited(kMemTempAlloc);
    LoadDependencies(instanceID, true, visited);
    // The second pass has to walk the same objects again; with the old marks it would return at
    // once.
    visited.clear();
    LoadDependencies(instanceID, false, visited);
}

void ResourceManager::LoadDependencies(int32_t instanceID, bool scriptsOnly, VisitedList& visited)
{
    // Ends cycles: if 5 depends on 7 and 7 on 5, the second arrival at 5 stops here.
    if (std::find(visited.begin(), visited.end(), instanceID) != visited.end())
        return;
    auto at =
        std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), instanceID,
                         [](const Dependency& a, int32_t id) { return a.m_Object.GetInstanceID() < id; });
    if (at == m_DependentAssets.end() || at->m_Object.GetInstanceID() != instanceID)
        return;
    // Marked before the recursion, or a cycle would not end. Objects without a dependency entry
    // are never marked.
    visited.push_back(instanceID);
    // Index, not iterator: loading may add dependency entries of other objects.
    const size_t entryIndex = static_cast<size_t>(at - m_DependentAssets.begin());
    const size_t count = at->m_Dependencies.size();
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t dependency = m_DependentAssets[entryIndex].m_Dependencies[i].GetInstanceID();
        if (scriptsOnly)
        {
            const TypeRecord* type = ClassOf(dependency);
            const TypeRecord* scriptClass = ScriptClass();
            // The class must be exactly the script class; a derived one is left to the second
            // pass.
            if (type != nullptr && type == scriptClass)
                Object::IDToPointer(dependency);
        }
        else
            Object::IDToPointer(dependency);
        // Followed even when the dependency was not loaded, so that scripts further down are still
        // found in the first pass.
        LoadDependencies(dependency, scriptsOnly, visited);
    }
}

ResourceManager& GetResourceManager()
{
    // Dereferenced without a test, so the manager must exist; callers that cannot be sure of that
    // use GetResourceManagerPtr.
    return *static_cast<ResourceManager*>(GetGameManager(kResourceManager));
}

ResourceManager* GetResourceManagerPtr()
{
    return static_cast<ResourceManager*>(GetGameManager(kResourceManager));
}
