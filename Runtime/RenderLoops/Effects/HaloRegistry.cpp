/*
 * Keeps the halos in a list and finds them by handle with a linear search. Handles come from
 * AddHalo and are used for later updates and removal.
 */
#include "Runtime/RenderLoops/Effects/HaloRegistry.h"

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"

namespace
{
// Frees the entries early, as the registry is a function static that outlives this cleanup.
void ReleaseHaloRegistry(void*)
{
    GetHaloRegistry().GetEntries().clear_dealloc();
}
// Halos lights leave behind go with the list, before the memory manager does.
RegisterRuntimeInitializeAndCleanup s_HaloCleanup(nullptr, &ReleaseHaloRegistry);
} // namespace

int32_t HaloRegistry::AddHalo()
{
    HaloEntry entry;
    // Appending with last + 1 keeps handles ascending and unique. After 1, 2, 3, removing 2 makes
    // the next one 4.
    entry.handle = m_Entries.empty() ? 1 : m_Entries.back().handle + 1;
    m_Entries.push_back(entry);
    return entry.handle;
}

void HaloRegistry::UpdateHalo(int32_t handle, Transform* transform, ColorRGBA8 color, uint32_t layerMask, float size)
{
    for (HaloEntry& entry : m_Entries)
    {
        if (entry.handle != handle)
            continue;
        entry.transform = transform;
        entry.color = color;
        entry.layerMask = layerMask;
        entry.size = size;
        return;
    }
}

void HaloRegistry::RemoveHalo(int32_t handle)
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].handle == handle)
        {
            // The erase shifts later entries, so the loop must end here.
            m_Entries.erase(m_Entries.begin() + i);
            return;
        }
}

const HaloEntry* HaloRegistry::Find(int32_t handle) const
{
    for (const HaloEntry& entry : m_Entries)
        if (entry.handle == handle)
            return &entry;
    return nullptr;
}

HaloRegistry& GetHaloRegistry()
{
    static HaloRegistry registry;
    return registry;
}
