/*
 * Checks that stored bytes described by a type tree load into classes whose layout has since
 * changed, and that damaged bytes never give oversized results. Many tests pair a tree built node
 * by node with a buffer filled by Append in the same order, since the tree is the reader's only
 * description of those bytes. ReadByTree runs a whole read; tests of the reader's state drive
 * TypeTreeReadTransfer by hand, from Init through nested Begin and End calls to EndReading.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The running layout: two ints and a float.
struct Current
{
    DECLARE_SERIALIZE_TYPE("Current")
    int32_t m_A = -1;
    // Each field starts at its own negative value, so a test can tell a field the reader left
    // alone from one it filled.
    int32_t m_B = -2;
    float m_C = -3;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_A);
        TRANSFER(m_B);
        TRANSFER(m_C);
    }
};

// Adds the raw bytes of value in this machine's order and no padding, so callers supply alignment
// bytes themselves. T fixes the stored width: Append<int32_t>(bytes, 5) adds four bytes.
template <typename T>
void Append(dynamic_array<uint8_t>& bytes, T value)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
}
} // namespace

TEST(TypeTreeReadTests, MissingFieldsKeepValuesAndRemovedFieldsAreSkipped)
{
    // Stored: m_Old (string, removed), m_C, m_A; m_B is missing.
    TreeMaker maker;
    maker.Add(0, "Current", "Base", -1, kMetaChildAligned);
    maker.Add(1, "string", "m_Old", -1, kMetaChildAligned);
    // The align flag makes the reader move on to a multiple of four after the characters: the
    // count 5 takes bytes 0 to 3, the text 4 to 8, and three padding bytes lead to 12, where m_C
    // begins.
    maker.Add(2, "Array", "Array", -1, kMetaAlignAfter, true);
    maker.Add(3, "int", "size", 4);
    maker.Add(3, "char", "data", 1);
    maker.Add(1, "float", "m_C", 4);
    maker.Add(1, "int", "m_A", 4);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    Append<int32_t>(bytes, 5);
    for (char c : {'a', 'b', 'c', 'd', 'e', '\0', '\0', '\0'})
        Append(bytes, c);
    Append<float>(bytes, 2.5f);
    Append<int32_t>(bytes, 77);
    Current value;
    ReadByTree(maker.tree, bytes, value);
    EXPECT_EQ(77, value.m_A);
    EXPECT_EQ(-2, value.m_B);
    EXPECT_EQ(2.5f, value.m_C);
}

TEST(TypeTreeReadTests, RenamedFieldIsFoundAfterOtherFields)
{
    TreeMaker maker;
    maker.Add(0, "Current", "Base", 12);
    maker.Add(1, "int", "m_B", 4);
    maker.Add(1, "float", "m_C", 4);
    // Stored last although Transfer asks for m_A first, so the reader has to search by name past
    // m_B and m_C.
    maker.Add(1, "int", "m_OldA", 4);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    Append<int32_t>(bytes, 20);
    Append<float>(bytes, 3.0f);
    Append<int32_t>(bytes, 10);

    // Has to run before the global registration below, which would make m_OldA answer for m_A here
    // too.
    Current without;
    ReadByTree(maker.tree, bytes, without);
    EXPECT_EQ(-1, without.m_A);

    FieldNameConversionTable local;
    local.Register("Current", "m_OldA", "m_A");
    Current withLocal;
    ReadByTree(maker.tree, bytes, withLocal, 0, &local);
    EXPECT_EQ(10, withLocal.m_A);
    EXPECT_EQ(20, withLocal.m_B);
    EXPECT_EQ(3.0f, withLocal.m_C);

    RegisterFieldNameConversion("Current", "m_OldA", "m_A");
    RegisterFieldNameConversion("Current", "m_OldA", "m_A");
    Current withGlobal;
    ReadByTree(maker.tree, bytes, withGlobal);
    EXPECT_EQ(10, withGlobal.m_A);
}

namespace
{
// Every instantiation reports the type Holder, so the root node matches whatever T is and only
// m_Value can differ in type.
template <typename T>
struct ValueHolder
{
    static const char* GetTypeString() { return "Holder"; }
    T m_Value;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Value);
    }
};

// Reads one stored value into a field of another type and returns what the field ends up with.
// Without a conversion the field is not written and initial comes back, so the conversion cases
// pass an initial that differs from the expected result. With swap the bytes are reversed before
// storing and the reader is told to reverse them again.
template <typename Stored, typename Expected>
Expected ConvertThroughTree(const char* storedType, Stored stored, Expected initial, bool swap = false)
{
    ValueHolder<Expected> holder{initial};
    TreeMaker maker;
    maker.Add(0, "Holder", "Base", sizeof(Stored));
    maker.Add(1, storedType, "m_Value", sizeof(Stored));
    dynamic_array<uint8_t> bytes(kMemSerialization);
    if (swap)
        SwapEndianBytes(stored);
    Append(bytes, stored);
    ReadByTree(maker.tree, bytes, holder, swap ? uint32_t(kSwapEndianess) : 0u);
    return holder.m_Value;
}
} // namespace

TEST(TypeTreeReadTests, PrimitiveConversions)
{
    // 16777217 is 2^24 + 1, which a float cannot hold exactly, so it rounds to 16777216.
    EXPECT_EQ(16777216.0f, (ConvertThroughTree<int32_t, float>("int", 16777217, 0.0f)));
    // 256 has a zero low byte, so the result is true only if the whole int is tested.
    EXPECT_TRUE((ConvertThroughTree<int32_t, bool>("int", 256, false)));
    EXPECT_FALSE((ConvertThroughTree<int32_t, bool>("int", 0, true)));
    EXPECT_EQ(-1, (ConvertThroughTree<int16_t, int32_t>("SInt16", -1, 0)));
    EXPECT_EQ(65535, (ConvertThroughTree<uint16_t, int32_t>("UInt16", 0xFFFF, 0)));
    EXPECT_EQ(0x34, (ConvertThroughTree<uint32_t, uint8_t>("unsigned int", 0x1234, 0)));
    // The stored type decides how a value widens: a signed -1 stays -1, while the unsigned
    // 0xFFFFFFFF below is filled up with zeros.
    EXPECT_EQ(-1LL, (ConvertThroughTree<int32_t, int64_t>("int", -1, 0)));
    EXPECT_EQ(0xFFFFFFFFull, (ConvertThroughTree<uint32_t, uint64_t>("unsigned int", 0xFFFFFFFF, 0)));
    EXPECT_EQ(1.5, (ConvertThroughTree<float, double>("float", 1.5f, 0.0)));
    EXPECT_EQ(0.25f, (ConvertThroughTree<double, float>("double", 0.25, 0.0f)));
    // 1e300 is beyond the float range and becomes infinity.
    EXPECT_EQ(HUGE_VALF, (ConvertThroughTree<double, float>("double", 1e300, 0.0f)));
    // No conversion from a stored SInt64: the value stays.
    EXPECT_EQ(123, (ConvertThroughTree<int64_t, int32_t>("SInt64", 5, 123)));
    // Swapped data is swapped before converting.
    EXPECT_EQ(-1, (ConvertThroughTree<int16_t, int32_t>("SInt16", -1, 0, true)));
    // -1 has the same bytes in either order, but 0x0102 would come out as 0x0201 if the swap were
    // lost.
    EXPECT_EQ(0x0102, (ConvertThroughTree<uint16_t, int32_t>("UInt16", 0x0102, 0, true)));
    EXPECT_EQ(0.25, (ConvertThroughTree<double, double>("double", 0.25, 0.0, true)));
    // An exact count, so adding or removing a conversion means updating it here.
    EXPECT_EQ(79u, GetConversionCount());
}

TEST(TypeTreeReadTests, TypePointerConversionUsesTheInstalledLookup)
{
    static int s_Record;
    SetPersistentTypeLookup([](int32_t id) -> const void* { return id == 114 ? &s_Record : nullptr; });
    const ConversionFunction convert = FindConversion("UInt16", "Type*");
    ASSERT_NE(nullptr, convert);
    const void* record = nullptr;
    TreeMaker maker;
    maker.Add(0, "Holder", "Base", 2);
    maker.Add(1, "UInt16", "m_Type", 2);
    for (uint16_t stored : {uint16_t(114), uint16_t(0xFFFF)})
    {
        dynamic_array<uint8_t> bytes(kMemSerialization);
        Append(bytes, stored);
        MemoryCacheReader cacher(bytes);
        TypeTreeReadTransfer transfer;
        transfer.Init(maker.tree.Root(), cacher, 0, bytes.size(), 0, kMemDefault);
        ConversionFunction found;
        ASSERT_EQ(1, transfer.BeginTransfer("Base", "Holder", &found, false));
        // The return value tells the cases apart: 1 above for a matching type, -1 here for a
        // differing type with a conversion, which is handed back through found for the caller to
        // run.
        ASSERT_EQ(-1, transfer.BeginTransfer("m_Type", "Type*", &found, false));
        ASSERT_EQ(convert, found);
        // Starts as a non-null address, so the null expected for 0xFFFF has to be written by the
        // conversion.
        record = &stored;
        found(&record, transfer);
        EXPECT_EQ(stored == 114 ? &s_Record : nullptr, record);
        transfer.EndTransfer();
        transfer.EndTransfer();
        transfer.EndReading();
    }
    SetPersistentTypeLookup(nullptr);
}

TEST(TypeTreeReadTests, VariableSizeElementsAreSkippedOncePerElement)
{
    dynamic_array<core::string> strings(kMemSerialization);
    for (const char* text : {"a", "bbbbbb", "cc", "ddddddddd"})
        strings.push_back(core::string(text));
    dynamic_array<uint8_t> bytes = WriteToBytes(strings);
    TypeTree tree;
    BuildTree(strings, tree);

    dynamic_array<core::string> back(kMemSerialization);
    ReadByTree(tree, bytes, back);
    ASSERT_EQ(4u, back.size());
    EXPECT_EQ(core::string("ddddddddd"), back[3]);

    MemoryCacheReader cacher(bytes);
    TypeTreeReadTransfer transfer;
    transfer.Init(tree.Root(), cacher, 0, bytes.size(), 0, kMemDefault);
    ASSERT_EQ(1, transfer.BeginTransfer("Base", "vector", nullptr, false));
    int32_t count;
    ASSERT_TRUE(transfer.BeginArrayTransfer("Array", "Array", count));
    EXPECT_EQ(4, count);
    core::string element;
    // Strings differ in length, so an element is found by walking over those before it. Reading in
    // order keeps the place: element 0 skips nothing and elements 1 and 2 skip one each, 2 in
    // total, where restarting each time would cost 3.
    for (int i = 0; i < 3; ++i)
        transfer.Transfer(element, "data");
    EXPECT_EQ(core::string("cc"), element);
    EXPECT_EQ(2u, transfer.GetSkippedElementCount());
    // Going back restarts from element 0.
    transfer.SetArrayElementIndex(1);
    // Only element 0 is passed over on the way to element 1, which takes the total from 2 to 3.
    transfer.Transfer(element, "data");
    EXPECT_EQ(core::string("bbbbbb"), element);
    EXPECT_EQ(3u, transfer.GetSkippedElementCount());
    transfer.EndArrayTransfer();
    transfer.EndTransfer();
    transfer.EndReading();
}

TEST(TypeTreeReadTests, VersionQueriesAnswerFromTheStoredNode)
{
    TreeMaker maker;
    maker.Add(0, "Current", "Base", 0, 0, false, 2);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    Append<int32_t>(bytes, 0);
    MemoryCacheReader cacher(bytes);
    TypeTreeReadTransfer transfer;
    transfer.Init(maker.tree.Root(), cacher, 0, bytes.size(), 0, kMemDefault);
    transfer.BeginTransfer("Base", "Current", nullptr, false);
    // Sets the version of the running code, which IsCurrentVersion compares with the stored 2; the
    // other queries compare the stored version with their argument.
    transfer.SetVersion(3);
    EXPECT_FALSE(transfer.IsCurrentVersion());
    EXPECT_TRUE(transfer.IsVersionEqual(2));
    EXPECT_TRUE(transfer.IsVersionSmallerOrEqual(2));
    EXPECT_FALSE(transfer.IsVersionSmallerOrEqual(1));
    transfer.SetVersion(2);
    EXPECT_TRUE(transfer.IsCurrentVersion());
    transfer.EndTransfer();
    EXPECT_TRUE(transfer.DidReadLastField());
    transfer.EndReading();
}

TEST(TypeTreeReadTests, RootNameMismatchIsReportedAndReadAnyway)
{
    TreeMaker maker;
    maker.Add(0, "Current", "Other", 4);
    maker.Add(1, "int", "m_A", 4);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    Append<int32_t>(bytes, 9);
    LogCapture log;
    Current value;
    ReadByTree(maker.tree, bytes, value);
    EXPECT_TRUE(log.Contains("name != m_OldBaseType.Name()", kLogModeError));
    EXPECT_EQ(9, value.m_A);
}

TEST(TypeTreeReadTests, StreamingInfoIsReadFieldByField)
{
    StreamingInfo info;
    info.offset = 12;
    info.size = 300;
    info.path = "archive:/a.resS";
    TypeTree tree;
    {
        TypeTreeBuildTransfer build(tree, 0);
        build.TransferStreamingInfo(info, "Base");
    }
    EXPECT_STREQ("StreamingInfo", tree.Root().Type());
    EXPECT_STREQ("string", tree.Root().FindPath("path").Type());
    dynamic_array<uint8_t> bytes(kMemSerialization);
    {
        MemoryCacheWriter cacher(bytes);
        BlockWriteTransfer write;
        write.SetCacheWriter(cacher);
        write.TransferStreamingInfo(info, "Base");
        write.CompleteWriting();
    }
    // Offset, size and character count take 4 bytes each; the path's 15 characters are padded to
    // 16.
    EXPECT_EQ(4u + 4u + 4u + 16u, bytes.size());
    StreamingInfo back;
    MemoryCacheReader cacher(bytes);
    TypeTreeReadTransfer read;
    read.Init(tree.Root(), cacher, 0, bytes.size(), 0, kMemDefault);
    read.TransferStreamingInfo(back, "Base");
    read.EndReading();
    EXPECT_EQ(12u, back.offset);
    EXPECT_EQ(300u, back.size);
    EXPECT_EQ(info.path, back.path);
}

TEST(TypeTreeReadTests, DamagedCountsInStoredDataNeverSizeAnything)
{
    SampleData sample = MakeSample();
    dynamic_array<uint8_t> bytes = WriteToBytes(sample);
    TypeTree tree;
    BuildTree(sample, tree);
    // Every 4-byte window set to a huge count: reading must end without crash or giant allocation.
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
    {
        // 2147483647 is a valid int far beyond the data; -1 checks that a negative count is not
        // taken as a huge unsigned one.
        for (int32_t bad : {0x7FFFFFFF, -1})
        {
            dynamic_array<uint8_t> damaged(bytes);
            std::memcpy(damaged.data() + at, &bad, 4);
            LogCapture log;
            SampleData back;
            ReadByTree(tree, damaged, back);
            // An element takes at least one stored byte, so no container can rightly hold more
            // elements than there are bytes.
            EXPECT_LE(back.m_Values.size(), damaged.size());
            EXPECT_LE(back.m_Tags.size(), damaged.size());
            EXPECT_LE(back.m_Name.size(), damaged.size());
            SampleData streamed;
            ReadFromBytes<false>(damaged, streamed);
            EXPECT_LE(streamed.m_Values.size(), damaged.size());
        }
    }
}
