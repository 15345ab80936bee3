/*
 * Hashes (x, z) cells into buckets of linked items, so the handles near a box are found without
 * testing every one. Init sizes the storage, an insert adds one item for each cell its box covers,
 * and a query gathers the handles from the cells of its own box. Buckets hold indices into the
 * item array, and items are given up only all together, by clearing. The range of used cells is
 * kept too, which lets a query skip empty space. Inserts and queries must use the same cell sizes,
 * so change these only while the grid is empty.
 */
#include "Runtime/Navigation/Crowd/NeighbourGrid.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
uint32_t HashCell(int32_t x, int32_t z, size_t bucketCount)
{
    // The mask replaces a modulo and works only for a power-of-two bucket count, which
    // InitNeighbourGrid ensures. The casts make negative cells wrap in a defined way.
    return ((uint32_t(x) * 73856093u) ^ (uint32_t(z) * 19349663u)) & uint32_t(bucketCount - 1);
}

int32_t CellOf(float v, float inverse)
{
    // Rounds down, not towards zero: at a cell size of 1, -0.5 belongs to cell -1, while a plain
    // cast would put it in cell 0.
    return int32_t(std::floor(v * inverse));
}

// The handles collected so far, for the repeat test of items that cover several cells: a query keeps at
// most a few dozen, so a small open-addressed table on the stack answers in one or two probes.
class SeenHandles
{
public:
    SeenHandles() { std::fill(std::begin(m_Slots), std::end(m_Slots), CrowdHandle(0)); }
    // False when the handle was already in.
    bool Insert(CrowdHandle handle)
    {
        // Linear probing ends because at most 128 handles go into 256 slots, so an empty slot is
        // always left.
        for (uint32_t i = Hash(handle);; i = (i + 1) & (kSlots - 1))
        {
            if (m_Slots[i] == handle)
                return false;
            if (m_Slots[i] == 0)
            {
                m_Slots[i] = handle;
                return true;
            }
        }
    }

private:
    static constexpr uint32_t kSlots = 256; // twice the most a query may ask for
    static uint32_t Hash(CrowdHandle handle)
    {
        // The top 8 bits of the product give 0 to 255, just the table's size; a different kSlots
        // needs a different shift.
        return uint32_t((handle * 0x9E3779B97F4A7C15ull) >> 56) & (kSlots - 1);
    }
    CrowdHandle m_Slots[kSlots];
};

// Appends the cell's items up to max, those already among the results left out when seen is given;
// the new count.
int CollectCell(const NeighbourHashGrid& grid, int32_t x, int32_t z, CrowdHandle* handles, int count,
                int maxHandles, SeenHandles* seen)
{
    for (int32_t i = grid.buckets[HashCell(x, z, grid.buckets.size())]; i != -1 && count < maxHandles;
         i = grid.items[size_t(i)].next)
    {
        const NeighbourHashGrid::Item& item = grid.items[size_t(i)];
        // Different cells can share a bucket, so the chain may hold items of other cells.
        if (item.cellX != x || item.cellZ != z)
            continue;
        if (seen == nullptr || seen->Insert(item.handle))
            handles[count++] = item.handle;
    }
    return count;
}
} // namespace

void InitNeighbourGrid(NeighbourHashGrid& grid, int32_t itemCapacity)
{
    itemCapacity = std::max(itemCapacity, 0);
    int32_t p = 1;
    while (p < itemCapacity)
        p <<= 1;
    grid.items.resize_uninitialized(size_t(itemCapacity));
    // The bucket count is half the capacity rounded up to a power of two, and at least 4: 100
    // items give p = 128 and 64 buckets.
    grid.buckets.resize_uninitialized(size_t(std::max(p / 2, 4)));
    // Has to follow the resizing, which leaves the buckets uninitialized.
    ClearNeighbourGrid(grid);
    grid.inverseCellSizeX = grid.inverseCellSizeZ = 1.0f;
}

void ClearNeighbourGrid(NeighbourHashGrid& grid)
{
    std::fill(grid.buckets.begin(), grid.buckets.end(), -1);
    // Old items need no wiping, as they can be reached only through the buckets.
    grid.itemCount = 0;
    // The minimum above the maximum marks an empty range: the first insert replaces both, and a
    // query before it finds x0 > x1 and returns 0.
    grid.boundsMinX = grid.boundsMinZ = 65535;
    grid.boundsMaxX = grid.boundsMaxZ = -65535;
}

void InsertNeighbourBox(NeighbourHashGrid& grid, CrowdHandle handle, float minX, float minZ, float maxX,
                        float maxZ)
{
    const int32_t x0 = CellOf(minX, grid.inverseCellSizeX);
    const int32_t z0 = CellOf(minZ, grid.inverseCellSizeZ);
    const int32_t x1 = CellOf(maxX, grid.inverseCellSizeX);
    const int32_t z1 = CellOf(maxZ, grid.inverseCellSizeZ);
    grid.boundsMinX = std::min(grid.boundsMinX, x0);
    grid.boundsMinZ = std::min(grid.boundsMinZ, z0);
    grid.boundsMaxX = std::max(grid.boundsMaxX, x1);
    grid.boundsMaxZ = std::max(grid.boundsMaxZ, z1);
    const int32_t capacity = int32_t(grid.items.size());
    for (int32_t z = z0; z <= z1; ++z)
        for (int32_t x = x0; x <= x1; ++x)
        {
            if (grid.itemCount >= capacity)
                return;
            const uint32_t bucket = HashCell(x, z, grid.buckets.size());
            NeighbourHashGrid::Item& item = grid.items[size_t(grid.itemCount)];
            item.handle = handle;
            // The new item goes to the head of its chain, so a chain lists the latest insert
            // first.
            item.next = grid.buckets[bucket];
            item.cellX = int16_t(x);
            item.cellZ = int16_t(z);
            grid.buckets[bucket] = grid.itemCount++;
        }
}

int QueryNeighbourBox(const NeighbourHashGrid& grid, float minX, float minZ, float maxX, float maxZ,
                      CrowdHandle* handles, int maxHandles)
{
    if (grid.buckets.empty() || maxHandles <= 0)
        return 0;
    // Clamping to the used range keeps a huge query box from walking cells that hold nothing.
    const int32_t x0 = std::max(grid.boundsMinX, CellOf(minX, grid.inverseCellSizeX));
    const int32_t z0 = std::max(grid.boundsMinZ, CellOf(minZ, grid.inverseCellSizeZ));
    const int32_t x1 = std::min(CellOf(maxX, grid.inverseCellSizeX), grid.boundsMaxX);
    const int32_t z1 = std::min(CellOf(maxZ, grid.inverseCellSizeZ), grid.boundsMaxZ);
    if (x0 > x1 || z0 > z1)
        return 0;
    // A box puts just one item into a cell, so a single cell needs no repeat test.
    if (x0 == x1 && z0 == z1)
        return CollectCell(grid, x0, z0, handles, 0, maxHandles, nullptr);
    // Handles are never 0, the table's empty mark; more than it holds are never asked for.
    maxHandles = std::min(maxHandles, 128);
    SeenHandles seen;

    const int32_t cx = (x0 + x1) / 2;
    const int32_t cz = (z0 + z1) / 2;
    // The spiral fills an odd square around the centre cell, so an even size is raised by one: 4
    // by 2 cells give width 5 and 25 steps, of which 8 fall inside the box.
    const int32_t width = std::max((x1 - x0 + 1) | 1, (z1 - z0 + 1) | 1);
    const int64_t cells = int64_t(width) * width;
    int count = 0;
    int32_t dx = 0, dz = 0, stepX = 0, stepZ = -1;
    for (int64_t visited = 0; visited < cells && count < maxHandles; ++visited)
    {
        const int32_t x = cx + dx;
        const int32_t z = cz + dz;
        if (x >= x0 && x <= x1 && z >= z0 && z <= z1)
            count = CollectCell(grid, x, z, handles, count, maxHandles, &seen);
        // Turns at the corners of the spiral, which runs (0,0), (1,0), (1,1), (0,1), (-1,1),
        // (-1,0), (-1,-1) and so on. Inner cells come first, so a full result array loses the
        // outer ones.
        if (dx == dz || (dx < 0 && dx == -dz) || (dx > 0 && dx == 1 - dz))
        {
            const int32_t turned = -stepZ;
            stepZ = stepX;
            stepX = turned;
        }
        dx += stepX;
        dz += stepZ;
    }
    return count;
}
