/*
 * Feeds hand-made byte streams to the serialization readers and checks both the values read and
 * the bytes written back, for blob arrays, string tables, behaviour indices and reference lists.
 * Small local records supply the Transfer method that the direct reader, the tree-driven reader
 * and the writer drive. A TypeTree built from the record describes the stream and also guides the
 * byte swapping of a copy, so one stream serves native and swapped input. Blob arrays take their
 * memory from a ChainedAllocator handed to the read, which has to stay alive while the record is
 * used. The other records are read with a null allocator.
 */
#include "Runtime/Animation/Kinevra/Memory/ChainedAllocator.h"
#include "Runtime/Animation/Kinevra/Transfer/StateMachineBehaviourVectorDescription.h"
#include "Runtime/Animation/Tests/KinevraTestRecords.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace kinevra;
using namespace kinevra_test;

namespace
{
// A record holding one blob array, as the animation constants hold theirs.
template <typename T>
struct OneBlobArray
{
    static const char* GetTypeString() { return "OneBlobArray"; }
    // The count and the pointer change together: an empty or failed read leaves zero here and a
    // null pointer below.
    uint32_t m_Count = 0;
    OffsetPtr<T> m_Values;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The wrapper ties pointer, count and allocator together, so one transferred field fills
        // both members. The count is not transferred on its own; it is the leading word of the
        // array in the stream.
        OffsetPtrArray<T> values(m_Values, m_Count, GetTransferAllocator(transfer));
        transfer.Transfer(values, "m_Values");
    }
};

// Lays the words out in the host's byte order, which is what the non-swapping readers expect.
// Bytes({2, 7}) gives eight bytes, a count of two followed by the first element's word.
std::vector<uint8_t> Bytes(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes;
    for (uint32_t word : words)
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&word), reinterpret_cast<const uint8_t*>(&word) + 4);
    return bytes;
}

// Copies the representation rather than converting the value: Bits(1.5f) is 0x3FC00000, not 1. The
// memcpy avoids reading a float through an integer pointer, which the language does not allow.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Exact comparison is right here because the values are copied from the stream and never computed.
// For float3 the fourth component is left out, since the stream does not hold it; a separate test
// below checks it.
template <typename T>
bool SameValue(const T& a, const T& b)
{
    if constexpr (std::is_same_v<T, float3>)
        return a.x == b.x && a.y == b.y && a.z == b.z;
    else if constexpr (std::is_same_v<T, float4>)
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    else if constexpr (std::is_same_v<T, Vector2f>)
        return a.x == b.x && a.y == b.y;
    else
        return a == b;
}

// Reads the hand-made stream in every back end, checks the values, and that writing gives the stream back.
template <typename T>
void CheckBlobArray(const char* what, const std::vector<T>& values, const std::vector<uint8_t>& stream)
{
    SCOPED_TRACE(what);
    TypeTree tree;
    BuildDefaultTree<OneBlobArray<T>>(tree);
    // The pointer and count must appear in the tree as an ordinary vector, with no extra node for
    // the count in front of it.
    EXPECT_STREQ(tree.Root().Children().Type(), "vector");
    dynamic_array<uint8_t> swapped(kMemSerialization);
    swapped.assign(stream.data(), stream.data() + stream.size());
    // Swapping needs the tree because element widths differ. In the bool stream the four count
    // bytes are reversed while the three single-byte values stay put; reversing every four bytes
    // blindly would run past its seven bytes.
    SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size());
    // Paths 0 and 1 are the direct reader on native and swapped bytes; paths 2 and 3 are the
    // tree-driven reader on the same pair.
    for (int path = 0; path < 4; ++path)
    {
        SCOPED_TRACE(path);
        // A new allocator for each path keeps the reads independent. It is declared before the
        // record because the elements live in its memory until the write below has finished.
        memory::ChainedAllocator allocator(kMemAnimation);
        OneBlobArray<T> read;
        bool ok = false;
        switch (path)
        {
        case 0: ok = ReadStreamed<false>(stream.data(), stream.size(), read, &allocator); break;
        case 1: ok = ReadStreamed<true>(swapped.data(), swapped.size(), read, &allocator); break;
        case 2: ok = ReadByStoredTree(tree, stream.data(), stream.size(), read, &allocator); break;
        default: ok = ReadByStoredTree(tree, swapped.data(), swapped.size(), read, &allocator, true); break;
        }
        ASSERT_TRUE(ok);
        // This has to stop the test on a mismatch: the loop below indexes the array by the
        // expected count and would otherwise read past a shorter one.
        ASSERT_EQ(read.m_Count, values.size());
        EXPECT_EQ(read.m_Values.IsNull(), values.empty());
        // Elements are placed in raw allocator memory, so their alignment is not a given. An empty
        // array has no address to check.
        if (!values.empty())
            EXPECT_EQ(reinterpret_cast<uintptr_t>(read.m_Values.Get()) % alignof(T), 0u);
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_TRUE(SameValue(read.m_Values[i], values[i])) << i;
        // The writer produces native order even when the record came from swapped bytes, so the
        // result is compared with the original stream on all four paths.
        const dynamic_array<uint8_t> written = WriteStreamed(read, &allocator);
        // The sizes must agree before memcmp, which reads as many bytes from the written data as
        // the stream has.
        ASSERT_EQ(written.size(), stream.size());
        EXPECT_EQ(std::memcmp(written.data(), stream.data(), stream.size()), 0);
    }
}
} // namespace

// The first word of each stream is the element count, and the rest are the elements without gaps.
// The signed case relies on two's complement, where -2 is stored as 0xFFFFFFFE.
TEST(KinevraBlobArrayTransfer, EveryElementTypeFromHandMadeBytes)
{
    // An empty array is just its zero count, four bytes in all, and must read back as a null
    // pointer.
    CheckBlobArray<uint32_t>("empty", {}, Bytes({0}));
    CheckBlobArray<uint32_t>("unsigned", {1, 0xFFFFFFFFu}, Bytes({2, 1, 0xFFFFFFFFu}));
    CheckBlobArray<int32_t>("signed", {-2, 3, 0}, Bytes({3, 0xFFFFFFFEu, 3, 0}));
    CheckBlobArray<float>("float", {1.5f}, Bytes({1, Bits(1.5f)}));
    // Bools take one byte each, so this stream is 4 + 3 = 7 bytes. The size check on the written
    // data also proves that no padding follows them.
    std::vector<uint8_t> bools = Bytes({3});
    bools.insert(bools.end(), {1, 0, 1});
    CheckBlobArray<bool>("bool", {true, false, true}, bools);
    CheckBlobArray<Vector2f>("Vector2f", {Vector2f(1, -1)}, Bytes({1, Bits(1), Bits(-1)}));
    CheckBlobArray<float4>("float4", {float4(1, 2, 3, 4)}, Bytes({1, Bits(1), Bits(2), Bits(3), Bits(4)}));
    // Two float3 take 4 + 24 bytes in the stream.
    CheckBlobArray<float3>("float3", {float3(1, 2, 3), float3(4, 5, 6)},
                           Bytes({2, Bits(1), Bits(2), Bits(3), Bits(4), Bits(5), Bits(6)}));
}

// A float3 takes 12 bytes in the stream but 16 in memory, so the elements cannot be copied as one
// block. Such a copy would put the fourth float, 4, into the first element's w and shift
// everything after it.
TEST(KinevraBlobArrayTransfer, Float3SlotsAreSixteenBytesWithAZeroFourthComponent)
{
    const std::vector<uint8_t> stream = Bytes({2, Bits(1), Bits(2), Bits(3), Bits(4), Bits(5), Bits(6)});
    memory::ChainedAllocator allocator(kMemAnimation);
    OneBlobArray<float3> read;
    ASSERT_TRUE(ReadStreamed<false>(stream.data(), stream.size(), read, &allocator));
    const uint8_t* first = reinterpret_cast<const uint8_t*>(&read.m_Values[0]);
    // Byte pointers are needed to measure the slot size; subtracting element pointers would give 1
    // whatever the size.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&read.m_Values[1]) - first, 16);
    // No stream value stands behind w, so the reader has to clear it itself; allocator memory need
    // not start as zero.
    EXPECT_EQ(read.m_Values[0].w, 0);
    EXPECT_EQ(read.m_Values[1].w, 0);
    EXPECT_EQ(read.m_Values[1].x, 4);
}

TEST(KinevraBlobArrayTransfer, StoredElementsOfAnotherLayoutAreReadByName)
{
    // float3 elements stored z, y, x: no stride read.
    TreeMaker maker;
    // The first argument is the nesting depth, and nodes are added parent first: the record, its
    // vector, the Array, then the size and the element with its components.
    maker.Add(0, "OneBlobArray", "Base", -1);
    maker.Add(1, "vector", "m_Values", -1);
    maker.Add(2, "Array", "Array", -1, 0, true);
    maker.Add(3, "int", "size", 4);
    maker.Add(3, "float3", "data", 12, kMetaCompactValue);
    // The element is still 12 bytes, so its size alone does not reveal the different order; only
    // the component names do. The first stored triple 3, 2, 1 is z, y, x and must arrive as (1, 2,
    // 3).
    maker.Add(4, "float", "z", 4);
    maker.Add(4, "float", "y", 4);
    maker.Add(4, "float", "x", 4);
    const std::vector<uint8_t> stream = Bytes({2, Bits(3), Bits(2), Bits(1), Bits(6), Bits(5), Bits(4)});
    memory::ChainedAllocator allocator(kMemAnimation);
    OneBlobArray<float3> read;
    ASSERT_TRUE(ReadByStoredTree(maker.tree, stream.data(), stream.size(), read, &allocator));
    ASSERT_EQ(read.m_Count, 2u);
    EXPECT_TRUE(SameValue(read.m_Values[0], float3(1, 2, 3)));
    EXPECT_TRUE(SameValue(read.m_Values[1], float3(4, 5, 6)));
}

// A count has to be checked against the bytes left before memory is reserved. Here it claims
// 0x10000000 elements of four bytes, 1 GiB, while only four bytes follow.
TEST(KinevraBlobArrayTransfer, CountsBeyondTheDataAllocateNothing)
{
    TypeTree tree;
    BuildDefaultTree<OneBlobArray<uint32_t>>(tree);
    const std::vector<uint8_t> stream = Bytes({0x10000000u, 7});
    for (int path = 0; path < 3; ++path)
    {
        memory::ChainedAllocator allocator(kMemAnimation);
        OneBlobArray<uint32_t> read;
        // The swapping reader gets the same bytes. On a little-endian host it sees the count as
        // 0x10, and 16 elements need 64 bytes, which is still more than the four available.
        const bool ok = path == 0   ? ReadStreamed<false>(stream.data(), stream.size(), read, &allocator)
                        : path == 1 ? ReadStreamed<true>(stream.data(), stream.size(), read, &allocator)
                                    : ReadByStoredTree(tree, stream.data(), stream.size(), read, &allocator);
        EXPECT_FALSE(ok) << path;
        EXPECT_EQ(read.m_Count, 0u);
        EXPECT_TRUE(read.m_Values.IsNull());
        // No block at all shows that the count was refused before the allocation, not after a
        // large one had been made and dropped.
        EXPECT_EQ(allocator.GetBlockCount(), 0u) << path;
    }
}

namespace
{
struct WithStringTable
{
    static const char* GetTypeString() { return "WithStringTable"; }
    StringTable m_TOS;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferStringTable(transfer, m_TOS, "m_TOS");
    }
};

// Builds one table entry: key, text length, the characters without a terminator, then zeros up to
// a multiple of four. StringEntry(5, "a") is 4 + 4 + 1 + 3 = 12 bytes, and its length word stays
// 1. Padding each entry alone is enough because whatever precedes it is also a multiple of four
// long.
std::vector<uint8_t> StringEntry(uint32_t key, const char* text)
{
    std::vector<uint8_t> bytes = Bytes({key, static_cast<uint32_t>(std::strlen(text))});
    bytes.insert(bytes.end(), text, text + std::strlen(text));
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    return bytes;
}
} // namespace

TEST(KinevraStringTableTransfer, FirstEntryOfAKeyWinsAndWritingIsInKeyOrder)
{
    std::vector<uint8_t> stream = Bytes({2});
    for (const auto& entry : {StringEntry(5, "a"), StringEntry(5, "b")})
        stream.insert(stream.end(), entry.begin(), entry.end());
    TypeTree tree;
    BuildDefaultTree<WithStringTable>(tree);
    EXPECT_STREQ(tree.Root().Children().Type(), "map");
    for (int path = 0; path < 2; ++path)
    {
        WithStringTable read;
        // An entry already in the table must be gone afterwards, as the size check of one shows:
        // reading replaces the contents and does not merge into them.
        read.m_TOS.emplace(77, core::string("stale"));
        const bool ok = path == 0 ? ReadStreamed<false>(stream.data(), stream.size(), read, nullptr)
                                  : ReadByStoredTree(tree, stream.data(), stream.size(), read, nullptr);
        ASSERT_TRUE(ok) << path;
        ASSERT_EQ(read.m_TOS.size(), 1u);
        EXPECT_EQ(read.m_TOS[5], "a");
        const dynamic_array<uint8_t> written = WriteStreamed(read, nullptr);
        // The dropped duplicate is not written back, so the result is shorter than the input: a
        // count of 1 and one entry, 16 bytes against the 28 that were read.
        const std::vector<uint8_t> expected = [] {
            std::vector<uint8_t> one = Bytes({1});
            const std::vector<uint8_t> entry = StringEntry(5, "a");
            one.insert(one.end(), entry.begin(), entry.end());
            return one;
        }();
        ASSERT_EQ(written.size(), expected.size());
        EXPECT_EQ(std::memcmp(written.data(), expected.data(), expected.size()), 0);
    }

    WithStringTable table;
    // The keys go in as 9, 2, 7 and must be written as 2, 7, 9, so the bytes do not depend on the
    // order of insertion.
    table.m_TOS.emplace(9, core::string("nine"));
    table.m_TOS.emplace(2, core::string("two"));
    table.m_TOS.emplace(7, core::string("seven"));
    const dynamic_array<uint8_t> written = WriteStreamed(table, nullptr);
    std::vector<uint8_t> expected = Bytes({3});
    for (const auto& entry : {StringEntry(2, "two"), StringEntry(7, "seven"), StringEntry(9, "nine")})
        expected.insert(expected.end(), entry.begin(), entry.end());
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_EQ(std::memcmp(written.data(), expected.data(), expected.size()), 0);

    // Swapped data through both readers.
    dynamic_array<uint8_t> swapped(kMemSerialization);
    swapped.assign(written.begin(), written.end());
    // The tree keeps the characters out of the swap; only keys, lengths and the count are
    // reversed.
    SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size());
    WithStringTable a, b;
    ASSERT_TRUE(ReadStreamed<true>(swapped.data(), swapped.size(), a, nullptr));
    ASSERT_TRUE(ReadByStoredTree(tree, swapped.data(), swapped.size(), b, nullptr, true));
    for (const WithStringTable* read : {&a, &b})
    {
        ASSERT_EQ(read->m_TOS.size(), 3u);
        EXPECT_EQ(read->m_TOS.at(7), "seven");
    }
    // A count beyond the data reads as an empty table.
    const std::vector<uint8_t> inflated = Bytes({0x40000000u, 1, 0});
    WithStringTable damaged;
    EXPECT_FALSE(ReadStreamed<false>(inflated.data(), inflated.size(), damaged, nullptr));
    EXPECT_TRUE(damaged.m_TOS.empty());
}

// The words after the first 2 are a two-word key and a two-word range for each entry: 9, 1 with 2,
// 2 and then 3, 0 with 0, 2. The tree calls the container a map, yet sorting by key would move
// state 3 to the front and break the comparison of the written bytes.
TEST(KinevraBehaviourIndexTransfer, RangesKeepTheirStoredOrder)
{
    // Two ranges stored out of key order, then four indices.
    const std::vector<uint8_t> stream = Bytes({2, 9, 1, 2, 2, 3, 0, 0, 2, 4, 10, 11, 12, 13});
    TypeTree tree;
    BuildDefaultTree<StateMachineBehaviourVectorDescription>(tree);
    EXPECT_STREQ(tree.Root().Children().Type(), "map");
    dynamic_array<uint8_t> swapped(kMemSerialization);
    swapped.assign(stream.data(), stream.data() + stream.size());
    SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size());
    for (int path = 0; path < 4; ++path)
    {
        SCOPED_TRACE(path);
        StateMachineBehaviourVectorDescription read;
        bool ok = false;
        switch (path)
        {
        case 0: ok = ReadStreamed<false>(stream.data(), stream.size(), read, nullptr); break;
        case 1: ok = ReadStreamed<true>(swapped.data(), swapped.size(), read, nullptr); break;
        case 2: ok = ReadByStoredTree(tree, stream.data(), stream.size(), read, nullptr); break;
        default: ok = ReadByStoredTree(tree, swapped.data(), swapped.size(), read, nullptr, true); break;
        }
        ASSERT_TRUE(ok);
        ASSERT_EQ(read.m_StateMachineBehaviourRanges.size(), 2u);
        EXPECT_EQ(read.m_StateMachineBehaviourRanges[0].first.m_StateID, 9u);
        EXPECT_EQ(read.m_StateMachineBehaviourRanges[0].second.m_Count, 2u);
        EXPECT_EQ(read.m_StateMachineBehaviourRanges[1].first.m_StateID, 3u);
        ASSERT_EQ(read.m_StateMachineBehaviourIndices.size(), 4u);
        EXPECT_EQ(read.m_StateMachineBehaviourIndices[3], 13u);
        const dynamic_array<uint8_t> written = WriteStreamed(read, nullptr);
        ASSERT_EQ(written.size(), stream.size());
        EXPECT_EQ(std::memcmp(written.data(), stream.data(), stream.size()), 0);
    }
    // A new key starts at layer -1 because 0 is a real layer, as in the second range above.
    const std::pair<StateKey, StateRange> fresh;
    EXPECT_EQ(fresh.first.m_LayerIndex, -1);
}

namespace
{
struct WithReferences
{
    static const char* GetTypeString() { return "WithReferences"; }
    dynamic_array<TestReference> m_AnimationClips{kMemAnimation};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The element type name is passed as text, so the tree shows PPtr<AnimationClip> although
        // the elements in memory are TestReference.
        TransferReferenceArray(transfer, m_AnimationClips, "m_AnimationClips", "PPtr<AnimationClip>",
                               kMetaStrongReference);
    }
};

// Stands in for a real remap: it shifts each ID by 100, so a result that was written back can be
// told from an untouched one, and keeps the flags of the latest call.
class RecordingRemap : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t id, uint32_t metaFlags) override
    {
        flags = metaFlags;
        return id + 100;
    }
    uint32_t flags = 0;
};

// Each reference is a four-byte file ID and an eight-byte path ID with nothing between them, 12
// bytes. The fields are appended one by one because the pair itself may hold padding between its
// members.
std::vector<uint8_t> ReferenceStream(std::initializer_list<std::pair<int32_t, int64_t>> references)
{
    std::vector<uint8_t> bytes = Bytes({static_cast<uint32_t>(references.size())});
    for (const auto& reference : references)
    {
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&reference.first),
                     reinterpret_cast<const uint8_t*>(&reference.first) + 4);
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&reference.second),
                     reinterpret_cast<const uint8_t*>(&reference.second) + 8);
    }
    return bytes;
}
} // namespace

TEST(KinevraReferenceListTransfer, WithAndWithoutTheResolvingFlag)
{
    const std::vector<uint8_t> stream = ReferenceStream({{3, 0}, {0, 55}});
    TypeTree tree;
    BuildDefaultTree<WithReferences>(tree);
    // Walks from the root to the vector, its Array and the size node; the element description is
    // the sibling after the size.
    const TypeTreeIterator element = tree.Root().Children().Children().Children().Next();
    EXPECT_STREQ(element.Type(), "PPtr<AnimationClip>");
    EXPECT_STREQ(element.Children().Name(), "m_FileID");
    EXPECT_EQ(element.Children().GetNode().m_MetaFlag & kMetaHideInEditor, kMetaHideInEditor);
    EXPECT_STREQ(element.Children().Next().Type(), "SInt64");

    struct Case
    {
        uint32_t flags;
        int32_t first, second;
    };
    // Without the flag the file ID is the ID; with it (identity mapping) path ID 0 is the null reference.
    const Case cases[] = {{0, 3, 0}, {kReadWriteFromSerializedFile, 0, 55}};
    // The references (3, 0) and (0, 55) are chosen so that the two modes disagree on both: 3 and 0
    // without the flag, 0 and 55 with it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        dynamic_array<uint8_t> bytes(kMemSerialization);
        bytes.assign(stream.data(), stream.data() + stream.size());
        MemoryCacheReader cacher(bytes);
        StreamedBinaryRead reader(c.flags);
        reader.SetCacheReader(cacher, 0, bytes.size());
        WithReferences read;
        reader.Transfer(read, "Base");
        // The reader must end exactly at the last byte, 4 + 2 * 12 = 28, which shows that the path
        // IDs are consumed even when they are not used.
        EXPECT_EQ(reader.EndReading(), bytes.size());
        ASSERT_EQ(read.m_AnimationClips.size(), 2u);
        EXPECT_EQ(read.m_AnimationClips[0].m_InstanceID, c.first);
        EXPECT_EQ(read.m_AnimationClips[1].m_InstanceID, c.second);

        WithReferences byTree;
        MemoryCacheReader treeCacher(bytes);
        TypeTreeReadTransfer treeReader;
        treeReader.Init(tree.Root(), treeCacher, 0, bytes.size(), c.flags, kMemDefault);
        treeReader.Transfer(byTree, "Base");
        ASSERT_EQ(byTree.m_AnimationClips.size(), 2u);
        EXPECT_EQ(byTree.m_AnimationClips[1].m_InstanceID, c.second);
    }

    // Written without the flag: the ID and a zero path ID.
    WithReferences list;
    list.m_AnimationClips.push_back(TestReference{});
    list.m_AnimationClips[0].m_InstanceID = 12;
    const dynamic_array<uint8_t> written = WriteStreamed(list, nullptr);
    const std::vector<uint8_t> expected = ReferenceStream({{12, 0}});
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_EQ(std::memcmp(written.data(), expected.data(), expected.size()), 0);

    // The remap sees each element under the list's meta flags and writes back its answer.
    RecordingRemap functor;
    ReferenceRemapTransfer remap(0, &functor, true);
    // Taken before the transfer, because the flags pushed for the list have to be popped again by
    // its end; the last two checks compare against this state.
    const size_t depth = remap.GetMetaFlagDepth();
    remap.Transfer(list, "Base");
    EXPECT_EQ(list.m_AnimationClips[0].m_InstanceID, 112);
    EXPECT_NE(functor.flags & kMetaStrongReference, 0u);
    EXPECT_EQ(remap.GetMetaFlagDepth(), depth);
    EXPECT_EQ(remap.GetCurrentMetaFlags(), 0u);
}
