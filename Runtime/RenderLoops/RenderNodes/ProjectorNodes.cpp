/*
 * Keeps the process-wide table of projectors that queue builds ask for callback nodes, sorted by
 * key and holding bare pointers, so a projector must be removed before it is destroyed.
 */
#include "Runtime/RenderLoops/RenderNodes/ProjectorNodes.h"

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"

#include <algorithm>

namespace
{
void ReleaseProjectorRegistry(void*)
{
    GetProjectorNodeRegistry().Clear();
}
// The map's memory goes back at runtime clean-up, before the memory manager does.
RegisterRuntimeInitializeAndCleanup s_RegistryCleanup(nullptr, &ReleaseProjectorRegistry);
} // namespace

void ProjectorNodeRegistry::Add(int32_t key, ProjectorCallbackNode& projector)
{
    // Finds the first entry whose key is not below the new one; inserting there keeps the order,
    // so 3 lands between 1 and 5.
    Entry* at = std::lower_bound(m_Entries.begin(), m_Entries.end(), key,
                                 [](const Entry& entry, int32_t k) { return entry.key < k; });
    if (at != m_Entries.end() && at->key == key)
        at->projector = &projector;
    else
        m_Entries.insert(at, Entry{key, &projector});
}

void ProjectorNodeRegistry::Remove(int32_t key)
{
    // Add keeps keys unique, so the first match is the only one; an unknown key changes nothing.
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].key == key)
        {
            m_Entries.erase(m_Entries.begin() + i);
            return;
        }
}

ProjectorNodeRegistry& GetProjectorNodeRegistry()
{
    static ProjectorNodeRegistry registry;
    return registry;
}
