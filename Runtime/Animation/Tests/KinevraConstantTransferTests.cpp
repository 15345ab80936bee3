/*
 * Checks that constants survive being written and read back, natively, byte-swapped and through a
 * stored type tree. Most tests write a sample record to bytes, generate the tree that describes
 * them, alter the bytes, the tree's version or its names, and read the result into a newly created
 * record. Written sizes and tree shapes are pinned down separately, because several tests patch
 * the bytes at offsets computed from that layout. The later tests feed in mismatched counts,
 * truncated data and inflated counts, and watch both the result and the size of the allocations.
 */
#include "Runtime/Animation/Kinevra/Memory/ChainedAllocator.h"
#include "Runtime/Animation/Tests/KinevraTestRecords.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kinevra;
using namespace kinevra_test;

namespace
{
// Counts the references that a remap transfer reports. Returning the ID unchanged means that the
// functor itself asks for no change to the data.
class NoReferences : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t id, uint32_t) override
    {
        ++calls;
        return id;
    }
    int calls = 0;
};

// Looks at direct children only and returns a null iterator if none matches, so deeper nodes are
// reached by nesting calls, one per level.
TypeTreeIterator ChildNamed(const TypeTreeIterator& node, const char* name)
{
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        if (std::strcmp(child.Name(), name) == 0)
            return child;
    return TypeTreeIterator();
}

// The tree is needed to know the width of each field: a four-byte number has its bytes reversed,
// while a bool has nothing to reverse. Swapping works in place, so it is done on a copy and the
// native bytes stay usable.
dynamic_array<uint8_t> SwappedCopy(const TypeTree& tree, const dynamic_array<uint8_t>& bytes)
{
    dynamic_array<uint8_t> swapped(kMemSerialization);
    swapped.assign(bytes.begin(), bytes.end());
    SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size());
    return swapped;
}

// Some fields are compared with the source and others with the literal values of the sample
// avatar, which would also catch a source that had been changed. The ASSERT macros need a void
// function, and a failing one leaves this helper but not the test that called it.
void ExpectSameAvatar(const AvatarConstant& a, const AvatarConstant& b)
{
    ASSERT_FALSE(b.m_AvatarSkeleton.IsNull());
    // The counts must match before the loop, which uses one count to index both skeletons.
    ASSERT_EQ(a.m_AvatarSkeleton->m_Count, b.m_AvatarSkeleton->m_Count);
    for (uint32_t i = 0; i < a.m_AvatarSkeleton->m_Count; ++i)
    {
        EXPECT_EQ(a.m_AvatarSkeleton->m_Node[i].m_ParentId, b.m_AvatarSkeleton->m_Node[i].m_ParentId);
        EXPECT_EQ(a.m_AvatarSkeleton->m_ID[i], b.m_AvatarSkeleton->m_ID[i]);
    }
    // This stops the helper before it reads the second axes record of a shorter array.
    ASSERT_EQ(b.m_AvatarSkeleton->m_AxesCount, 2u);
    const Axes& axes = b.m_AvatarSkeleton->m_AxesArray[1];
    EXPECT_EQ(axes.m_PreQ.y, 0.2f);
    EXPECT_EQ(axes.m_Sgn.z, -1);
    EXPECT_EQ(axes.m_Limit.m_Max.x, 0.5f);
    EXPECT_EQ(axes.m_Length, 0.75f);
    EXPECT_EQ(b.m_AvatarSkeletonPose->m_X[1].t.z, 3);
    EXPECT_EQ(b.m_AvatarSkeletonPose->m_X[2].q.w, 0.8f);
    EXPECT_EQ(b.m_SkeletonNameIDArray[2], 0xA0000002u);
    ASSERT_FALSE(b.m_Human.IsNull());
    const Human& human = *b.m_Human;
    EXPECT_EQ(human.m_Skeleton->m_ID[1], 1002u);
    EXPECT_EQ(human.m_LeftHand->m_HandBoneIndex[0], 1);
    EXPECT_EQ(human.m_RightHand->m_HandBoneIndex[14], 0);
    EXPECT_EQ(human.m_Handles[0].m_ParentHumanIndex, 7u);
    EXPECT_EQ(human.m_ColliderArray[1].m_MaxLimitY, 45);
    EXPECT_EQ(human.m_HumanBoneIndex[7], 1);
    // The masses are computed fractions, so the source value is used instead of a literal.
    EXPECT_EQ(human.m_HumanBoneMass[0], a.m_Human->m_HumanBoneMass[0]);
    EXPECT_EQ(human.m_Scale, 1.25f);
    // The flags are separate from the pointers: the right hand record was read above although
    // m_HasRightHand is false.
    EXPECT_TRUE(human.m_HasLeftHand && human.m_HasTDoF && !human.m_HasRightHand);
    EXPECT_EQ(b.m_HumanSkeletonReverseIndexArray[2], 1);
    EXPECT_EQ(b.m_RootMotionBoneIndex, 1);
    EXPECT_EQ(b.m_RootMotionBoneX.t.y, 5);
    EXPECT_EQ(b.m_RootMotionSkeletonIndexArray[0], 1);
    EXPECT_TRUE(ValidateAvatarConstant(b));
}
} // namespace

TEST(KinevraConstantTransfer, AvatarConstantRoundTripsThroughEveryBackEnd)
{
    memory::ChainedAllocator source(kMemAnimation);
    AvatarConstant* avatar = MakeSampleAvatarConstant(source);
    const dynamic_array<uint8_t> written = WriteStreamed(*avatar, &source);
    TypeTree tree;
    // The tree is generated from the object that was just written, so it describes exactly these
    // bytes.
    GenerateTypeTree(*avatar, tree, 0);
    const dynamic_array<uint8_t> swapped = SwappedCopy(tree, written);
    // If swapping changed nothing, the swapped rows below would only repeat the native ones.
    ASSERT_NE(std::memcmp(written.data(), swapped.data(), written.size()), 0);

    struct Case
    {
        const char* what;
        // The signature is common to all four readers, so each lambda leaves unnamed the inputs it
        // does not use. Lambdas without captures convert to this plain function pointer.
        bool (*read)(const TypeTree&, const dynamic_array<uint8_t>&, const dynamic_array<uint8_t>&,
                     AvatarConstant&, memory::Allocator&);
    };
    const Case cases[] = {
        {"native stream",
         [](const TypeTree&, const dynamic_array<uint8_t>& native, const dynamic_array<uint8_t>&, AvatarConstant& out,
            memory::Allocator& a) { return ReadStreamed<false>(native.data(), native.size(), out, &a); }},
        {"swapped stream",
         [](const TypeTree&, const dynamic_array<uint8_t>&, const dynamic_array<uint8_t>& other, AvatarConstant& out,
            memory::Allocator& a) { return ReadStreamed<true>(other.data(), other.size(), out, &a); }},
        {"stored tree",
         [](const TypeTree& t, const dynamic_array<uint8_t>& native, const dynamic_array<uint8_t>&, AvatarConstant& out,
            memory::Allocator& a) { return ReadByStoredTree(t, native.data(), native.size(), out, &a); }},
        {"stored tree, swapped",
         [](const TypeTree& t, const dynamic_array<uint8_t>&, const dynamic_array<uint8_t>& other, AvatarConstant& out,
            memory::Allocator& a) { return ReadByStoredTree(t, other.data(), other.size(), out, &a, true); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        memory::ChainedAllocator allocator(kMemAnimation);
        // The target starts with its defaults, so a reader that skipped a field would leave a
        // default that differs from the sample.
        AvatarConstant* read = CreateAvatarConstant(allocator);
        ASSERT_TRUE(c.read(tree, written, swapped, *read, allocator));
        ExpectSameAvatar(*avatar, *read);
        // Writing the result again and comparing bytes also covers the fields that
        // ExpectSameAvatar does not look at.
        const dynamic_array<uint8_t> again = WriteStreamed(*read, &allocator);
        // The sizes must agree first, because memcmp reads written.size() bytes from both buffers.
        ASSERT_EQ(again.size(), written.size());
        EXPECT_EQ(std::memcmp(again.data(), written.data(), written.size()), 0);
    }

    // The remap back end visits the constant and finds no reference in it.
    NoReferences functor;
    ReferenceRemapTransfer remap(0, &functor, true);
    remap.Transfer(*avatar, "Base");
    EXPECT_EQ(functor.calls, 0);
    // A second write shows that the remap pass left the avatar itself unchanged.
    const dynamic_array<uint8_t> afterRemap = WriteStreamed(*avatar, &source);
    EXPECT_EQ(std::memcmp(afterRemap.data(), written.data(), written.size()), 0);
}

TEST(KinevraConstantTransfer, TypeTreeShape)
{
    TypeTree tree;
    // This tree comes from the type alone, without a filled-in record.
    BuildDefaultTree<AvatarConstant>(tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "AvatarConstant");
    EXPECT_EQ(root.GetNode().m_Version, 3);
    // The order matters, because it is the order of the fields in the stream. The count members
    // are absent: an array carries its own size. Walking the siblings in step and finding the end
    // right after the last name proves that there are no extra fields.
    const char* const fields[] = {"m_AvatarSkeleton", "m_AvatarSkeletonPose", "m_DefaultPose", "m_SkeletonNameIDArray",
                                  "m_Human", "m_HumanSkeletonIndexArray", "m_HumanSkeletonReverseIndexArray",
                                  "m_RootMotionBoneIndex", "m_RootMotionBoneX", "m_RootMotionSkeleton",
                                  "m_RootMotionSkeletonPose", "m_RootMotionSkeletonIndexArray"};
    TypeTreeIterator child = root.Children();
    for (const char* field : fields)
    {
        ASSERT_FALSE(child.IsNull()) << field;
        EXPECT_STREQ(child.Name(), field);
        child = child.Next();
    }
    EXPECT_TRUE(child.IsNull());
    EXPECT_NE(root.Last().GetNode().m_MetaFlag & kMetaAlignAfter, 0u);

    // An offset pointer appears in the tree as a node whose child "data" is the target itself, so
    // the pointed-to record is stored inline.
    const TypeTreeIterator skeleton = ChildNamed(ChildNamed(root, "m_AvatarSkeleton"), "data");
    EXPECT_STREQ(ChildNamed(root, "m_AvatarSkeleton").Type(), "OffsetPtr");
    EXPECT_STREQ(skeleton.Type(), "Skeleton");
    const TypeTreeIterator nodes = ChildNamed(skeleton, "m_Node");
    EXPECT_STREQ(nodes.Type(), "vector");
    const TypeTreeIterator nodeArray = ChildNamed(nodes, "Array");
    // An array node has two children: the element count "size" and one "data" node that describes
    // an element.
    EXPECT_TRUE(nodeArray.GetNode().m_IsArray);
    EXPECT_STREQ(ChildNamed(nodeArray, "size").Type(), "int");
    EXPECT_STREQ(ChildNamed(nodeArray, "data").Type(), "Node");
    // Two ints, the parent and the axes index.
    EXPECT_EQ(ChildNamed(nodeArray, "data").GetNode().m_ByteSize, 8);
    EXPECT_STREQ(ChildNamed(ChildNamed(ChildNamed(skeleton, "m_ID"), "Array"), "data").Type(), "unsigned int");

    const TypeTreeIterator axes = ChildNamed(ChildNamed(ChildNamed(skeleton, "m_AxesArray"), "Array"), "data");
    const TypeTreeIterator sgn = ChildNamed(axes, "m_Sgn");
    EXPECT_STREQ(sgn.Type(), "float3");
    EXPECT_NE(sgn.GetNode().m_MetaFlag & kMetaCompactValue, 0u);
    // Three floats are stored; the w component that these vectors have in memory is not.
    EXPECT_EQ(sgn.GetNode().m_ByteSize, 12);
    EXPECT_EQ(ChildNamed(axes, "m_PreQ").GetNode().m_ByteSize, 16);
    // Two quaternions of 16 bytes, the sign vector of 12, two limits of 12, then the length and
    // the type with 4 each: 32 + 12 + 24 + 8 = 76.
    EXPECT_EQ(axes.GetNode().m_ByteSize, 76);
    const TypeTreeIterator x = ChildNamed(root, "m_RootMotionBoneX");
    EXPECT_STREQ(x.Type(), "xform");
    // Translation 12, rotation 16 and scale 12.
    EXPECT_EQ(x.GetNode().m_ByteSize, 40);
    EXPECT_STREQ(ChildNamed(x, "t").Type(), "float3");

    const TypeTreeIterator human = ChildNamed(ChildNamed(root, "m_Human"), "data");
    EXPECT_STREQ(human.Type(), "Human");
    EXPECT_EQ(human.GetNode().m_Version, 2);
    EXPECT_STREQ(ChildNamed(human, "m_HumanBoneIndex").Type(), "staticvector");
    EXPECT_STREQ(ChildNamed(ChildNamed(ChildNamed(human, "m_HumanBoneMass"), "Array"), "data").Type(), "float");
    EXPECT_STREQ(ChildNamed(ChildNamed(human, "m_LeftHand"), "data").Type(), "Hand");
    EXPECT_EQ(ChildNamed(ChildNamed(ChildNamed(ChildNamed(human, "m_Handles"), "Array"), "data"), "m_X")
                  .GetNode()
                  .m_ByteSize,
              40);
    EXPECT_EQ(ChildNamed(human, "m_HasTDoF").GetNode().m_ByteSize, 1);
    // The flag takes one byte, so padding must follow to bring the next record back to a four-byte
    // boundary.
    EXPECT_NE(ChildNamed(human, "m_HasTDoF").GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
}

TEST(KinevraConstantTransfer, StreamedLayoutOfTheFixedRecords)
{
    memory::ChainedAllocator allocator(kMemAnimation);
    // A skeleton of one node and one axes record: three counts, 8 + 4 + 76 bytes.
    Skeleton* skeleton = CreateSkeleton(allocator, 1, 1);
    EXPECT_EQ(WriteStreamed(*skeleton, &allocator).size(), 12u + 8 + 4 + 76);
    xform x;
    EXPECT_EQ(WriteStreamed(x, &allocator).size(), 40u);
    Handle handle;
    // A transform of 40 bytes plus two four-byte fields, the parent index and the ID.
    EXPECT_EQ(WriteStreamed(handle, &allocator).size(), 48u);
    Collider collider;
    EXPECT_EQ(WriteStreamed(collider, &allocator).size(), 72u);
    Hand hand;
    const dynamic_array<uint8_t> handBytes = WriteStreamed(hand, &allocator);
    // A four-byte count followed by 15 bone indices of 4 bytes: 4 + 60 = 64.
    ASSERT_EQ(handBytes.size(), 64u);
    uint32_t count;
    // The count is copied out because a byte buffer may not be read through a uint32_t pointer.
    std::memcpy(&count, handBytes.data(), 4);
    EXPECT_EQ(count, 15u);

    // A human written from nothing: its pointers get default targets, its tables carry 25.
    Human* human = CreateHuman(allocator);
    const dynamic_array<uint8_t> humanBytes = WriteStreamed(*human, &allocator);
    // Writing has a side effect on the record: null pointers are pointed at new default records,
    // taken from the allocator passed to the writer.
    EXPECT_FALSE(human->m_Skeleton.IsNull() || human->m_SkeletonPose.IsNull() || human->m_LeftHand.IsNull() ||
                 human->m_RightHand.IsNull());
    // root 40, skeleton 12, pose 4, hands 64 each, handles 4, colliders 4, then three tables of 25.
    const size_t tables = 40 + 12 + 4 + 64 + 64 + 4 + 4;
    // A table is a count and 25 entries, 4 + 100 = 104 bytes, so the three counts lie at 192, 296
    // and 400.
    for (size_t table = 0; table < 3; ++table)
    {
        std::memcpy(&count, humanBytes.data() + tables + table * 104, 4);
        EXPECT_EQ(count, 25u);
    }
    // Byte 56 is the count of the left hand, right behind the root, the skeleton and the pose.
    std::memcpy(&count, humanBytes.data() + 40 + 12 + 4, 4);
    EXPECT_EQ(count, 15u);
    // 8 floats, 3 bools and one byte of padding.
    EXPECT_EQ(humanBytes.size(), tables + 3 * 104 + 32 + 4);
}

TEST(KinevraConstantTransfer, WritingANullPointerAttachesADefaultTarget)
{
    memory::ChainedAllocator allocator(kMemAnimation);
    AvatarConstant* avatar = CreateAvatarConstant(allocator);
    // The stream has no mark for a null pointer, so the writer must give it a target. The
    // allocator passed here should therefore live as long as the avatar, which keeps pointing into
    // it.
    const dynamic_array<uint8_t> bytes = WriteStreamed(*avatar, &allocator);
    ASSERT_FALSE(avatar->m_Human.IsNull());
    EXPECT_EQ(avatar->m_Human->m_Scale, 1);
    EXPECT_FALSE(avatar->m_AvatarSkeleton.IsNull());

    memory::ChainedAllocator readAllocator(kMemAnimation);
    AvatarConstant* read = CreateAvatarConstant(readAllocator);
    ASSERT_TRUE(ReadStreamed<false>(bytes.data(), bytes.size(), *read, &readAllocator));
    ASSERT_FALSE(read->m_Human.IsNull());
    EXPECT_FALSE(read->m_Human->m_LeftHand.IsNull());
    // The table of the default human was written with its -1 entries, and they come back as such.
    EXPECT_EQ(read->m_Human->m_HumanBoneIndex[24], -1);
    // Empty arrays read back as (0, null).
    EXPECT_EQ(read->m_SkeletonNameIDCount, 0u);
    EXPECT_TRUE(read->m_SkeletonNameIDArray.IsNull());
    EXPECT_TRUE(read->m_AvatarSkeleton->m_Node.IsNull());
    EXPECT_TRUE(ValidateAvatarConstant(*read));
}

TEST(KinevraConstantTransfer, OlderAvatarVersionsAreUpgraded)
{
    memory::ChainedAllocator source(kMemAnimation);
    AvatarConstant* avatar = MakeSampleAvatarConstant(source);

    struct Case
    {
        int version;
        int32_t rootMotionBone;
        bool rootMotionRebuilt;
    };
    // The root-motion skeleton is rebuilt only for version 1, and only if a root-motion bone is
    // set. The other rows keep what the data holds.
    const Case cases[] = {
        {1, 1, true},
        {1, -1, false},
        {2, 1, false},
        {3, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " bone " << c.rootMotionBone);
        // The one source avatar is reused, so the bone is set before the write of each row.
        avatar->m_RootMotionBoneIndex = c.rootMotionBone;
        const dynamic_array<uint8_t> data = WriteStreamed(*avatar, &source);
        TypeTree tree;
        GenerateTypeTree(*avatar, tree, 0);
        // Only the version number in the tree changes; the bytes keep the current layout. The
        // upgrade must therefore be chosen by the stored version and not by missing fields.
        tree.GetNode(tree.Root()).m_Version = static_cast<uint16_t>(c.version);
        memory::ChainedAllocator allocator(kMemAnimation);
        AvatarConstant* read = CreateAvatarConstant(allocator);
        ASSERT_TRUE(ReadByStoredTree(tree, data.data(), data.size(), *read, &allocator));
        if (c.rootMotionRebuilt)
        {
            // A copy of the avatar skeleton with an identity index map.
            ASSERT_EQ(read->m_RootMotionSkeleton->m_Count, 3u);
            // The two axes records must be copied as well, since the copied nodes still refer to
            // them by index.
            EXPECT_EQ(read->m_RootMotionSkeleton->m_AxesCount, 2u);
            EXPECT_EQ(read->m_RootMotionSkeleton->m_ID[2], 1002u);
            EXPECT_EQ(read->m_RootMotionSkeleton->m_Node[2].m_ParentId, 1);
            EXPECT_EQ(read->m_RootMotionSkeleton->m_AxesArray[1].m_Length, 0.75f);
            ASSERT_EQ(read->m_RootMotionSkeletonPose->m_Count, 3u);
            EXPECT_EQ(read->m_RootMotionSkeletonPose->m_X[1].t.y, 2);
            ASSERT_EQ(read->m_RootMotionSkeletonIndexCount, 3u);
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_EQ(read->m_RootMotionSkeletonIndexArray[i], i);
        }
        else
        {
            // The sample stores a root-motion skeleton of one node, so a count of 1 shows that it
            // was kept and 3 would mean that it was replaced.
            EXPECT_EQ(read->m_RootMotionSkeleton->m_Count, 1u);
            EXPECT_EQ(read->m_RootMotionSkeletonIndexCount, 1u);
        }
        // Rebuilt from the forward map; it equals the stored one here.
        ASSERT_EQ(read->m_HumanSkeletonReverseIndexCount, 3u);
        EXPECT_EQ(read->m_HumanSkeletonReverseIndexArray[0], -1);
        EXPECT_EQ(read->m_HumanSkeletonReverseIndexArray[1], 0);
        EXPECT_EQ(read->m_HumanSkeletonReverseIndexArray[2], 1);
    }
}

TEST(KinevraConstantTransfer, VersionTwoRebuildsTheReverseIndexFromTheForwardMap)
{
    memory::ChainedAllocator source(kMemAnimation);
    AvatarConstant* avatar = MakeSampleAvatarConstant(source);
    // Older data stored no reverse map.
    avatar->m_HumanSkeletonReverseIndexCount = 0;
    avatar->m_HumanSkeletonReverseIndexArray = nullptr;
    // With the reverse map emptied, a correct one in the result can only have been computed during
    // the read.
    const dynamic_array<uint8_t> data = WriteStreamed(*avatar, &source);
    for (int version : {2, 3})
    {
        TypeTree tree;
        GenerateTypeTree(*avatar, tree, 0);
        // The same bytes are read under both versions, so the version alone decides whether the
        // map is rebuilt.
        tree.GetNode(tree.Root()).m_Version = static_cast<uint16_t>(version);
        memory::ChainedAllocator allocator(kMemAnimation);
        AvatarConstant* read = CreateAvatarConstant(allocator);
        ASSERT_TRUE(ReadByStoredTree(tree, data.data(), data.size(), *read, &allocator));
        if (version == 3)
        {
            // The current version takes the empty map as stored and does not repair it.
            EXPECT_EQ(read->m_HumanSkeletonReverseIndexCount, 0u);
            continue;
        }
        // There is one entry per avatar node. Human 0 belongs to avatar 1 and human 1 to avatar 2,
        // so avatar 0, which no human node refers to, gets -1.
        ASSERT_EQ(read->m_HumanSkeletonReverseIndexCount, 3u);
        EXPECT_EQ(read->m_HumanSkeletonReverseIndexArray[0], -1);
        EXPECT_EQ(read->m_HumanSkeletonReverseIndexArray[1], 0);
        EXPECT_EQ(read->m_HumanSkeletonReverseIndexArray[2], 1);
        EXPECT_TRUE(ValidateAvatarConstant(*read));
    }
}

namespace
{
// The streamed bytes of a human whose bone-index table holds count entries (the first count of i * 10),
// stored with the given version.
void MakeHumanData(uint32_t count, int version, dynamic_array<uint8_t>& bytes, TypeTree& tree)
{
    memory::ChainedAllocator allocator(kMemAnimation);
    Human* human = CreateHuman(allocator);
    // Entry i holds i * 10, so a value shows which stored entry it came from: 90 in slot 10 means
    // that it moved up by one.
    for (int i = 0; i < kHumanBoneCount; ++i)
        human->m_HumanBoneIndex[i] = i * 10;
    // These two markers are stored behind the bone-index table. They come back right only if the
    // reader steps over the changed table by its real length.
    human->m_ColliderIndex[0] = 5;
    human->m_HasTDoF = true;
    bytes = WriteStreamed(*human, &allocator);
    GenerateTypeTree(*human, tree, 0);
    tree.GetNode(tree.Root()).m_Version = static_cast<uint16_t>(version);
    // The offset 192 of the first table, made up of the root, the empty skeleton and pose, two
    // hands and two empty arrays. It must follow changes to the streamed layout.
    const size_t table = 40 + 12 + 4 + 64 + 64 + 4 + 4;
    std::memcpy(bytes.data() + table, &count, 4);
    // Cuts the entries from count to 24. For a count of 24 this removes the four bytes from 292 to
    // 296. Whole entries go, so the data behind them keeps its four-byte alignment.
    if (count < kHumanBoneCount)
        bytes.erase(bytes.begin() + table + 4 + count * 4, bytes.begin() + table + 4 + kHumanBoneCount * 4);
    else
        for (uint32_t i = kHumanBoneCount; i < count; ++i)
        {
            // Appends entries that must never show up in the result. For a count of 27 they go in
            // at offsets 296 and 300; for 25 the loop does not run.
            const int32_t extra = 999;
            bytes.insert(bytes.begin() + table + 4 + i * 4, reinterpret_cast<const uint8_t*>(&extra),
                         reinterpret_cast<const uint8_t*>(&extra) + 4);
        }
}
} // namespace

TEST(KinevraConstantTransfer, HumanBoneTablesOfOtherLengths)
{
    struct Case
    {
        // The count is the length of the stored table, while the table in memory has 25 entries
        // throughout. Slots 9, 10 and 24 show whether entries moved and what became of the last
        // one.
        uint32_t count;
        int version;
        int32_t expected9, expected10, expected24;
    };
    const Case cases[] = {
        // Version 1 with 24 bones: 9..23 move up and 9 is empty.
        {24, 1, -1, 90, 230},
        // 25 stored bones: nothing moves.
        {25, 1, 90, 100, 240},
        // Current version with a short table: the rest keeps its defaults.
        {24, 2, 90, 100, -1},
        // A longer table keeps the first 25; the fields after it stay in step.
        {27, 2, 90, 100, 240},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << " bones, version " << c.version);
        dynamic_array<uint8_t> bytes(kMemSerialization);
        TypeTree tree;
        MakeHumanData(c.count, c.version, bytes, tree);
        memory::ChainedAllocator allocator(kMemAnimation);
        // The slots start at -1, which is what a slot without stored data must still hold after
        // the read.
        Human* read = CreateHuman(allocator);
        ASSERT_TRUE(ReadByStoredTree(tree, bytes.data(), bytes.size(), *read, &allocator));
        EXPECT_EQ(read->m_HumanBoneIndex[9], c.expected9);
        EXPECT_EQ(read->m_HumanBoneIndex[10], c.expected10);
        EXPECT_EQ(read->m_HumanBoneIndex[24], c.expected24);
        EXPECT_EQ(read->m_ColliderIndex[0], 5);
        EXPECT_TRUE(read->m_HasTDoF);
        // Streamed data carries no version, so a streamed read cannot apply the version 1 shift
        // and is compared for version 2 only.
        if (c.version == 2)
        {
            // The streamed readers read the current layout: shorter keeps defaults, longer skips the rest.
            Human* streamed = CreateHuman(allocator);
            ASSERT_TRUE(ReadStreamed<false>(bytes.data(), bytes.size(), *streamed, &allocator));
            EXPECT_EQ(streamed->m_HumanBoneIndex[24], c.expected24);
            EXPECT_EQ(streamed->m_ColliderIndex[0], 5);
            EXPECT_TRUE(streamed->m_HasTDoF);
        }
    }
}

TEST(KinevraConstantTransfer, OldFieldNamesOfTheAvatarSkeletonAreAccepted)
{
    // Fields of stored data are matched by name, so the old names have to be known before the read
    // below.
    RegisterAvatarConstantFieldRenames();
    memory::ChainedAllocator source(kMemAnimation);
    AvatarConstant* avatar = MakeSampleAvatarConstant(source);
    const dynamic_array<uint8_t> data = WriteStreamed(*avatar, &source);
    TypeTree tree;
    GenerateTypeTree(*avatar, tree, 0);
    // Only the names in the tree change, not the bytes. The search covers direct children of the
    // root, so the human's own skeleton and pose fields keep their names.
    tree.SetName(ChildNamed(tree.Root(), "m_AvatarSkeleton"), "m_Skeleton");
    tree.SetName(ChildNamed(tree.Root(), "m_AvatarSkeletonPose"), "m_SkeletonPose");
    memory::ChainedAllocator allocator(kMemAnimation);
    AvatarConstant* read = CreateAvatarConstant(allocator);
    ASSERT_TRUE(ReadByStoredTree(tree, data.data(), data.size(), *read, &allocator));
    ExpectSameAvatar(*avatar, *read);
}

TEST(KinevraConstantTransfer, ElementsOfAChangedLayoutAreFoundByName)
{
    // Axes whose stored m_Sgn lists its components backwards, and a stored node array with an extra
    // field per element: both go element by element.
    TreeMaker maker;
    // The first argument is the depth in the tree, so a node belongs to the nearest one above it
    // with a smaller depth. A size of -1 stands for variable length.
    maker.Add(0, "Skeleton", "Base", -1);
    maker.Add(1, "vector", "m_Node", -1);
    maker.Add(2, "Array", "Array", -1, 0, true);
    maker.Add(3, "int", "size", 4);
    // Three ints make 12 bytes, while the current node has 8, and the two known fields are in
    // reverse order. Copying the array as one block would put values in the wrong fields.
    maker.Add(3, "Node", "data", 12);
    maker.Add(4, "int", "m_Extra", 4);
    maker.Add(4, "int", "m_AxesId", 4);
    maker.Add(4, "int", "m_ParentId", 4);
    maker.Add(1, "vector", "m_ID", -1);
    maker.Add(2, "Array", "Array", -1, 0, true);
    maker.Add(3, "int", "size", 4);
    maker.Add(3, "unsigned int", "data", 4);
    maker.Add(1, "vector", "m_AxesArray", -1);
    maker.Add(2, "Array", "Array", -1, 0, true);
    maker.Add(3, "int", "size", 4);
    // This stored record has just the sign vector and the length, 12 + 4 bytes, out of the 76
    // bytes of a current one.
    maker.Add(3, "Axes", "data", 16);
    maker.Add(4, "float3", "m_Sgn", 12, kMetaCompactValue);
    maker.Add(5, "float", "z", 4);
    maker.Add(5, "float", "y", 4);
    maker.Add(5, "float", "x", 4);
    maker.Add(4, "float", "m_Length", 4);
    const int32_t values[] = {2,  7, 3, -1, 7, 4, 0, // two nodes {extra, axes, parent}
                              2,  11, 12,            // two IDs
                              1};
    // In stored order this is z = 3, y = 2, x = 1, then the length 0.5.
    const float axes[] = {3, 2, 1, 0.5f};
    dynamic_array<uint8_t> bytes(kMemSerialization);
    // The integers and floats are appended as raw memory, so the buffer is in the byte order of
    // the machine that runs the test.
    bytes.assign(reinterpret_cast<const uint8_t*>(values), reinterpret_cast<const uint8_t*>(values) + sizeof(values));
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(axes), reinterpret_cast<const uint8_t*>(axes) + sizeof(axes));

    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "swapped" : "native");
        dynamic_array<uint8_t> data(kMemSerialization);
        // Each pass starts from the native bytes, because the swap changes its buffer in place.
        data.assign(bytes.begin(), bytes.end());
        if (swapped)
            SwapDataByTypeTree(maker.tree.Root(), data.data(), 0, data.size());
        memory::ChainedAllocator allocator(kMemAnimation);
        Skeleton* read = CreateSkeleton(allocator, 0, 0);
        ASSERT_TRUE(ReadByStoredTree(maker.tree, data.data(), data.size(), *read, &allocator, swapped));
        ASSERT_EQ(read->m_Count, 2u);
        EXPECT_EQ(read->m_Node[0].m_ParentId, -1);
        // The first node is stored as 7, 3, -1: the unknown 7 is skipped, 3 is the axes index and
        // -1 the parent.
        EXPECT_EQ(read->m_Node[0].m_AxesId, 3);
        EXPECT_EQ(read->m_Node[1].m_ParentId, 0);
        EXPECT_EQ(read->m_ID[1], 12u);
        ASSERT_EQ(read->m_AxesCount, 1u);
        // The stored order was z, y, x, so x = 1 shows that the components were matched by name
        // and not by position.
        EXPECT_EQ(read->m_AxesArray[0].m_Sgn.x, 1);
        EXPECT_EQ(read->m_AxesArray[0].m_Sgn.z, 3);
        EXPECT_EQ(read->m_AxesArray[0].m_Length, 0.5f);
        // Missing fields keep the defaults of a new element.
        EXPECT_EQ(read->m_AxesArray[0].m_Type, 3u);
        EXPECT_EQ(read->m_AxesArray[0].m_PreQ.w, 1);
    }
}

TEST(KinevraConstantTransfer, SkeletonWithDifferentNodeAndIDCountsFails)
{
    memory::ChainedAllocator source(kMemAnimation);
    Skeleton* skeleton = CreateSkeleton(source, 2, 0);
    skeleton->m_Node[1].m_ParentId = 0;
    dynamic_array<uint8_t> bytes = WriteStreamed(*skeleton, &source);
    // Nodes: count 2 at 0, 16 bytes; IDs: count at 20. Store one ID only.
    const uint32_t one = 1;
    // The nodes take bytes 4 to 20 and the ID count follows. Lowering it to 1 and removing bytes
    // 28 to 32, the second ID, leaves a stream that is well formed except that its counts
    // disagree.
    std::memcpy(bytes.data() + 20, &one, 4);
    bytes.erase(bytes.begin() + 28, bytes.begin() + 32);
    TypeTree tree;
    GenerateTypeTree(*skeleton, tree, 0);
    for (int path = 0; path < 2; ++path)
    {
        memory::ChainedAllocator allocator(kMemAnimation);
        Skeleton* read = CreateSkeleton(allocator, 0, 0);
        // Both readers must notice the mismatch on their own: path 0 streams the bytes, path 1
        // goes through the tree.
        const bool ok = path == 0 ? ReadStreamed<false>(bytes.data(), bytes.size(), *read, &allocator)
                                  : ReadByStoredTree(tree, bytes.data(), bytes.size(), *read, &allocator);
        EXPECT_FALSE(ok) << path;
        // Nodes and IDs share m_Count, so a failed read must not leave one array behind with a
        // count that does not fit the other.
        EXPECT_EQ(read->m_Count, 0u);
        EXPECT_TRUE(read->m_Node.IsNull() && read->m_ID.IsNull());
    }
}

namespace
{
// Counts what the readers ask for, to show that damaged counts allocate nothing.
class RecordingAllocator final : public memory::Allocator
{
public:
    // Keeps the largest single request, not the total, and then lets the inner allocator serve it.
    void* Allocate(size_t size, size_t align) override
    {
        largest = std::max(largest, size);
        return inner.Allocate(size, align);
    }
    // Does nothing, so memory that a reader gives up stays with the inner allocator.
    void Deallocate(void*) override {}
    memory::ChainedAllocator inner{kMemAnimation};
    size_t largest = 0;
};
} // namespace

TEST(KinevraConstantTransfer, DamagedCopiesFailCleanly)
{
    memory::ChainedAllocator source(kMemAnimation);
    AvatarConstant* avatar = MakeSampleAvatarConstant(source);
    const dynamic_array<uint8_t> bytes = WriteStreamed(*avatar, &source);
    TypeTree tree;
    GenerateTypeTree(*avatar, tree, 0);

    // Every truncation: no reader gets past its data or reports success.
    for (size_t length = 0; length < bytes.size(); length += 3)
    {
        // The step of 3 moves the cut through all four positions within a word: lengths 0, 3, 6
        // and 9 leave remainders 0, 3, 2 and 1.
        RecordingAllocator allocator;
        AvatarConstant* a = CreateAvatarConstant(allocator);
        EXPECT_FALSE(ReadStreamed<false>(bytes.data(), length, *a, &allocator)) << length;
        AvatarConstant* b = CreateAvatarConstant(allocator);
        // The bytes are in native order, so this reader also sees reversed counts: a count of 3
        // appears to it as 0x03000000.
        EXPECT_FALSE(ReadStreamed<true>(bytes.data(), length, *b, &allocator)) << length;
        AvatarConstant* c = CreateAvatarConstant(allocator);
        EXPECT_FALSE(ReadByStoredTree(tree, bytes.data(), length, *c, &allocator)) << length;
    }

    // Every 4-byte word inflated to a huge count, or to one as large as the bytes left: readers fail or
    // read garbage, and never allocate much more than the data holds.
    for (size_t at = 0; at + 4 <= bytes.size() * 2; at += 4)
    {
        dynamic_array<uint8_t> damaged(kMemSerialization);
        damaged.assign(bytes.begin(), bytes.end());
        // The loop goes over the data twice. The first pass writes a huge count; the second writes
        // the number of bytes behind the word. At offset 8 of the second pass that is size - 8 -
        // 4, a count that looks plausible for one-byte elements but is too large for wider ones.
        const uint32_t inflated =
            at < bytes.size() ? 0x7FFFFFF0u : static_cast<uint32_t>(bytes.size() - (at - bytes.size()) - 4);
        // The remainder maps the second pass back to the start. This relies on the size being a
        // multiple of 4, or the last write would run past the end.
        std::memcpy(damaged.data() + (at % bytes.size()), &inflated, 4);
        RecordingAllocator allocator;
        AvatarConstant* a = CreateAvatarConstant(allocator);
        // The result is ignored, because the damaged word may be ordinary data, such as an ID, and
        // the read may then succeed.
        ReadStreamed<false>(damaged.data(), damaged.size(), *a, &allocator);
        AvatarConstant* b = CreateAvatarConstant(allocator);
        ReadStreamed<true>(damaged.data(), damaged.size(), *b, &allocator);
        AvatarConstant* c = CreateAvatarConstant(allocator);
        ReadByStoredTree(tree, damaged.data(), damaged.size(), *c, &allocator);
        // The bound leaves room because records can be larger in memory than in the stream: a
        // transform streams as 40 bytes without the w of its translation and scale. The 512 covers
        // records whose size does not depend on the data.
        EXPECT_LT(allocator.largest, 2 * bytes.size() + 512) << at;
    }
}

TEST(KinevraConstantTransfer, ValueArraysAndTheirConstantsRoundTrip)
{
    memory::ChainedAllocator source(kMemAnimation);
    ValueArray* values = NewRecords<ValueArray>(source, 1);
    // Positions, floats and bools are filled, while the other groups keep a count of zero, so
    // filled and empty arrays are both written.
    values->m_PositionCount = 1;
    values->m_PositionValues = NewRecords<float3>(source, 1);
    values->m_PositionValues[0] = float3(1, 2, 3);
    values->m_FloatCount = 2;
    values->m_FloatValues = NewRecords<float>(source, 2);
    values->m_FloatValues[1] = 7.5f;
    values->m_BoolCount = 1;
    values->m_BoolValues = NewRecords<bool>(source, 1);
    values->m_BoolValues[0] = true;
    ValueArrayConstant* constant = NewRecords<ValueArrayConstant>(source, 1);
    constant->m_Count = 2;
    constant->m_ValueArray = NewRecords<ValueConstant>(source, 2);
    // The fields are the ID, the type and the index. Only the second constant is set, so finding
    // it at index 1 shows that the elements kept their places.
    constant->m_ValueArray[1] = ValueConstant{0xCAFEu, kBoolType, 0};

    TypeTree valueTree, constantTree;
    GenerateTypeTree(*values, valueTree, 0);
    GenerateTypeTree(*constant, constantTree, 0);
    EXPECT_STREQ(valueTree.Root().Last().Name(), "m_BoolValues");
    // The bools come last and take one byte each, so the record needs padding at its end.
    EXPECT_NE(valueTree.Root().Last().GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
    EXPECT_EQ(ChildNamed(ChildNamed(ChildNamed(constantTree.Root(), "m_ValueArray"), "Array"), "data")
                  .GetNode()
                  .m_ByteSize,
              12);
    const dynamic_array<uint8_t> valueBytes = WriteStreamed(*values, &source);
    // Six counts, 12 + 8 + 1 bytes of values, 3 bytes of padding.
    EXPECT_EQ(valueBytes.size(), 24u + 12 + 8 + 1 + 3);
    const dynamic_array<uint8_t> constantBytes = WriteStreamed(*constant, &source);
    const dynamic_array<uint8_t> valueSwapped = SwappedCopy(valueTree, valueBytes);
    const dynamic_array<uint8_t> constantSwapped = SwappedCopy(constantTree, constantBytes);
    // Path 0 is the native stream, 1 the swapped stream, 2 the stored tree and 3 the stored tree
    // with swapped bytes.
    for (int path = 0; path < 4; ++path)
    {
        SCOPED_TRACE(path);
        memory::ChainedAllocator allocator(kMemAnimation);
        // These records live on the stack, but their arrays come from the allocator, which is
        // declared first and so is destroyed after them.
        ValueArray readValues;
        ValueArrayConstant readConstant;
        const bool swapped = path % 2 == 1;
        const dynamic_array<uint8_t>& v = swapped ? valueSwapped : valueBytes;
        const dynamic_array<uint8_t>& c = swapped ? constantSwapped : constantBytes;
        bool ok;
        // The byte order is a template argument of the streamed reader and must be fixed at
        // compile time, so the choice is between two instantiations. The tree reader takes it as
        // an ordinary argument.
        if (path < 2)
            ok = (swapped ? ReadStreamed<true>(v.data(), v.size(), readValues, &allocator)
                          : ReadStreamed<false>(v.data(), v.size(), readValues, &allocator)) &&
                 (swapped ? ReadStreamed<true>(c.data(), c.size(), readConstant, &allocator)
                          : ReadStreamed<false>(c.data(), c.size(), readConstant, &allocator));
        else
            ok = ReadByStoredTree(valueTree, v.data(), v.size(), readValues, &allocator, swapped) &&
                 ReadByStoredTree(constantTree, c.data(), c.size(), readConstant, &allocator, swapped);
        ASSERT_TRUE(ok);
        EXPECT_EQ(readValues.m_PositionValues[0].z, 3);
        EXPECT_EQ(readValues.m_FloatValues[1], 7.5f);
        EXPECT_TRUE(readValues.m_BoolValues[0]);
        // The group was never filled, and its zero count reads back as a null pointer.
        EXPECT_TRUE(readValues.m_QuaternionValues.IsNull());
        EXPECT_EQ(FindValueIndex(&readConstant, 0xCAFEu), 1);
        EXPECT_EQ(readConstant.m_ValueArray[1].m_Type, uint32_t(kBoolType));
        // The result is written in native order on all four paths, so it is compared with
        // valueBytes even after a swapped read.
        const dynamic_array<uint8_t> again = WriteStreamed(readValues, &allocator);
        ASSERT_EQ(again.size(), valueBytes.size());
        EXPECT_EQ(std::memcmp(again.data(), valueBytes.data(), again.size()), 0);
    }
}
