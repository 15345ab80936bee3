#include "Runtime/GfxDevice/GpuPrograms/VertexDeclarationCache.h"

VertexDeclaration* VertexDeclarationCache::GetVertexDeclaration(const VertexChannelsInfo& layout)
{
    const DeclarationMap::const_iterator published = m_Published.find(layout);
    if (published != m_Published.end())
        return published->second;

    Mutex::AutoLock lock(m_Mutex);
    const DeclarationMap::iterator position = m_Pending.lower_bound(layout);
    if (position != m_Pending.end() && !LayoutLess()(layout, position->first))
        return position->second;
    // A failed creation is kept too, so it is not retried on every draw.
    VertexDeclaration* declaration = CreateVertexDeclaration(layout);
    m_Pending.emplace_hint(position, layout, declaration);
    return declaration;
}

void VertexDeclarationCache::MergePending()
{
    Mutex::AutoLock lock(m_Mutex);
    m_Published.merge(m_Pending);
    // What merge left behind duplicates a published layout; the published entry stays.
    m_Pending.clear();
}

void VertexDeclarationCache::Clear()
{
    MergePending();
    for (const DeclarationMap::value_type& entry : m_Published)
        if (entry.second != nullptr)
            ReleaseVertexDeclaration(entry.second);
    m_Published.clear();
}
