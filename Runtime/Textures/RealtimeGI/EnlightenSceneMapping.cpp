/*
 * Stores scenes as slices of flat arrays that point at one another by index, answers queries
 * across those arrays, and adds or removes a whole scene's slice. Look-ups go from an instance ID
 * or hash to an index, then through bounds-checked access, so a miss becomes a null, an empty
 * hash, -1, zero or false. Appending shifts the incoming indices past what is already there;
 * removal closes the gap and shifts the later ones back. Removal relies on each scene's renderers,
 * systems and atlases being contiguous, which appending at the end preserves. Both finish by
 * rebuilding the sorted renderer lookup that the ID searches depend on.
 */
#include "Runtime/Textures/RealtimeGI/EnlightenSceneMapping.h"

#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <algorithm>

namespace
{
const int32_t kRendererClassID = 25;

// Indices stored in other records, and not-found results such as -1, can be passed straight in:
// out of range gives null. The pointer leads into m_Systems, so it must not be kept across an
// append or a removal.
const EnlightenSystemInformation* SystemAt(const EnlightenSceneMapping& mapping, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= mapping.m_Systems.size())
        return nullptr;
    return &mapping.m_Systems[index];
}

// The chunk grid whose first system's first renderer is the given object.
const EnlightenTerrainChunksInformation* FindTerrainGrid(const EnlightenSceneMapping& mapping,
                                                         int32_t terrainInstanceID)
{
    for (const EnlightenTerrainChunksInformation& grid : mapping.m_TerrainChunks)
    {
        const EnlightenRendererInformation* first = GetSystemFirstRenderer(mapping, grid.firstSystemId);
        if (first != nullptr && first->renderer.GetInstanceID() == terrainInstanceID)
            return &grid;
    }
    return nullptr;
}

// Erases [first, last) after clamping both ends, so stale bounds shrink the erase instead of
// running past the array. With 10 elements, 8 to 15 erases 8 and 9; a last below first erases
// nothing.
template <typename T>
void EraseRange(dynamic_array<T>& array, size_t first, size_t last)
{
    first = std::min(first, array.size());
    last = std::min(std::max(last, first), array.size());
    array.erase(array.begin() + first, array.begin() + last);
}
} // namespace

// Binary search over rendererLookup, which therefore has to be rebuilt whenever m_Renderers
// changes. When several records share an ID, the one with the lowest index is found.
const EnlightenRendererInformation* GetRendererInformation(const EnlightenSceneMapping& mapping,
                                                           int32_t rendererInstanceID)
{
    const auto* end = mapping.rendererLookup.end();
    const auto* found = std::lower_bound(mapping.rendererLookup.begin(), end, rendererInstanceID,
                                         [](const EnlightenRendererLookupEntry& entry, int32_t id)
                                         { return entry.instanceID < id; });
    // lower_bound stops at the first ID not below the wanted one, so equality still has to be
    // tested. The cast turns a negative index into a huge one, which the size test rejects too.
    if (found == end || found->instanceID != rendererInstanceID ||
        static_cast<size_t>(found->rendererIndex) >= mapping.m_Renderers.size())
        return nullptr;
    return &mapping.m_Renderers[found->rendererIndex];
}

Hash128 GetRendererInstanceHash(const EnlightenSceneMapping& mapping, int32_t rendererInstanceID)
{
    const EnlightenRendererInformation* info = GetRendererInformation(mapping, rendererInstanceID);
    return info != nullptr ? info->instanceHash : Hash128();
}

// Goes from renderer to system through systemId; an unknown renderer and a systemId out of range
// both give a default hash.
Hash128 GetRendererSystemHash(const EnlightenSceneMapping& mapping, int32_t rendererInstanceID)
{
    const EnlightenRendererInformation* info = GetRendererInformation(mapping, rendererInstanceID);
    if (info == nullptr)
        return Hash128();
    const EnlightenSystemInformation* system = SystemAt(mapping, info->systemId);
    return system != nullptr ? system->inputSystemHash : Hash128();
}

Hash128 GetTerrainOrRendererInstanceHash(const EnlightenSceneMapping& mapping, int32_t instanceID)
{
    // The grid was matched through its first system's first renderer, so that renderer is known to
    // exist and needs no null test here.
    if (const EnlightenTerrainChunksInformation* grid = FindTerrainGrid(mapping, instanceID))
        return GetSystemFirstRenderer(mapping, grid->firstSystemId)->instanceHash;
    return GetRendererInstanceHash(mapping, instanceID);
}

// Linear scan; if systems share an input hash, the lowest index wins. The -1 for no match can go
// directly to SystemAt, which turns it into null.
int32_t GetSystemIndex(const EnlightenSceneMapping& mapping, const Hash128& inputSystemHash)
{
    for (size_t i = 0; i < mapping.m_Systems.size(); ++i)
        if (mapping.m_Systems[i].inputSystemHash == inputSystemHash)
            return static_cast<int32_t>(i);
    return -1;
}

const EnlightenSystemInformation* GetSystemInformation(const EnlightenSceneMapping& mapping,
                                                       const Hash128& inputSystemHash)
{
    return SystemAt(mapping, GetSystemIndex(mapping, inputSystemHash));
}

const EnlightenSystemAtlasInformation* GetSystemAtlasInformation(const EnlightenSceneMapping& mapping,
                                                                 const EnlightenSystemInformation& system)
{
    if (system.atlasIndex < 0 || static_cast<size_t>(system.atlasIndex) >= mapping.m_SystemAtlases.size())
        return nullptr;
    return &mapping.m_SystemAtlases[system.atlasIndex];
}

const EnlightenSystemAtlasInformation* GetSystemAtlasInformation(const EnlightenSceneMapping& mapping,
                                                                 const Hash128& inputSystemHash)
{
    const EnlightenSystemInformation* system = GetSystemInformation(mapping, inputSystemHash);
    return system != nullptr ? GetSystemAtlasInformation(mapping, *system) : nullptr;
}

const EnlightenRendererInformation* GetSystemFirstRenderer(const EnlightenSceneMapping& mapping,
                                                           int32_t systemIndex)
{
    const EnlightenSystemInformation* system = SystemAt(mapping, systemIndex);
    if (system == nullptr || system->rendererIndex >= mapping.m_Renderers.size())
        return nullptr;
    return &mapping.m_Renderers[system->rendererIndex];
}

uint32_t GetSystemRendererCount(const EnlightenSceneMapping& mapping, int32_t systemIndex)
{
    const EnlightenSystemInformation* system = SystemAt(mapping, systemIndex);
    return system != nullptr ? system->rendererSize : 0;
}

// The three outputs are written only on success, so a caller's earlier values survive a false
// return.
bool GetTerrainChunks(const EnlightenSceneMapping& mapping, int32_t terrainInstanceID,
                      int32_t& firstSystemIndex, int32_t& numChunksInX, int32_t& numChunksInY)
{
    const EnlightenTerrainChunksInformation* grid = FindTerrainGrid(mapping, terrainInstanceID);
    if (grid == nullptr)
        return false;
    firstSystemIndex = grid->firstSystemId;
    numChunksInX = grid->numChunksInX;
    numChunksInY = grid->numChunksInY;
    return true;
}

bool GetTerrainChunkCounts(const EnlightenSceneMapping& mapping, const Hash128& inputSystemHash,
                           int32_t& numChunksInX, int32_t& numChunksInY)
{
    for (const EnlightenTerrainChunksInformation& grid : mapping.m_TerrainChunks)
    {
        // Only the first chunk's system is compared, so the hash of a later chunk in the grid does
        // not match here.
        const EnlightenSystemInformation* system = SystemAt(mapping, grid.firstSystemId);
        if (system != nullptr && system->inputSystemHash == inputSystemHash)
        {
            numChunksInX = grid.numChunksInX;
            numChunksInY = grid.numChunksInY;
            return true;
        }
    }
    return false;
}

// Finds the terrain's grid, then the chunk whose system has the hash, and gives the scale and
// offset of that chunk's cell within the whole terrain's unit UV square. scaleOffset stays
// untouched on false.
bool GetTerrainChunkUVScaleOffset(const EnlightenSceneMapping& mapping, Vector4f& scaleOffset,
                                  int32_t terrainInstanceID, const Hash128& inputSystemHash)
{
    for (const EnlightenTerrainChunksInformation& grid : mapping.m_TerrainChunks)
    {
        const EnlightenRendererInformation* first = GetSystemFirstRenderer(mapping, grid.firstSystemId);
        if (first == nullptr || first->renderer.GetInstanceID() != terrainInstanceID)
            continue;
        const int32_t a = grid.numChunksInX;
        const int32_t b = grid.numChunksInY;
        // Both counts are divisors below, so a grid without a positive size is passed over.
        if (a <= 0 || b <= 0)
            continue;
        for (int32_t j = 0; j < a * b; ++j)
        {
            const EnlightenSystemInformation* system = SystemAt(mapping, grid.firstSystemId + j);
            if (system == nullptr || system->inputSystemHash != inputSystemHash)
                continue;
            const float fa = static_cast<float>(a);
            const float fb = static_cast<float>(b);
            // Chunks run along x first, so j % a is the column and j / a the row. In a 4 by 2
            // grid, chunk 6 is column 2, row 1: scale (0.25, 0.5), offset (0.5, 0.5).
            scaleOffset = Vector4f(1.0f / fa, 1.0f / fb, static_cast<float>(j % a) / fa,
                                   static_cast<float>(j / a) / fb);
            return true;
        }
    }
    return false;
}

int32_t GetSceneRangeIndex(const EnlightenSceneMapping& mapping, int32_t sceneHandle)
{
    for (size_t i = 0; i < mapping.sceneRanges.size(); ++i)
        if (mapping.sceneRanges[i].sceneHandle == sceneHandle)
            return static_cast<int32_t>(i);
    return -1;
}

void CollectRadiositySystemHashes(const EnlightenSceneMapping& mapping, dynamic_array<Hash128>& hashes)
{
    // The elements can start uninitialized because the loop writes each one. Position i in the
    // result is system index i.
    hashes.resize_uninitialized(mapping.m_Systems.size());
    for (size_t i = 0; i < mapping.m_Systems.size(); ++i)
        hashes[i] = mapping.m_Systems[i].radiositySystemHash;
}

void CollectProbesetHashes(const EnlightenSceneMapping& mapping, dynamic_array<Hash128>& hashes)
{
    hashes.assign(mapping.m_Probesets.begin(), mapping.m_Probesets.end());
}

// Without an own transform the system's one is returned as is. Otherwise the result, applied after
// the own transform, lands where the system's transform alone would. The own scales are divisors
// and must not be zero.
Vector4f GetRendererDynamicLightmapST(const Vector4f* rendererOwnST, const EnlightenRendererInformation& info)
{
    const Vector4f& st = info.dynamicLightmapSTInSystem;
    if (rendererOwnST == nullptr)
        return st;
    const Vector4f& own = *rendererOwnST;
    // In x, with st scale 0.25 and offset 0.5, and own scale 0.5 and offset 0.25, the result is
    // scale 0.5 and offset 0.375. Coordinate 1 becomes 0.75 through the own transform, then 0.75
    // again, the same as 1 * 0.25 + 0.5.
    return Vector4f(st.x / own.x, st.y / own.y, st.z - own.z * st.x / own.x, st.w - own.w * st.y / own.y);
}

// Treats all present systems as one scene's. With no systems, no range is recorded.
void ResetSceneRanges(EnlightenSceneMapping& mapping, int32_t sceneHandle)
{
    mapping.sceneRanges.clear();
    if (mapping.m_Systems.empty())
        return;
    EnlightenSceneRange range;
    range.sceneHandle = sceneHandle;
    range.firstSystemIndex = 0;
    range.systemCount = static_cast<int32_t>(mapping.m_Systems.size());
    mapping.sceneRanges.push_back(range);
}

// The other mapping's indices count from its own start. Its whole content becomes a single range
// here, whatever ranges it held itself.
void AppendSceneMapping(EnlightenSceneMapping& mapping, int32_t sceneHandle,
                        const EnlightenSceneMapping& other)
{
    // The old sizes must be taken before the inserts: they are both where the new elements start
    // and how far their indices shift.
    const size_t r = mapping.m_Renderers.size();
    const size_t s = mapping.m_Systems.size();
    const size_t a = mapping.m_SystemAtlases.size();
    const size_t t = mapping.m_TerrainChunks.size();

    EnlightenSceneRange range;
    range.sceneHandle = sceneHandle;
    range.firstSystemIndex = static_cast<int32_t>(s);
    range.systemCount = static_cast<int32_t>(other.m_Systems.size());
    mapping.sceneRanges.push_back(range);

    mapping.m_Renderers.insert(mapping.m_Renderers.end(), other.m_Renderers.begin(), other.m_Renderers.end());
    mapping.m_Systems.insert(mapping.m_Systems.end(), other.m_Systems.begin(), other.m_Systems.end());
    mapping.m_SystemAtlases.insert(mapping.m_SystemAtlases.end(), other.m_SystemAtlases.begin(),
                                   other.m_SystemAtlases.end());
    mapping.m_TerrainChunks.insert(mapping.m_TerrainChunks.end(), other.m_TerrainChunks.begin(),
                                   other.m_TerrainChunks.end());

    // Only appended elements are shifted. With 10 renderers, 3 systems and 2 atlases already
    // present, incoming system 1 with rendererIndex 4 and atlasIndex 0 becomes system 4 with
    // rendererIndex 14 and atlasIndex 2.
    for (size_t i = r; i < mapping.m_Renderers.size(); ++i)
        mapping.m_Renderers[i].systemId += static_cast<int32_t>(s);
    for (size_t i = s; i < mapping.m_Systems.size(); ++i)
    {
        mapping.m_Systems[i].rendererIndex += static_cast<uint32_t>(r);
        mapping.m_Systems[i].atlasIndex += static_cast<int32_t>(a);
    }
    for (size_t i = a; i < mapping.m_SystemAtlases.size(); ++i)
        mapping.m_SystemAtlases[i].firstSystemId += static_cast<int32_t>(s);
    for (size_t i = t; i < mapping.m_TerrainChunks.size(); ++i)
        mapping.m_TerrainChunks[i].firstSystemId += static_cast<int32_t>(s);
    RebuildRendererLookup(mapping);
}

// Works in three steps: measure the slices the scene owns, erase them, then lower the indices that
// pointed past them. An invalid rangeIndex, such as the -1 of a failed GetSceneRangeIndex, changes
// nothing and returns -1.
int64_t RemoveSceneRange(EnlightenSceneMapping& mapping, int32_t rangeIndex)
{
    if (rangeIndex < 0 || static_cast<size_t>(rangeIndex) >= mapping.sceneRanges.size())
        return -1;
    // Copied, because the record itself is erased before the work is done.
    const EnlightenSceneRange range = mapping.sceneRanges[rangeIndex];
    // The count is limited to systems that exist: a range starting at 4 with 5 systems, in an
    // array of 7, gives n = 3.
    const int32_t s = range.firstSystemIndex;
    // A range of no systems owns nothing else: only the record goes.
    const int32_t n =
        std::max(0, std::min(range.systemCount, static_cast<int32_t>(mapping.m_Systems.size()) - s));
    int64_t result = -1;
    if (n == 0 || s < 0)
    {
        mapping.sceneRanges.erase(mapping.sceneRanges.begin() + rangeIndex);
        // Nothing moves: a shift of 0 from past the last atlas.
        return mapping.sceneRanges.empty() ? -1 : static_cast<int64_t>(mapping.m_SystemAtlases.size());
    }

    // The renderer slice runs from the first system's first renderer to the end of the last
    // system's, so systems must keep their renderers in system order.
    const uint32_t firstRenderer = mapping.m_Systems[s].rendererIndex;
    const EnlightenSystemInformation& last = mapping.m_Systems[s + n - 1];
    const uint32_t endRenderer = std::max(firstRenderer, last.rendererIndex + last.rendererSize);
    const uint32_t h = endRenderer - firstRenderer;
    // Systems may share an atlas or use them in any order, so the slice [g, f) comes from the
    // smallest and largest index in use.
    int32_t smallestAtlas = mapping.m_Systems[s].atlasIndex;
    int32_t largestAtlas = mapping.m_Systems[s].atlasIndex;
    for (int32_t i = s; i < s + n; ++i)
    {
        smallestAtlas = std::min(smallestAtlas, mapping.m_Systems[i].atlasIndex);
        largestAtlas = std::max(largestAtlas, mapping.m_Systems[i].atlasIndex);
    }
    const int32_t g = std::min(static_cast<int32_t>(mapping.m_SystemAtlases.size()), smallestAtlas);
    const int32_t f = std::max(g, largestAtlas + 1);

    // The bounds had to be computed before this point, since they are read from the systems erased
    // here.
    EraseRange(mapping.m_Renderers, firstRenderer, endRenderer);
    EraseRange(mapping.m_Systems, s, s + n);
    mapping.sceneRanges.erase(mapping.sceneRanges.begin() + rangeIndex);
    EraseRange(mapping.m_SystemAtlases, g, f);

    // After the erase, the element at firstRenderer is the first one of the following scenes, so
    // the loop covers exactly those that moved.
    for (size_t i = firstRenderer; i < mapping.m_Renderers.size(); ++i)
        mapping.m_Renderers[i].systemId -= n;
    for (size_t i = s; i < mapping.m_Systems.size(); ++i)
    {
        mapping.m_Systems[i].rendererIndex -= h;
        mapping.m_Systems[i].atlasIndex -= f - g;
    }
    // The next range has slid into rangeIndex, so it is the first to shift. Ranges before it keep
    // their place.
    for (size_t i = rangeIndex; i < mapping.sceneRanges.size(); ++i)
        mapping.sceneRanges[i].firstSystemIndex -= n;
    for (size_t i = g; i < mapping.m_SystemAtlases.size(); ++i)
        mapping.m_SystemAtlases[i].firstSystemId -= n;

    // Compacts in place: grids starting in the removed systems are dropped, later ones shifted,
    // earlier ones kept. kept never passes i, so no unread grid is overwritten.
    size_t kept = 0;
    for (size_t i = 0; i < mapping.m_TerrainChunks.size(); ++i)
    {
        EnlightenTerrainChunksInformation grid = mapping.m_TerrainChunks[i];
        if (grid.firstSystemId >= s && grid.firstSystemId < s + n)
            continue;
        if (grid.firstSystemId >= s + n)
            grid.firstSystemId -= n;
        mapping.m_TerrainChunks[kept++] = grid;
    }
    mapping.m_TerrainChunks.resize_uninitialized(kept);
    RebuildRendererLookup(mapping);

    // The shift is cut to 32 bits before being moved up, so its sign cannot spill over the low
    // half. Removing atlases 2 to 4 gives g = 2, f = 5 and a shift of -3: atlas index 6 becomes 3.
    if (!mapping.sceneRanges.empty())
        result = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(g - f)) << 32 |
                                      static_cast<uint32_t>(f));
    return result;
}

void RebuildRendererLookup(EnlightenSceneMapping& mapping)
{
    mapping.rendererLookup.clear();
    for (size_t i = 0; i < mapping.m_Renderers.size(); ++i)
        mapping.rendererLookup.push_back(
            {mapping.m_Renderers[i].renderer.GetInstanceID(), static_cast<int32_t>(i)});
    // Entries are pushed in renderer order and the sort is stable, so unique keeps the lowest
    // index of equal IDs. IDs 30, 10, 30 end as (10, 1), (30, 0).
    std::stable_sort(mapping.rendererLookup.begin(), mapping.rendererLookup.end(),
                     [](const EnlightenRendererLookupEntry& a, const EnlightenRendererLookupEntry& b)
                     { return a.instanceID < b.instanceID; });
    auto* end = std::unique(mapping.rendererLookup.begin(), mapping.rendererLookup.end(),
                            [](const EnlightenRendererLookupEntry& a, const EnlightenRendererLookupEntry& b)
                            { return a.instanceID == b.instanceID; });
    // This can only shrink the array, so no uninitialized entry becomes visible.
    mapping.rendererLookup.resize_uninitialized(end - mapping.rendererLookup.begin());
}

void CollectSceneRenderers(dynamic_array<Object*>& renderers)
{
    // Cleared before the type look-up, so an unregistered renderer type yields an empty list
    // instead of the caller's old content.
    renderers.clear();
    const TypeRecord* type = GetTypeRegistry().FindTypeByClassID(kRendererClassID);
    if (type == nullptr)
        return;
    dynamic_array<Object*> found{kMemTempAlloc};
    Object::FindObjectsOfType(type, found);
    for (Object* object : found)
        if (!object->IsPersistent())
            renderers.push_back(object);
}
