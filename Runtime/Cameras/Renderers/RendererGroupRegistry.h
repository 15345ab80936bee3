#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

class Behaviour;
class Renderer;

// What cameras read of one top-level renderer group: its world position and its sort key.
struct RendererGroupSortRecord
{
    float position[3];
    float scale[3];
    uint32_t key;
};
static_assert(sizeof(RendererGroupSortRecord) == 28, "cameras copy the records as they stand");

// The renderer groups that gather the renderers below them in the transform tree into one sorting unit.
// The group component is not part of this program, so the arrays stay empty: nothing qualifies as a
// group and every renderer that asks ends in none.
class RendererGroupRegistry
{
public:
    RendererGroupRegistry();
    RendererGroupRegistry(const RendererGroupRegistry&) = delete;
    RendererGroupRegistry& operator=(const RendererGroupRegistry&) = delete;

    // The nearest enabled, registered group on the renderer's game object or its ancestors; null for none.
    Behaviour* FindRendererGroup(const Renderer& renderer) const;
    // The renderer's group is queued for its next update; without a group every slot becomes none.
    void UpdateRendererGroup(Renderer& renderer);
    // Once a frame before the cameras render: the queued groups update and the top-level groups' records
    // are rebuilt. Nothing happens without groups.
    void UpdateRendererGroups();

    size_t GetGroupCount() const { return m_Groups.size(); }
    const dynamic_array<RendererGroupSortRecord>& GetSortRecords() const { return m_SortRecords; }
    // Gives the arrays' memory back (runtime clean-up).
    void ReleaseMemory();

private:
    dynamic_array<Behaviour*> m_Groups;
    dynamic_array<RendererGroupSortRecord> m_SortRecords;
    dynamic_array<Behaviour*> m_UpdateList;
};

RendererGroupRegistry& RendererGroupRegistryInstance();
