/*
 * Keeps flare requests in a list of slots addressed by index. Add claims a slot, Update fills it
 * and Remove frees it for reuse. Slots are never erased, so the indices of other flares stay
 * valid.
 */
#include "Runtime/RenderLoops/Effects/FlareRegistry.h"

int32_t FlareRegistry::Add()
{
    // The lowest free slot wins: with 0 and 2 in use, the next index is 1.
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (!m_Entries[i].used)
        {
            m_Entries[i] = Entry();
            m_Entries[i].used = true;
            return static_cast<int32_t>(i);
        }
    }
    Entry entry;
    entry.used = true;
    m_Entries.push_back(entry);
    return static_cast<int32_t>(m_Entries.size() - 1);
}

bool FlareRegistry::Update(int32_t index, int32_t flareInstanceID, Transform* transform, bool directional,
                           const ColorRGBA& color, uint32_t layerMask, uint32_t ignoreLayers, float brightness,
                           float fadeSpeed)
{
    // Rejects -1, indices past the end and freed slots, leaving the list unchanged.
    if (index < 0 || static_cast<size_t>(index) >= m_Entries.size() || !m_Entries[index].used)
        return false;
    Entry& entry = m_Entries[index];
    entry.flareInstanceID = flareInstanceID;
    entry.transform = transform;
    entry.directional = directional;
    entry.color = color;
    entry.layerMask = layerMask;
    entry.ignoreLayers = ignoreLayers;
    entry.brightness = brightness;
    entry.fadeSpeed = fadeSpeed;
    return true;
}

void FlareRegistry::Remove(int32_t index)
{
    // Resetting clears the used flag and the transform pointer; an invalid index is ignored.
    if (index >= 0 && static_cast<size_t>(index) < m_Entries.size())
        m_Entries[index] = Entry();
}

const FlareRegistry::Entry* FlareRegistry::Find(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Entries.size() || !m_Entries[index].used)
        return nullptr;
    return &m_Entries[index];
}

size_t FlareRegistry::GetUsedCount() const
{
    size_t count = 0;
    // Counts by walking the slots, since the list's size includes freed ones.
    for (const Entry& entry : m_Entries)
        count += entry.used ? 1 : 0;
    return count;
}

FlareRegistry& GetFlareRegistry()
{
    static FlareRegistry registry;
    return registry;
}
