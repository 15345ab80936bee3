#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Writes the value, reads it back with the native, swapped and by-tree readers, and checks that each
// result writes the same bytes again.
template <typename T>
void ExpectRoundTrip(T value, size_t streamBytes)
{
    dynamic_array<uint8_t> bytes = WriteToBytes(value);
    ASSERT_EQ(streamBytes, bytes.size()) << SerializeTraits<T>::GetTypeString();
    TypeTree tree;
    BuildTree(value, tree);
    dynamic_array<uint8_t> swapped(bytes);
    SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size());

    T native{};
    EXPECT_EQ(bytes.size(), ReadFromBytes<false>(bytes, native));
    T fromSwapped{};
    EXPECT_EQ(bytes.size(), ReadFromBytes<true>(swapped, fromSwapped));
    T byTree{};
    ReadByTree(tree, bytes, byTree);
    T swappedByTree{};
    ReadByTree(tree, swapped, swappedByTree, kSwapEndianess);
    for (T* result : {&native, &fromSwapped, &byTree, &swappedByTree})
    {
        dynamic_array<uint8_t> again = WriteToBytes(*result);
        ASSERT_EQ(bytes.size(), again.size());
        EXPECT_EQ(0, std::memcmp(bytes.data(), again.data(), bytes.size()))
            << SerializeTraits<T>::GetTypeString();
    }
}

struct ExpectedNode
{
    int level;
    const char* type;
    const char* name;
    int byteSize;
    uint32_t metaFlags;
    int version;
    bool isArray;
};

template <typename T>
void ExpectTree(T value, const std::vector<ExpectedNode>& expected)
{
    TypeTree tree;
    GenerateTypeTree(value, tree, 0);
    ASSERT_EQ(expected.size(), tree.GetNodeCount()) << SerializeTraits<T>::GetTypeString();
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const TypeTreeIterator node(&tree, i);
        const TypeTreeNode& n = node.GetNode();
        SCOPED_TRACE(std::string(SerializeTraits<T>::GetTypeString()) + " node " + std::to_string(i));
        EXPECT_EQ(expected[i].level, n.m_Level);
        EXPECT_STREQ(expected[i].type, node.Type());
        EXPECT_STREQ(expected[i].name, node.Name());
        EXPECT_EQ(expected[i].byteSize, n.m_ByteSize);
        EXPECT_EQ(expected[i].metaFlags, n.m_MetaFlag);
        EXPECT_EQ(expected[i].version, n.m_Version);
        EXPECT_EQ(expected[i].isArray, n.m_IsArray != 0);
    }
}

const uint32_t kCompact = kMetaCompactValue;
} // namespace

TEST(CoreValueTransferTests, EveryValueTypeRoundTripsByteExactly)
{
    ExpectRoundTrip(Vector2f(1.5f, -2), 8);
    ExpectRoundTrip(Vector3f(1, 2, 3), 12);
    ExpectRoundTrip(Vector4f(1, 2, 3, 4), 16);
    ExpectRoundTrip(Quaternionf(0.5f, 0.25f, 0, 1), 16);
    ExpectRoundTrip(Rectf(1, 2, 30, 40), 16);
    ExpectRoundTrip(ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f), 16);
    ExpectRoundTrip(ColorRGBA8(0x11, 0x22, 0x33, 0x44), 4);
    ExpectRoundTrip(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)), 24);
    ExpectRoundTrip(GUID{{0x01020304, 0xA0B0C0D0, 7, 0xFFFFFFFF}}, 16);
    Hash128 hash;
    for (int i = 0; i < 16; ++i)
        hash.bytes[i] = static_cast<uint8_t>(i * 17);
    ExpectRoundTrip(hash, 16);
    ExpectRoundTrip(BitField(0x80000021u), 4);
    ExpectRoundTrip(core::string("abcde"), 12);
    ExpectRoundTrip(std::make_pair(GUID{{1, 2, 3, 4}}, int64_t(-9)), 24);
    TestReference reference;
    reference.m_InstanceID = -1234;
    ExpectRoundTrip(reference, 12);
    dynamic_array<Vector3f> vectors(kMemSerialization);
    vectors.push_back(Vector3f(1, 2, 3));
    vectors.push_back(Vector3f(4, 5, 6));
    ExpectRoundTrip(vectors, 28);
}

TEST(CoreValueTransferTests, TreesHaveTheDocumentedNodes)
{
    ExpectTree(Vector3f(), {{0, "Vector3f", "Base", 12, kCompact, 1, false},
                            {1, "float", "x", 4, kCompact, 1, false},
                            {1, "float", "y", 4, kCompact, 1, false},
                            {1, "float", "z", 4, kCompact, 1, false}});
    ExpectTree(Rectf(), {{0, "Rectf", "Base", 16, 0, 2, false},
                         {1, "float", "x", 4, 0, 1, false},
                         {1, "float", "y", 4, 0, 1, false},
                         {1, "float", "width", 4, 0, 1, false},
                         {1, "float", "height", 4, 0, 1, false}});
    ExpectTree(ColorRGBA(), {{0, "ColorRGBA", "Base", 16, kCompact, 1, false},
                             {1, "float", "r", 4, kCompact | 1, 1, false},
                             {1, "float", "g", 4, kCompact | 1, 1, false},
                             {1, "float", "b", 4, kCompact | 1, 1, false},
                             {1, "float", "a", 4, kCompact | 1, 1, false}});
    ExpectTree(ColorRGBA8(),
               {{0, "ColorRGBA", "Base", 4, 0, 2, false}, {1, "unsigned int", "rgba", 4, 1, 1, false}});
    ExpectTree(BitField(), {{0, "BitField", "Base", 4, 0, 2, false},
                            {1, "unsigned int", "m_Bits", 4, kMetaBitMask, 1, false}});
    ExpectTree(GUID(), {{0, "GUID", "Base", 16, 0, 1, false},
                        {1, "unsigned int", "data[0]", 4, 0, 1, false},
                        {1, "unsigned int", "data[1]", 4, 0, 1, false},
                        {1, "unsigned int", "data[2]", 4, 0, 1, false},
                        {1, "unsigned int", "data[3]", 4, 0, 1, false}});
    ExpectTree(AABB(), {{0, "AABB", "Base", 24, 0, 1, false},
                        {1, "Vector3f", "m_Center", 12, kCompact, 1, false},
                        {2, "float", "x", 4, kCompact, 1, false},
                        {2, "float", "y", 4, kCompact, 1, false},
                        {2, "float", "z", 4, kCompact, 1, false},
                        {1, "Vector3f", "m_Extent", 12, kCompact, 1, false},
                        {2, "float", "x", 4, kCompact, 1, false},
                        {2, "float", "y", 4, kCompact, 1, false},
                        {2, "float", "z", 4, kCompact, 1, false}});
    ExpectTree(TestReference(), {{0, "PPtr<Object>", "Base", 12, 0, 1, false},
                                 {1, "int", "m_FileID", 4, 1, 1, false},
                                 {1, "SInt64", "m_PathID", 8, 1, 1, false}});
    ExpectTree(core::string(), {{0, "string", "Base", -1, kMetaChildAligned, 1, false},
                                {1, "Array", "Array", -1, 1 | kMetaAlignAfter, 1, true},
                                {2, "int", "size", 4, 1, 1, false},
                                {2, "char", "data", 1, 1, 1, false}});
    ExpectTree(dynamic_array<int32_t>(), {{0, "vector", "Base", -1, 0, 1, false},
                                          {1, "Array", "Array", -1, 0, 1, true},
                                          {2, "int", "size", 4, 0, 1, false},
                                          {2, "int", "data", 4, 0, 1, false}});
    ExpectTree(std::make_pair(GUID(), int64_t(0)), {{0, "pair", "Base", 24, 0, 1, false},
                                                    {1, "GUID", "first", 16, 0, 1, false},
                                                    {2, "unsigned int", "data[0]", 4, 0, 1, false},
                                                    {2, "unsigned int", "data[1]", 4, 0, 1, false},
                                                    {2, "unsigned int", "data[2]", 4, 0, 1, false},
                                                    {2, "unsigned int", "data[3]", 4, 0, 1, false},
                                                    {1, "SInt64", "second", 8, 0, 1, false}});
    Hash128 hash;
    TypeTree tree;
    GenerateTypeTree(hash, tree, 0);
    ASSERT_EQ(17u, tree.GetNodeCount());
    EXPECT_STREQ("bytes[15]", TypeTreeIterator(&tree, 16).Name());
    EXPECT_STREQ("UInt8", TypeTreeIterator(&tree, 16).Type());
}

TEST(CoreValueTransferTests, BitFieldOfVersionOneWidensBitFive)
{
    struct Case
    {
        int version;
        uint32_t stored;
        uint32_t expected;
    } cases[] = {{1, 0x20, 0xFFFF0020u}, {1, 0x10, 0x10}, {2, 0x20, 0x20}};
    for (const Case& c : cases)
    {
        TreeMaker maker;
        maker.Add(0, "BitField", "Base", 4, 0, false, c.version);
        maker.Add(1, "unsigned int", "m_Bits", 4);
        dynamic_array<uint8_t> bytes(kMemSerialization);
        bytes.resize_uninitialized(4);
        std::memcpy(bytes.data(), &c.stored, 4);
        BitField field;
        ReadByTree(maker.tree, bytes, field);
        EXPECT_EQ(c.expected, field.m_Bits) << c.version << " " << c.stored;
        // The streamed readers only see the current layout.
        BitField streamed;
        ReadFromBytes<false>(bytes, streamed);
        EXPECT_EQ(c.stored, streamed.m_Bits);
    }
}

TEST(CoreValueTransferTests, ByteValuedTypesReadTheSameFromSwappedData)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    for (int i = 0; i < 16; ++i)
        bytes.push_back(static_cast<uint8_t>(0x11 * (i % 4 + 1)));
    Hash128 native, swapped;
    ReadFromBytes<false>(bytes, native);
    ReadFromBytes<true>(bytes, swapped);
    EXPECT_EQ(native, swapped);

    ColorRGBA8 colour, colourByTree;
    ReadFromBytes<true>(bytes, colour);
    EXPECT_EQ(ColorRGBA8(0x11, 0x22, 0x33, 0x44), colour);
    TypeTree tree;
    BuildTree(colourByTree, tree);
    ReadByTree(tree, bytes, colourByTree, kSwapEndianess);
    EXPECT_EQ(ColorRGBA8(0x11, 0x22, 0x33, 0x44), colourByTree);
}

TEST(CoreValueTransferTests, SwappedPathIDIsReversedAsAWhole)
{
    dynamic_array<uint8_t> bytes(std::initializer_list<uint8_t>{0, 0, 0, 3, 1, 2, 3, 4, 5, 6, 7, 8},
                                 kMemSerialization);
    // Gives the file ID as the instance ID and keeps the path ID it was asked about.
    struct Recorder final : PersistentReferenceMapping
    {
        int32_t LocalFileAndPathIDToInstanceID(int32_t fileID, int64_t pathID) const override
        {
            seen = pathID;
            return fileID;
        }
        mutable int64_t seen = 0;
    } recorder;
    int64_t& seen = recorder.seen;
    SetPersistentReferenceMapping(&recorder);
    TestReference reference;
    ReadFromBytes<true>(bytes, reference, kReadWriteFromSerializedFile);
    EXPECT_EQ(3, reference.m_InstanceID);
    EXPECT_EQ(0x0102030405060708LL, seen);
    TypeTree tree;
    BuildTree(reference, tree);
    seen = 0;
    ReadByTree(tree, bytes, reference, kReadWriteFromSerializedFile | kSwapEndianess);
    EXPECT_EQ(0x0102030405060708LL, seen);
    SetPersistentReferenceMapping(nullptr);
}
