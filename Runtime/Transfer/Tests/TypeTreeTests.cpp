/*
 * Checks how type trees are built, walked, compared and stored. A tree is a flat list of nodes,
 * parents first, where a node's level places it under its parent; type and field names are offsets
 * into a shared common table or the tree's own buffer. TreeMaker supplies trees of an exact shape,
 * GenerateTypeTree those that a class's Transfer yields. The storage tests write a tree, read it
 * back with the same version and byte order, and then damage or outgrow the stored form to see the
 * read refused.
 */
#include "Runtime/Core/Strings/CommonTypeNameTable.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/TypeTree/TypeTreeIO.h"

#include <gtest/gtest.h>

TEST(TypeTreeTests, StringOffsetsUseTheCommonTableThenTheLocalBuffer)
{
    TreeMaker maker;
    maker.Add(0, "Holder", "Base", -1);
    const TypeTreeIterator enabled = maker.Add(1, "UInt8", "m_Enabled", 1);
    const TypeTreeIterator first = maker.Add(1, "int", "m_Unusual", 4);
    const TypeTreeIterator second = maker.Add(1, "int", "m_Unusual", 4);
    // The flag bit says that the offset points into the common table; without it the offset counts
    // from the start of the tree's own buffer. The node is looked at after others were added, so
    // iterators from Add must stay usable.
    EXPECT_EQ(349u | kCommonStringOffsetBit, enabled.GetNode().m_NameStrOffset);
    EXPECT_EQ(928u | kCommonStringOffsetBit, enabled.GetNode().m_TypeStrOffset);
    // Equal local names share one copy, which leaves 7 bytes for Holder and 10 for m_Unusual, 17
    // in all.
    EXPECT_EQ(first.GetNode().m_NameStrOffset, second.GetNode().m_NameStrOffset);
    // Only "Holder" and "m_Unusual" went into the local buffer.
    EXPECT_EQ(std::strlen("Holder") + 1 + std::strlen("m_Unusual") + 1, maker.tree.GetStringBuffer().size());
    EXPECT_STREQ("m_Unusual", second.Name());
}

TEST(TypeTreeTests, IterationOverShape)
{
    TreeMaker maker;
    maker.Add(0, "Root", "Base", -1);
    maker.Add(1, "A", "a", -1);
    maker.Add(2, "int", "a1", 4);
    maker.Add(2, "int", "a2", 4);
    maker.Add(1, "int", "b", 4);
    const TypeTree& tree = maker.tree;
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("a", root.Children().Name());
    // Next goes to the next sibling, stepping over a1 and a2, which lie between a and b in the
    // list.
    EXPECT_STREQ("b", root.Children().Next().Name());
    EXPECT_TRUE(root.Children().Next().Next().IsNull());
    EXPECT_STREQ("b", root.Last().Name());
    EXPECT_STREQ("a2", root.FindPath("a.a2").Name());
    EXPECT_TRUE(root.FindPath("a.missing").IsNull());
    EXPECT_TRUE(root.Father().IsNull());
    EXPECT_EQ(root, root.FindPath("a.a2").Father().Father());

    // A new tree already has its root node, and Last on a node without children gives that node
    // itself instead of null.
    TypeTree lone;
    EXPECT_TRUE(lone.Root().Children().IsNull());
    EXPECT_EQ(lone.Root(), lone.Root().Last());
}

TEST(TypeTreeTests, BuilderRecordsIndicesOffsetsAndAlignment)
{
    SampleData sample;
    TypeTree tree;
    GenerateTypeTree(sample, tree, 0);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("SampleData", root.Type());
    EXPECT_EQ(3, root.GetNode().m_Version);
    EXPECT_EQ(0, root.GetNode().m_Index);
    EXPECT_EQ(1, root.Children().GetNode().m_Index);
    // Alignment inside a class shows on the class's own node as kMetaChildAligned; the field that
    // aligns carries kMetaAlignAfter.
    EXPECT_TRUE(root.GetNode().m_MetaFlag & kMetaChildAligned);
    const TypeTreeIterator byte = root.FindPath("m_Byte");
    EXPECT_TRUE(byte.GetNode().m_MetaFlag & kMetaAlignAfter);
    EXPECT_EQ(static_cast<int32_t>(offsetof(SampleData, m_Int)), root.FindPath("m_Int").ByteOffset());
    EXPECT_EQ(kMetaStrongReference,
              root.FindPath("m_Reference.m_PathID").GetNode().m_MetaFlag & kMetaStrongReference);
    // For raw bytes the field's node is itself the array, with data directly below it and no Array
    // node in between.
    const TypeTreeIterator blob = root.FindPath("m_Blob");
    EXPECT_STREQ("TypelessData", blob.Type());
    EXPECT_TRUE(blob.GetNode().m_IsArray);
    EXPECT_STREQ("UInt8", root.FindPath("m_Blob.data").Type());
    EXPECT_TRUE(blob.GetNode().m_MetaFlag & kMetaAlignAfter);
}

namespace
{
struct Marked
{
    DECLARE_SERIALIZE_TYPE("Marked")
    int32_t a = 0, b = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER_WITH_FLAGS(a, kMetaNoIndexInTypeTree);
        TRANSFER(b);
    }
};
} // namespace

TEST(TypeTreeTests, FieldsMarkedUnindexedGetNoIndexWhenAsked)
{
    Marked marked;
    TypeTree plain, ignoring;
    GenerateTypeTree(marked, plain, 0);
    GenerateTypeTree(marked, ignoring, kIgnoreIndexedFieldsInTypeTree);
    EXPECT_EQ(1, plain.Root().Children().GetNode().m_Index);
    // An unindexed field gets -1 and does not use up a number, so b takes the 1 that a has in the
    // plain tree.
    EXPECT_EQ(-1, ignoring.Root().Children().GetNode().m_Index);
    EXPECT_EQ(1, ignoring.Root().Children().Next().GetNode().m_Index);
    // Index is not part of the comparison.
    EXPECT_TRUE(CompareTypeTrees(plain.Root(), ignoring.Root()));
}

TEST(TypeTreeTests, ComparisonLooksAtSizesVersionsNamesAndAlignment)
{
    SampleData sample;
    TypeTree a, b;
    GenerateTypeTree(sample, a, 0);
    GenerateTypeTree(sample, b, 0);
    EXPECT_TRUE(CompareTypeTrees(a.Root(), b.Root()));
    b.GetNodes()[3].m_MetaFlag ^= kMetaAlignAfter;
    EXPECT_FALSE(CompareTypeTrees(a.Root(), b.Root()));
    // Puts the alignment bit back and flips the editor bit instead, leaving a difference that must
    // not count.
    b.GetNodes()[3].m_MetaFlag ^= kMetaAlignAfter | kMetaHideInEditor;
    EXPECT_TRUE(CompareTypeTrees(a.Root(), b.Root()));
    b.GetNodes()[2].m_Version = 5;
    EXPECT_FALSE(CompareTypeTrees(a.Root(), b.Root()));
    TypeTree shorter;
    Vector3f v;
    GenerateTypeTree(v, shorter, 0);
    EXPECT_FALSE(CompareTypeTrees(a.Root(), shorter.Root()));
}

TEST(TypeTreeIOTests, BothStoredFormsReadBackInBothByteOrders)
{
    SampleData sample;
    TypeTree tree;
    GenerateTypeTree(sample, tree, 0);
    for (int version : {3, 2, 9, 10, 11, 17})
    {
        for (bool swap : {false, true})
        {
            dynamic_array<uint8_t> bytes(kMemSerialization);
            WriteTypeTree(tree, bytes, version, swap);
            // A byte that belongs to no tree: reading must stop with the cursor on it, neither
            // short of it nor past it.
            bytes.push_back(0xEE);
            TypeTree back;
            const uint8_t* cursor = bytes.data();
            ASSERT_TRUE(ReadTypeTree(back, &cursor, bytes.data() + bytes.size(), version, swap))
                << version << " " << swap;
            EXPECT_EQ(bytes.data() + bytes.size() - 1, cursor);
            EXPECT_EQ(tree.GetNodeCount(), back.GetNodeCount());
            // Version 3 stores no meta flags, so its alignment bits are gone.
            EXPECT_EQ(version != 3, CompareTypeTrees(tree.Root(), back.Root())) << version;
            if (version != 3)
            {
                // CompareTypeTrees overlooks some flags, such as kMetaHideInEditor, so the whole
                // flag word is compared here.
                EXPECT_EQ(tree.GetNodes()[5].m_MetaFlag, back.GetNodes()[5].m_MetaFlag);
            }
        }
    }
}

TEST(TypeTreeIOTests, OldFormMapsThirtyTwoBitNames)
{
    TreeMaker maker;
    maker.Add(0, "Holder", "Base", 8);
    maker.Add(1, "SInt32", "a", 4);
    maker.Add(1, "UInt32", "b", 4);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    WriteTypeTree(maker.tree, bytes, 9, false);
    TypeTree back;
    const uint8_t* cursor = bytes.data();
    ASSERT_TRUE(ReadTypeTree(back, &cursor, bytes.data() + bytes.size(), 9, false));
    EXPECT_STREQ("int", back.Root().Children().Type());
    // The offset is compared instead of the text, to show that UInt32 became the common table's
    // entry for unsigned int.
    EXPECT_EQ(uint32_t(kCommonStringUnsignedInt) | kCommonStringOffsetBit,
              back.Root().Children().Next().GetNode().m_TypeStrOffset);
}

TEST(TypeTreeIOTests, OldFormChildLimit)
{
    // 5000 children is the largest count accepted; one more fails the read and logs the error.
    for (int children : {5000, 5001})
    {
        TreeMaker maker;
        maker.Add(0, "Holder", "Base", -1);
        for (int i = 0; i < children; ++i)
            maker.Add(1, "UInt8", "m_Enabled", 1);
        dynamic_array<uint8_t> bytes(kMemSerialization);
        WriteTypeTree(maker.tree, bytes, 9, false);
        LogCapture log;
        TypeTree back;
        const uint8_t* cursor = bytes.data();
        const bool read = ReadTypeTree(back, &cursor, bytes.data() + bytes.size(), 9, false);
        EXPECT_EQ(children == 5000, read);
        EXPECT_EQ(children != 5000, log.Contains("Fatal error while reading file. Header is invalid!"));
    }
}

TEST(TypeTreeIOTests, OldFormDepthLimit)
{
    for (int depth : {49, 50})
    {
        TreeMaker maker;
        maker.Add(0, "Holder", "Base", -1);
        // Each node is one level below the last, which makes a single chain. Level 49 is the
        // deepest accepted, 50 nodes with the root; level 50 is refused.
        for (int level = 1; level <= depth; ++level)
            maker.Add(level, "Holder", "m_Next", -1);
        dynamic_array<uint8_t> bytes(kMemSerialization);
        WriteTypeTree(maker.tree, bytes, 9, false);
        LogCapture log;
        TypeTree back;
        const uint8_t* cursor = bytes.data();
        EXPECT_EQ(depth == 49, ReadTypeTree(back, &cursor, bytes.data() + bytes.size(), 9, false));
    }
}

TEST(TypeTreeIOTests, DamagedStoredTreesFail)
{
    SampleData sample;
    TypeTree tree;
    GenerateTypeTree(sample, tree, 0);
    for (int version : {9, 17})
    {
        dynamic_array<uint8_t> bytes(kMemSerialization);
        WriteTypeTree(tree, bytes, version, false);
        // Every truncation fails.
        for (size_t cut = 0; cut < bytes.size(); cut += 7)
        {
            // Cuts 7 bytes apart also end inside four-byte fields, and the first leaves no bytes
            // at all.
            TypeTree back;
            const uint8_t* cursor = bytes.data();
            EXPECT_FALSE(ReadTypeTree(back, &cursor, bytes.data() + cut, version, false))
                << version << " " << cut;
            // A failed read leaves the caller's cursor where it was and the tree with its root
            // alone.
            EXPECT_EQ(bytes.data(), cursor);
            EXPECT_EQ(1u, back.GetNodeCount());
        }
    }
    struct Damage
    {
        // Counted from the start of the flat form: 4 bytes of node count, 4 of string size, then
        // 24 for each node, so 8 + 24 starts the second node.
        size_t offset;
        uint32_t value;
    } damages[] = {
        {0, 0},                          // no nodes
        {0, 0x7FFFFFFF},                 // node count beyond the data
        {4, 0xFFFFFFF0},                 // string size beyond the data
        {8 + 4, 0x00000100},             // root level not 0 (version 1, level 1)
        {8 + 24 + 8, 0x7FFFFF00},        // local name offset outside the buffer
        {8 + 24 + 4, 0x80000000 | 5000}, // common offset outside the table
    };
    for (const Damage& d : damages)
    {
        // Written afresh for each case, so that damage does not add up.
        dynamic_array<uint8_t> bytes(kMemSerialization);
        WriteTypeTree(tree, bytes, 17, false);
        std::memcpy(bytes.data() + d.offset, &d.value, 4);
        TypeTree back;
        const uint8_t* cursor = bytes.data();
        EXPECT_FALSE(ReadTypeTree(back, &cursor, bytes.data() + bytes.size(), 17, false)) << d.offset;
    }
}
