#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>

class TerrainData;
class Heightmap;

// Heightmaps of the terrains around one, for normals read across shared borders; null where none.
struct HeightmapNeighbours
{
    const Heightmap* left = nullptr;
    const Heightmap* right = nullptr;
    const Heightmap* bottom = nullptr;
    const Heightmap* top = nullptr;
};

// The terrain's height samples and what the level-of-detail patches need of them. Sample (x, z) is
// element x * height + z; the value 32766 stands for the full height scale.y. Level 0 patches span 16
// sample steps; level L patches 16 << L, and the single root patch is level m_Levels.
class Heightmap
{
public:
    DECLARE_SERIALIZE_TYPE("Heightmap")
    static constexpr int32_t kPatchSteps = 16;
    static constexpr int32_t kPatchVertices = 17;
    // Level counts past this make a resolution beyond the terrain's limit.
    static constexpr int32_t kMaxLevels = 11;
    static constexpr float kHeightNormaliser = 32766.0f;

    explicit Heightmap(TerrainData* owner);
    ~Heightmap();
    Heightmap(const Heightmap&) = delete;
    Heightmap& operator=(const Heightmap&) = delete;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetLevels() const { return m_Levels; }
    float GetThickness() const { return m_Thickness; }
    const Vector3f& GetScale() const { return m_Scale; }
    void SetScale(const Vector3f& scale) { m_Scale = scale; }
    const dynamic_array<int16_t>& GetHeights() const { return m_Heights; }
    const dynamic_array<float>& GetPrecomputedError() const { return m_PrecomputedError; }
    const dynamic_array<float>& GetMinMaxPatchHeights() const { return m_MinMaxPatchHeights; }
    // The sample counts alone, for heightmaps made in code; PrepareLODData brings the rest in line.
    void SetResolution(int32_t width, int32_t height)
    {
        m_Width = width;
        m_Height = height;
    }
    // Samples of (16 << levels) + 1 per side, all zero, and the tables computed for them.
    void Reset(int32_t levels, const Vector3f& scale);
    // One sample, its index clamped to the grid; 0 for an empty heightmap.
    int32_t GetRawHeight(int32_t x, int32_t z) const;
    void SetRawHeight(int32_t x, int32_t z, int16_t value);

    // Patches per side at a level, and every patch of every level.
    int32_t GetPatchesPerSide(int32_t level) const { return (1 << m_Levels) >> level; }
    int32_t GetPatchCount() const;
    int32_t GetPatchIndex(int32_t x, int32_t z, int32_t level) const;

    // After load: the resolution its level count asks for (a level count outside 0 to kMaxLevels is
    // said and read as 0), zeros for heights of another size, and the tables made anew when their
    // sizes do not match.
    void PrepareLODData();
    // The error and height range of every patch at every level whose vertices reach into the sample
    // rectangle; with delay the errors become +infinity, to be computed later.
    void RecomputeLODData(int32_t x0, int32_t z0, int32_t width, int32_t height, bool delay);

    // The patch's error in world height.
    float GetPatchError(int32_t x, int32_t z, int32_t level) const;
    // In terrain space, never flatter than 0.0001 and scaled by the owner's bounds scale.
    AABB GetPatchBounds(int32_t x, int32_t z, int32_t level) const;
    // World height relative to the terrain and unit normal at u, v in 0..1.
    float SampleHeight(float u, float v) const;
    Vector3f SampleNormal(float u, float v) const;
    // The smoothed normal of a sample; heights past the border are read in the neighbours given.
    Vector3f ComputeNormal(int32_t x, int32_t z, const HeightmapNeighbours* neighbours) const;
    // The patch's 17 x 17 vertices, vertex i * 17 + j for step i along x and j along z; any output may
    // be null. Strides are in bytes.
    void FillPatchVertices(int32_t x, int32_t z, int32_t level, Vector3f* positions, uint32_t positionStride,
                           Vector3f* normals, uint32_t normalStride, Vector2f* coordinates,
                           uint32_t coordinateStride, const HeightmapNeighbours* neighbours) const;
    void FillPatchPositions(int32_t x, int32_t z, int32_t level, Vector3f* positions) const;

    // The world size the samples span.
    Vector3f GetSize() const
    {
        return Vector3f(m_Scale.x * float(m_Width - 1), m_Scale.y, m_Scale.z * float(m_Height - 1));
    }

    // The physics module's height field of the samples: made again after load, released with the
    // heightmap. Without a physics module none is made; a failed sample buffer leaves none (said).
    void CreatePhysicsHeightField();
    void RecreatePhysicsHeightField();
    // The height field, made first when there is none yet; null when none can be made.
    void* GetPhysicsHeightField();
    // Four bytes a sample as the physics height field takes them: the 16-bit height, then 0x80 (material
    // 0, tessellated) and 0. Null without samples, and (said, naming the bytes) when the buffer cannot be
    // had; free it with FreeWithLabel(kMemTempAlloc).
    uint32_t* AllocatePhysicsSamples() const;

private:
    void ComputeMinMax(int32_t x, int32_t z, int32_t level);
    float ComputePatchError(int32_t x, int32_t z, int32_t level) const;
    float WorldHeight(int32_t x, int32_t z, const HeightmapNeighbours* neighbours) const;
    void ReleasePhysicsHeightField();

    TerrainData* m_Owner;
    dynamic_array<int16_t> m_Heights;
    dynamic_array<float> m_PrecomputedError;
    dynamic_array<float> m_MinMaxPatchHeights;
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_Levels;
    float m_Thickness;
    Vector3f m_Scale;
    void* m_PhysicsHeightField;
};
