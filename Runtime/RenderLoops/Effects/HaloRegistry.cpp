#include "Runtime/RenderLoops/Effects/HaloRegistry.h"

int32_t HaloRegistry::Add()
{
    Entry entry;
    entry.handle = m_NextHandle++;
    // Handles never wrap to 0, which means none.
    if (m_NextHandle <= 0)
        m_NextHandle = 1;
    m_Entries.push_back(entry);
    return entry.handle;
}

bool HaloRegistry::Update(int32_t handle, Transform* transform, ColorRGBA8 color, uint32_t layerMask,
                          int32_t ownerInstanceID, float size)
{
    for (Entry& entry : m_Entries)
    {
        if (entry.handle != handle)
            continue;
        entry.transform = transform;
        entry.color = color;
        entry.layerMask = layerMask;
        entry.ownerInstanceID = ownerInstanceID;
        entry.size = size;
        return true;
    }
    return false;
}

void HaloRegistry::Remove(int32_t handle, int32_t ownerInstanceID)
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const Entry& entry = m_Entries[i];
        if (entry.handle == handle && entry.ownerInstanceID == ownerInstanceID)
        {
            m_Entries.erase(m_Entries.begin() + i);
            return;
        }
    }
}

const HaloRegistry::Entry* HaloRegistry::Find(int32_t handle) const
{
    for (const Entry& entry : m_Entries)
        if (entry.handle == handle)
            return &entry;
    return nullptr;
}

HaloRegistry& GetHaloRegistry()
{
    static HaloRegistry registry;
    return registry;
}
