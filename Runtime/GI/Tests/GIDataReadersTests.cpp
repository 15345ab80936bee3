/*
 * Runs each GI data reader against files on disk and checks three things together: the returned
 * flag, the object, and the exact list of log messages. The intact bytes stay in the fixture's
 * m_Files, while tests put damaged or handmade bytes in the folder through Replace, so a good file
 * can be put back afterwards. Read turns a kind's extension into the matching object type and
 * release function, and every object a test obtains is released in that test.
 */
#include "Platform/Enlighten/EnlightenReaders.h"
#include "Platform/Enlighten/GeoRGBXTexture.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/GIDataReaders.h"
#include "Runtime/GI/Enlighten/GITexelIdMap.h"
#include "Runtime/GI/Enlighten/ProbeSetPositions.h"
#include "Runtime/GI/Tests/GIDataFolderFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

// Each GI data reader on the files the data writer makes and on damaged copies: the object, or false with
// the kit's report (when it has one) and then the reader's, naming the file relative to the folder.

namespace
{
class GIDataReaders : public GIDataFolderTest
{
protected:
    // Reads the kind of the system or probe set, releasing what is read; true when it was.
    bool Read(const std::string& kind, const Hash128& id)
    {
        // ReadGIData gets no extension: the type of the pointer decides which file is read. Each
        // branch therefore ties an extension to its type, and to the release function that fits
        // it.
        const core::string folder(kFolder);
        if (kind == "iws.neo")
            return ReadAndRelease<Enlighten::InputWorkspace>(folder, id, [](auto* o) { Enlighten::DeleteInputWorkspace(o); });
        if (kind == "vis")
            return ReadAndRelease<void>(folder, id, [](void* o) { Enlighten::FreeVisibilityData(o); });
        if (kind == "rsc.neo")
            return ReadAndRelease<Enlighten::RadSystemCore>(folder, id, [](auto* o) { Enlighten::DeleteRadSystemCore(o); });
        if (kind == "caw")
            return ReadAndRelease<Enlighten::ClusterAlbedoWorkspaceMaterialData>(
                folder, id, [](auto* o) { Enlighten::DeleteClusterAlbedoWorkspaceMaterialData(o); });
        if (kind == "rgb")
            return ReadAndRelease<Geo::GeoRGBXTexture>(folder, id, [](auto* o) { o->Release(); });
        if (kind == "ecm")
            return ReadAndRelease<GITexelIdMap>(folder, id, [](auto* o) { GITexelIdMap::Destroy(o); });
        if (kind == "rpc.neo")
            return ReadAndRelease<Enlighten::RadProbeSetCore>(folder, id, [](auto* o) { Enlighten::DeleteRadProbeSetCore(o); });
        if (kind == "pos")
            return ReadAndRelease<ProbeSetPositions>(folder, id, [](auto* o) { ProbeSetPositions::Destroy(o); });
        // An unknown kind is a mistake in the test, so it is recorded as a failure; a plain false
        // would look like a refused file.
        ADD_FAILURE() << kind;
        return false;
    }

    template <class T, class Release>
    bool ReadAndRelease(const core::string& folder, const Hash128& id, Release release)
    {
        T* object = nullptr;
        const bool read = ReadGIData(object, folder, id);
        // The flag and the pointer must agree, so a failed read may not leave an object behind for
        // the caller to release.
        EXPECT_EQ(read, object != nullptr);
        if (object != nullptr)
            release(object);
        return read;
    }

    static std::string NameOf(const std::string& kind, const Hash128& id)
    {
        return MakeGIDataFileName(id.bytes, kind.c_str()).c_str();
    }
    // Gives the bytes in memory, not those on disk. An unknown name would add an empty entry to
    // the map, so the kind must belong to the identifier: a system kind with a system, rpc.neo or
    // pos with the probe set.
    std::vector<uint8_t>& File(const std::string& kind, const Hash128& id) { return m_Files[NameOf(kind, id)]; }

    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        for (const LogCapture::Entry& entry : m_Log.Entries())
            errors.push_back(entry.message);
        return errors;
    }
};

const char* const kSystemKinds[] = {"iws.neo", "vis", "rsc.neo", "caw", "rgb", "ecm"};

TEST_F(GIDataReaders, EveryKindReadsWhatTheDataWriterWrote)
{
    for (const char* kind : kSystemKinds)
        EXPECT_TRUE(Read(kind, FirstSystem())) << kind;
    EXPECT_TRUE(Read("rpc.neo", ProbeSet()));
    EXPECT_TRUE(Read("pos", ProbeSet()));
    EXPECT_TRUE(m_Log.Entries().empty());

    // Read only tells whether an object came back, so one map, core and position list are read
    // again here to look at their contents.
    GITexelIdMap* map = nullptr;
    ASSERT_TRUE(ReadGIData(map, kFolder, FirstSystem()));
    EXPECT_EQ(16, map->width) << "the albedo render size, twice the system's";
    EXPECT_EQ(8, map->height);
    EXPECT_EQ(0u, map->data[0]);
    // The map is 16 texels wide, so in the first row indices 0 to 7 are the left half and index 8
    // starts the right.
    EXPECT_EQ(0u, map->data[7]);
    EXPECT_EQ(1u, map->data[8]) << "the second chart covers the right half";
    GITexelIdMap::Destroy(map);

    Enlighten::RadSystemCore* core = nullptr;
    ASSERT_TRUE(ReadGIData(core, kFolder, FirstSystem()));
    EXPECT_EQ(0, std::memcmp(core->header.systemId, FirstSystem().bytes, 16)) << "a core begins with its identifier";
    EXPECT_NE(nullptr, core->formFactors);
    EXPECT_EQ(nullptr, core->clusterBounds) << "the runtime reads the core with section selection 4";
    Enlighten::DeleteRadSystemCore(core);

    ProbeSetPositions* positions = nullptr;
    ASSERT_TRUE(ReadGIData(positions, kFolder, ProbeSet()));
    ASSERT_EQ(2u, positions->positions.size());
    EXPECT_EQ(1.0f, positions->positions[1].x);
    ProbeSetPositions::Destroy(positions);
}

// What each damage logs, in order, after "%s" is filled with the file's name relative to the folder.
TEST_F(GIDataReaders, DamagedFilesLogTheKitsTextThenTheReaders)
{
    struct Case
    {
        const char* kind;
        const char* damage;
        std::function<void(std::vector<uint8_t>&)> apply;
        std::vector<std::string> kitReports;
    };
    // Inverting all bits of the first byte changes it whatever its value was.
    auto wrongTag = [](std::vector<uint8_t>& b) { b[0] ^= 0xff; };
    auto otherVersion = [](std::vector<uint8_t>& b) { b[4] += 1; };
    // Three bytes is less than one 4-byte value, so the file stops in the middle of its last
    // element, not at a boundary between two.
    auto endsEarly = [](std::vector<uint8_t>& b) { b.resize(b.size() - 3); };
    // Only the four bytes at offset 8 change, so the stream still begins as before and is refused
    // for its form type.
    auto notAForm = [](std::vector<uint8_t>& b) { std::memcpy(b.data() + 8, "RIFF", 4); };
    // An empty list means the kit stays silent and only the reader's own line is expected, as for
    // another version or a short vis, ecm or pos file.
    const Case cases[] = {
        {"iws.neo", "wrong tag", wrongTag, {"ReadInputWorkspace failed : invalid data format"}},
        {"caw", "wrong tag", wrongTag, {"ReadClusterAlbedoWorkspaceMaterialData failed : invalid data format"}},
        {"rsc.neo", "wrong tag", wrongTag, {"ReadRadSystemCore failed : invalid data format"}},
        {"rpc.neo", "wrong tag", wrongTag, {"ReadRadProbeSetCore failed : invalid data format"}},
        {"iws.neo", "other version", otherVersion, {}},
        {"caw", "other version", otherVersion, {}},
        {"rsc.neo", "other version", otherVersion, {}},
        {"rpc.neo", "other version", otherVersion, {}},
        {"iws.neo", "ends early", endsEarly, {"ReadInputWorkspace failed : corrupt data"}},
        {"rsc.neo", "ends early", endsEarly, {"ReadRadSystemCore failed : corrupt data"}},
        {"rpc.neo", "ends early", endsEarly, {"ReadRadProbeSetCore failed : corrupt data"}},
        {"vis", "ends early", endsEarly, {}},
        {"rgb", "not an RTEX form", notAForm, {"Stream is not a GeoRGBXTexture object"}},
        {"ecm", "ends early", endsEarly, {}},
        {"pos", "ends early", endsEarly, {}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.kind) + ": " + test.damage);
        const Hash128 id = std::string(test.kind).rfind("rpc", 0) == 0 || std::string(test.kind) == "pos" ? ProbeSet() : FirstSystem();
        // A copy is damaged, because the entry in m_Files is what restores the folder at the end
        // of the loop.
        std::vector<uint8_t> bytes = File(test.kind, id);
        test.apply(bytes);
        Replace(NameOf(test.kind, id), bytes);
        m_Log.Clear();
        EXPECT_FALSE(Read(test.kind, id));
        std::vector<std::string> expected = test.kitReports;
        expected.push_back("Failed reading from: '" + NameOf(test.kind, id) + "'.\n");
        // Comparing whole lists fixes the order, the kit's text before the reader's, and also
        // fails on an extra message.
        EXPECT_EQ(expected, Errors());
        Replace(NameOf(test.kind, id), File(test.kind, id));
    }
}

TEST_F(GIDataReaders, AMissingFileIsReportedOnlyByTheOpener)
{
    Replace(NameOf("iws.neo", FirstSystem()), {});
    EXPECT_FALSE(Read("iws.neo", FirstSystem()));
    // The whole list is compared, so a second "Failed reading from" line for the same file would
    // fail the test.
    EXPECT_EQ(std::vector<std::string>{"Failed opening GI file: '00/000102030405060708090a0b0c0d0e0f.iws.neo'.\n"}, Errors());
}

TEST_F(GIDataReaders, EmptyMapsAndPositionsRead)
{
    // A map of 0 x 0 is just its two sizes, 8 bytes, and an empty position list is just its count,
    // 4 bytes.
    const int32_t empty[2] = {0, 0};
    const uint32_t none = 0;
    Replace(NameOf("ecm", FirstSystem()), std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(empty), reinterpret_cast<const uint8_t*>(empty) + 8));
    Replace(NameOf("pos", ProbeSet()), std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&none), reinterpret_cast<const uint8_t*>(&none) + 4));
    GITexelIdMap* map = nullptr;
    ASSERT_TRUE(ReadGIData(map, kFolder, FirstSystem()));
    // The map object itself exists; null texel data is a valid empty result here and not a sign of
    // failure.
    EXPECT_EQ(nullptr, map->data);
    EXPECT_EQ(0, map->width);
    GITexelIdMap::Destroy(map);
    ProbeSetPositions* positions = nullptr;
    ASSERT_TRUE(ReadGIData(positions, kFolder, ProbeSet()));
    EXPECT_TRUE(positions->positions.empty());
    ProbeSetPositions::Destroy(positions);
    EXPECT_TRUE(m_Log.Entries().empty());
}

// Sizes and counts that promise more than the file holds, or that a 32-bit product would turn into a
// small or negative number, fail before anything of their size is allocated.
TEST_F(GIDataReaders, SizesBeyondTheFileAreRefused)
{
    struct Case
    {
        const char* kind;
        std::vector<int32_t> words;
    };
    // In the first case -1 x -1 gives 1, which fits the one word that follows, so only the signs
    // betray it. 65536 x 65536 is 2^32, which wraps to 0 in 32 bits. 46341 x 46341 is 2147488281,
    // just above the largest signed value, and would wrap to -2147479015. A 2 x 2 map needs four
    // words but has three. A count of -1 would be 4294967295 if taken as unsigned.
    const Case cases[] = {
        {"ecm", {-1, -1, 7}},
        {"ecm", {-4, 2}},
        {"ecm", {65536, 65536}},
        {"ecm", {46341, 46341, 1, 2}},
        {"ecm", {2, 2, 1, 2, 3}},
        {"pos", {3, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"pos", {-1}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.kind) + " " + std::to_string(test.words[0]));
        const Hash128 id = std::string(test.kind) == "pos" ? ProbeSet() : FirstSystem();
        const uint8_t* words = reinterpret_cast<const uint8_t*>(test.words.data());
        Replace(NameOf(test.kind, id), std::vector<uint8_t>(words, words + test.words.size() * 4));
        m_Log.Clear();
        EXPECT_FALSE(Read(test.kind, id));
        // The kit adds nothing for these two kinds, so the reader's line is the entire log.
        EXPECT_EQ(std::vector<std::string>{"Failed reading from: '" + NameOf(test.kind, id) + "'.\n"}, Errors());
    }
}
} // namespace
