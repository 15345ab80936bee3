/*
 * Pins down how core value types are stored, both as bytes and as type trees. ExpectRoundTrip and
 * ExpectStreamLayout write a value, read it back through the streamed and the by-tree reader in
 * both byte orders, and compare the rewritten bytes. ExpectStreamLayout also builds the expected
 * stream field by field, and ExpectTree compares generated nodes with a table. The remaining cases
 * cover what happens on loading: older versions, byte-valued types, reference IDs, and curves or
 * gradients whose loaded state must be fit to evaluate. The reference case installs a process-wide
 * mapping and has to remove it again.
 */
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
    // A failed ASSERT returns from this helper only, so the calling test goes on to the next type.
    // The type string in the message tells which one failed.
    ASSERT_EQ(streamBytes, bytes.size()) << SerializeTraits<T>::GetTypeString();
    TypeTree tree;
    BuildTree(value, tree);
    dynamic_array<uint8_t> swapped(bytes);
    // Swapping works in place, hence the copy: the native bytes are still needed for the reads and
    // comparisons below. The tree supplies the width of each scalar to reverse.
    SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size());

    T native{};
    // The returned count must cover the whole stream, padding included, such as the 3 bytes after
    // a string of 5 characters.
    EXPECT_EQ(bytes.size(), ReadFromBytes<false>(bytes, native));
    T fromSwapped{};
    EXPECT_EQ(bytes.size(), ReadFromBytes<true>(swapped, fromSwapped));
    T byTree{};
    ReadByTree(tree, bytes, byTree);
    T swappedByTree{};
    // The by-tree reader learns of the swapped order from a flag at run time, whereas the streamed
    // reader takes it as a template argument.
    ReadByTree(tree, swapped, swappedByTree, kSwapEndianess);
    for (T* result : {&native, &fromSwapped, &byTree, &swappedByTree})
    {
        // Results are compared by writing them again, so T needs no equality operator and floats
        // are checked bit for bit.
        dynamic_array<uint8_t> again = WriteToBytes(*result);
        ASSERT_EQ(bytes.size(), again.size());
        EXPECT_EQ(0, std::memcmp(bytes.data(), again.data(), bytes.size()))
            << SerializeTraits<T>::GetTypeString();
    }
}

// One row of an expected tree, filled in by position, so the order of the members matters to every
// table below. Level 0 is the root, and a byteSize of -1 marks data whose length varies.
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
    // Must stop here on a mismatch, because the loop uses one index for both the table and the
    // tree.
    ASSERT_EQ(expected.size(), tree.GetNodeCount()) << SerializeTraits<T>::GetTypeString();
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // Nodes are stored parent first, each followed by its children, so comparing a flat list
        // together with the levels fixes the whole shape of the tree.
        const TypeTreeIterator node(&tree, i);
        const TypeTreeNode& n = node.GetNode();
        SCOPED_TRACE(std::string(SerializeTraits<T>::GetTypeString()) + " node " + std::to_string(i));
        EXPECT_EQ(expected[i].level, n.m_Level);
        // Compares the text, as the tree's strings and the table's literals are different
        // pointers.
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
    // Gives 0x00, 0x11 up to 0xFF, sixteen different bytes, so any change in their order shows.
    for (int i = 0; i < 16; ++i)
        hash.bytes[i] = static_cast<uint8_t>(i * 17);
    ExpectRoundTrip(hash, 16);
    // Bit 5 is set here too. A value of the current version keeps its upper bits as they are,
    // unlike one of version 1.
    ExpectRoundTrip(BitField(0x80000021u), 4);
    // 4 bytes of length, 5 characters and 3 bytes of padding make 12.
    ExpectRoundTrip(core::string("abcde"), 12);
    ExpectRoundTrip(std::make_pair(GUID{{1, 2, 3, 4}}, int64_t(-9)), 24);
    TestReference reference;
    reference.m_InstanceID = -1234;
    // A 4-byte file ID is followed directly by an 8-byte path ID: 12 bytes, with no gap to align
    // the second.
    ExpectRoundTrip(reference, 12);
    dynamic_array<Vector3f> vectors(kMemSerialization);
    vectors.push_back(Vector3f(1, 2, 3));
    vectors.push_back(Vector3f(4, 5, 6));
    // 4 bytes of count and two vectors of 12 bytes make 28.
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
    // Unlike in Vector3f, the children carry one more flag bit than the root does.
    ExpectTree(ColorRGBA(), {{0, "ColorRGBA", "Base", 16, kCompact, 1, false},
                             {1, "float", "r", 4, kCompact | 1, 1, false},
                             {1, "float", "g", 4, kCompact | 1, 1, false},
                             {1, "float", "b", 4, kCompact | 1, 1, false},
                             {1, "float", "a", 4, kCompact | 1, 1, false}});
    // Has the same type name as the float colour. Version 2, the size of 4 and the single child
    // are what set the two apart in a tree.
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
    // The data node describes one element, so it is there even for an empty string. The align flag
    // sits on the Array node, and the parent only notes that a child aligns.
    ExpectTree(core::string(), {{0, "string", "Base", -1, kMetaChildAligned, 1, false},
                                {1, "Array", "Array", -1, 1 | kMetaAlignAfter, 1, true},
                                {2, "int", "size", 4, 1, 1, false},
                                {2, "char", "data", 1, 1, 1, false}});
    // Without the align flags a string has, since nothing pads this array.
    ExpectTree(dynamic_array<int32_t>(), {{0, "vector", "Base", -1, 0, 1, false},
                                          {1, "Array", "Array", -1, 0, 1, true},
                                          {2, "int", "size", 4, 0, 1, false},
                                          {2, "int", "data", 4, 0, 1, false}});
    // GUID keeps its own nodes but moves down one level and takes the member's name, first, in
    // place of Base.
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
    // The root and sixteen bytes, so index 16 is the last byte, named bytes[15].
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
        // In version 1, a set bit 5 also sets the upper 16 bits: 0x20 becomes 0xFFFF0020. 0x10
        // lacks that bit and stays, and so does 0x20 in version 2.
        uint32_t expected;
    } cases[] = {{1, 0x20, 0xFFFF0020u}, {1, 0x10, 0x10}, {2, 0x20, 0x20}};
    for (const Case& c : cases)
    {
        // The tree is made by hand because the version under test must come from the stored
        // layout; a tree built from BitField itself would carry version 2.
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
    // Takes only the first 4 of the 16 bytes. Reversed as an integer they would give 0x44, 0x33,
    // 0x22, 0x11 instead.
    ReadFromBytes<true>(bytes, colour);
    EXPECT_EQ(ColorRGBA8(0x11, 0x22, 0x33, 0x44), colour);
    TypeTree tree;
    BuildTree(colourByTree, tree);
    // The tree lists this colour as one unsigned int, a scalar that would normally be reversed,
    // yet its bytes must come out in stored order here too.
    ReadByTree(tree, bytes, colourByTree, kSwapEndianess);
    EXPECT_EQ(ColorRGBA8(0x11, 0x22, 0x33, 0x44), colourByTree);
}

TEST(CoreValueTransferTests, SwappedPathIDIsReversedAsAWhole)
{
    // Big-endian: file ID 3, then path ID 0x0102030405060708. Reversing the two 4-byte halves
    // separately would give 0x0506070801020304.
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
        // Mutable because the overridden lookup is const but still has to note its argument.
        mutable int64_t seen = 0;
    } recorder;
    int64_t& seen = recorder.seen;
    SetPersistentReferenceMapping(&recorder);
    TestReference reference;
    // With this flag the two stored IDs go through the installed mapping, which is why the
    // instance ID below is the file ID the recorder returned.
    ReadFromBytes<true>(bytes, reference, kReadWriteFromSerializedFile);
    EXPECT_EQ(3, reference.m_InstanceID);
    EXPECT_EQ(0x0102030405060708LL, seen);
    TypeTree tree;
    BuildTree(reference, tree);
    // Cleared so that the check after the by-tree read cannot pass on the value left by the
    // streamed read.
    seen = 0;
    ReadByTree(tree, bytes, reference, kReadWriteFromSerializedFile | kSwapEndianess);
    EXPECT_EQ(0x0102030405060708LL, seen);
    // The recorder is a local object, so the mapping must not point to it once the test has
    // returned.
    SetPersistentReferenceMapping(nullptr);
}

namespace
{
// One scalar of an expected stream, written in either byte order; size 0 is a padding byte.
struct StreamField
{
    int size;
    uint32_t bits;
};

// Copies the bit pattern; a cast would convert the number, turning 0.5 into 0.
StreamField F32(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return {4, bits};
}
// The cast wraps modulo 2^32, so -1 becomes 0xFFFFFFFF, the same bits a signed field has in the
// stream.
StreamField I32(int32_t value)
{
    return {4, static_cast<uint32_t>(value)};
}
StreamField U16(uint16_t value)
{
    return {2, value};
}
StreamField U8(uint8_t value)
{
    return {1, value};
}
const StreamField kPad = {0, 0};

dynamic_array<uint8_t> StreamBytes(const std::vector<StreamField>& fields, bool bigEndian)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    for (const StreamField& field : fields)
    {
        // Padding has size 0 but still takes one byte, and since its bits are 0 that byte is zero.
        const int size = field.size == 0 ? 1 : field.size;
        for (int i = 0; i < size; ++i)
        {
            // Picks which byte of the value goes out next. For 0x01020304 the shifts are 0, 8, 16,
            // 24 in little-endian order, giving 04 03 02 01, and the reverse in big-endian order,
            // giving 01 02 03 04.
            const int shift = 8 * (bigEndian ? size - 1 - i : i);
            bytes.push_back(static_cast<uint8_t>(field.bits >> shift));
        }
    }
    return bytes;
}

// The value writes exactly the expected little-endian stream, and every reader gives it back from the
// stream in its byte order: native and swapped streamed reads, and reads by its own type tree.
template <typename T>
void ExpectStreamLayout(T value, const std::vector<StreamField>& fields)
{
    SCOPED_TRACE(SerializeTraits<T>::GetTypeString());
    // Both streams come from the same field list and not from the writer, so the expected layout
    // does not depend on the code being tested.
    dynamic_array<uint8_t> little = StreamBytes(fields, false);
    dynamic_array<uint8_t> big = StreamBytes(fields, true);
    dynamic_array<uint8_t> written = WriteToBytes(value);
    // Equal sizes are required before the memcmp below, which reads little.size() bytes from both
    // buffers.
    ASSERT_EQ(little.size(), written.size());
    EXPECT_EQ(0, std::memcmp(little.data(), written.data(), little.size()));

    TypeTree tree;
    BuildTree(value, tree);
    T native{}, swapped{}, byTree{}, swappedByTree{};
    EXPECT_EQ(little.size(), ReadFromBytes<false>(little, native));
    EXPECT_EQ(big.size(), ReadFromBytes<true>(big, swapped));
    // The by-tree reader stops after the last field, before trailing padding.
    EXPECT_GE(little.size(), ReadByTree(tree, little, byTree));
    // For a Gradient the fields end at 166 while the stream has 168 bytes, so an exact match
    // cannot be asked for.
    EXPECT_GE(big.size(), ReadByTree(tree, big, swappedByTree, kSwapEndianess));
    for (T* result : {&native, &swapped, &byTree, &swappedByTree})
    {
        dynamic_array<uint8_t> again = WriteToBytes(*result);
        ASSERT_EQ(little.size(), again.size());
        EXPECT_EQ(0, std::memcmp(little.data(), again.data(), little.size()));
    }
}

Gradient MakeGradient()
{
    Gradient gradient;
    // All eight keys get values although only five colour keys are in use, since the stream holds
    // the full arrays whatever the counts say.
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        gradient.m_Keys[i] = ColorRGBA(0.1f * i, 0.2f, 0.3f, 1.0f - 0.1f * i);
        // The two bytes of each time differ (0x0102, 0x0204, up to 0x0810), so a wrong byte order
        // shows. The alpha times have the top bit set, which checks that they are treated as
        // unsigned.
        gradient.m_ColorTimes[i] = static_cast<uint16_t>(0x0102 * (i + 1));
        gradient.m_AlphaTimes[i] = static_cast<uint16_t>(0x8000 + i);
    }
    gradient.m_NumColorKeys = 5;
    gradient.m_NumAlphaKeys = 8;
    gradient.m_Mode = 1;
    return gradient;
}

AnimationCurveFloat MakeCurve()
{
    AnimationCurveFloat curve;
    Keyframe<float> first(0.0f, 1.0f), second(2.0f, -3.0f);
    // Only one slope of each key is set, and to different values, so exchanged slopes would show
    // in the stream.
    first.outSlope = 0.5f;
    second.inSlope = -0.25f;
    curve.AddKey(first);
    curve.AddKey(second);
    // The two ends get different modes and the rotation order is not the 4 that an untouched curve
    // writes, so each field can be told from the others and from its default.
    curve.SetPreInfinity(kCurveLoop);
    curve.SetPostInfinity(kCurvePingPong);
    curve.SetRotationOrder(3);
    return curve;
}
} // namespace

TEST(CoreValueTransferTests, MathValuesStreamInTheirDocumentedOrderInBothByteOrders)
{
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m_Data[i] = static_cast<float>(i) + 0.5f;
    // Row by row out of the column-major elements: "e01" is element 4, "e30" element 3.
    std::vector<StreamField> matrixFields;
    for (int i : {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15})
        matrixFields.push_back(F32(static_cast<float>(i) + 0.5f));
    ExpectStreamLayout(matrix, matrixFields);

    Matrix3x4f matrix3x4;
    for (int i = 0; i < 12; ++i)
        matrix3x4.m_Data[i] = static_cast<float>(i) - 0.25f;
    std::vector<StreamField> matrix3x4Fields;
    // Here a column has three elements, so the one at a given row and column is row + 3 * column:
    // "e01" is element 3 and "e10" is element 1.
    for (int i : {0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11})
        matrix3x4Fields.push_back(F32(static_cast<float>(i) - 0.25f));
    ExpectStreamLayout(matrix3x4, matrix3x4Fields);

    SphericalHarmonicsL2 sh;
    std::vector<StreamField> shFields;
    for (int i = 0; i < 27; ++i)
    {
        sh.sh[i] = static_cast<float>(i) * 1.5f;
        shFields.push_back(F32(static_cast<float>(i) * 1.5f));
    }
    ExpectStreamLayout(sh, shFields);

    // The weights come first as a group, then the indices. 0x01020304 has four different bytes to
    // reveal the byte order, and -1 checks a negative index.
    ExpectStreamLayout(BoneWeights4{{0.5f, 0.25f, 0.125f, 0.125f}, {3, 0x01020304, 0, -1}},
                       {F32(0.5f), F32(0.25f), F32(0.125f), F32(0.125f), I32(3), I32(0x01020304), I32(0),
                        I32(-1)});

    const Gradient gradient = MakeGradient();
    std::vector<StreamField> gradientFields;
    for (int i = 0; i < 8; ++i)
        for (float channel : {0.1f * i, 0.2f, 0.3f, 1.0f - 0.1f * i})
            gradientFields.push_back(F32(channel));
    for (int i = 0; i < 8; ++i)
        gradientFields.push_back(U16(static_cast<uint16_t>(0x0102 * (i + 1))));
    for (int i = 0; i < 8; ++i)
        gradientFields.push_back(U16(static_cast<uint16_t>(0x8000 + i)));
    // The mode goes before the two counts. The fields add up to 128 + 32 + 4 + 2 = 166 bytes, and
    // two bytes of padding bring that to 168.
    for (StreamField field : {I32(1), U8(5), U8(8), kPad, kPad})
        gradientFields.push_back(field);
    ExpectStreamLayout(gradient, gradientFields);

    // The key count, then time, value, inSlope and outSlope for each key, then both infinities and
    // the rotation order: 12 fields, 48 bytes.
    ExpectStreamLayout(MakeCurve(), {I32(2), F32(0), F32(1), F32(0), F32(0.5f), F32(2), F32(-3), F32(-0.25f),
                                     F32(0), I32(kCurveLoop), I32(kCurvePingPong), I32(3)});
    AnimationCurveVec3 vectorCurve;
    Keyframe<Vector3f> key(1.0f, Vector3f(1, 2, 3));
    key.outSlope = Vector3f(4, 5, 6);
    vectorCurve.AddKey(key);
    // With vectors a key takes ten floats: one time and three components each for value, inSlope
    // and outSlope. The last three fields were not set, so they show the defaults.
    ExpectStreamLayout(vectorCurve, {I32(1), F32(1), F32(1), F32(2), F32(3), F32(0), F32(0), F32(0), F32(4),
                                     F32(5), F32(6), I32(kCurveClamp), I32(kCurveClamp), I32(4)});
}

TEST(CoreValueTransferTests, MathValueTreesHaveTheDocumentedNodes)
{
    // The size is 16 * 4 = 64. The children are named by row and then column, in the order in
    // which they are streamed.
    std::vector<ExpectedNode> matrix = {{0, "Matrix4x4f", "Base", 64, 0, 1, false}};
    for (const char* name : {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13", "e20", "e21", "e22", "e23",
                             "e30", "e31", "e32", "e33"})
        matrix.push_back({1, "float", name, 4, 0, 1, false});
    ExpectTree(Matrix4x4f(), matrix);

    std::vector<ExpectedNode> matrix3x4 = {{0, "Matrix3x4f", "Base", 48, 0, 1, false}};
    for (const char* name : {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13", "e20", "e21", "e22", "e23"})
        matrix3x4.push_back({1, "float", name, 4, 0, 1, false});
    ExpectTree(Matrix3x4f(), matrix3x4);

    std::vector<ExpectedNode> sh = {{0, "SphericalHarmonicsL2", "Base", 108, 0, 1, false}};
    // Indices below ten are padded with a space inside the brackets. The names are compared
    // character by character, so the space is part of the layout.
    static const char* const kShNames[27] = {"sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]",
                                             "sh[ 7]", "sh[ 8]", "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]",
                                             "sh[14]", "sh[15]", "sh[16]", "sh[17]", "sh[18]", "sh[19]", "sh[20]",
                                             "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
    for (const char* name : kShNames)
        sh.push_back({1, "float", name, 4, 0, 1, false});
    ExpectTree(SphericalHarmonicsL2(), sh);

    ExpectTree(BoneWeights4(), {{0, "BoneWeights4", "Base", 32, 0, 1, false},
                                {1, "float", "weight[0]", 4, 0, 1, false},
                                {1, "float", "weight[1]", 4, 0, 1, false},
                                {1, "float", "weight[2]", 4, 0, 1, false},
                                {1, "float", "weight[3]", 4, 0, 1, false},
                                {1, "int", "boneIndex[0]", 4, 0, 1, false},
                                {1, "int", "boneIndex[1]", 4, 0, 1, false},
                                {1, "int", "boneIndex[2]", 4, 0, 1, false},
                                {1, "int", "boneIndex[3]", 4, 0, 1, false}});

    // 166 counts the fields without the two bytes of padding. Those are expressed by the align
    // flag on the last node, m_NumAlphaKeys, and by the root's note that a child aligns.
    std::vector<ExpectedNode> gradient = {{0, "Gradient", "Base", 166, kMetaChildAligned, 2, false}};
    static const char* const kKeys[8] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
    for (const char* key : kKeys)
    {
        // The colour node has the extra flag bit here, which the root of a ColorRGBA tree on its
        // own does not have.
        gradient.push_back({1, "ColorRGBA", key, 16, kCompact | 1, 1, false});
        for (const char* channel : {"r", "g", "b", "a"})
            gradient.push_back({2, "float", channel, 4, kCompact | 1, 1, false});
    }
    static const char* const kTimes[16] = {"ctime0", "ctime1", "ctime2", "ctime3", "ctime4", "ctime5",
                                           "ctime6", "ctime7", "atime0", "atime1", "atime2", "atime3",
                                           "atime4", "atime5", "atime6", "atime7"};
    for (const char* time : kTimes)
        gradient.push_back({1, "UInt16", time, 2, 1, 1, false});
    gradient.push_back({1, "int", "m_Mode", 4, 1, 1, false});
    gradient.push_back({1, "UInt8", "m_NumColorKeys", 1, 1, 1, false});
    gradient.push_back({1, "UInt8", "m_NumAlphaKeys", 1, 1 | kMetaAlignAfter, 1, false});
    ExpectTree(Gradient(), gradient);

    // The root's size is -1 because the number of keys varies, while a single Keyframe is fixed at
    // four floats, 16 bytes.
    ExpectTree(AnimationCurveFloat(), {{0, "AnimationCurve", "Base", -1, kMetaChildAligned, 2, false},
                                       {1, "vector", "m_Curve", -1, 1 | kMetaChildAligned, 1, false},
                                       {2, "Array", "Array", -1, 1 | kMetaAlignAfter, 1, true},
                                       {3, "int", "size", 4, 1, 1, false},
                                       {3, "Keyframe", "data", 16, 1, 2, false},
                                       {4, "float", "time", 4, 1, 1, false},
                                       {4, "float", "value", 4, 1, 1, false},
                                       {4, "float", "inSlope", 4, 1, 1, false},
                                       {4, "float", "outSlope", 4, 1, 1, false},
                                       {1, "int", "m_PreInfinity", 4, 1, 1, false},
                                       {1, "int", "m_PostInfinity", 4, 1, 1, false},
                                       {1, "int", "m_RotationOrder", 4, 1, 1, false}});
}

// Loaded data replaces what evaluation cached and may hold key counts the evaluators cannot use.
TEST(CoreValueTransferTests, LoadedCurvesAndGradientsAreReadyToEvaluate)
{
    AnimationCurveFloat curve = MakeCurve();
    // Evaluating before the load makes the curve cache its old keys. If that cache outlived the
    // read, the next Evaluate(0) could still answer 1 instead of 7.
    EXPECT_FLOAT_EQ(1.0f, curve.Evaluate(0.0f));
    AnimationCurveFloat flat;
    flat.AddKey(Keyframe<float>(0.0f, 7.0f));
    flat.AddKey(Keyframe<float>(2.0f, 7.0f));
    dynamic_array<uint8_t> bytes = WriteToBytes(flat);
    ReadFromBytes<false>(bytes, curve);
    EXPECT_FLOAT_EQ(7.0f, curve.Evaluate(0.0f));
    // The curve had kCurveLoop before; the clamp mode comes from the stream, so the load replaces
    // settings as well as keys.
    EXPECT_EQ(kCurveClamp, curve.GetPreInfinity());

    // No keys, too few keys, and more than the arrays hold. Whatever was stored, the loaded counts
    // must lie between 2 and 8.
    for (uint8_t count : {uint8_t(0), uint8_t(1), uint8_t(200)})
    {
        Gradient stored = MakeGradient();
        stored.m_NumColorKeys = count;
        stored.m_NumAlphaKeys = count;
        dynamic_array<uint8_t> gradientBytes = WriteToBytes(stored);
        Gradient loaded;
        ReadFromBytes<false>(gradientBytes, loaded);
        // The count is printed as an int because a uint8_t would be written as a character.
        EXPECT_GE(loaded.m_NumColorKeys, 2) << int(count);
        EXPECT_LE(loaded.m_NumColorKeys, 8) << int(count);
        EXPECT_GE(loaded.m_NumAlphaKeys, 2) << int(count);
        EXPECT_LE(loaded.m_NumAlphaKeys, 8) << int(count);
        if (count != 1)
            continue;
        // One stored key loads as two of the same colour spanning the whole range.
        EXPECT_EQ(loaded.m_ColorTimes[0], 0);
        // Times run from 0 to 65535, so the second key sits at the far end of the gradient.
        EXPECT_EQ(loaded.m_ColorTimes[1], 65535);
        // Stored key 1 has red 0.1 and alpha 0.9, key 0 has 0 and 1. Finding key 0's values in
        // slot 1 shows that the single key was copied over what was stored there.
        EXPECT_EQ(loaded.m_Keys[1].r, stored.m_Keys[0].r);
        EXPECT_EQ(loaded.m_Keys[1].a, stored.m_Keys[0].a);
        // With the same colour at both ends, the evaluated result must match at 0 and at 1.
        EXPECT_EQ(loaded.EvaluateColor32(0.0f), loaded.EvaluateColor32(1.0f));
    }
}
