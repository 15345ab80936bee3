/*
 * Tests how an Avatar carries its constant and path table through storage, and the mask and
 * playback helpers next to it. Most avatar tests follow one path: build a sample avatar, write it
 * with the streamed writer, read the bytes into a second avatar, then compare the two or look at
 * what the load kept. Loading also validates the constant, so the same path shows damaged data
 * being dropped and a missing human index being rebuilt.
 */
#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Avatar/AvatarMaskData.h"
#include "Runtime/Animation/Avatar/AvatarPlayback.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"
#include "Runtime/Animation/Tests/KinevraCountingAllocator.h"
#include "Runtime/Animation/Tests/KinevraTestRecords.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kinevra;
using namespace kinevra_test;

namespace
{
// The caller owns the result and has to pass it to Object::DestroyAndFree.
Avatar* NewAvatar(const char* name = "Walker")
{
    Avatar* avatar =
        static_cast<Avatar*>(Object::CreateObjectOfType(Avatar::GetClassTypeRecord(), 0, kMemBaseObject));
    avatar->SetName(name);
    return avatar;
}

// The sample humanoid with its table of paths, as the data writer would hand it over.
Avatar* NewSampleAvatar(const char* name = "Walker")
{
    Avatar* avatar = NewAvatar(name);
    // Made in the avatar's own allocator, so no test destroys the constant separately.
    AvatarConstant* constant = MakeSampleAvatarConstant(avatar->GetAllocator());
    avatar->SetAsset(constant, 2048);
    StringTable table;
    table[0] = "";
    table[ComputeCRC32("Hips", 4)] = "Hips";
    avatar->SetTOS(table);
    return avatar;
}

// Every field of two avatars, compared through the bytes the streamed writer makes of them.
void ExpectSameAvatar(Avatar& a, Avatar& b, const char* how)
{
    // The ASSERT checks below leave only this helper, not the calling test, and the trace names
    // the back end that failed.
    SCOPED_TRACE(how);
    ASSERT_NE(b.GetAsset(), nullptr);
    EXPECT_STREQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetAvatarSize(), b.GetAvatarSize());
    ASSERT_EQ(a.GetTOS().size(), b.GetTOS().size());
    EXPECT_STREQ(b.GetTOS().at(ComputeCRC32("Hips", 4)).c_str(), "Hips");
    const dynamic_array<uint8_t> first = WriteObject(a);
    const dynamic_array<uint8_t> second = WriteObject(b);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size()), 0);
    EXPECT_TRUE(ValidateAvatarConstant(*b.GetAsset()));
}

// Returns each ID unchanged and counts the calls, so a count of zero means the transfer met no
// reference.
class CountIDs final : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t id, uint32_t) override
    {
        ++calls;
        return id;
    }
    int calls = 0;
};
} // namespace

TEST(Avatar, EveryBackEndRoundTripsTheAsset)
{
    Avatar* stored = NewSampleAvatar();
    dynamic_array<uint8_t> bytes = WriteObject(*stored);

    Avatar* native = NewAvatar("");
    ReadObject(*native, bytes);
    ExpectSameAvatar(*stored, *native, "native");

    Avatar* byTree = NewAvatar("");
    dynamic_array<uint8_t> again = WriteObject(*stored);
    ReadObjectByTypeTree(*byTree, *stored, again);
    ExpectSameAvatar(*stored, *byTree, "type tree");

    TypeTree tree(kMemTypeTree);
    BuildTypeTree(*stored, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "Avatar");
    const char* const kFields[][2] = {{"m_Name", "string"},
                                      {"m_AvatarSize", "unsigned int"},
                                      {"m_Avatar", "AvatarConstant"},
                                      {"m_TOS", "map"}};
    TypeTreeIterator child = root.Children();
    for (const auto& field : kFields)
    {
        ASSERT_FALSE(child.IsNull());
        EXPECT_STREQ(child.Name(), field[0]);
        EXPECT_STREQ(child.Type(), field[1]);
        child = child.Next();
    }
    // The walk ends on a null sibling, so a fifth field added to the transfer fails here until it
    // is listed in kFields.
    EXPECT_TRUE(child.IsNull());

    // A buffer of its own, since the swap below rewrites it in place. The tree supplies the field
    // widths, which the raw bytes do not carry.
    dynamic_array<uint8_t> swapped = WriteObject(*stored);
    SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size());
    Avatar* bigEndian = NewAvatar("");
    ReadObject<BlockReadTransferSwapped>(*bigEndian, swapped, kSwapEndianess);
    ExpectSameAvatar(*stored, *bigEndian, "swapped");

    // The remap back end visits the name only: no reference lives in an avatar.
    CountIDs ids;
    ReferenceRemapTransfer remap(0, &ids, true);
    TransferObjectData(*stored, remap);
    EXPECT_EQ(ids.calls, 0);

    for (Avatar* avatar : {stored, native, byTree, bigEndian})
        Object::DestroyAndFree(avatar);
}

TEST(Avatar, AnEmptyAvatarWritesADefaultConstant)
{
    Avatar* empty = NewAvatar("Nobody");
    EXPECT_EQ(empty->GetAsset(), nullptr);
    dynamic_array<uint8_t> bytes = WriteObject(*empty);
    Avatar* read = NewAvatar("");
    ReadObject(*read, bytes);
    // Writing an avatar with no constant still puts a full default constant in the data, so the
    // reader ends up with a non-null asset where the source had none.
    ASSERT_NE(read->GetAsset(), nullptr);
    EXPECT_EQ(read->GetAvatarSize(), 0u);
    EXPECT_EQ(read->GetAsset()->m_RootMotionBoneIndex, -1);
    EXPECT_EQ(read->GetAsset()->m_RootMotionBoneX.q.w, 1);
    EXPECT_EQ(read->GetAsset()->m_RootMotionBoneX.s.y, 1);
    EXPECT_TRUE(read->GetAsset()->m_AvatarSkeleton.IsNull() ||
                read->GetAsset()->m_AvatarSkeleton->m_Count == 0);
    EXPECT_TRUE(read->GetTOS().empty());
    Object::DestroyAndFree(empty);
    Object::DestroyAndFree(read);
}

TEST(Avatar, AStoredSizeTooSmallOnlyGrowsTheBlocks)
{
    Avatar* stored = NewSampleAvatar();
    // Sets the same constant again under a recorded size of 16 bytes, far less than it takes.
    // ExpectSameAvatar also compares the recorded size, so the load has to keep 16 and not replace
    // it with the real one.
    stored->SetAsset(const_cast<AvatarConstant*>(stored->GetAsset()), 16);
    dynamic_array<uint8_t> bytes = WriteObject(*stored);
    Avatar* read = NewAvatar("");
    ReadObject(*read, bytes);
    ExpectSameAvatar(*stored, *read, "small size");
    EXPECT_GT(read->GetAllocator().GetBlockCount(), 0u);
    Object::DestroyAndFree(stored);
    Object::DestroyAndFree(read);
}

TEST(Avatar, ADamagedConstantIsDroppedWithOneError)
{
    struct Case
    {
        const char* what;
        void (*damage)(AvatarConstant&);
    };
    // Each case breaks one rule of the validator: parents come before their children, so node 1
    // cannot have parent 2, and an index into a skeleton has to be below its node count.
    const Case cases[] = {
        {"parent after child", [](AvatarConstant& c) { c.m_AvatarSkeleton->m_Node[1].m_ParentId = 2; }},
        {"root-motion bone past the skeleton", [](AvatarConstant& c) { c.m_RootMotionBoneIndex = 3; }},
        {"human index past the avatar", [](AvatarConstant& c) { c.m_HumanSkeletonIndexArray[1] = 9; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Avatar* stored = NewSampleAvatar("Broken");
        // The damage is done before writing: the writer stores the constant as it stands, and it
        // is the load that rejects it.
        c.damage(*const_cast<AvatarConstant*>(stored->GetAsset()));
        dynamic_array<uint8_t> bytes = WriteObject(*stored);
        Avatar* read = NewAvatar("");
        {
            // Kept to the load alone, so that messages from building or destroying the avatars do
            // not count towards the single expected error.
            LogCapture log;
            ReadObject(*read, bytes);
            const std::vector<LogCapture::Entry> entries = log.Entries();
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].logType, kLogTypeError);
            // The name 'Broken' was given to the stored avatar alone, so finding it in the message
            // means the name had been read when the error was logged.
            EXPECT_NE(entries[0].message.find("Avatar 'Broken'"), std::string::npos) << entries[0].message;
            EXPECT_EQ(entries[0].instanceID, read->GetInstanceID());
        }
        EXPECT_EQ(read->GetAsset(), nullptr);
        EXPECT_EQ(read->GetAllocator().GetBlockCount(), 0u);
        read->CheckConsistency(); // nothing to repair
        EXPECT_EQ(read->GetAsset(), nullptr);
        Object::DestroyAndFree(stored);
        Object::DestroyAndFree(read);
    }
}

TEST(Avatar, ConsistencyCheckRebuildsTheHumanIndexOnce)
{
    Avatar* avatar = NewSampleAvatar();
    AvatarConstant& constant = *const_cast<AvatarConstant*>(avatar->GetAsset());
    // Count and array are cleared together, since a count left at 2 would promise entries behind a
    // null pointer.
    constant.m_HumanSkeletonIndexCount = 0;
    constant.m_HumanSkeletonIndexArray = nullptr;
    avatar->CheckConsistency();
    ASSERT_EQ(constant.m_HumanSkeletonIndexCount, 2u);
    // Human nodes 1001 and 1002 are avatar nodes 1 and 2.
    EXPECT_EQ(constant.m_HumanSkeletonIndexArray[0], 1);
    EXPECT_EQ(constant.m_HumanSkeletonIndexArray[1], 2);
    const int32_t* built = constant.m_HumanSkeletonIndexArray.Get();
    const size_t blocks = avatar->GetAllocator().GetBlockCount();
    avatar->CheckConsistency();
    EXPECT_EQ(constant.m_HumanSkeletonIndexArray.Get(), built);
    EXPECT_EQ(avatar->GetAllocator().GetBlockCount(), blocks);

    // Stored without the array, the avatar repairs it as it loads instead of being dropped.
    constant.m_HumanSkeletonIndexCount = 0;
    constant.m_HumanSkeletonIndexArray = nullptr;
    dynamic_array<uint8_t> bytes = WriteObject(*avatar);
    Avatar* read = NewAvatar("");
    ReadObject(*read, bytes);
    ASSERT_NE(read->GetAsset(), nullptr);
    EXPECT_EQ(read->GetAsset()->m_HumanSkeletonIndexCount, 2u);
    EXPECT_EQ(read->GetAsset()->m_HumanSkeletonIndexArray[1], 2);

    // No constant, or no human: nothing happens.
    Avatar* empty = NewAvatar();
    empty->CheckConsistency();
    EXPECT_EQ(empty->GetAsset(), nullptr);
    for (Avatar* a : {avatar, read, empty})
        Object::DestroyAndFree(a);
}

TEST(Avatar, DependentsHearOfChangesAndLoseTheirLinkWithTheAvatar)
{
    struct Receiver final : ObjectLinkReceiver
    {
        void Receive(Object* owner, const MessageDef& message) override
        {
            EXPECT_EQ(&message, &kOnDidModifyAvatar);
            owners.push_back(owner);
        }
        std::vector<Object*> owners;
    } receiver;
    Avatar* avatar = NewAvatar();
    // Any object stands in for the animator on the other side of the link.
    Avatar* dependent = NewAvatar("Dependent");
    // The list names dependent as its owner, and that is the object Receive is handed when the
    // avatar sends to its side of the link.
    ObjectLinkList dependentSide(dependent);
    ObjectLinkList::Link(avatar->GetDependents(), dependentSide);
    ObjectLinkList::SendMessageToAll(avatar->GetDependents(), kOnDidModifyAvatar, receiver);
    ASSERT_EQ(receiver.owners.size(), 1u);
    EXPECT_EQ(receiver.owners[0], dependent);
    avatar->PostLoad(kPostLoadFromFile);
    EXPECT_EQ(dependentSide.GetCount(), 1);
    // Destroyed while dependent and its list are still alive, so that the count read next shows
    // the avatar took its link off the far side too.
    Object::DestroyAndFree(avatar);
    EXPECT_EQ(dependentSide.GetCount(), 0);
    Object::DestroyAndFree(dependent);
}

TEST(AvatarMask, BodyPartSwitchesSetTheirBits)
{
    struct Case
    {
        AvatarMaskBodyPart part;
        std::vector<int> bits;
    };
    // Returns the single bits in extra plus the run first to last, both ends included: range(47,
    // 55, {69}) gives ten bits. Their order does not matter, as they are only searched.
    auto range = [](int first, int last, std::vector<int> extra)
    {
        for (int b = first; b <= last; ++b)
            extra.push_back(b);
        return extra;
    };
    const Case cases[] = {
        {kMaskRightArm, range(47, 55, {69})},
        {kMaskHead, range(10, 21, {65})},
        {kMaskBody, range(1, 9, {62, 63, 64})},
        {kMaskRoot, {0}},
        {kMaskLeftFingers, {60}},
        {kMaskRightHandGoal, {59}},
        {kMaskLeftLeg, range(22, 29, {66})},
        {kMaskRightLeg, range(30, 37, {67})},
        {kMaskLeftArm, range(38, 46, {68})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.part);
        AvatarMaskData mask;
        // 7 and not 1, which shows that a switch need not be exactly 1 to count as on.
        mask.bodyParts[c.part] = 7;
        const HumanPoseMask bits = HumanPoseMaskFromAvatarMask(mask);
        // All 96 bits of the three words are checked, so a part that sets a bit belonging to
        // another part fails as well.
        for (int bit = 0; bit < 96; ++bit)
        {
            const bool expected = std::find(c.bits.begin(), c.bits.end(), bit) != c.bits.end();
            EXPECT_EQ(bits.Test(bit), expected) << bit;
        }
    }
    AvatarMaskData all;
    for (int32_t& part : all.bodyParts)
        part = 1;
    const HumanPoseMask full = HumanPoseMaskFromAvatarMask(all);
    EXPECT_EQ(full.words[0], 0xFFFFFFFFu);
    EXPECT_EQ(full.words[1], 0xFFFFFFFFu);
    // The parts cover bits 0 to 69: 32 + 32 fill two words and 6 remain, hence 0x3F. Bits 56, 57,
    // 58 and 61 have no case above and are checked as set only here.
    EXPECT_EQ(full.words[2], 0x3Fu);
}

TEST(AvatarMask, ElementsBecomeTheSkeletonMaskInOrder)
{
    CountingAllocator allocator;
    AvatarMaskData empty;
    // No elements gives null, not an empty mask, and nothing is left allocated; callers have to
    // expect null.
    EXPECT_EQ(CreateSkeletonMaskFromAvatarMask(empty, allocator), nullptr);
    EXPECT_EQ(allocator.LiveCount(), 0u);

    AvatarMaskData mask;
    // The path Hips/Spine appears twice below: the entries are neither sorted nor merged, so
    // element i of the list is entry i of the skeleton mask.
    mask.elements.push_back({core::string("Hips/Spine"), 0.5f});
    mask.elements.push_back({core::string("Hips"), 1});
    mask.elements.push_back({core::string("Hips/Spine"), -0.0f});
    SkeletonMask* skeletonMask = CreateSkeletonMaskFromAvatarMask(mask, allocator);
    ASSERT_NE(skeletonMask, nullptr);
    ASSERT_EQ(skeletonMask->m_Count, 3u);
    EXPECT_EQ(skeletonMask->m_Data[0].m_PathHash, ComputeCRC32("Hips/Spine", 10));
    EXPECT_EQ(skeletonMask->m_Data[1].m_PathHash, ComputeCRC32("Hips", 4));
    EXPECT_EQ(skeletonMask->m_Data[2].m_PathHash, skeletonMask->m_Data[0].m_PathHash);
    EXPECT_EQ(skeletonMask->m_Data[0].m_Weight, 0.5f);
    // -0.0f == 0.0f is true, so only the sign bit can show that the weight came through unchanged.
    EXPECT_TRUE(std::signbit(skeletonMask->m_Data[2].m_Weight)); // copied bit for bit
    DestroySkeletonMask(skeletonMask, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);
}

TEST(AvatarPlayback, DestructionFreesEveryStoredCopy)
{
    // Declared outside the inner block, so the playback is destroyed first and can still return
    // its copies to this allocator.
    memory::KinevraAllocator allocator(kMemAnimation);
    {
        AvatarPlayback playback(&allocator, kMemAnimation);
        for (int i = 0; i < 3; ++i)
        {
            AvatarPlaybackFrame frame;
            frame.avatarMemory = allocator.Allocate(64, 16);
            // Frame 1 has no controller copy, so the destructor has to cope with a null pointer;
            // five allocations in all are left for it to free.
            frame.controllerMemory = i == 1 ? nullptr : allocator.Allocate(32, 16);
            frame.time = float(i);
            playback.m_Frames.push_back(frame);
        }
        playback.m_FirstFrameIndex = 0;
        playback.m_LastFrameIndex = 2;
    }
    // The leak check at exit finds any copy left behind.
    SUCCEED();
}
