/*
 * Keeps a square grid of 16-bit height samples and derives from it what drawing and physics need.
 * PrepareLODData fixes the resolution from the level count and sizes the tables, then
 * RecomputeLODData fills them from the finest patches up to the root. Patch error and bounds
 * queries read those tables, while height, normal and vertex queries read the samples directly.
 * Writing a sample updates neither the tables nor the physics height field, so after edits
 * RecomputeLODData and RecreatePhysicsHeightField have to be called.
 */
#include "Runtime/Terrain/Data/Heightmap.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/IPhysics.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Terrain/Data/TerrainData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// The outer max makes low win if the limits ever cross.
int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return std::max(low, std::min(value, high));
}

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}
} // namespace

Heightmap::Heightmap(TerrainData* owner)
    : m_Owner(owner), m_Heights(kMemTerrain), m_PrecomputedError(kMemTerrain),
      m_MinMaxPatchHeights(kMemTerrain), m_Width(0), m_Height(0), m_Levels(0), m_Thickness(1),
      m_Scale(1, 1, 1), m_PhysicsHeightField(nullptr)
{
}

Heightmap::~Heightmap()
{
    ReleasePhysicsHeightField();
}

// The level count is clamped before it is used as a shift: 5 levels give (16 << 5) + 1 = 513
// samples a side.
void Heightmap::Reset(int32_t levels, const Vector3f& scale)
{
    m_Levels = Clamp(levels, 0, kMaxLevels);
    m_Scale = scale;
    m_Width = m_Height = (kPatchSteps << m_Levels) + 1;
    // Emptying the samples makes the size test in PrepareLODData fail, so zeros are allocated even
    // when the resolution stays the same.
    m_Heights.clear_dealloc();
    PrepareLODData();
}

int32_t Heightmap::GetRawHeight(int32_t x, int32_t z) const
{
    // SetResolution can change the counts without touching the samples; until the sizes agree
    // again every read gives 0 instead of running past the array.
    if (m_Width <= 0 || m_Height <= 0 || m_Heights.size() != size_t(m_Width) * size_t(m_Height))
        return 0;
    // Clamping repeats the border outwards, so callers may ask for index -1 or m_Width and get the
    // edge sample.
    x = Clamp(x, 0, m_Width - 1);
    z = Clamp(z, 0, m_Height - 1);
    // z runs fastest: with 33 samples a side, (2, 3) is element 2 * 33 + 3 = 69.
    return m_Heights[size_t(x) * size_t(m_Height) + size_t(z)];
}

// Unlike a read, a write outside the grid is dropped, since clamping it would alter a border
// sample.
void Heightmap::SetRawHeight(int32_t x, int32_t z, int16_t value)
{
    if (x < 0 || z < 0 || x >= m_Width || z >= m_Height ||
        m_Heights.size() != size_t(m_Width) * size_t(m_Height))
        return;
    m_Heights[size_t(x) * size_t(m_Height) + size_t(z)] = value;
}

// With m_Levels 2 the sides are 4, 2 and 1, making 16 + 4 + 1 = 21 patches.
int32_t Heightmap::GetPatchCount() const
{
    int32_t count = 0;
    for (int32_t level = 0; level <= m_Levels; ++level)
        count += GetPatchesPerSide(level) * GetPatchesPerSide(level);
    return count;
}

// Finer levels come first, and within a level x runs fastest, the reverse of the sample order.
// With m_Levels 2, patch (1, 0) of level 1 is 16 + 1 + 0 = 17 and the root is 20. The arguments
// are not range checked.
int32_t Heightmap::GetPatchIndex(int32_t x, int32_t z, int32_t level) const
{
    int32_t offset = 0;
    for (int32_t below = 0; below < level; ++below)
        offset += GetPatchesPerSide(below) * GetPatchesPerSide(below);
    return offset + x + z * GetPatchesPerSide(level);
}

void Heightmap::PrepareLODData()
{
    if (m_Levels < 0 || m_Levels > kMaxLevels)
    {
        LogReport(kLogModeError, m_Owner != nullptr ? m_Owner->GetInstanceID() : 0,
                  "Terrain data '%s' has a heightmap of %d levels; 0 to %d are possible. It is read as 0.",
                  m_Owner != nullptr ? m_Owner->GetName() : "", int(m_Levels), int(kMaxLevels));
        // Has to be settled before the shifts below and in GetPatchesPerSide, which rely on a
        // small, non-negative level count.
        m_Levels = 0;
    }
    m_Width = m_Height = (kPatchSteps << m_Levels) + 1;
    const size_t samples = size_t(m_Width) * size_t(m_Height);
    // Samples of another size are discarded, not resampled, because their row length would no
    // longer match the index formula.
    if (m_Heights.size() != samples)
    {
        m_Heights.clear_dealloc();
        m_Heights.resize_initialized(samples, 0);
    }
    const size_t patches = size_t(GetPatchCount());
    if (m_PrecomputedError.size() == patches && m_MinMaxPatchHeights.size() == patches * 2)
        return;
    // Both tables need their final size before RecomputeLODData, which returns at once on a
    // mismatch. The range table holds two floats a patch, low then high.
    m_PrecomputedError.resize_initialized(patches, 0.0f);
    m_MinMaxPatchHeights.resize_initialized(patches * 2, 0.0f);
    RecomputeLODData(0, 0, m_Width, m_Height, false);
}

// The rectangle is in samples. Ranges are refreshed even with delay; the costly error scan is what
// gets put off until a later call without it.
void Heightmap::RecomputeLODData(int32_t x0, int32_t z0, int32_t width, int32_t height, bool delay)
{
    const size_t patches = size_t(GetPatchCount());
    if (m_PrecomputedError.size() != patches || m_MinMaxPatchHeights.size() != patches * 2)
        return;
    // Level by level upwards: a level's ranges come from its children's.
    for (int32_t level = 0; level <= m_Levels; ++level)
    {
        const int32_t side = GetPatchesPerSide(level);
        for (int32_t z = 0; z < side; ++z)
        {
            const int32_t startZ = (kPatchSteps * z) << level;
            // Both comparisons lean towards including a patch, because neighbours share their
            // border samples: an edit at z = 16 must refresh level 0 patches 0 and 1. Skipped
            // patches keep their earlier values, which parents may still read.
            if (z0 + height < startZ || startZ + (kPatchVertices << level) < z0)
                continue;
            for (int32_t x = 0; x < side; ++x)
            {
                const int32_t startX = (kPatchSteps * x) << level;
                if (x0 + width < startX || startX + (kPatchVertices << level) < x0)
                    continue;
                ComputeMinMax(x, z, level);
                float& error = m_PrecomputedError[size_t(GetPatchIndex(x, z, level))];
                // Level 0 uses every sample as a vertex, so it has nothing to deviate from.
                if (level == 0)
                    error = 0;
                else
                    error = delay ? std::numeric_limits<float>::infinity() : ComputePatchError(x, z, level);
            }
        }
    }
}

// Level 0 scans its 17 x 17 samples, including the border shared with the next patch; higher
// levels merge the ranges of their four children, which must already be up to date.
void Heightmap::ComputeMinMax(int32_t x, int32_t z, int32_t level)
{
    float low, high;
    if (level == 0)
    {
        int32_t lowest = std::numeric_limits<int32_t>::max(), highest = std::numeric_limits<int32_t>::min();
        for (int32_t i = 0; i < kPatchVertices; ++i)
            for (int32_t j = 0; j < kPatchVertices; ++j)
            {
                const int32_t sample = GetRawHeight(x * kPatchSteps + i, z * kPatchSteps + j);
                lowest = std::min(lowest, sample);
                highest = std::max(highest, sample);
            }
        // Stored as a fraction of full height, without m_Scale.y, so a change of scale needs no
        // new tables.
        low = float(lowest) / kHeightNormaliser;
        high = float(highest) / kHeightNormaliser;
    }
    else
    {
        low = std::numeric_limits<float>::infinity();
        high = -std::numeric_limits<float>::infinity();
        for (int32_t child = 0; child < 4; ++child)
        {
            // Bit 0 of child steps along x and bit 1 along z: child 3 of patch (1, 0) is patch (3,
            // 1) one level down.
            const size_t index = size_t(GetPatchIndex(x * 2 + (child & 1), z * 2 + (child >> 1), level - 1));
            low = std::min(low, m_MinMaxPatchHeights[index * 2]);
            high = std::max(high, m_MinMaxPatchHeights[index * 2 + 1]);
        }
    }
    const size_t index = size_t(GetPatchIndex(x, z, level));
    m_MinMaxPatchHeights[index * 2] = low;
    m_MinMaxPatchHeights[index * 2 + 1] = high;
}

// Measures how far the patch's coarse grid strays from the full-resolution samples, as the largest
// absolute difference at any of them. It visits (span + 1) squared samples, 33 x 33 at level 1, so
// the cost grows about fourfold per level.
float Heightmap::ComputePatchError(int32_t x, int32_t z, int32_t level) const
{
    const int32_t step = 1 << level;
    const int32_t startX = (kPatchSteps * x) << level, startZ = (kPatchSteps * z) << level;
    const int32_t span = kPatchSteps << level;
    const float e = float(step);
    float largest = 0;
    for (int32_t i = 0; i <= span; ++i)
    {
        // The far border lies at offset e of the last cell.
        const int32_t cellX = std::min(i / step, kPatchSteps - 1);
        // At level 1, i = 32 would fall in cell 16, which does not exist; held to cell 15 it gets
        // offset 32 - 30 = 2, the full step, and so lands on the far corner.
        const int32_t mx = i - cellX * step;
        for (int32_t j = 0; j <= span; ++j)
        {
            const int32_t cellZ = std::min(j / step, kPatchSteps - 1);
            const int32_t my = j - cellZ * step;
            const int32_t cx = startX + cellX * step, cz = startZ + cellZ * step;
            const float h00 = float(GetRawHeight(cx, cz)), h10 = float(GetRawHeight(cx + step, cz));
            const float h01 = float(GetRawHeight(cx, cz + step)),
                        h11 = float(GetRawHeight(cx + step, cz + step));
            // Bilinear blend of the cell's corners. With step 2, offset 1 along x and corners 0
            // and 100, the coarse height is 50; a real sample of 80 there gives an error of 30.
            const float coarse = h00 + float(mx) * (h10 - h00) / e + float(my) * (h01 - h00) / e +
                                 float(mx) * float(my) * (h11 - h01 - h10 + h00) / (e * e);
            largest = std::max(largest, std::fabs(coarse - float(GetRawHeight(startX + i, startZ + j))));
        }
    }
    return largest / kHeightNormaliser;
}

// An index past the table gives 0. An error still delayed stays infinite under a positive height
// scale.
float Heightmap::GetPatchError(int32_t x, int32_t z, int32_t level) const
{
    const size_t index = size_t(GetPatchIndex(x, z, level));
    return index < m_PrecomputedError.size() ? m_PrecomputedError[index] * m_Scale.y : 0;
}

AABB Heightmap::GetPatchBounds(int32_t x, int32_t z, int32_t level) const
{
    const size_t index = size_t(GetPatchIndex(x, z, level));
    const float low = index * 2 + 1 < m_MinMaxPatchHeights.size() ? m_MinMaxPatchHeights[index * 2] : 0;
    const float high = index * 2 + 1 < m_MinMaxPatchHeights.size() ? m_MinMaxPatchHeights[index * 2 + 1] : 0;
    const Vector3f boundsScale = m_Owner != nullptr ? m_Owner->GetBoundsScale() : Vector3f(1, 1, 1);
    // Shifting by 4 multiplies by the 16 steps of a patch: at level 1, patch 1 runs from sample 32
    // to 64.
    const float x0 = float((x << level) << 4) * m_Scale.x, x1 = float(((x + 1) << level) << 4) * m_Scale.x;
    const float z0 = float((z << level) << 4) * m_Scale.z, z1 = float(((z + 1) << level) << 4) * m_Scale.z;
    const Vector3f center((x0 + x1) / 2, (low + high) * m_Scale.y / 2, (z0 + z1) / 2);
    // The owner's scale widens the box around an unchanged centre. The minimum half height is
    // applied before that scale, so flat ground still has some thickness.
    const Vector3f extent((x1 - x0) / 2 * boundsScale.x,
                          std::max((high - low) * m_Scale.y / 2, 0.0001f) * boundsScale.y,
                          (z1 - z0) / 2 * boundsScale.z);
    return AABB(center, extent);
}

float Heightmap::SampleHeight(float u, float v) const
{
    if (m_Width <= 0 || m_Height <= 0)
        return 0;
    const float fx = u * float(m_Width - 1), fz = v * float(m_Height - 1);
    // At u = 1 the index is the last sample and tx is 0; the read at ix + 1 is then clamped by
    // GetRawHeight.
    const int32_t ix = Clamp(int32_t(fx), 0, m_Width - 1), iz = Clamp(int32_t(fz), 0, m_Height - 1);
    const float tx = fx - float(ix), tz = fz - float(iz);
    const float h00 = float(GetRawHeight(ix, iz)), h10 = float(GetRawHeight(ix + 1, iz));
    const float h01 = float(GetRawHeight(ix, iz + 1)), h11 = float(GetRawHeight(ix + 1, iz + 1));
    // Split along the diagonal the drawn triangles share.
    const float height =
        tx > tz ? h00 + tx * (h10 - h00) + tz * (h11 - h10) : h00 + tx * (h11 - h01) + tz * (h01 - h00);
    return height * m_Scale.y / kHeightNormaliser;
}

// Takes indices one step past the border. Where no neighbour is given, the index stays outside and
// GetRawHeight clamps it to the edge.
float Heightmap::WorldHeight(int32_t x, int32_t z, const HeightmapNeighbours* neighbours) const
{
    const Heightmap* map = this;
    if (neighbours != nullptr)
    {
        if (x < 0 && neighbours->left != nullptr)
        {
            map = neighbours->left;
            // Adjacent terrains share their border samples, so the shift is one less than the
            // width: with 33 samples, -1 becomes 31 in the left map, and 33 becomes 1 in the right
            // one.
            x += map->m_Width - 1;
        }
        else if (x >= m_Width && neighbours->right != nullptr)
        {
            map = neighbours->right;
            x -= m_Width - 1;
        }
        if (z < 0 && neighbours->bottom != nullptr)
        {
            map = map == this ? neighbours->bottom : map;
            z += map->m_Height - 1;
        }
        else if (z >= m_Height && neighbours->top != nullptr)
        {
            map = map == this ? neighbours->top : map;
            z -= m_Height - 1;
        }
    }
    // The height scale comes from the map that was read, so neighbours of different heights
    // compare in world units.
    return float(map->GetRawHeight(x, z)) * map->m_Scale.y / kHeightNormaliser;
}

// Sobel filter over the eight surrounding samples. The weights 1, 2, 1 across a distance of two
// steps yield eight times the slope, hence the 8 in y. Rising 1 per sample with m_Scale.x 2 gives
// dx = 8 / 2 = 4, and (-4, 8, 0) matches a slope of 0.5. At a border without a neighbour, the
// clamped read halves the slope across it.
Vector3f Heightmap::ComputeNormal(int32_t x, int32_t z, const HeightmapNeighbours* neighbours) const
{
    auto h = [&](int32_t a, int32_t b) { return WorldHeight(a, b, neighbours); };
    const float dx = (h(x + 1, z - 1) + 2 * h(x + 1, z) + h(x + 1, z + 1) - h(x - 1, z - 1) -
                      2 * h(x - 1, z) - h(x - 1, z + 1)) /
                     m_Scale.x;
    const float dz = (h(x - 1, z + 1) + 2 * h(x, z + 1) + h(x + 1, z + 1) - h(x - 1, z - 1) -
                      2 * h(x, z - 1) - h(x + 1, z - 1)) /
                     m_Scale.z;
    const Vector3f normal(-dx, 8, -dz);
    const float length = Magnitude(normal);
    return length > 0 ? normal / length : normal;
}

Vector3f Heightmap::SampleNormal(float u, float v) const
{
    if (m_Width <= 0 || m_Height <= 0)
        return Vector3f(0, 1, 0);
    const float fx = u * float(m_Width - 1), fz = v * float(m_Height - 1);
    const int32_t ix = Clamp(int32_t(fx), 0, m_Width - 1), iz = Clamp(int32_t(fz), 0, m_Height - 1);
    const float tx = fx - float(ix), tz = fz - float(iz);
    // Clamped here because a normal centred past the edge would compare the edge sample with
    // itself and come out flat along that axis.
    const int32_t ix1 = std::min(ix + 1, m_Width - 1), iz1 = std::min(iz + 1, m_Height - 1);
    const Vector3f n00 = ComputeNormal(ix, iz, nullptr), n10 = ComputeNormal(ix1, iz, nullptr);
    const Vector3f n01 = ComputeNormal(ix, iz1, nullptr), n11 = ComputeNormal(ix1, iz1, nullptr);
    const Vector3f blended(Lerp(Lerp(n00.x, n10.x, tx), Lerp(n01.x, n11.x, tx), tz),
                           Lerp(Lerp(n00.y, n10.y, tx), Lerp(n01.y, n11.y, tx), tz),
                           Lerp(Lerp(n00.z, n10.z, tx), Lerp(n01.z, n11.z, tx), tz));
    // A blend of differing unit vectors is shorter than 1, so it is normalised again.
    const float length = Magnitude(blended);
    return length > 0 ? blended / length : blended;
}

// Each output that is not null needs room for 17 * 17 = 289 elements at its stride, which lets the
// three share one interleaved vertex buffer. Normals use the samples one step away at every level,
// so coarse patches keep full-resolution shading.
void Heightmap::FillPatchVertices(int32_t x, int32_t z, int32_t level, Vector3f* positions,
                                  uint32_t positionStride, Vector3f* normals, uint32_t normalStride,
                                  Vector2f* coordinates, uint32_t coordinateStride,
                                  const HeightmapNeighbours* neighbours) const
{
    auto at = [](auto* base, uint32_t stride, int32_t index)
    {
        return reinterpret_cast<decltype(base)>(reinterpret_cast<uint8_t*>(base) +
                                                size_t(stride) * size_t(index));
    };
    // At least 1, so that a grid of one sample or none does not divide by zero.
    const float width = float(std::max(m_Width - 1, 1)), height = float(std::max(m_Height - 1, 1));
    for (int32_t i = 0; i < kPatchVertices; ++i)
        for (int32_t j = 0; j < kPatchVertices; ++j)
        {
            // Step 16 of one patch is the same sample as step 0 of the next, so patches of equal
            // level meet without a gap.
            const int32_t sx = (kPatchSteps * x + i) << level, sz = (kPatchSteps * z + j) << level;
            const int32_t vertex = i * kPatchVertices + j;
            if (positions != nullptr)
                *at(positions, positionStride, vertex) = Vector3f(
                    float(sx) * m_Scale.x, float(GetRawHeight(sx, sz)) * m_Scale.y / kHeightNormaliser,
                    float(sz) * m_Scale.z);
            if (normals != nullptr)
                *at(normals, normalStride, vertex) = ComputeNormal(sx, sz, neighbours);
            if (coordinates != nullptr)
                *at(coordinates, coordinateStride, vertex) = Vector2f(float(sx) / width, float(sz) / height);
        }
}

void Heightmap::FillPatchPositions(int32_t x, int32_t z, int32_t level, Vector3f* positions) const
{
    FillPatchVertices(x, z, level, positions, sizeof(Vector3f), nullptr, 0, nullptr, 0, nullptr);
}

uint32_t* Heightmap::AllocatePhysicsSamples() const
{
    // Negative counts become 0, and the product is formed in 64 bits so it cannot overflow before
    // the comparison.
    const uint64_t count = uint64_t(std::max(m_Width, 0)) * uint64_t(std::max(m_Height, 0));
    // Samples not yet brought in line with the resolution make no height field.
    if (count == 0 || count != m_Heights.size())
        return nullptr;
    const uint64_t bytes = count * 4;
    uint32_t* samples =
        static_cast<uint32_t*>(AllocateWithLabel(size_t(bytes), 16, kMemTempAlloc, kAllocateOptionMayFail));
    if (samples == nullptr)
    {
        LogReport(kLogModeError, m_Owner != nullptr ? m_Owner->GetInstanceID() : 0,
                  "Insufficient memory for allocating terrain physics data of %lld bytes", (long long)bytes);
        return nullptr;
    }
    // Going through uint16_t stops a negative height from sign-extending over the upper half: -1
    // becomes 0x0080FFFF and 100 becomes 0x00800064.
    for (uint64_t i = 0; i < count; ++i)
        samples[i] = uint32_t(uint16_t(m_Heights[size_t(i)])) | (0x80u << 16);
    return samples;
}

// The pointer is cleared even when the physics module is gone, so a later call does nothing.
void Heightmap::ReleasePhysicsHeightField()
{
    if (m_PhysicsHeightField == nullptr)
        return;
    if (IPhysics* physics = GetIPhysics())
        physics->ReleaseKitObject(m_PhysicsHeightField);
    m_PhysicsHeightField = nullptr;
}

void Heightmap::CreatePhysicsHeightField()
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    // The old field goes first, so pointers handed out earlier by GetPhysicsHeightField are stale
    // from here on, and a failure below leaves none.
    ReleasePhysicsHeightField();
    uint32_t* samples = AllocatePhysicsSamples();
    if (samples == nullptr)
        return;
    PhysicsHeightFieldDescription description;
    // Rows follow x and columns follow z, matching the sample order in which z runs fastest.
    description.rows = uint32_t(m_Width);
    description.columns = uint32_t(m_Height);
    description.format = 1;
    description.samples = samples;
    // Must equal the four bytes per sample that AllocatePhysicsSamples writes.
    description.stride = 4;
    description.thickness = -m_Thickness;
    description.convexEdgeThreshold = 4.0f;
    description.flags = 0;
    m_PhysicsHeightField = physics->CreateHeightField(description);
    FreeWithLabel(samples, kMemTempAlloc);
}

// Needed after the samples change, since GetPhysicsHeightField keeps returning a field that
// already exists.
void Heightmap::RecreatePhysicsHeightField()
{
    // Colliders would rebuild their shapes from the new field here; no terrain collider exists yet.
    CreatePhysicsHeightField();
}

void* Heightmap::GetPhysicsHeightField()
{
    // A failed attempt leaves the pointer null, so the next call tries again.
    if (m_PhysicsHeightField == nullptr)
        CreatePhysicsHeightField();
    return m_PhysicsHeightField;
}
