/*
 * Builds, copies and edits the record of material state that render code reads. Tag overrides sit
 * in one array sorted by name id with one entry per name; lookups and edits by name start from the
 * same binary search, and new entries go in at the position it returns. Disabled passes are a
 * plain list in append order, duplicates included. Nothing here takes a lock, so an edit needs a
 * record that no other thread is reading.
 */
#include "Runtime/Shaders/Materials/SharedMaterialData.h"

SharedMaterialData::SharedMaterialData(MemLabelIdentifier label)
    : ThreadSharedObject<SharedMaterialData>(label), m_Properties(label), m_DisabledShaderPasses(label),
      m_TagMap(kMemDefault)
{
}

// The tag map starts on kMemDefault here as in the other constructor, while the property sheet and
// the pass list take labels from the source.
SharedMaterialData::SharedMaterialData(const SharedMaterialData& other)
    : ThreadSharedObject<SharedMaterialData>(other), m_ResolvedShader(other.m_ResolvedShader),
      m_Properties(other.m_Properties, other.m_Properties.GetMemoryLabel()),
      m_ShaderKeywordSet(other.m_ShaderKeywordSet), m_ShadowCasterHash(other.m_ShadowCasterHash),
      m_RenderStateKey(other.m_RenderStateKey), m_MaterialInstanceID(other.m_MaterialInstanceID),
      m_Flags(other.m_Flags), m_DisabledShaderPasses(other.GetMemoryLabel()), m_TagMap(kMemDefault)
{
    m_DisabledShaderPasses.reserve(other.m_DisabledShaderPasses.size());
    m_DisabledShaderPasses.assign(other.m_DisabledShaderPasses.begin(), other.m_DisabledShaderPasses.end());
    m_TagMap.reserve(other.m_TagMap.size());
    m_TagMap.assign(other.m_TagMap.begin(), other.m_TagMap.end());
}

// Everything before low is below the key, and everything from high on is not. With names 3, 7, 9
// and key 8, middle 1 moves low to 2, middle 2 moves high to 2, and 2 is returned. A key above
// every name gives size(), so callers test the index before reading.
size_t SharedMaterialData::LowerBound(ShaderTagID name) const
{
    size_t low = 0;
    size_t high = m_TagMap.size();
    while (low < high)
    {
        const size_t middle = low + (high - low) / 2;
        if (m_TagMap[middle].first < name)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

const SharedMaterialData::TagEntry* SharedMaterialData::FindTag(ShaderTagID name) const
{
    const size_t index = LowerBound(name);
    return index < m_TagMap.size() && m_TagMap[index].first == name ? &m_TagMap[index] : nullptr;
}

void SharedMaterialData::SetTag(ShaderTagID name, ShaderTagID value)
{
    const size_t index = LowerBound(name);
    const bool present = index < m_TagMap.size() && m_TagMap[index].first == name;
    if (value <= 0)
    {
        if (present)
            RemoveTagAt(index);
        return;
    }
    if (present)
        m_TagMap[index].second = value;
    else
        m_TagMap.insert(m_TagMap.begin() + index, TagEntry(name, value));
}

void SharedMaterialData::InsertTagAsRead(ShaderTagID name, ShaderTagID value)
{
    const size_t index = LowerBound(name);
    if (index < m_TagMap.size() && m_TagMap[index].first == name)
        m_TagMap[index].second = value;
    else
        m_TagMap.insert(m_TagMap.begin() + index, TagEntry(name, value));
}

void SharedMaterialData::RemoveTagAt(size_t index)
{
    if (index < m_TagMap.size())
        m_TagMap.erase(m_TagMap.begin() + index);
}

void SharedMaterialData::AssignTags(const SharedMaterialData& other)
{
    // Assigning from itself would pass iterators into the very array being overwritten.
    if (&other != this)
        m_TagMap.assign(other.m_TagMap.begin(), other.m_TagMap.end());
}

void SharedMaterialData::AppendDisabledPass(ShaderTagID pass)
{
    // Asks for room for 1, 2, 4, 8 and so on, so a run of appends seldom reallocates.
    if (m_DisabledShaderPasses.size() == m_DisabledShaderPasses.capacity())
        m_DisabledShaderPasses.reserve(
            m_DisabledShaderPasses.capacity() == 0 ? 1 : m_DisabledShaderPasses.capacity() * 2);
    m_DisabledShaderPasses.push_back(pass);
}

void SharedMaterialData::AssignDisabledPasses(const SharedMaterialData& other)
{
    if (&other != this)
        m_DisabledShaderPasses.assign(other.m_DisabledShaderPasses.begin(),
                                      other.m_DisabledShaderPasses.end());
}
