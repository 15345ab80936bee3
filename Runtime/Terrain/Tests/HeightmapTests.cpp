#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/IPhysics.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Data/TerrainDataTransfer.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/TypeTree/TypeTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
class HeightmapTest : public testing::Test
{
protected:
    void TearDown() override
    {
        for (TerrainData* data : m_Data)
            Object::DestroyAndFree(data);
    }
    Heightmap& NewHeightmap(int32_t levels, const Vector3f& scale = Vector3f(1, 1, 1))
    {
        TerrainData* data = static_cast<TerrainData*>(
            Object::CreateObjectOfType(TerrainData::GetClassTypeRecord(), 0, kMemBaseObject));
        data->SetName("Hills");
        m_Data.push_back(data);
        data->GetHeightmap().Reset(levels, scale);
        return data->GetHeightmap();
    }
    std::vector<TerrainData*> m_Data;
};

constexpr float kFull = 32766.0f;
} // namespace

// Patches per level, their indices and the tables' sizes follow the level count.
TEST_F(HeightmapTest, PatchCountsAndIndicesFollowTheLevels)
{
    struct Case
    {
        int32_t levels, resolution, patches;
    };
    for (const Case& c : {Case{0, 17, 1}, Case{3, 129, 85}})
    {
        const Heightmap& map = NewHeightmap(c.levels);
        EXPECT_EQ(c.resolution, map.GetWidth()) << c.levels;
        EXPECT_EQ(c.resolution, map.GetHeight()) << c.levels;
        EXPECT_EQ(c.patches, map.GetPatchCount()) << c.levels;
        EXPECT_EQ(size_t(c.patches), map.GetPrecomputedError().size()) << c.levels;
        EXPECT_EQ(size_t(c.patches) * 2, map.GetMinMaxPatchHeights().size()) << c.levels;
        EXPECT_EQ(c.patches - 1, map.GetPatchIndex(0, 0, c.levels)) << "the root comes last";
        EXPECT_EQ(0.0f, map.GetPatchError(0, 0, c.levels)) << "a flat map has no error";
    }
    EXPECT_EQ(73, NewHeightmap(3).GetPatchIndex(1, 2, 1));
    EXPECT_EQ(Vector3f(1024, 600, 1024), NewHeightmap(5, Vector3f(2, 600, 2)).GetSize());
}

// One raised sample between the coarse vertices: level 0 has no error, level 1 misses the whole bump, and
// the ranges climb the levels. Delayed, the error waits as +infinity while the ranges still follow.
TEST_F(HeightmapTest, ErrorsAndRangesOfThePatchesTouched)
{
    Heightmap& map = NewHeightmap(1, Vector3f(1, 50, 1));
    map.SetRawHeight(1, 1, int16_t(kFull));
    map.SetRawHeight(20, 20, int16_t(kFull / 2));
    map.RecomputeLODData(0, 0, 33, 33, false);
    const dynamic_array<float>& error = map.GetPrecomputedError();
    const dynamic_array<float>& range = map.GetMinMaxPatchHeights();
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(0.0f, error[size_t(i)]) << i;
    const int32_t root = map.GetPatchIndex(0, 0, 1);
    EXPECT_FLOAT_EQ(1.0f, error[size_t(root)]);
    EXPECT_FLOAT_EQ(50.0f, map.GetPatchError(0, 0, 1)) << "in world height";
    EXPECT_FLOAT_EQ(1.0f, range[size_t(map.GetPatchIndex(0, 0, 0)) * 2 + 1]);
    EXPECT_FLOAT_EQ(0.5f, range[size_t(map.GetPatchIndex(1, 1, 0)) * 2 + 1]);
    EXPECT_FLOAT_EQ(0.0f, range[size_t(map.GetPatchIndex(1, 0, 0)) * 2 + 1]);
    EXPECT_FLOAT_EQ(0.0f, range[size_t(root) * 2]);
    EXPECT_FLOAT_EQ(1.0f, range[size_t(root) * 2 + 1]);

    // A coarse vertex raised by a quarter: the cell's bilinear surface then misses the level-0 samples
    // beside it by half of that.
    map.SetRawHeight(1, 1, 0);
    map.SetRawHeight(20, 20, 0);
    map.SetRawHeight(2, 2, 8191);
    map.RecomputeLODData(0, 0, 33, 33, true);
    EXPECT_TRUE(std::isinf(error[size_t(root)]));
    EXPECT_EQ(0.0f, error[0]);
    EXPECT_FLOAT_EQ(8191 / kFull, range[1]) << "ranges are recomputed even when delayed";
    map.RecomputeLODData(0, 0, 3, 3, false);
    // Sample (1, 2) lies halfway along the cell edge from (0, 2) to (2, 2).
    EXPECT_FLOAT_EQ(8191.0f / 2 / kFull, error[size_t(root)]);

    // A rectangle far from patch (0, 0) of level 0 leaves it alone.
    map.SetRawHeight(2, 2, 0);
    map.RecomputeLODData(30, 30, 2, 2, false);
    EXPECT_FLOAT_EQ(8191 / kFull, range[1]);
}

// A heightmap as a file holds it, with every field free to be damaged.
template <int kVersion>
struct StoredHeightmap
{
    DECLARE_SERIALIZE_TYPE("Heightmap")
    dynamic_array<int16_t> m_Heights{kMemTempAlloc};
    dynamic_array<float> m_PrecomputedError{kMemTempAlloc};
    dynamic_array<float> m_MinMaxPatchHeights{kMemTempAlloc};
    int32_t m_Width = 17;
    int32_t m_Height = 17;
    float m_Thickness = 1;
    int32_t m_Levels = 0;
    Vector3f m_Scale = Vector3f(1, 1, 1);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(kVersion);
        TRANSFER(m_Heights);
        transfer.Align();
        TRANSFER(m_PrecomputedError);
        transfer.Align();
        TRANSFER(m_MinMaxPatchHeights);
        transfer.Align();
        TRANSFER(m_Width);
        TRANSFER(m_Height);
        TRANSFER(m_Thickness);
        TRANSFER(m_Levels);
        TRANSFER(m_Scale);
    }
};

// After load the level count sets the resolution; damaged sizes are repaired, and a level count out of
// range is said once and read as 0 before it can ask for memory.
TEST_F(HeightmapTest, PreparingRepairsSizesAndRefusesALevelCountOutOfRange)
{
    struct Case
    {
        int32_t levels;
        size_t heights;
        bool refused;
        int32_t resolution;
    };
    const Case cases[] = {{40, 289, true, 17},
                          {-1, 289, true, 17},
                          {12, 10, true, 17},
                          {1, 10, false, 33},
                          {0, 289, false, 17}};
    for (const Case& c : cases)
    {
        StoredHeightmap<2> stored;
        stored.m_Levels = c.levels;
        stored.m_Heights.resize_initialized(c.heights, 700);
        dynamic_array<uint8_t> bytes = WriteToBytes(stored);
        Heightmap& map = NewHeightmap(0);
        ASSERT_GT(ReadFromBytes<false>(bytes, map), 0u);
        LogCapture log;
        map.PrepareLODData();
        EXPECT_EQ(c.refused ? 1u : 0u, log.Entries().size()) << c.levels;
        if (c.refused)
            EXPECT_TRUE(log.Contains("Terrain data 'Hills' has a heightmap of " + std::to_string(c.levels) +
                                     " levels; 0 to 11 are possible. It is read as 0."))
                << c.levels;
        EXPECT_EQ(c.resolution, map.GetWidth()) << c.levels;
        ASSERT_EQ(size_t(c.resolution) * size_t(c.resolution), map.GetHeights().size()) << c.levels;
        // Heights of another size become zeros; the tables are made for what is left.
        const int32_t expected = c.heights == map.GetHeights().size() ? 700 : 0;
        EXPECT_EQ(expected, map.GetRawHeight(3, 3)) << c.levels;
        EXPECT_FLOAT_EQ(float(expected) / kFull, map.GetMinMaxPatchHeights()[1]) << c.levels;
        EXPECT_EQ(size_t(map.GetPatchCount()), map.GetPrecomputedError().size()) << c.levels;
    }
}

// Tables stored at version 2 are kept as they are; those of version 1 are computed anew on reading.
TEST_F(HeightmapTest, OldTablesAreRecomputedAndCurrentOnesKept)
{
    StoredHeightmap<1> old;
    old.m_Heights.resize_initialized(289, 0);
    old.m_Heights[5 * 17 + 5] = int16_t(kFull);
    old.m_PrecomputedError.resize_initialized(1, 9.0f);
    old.m_MinMaxPatchHeights.resize_initialized(2, 9.0f);
    TypeTree oldTree;
    BuildTree(old, oldTree);
    dynamic_array<uint8_t> oldBytes = WriteToBytes(old);
    Heightmap& fromOld = NewHeightmap(0);
    ReadByTree(oldTree, oldBytes, fromOld);
    EXPECT_FLOAT_EQ(0.0f, fromOld.GetMinMaxPatchHeights()[0]);
    EXPECT_FLOAT_EQ(1.0f, fromOld.GetMinMaxPatchHeights()[1]);
    EXPECT_EQ(0.0f, fromOld.GetPrecomputedError()[0]);

    StoredHeightmap<2> current;
    current.m_Heights = old.m_Heights;
    current.m_PrecomputedError = old.m_PrecomputedError;
    current.m_MinMaxPatchHeights = old.m_MinMaxPatchHeights;
    TypeTree tree;
    BuildTree(current, tree);
    dynamic_array<uint8_t> bytes = WriteToBytes(current);
    Heightmap& fromCurrent = NewHeightmap(0);
    ReadByTree(tree, bytes, fromCurrent);
    fromCurrent.PrepareLODData();
    EXPECT_EQ(9.0f, fromCurrent.GetMinMaxPatchHeights()[1]);
    EXPECT_EQ(9.0f, fromCurrent.GetPrecomputedError()[0]);
}

// Bounds in terrain space: a flat patch keeps a sliver of height, a raised one spans its range.
TEST_F(HeightmapTest, PatchBoundsSpanTheRangeWithAFloor)
{
    Heightmap& map = NewHeightmap(1, Vector3f(2, 100, 3));
    const AABB flat = map.GetPatchBounds(1, 0, 0);
    EXPECT_EQ(Vector3f(48, 0, 24), flat.m_Center);
    EXPECT_EQ(Vector3f(16, 0.0001f, 24), flat.m_Extent);
    map.SetRawHeight(4, 4, int16_t(kFull / 2));
    map.RecomputeLODData(4, 4, 1, 1, false);
    const AABB raised = map.GetPatchBounds(0, 0, 1);
    EXPECT_EQ(Vector3f(32, 25, 48), raised.m_Center);
    EXPECT_EQ(Vector3f(32, 25, 48), raised.m_Extent);
}

// Heights between samples follow the two triangles of a cell split along the diagonal they share.
TEST_F(HeightmapTest, SampledHeightsFollowTheCellsTriangles)
{
    Heightmap& map = NewHeightmap(0, Vector3f(1, 10, 1));
    map.SetRawHeight(0, 0, 3000);
    map.SetRawHeight(16, 16, 6000);
    map.SetRawHeight(3, 2, 8000);
    map.SetRawHeight(2, 3, 16000);
    EXPECT_FLOAT_EQ(3000 * 10 / kFull, map.SampleHeight(0, 0));
    EXPECT_FLOAT_EQ(6000 * 10 / kFull, map.SampleHeight(1, 1));
    // In cell (2, 2): h10 = 8000 (x + 1), h01 = 16000 (z + 1), h00 = h11 = 0.
    const float step = 1.0f / 16;
    // Below the diagonal (tx > tz): h00 + tx (h10 - h00) + tz (h11 - h10).
    EXPECT_NEAR((0.75f * 8000 + 0.25f * -8000) * 10 / kFull, map.SampleHeight(2.75f * step, 2.25f * step),
                1e-4f);
    // Above it: h00 + tx (h11 - h01) + tz (h01 - h00).
    EXPECT_NEAR((0.25f * -16000 + 0.75f * 16000) * 10 / kFull, map.SampleHeight(2.25f * step, 2.75f * step),
                1e-4f);
}

// Normals smooth over the neighbours; two terrains sharing a border agree along it, and without
// neighbours the border is read as continued flat.
TEST_F(HeightmapTest, NormalsAgreeAcrossASharedBorder)
{
    Heightmap& left = NewHeightmap(0, Vector3f(1, 16, 1));
    Heightmap& right = NewHeightmap(0, Vector3f(1, 16, 1));
    // One slope rising along x across both: left x = 0..16, right x = 16..32.
    for (int32_t x = 0; x < 17; ++x)
        for (int32_t z = 0; z < 17; ++z)
        {
            left.SetRawHeight(x, z, int16_t(x * 500));
            right.SetRawHeight(x, z, int16_t((x + 16) * 500));
        }
    HeightmapNeighbours ofLeft, ofRight;
    ofLeft.right = &right;
    ofRight.left = &left;
    for (int32_t z : {0, 7, 16})
    {
        const Vector3f a = left.ComputeNormal(16, z, &ofLeft), b = right.ComputeNormal(0, z, &ofRight);
        EXPECT_NEAR(a.x, b.x, 1e-6f) << z;
        EXPECT_NEAR(a.y, b.y, 1e-6f) << z;
        EXPECT_NEAR(a.z, b.z, 1e-6f) << z;
        // The same slope as inside either terrain.
        const Vector3f inside = left.ComputeNormal(8, z, nullptr);
        EXPECT_NEAR(inside.x, a.x, 1e-6f) << z;
    }
    EXPECT_GT(left.ComputeNormal(16, 7, nullptr).x, left.ComputeNormal(16, 7, &ofLeft).x)
        << "clamped, the border looks half as steep";
    const Vector3f flat = NewHeightmap(0).SampleNormal(0.3f, 0.6f);
    EXPECT_EQ(Vector3f(0, 1, 0), flat);

    // Patch vertices carry the same normals, positions and coordinates of every level-th sample.
    Vector3f positions[289], normals[289];
    Vector2f coordinates[289];
    left.FillPatchVertices(0, 0, 0, positions, sizeof(Vector3f), normals, sizeof(Vector3f), coordinates,
                           sizeof(Vector2f), &ofLeft);
    EXPECT_EQ(Vector3f(16, 16 * 8000 / kFull, 5), positions[16 * 17 + 5]);
    EXPECT_EQ(Vector2f(1, 5.0f / 16), coordinates[16 * 17 + 5]);
    EXPECT_EQ(left.ComputeNormal(16, 5, &ofLeft), normals[16 * 17 + 5]);
}

// The physics height field's samples: each height with material 0 and the tessellation bit.
TEST_F(HeightmapTest, PhysicsSamplesCarryTheHeightAndTheTessellationBit)
{
    Heightmap& map = NewHeightmap(0);
    map.SetRawHeight(2, 3, 0x1234);
    uint32_t* samples = map.AllocatePhysicsSamples();
    ASSERT_NE(nullptr, samples);
    EXPECT_EQ(0x00801234u, samples[2 * 17 + 3]);
    EXPECT_EQ(0x00800000u, samples[0]);
    FreeWithLabel(samples, kMemTempAlloc);
    // Samples out of line with the resolution make no buffer, and no out-of-memory report.
    map.SetResolution(40, 40);
    LogCapture log;
    EXPECT_EQ(nullptr, map.AllocatePhysicsSamples());
    EXPECT_TRUE(log.Entries().empty());
}

namespace
{
// Stands in for the physics module: keeps what each height field was made from and counts releases.
class HeightFieldRecorder : public IPhysics
{
public:
    void* CreateHeightField(const PhysicsHeightFieldDescription& description) override
    {
        last = description;
        const uint32_t* words = static_cast<const uint32_t*>(description.samples);
        samples.assign(words, words + size_t(description.rows) * description.columns);
        ++made;
        return &tokens[size_t(made - 1) % 4];
    }
    void ReleaseKitObject(void* kitObject) override { released.push_back(kitObject); }

    PhysicsHeightFieldDescription last;
    std::vector<uint32_t> samples;
    int made = 0;
    std::vector<void*> released;
    int tokens[4] = {};
};

class HeightmapPhysicsTest : public HeightmapTest
{
protected:
    void SetUp() override { SetIPhysics(&m_Physics); }
    void TearDown() override
    {
        HeightmapTest::TearDown();
        SetIPhysics(nullptr);
    }
    HeightFieldRecorder m_Physics;
};
} // namespace

TEST_F(HeightmapTest, WithoutAPhysicsModuleNoHeightFieldIsMade)
{
    Heightmap& map = NewHeightmap(0);
    ASSERT_EQ(nullptr, GetIPhysics());
    EXPECT_EQ(nullptr, map.GetPhysicsHeightField());
}

TEST_F(HeightmapPhysicsTest, TheHeightFieldIsMadeAfterLoadFromTheSamplesAndReleasedWithTheData)
{
    Heightmap& map = NewHeightmap(0);
    map.SetRawHeight(2, 3, 0x1234);
    map.SetRawHeight(16, 0, 32766);
    TerrainData& data = *m_Data.back();
    data.PostLoad(kPostLoadFromFile);
    ASSERT_EQ(1, m_Physics.made);
    const PhysicsHeightFieldDescription& d = m_Physics.last;
    EXPECT_EQ(17u, d.rows);
    EXPECT_EQ(17u, d.columns);
    EXPECT_EQ(1, d.format);
    EXPECT_EQ(4u, d.stride);
    EXPECT_EQ(-map.GetThickness(), d.thickness);
    EXPECT_EQ(4.0f, d.convexEdgeThreshold);
    EXPECT_EQ(0u, d.flags);
    ASSERT_EQ(size_t(17 * 17), m_Physics.samples.size());
    // Row x, column z: the sample of (x, z) is element x * height + z.
    EXPECT_EQ(0x00801234u, m_Physics.samples[2 * 17 + 3]);
    EXPECT_EQ(0x00807FFEu, m_Physics.samples[16 * 17 + 0]);
    EXPECT_EQ(0x00800000u, m_Physics.samples[3 * 17 + 2]);

    // Asked for, the field made is handed out; made anew, the old one goes first.
    void* first = map.GetPhysicsHeightField();
    EXPECT_EQ(1, m_Physics.made);
    map.RecreatePhysicsHeightField();
    EXPECT_EQ(2, m_Physics.made);
    ASSERT_EQ(1u, m_Physics.released.size());
    EXPECT_EQ(first, m_Physics.released[0]);
    void* second = map.GetPhysicsHeightField();
    EXPECT_NE(first, second);

    Object::DestroyAndFree(&data);
    m_Data.pop_back();
    ASSERT_EQ(2u, m_Physics.released.size());
    EXPECT_EQ(second, m_Physics.released[1]);
}

TEST_F(HeightmapPhysicsTest, HeightsOutOfLineWithTheResolutionMakeNoFieldAndAreAskedAgainLater)
{
    Heightmap& map = NewHeightmap(0);
    map.SetResolution(40, 40);
    EXPECT_EQ(nullptr, map.GetPhysicsHeightField());
    EXPECT_EQ(0, m_Physics.made);
    map.PrepareLODData();
    EXPECT_NE(nullptr, map.GetPhysicsHeightField());
    EXPECT_EQ(1, m_Physics.made);
}
