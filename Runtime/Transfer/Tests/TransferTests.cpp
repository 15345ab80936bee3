/*
 * Checks the transfer visitors against each other and against exact byte layouts. Round trips
 * write a value, read it back natively, through its type tree and in swapped byte order, and
 * compare both fields and rewritten bytes. Further tests feed damaged or truncated streams, and
 * follow object references through remapping and dependency collection. Reference tests install a
 * process-wide mapping that the visitors consult, so it has to be removed before the mapping
 * object dies.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/Transfer/SetSerializeTraits.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
// An ASSERT in this helper returns from the helper alone, so the calling test goes on after a size
// mismatch. The sizes are asserted before the loops because these index both arrays with one
// counter.
void ExpectSampleEqual(const SampleData& a, const SampleData& b)
{
    EXPECT_EQ(a.m_Enabled, b.m_Enabled);
    EXPECT_EQ(a.m_Byte, b.m_Byte);
    EXPECT_EQ(a.m_Short, b.m_Short);
    EXPECT_EQ(a.m_Int, b.m_Int);
    EXPECT_EQ(a.m_UInt, b.m_UInt);
    EXPECT_EQ(a.m_Long, b.m_Long);
    EXPECT_EQ(a.m_ULong, b.m_ULong);
    EXPECT_EQ(a.m_Float, b.m_Float);
    EXPECT_EQ(a.m_Double, b.m_Double);
    EXPECT_EQ(a.m_Name, b.m_Name);
    ASSERT_EQ(a.m_Values.size(), b.m_Values.size());
    for (size_t i = 0; i < a.m_Values.size(); ++i)
        EXPECT_EQ(a.m_Values[i], b.m_Values[i]);
    ASSERT_EQ(a.m_Tags.size(), b.m_Tags.size());
    for (size_t i = 0; i < a.m_Tags.size(); ++i)
        EXPECT_EQ(a.m_Tags[i], b.m_Tags[i]);
    EXPECT_EQ(a.m_Reference.m_InstanceID, b.m_Reference.m_InstanceID);
    ASSERT_EQ(a.m_Children.size(), b.m_Children.size());
    // Index 0 needs at least one child on both sides, which MakeSample provides; the size check
    // above would also accept two empty arrays.
    EXPECT_EQ(a.m_Children[0].m_InstanceID, b.m_Children[0].m_InstanceID);
    EXPECT_EQ(a.m_Position, b.m_Position);
    EXPECT_EQ(a.m_Tint, b.m_Tint);
    EXPECT_EQ(a.m_Key.first, b.m_Key.first);
    EXPECT_EQ(a.m_Key.second, b.m_Key.second);
    ASSERT_EQ(a.m_Blob.size(), b.m_Blob.size());
    EXPECT_EQ(0, std::memcmp(a.m_Blob.data(), b.m_Blob.data(), a.m_Blob.size()));
}

dynamic_array<uint8_t> Bytes(std::initializer_list<uint8_t> values)
{
    return dynamic_array<uint8_t>(values, kMemSerialization);
}
} // namespace

TEST(StreamedTransferTests, SampleRoundTripsThroughEveryReader)
{
    SampleData original = MakeSample();
    dynamic_array<uint8_t> bytes = WriteToBytes(original);
    TypeTree tree;
    BuildTree(original, tree);

    SampleData native;
    // Starts as true, so the check below passes only if the reader reports success itself.
    bool error = true;
    EXPECT_EQ(bytes.size(), ReadFromBytes<false>(bytes, native, 0, &error));
    EXPECT_FALSE(error);
    ExpectSampleEqual(original, native);
    // Writing the result again compares the whole stream, including the padding that the field
    // checks cannot see.
    EXPECT_EQ(0, std::memcmp(bytes.data(), WriteToBytes(native).data(), bytes.size()));

    SampleData byTree;
    ReadByTree(tree, bytes, byTree);
    ExpectSampleEqual(original, byTree);

    // The swap works in place, so it gets a copy; the native bytes are still needed for the
    // comparisons below.
    dynamic_array<uint8_t> swapped(bytes);
    EXPECT_EQ(bytes.size(), SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size()));
    SampleData fromSwapped;
    EXPECT_EQ(bytes.size(), ReadFromBytes<true>(swapped, fromSwapped, 0, &error));
    EXPECT_FALSE(error);
    ExpectSampleEqual(original, fromSwapped);
    EXPECT_EQ(0, std::memcmp(bytes.data(), WriteToBytes(fromSwapped).data(), bytes.size()));

    SampleData swappedByTree;
    // The same native tree serves both byte orders, because the flag concerns the data and not the
    // tree.
    ReadByTree(tree, swapped, swappedByTree, kSwapEndianess);
    ExpectSampleEqual(original, swappedByTree);
}

TEST(StreamedTransferTests, StringEncoding)
{
    // A string is a four-byte length, its characters and padding to a multiple of four: "abcde"
    // takes 4 + 5 = 9 bytes, padded to 12, while "abcd" ends at 8 and gets no padding.
    struct Case
    {
        const char* text;
        size_t streamBytes;
    } cases[] = {{"", 4}, {"abcd", 8}, {"abcde", 12}};
    for (const Case& c : cases)
    {
        core::string text(c.text);
        dynamic_array<uint8_t> bytes = WriteToBytes(text);
        ASSERT_EQ(c.streamBytes, bytes.size()) << c.text;
        int32_t length;
        std::memcpy(&length, bytes.data(), 4);
        EXPECT_EQ(static_cast<int32_t>(std::strlen(c.text)), length);
        // For "abcde" this checks bytes 9 to 11, so padding has to be written as zeros and not
        // left undefined.
        for (size_t i = 4 + length; i < bytes.size(); ++i)
            EXPECT_EQ(0, bytes[i]);
        // Starting with text makes the empty case meaningful: the read has to replace the old
        // content.
        core::string back("previous");
        EXPECT_EQ(bytes.size(), ReadFromBytes<false>(bytes, back));
        EXPECT_EQ(text, back);
    }
    dynamic_array<core::string> strings(kMemSerialization);
    strings.push_back(core::string("x"));
    strings.push_back(core::string("yz"));
    dynamic_array<uint8_t> bytes = WriteToBytes(strings);
    // Four bytes of count, then "x" as 4 + 1 + 3 padding and "yz" as 4 + 2 + 2 padding, since each
    // string is padded on its own.
    EXPECT_EQ(4u + 8u + 8u, bytes.size());
}

TEST(StreamedTransferTests, SwappedReadReversesEightBytesAsAWhole)
{
    dynamic_array<uint8_t> bytes = Bytes({1, 2, 3, 4, 5, 6, 7, 8});
    int64_t value = 0;
    ReadFromBytes<true>(bytes, value);
    // Swapping the two four-byte halves separately would give 0x0506070801020304 on a
    // little-endian machine.
    EXPECT_EQ(0x0102030405060708LL, value);
    uint16_t shortValue = 0;
    // A two-byte read takes just the first two bytes of the longer buffer, giving 0x0102; the
    // single byte read below has nothing to swap.
    ReadFromBytes<true>(bytes, shortValue);
    EXPECT_EQ(0x0102, shortValue);
    uint8_t byte = 0;
    ReadFromBytes<true>(bytes, byte);
    EXPECT_EQ(1, byte);
}

namespace
{
struct TypelessHolder
{
    DECLARE_SERIALIZE_TYPE("TypelessHolder")
    uint32_t size = 0;
    // The buffer is fixed and Transfer does not check size against it, so size must stay within 8.
    uint8_t data[8] = {};
    uint8_t after = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferTypeless(&size, "m_Data");
        transfer.TransferTypelessData(size, data);
        TRANSFER(after);
    }
};
} // namespace

TEST(StreamedTransferTests, TypelessDataOfZeroBytesDoesNotAlign)
{
    TypelessHolder empty;
    empty.after = 5;
    dynamic_array<uint8_t> bytes = WriteToBytes(empty);
    // Four bytes of size and one of after: with no payload, after follows directly at index 4.
    ASSERT_EQ(5u, bytes.size());
    EXPECT_EQ(5, bytes[4]);
    TypelessHolder back;
    EXPECT_EQ(5u, ReadFromBytes<false>(bytes, back));
    EXPECT_EQ(5, back.after);

    TypelessHolder three;
    three.size = 3;
    three.data[0] = 1;
    three.after = 9;
    bytes = WriteToBytes(three);
    // The size and three payload bytes end at 7, one padding byte brings this to 8, and after sits
    // at index 8, making 9.
    ASSERT_EQ(9u, bytes.size());
    EXPECT_EQ(9, bytes[8]);
}

namespace
{
// Every reference lives in file 1, at a hundred times its instance ID.
class FileOneMapping final : public PersistentReferenceMapping
{
public:
    explicit FileOneMapping(std::map<int64_t, int32_t>& fileToInstance) : m_FileToInstance(fileToInstance) {}
    int32_t LocalFileAndPathIDToInstanceID(int32_t fileID, int64_t pathID) const override
    {
        // operator[] adds a zero entry for an unknown path ID, so such a reference resolves to 0
        // and the map must be held as non-const. Other files give -1.
        return fileID == 1 ? m_FileToInstance[pathID] : -1;
    }
    LocalFileAndPathID InstanceIDToLocalFileAndPathID(int32_t instanceID) const override
    {
        return LocalFileAndPathID{1, instanceID * 100};
    }

private:
    std::map<int64_t, int32_t>& m_FileToInstance;
};

// The mapping is global state, so it is installed for one test at a time and cleared before the
// fixture is destroyed; otherwise later tests would reach a dead object. m_Map is declared before
// m_Mapping, which keeps a reference to it.
class ReferenceHooksTest : public ::testing::Test
{
protected:
    void SetUp() override { SetPersistentReferenceMapping(&m_Mapping); }
    void TearDown() override { SetPersistentReferenceMapping(nullptr); }
    std::map<int64_t, int32_t> m_Map;
    FileOneMapping m_Mapping{m_Map};
};
} // namespace

TEST_F(ReferenceHooksTest, ReferencesGoThroughFileIDsOnlyWithTheFileFlag)
{
    TestReference reference;
    reference.m_InstanceID = 12;
    dynamic_array<uint8_t> plain = WriteToBytes(reference);
    // The layout is the same with and without the flag: a four-byte file ID and an eight-byte path
    // ID. Without the flag the instance ID 12 sits in the first slot and the second is zero.
    ASSERT_EQ(12u, plain.size());
    EXPECT_EQ(0, std::memcmp(plain.data(), Bytes({12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).data(), 12));
    TestReference back;
    ReadFromBytes<false>(plain, back);
    EXPECT_EQ(12, back.m_InstanceID);

    dynamic_array<uint8_t> file = WriteToBytes(reference, kReadWriteFromSerializedFile);
    int32_t fileID;
    int64_t pathID;
    // The path ID starts at offset 4, which need not be aligned for an int64_t, so both values are
    // copied out rather than read through a cast pointer.
    std::memcpy(&fileID, file.data(), 4);
    std::memcpy(&pathID, file.data() + 4, 8);
    EXPECT_EQ(1, fileID);
    EXPECT_EQ(1200, pathID);
    // Mapping 1200 to 555 instead of back to 12 proves that the read goes through the mapping.
    m_Map[1200] = 555;
    ReadFromBytes<false>(file, back, kReadWriteFromSerializedFile);
    EXPECT_EQ(555, back.m_InstanceID);

    TypeTree tree;
    BuildTree(reference, tree);
    TestReference byTree;
    ReadByTree(tree, file, byTree, kReadWriteFromSerializedFile);
    EXPECT_EQ(555, byTree.m_InstanceID);
}

TEST_F(ReferenceHooksTest, StoredReferenceWithoutPathIDResolvesWithZero)
{
    // The stored type has a file ID and no path ID, so the stream is four bytes long. The missing
    // field has to count as 0 when the mapping is asked, which finds the 31 stored below.
    TreeMaker maker;
    maker.Add(0, "PPtr<Object>", "Base", 4);
    maker.Add(1, "int", "m_FileID", 4);
    m_Map[0] = 31;
    dynamic_array<uint8_t> bytes = Bytes({1, 0, 0, 0});
    TestReference reference;
    ReadByTree(maker.tree, bytes, reference, kReadWriteFromSerializedFile);
    EXPECT_EQ(31, reference.m_InstanceID);
}

TEST(StreamedTransferTests, DamagedCountsReadAsEmptyWithoutAllocating)
{
    // A count far beyond the bytes present (and a negative one) must never size anything.
    const int32_t counts[] = {0x7FFFFFFF, -5, 3};
    // The count 3 is plausible but still too large: 12 bytes leave 8 after the count, and three
    // integers need 12.
    for (int32_t count : counts)
    {
        dynamic_array<uint8_t> bytes(kMemSerialization);
        bytes.resize_initialized(12, 0);
        std::memcpy(bytes.data(), &count, 4);
        LogCapture log;
        dynamic_array<int32_t> values(kMemSerialization);
        bool error = false;
        ReadFromBytes<false>(bytes, values, 0, &error);
        EXPECT_TRUE(error) << count;
        EXPECT_TRUE(values.empty());
        EXPECT_FALSE(log.Entries().empty());

        core::string text;
        // Read swapped, the same bytes give other bad lengths: 3 becomes 0x03000000, far beyond
        // the buffer, and the other two become negative.
        ReadFromBytes<true>(bytes, text, 0, &error);
        EXPECT_TRUE(error);

        SampleData sample;
        // Here the count is merely the first bytes of ordinary fields; the read fails because 12
        // bytes end long before the sample does.
        ReadFromBytes<false>(bytes, sample, 0, &error);
        EXPECT_TRUE(error);
    }
}

TEST(StreamedTransferTests, TruncatedSampleReadsZerosAndReportsOnce)
{
    SampleData original = MakeSample();
    dynamic_array<uint8_t> bytes = WriteToBytes(original);
    // The cuts cover an empty stream, two early ends and the loss of the final byte alone, which
    // is padding behind the five-byte blob and still counts as an error.
    for (size_t cut : {size_t(0), size_t(3), size_t(40), bytes.size() - 1})
    {
        dynamic_array<uint8_t> truncated(kMemSerialization);
        truncated.assign(bytes.data(), bytes.data() + cut);
        LogCapture log;
        SampleData back;
        bool error = false;
        ReadFromBytes<false>(truncated, back, 0, &error);
        EXPECT_TRUE(error) << cut;
        EXPECT_GE(log.Entries().size(), 1u);
    }
}

namespace
{
// Records what the visitor passes in, in visiting order, and returns a shifted ID so that a
// write-back can be recognised.
struct RecordingFunctor : GenerateIDFunctor
{
    int32_t GenerateInstanceID(int32_t id, uint32_t metaFlags) override
    {
        calls.push_back(std::make_pair(id, metaFlags));
        return id + 1000;
    }
    std::vector<std::pair<int32_t, uint32_t>> calls;
};

struct NestedReferences
{
    DECLARE_SERIALIZE_TYPE("NestedReferences")
    TestReference m_Plain;
    SampleData m_Inner;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Plain);
        // The pushed flag applies to what is transferred until the pop, so m_Plain, sent earlier,
        // stays without it. Flags given to a single field are added on top.
        transfer.PushMetaFlag(kMetaStrongReference);
        TRANSFER_WITH_FLAGS(m_Inner, kMetaHideInEditor);
        transfer.PopMetaFlag();
    }
};
} // namespace

TEST(ReferenceRemapTests, MetaFlagsCombineAndWriteBackIsOptional)
{
    NestedReferences data;
    data.m_Plain.m_InstanceID = 1;
    data.m_Inner = MakeSample();
    RecordingFunctor functor;
    // With false as the last argument the functor's results are dropped, so m_Plain keeps its 1
    // although 1001 was returned.
    ReferenceRemapTransfer remap(0, &functor, false);
    remap.Transfer(data, "Base");
    ASSERT_EQ(3u, functor.calls.size());
    EXPECT_EQ(std::make_pair(1, 0u), functor.calls[0]);
    EXPECT_EQ(std::make_pair(42, uint32_t(kMetaStrongReference | kMetaHideInEditor)), functor.calls[1]);
    // SampleData passes m_Children without flags, so both flags here come from the enclosing
    // NestedReferences.
    EXPECT_EQ(std::make_pair(7, uint32_t(kMetaStrongReference | kMetaHideInEditor)), functor.calls[2]);
    EXPECT_EQ(1, data.m_Plain.m_InstanceID);
    // One base entry with no flags remains, which shows that pushes and pops were balanced.
    EXPECT_EQ(1u, remap.GetMetaFlagDepth());
    EXPECT_EQ(0u, remap.GetCurrentMetaFlags());

    // The first pass changed nothing, so this one starts again from 1, 42 and 7. The functor is
    // shared, and its calls keep accumulating.
    ReferenceRemapTransfer writeBack(0, &functor, true);
    writeBack.Transfer(data, "Base");
    EXPECT_EQ(1001, data.m_Plain.m_InstanceID);
    EXPECT_EQ(1042, data.m_Inner.m_Reference.m_InstanceID);
    EXPECT_EQ(1007, data.m_Inner.m_Children[0].m_InstanceID);
}

namespace
{
// A small object world for dependency collection: each object holds a strong and a weak reference.
struct TestObject
{
    DECLARE_SERIALIZE_TYPE("TestObject")
    TestReference m_Strong;
    TestReference m_Weak;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER_WITH_FLAGS(m_Strong, kMetaStrongReference);
        TRANSFER(m_Weak);
    }
};
// Dereferences into a map of objects by instance ID, counting the visits.
class WorldMapping final : public PersistentReferenceMapping
{
public:
    explicit WorldMapping(std::map<int32_t, TestObject>& world) : m_World(world) {}
    // Passing the found object to the same visitor is what carries the collection onward: its
    // references come up in turn. An ID outside the world returns false and is not counted as a
    // visit.
    bool RemapObjectReferences(int32_t id, ReferenceRemapTransfer& transfer) const override
    {
        auto found = m_World.find(id);
        if (found == m_World.end())
            return false;
        ++visits;
        transfer.Transfer(found->second, "Base");
        return true;
    }
    // Mutable because the overridden method is const.
    mutable int visits = 0;

private:
    std::map<int32_t, TestObject>& m_World;
};
} // namespace

TEST(ReferenceRemapTests, DependencyCollectionFollowsStrongReferencesOnceThroughCycles)
{
    // Strong references form the cycle 2, 4, 6, 2. Objects 8 and 10 hang on weak references from 2
    // and 6, and the strong reference from 8 to 10 does not matter unless 8 itself is reached.
    std::map<int32_t, TestObject> world;
    world[2].m_Strong.m_InstanceID = 4;
    world[2].m_Weak.m_InstanceID = 8;
    world[4].m_Strong.m_InstanceID = 6;
    world[6].m_Strong.m_InstanceID = 2; // back to the start
    world[6].m_Weak.m_InstanceID = 10;
    world[8].m_Strong.m_InstanceID = 10;
    // The bare index creates the object with both references at 0.
    world[10];
    WorldMapping mapping(world);
    SetPersistentReferenceMapping(&mapping);

    InstanceIDSet ids;
    CollectStrongDependencies(2, ids);
    EXPECT_EQ((InstanceIDSet{2, 4, 6}), ids);
    // Three visits for three objects: returning to 2 does not open it a second time.
    EXPECT_EQ(3, mapping.visits);

    // A reference to nothing is not collected.
    world[10].m_Strong.m_InstanceID = 99;
    ids.clear();
    CollectStrongDependencies(10, ids);
    // The starting object is in the result, while 99 is left out because the mapping finds no
    // object for it.
    EXPECT_EQ((InstanceIDSet{10}), ids);
    // The mapping is a local variable, so the global pointer has to be cleared before it goes out
    // of scope.
    SetPersistentReferenceMapping(nullptr);
}

namespace
{
struct SetHolder
{
    DECLARE_SERIALIZE_TYPE("SetHolder")
    std::set<uint32_t> m_Identifiers;
    // Follows the set in the stream, so a set read that consumed too few or too many bytes would
    // show up as a wrong value here.
    int32_t m_After = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Identifiers);
        TRANSFER(m_After);
    }
};
} // namespace

TEST(StreamedTransferTests, SetsPassAsAscendingArraysThroughEveryReader)
{
    SetHolder original;
    // Ascending means unsigned order: 7, 300, 0xFFFFFFFF. Compared as signed numbers, the last
    // would be -1 and come first. In the bytes below 300 is 0x012C, stored as 0x2C, 1.
    original.m_Identifiers = {0xFFFFFFFFu, 7, 300};
    original.m_After = -5;
    dynamic_array<uint8_t> bytes = WriteToBytes(original);
    // Count, then the values in ascending order, then the next field.
    const dynamic_array<uint8_t> expected = Bytes({3, 0, 0, 0, 7, 0, 0, 0, 0x2C, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
                                                   0xFB, 0xFF, 0xFF, 0xFF});
    ASSERT_EQ(bytes.size(), expected.size());
    EXPECT_EQ(0, std::memcmp(bytes.data(), expected.data(), bytes.size()));

    TypeTree tree;
    BuildTree(original, tree);
    const TypeTreeIterator set = tree.Root().FindPath("m_Identifiers");
    ASSERT_TRUE(set);
    EXPECT_STREQ(set.Type(), "set");
    ASSERT_TRUE(set.Children());
    EXPECT_STREQ(set.Children().Type(), "Array");
    // Below the set lies the array node, whose first child is the count and whose second is the
    // element.
    EXPECT_STREQ(set.Children().Children().Next().Type(), "unsigned int");

    SetHolder native;
    // The value 99 is not in the stream, so equality below shows that reading replaces the old set
    // instead of adding to it.
    native.m_Identifiers = {99};
    EXPECT_EQ(bytes.size(), ReadFromBytes<false>(bytes, native));
    EXPECT_EQ(native.m_Identifiers, original.m_Identifiers);
    EXPECT_EQ(native.m_After, -5);

    SetHolder byTree;
    ReadByTree(tree, bytes, byTree);
    EXPECT_EQ(byTree.m_Identifiers, original.m_Identifiers);

    dynamic_array<uint8_t> swapped(bytes);
    SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size());
    SetHolder fromSwapped;
    EXPECT_EQ(bytes.size(), ReadFromBytes<true>(swapped, fromSwapped));
    EXPECT_EQ(fromSwapped.m_Identifiers, original.m_Identifiers);
}

TEST(StreamedTransferTests, RepeatedStoredSetValuesCollapseAndDamagedCountsReadEmpty)
{
    SetHolder read;
    // The stored values 5, 2, 5 collapse to two, yet all three must be consumed: m_After is the 1
    // at offset 16, and stopping early would read a 5 instead.
    dynamic_array<uint8_t> repeated = Bytes({3, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0});
    EXPECT_EQ(repeated.size(), ReadFromBytes<false>(repeated, read));
    EXPECT_EQ(read.m_Identifiers, (std::set<uint32_t>{2, 5}));
    EXPECT_EQ(read.m_After, 1);

    // The count is 0x7FFFFFFF with four bytes left. The holder still contains 2 and 5 from the
    // read above, so an empty set shows that a refused count also clears old values.
    dynamic_array<uint8_t> damaged = Bytes({0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0});
    bool error = false;
    ReadFromBytes<false>(damaged, read, 0, &error);
    EXPECT_TRUE(read.m_Identifiers.empty());
}
