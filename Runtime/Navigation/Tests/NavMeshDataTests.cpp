/*
 * Checks how navigation data is read from stored bytes, in an older layout, in the other byte
 * order and in damaged form, and how tiles are replaced in memory. Version1Layout and SwappedData
 * produce input that the current native writer does not; the damage test cuts and alters a freshly
 * written copy. The reading tests then load the bytes into a new object and compare fields, tiles
 * or logged messages.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/Navigation/Data/NavMeshDataTransfer.h"
#include "Runtime/Navigation/Store/NavMeshTileFormat.h"
#include "Runtime/Navigation/Tests/NavMeshTestTiles.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/TypeTree/TypeTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// The stored form of navigation data in the readers files meet, and the run-time tile update.

namespace
{
// The caller owns the object and ends it with Object::DestroyAndFree.
NavMeshData* NewData()
{
    return static_cast<NavMeshData*>(
        Object::CreateObjectOfType(NavMeshData::GetClassTypeRecord(), 0, kMemBaseObject));
}

// Gives the float's bit pattern, so that it can be written, and swapped, like any other 32-bit
// word.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Navigation data streamed in the other byte order: named "Swapped", the given tile blobs (already in
// that order), default settings, no height data or links, agent type 3.
dynamic_array<uint8_t> SwappedData(const std::vector<std::vector<uint8_t>>& tiles)
{
    ByteFixture fixture(true);
    fixture.String("Swapped");
    fixture.U32(uint32_t(tiles.size()));
    for (const std::vector<uint8_t>& tile : tiles)
    {
        fixture.U32(uint32_t(tile.size()));
        // Written byte by byte because the blob is already in the other order; writing it as words
        // would swap it back.
        for (uint8_t byte : tile)
            fixture.U8(byte);
        // A blob may have any length, so padding brings the words after it back to a 4-byte
        // boundary.
        fixture.Align();
        for (int i = 0; i < 4; ++i)
            fixture.U32(0x01020304u);
    }
    const NavMeshBuildSettings settings;
    // The settings go out as 13 raw words, 52 bytes. This holds only while the struct's fields are
    // one word wide each and lie in memory in their stored order.
    uint32_t words[13];
    std::memcpy(words, &settings, sizeof(words));
    for (uint32_t word : words)
        fixture.U32(word);
    fixture.U32(0).U32(0).U32(0); // height maps, height meshes, links
    for (int i = 0; i < 6; ++i)
        fixture.U32(0);                                                     // source bounds
    fixture.U32(0).U32(0).U32(0).U32(FloatBits(1.0f));                      // rotation
    // Position and agent type close the stream with distinct values, so a wrong length read
    // anywhere before them shows up in the test's last checks.
    fixture.U32(FloatBits(1.0f)).U32(FloatBits(2.0f)).U32(FloatBits(3.0f)); // position
    fixture.U32(3);
    // A member of a local is not moved implicitly on return; without std::move the bytes would be
    // copied.
    return std::move(fixture.bytes);
}

// The first stored layout: no build settings, the agent's measures in a record of their own.
struct Version1Layout
{
    DECLARE_SERIALIZE_TYPE("NavMeshData")
    core::string name{kMemTempAlloc};
    dynamic_array<NavMeshTileData> tiles{kMemTempAlloc};
    // In the order height, radius, climb, cell size, as the test below reads them back; four
    // different values make a mixed-up pair visible.
    NavMeshParamsVersion1 params{1.8f, 0.3f, 0.5f, 0.1f};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version tells the reader that this layout needs converting.
        transfer.SetVersion(1);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(tiles, "m_NavMeshTiles");
        transfer.Align();
        transfer.Transfer(params, "m_NavMeshParams");
    }
};
} // namespace

TEST(NavMeshDataStorage, AVersionOneFileTakesTheAgentMeasuresFromItsParameters)
{
    Version1Layout old;
    old.name = "Old";
    TypeTree tree;
    // Fills the tree along with the bytes; the read below follows that tree to find the old
    // fields.
    dynamic_array<uint8_t> bytes = WriteOldLayout(old, tree);
    NavMeshData* data = NewData();
    ReadObjectByTypeTree(*data, tree, bytes);
    const NavMeshBuildSettings& settings = data->GetBuildSettings();
    EXPECT_STREQ(data->GetName(), "Old");
    EXPECT_EQ(settings.agentHeight, 1.8f);
    EXPECT_EQ(settings.agentRadius, 0.3f);
    EXPECT_EQ(settings.agentClimb, 0.5f);
    EXPECT_EQ(settings.cellSize, 0.1f);
    // The old record has no slope, tile size or region area, so these must equal those of freshly
    // made settings.
    const NavMeshBuildSettings defaults;
    EXPECT_EQ(settings.agentSlope, defaults.agentSlope);
    EXPECT_EQ(settings.tileSize, defaults.tileSize);
    EXPECT_EQ(settings.minRegionArea, defaults.minRegionArea);
    Object::DestroyAndFree(data);
}

// Tiles of the other byte order come out in this machine's, header and arrays, with no message; an empty
// tile is left alone and a tile that cannot be converted is reported and kept.
TEST(NavMeshDataStorage, SwappedFilesConvertTheirTilesInPlace)
{
    const std::vector<uint8_t> native = MakeGridTile(0, 0, 2, 2, 1, 0, true);
    std::vector<uint8_t> foreign = native;
    // Arrays first, header second: the counts that locate the arrays must still be readable in
    // this machine's order. Reading a foreign tile goes the other way round.
    ASSERT_TRUE(NavMeshDataSwapEndian(foreign.data(), foreign.size()));
    ASSERT_TRUE(NavMeshHeaderSwapEndian(foreign.data()));
    // Words made of 0x11 bytes read the same in either order, so swapping cannot turn them into a
    // valid header.
    std::vector<uint8_t> notATile(80, 0x11);
    std::vector<uint8_t> shortArrays = foreign;
    // Only the tail is missing, so the header still converts and the failure comes from the array
    // step.
    shortArrays.resize(foreign.size() - 8);

    struct Case
    {
        const char* name;
        std::vector<std::vector<uint8_t>> tiles;
        // Null expects a silent conversion of two tiles, the empty one first; otherwise this text
        // must be logged exactly once.
        const char* message;
    };
    const Case cases[] = {
        {"an empty and a converted tile", {{}, foreign}, nullptr},
        {"no header", {notATile}, "!NavMeshHeaderSwapEndian(&data[0])"},
        {"shorter than a header",
         {std::vector<uint8_t>(foreign.begin(), foreign.begin() + 12)},
         "!NavMeshHeaderSwapEndian(&data[0])"},
        {"arrays cut short", {shortArrays}, "!NavMeshDataSwapEndian(&data[0], data.size())"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<uint8_t> bytes = SwappedData(c.tiles);
        NavMeshData* data = NewData();
        LogCapture log;
        ReadObject<BlockReadTransferSwapped>(*data, bytes, kSwapEndianess);
        if (c.message == nullptr)
        {
            EXPECT_TRUE(log.Entries().empty());
            ASSERT_EQ(data->GetNavMeshTiles().size(), 2u);
            EXPECT_TRUE(data->GetNavMeshTiles()[0].m_MeshData.empty());
            const dynamic_array<uint8_t>& read = data->GetNavMeshTiles()[1].m_MeshData;
            ASSERT_EQ(read.size(), native.size());
            EXPECT_EQ(std::memcmp(read.data(), native.data(), native.size()), 0);
        }
        else
        {
            EXPECT_EQ(log.Count(c.message), 1);
            EXPECT_EQ(data->GetNavMeshTiles().size(), 1u) << "kept in the data";
        }
        // Reading went on past the tiles.
        EXPECT_EQ(data->GetAgentTypeID(), 3);
        EXPECT_EQ(data->GetPosition(), Vector3f(1, 2, 3));
        Object::DestroyAndFree(data);
    }
}

// Damaged copies of a written file: every cut is refused without reading past the bytes.
TEST(NavMeshDataStorage, DamagedCopiesAreRefused)
{
    NavMeshData* data = NewData();
    const std::vector<uint8_t> blob = MakeGridTile(0, 0, 2, 2, 1, 0, true);
    data->AddTile(blob.data(), blob.size(), Hash128());
    AutoOffMeshLinkData link{};
    link.m_End = Vector3f(1, 0, 0);
    data->AddOffMeshLink(link);
    const dynamic_array<uint8_t> whole = WriteObject(*data);
    // The cuts fall inside the first 4-byte word, shortly after the start, in the middle and 4
    // bytes before the end.
    for (size_t cut : {size_t(3), size_t(20), whole.size() / 2, whole.size() - 4})
    {
        SCOPED_TRACE(cut);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(whole.begin(), whole.begin() + cut);
        NavMeshData* copy = NewData();
        LogCapture log;
        ReadObject(*copy, bytes);
        // The original holds one tile, so a cut copy may have it or lack it, but must not gain
        // more.
        EXPECT_LE(copy->GetNavMeshTiles().size(), 1u);
        Object::DestroyAndFree(copy);
    }
    // A tile count far beyond the bytes is no allocation of that size.
    dynamic_array<uint8_t> huge(kMemTempAlloc);
    huge.assign(whole.begin(), whole.end());
    const uint32_t count = 0x7FFFFFFF;
    // The tile count follows the name: 4 bytes of length, then the characters padded to a multiple
    // of 4. A five-letter name would take 8 bytes and put the count at offset 12.
    std::memcpy(huge.data() + 4 + ((std::strlen(data->GetName()) + 3) & ~size_t(3)), &count, 4);
    NavMeshData* copy = NewData();
    LogCapture log;
    ReadObject(*copy, huge);
    EXPECT_TRUE(copy->GetNavMeshTiles().empty());
    Object::DestroyAndFree(copy);
    Object::DestroyAndFree(data);
}

TEST(NavMeshDataStorage, UpdateTilesClosesUpTheSurvivorsWithoutMovingTheirBlobs)
{
    NavMeshData* data = NewData();
    for (int32_t x = 0; x < 3; ++x)
    {
        const std::vector<uint8_t> blob = MakeGridTile(x, 0, 1, 1, 1, 0, false);
        data->AddTile(blob.data(), blob.size(), Hash128());
    }
    // Addresses are taken before the update, so finding them again proves that the survivors kept
    // their memory and were not copied.
    const uint8_t* a = data->GetNavMeshTiles()[0].m_MeshData.data();
    const uint8_t* c = data->GetNavMeshTiles()[2].m_MeshData.data();
    dynamic_array<int32_t> removed(kMemTempAlloc), added(kMemTempAlloc);
    removed.push_back(1);
    dynamic_array<NavMeshTileData> newTiles(kMemTempAlloc);
    for (int32_t x = 3; x < 5; ++x)
    {
        const std::vector<uint8_t> blob = MakeGridTile(x, 0, 1, 1, 1, 0, false);
        newTiles.emplace_back();
        newTiles.back().m_MeshData.assign(blob.data(), blob.data() + blob.size());
    }
    // The same check for a new tile: its blob must be taken over from newTiles, so the address has
    // to be read before the call.
    const uint8_t* d = newTiles[0].m_MeshData.data();
    // Removing index 1 of three leaves old tiles 0 and 2 at indices 0 and 1, in their old order.
    // The two new tiles follow at 2 and 3, and those indices are what added receives.
    data->UpdateTiles(removed, newTiles, added);
    const dynamic_array<NavMeshTileData>& tiles = data->GetNavMeshTiles();
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[0].m_MeshData.data(), a);
    EXPECT_EQ(tiles[1].m_MeshData.data(), c);
    EXPECT_EQ(tiles[2].m_MeshData.data(), d);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0], 2);
    EXPECT_EQ(added[1], 3);
    Object::DestroyAndFree(data);
}
