/*
 * Builds terrain data from JSON, writes it to an in-memory serialized file and inspects the object
 * loaded from it. Each test passes only the terrain part to ReadTerrain, which wraps it into a
 * full description and gives null at the first step that fails. Parser refusals also fill the
 * error text, so the refusal test checks the reason as well as the null. A returned object belongs
 * to the test, which destroys it.
 */
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Tools/DataWriter/DataDescription.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// One terrain data object of the description, read back as the player reads it; null when the file
// does not open or lacks it.
TerrainData* ReadTerrain(const std::string& terrain, std::string& error)
{
    // The terrain text is pasted in unquoted, so a case can pass a value of the wrong kind, such
    // as an array. The identifier 7 is the one read back below.
    const std::string json = "{\"objects\": [{\"localIdentifier\": 7, \"classID\": 156, \"className\": "
                             "\"TerrainData\", \"terrainData\": " +
                             terrain + "}]}";
    DataDescription description;
    if (!ParseDataDescription(json, description, error))
        return nullptr;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    if (!WriteDataDescription(description, bytes))
        return nullptr;
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
    TerrainData* data = nullptr;
    if (file->OpenWithCacher(cacher, nullptr, 0, 0, -1) == kSerializedFileOpenSucceeded)
    {
        data = static_cast<TerrainData*>(
            Object::CreateObjectOfType(TerrainData::GetClassTypeRecord(), 0, kMemBaseObject));
        bool found = false;
        // A successful call alone is not enough: the object must also have been found. Otherwise
        // the new object is destroyed here, as the caller gets only null.
        if (!file->ReadObject(7, 0, false, nullptr, &found, *data) || !found)
        {
            Object::DestroyAndFree(data);
            data = nullptr;
        }
    }
    // Reached whether or not the file opened, and while bytes is still alive.
    file->Release();
    return data;
}
} // namespace

// Heights from a plane's formula or from hex samples, with their tables computed; layers, trees and
// references as described.
TEST(TerrainDataBuilderTest, HeightsComeFromAFormulaOrHexSamples)
{
    std::string error;
    TerrainData* planar = ReadTerrain(
        "{\"m_Name\": \"Plane\", \"m_Heightmap\": {\"m_Levels\": 1, \"m_Scale\": {\"x\": 2, \"y\": 10, "
        "\"z\": 2}}, "
        "\"heights\": {\"formula\": {\"constant\": 0.25, \"x\": 0.5}}, \"m_SplatDatabase\": {\"m_Splats\": "
        "[{\"texture\": {\"fileID\": 0, \"pathID\": 4}}, {\"tileSize\": {\"x\": 3, \"y\": 3}}]}, "
        "\"m_DetailDatabase\": {\"m_TreePrototypes\": [{\"bendFactor\": 0.5}], \"m_TreeInstances\": "
        "[{\"index\": 0, "
        "\"position\": {\"x\": 0.5, \"y\": 0, \"z\": 0.25}}]}}",
        error);
    ASSERT_NE(nullptr, planar) << error;
    const Heightmap& map = planar->GetHeightmap();
    EXPECT_STREQ("Plane", planar->GetName());
    EXPECT_EQ(33, map.GetWidth());
    // 33 samples span 32 intervals of 2 units, which makes 64; the y scale is the whole height and
    // is not multiplied.
    EXPECT_EQ(Vector3f(64, 10, 64), map.GetSize());
    // Full height is 32766. Here x is 0, leaving the constant: 8191.5 rounds away from zero to
    // 8192.
    EXPECT_EQ(int32_t(std::lround(0.25 * 32766)), map.GetRawHeight(0, 20));
    // At the last sample x counts as 1, not 32: 0.25 + 0.5 = 0.75, stored as 24575.
    EXPECT_EQ(int32_t(std::lround(0.75 * 32766)), map.GetRawHeight(32, 5));
    ASSERT_EQ(size_t(map.GetPatchCount()) * 2, map.GetMinMaxPatchHeights().size());
    EXPECT_NEAR(0.75f, map.GetMinMaxPatchHeights().back(), 1e-4f) << "the root's range is computed";
    ASSERT_EQ(2u, planar->GetSplatDatabase().GetSplats().size());
    // Object 4 is not in this file, yet the reference to it must still become a nonzero ID.
    EXPECT_NE(0, planar->GetSplatDatabase().GetSplats()[0].texture.GetInstanceID());
    EXPECT_EQ(Vector2f(3, 3), planar->GetSplatDatabase().GetSplats()[1].tileSize);
    ASSERT_EQ(1u, planar->GetTreeDatabase().GetInstances().size());
    EXPECT_EQ(Vector3f(0.5f, 0, 0.25f), planar->GetTreeDatabase().GetInstances()[0].position);
    EXPECT_EQ(0.5f, planar->GetTreeDatabase().GetTreePrototypes()[0].bendFactor);
    Object::DestroyAndFree(planar);

    std::string hex;
    // Sample 53 is the only high one, 0x7ffe being 32766. The first coordinate picks the group of
    // 17 and the second the place within it, so it belongs at (3, 2); checking (2, 3) as well
    // catches swapped axes.
    for (int i = 0; i < 17 * 17; ++i)
        hex += i == 17 * 3 + 2 ? "7ffe " : "0001 ";
    TerrainData* sampled = ReadTerrain("{\"heights\": {\"hex\": \"" + hex + "\"}}", error);
    ASSERT_NE(nullptr, sampled) << error;
    EXPECT_EQ(32766, sampled->GetHeightmap().GetRawHeight(3, 2));
    EXPECT_EQ(1, sampled->GetHeightmap().GetRawHeight(2, 3));
    Object::DestroyAndFree(sampled);

    // Without heights the heightmap is written as described, damage and all, for the loader to repair.
    TerrainData* damaged = ReadTerrain("{\"m_Heightmap\": {\"m_Levels\": 40}}", error);
    ASSERT_NE(nullptr, damaged) << error;
    // With heights, a level above 11 is refused, as the next test shows; without them even 40
    // passes through unchanged.
    EXPECT_EQ(40, damaged->GetHeightmap().GetLevels());
    Object::DestroyAndFree(damaged);
}

// Descriptions the builder cannot make heights from are refused with the reason.
TEST(TerrainDataBuilderTest, UnusableHeightDescriptionsAreRefused)
{
    struct Case
    {
        const char* terrain;
        const char* reason;
    };
    // 12 is the first level past the limit, and 289 is 17 * 17, the sample count when no level is
    // given.
    const Case cases[] = {
        {"{\"m_Heightmap\": {\"m_Levels\": 12}, \"heights\": {\"formula\": {}}}", "m_Levels from 0 to 11"},
        {"{\"heights\": {\"hex\": \"0001\"}}", "needs 289 samples"},
        {"{\"heights\": {\"noise\": 1}}", "\"formula\""},
        {"[]", "described by an object"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_EQ(nullptr, ReadTerrain(c.terrain, error)) << c.terrain;
        EXPECT_NE(std::string::npos, error.find(c.reason)) << c.terrain << ": " << error;
    }
}
