#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Terrain/Wind/TreeWindRegistry.h"

#include <cstdint>

class ShaderPropertySheet;
struct WindModel;

// The wind of each level-of-detail tree instance with a wind asset: its own phases, its local wind block
// while a spherical source reaches it, and the sheets its renderers draw with. Evaluated at most once per
// frame, however many cameras see the tree; a tree not seen in the previous frame restarts its phases.
class TreeWindRecords
{
public:
    enum Flags : uint8_t
    {
        kEvaluated = 1,
        kHasWind = 2,
    };
    struct Entry
    {
        uint8_t flags = 0;
        uint8_t previousFlags = 0;
        uint16_t prototype = 0;
        WindBoundsKey bounds;
        const WindModel* asset = nullptr;
        LocalWindBlock* block = nullptr;
        TreeWindRecord record;
        ShaderPropertySheet* fullSheet = nullptr;
        ShaderPropertySheet* billboardSheet = nullptr;
    };
    struct Result
    {
        ShaderPropertySheet* sheet = nullptr;
        bool hasWind = false;
        float globalPhase = 0;
    };

    TreeWindRecords() : m_Entries(kMemTerrain) {}
    ~TreeWindRecords() { Clear(); }
    TreeWindRecords(const TreeWindRecords&) = delete;
    TreeWindRecords& operator=(const TreeWindRecords&) = delete;

    // The new record's index; its sheets start as the zero layouts.
    int32_t Add(uint16_t prototype, const WindBoundsKey& bounds, const WindModel* asset, bool fullSheet,
                bool billboardSheet);
    // This frame's wind of a record (evaluated once per frame); nothing for a negative index.
    Result Update(int32_t index, WindPropertyLayout layout);
    // End of a frame's collection: this frame's flags become the previous frame's.
    void EndFrame();
    // The prototype's wind asset resolved to another model (null: none): its records follow, and their
    // local blocks, copied from the old model, are given back.
    void ReplaceAsset(uint16_t prototype, const WindModel* asset);
    // Local blocks go back to the pool and the sheets are released.
    void Clear();

    size_t GetCount() const { return m_Entries.size(); }
    const Entry& GetEntry(int32_t index) const { return m_Entries[index]; }

private:
    dynamic_array<Entry> m_Entries;
};
