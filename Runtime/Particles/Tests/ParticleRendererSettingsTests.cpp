/*
 * Covers how renderer settings are stored and how draw keys are sorted. The settings go through
 * the direct, byte-swapped, type-tree and remap back ends; older layouts are then written by a
 * separate type and read through a tree built from it, so that the version conversions run. The
 * sorting tests pass SortParticleKeys a comparator that counts its calls, and tell insertion sort
 * from heap sort by that count and by the order of equal keys.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Particles/Rendering/ParticleRendererSettings.h"
#include "Runtime/Particles/Rendering/SortParticleKeys.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{
// Gives the bare settings a serialized type name so that they can be the root of a transfer.
// Transfer forwards straight to them, which keeps their fields direct children of the root, as in
// OldRendererSettings.
struct RendererSettingsHolder
{
    DECLARE_SERIALIZE_TYPE("ParticleSystemRenderer")
    ParticleRendererSettings settings;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        settings.Transfer(transfer);
    }
};

std::vector<uint8_t> ListOf(const ParticleRendererSettings& s)
{
    std::vector<uint8_t> codes;
    for (int i = 0; i < kParticleStreamListRoom && s.m_VertexStreams[i] != kParticleStreamListEnd; ++i)
        codes.push_back(s.m_VertexStreams[i]);
    return codes;
}

// The layouts of versions 1 to 3: a stream bit mask up to 2, optionally left out.
struct OldRendererSettings
{
    DECLARE_SERIALIZE_TYPE("ParticleSystemRenderer")
    int version = 3;
    uint16_t m_RenderMode = 0;
    int32_t m_RenderAlignment = 0;
    Vector3f m_Pivot{0, 0, 0};
    bool m_UseCustomVertexStreams = false;
    bool writeMask = true;
    int32_t m_VertexStreamMask = 27;
    std::vector<uint8_t> streams{0, 1, 3, 4};

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version is a run-time value, so one type can write any layout from 1 to 4. Writing
        // the bytes and building the tree both come through here and must take the same branches,
        // or the tree would not describe the bytes.
        transfer.SetVersion(version);
        TRANSFER(m_RenderMode);
        TRANSFER(m_RenderAlignment);
        TRANSFER(m_Pivot);
        if (version >= 2)
            TRANSFER(m_UseCustomVertexStreams);
        transfer.Align();
        // With writeMask off the field is missing from the tree as well as from the bytes, so the
        // reader has to manage without it.
        if (version <= 2 && writeMask)
            TRANSFER(m_VertexStreamMask);
        if (version >= 3)
        {
            dynamic_array<uint8_t> codes(kMemParticles);
            for (uint8_t c : streams)
                codes.push_back(c);
            transfer.Transfer(codes, "m_VertexStreams");
            transfer.Align();
        }
    }
};

// Stores the old layout and reads it back into settings that begin as start. What the tree does
// not name keeps its start value, so a test can tell a field left alone from one that was read.
ParticleRendererSettings ReadOld(OldRendererSettings& old, ParticleRendererSettings start = {})
{
    dynamic_array<uint8_t> bytes = WriteToBytes(old);
    TypeTree tree;
    BuildTree(old, tree);
    RendererSettingsHolder holder;
    holder.settings = start;
    ReadByTree(tree, bytes, holder);
    return holder.settings;
}
} // namespace

TEST(ParticleRendererSettings, EveryBackEndKeepsEveryField)
{
    RendererSettingsHolder written;
    ParticleRendererSettings& s = written.settings;
    s.m_RenderMode = kParticleRenderStretch;
    s.m_SortMode = kParticleSortYoungestInFront;
    s.m_MinParticleSize = 0.1f;
    s.m_MaxParticleSize = 0.9f;
    s.m_CameraVelocityScale = 2;
    s.m_VelocityScale = 3;
    s.m_LengthScale = 4;
    s.m_SortingFudge = 5;
    s.m_NormalDirection = 0.25f;
    s.m_RenderAlignment = kParticleAlignFacing;
    s.m_Pivot = Vector3f(1, 2, 3);
    s.m_UseCustomVertexStreams = true;
    const uint8_t codes[] = {0, 3, 26, 14, 8};
    // The whole array gets the end mark first because memcpy sets just five codes and no mark;
    // without it, leftovers after them could be taken as part of the list.
    std::memset(s.m_VertexStreams, kParticleStreamListEnd, sizeof(s.m_VertexStreams));
    std::memcpy(s.m_VertexStreams, codes, sizeof(codes));
    s.m_Mesh.SetInstanceID(11);
    s.m_Mesh1.SetInstanceID(12);
    s.m_Mesh2.SetInstanceID(13);
    s.m_Mesh3.SetInstanceID(14);
    s.m_MaskInteraction = 2;

    TypeTree tree;
    BuildTree(written, tree);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 4);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().Children(); child; child = child.Next())
    {
        names.push_back(child.Name());
        if (names.back() == "m_Pivot")
            EXPECT_NE(child.GetNode().m_MetaFlag & kMetaCompactValue, 0u);
        if (names.back() == "m_UseCustomVertexStreams")
            EXPECT_NE(child.GetNode().m_MetaFlag & 0x800000u, 0u);
    }
    EXPECT_EQ(names, (std::vector<std::string>{
                         "m_RenderMode", "m_SortMode", "m_MinParticleSize", "m_MaxParticleSize",
                         "m_CameraVelocityScale", "m_VelocityScale", "m_LengthScale", "m_SortingFudge",
                         "m_NormalDirection", "m_RenderAlignment", "m_Pivot", "m_UseCustomVertexStreams",
                         "m_VertexStreams", "m_Mesh", "m_Mesh1", "m_Mesh2", "m_Mesh3", "m_MaskInteraction"}));

    dynamic_array<uint8_t> bytes = WriteToBytes(written);
    dynamic_array<uint8_t> swapped = bytes;
    // Swaps the copy in place, guided by the tree. A result equal to the size means the walk
    // reached the end of the data, so tree and bytes agree in length.
    ASSERT_EQ(swapped.size(), SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size()));
    RendererSettingsHolder native, fromSwapped, byTree;
    EXPECT_EQ(bytes.size(), ReadFromBytes<false>(bytes, native));
    EXPECT_EQ(bytes.size(), ReadFromBytes<true>(swapped, fromSwapped));
    ReadByTree(tree, bytes, byTree);
    for (RendererSettingsHolder* read : {&native, &fromSwapped, &byTree})
    {
        const ParticleRendererSettings& r = read->settings;
        EXPECT_EQ(r.m_RenderMode, kParticleRenderStretch);
        EXPECT_EQ(r.m_SortMode, kParticleSortYoungestInFront);
        EXPECT_EQ(r.m_MinParticleSize, 0.1f);
        EXPECT_EQ(r.m_MaxParticleSize, 0.9f);
        EXPECT_EQ(r.m_CameraVelocityScale, 2.0f);
        EXPECT_EQ(r.m_VelocityScale, 3.0f);
        EXPECT_EQ(r.m_LengthScale, 4.0f);
        EXPECT_EQ(r.m_SortingFudge, 5.0f);
        EXPECT_EQ(r.m_NormalDirection, 0.25f);
        EXPECT_EQ(r.m_RenderAlignment, kParticleAlignFacing);
        EXPECT_EQ(r.m_Pivot.x, 1.0f);
        EXPECT_EQ(r.m_Pivot.z, 3.0f);
        EXPECT_TRUE(r.m_UseCustomVertexStreams);
        EXPECT_EQ(ListOf(r), std::vector<uint8_t>(codes, codes + sizeof(codes)));
        EXPECT_EQ(r.m_Mesh.GetInstanceID(), 11);
        EXPECT_EQ(r.m_Mesh3.GetInstanceID(), 14);
        EXPECT_EQ(r.m_MaskInteraction, 2);
        // Stretch is not the default mode, so the read forces a rebuild of the active list.
        EXPECT_FALSE(r.m_StreamRebuildMark);
    }

    // The remap back end visits the four meshes.
    struct Remapper : GenerateIDFunctor
    {
        std::vector<int> seen;
        int32_t GenerateInstanceID(int32_t id, uint32_t) override
        {
            seen.push_back(id);
            return id + 100;
        }
    } remapper;
    ReferenceRemapTransfer remap(0, &remapper, true);
    // This comes last because the remap writes the new IDs into written itself: 13 becomes 113.
    written.Transfer(remap);
    EXPECT_EQ(remapper.seen, (std::vector<int>{11, 12, 13, 14}));
    EXPECT_EQ(s.m_Mesh2.GetInstanceID(), 113);
}

TEST(ParticleRendererSettings, StoredStreamListsOfEveryLength)
{
    // An empty stored list stays empty; a list over the room keeps its first 45 codes and says so.
    for (size_t count : {size_t(0), size_t(45), size_t(60)})
    {
        SCOPED_TRACE(count);
        OldRendererSettings stored;
        stored.version = 4;
        stored.streams.assign(count, kParticleStreamSizeX);
        ParticleRendererSettings read = ReadOld(stored);
        EXPECT_EQ(ListOf(read).size(), std::min<size_t>(count, 45));
        EXPECT_EQ(read.m_VertexStreams[45], kParticleStreamListEnd);
        EXPECT_EQ(read.GetDroppedStreamCount(), count > 45 ? static_cast<int>(count - 45) : 0);
        // Capture starts after the read, so the entry count covers the two reports only.
        LogCapture log;
        read.ReportDroppedStreams("Sparks", 7);
        EXPECT_EQ(
            log.Contains("ParticleSystemRenderer \"Sparks\": the stored vertex stream list holds 60 codes; "
                         "the 15 beyond the first 45 are dropped."),
            count == 60);
        read.ReportDroppedStreams("Sparks", 7);
        EXPECT_EQ(log.Entries().size(), count == 60 ? 1u : 0u) << "reported once";
    }
}

TEST(ParticleRendererSettings, OlderVersionsAreConverted)
{
    // Each row is one stored layout and what reading it must give. The two stretch rows differ in
    // nothing but the version: the pivot's 0.2 is halved to 0.1 from version 3 and kept from
    // version 4.
    struct Case
    {
        const char* name;
        int version;
        uint16_t renderMode;
        bool writeMask;
        int32_t mask;
        bool storedCustom;
        // One mask bit can give several codes: bit 4 gives 4 and 5, bit 5 gives 5, 8 and 9, so
        // 0x30 becomes 4, 5, 5, 8, 9. A version 2 layout without a mask ends up with the list of
        // mask 27. Version 3 and 4 lists are taken as stored.
        std::vector<uint8_t> expectStreams;
        // Version 1 has no stored flag, so it follows from the mask: 27 leaves it false, 0x41
        // makes it true. Later versions keep the stored flag.
        bool expectCustom;
        int32_t expectAlignment;
        float expectPivotX;
    } cases[] = {
        {"mesh mode aligns locally", 3, kParticleRenderMesh, true, 27, false, {0, 1, 3, 4}, false, 2, 0.2f},
        {"stretched pivot halves", 3, kParticleRenderStretch, true, 27, false, {0, 1, 3, 4}, false, 0, 0.1f},
        {"version 2 without a mask", 2, 0, false, 0, false, {0, 1, 3, 4, 5}, false, 0, 0.2f},
        {"version 2 mask 0x30", 2, 0, true, 0x30, false, {4, 5, 5, 8, 9}, false, 0, 0.2f},
        {"version 2 keeps the flag", 2, 0, true, 0x30, true, {4, 5, 5, 8, 9}, true, 0, 0.2f},
        {"version 1 mask 27 keeps", 1, 0, true, 27, false, {0, 1, 3, 4, 5}, false, 0, 0.2f},
        {"version 1 other mask", 1, 0, true, 0x41, false, {0, 10, 11}, true, 0, 0.2f},
        {"version 4 unchanged", 4, kParticleRenderStretch, true, 27, false, {0, 1, 3, 4}, false, 0, 0.2f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OldRendererSettings old;
        old.version = c.version;
        old.m_RenderMode = c.renderMode;
        // y is twice x, so one expected number checks both: a halved pivot reads 0.1 and 0.2.
        old.m_Pivot = Vector3f(0.2f, 0.4f, 0);
        old.writeMask = c.writeMask;
        old.m_VertexStreamMask = c.mask;
        old.m_UseCustomVertexStreams = c.storedCustom;
        ParticleRendererSettings read = ReadOld(old);
        EXPECT_EQ(ListOf(read), c.expectStreams);
        EXPECT_EQ(read.m_UseCustomVertexStreams, c.expectCustom);
        EXPECT_EQ(read.m_RenderAlignment, c.expectAlignment);
        EXPECT_FLOAT_EQ(read.m_Pivot.x, c.expectPivotX);
        EXPECT_FLOAT_EQ(read.m_Pivot.y, 2 * c.expectPivotX);
        EXPECT_EQ(read.m_MaskInteraction, 0);
    }

    // Absent fields keep their values; an unchanged render mode leaves the rebuild mark.
    ParticleRendererSettings start;
    // OldRendererSettings never writes this field, so the 1 set here must survive the read.
    start.m_MaskInteraction = 1;
    OldRendererSettings old;
    ParticleRendererSettings read = ReadOld(old, start);
    EXPECT_EQ(read.m_MaskInteraction, 1);
    EXPECT_TRUE(read.m_StreamRebuildMark);
    // A stored mode that differs from start's makes the read set the mark anew, so the custom flag
    // is turned on here to bring the mark from true to false.
    old.m_RenderMode = kParticleRenderMesh;
    start.m_UseCustomVertexStreams = true;
    old.m_UseCustomVertexStreams = true;
    read = ReadOld(old, start);
    EXPECT_FALSE(read.m_StreamRebuildMark) << "opposite of the custom flag";
}

TEST(ParticleRendererSettings, MaskTable)
{
    uint8_t list[kParticleStreamListRoom];
    // 0x3FFF sets bits 0 to 13 and brings out the codes of all fourteen in order, 23 in total.
    // Code 5 shows twice because bits 4 and 5 both add it; duplicates are kept.
    ParticleRendererSettings::StreamListFromMask(0x3FFF, list);
    const std::vector<uint8_t> full(list,
                                    std::find(list, list + kParticleStreamListRoom, kParticleStreamListEnd));
    EXPECT_EQ(full, (std::vector<uint8_t>{0,  1,  2,  3,  4,  5,  5,  8,  9,  10, 11, 14,
                                          12, 16, 15, 19, 31, 21, 22, 34, 38, 25, 27}));
    ParticleRendererSettings::StreamListFromMask(0, list);
    EXPECT_EQ(list[0], kParticleStreamListEnd);
}

namespace
{
// index holds the position before sorting, which lets a test see lost records and whether equal
// keys changed places.
struct SortRecord
{
    uint32_t index;
    float key;
};

// The counter is reached through a pointer so that copies of the comparator made inside the sort
// all add to the same count.
struct CountingLess
{
    int* comparisons;
    bool operator()(const SortRecord& a, const SortRecord& b) const
    {
        ++*comparisons;
        return a.key < b.key;
    }
};

// The seed makes the data repeatable, as the standard fixes mt19937's output. With distinctKeys 3
// the keys are 0, 1 and 2, which gives many ties.
std::vector<SortRecord> Records(size_t count, uint32_t seed, int distinctKeys)
{
    std::mt19937 rng(seed);
    std::vector<SortRecord> r(count);
    for (size_t i = 0; i < count; ++i)
        r[i] = {static_cast<uint32_t>(i), static_cast<float>(rng() % distinctKeys)};
    return r;
}
} // namespace

TEST(SortParticleKeys, SortsEverySizeAndBudget)
{
    // The sizes sit on both sides of the switches tested further down: 31 and 32 for insertion
    // sort, 65 and 66 for the choice of pivot.
    for (size_t count : {size_t(0), size_t(1), size_t(31), size_t(32), size_t(65), size_t(66), size_t(1000)})
        for (std::ptrdiff_t budget :
             {std::ptrdiff_t(0), std::ptrdiff_t(1), static_cast<std::ptrdiff_t>(count)})
            for (int distinct : {3, 1000000})
            {
                SCOPED_TRACE(testing::Message() << count << " " << budget << " " << distinct);
                std::vector<SortRecord> r = Records(count, static_cast<uint32_t>(count + budget), distinct);
                int comparisons = 0;
                SortParticleKeys(r.data(), r.data() + r.size(), budget, CountingLess{&comparisons});
                EXPECT_TRUE(std::is_sorted(r.begin(), r.end(),
                                           [](const SortRecord& a, const SortRecord& b)
                                           { return a.key < b.key; }));
                // Order alone would pass if a record were overwritten by a copy of its neighbour.
                // There are count records for count slots, so every slot set means that none was
                // lost or doubled.
                std::vector<bool> seen(count);
                for (const SortRecord& x : r)
                    seen[x.index] = true;
                EXPECT_EQ(std::count(seen.begin(), seen.end(), true), static_cast<long>(count));
            }
}

TEST(SortParticleKeys, ChoosesTheAlgorithmByRangeAndBudget)
{
    // 31 sorted records take an insertion pass of 30 comparisons whatever the budget; insertion keeps
    // equal records in order.
    std::vector<SortRecord> r(31);
    for (uint32_t i = 0; i < 31; ++i)
        r[i] = {i, static_cast<float>(i / 4)};
    int comparisons = 0;
    SortParticleKeys(r.data(), r.data() + r.size(), 0, CountingLess{&comparisons});
    // One comparison for each record after the first, as i / 4 makes keys that are already sorted,
    // in groups of up to four ties.
    EXPECT_EQ(comparisons, 30);
    for (uint32_t i = 0; i < 31; ++i)
        EXPECT_EQ(r[i].index, i);

    // 32 records at budget 0 are heap-sorted: equal keys leave their order.
    r.resize(32);
    for (uint32_t i = 0; i < 32; ++i)
        r[i] = {i, 1.0f};
    comparisons = 0;
    SortParticleKeys(r.data(), r.data() + r.size(), 0, CountingLess{&comparisons});
    // An insertion pass over 32 equal keys would stop at 31 comparisons, so a higher count
    // together with a moved record rules it out.
    EXPECT_GT(comparisons, 31);
    bool moved = false;
    for (uint32_t i = 0; i < 32; ++i)
        moved = moved || r[i].index != i;
    EXPECT_TRUE(moved);

    // The pivot: median of three up to 65 records, median of three medians above.
    int unused = 0;
    CountingLess less{&unused};
    for (size_t count : {size_t(65), size_t(66)})
    {
        SCOPED_TRACE(count);
        std::vector<SortRecord> keys(count);
        for (size_t i = 0; i < count; ++i)
            keys[i] = {static_cast<uint32_t>(i), 50.0f};
        // First, middle and last give 10, 20, 30; the ninther's groups give 1, 2, 3.
        const size_t step = count / 8, middle = count / 2, back = count - 1;
        // For 66 records step is 8, middle 33 and back 65. The groups are at 0, 8, 16, at 25, 33,
        // 41 and at 49, 57, 65; their medians 1, 2 and 3 give 2. For 65 records the plain median
        // of 10, 20 and 30 is 20.
        keys[0].key = 10;
        keys[middle].key = 20;
        keys[back].key = 30;
        keys[step].key = 1;
        keys[2 * step].key = 1;
        keys[middle - step].key = 2;
        keys[middle + step].key = 2;
        keys[back - step].key = 3;
        keys[back - 2 * step].key = 3;
        const SortRecord* pivot = particle_sort_detail::ChoosePivot(keys.data(), keys.data() + count, less);
        EXPECT_EQ(pivot->key, count > 65 ? 2.0f : 20.0f);
    }
}
