/*
 * Checks that the animation component reads data stored in older layouts and maps outdated culling
 * types to current ones. A hand-written layout struct is serialised together with its type tree,
 * and a real component is then read from those bytes through the tree. The second test writes a
 * real component and reads it back both directly and through a type tree, so both reading paths
 * must apply the same mapping.
 */
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The component as files of class version 2 (a visibility switch) and 3 (a culling type) store it.
struct StoredLegacyAnimationLayout
{
    static const char* GetTypeString() { return "Animation"; }
    int version = 3;
    bool onlyIfVisible = false;
    int32_t cullingType = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version goes into the written tree, which is how the reader can tell an old layout
        // from a new one.
        transfer.SetVersion(version);
        PPtr<Object> gameObject, clip;
        uint8_t enabled = 1;
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        // The enabled flag is a single byte, so padding is needed before the next field. The same
        // holds after the bools below.
        transfer.Align();
        transfer.Transfer(clip, "m_Animation");
        dynamic_array<PPtr<Object>> clips(kMemTempAlloc);
        transfer.Transfer(clips, "m_Animations");
        transfer.Align();
        // These values differ from zero or false where possible and are checked after reading, so
        // fields read out of step would show up.
        int32_t wrapMode = 2;
        bool playAutomatically = false, animatePhysics = true;
        transfer.Transfer(wrapMode, "m_WrapMode");
        transfer.Transfer(playAutomatically, "m_PlayAutomatically");
        transfer.Transfer(animatePhysics, "m_AnimatePhysics");
        // Version 2 stores the switch inside the run of bools before the alignment, whereas
        // version 3 stores an integer after it.
        if (version <= 2)
            transfer.Transfer(onlyIfVisible, "m_AnimateOnlyIfVisible");
        transfer.Align();
        if (version >= 3)
            transfer.Transfer(cullingType, "m_CullingType");
    }
};

Animation* NewStoredAnimation()
{
    return static_cast<Animation*>(Object::CreateObjectOfType(Animation::GetClassTypeRecord(), 0, kMemBaseObject));
}
} // namespace

TEST(LegacyAnimationStoredForm, OldVisibilitySwitchAndRendererCullingTypesReadAsCullingTypeOne)
{
    struct Case
    {
        int version;
        bool onlyIfVisible;
        int32_t storedCulling;
        int32_t expected;
    } cases[] = {
        {2, true, 0, 1}, {2, false, 0, 0}, {3, false, 3, 1}, {3, false, 2, 1}, {3, false, 1, 1}, {3, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " culling " << c.storedCulling);
        StoredLegacyAnimationLayout old;
        old.version = c.version;
        old.onlyIfVisible = c.onlyIfVisible;
        old.cullingType = c.storedCulling;
        TypeTree tree(kMemTypeTree);
        dynamic_array<uint8_t> bytes = WriteOldLayout(old, tree);
        Animation* animation = NewStoredAnimation();
        ReadObjectByTypeTree(*animation, tree, bytes);
        EXPECT_EQ(c.expected, animation->m_CullingType);
        EXPECT_EQ(2, animation->m_WrapMode);
        EXPECT_FALSE(animation->m_PlayAutomatically);
        EXPECT_TRUE(animation->m_AnimatePhysics);
        Object::DestroyAndFree(animation);
    }
}

TEST(LegacyAnimationStoredForm, StreamedRoundTripKeepsTheSettingsAndMapsCullingThree)
{
    Animation* stored = NewStoredAnimation();
    stored->m_WrapMode = kWrapPingPong;
    stored->m_PlayAutomatically = false;
    stored->m_AnimatePhysics = true;
    // Written as 3, since the mapping to 1 is expected on reading.
    stored->m_CullingType = 3;
    dynamic_array<uint8_t> bytes = WriteObject(*stored);
    Animation* native = NewStoredAnimation();
    ReadObject(*native, bytes);
    EXPECT_EQ(kWrapPingPong, native->m_WrapMode);
    EXPECT_FALSE(native->m_PlayAutomatically);
    EXPECT_TRUE(native->m_AnimatePhysics);
    EXPECT_EQ(1, native->m_CullingType);
    TypeTree tree(kMemTypeTree);
    BuildTypeTree(*stored, tree);
    Animation* byTree = NewStoredAnimation();
    // The same bytes are read again, this time guided by the tree built from the stored object.
    ReadObjectByTypeTree(*byTree, tree, bytes);
    EXPECT_EQ(1, byTree->m_CullingType);
    EXPECT_EQ(kWrapPingPong, byTree->m_WrapMode);
    for (Animation* animation : {stored, native, byTree})
        Object::DestroyAndFree(animation);
}
