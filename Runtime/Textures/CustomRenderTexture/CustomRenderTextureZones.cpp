/*
 * Turns a texture's update zones into the parallel arrays and batches that its draws consume, and
 * holds the timing and ordering rules for updates. Rebuilding clears the output, then passes each
 * zone, and any wrapped copies of it, through AddZone, which either extends the last batch or
 * opens a new one. Zone order is kept throughout, because later zones may draw over earlier ones.
 * The functions keep no state between calls; results go to the caller's containers.
 */
#include "Runtime/Textures/CustomRenderTexture/CustomRenderTextureZones.h"

#include <cmath>

namespace
{
// Resolves -1 before comparing, so with a shader pass of 2, a zone with -1 and a zone with 2 can
// share a batch. This holds for the given shader pass only, so the batches need rebuilding when it
// changes.
bool SamePass(int32_t a, int32_t b, int32_t shaderPass)
{
    const int32_t ra = a == -1 ? shaderPass : a;
    const int32_t rb = b == -1 ? shaderPass : b;
    return ra == rb;
}

// The position is passed separately so that a wrapped copy can be shifted while it keeps the
// zone's size, rotation and primitive ID.
void AddZone(const CustomRenderTextureUpdateZone& zone, uint32_t index, float x, float y,
             const CustomRenderTextureZoneSpace& space, CustomRenderTextureZoneData& data)
{
    data.centers.push_back(Vector4f(x, y, zone.centerZ, 0.0f));
    data.sizesAndRotations.push_back(Vector4f(zone.sizeX, zone.sizeY, zone.sizeZ, zone.rotation));
    data.primitiveIDs.push_back(index);
    if (!data.batches.empty())
    {
        CustomRenderTextureZoneBatch& last = data.batches.back();
        // A zone that needs a swap must open a batch, since the copy takes place between batches.
        // Otherwise a batch grows until it is full: 17 plain zones of one pass give batches of 16
        // and 1.
        if (last.zoneCount < kMaxZonesPerBatch && !zone.needsSwap &&
            SamePass(last.pass, zone.pass, space.shaderPass))
        {
            ++last.zoneCount;
            return;
        }
    }
    data.batches.push_back({zone.pass, 1, zone.needsSwap});
}
} // namespace

void RebuildCustomRenderTextureZones(const CustomRenderTextureUpdateZone* zones, size_t count,
                                     const CustomRenderTextureZoneSpace& space,
                                     CustomRenderTextureZoneData& data)
{
    data.centers.clear();
    data.sizesAndRotations.clear();
    data.primitiveIDs.clear();
    data.batches.clear();
    if (count == 0)
    {
        CustomRenderTextureUpdateZone full;
        // The zone's defaults cover a normalised texture, so pixel space needs its own values: a
        // width of 256 gives centre 128 and size 256.
        if (space.pixels)
        {
            full.centerX = space.width / 2.0f;
            full.centerY = space.height / 2.0f;
            full.centerZ = space.depth / 2.0f;
            full.sizeX = static_cast<float>(space.width);
            full.sizeY = static_cast<float>(space.height);
            full.sizeZ = static_cast<float>(space.depth);
        }
        AddZone(full, 0, full.centerX, full.centerY, space, data);
        return;
    }
    const float scaleX = space.pixels ? static_cast<float>(space.width) : 1.0f;
    const float scaleY = space.pixels ? static_cast<float>(space.height) : 1.0f;
    for (size_t i = 0; i < count; ++i)
    {
        const CustomRenderTextureUpdateZone& zone = zones[i];
        const uint32_t index = static_cast<uint32_t>(i);
        AddZone(zone, index, zone.centerX, zone.centerY, space, data);
        if (!space.wrap)
            continue;
        // Copies shifted by a whole texture on the sides the zone crosses, and on the corners.
        const float x = zone.centerX / scaleX;
        const float y = zone.centerY / scaleY;
        const float halfX = zone.sizeX / scaleX / 2.0f;
        const float halfY = zone.sizeY / scaleY / 2.0f;
        // Half the diagonal bounds the zone at any rotation. With centre x 0.9 and both sizes 0.4,
        // r is about 0.28, so the right edge counts as crossed and a copy is added at x -0.1.
        const float r = std::sqrt(halfX * halfX + halfY * halfY);
        // Two entries per axis suffice, one for each side. A zone of size 1 at the centre crosses
        // all four sides and ends up as 9 entries: itself, 4 side copies and 4 corner copies.
        int shiftsX[2], shiftsY[2];
        int nx = 0, ny = 0;
        if (x + r > 1.0f)
            shiftsX[nx++] = -1;
        if (x - r < 0.0f)
            shiftsX[nx++] = 1;
        if (y + r > 1.0f)
            shiftsY[ny++] = -1;
        if (y - r < 0.0f)
            shiftsY[ny++] = 1;
        for (int a = 0; a < nx; ++a)
            AddZone(zone, index, zone.centerX + shiftsX[a] * scaleX, zone.centerY, space, data);
        for (int b = 0; b < ny; ++b)
            AddZone(zone, index, zone.centerX, zone.centerY + shiftsY[b] * scaleY, space, data);
        for (int a = 0; a < nx; ++a)
            for (int b = 0; b < ny; ++b)
                AddZone(zone, index, zone.centerX + shiftsX[a] * scaleX, zone.centerY + shiftsY[b] * scaleY,
                        space, data);
    }
}

bool TickCustomRenderTexturePeriod(bool periodic, float period, float& accumulated)
{
    if (periodic && accumulated < period)
        return false;
    accumulated = 0.0f;
    return true;
}

void SortCustomRenderTexturesByDependency(const dynamic_array<dynamic_array<int32_t>>& dependencies,
                                          dynamic_array<int32_t>& order)
{
    const size_t count = dependencies.size();
    order.clear();
    dynamic_array<uint8_t> placed(count, static_cast<uint8_t>(0), kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
        if (dependencies[i].empty())
        {
            order.push_back(static_cast<int32_t>(i));
            placed[i] = 1;
        }
    // Repeated passes: a texture goes once all it reads is placed. Few textures, so quadratic is fine.
    for (bool progress = true; progress;)
    {
        // A placement counts at once, within the same pass: dependencies {2}, {0}, {} give 2
        // first, then 0 and 1 in one pass. The loop ends with the first pass that places nothing,
        // so cycles cannot hang it.
        progress = false;
        for (size_t i = 0; i < count; ++i)
        {
            if (placed[i])
                continue;
            bool ready = true;
            // Out-of-range indices and a texture's reference to itself do not block it; a
            // self-reference could otherwise never be satisfied.
            for (int32_t dependency : dependencies[i])
                if (dependency >= 0 && static_cast<size_t>(dependency) < count && !placed[dependency] &&
                    static_cast<size_t>(dependency) != i)
                    ready = false;
            if (!ready)
                continue;
            order.push_back(static_cast<int32_t>(i));
            placed[i] = 1;
            progress = true;
        }
    }
    // What remains is in a cycle or depends on one. Adding it keeps the order complete, which
    // SortByDependencies relies on when it copies the list back.
    for (size_t i = 0; i < count; ++i)
        if (!placed[i])
            order.push_back(static_cast<int32_t>(i));
}
