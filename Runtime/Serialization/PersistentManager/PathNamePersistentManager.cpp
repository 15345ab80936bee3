/*
 * Numbers path names in the order they are first given: m_Paths holds the name at each index,
 * m_PathIndex finds the index by the lower-cased name, and AddSlot gives the base class a slot at
 * that same index.
 */
#include "Runtime/Serialization/PersistentManager/PathNamePersistentManager.h"

PathNamePersistentManager::PathNamePersistentManager(MemLabelIdentifier label)
    : PersistentManager(label), m_Paths(label)
{
}

PathNamePersistentManager::~PathNamePersistentManager() = default;

int32_t PathNamePersistentManager::FindOrAddPath(const core::string& path, bool create)
{
    const core::string key = ToLower(path);
    const auto found = m_PathIndex.find(key);
    if (found != m_PathIndex.end())
        return found->second;
    if (!create)
        return -1;
    // With two paths known, a third gets index 2; m_Paths and the slots must grow together, since
    // one index addresses both.
    const int32_t index = static_cast<int32_t>(m_Paths.size());
    m_PathIndex.emplace(key, index);
    m_Paths.push_back(path);
    AddSlot();
    return index;
}

int32_t PathNamePersistentManager::FindOrAddFileReference(const ExternalFileEntry& entry, bool create)
{
    return FindOrAddPath(entry.pathName, create);
}

core::string PathNamePersistentManager::PathForIndex(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Paths.size())
        return core::string();
    return m_Paths[index];
}

ExternalFileEntry PathNamePersistentManager::FileReferenceForIndex(int32_t index) const
{
    ExternalFileEntry entry;
    entry.pathName = core::string(PathForIndex(index).c_str(), kMemString);
    return entry;
}
