/*
 * Keeps one wind state per tree and evaluates it on demand: the first Update of a record in a
 * frame moves its phases through the wind registry and fills the sheets it owns, and later calls
 * return the same values. EndFrame must run once per frame, since its flag shift is what permits
 * the next evaluation. Records are only appended until Clear, so an index from Add stays valid
 * until then.
 */
#include "Runtime/Terrain/Trees/TreeWindRecords.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace
{
ShaderPropertySheet* MakeLayoutSheet(WindPropertyLayout layout)
{
    return PLIMO_NEW(ShaderPropertySheet, kMemTerrain)(GetWindLayoutSheet(layout), kMemTerrain);
}
} // namespace

int32_t TreeWindRecords::Add(uint16_t prototype, const WindBoundsKey& bounds, const WindModel* asset,
                             bool fullSheet, bool billboardSheet)
{
    Entry entry;
    entry.prototype = prototype;
    entry.bounds = bounds;
    entry.asset = asset;
    // A layout that is not asked for keeps a null sheet; Update then skips writing it and returns
    // null for it.
    entry.fullSheet = fullSheet ? MakeLayoutSheet(kWindLayoutFull) : nullptr;
    entry.billboardSheet = billboardSheet ? MakeLayoutSheet(kWindLayoutBillboard) : nullptr;
    m_Entries.push_back(entry);
    return int32_t(m_Entries.size()) - 1;
}

TreeWindRecords::Result TreeWindRecords::Update(int32_t index, WindPropertyLayout layout)
{
    Result result;
    if (index < 0 || size_t(index) >= m_Entries.size())
        return result;
    Entry& entry = m_Entries[index];
    if (entry.asset == nullptr)
        return result;
    if ((entry.flags & kEvaluated) == 0)
    {
        // Not seen last frame either: the phases start again from the model's.
        if ((entry.previousFlags & kEvaluated) == 0)
            entry.record.restart = 1;
        const WindModel* model =
            GetTreeWindRegistry().AccumulateTreePhases(entry.record, entry.block, entry.bounds, *entry.asset);
        // Marked as evaluated even when no model moves the tree, so a calm tree is not worked out
        // again for the next camera.
        entry.flags = uint8_t(kEvaluated | (model != nullptr ? kHasWind : 0));
        if (entry.fullSheet != nullptr)
            WriteWindProperties(*entry.fullSheet, kWindLayoutFull, model, entry.record);
        if (entry.billboardSheet != nullptr)
            WriteWindProperties(*entry.billboardSheet, kWindLayoutBillboard, model, entry.record);
    }
    result.sheet = layout == kWindLayoutFull ? entry.fullSheet : entry.billboardSheet;
    result.hasWind = (entry.flags & kHasWind) != 0;
    result.globalPhase = entry.record.phases[0];
    return result;
}

void TreeWindRecords::EndFrame()
{
    for (Entry& entry : m_Entries)
    {
        // Two frames of flags reveal a gap: a record seen in frame 5 but not in 6 has empty
        // previous flags in frame 7, so Update restarts it.
        entry.previousFlags = entry.flags;
        entry.flags = 0;
    }
}

void TreeWindRecords::ReplaceAsset(uint16_t prototype, const WindModel* asset)
{
    for (Entry& entry : m_Entries)
    {
        if (entry.prototype != prototype)
            continue;
        if (entry.block != nullptr)
            GetTreeWindRegistry().ReleaseLocalWind(entry.block);
        // Dropped together with the block, or the next evaluation would take returned pool memory
        // for its slot.
        entry.block = nullptr;
        entry.asset = asset;
        entry.record.restart = 1;
    }
}

void TreeWindRecords::Clear()
{
    for (Entry& entry : m_Entries)
    {
        if (entry.block != nullptr)
            GetTreeWindRegistry().ReleaseLocalWind(entry.block);
        if (entry.fullSheet != nullptr)
            entry.fullSheet->Release();
        if (entry.billboardSheet != nullptr)
            entry.billboardSheet->Release();
    }
    m_Entries.clear_dealloc();
}
