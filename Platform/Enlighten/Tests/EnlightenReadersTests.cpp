/*
 * Writes small kit files into memory, reads them back whole, cut short or with altered bytes, and
 * checks the object, the reports and the memory used. KitReaders installs a counting allocator and
 * a report handler around each test, so kit objects must be created and released inside the test
 * body. KitFiles lists four formats as pairs of writer and reader, and two damage tests run every
 * entry through the same changes. Offsets in those tests build on one layout: 8 opening bytes, a
 * header, then sections that each begin with a 4-byte number and a 4-byte length.
 */
#include "Platform/Enlighten/EnlightenReaders.h"
#include "Platform/Enlighten/GeoCore.h"
#include "Platform/Enlighten/GeoRGBXTexture.h"
#include "Platform/Enlighten/GeoStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The kit's readers on files its writers make, whole and damaged: each read gives the object or null
// with the kit's own report, and a failed read leaves nothing of the kit's memory in use.

namespace
{
// Counts the kit's live blocks and remembers the largest request.
class CountingAllocator : public Geo::MemoryAllocator
{
public:
    // The largest size is noted even when the heap refuses it, so an oversized request shows up
    // whether or not it succeeded.
    void* Allocate(size_t size, size_t alignment, const char* file, int line, const char* description) override
    {
        void* p = m_Heap.Allocate(size, alignment, file, line, description);
        if (p != nullptr)
            m_Live[p] = size;
        m_Largest = std::max(m_Largest, size);
        return p;
    }
    // erase gives 0 for a pointer that is not live, which also makes a null passed down here a
    // test failure.
    void Free(void* p, const char* file, int line, const char* description) override
    {
        EXPECT_EQ(1u, m_Live.erase(p)) << "freed twice or never allocated";
        m_Heap.Free(p, file, line, description);
    }
    size_t Live() const { return m_Live.size(); }
    size_t Largest() const { return m_Largest; }

private:
    Geo::AnsiAllocator m_Heap;
    std::map<void*, size_t> m_Live;
    size_t m_Largest = 0;
};

// Outside the fixture because the handler captures nothing; it keeps growing until a test or SetUp
// clears it.
std::vector<std::string> s_Reports;

class KitReaders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The allocator goes in ahead of any kit allocation of the test: a block taken from
        // another one would fail the live check when freed here.
        Geo::SetMemoryAllocator(&m_Allocator);
        Geo::SetReportHandler([](Geo::ReportSeverity, const char* message) { s_Reports.push_back(message); });
        s_Reports.clear();
    }
    void TearDown() override
    {
        // Runs after the test body, whose streams and objects are gone by then; the count is taken
        // while the allocator is still installed.
        EXPECT_EQ(0u, m_Allocator.Live()) << "kit memory left in use";
        Geo::SetReportHandler(nullptr);
        Geo::SetMemoryAllocator(nullptr);
    }

    CountingAllocator m_Allocator;
};

// A small system: 3 points in 2 clusters, 2 charts, a 4 x 2 output with 3 form factors.
struct SmallSystem
{
    Enlighten::InputPoint points[3] = {
        {{0, 0, 0}, {0, 1, 0}, 0, 1}, {{1, 0, 0}, {0, 1, 0}, 0, 1}, {{0, 2, 0}, {0, -1, 0}, 1, 2}};
    Enlighten::InputCluster clusters[2] = {{{0.5f, 0, 0}, 2, 0, 2, 0, 0}, {{0, 2, 0}, 2, 2, 1, 1, 0}};
    Enlighten::InputChart charts[2] = {{0, 0, 2, 2}, {2, 0, 2, 2}};
    Enlighten::InputPointTexel texels[3] = {{0.1f, 0.2f, 0, 0}, {0.3f, 0.4f, 0, 0}, {0.5f, 0.6f, 1, 0}};
    Enlighten::ClusterMaterial albedo[2] = {{{0.8f, 0.2f, 0.2f}, 0}, {{0.2f, 0.8f, 0.2f}, 0}};
    Enlighten::ClusterMaterial emission[2] = {{{0, 0, 0}, 0}, {{1, 1, 0.5f}, 0}};
    // One entry per output texel, 4 * 2 = 8; the last is -1, outside the cluster indices 0 and 1.
    int32_t texelClusters[8] = {0, 0, 1, 1, 0, 0, 1, -1};
    Enlighten::ClusterBounds bounds[2] = {{{0, 0, 0}, {1, 0, 0}}, {{0, 2, 0}, {0, 2, 0}}};
    Enlighten::FormFactor formFactors[3] = {{0, 1, 0.25f, 0}, {1, 0, 0.5f, 0}, {1, 1, 0.125f, 0}};
    Enlighten::TexelDirection directions[8] = {};

    // Points into this object's arrays and copies nothing, so the SmallSystem must outlive the
    // workspace; the same holds for Materials and Core.
    Enlighten::InputWorkspace Workspace() { return {{3, 2, 2, 0}, points, clusters, charts, texels}; }
    Enlighten::ClusterAlbedoWorkspaceMaterialData Materials()
    {
        return {{2, 0, {}}, albedo, emission, nullptr};
    }
    Enlighten::RadSystemCore Core()
    {
        Enlighten::RadSystemCore core = {};
        for (int i = 0; i < 16; ++i)
            core.header.systemId[i] = uint8_t(i);
        core.header.outputWidth = 4;
        core.header.outputHeight = 2;
        // The arrays are handed over as bare pointers, so these counts must equal their lengths: 2
        // clusters, 3 form factors, 8 texels.
        core.header.clusterCount = 2;
        core.header.formFactorCount = 3;
        core.header.texelCount = 8;
        core.texelClusters = texelClusters;
        core.clusterBounds = bounds;
        core.formFactors = formFactors;
        core.texelDirections = directions;
        return core;
    }
};

struct SmallProbeSet
{
    Enlighten::SystemIdentifier systems[1] = {{{1, 2, 3}}};
    // First weight and count: probe 0 takes weights 0 and 1, probe 1 takes weight 2, and each
    // probe's share adds up to 1.
    Enlighten::ProbeWeightRange ranges[2] = {{0, 2}, {2, 1}};
    Enlighten::ProbeWeight weights[3] = {{0, 0, 0.5f, 0}, {0, 1, 0.5f, 0}, {0, 1, 1, 0}};
    float validity[2] = {1, 1};
    float visibility[2] = {0.5f, 1};

    Enlighten::RadProbeSetCore Core()
    {
        Enlighten::RadProbeSetCore core = {};
        core.header.probeSetId[0] = 0xa0;
        core.header.probeCount = 2;
        core.header.systemCount = 1;
        core.header.weightCount = 3;
        core.systems = systems;
        core.weightRanges = ranges;
        core.weights = weights;
        core.validity = validity;
        core.environmentVisibility = visibility;
        return core;
    }
};

// Returns a copy, because the stream frees its buffer on leaving. A failed write is recorded but
// does not stop the test.
std::vector<uint8_t> Written(const std::function<bool(Geo::IGeoStream&)>& write)
{
    Geo::GeoMemoryStream stream;
    EXPECT_TRUE(write(stream));
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

// Reads the bytes with the reader; true when an object came back (it is released).
typedef std::function<bool(Geo::IGeoInputStream&)> Reader;

bool ReadsBack(const Reader& read, const std::vector<uint8_t>& bytes)
{
    Geo::GeoMemoryStream stream(bytes.data(), bytes.size());
    return read(stream);
}

struct KitFile
{
    // Also the start of the reader's reports, so it must be the function's exact name.
    const char* name;
    std::function<std::vector<uint8_t>()> write;
    Reader read;
    // Counts the header without the 8 opening bytes: 16 for the input workspace, which puts the
    // first section at byte 24. The count's offset below is measured from the start of the file
    // instead.
    size_t headerSize;
    // Where the header keeps a count of the first section's elements.
    size_t countOffset;
};

std::vector<KitFile> KitFiles()
{
    return {
        {"ReadInputWorkspace",
         []
         {
             // Built inside the lambda, since the workspace points into it and both must live
             // until the write is done.
             SmallSystem s;
             Enlighten::InputWorkspace w = s.Workspace();
             return Written([&](Geo::IGeoStream& o) { return Enlighten::WriteInputWorkspace(w, o); });
         },
         [](Geo::IGeoInputStream& i)
         {
             Enlighten::InputWorkspace* w = Enlighten::ReadInputWorkspace(i);
             // Deletes before looking at the result, so a failed read passes null here; the other
             // readers do the same.
             Enlighten::DeleteInputWorkspace(w);
             return w != nullptr;
         },
         16, 8},
        {"ReadClusterAlbedoWorkspaceMaterialData",
         []
         {
             SmallSystem s;
             auto m = s.Materials();
             return Written([&](Geo::IGeoStream& o)
                            { return Enlighten::WriteClusterAlbedoWorkspaceMaterialData(m, o); });
         },
         [](Geo::IGeoInputStream& i)
         {
             auto* m = Enlighten::ReadClusterAlbedoWorkspaceMaterialData(i);
             Enlighten::DeleteClusterAlbedoWorkspaceMaterialData(m);
             return m != nullptr;
         },
         16, 8},
        {"ReadRadSystemCore",
         []
         {
             SmallSystem s;
             Enlighten::RadSystemCore c = s.Core();
             return Written([&](Geo::IGeoStream& o) { return Enlighten::WriteRadSystemCore(c, o); });
         },
         [](Geo::IGeoInputStream& i)
         {
             Enlighten::RadSystemCore* c =
                 Enlighten::ReadRadSystemCore(i, Enlighten::kCoreSectionFormFactors);
             Enlighten::DeleteRadSystemCore(c);
             return c != nullptr;
         },
         48, 40},
        {"ReadRadProbeSetCore",
         []
         {
             SmallProbeSet p;
             Enlighten::RadProbeSetCore c = p.Core();
             return Written([&](Geo::IGeoStream& o) { return Enlighten::WriteRadProbeSetCore(c, o); });
         },
         [](Geo::IGeoInputStream& i)
         {
             Enlighten::RadProbeSetCore* c = Enlighten::ReadRadProbeSetCore(i);
             Enlighten::DeleteRadProbeSetCore(c);
             return c != nullptr;
         },
         192, 28},
    };
}

TEST_F(KitReaders, WrittenFilesReadBackWithTheirFraming)
{
    SmallSystem s;
    Enlighten::InputWorkspace w = s.Workspace();
    const std::vector<uint8_t> bytes =
        Written([&](Geo::IGeoStream& o) { return Enlighten::WriteInputWorkspace(w, o); });
    // Tag, version 16, the 16-byte header, then four framed sections.
    ASSERT_GE(bytes.size(), 24u + 4 * 8);
    uint32_t opening[2];
    std::memcpy(opening, bytes.data(), 8);
    EXPECT_EQ(0xAD105174u, opening[0]);
    EXPECT_EQ(16u, opening[1]);
    // Nothing else may be in the file: no padding between the sections or at the end.
    EXPECT_EQ(24u + 4 * 8 + sizeof(s.points) + sizeof(s.clusters) + sizeof(s.charts) + sizeof(s.texels), bytes.size());

    Geo::GeoMemoryStream stream(bytes.data(), bytes.size());
    Enlighten::InputWorkspace* read = Enlighten::ReadInputWorkspace(stream);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(3u, read->header.pointCount);
    EXPECT_EQ(0, std::memcmp(s.clusters, read->clusters, sizeof(s.clusters)));
    EXPECT_EQ(0, std::memcmp(s.texels, read->pointTexels, sizeof(s.texels)));
    for (const void* block : {(const void*)read->points, (const void*)read->clusters, (const void*)read->charts})
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 16);
    Enlighten::DeleteInputWorkspace(read);
    EXPECT_TRUE(s_Reports.empty());
}

// Section selection 4 keeps the texel clusters and the form factors and seeks over the other two.
TEST_F(KitReaders, TheCoreReadsOnlyTheSelectedSections)
{
    SmallSystem s;
    Enlighten::RadSystemCore core = s.Core();
    const std::vector<uint8_t> bytes =
        Written([&](Geo::IGeoStream& o) { return Enlighten::WriteRadSystemCore(core, o); });
    Geo::GeoMemoryStream stream(bytes.data(), bytes.size());
    Enlighten::RadSystemCore* read = Enlighten::ReadRadSystemCore(stream, 4);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0, std::memcmp(core.header.systemId, read->header.systemId, 16));
    EXPECT_EQ(0, std::memcmp(s.texelClusters, read->texelClusters, sizeof(s.texelClusters)));
    EXPECT_EQ(0, std::memcmp(s.formFactors, read->formFactors, sizeof(s.formFactors)));
    EXPECT_EQ(nullptr, read->clusterBounds);
    EXPECT_EQ(nullptr, read->texelDirections);
    // Even the unselected sections are passed over, so data that followed the core in the same
    // stream could be read next.
    EXPECT_EQ(bytes.size(), stream.GetPosition());
    Enlighten::DeleteRadSystemCore(read);
}

TEST_F(KitReaders, DamagedFilesFailWithTheKitsTexts)
{
    for (const KitFile& file : KitFiles())
    {
        SCOPED_TRACE(file.name);
        const std::vector<uint8_t> whole = file.write();
        ASSERT_TRUE(ReadsBack(file.read, whole));

        std::vector<uint8_t> tag = whole;
        tag[0] ^= 1;
        s_Reports.clear();
        EXPECT_FALSE(ReadsBack(file.read, tag));
        EXPECT_EQ(std::vector<std::string>{std::string(file.name) + " failed : invalid data format"}, s_Reports);

        // Another version is refused without a report of the kit's.
        std::vector<uint8_t> version = whole;
        // Raises the low byte of the version, so 16 becomes 17 in the input workspace.
        version[4] += 1;
        s_Reports.clear();
        EXPECT_FALSE(ReadsBack(file.read, version));
        EXPECT_TRUE(s_Reports.empty());

        // Ending anywhere: in the header, in a section's framing or in its bytes.
        for (size_t length : {size_t(6), 8 + file.headerSize - 1, 8 + file.headerSize + 3, whole.size() - 1})
        {
            // For the input workspace the lengths are 6, inside the version; 23, one short of the
            // header's end; 27, inside the first section's number; and one byte short of the
            // whole.
            SCOPED_TRACE(length);
            s_Reports.clear();
            EXPECT_FALSE(ReadsBack(file.read, std::vector<uint8_t>(whole.begin(), whole.begin() + long(length))));
            // Comparing the whole list also demands exactly one report per failed read.
            EXPECT_EQ(std::vector<std::string>{std::string(file.name) + " failed : corrupt data"}, s_Reports);
        }
    }
}

// A section length or a header count that promises more than the file holds fails before the kit
// allocates a block of that size.
TEST_F(KitReaders, LengthsAndCountsAreCheckedAgainstTheBytesLeft)
{
    for (const KitFile& file : KitFiles())
    {
        SCOPED_TRACE(file.name);
        const std::vector<uint8_t> whole = file.write();
        const size_t firstSection = 8 + file.headerSize;
        struct Damage
        {
            const char* what;
            size_t offset;
            uint32_t value;
        };
        // The first damage hits a header count, the next two the section's length, the last its
        // number. 0x80000000 is the lowest value when taken as a signed 32-bit number; 0x7ffffff0
        // is still positive, so a test for negative lengths alone would let it through.
        const Damage damages[] = {
            {"count in the header", file.countOffset, 0x40000000u},
            {"negative section length", firstSection + 4, 0x80000000u},
            {"section length beyond the file", firstSection + 4, 0x7ffffff0u},
            {"section out of order", firstSection, 3u},
        };
        for (const Damage& damage : damages)
        {
            SCOPED_TRACE(damage.what);
            std::vector<uint8_t> bytes = whole;
            if (damage.offset == firstSection)
                bytes[firstSection] = uint8_t(damage.value);
            else
                std::memcpy(&bytes[damage.offset], &damage.value, 4);
            s_Reports.clear();
            EXPECT_FALSE(ReadsBack(file.read, bytes));
            EXPECT_EQ(std::vector<std::string>{std::string(file.name) + " failed : corrupt data"}, s_Reports);
            // The largest request is never reset, so the bound covers every file and damage so
            // far, writing included. These files are small enough for their undamaged reads and
            // writes to stay under it.
            EXPECT_LT(m_Allocator.Largest(), 4096u);
        }
    }
}

TEST_F(KitReaders, VisibilityDataIsOneAlignedBlockOfItsBytes)
{
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    const std::vector<uint8_t> file =
        Written([&](Geo::IGeoStream& o) { return Enlighten::WriteVisibilityData(bytes, 5, o); });
    Geo::GeoMemoryStream stream(file.data(), file.size());
    void* visibility = Enlighten::ReadVisibilityData(stream);
    ASSERT_NE(nullptr, visibility);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(Enlighten::GetVisibilityDataBytes(visibility)) % 16);
    EXPECT_EQ(5u, Enlighten::GetVisibilityDataSize(visibility));
    EXPECT_EQ(0, std::memcmp(bytes, Enlighten::GetVisibilityDataBytes(visibility), 5));
    Enlighten::FreeVisibilityData(visibility);

    // One byte short; a length of 0x7fffffff with a single byte behind it; and a length of
    // 0x80000000, negative when signed, with nothing behind it.
    for (const std::vector<uint8_t>& damaged : {std::vector<uint8_t>(file.begin(), file.end() - 1),
                                                std::vector<uint8_t>{0xff, 0xff, 0xff, 0x7f, 1}, std::vector<uint8_t>{0, 0, 0, 0x80}})
    {
        Geo::GeoMemoryStream in(damaged.data(), damaged.size());
        EXPECT_EQ(nullptr, Enlighten::ReadVisibilityData(in));
    }
    EXPECT_LT(m_Allocator.Largest(), 4096u);
}

TEST_F(KitReaders, RGBXTexturesRoundTripAndRefuseOtherStreams)
{
    Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
    ASSERT_TRUE(texture->Resize(3, 2));
    // Every texel differs, so index 5, the last of 3 by 2, shows whether the whole block came
    // through in order.
    for (uint32_t i = 0; i < 6; ++i)
        texture->GetTexels()[i] = 0xff000000u | i;
    const std::vector<uint8_t> file = Written([&](Geo::IGeoStream& o) { return texture->Save(o); });
    texture->Release();
    EXPECT_EQ(0, std::memcmp(file.data(), "FORM", 4));
    // Bytes 4 to 7 hold the form's length, which puts the type at 8.
    EXPECT_EQ(0, std::memcmp(file.data() + 8, "RTEX", 4));

    Geo::GeoRGBXTexture* read = Geo::GeoRGBXTexture::Create();
    Geo::GeoMemoryStream stream(file.data(), file.size());
    ASSERT_TRUE(read->Load(stream));
    EXPECT_EQ(3, read->GetWidth());
    EXPECT_EQ(2, read->GetHeight());
    EXPECT_EQ(0xff000005u, read->GetTexels()[5]);

    std::vector<uint8_t> notTexture = file;
    // Turns the type into XTEX while the FORM chunk around it stays valid.
    notTexture[8] = 'X';
    Geo::GeoMemoryStream other(notTexture.data(), notTexture.size());
    EXPECT_FALSE(read->Load(other));
    EXPECT_EQ(std::vector<std::string>{"Stream is not a GeoRGBXTexture object"}, s_Reports);
    EXPECT_EQ(0, read->GetWidth()) << "a failed load leaves the texture empty";

    // A body whose size promises more texels than the file holds, and one that ends early.
    std::vector<uint8_t> huge = file;
    const int32_t side = 0x7fff;
    // The form's head and type take 12 bytes, the VERS chunk 12 and the BODY head 8, so the width
    // is at byte 32 and the height at 36.
    std::memcpy(&huge[12 + 12 + 8], &side, 4);
    std::memcpy(&huge[12 + 12 + 8 + 4], &side, 4);
    // The first is refused because 32767 * 32767 * 4 = 4294705156 bytes do not match the body's
    // length of 40, before anything is allocated. In the second all lengths agree, and the look
    // ahead fails as only 22 of the 24 texel bytes are there.
    for (const std::vector<uint8_t>& damaged : {huge, std::vector<uint8_t>(file.begin(), file.end() - 2)})
    {
        Geo::GeoMemoryStream in(damaged.data(), damaged.size());
        EXPECT_FALSE(read->Load(in));
    }
    EXPECT_LT(m_Allocator.Largest(), 4096u);
    read->Release();
}
} // namespace
