/*
 * Checks that an Animator's settings and references survive being written and read back, and that
 * older layouts are converted on reading. One animator with every setting changed goes through the
 * native, type tree and byte-swapped readers, and the copies are compared with it by their
 * getters. References are inspected and replaced by running a remapping transfer over the object.
 * A stand-alone struct writes the older layout, whose own type tree then guides the read.
 */
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The caller owns the animator and must pass it to Object::DestroyAndFree.
Animator* NewStoredAnimator()
{
    return static_cast<Animator*>(Object::CreateObjectOfType(Animator::GetClassTypeRecord(), 0, kMemBaseObject));
}

// Every setting away from its default.
void ChangeEverySetting(Animator& animator)
{
    // A setting left at its default would compare equal even if a transfer dropped it, so a new
    // setting belongs both here and in ExpectSameSettings.
    animator.SetCullingMode(Animator::kCullingAll);
    animator.SetUpdateMode(Animator::kUpdateUnscaledGameTime);
    animator.SetApplyRootMotion(true);
    animator.SetLinearVelocityBlending(true);
    animator.SetHasTransformHierarchy(false);
    animator.SetAllowConstantClipSamplingOptimization(false);
}

void ExpectSameSettings(const Animator& a, const Animator& b, const char* how)
{
    // Names the reader in each failure message, since the same comparisons run for several of
    // them.
    SCOPED_TRACE(how);
    EXPECT_EQ(a.GetCullingMode(), b.GetCullingMode());
    EXPECT_EQ(a.GetUpdateMode(), b.GetUpdateMode());
    EXPECT_EQ(a.GetApplyRootMotion(), b.GetApplyRootMotion());
    EXPECT_EQ(a.GetLinearVelocityBlending(), b.GetLinearVelocityBlending());
    EXPECT_EQ(a.GetHasTransformHierarchy(), b.GetHasTransformHierarchy());
    EXPECT_EQ(a.GetAllowConstantClipSamplingOptimization(), b.GetAllowConstantClipSamplingOptimization());
}

// Records the references in visiting order; with answers, gives them the next of those IDs.
class RecordIDs final : public GenerateIDFunctor
{
public:
    explicit RecordIDs(std::vector<int32_t> answers = {}) : m_Answers(std::move(answers)) {}
    int32_t GenerateInstanceID(int32_t id, uint32_t) override
    {
        // Pushed first, so the current reference has index size - 1. With answers {0, 41, 43} the
        // second visit returns 41; past the last answer an ID is returned unchanged.
        seen.push_back(id);
        return seen.size() <= m_Answers.size() ? m_Answers[seen.size() - 1] : id;
    }
    std::vector<int32_t> seen;

private:
    std::vector<int32_t> m_Answers;
};

// The game object, avatar and controller references of an animator.
std::vector<int32_t> References(Animator& animator, std::vector<int32_t> answers = {})
{
    // Has to be worked out before the next line moves the answers away. With no answers the pass
    // only looks and writes nothing back.
    const bool writeBack = !answers.empty();
    RecordIDs ids(std::move(answers));
    ReferenceRemapTransfer remap(0, &ids, writeBack);
    TransferObjectData(animator, remap);
    // These are the IDs found during the visit, before any replacement: a call that stores new
    // ones still returns the old ones.
    return ids.seen;
}

// The layout files wrote before the update mode, with the physics switch in its place.
struct Version2AnimatorLayout
{
    // The layout passes under the real class's name, so its type tree looks like that of a stored
    // Animator.
    static const char* GetTypeString() { return "Animator"; }
    // These four members are set by each case before writing; the remaining values are fixed
    // inside Transfer.
    int version = 2;
    bool withAnimatePhysics = true;
    bool animatePhysics = true;
    int32_t storedUpdateMode = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The order of the calls below is the order of the fields in the stream and in the type
        // tree, so moving one changes the layout.
        transfer.SetVersion(version);
        PPtr<Object> gameObject;
        uint8_t enabled = 1;
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        // The one-byte switch is padded here so that the references after it start aligned.
        transfer.Align();
        PPtr<Object> avatar, controller;
        // Chosen so that the reading test can recognise them: it expects culling mode 1 and root
        // motion on.
        int32_t culling = 1;
        bool root = true, blending = true;
        transfer.Transfer(avatar, "m_Avatar");
        transfer.Transfer(controller, "m_Controller");
        transfer.Transfer(culling, "m_CullingMode");
        // Written at every version, so that a case can store a 2 here and show that a version 2
        // read doesn't take it.
        transfer.Transfer(storedUpdateMode, "m_UpdateMode");
        transfer.Transfer(root, "m_ApplyRootMotion");
        transfer.Transfer(blending, "m_LinearVelocityBlending");
        // When left out, the field is missing from the type tree as well as from the bytes, so the
        // reader can't find it by name.
        if (withAnimatePhysics)
            transfer.Transfer(animatePhysics, "m_AnimatePhysics");
        transfer.Align();
    }
};
} // namespace

TEST(AnimatorStoredForm, EveryBackEndCarriesTheSettings)
{
    Animator* stored = NewStoredAnimator();
    ChangeEverySetting(*stored);
    dynamic_array<uint8_t> bytes = WriteObject(*stored);

    Animator* native = NewStoredAnimator();
    // Reads the bytes straight back in the current layout, without a type tree.
    ReadObject(*native, bytes);
    ExpectSameSettings(*stored, *native, "native");

    Animator* byTree = NewStoredAnimator();
    dynamic_array<uint8_t> again = WriteObject(*stored);
    // The tree is taken from the stored animator and the bytes are matched to fields through it, a
    // different path from the native read.
    ReadObjectByTypeTree(*byTree, *stored, again);
    ExpectSameSettings(*stored, *byTree, "type tree");

    TypeTree tree(kMemTypeTree);
    BuildTypeTree(*stored, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Name(), "Base");
    EXPECT_STREQ(root.Type(), "Animator");
    EXPECT_EQ(root.GetNode().m_Version, 3);
    struct Row
    {
        const char* name;
        const char* type;
        // Holds the masked flag itself, 0 or 0x800000, so that it compares directly with the
        // masked meta flag below.
        uint32_t notAnimatable;
    };
    // In stored order, as the loop walks the children and the rows side by side. A field added to
    // Animator's transfer needs a row at the same place.
    const Row rows[] = {{"m_GameObject", "PPtr<GameObject>", 0},
                        {"m_Enabled", "UInt8", 0},
                        {"m_Avatar", "PPtr<Avatar>", 0},
                        {"m_Controller", "PPtr<RuntimeAnimatorController>", 0},
                        {"m_CullingMode", "int", 0},
                        {"m_UpdateMode", "int", 0},
                        {"m_ApplyRootMotion", "bool", 0x800000},
                        {"m_LinearVelocityBlending", "bool", 0x800000},
                        {"m_HasTransformHierarchy", "bool", 0x800000},
                        {"m_AllowConstantClipSamplingOptimization", "bool", 0x800000}};
    TypeTreeIterator child = root.Children();
    for (const Row& row : rows)
    {
        // Fatal, because the lines after it read through the iterator.
        ASSERT_FALSE(child.IsNull()) << row.name;
        EXPECT_STREQ(child.Name(), row.name);
        EXPECT_STREQ(child.Type(), row.type);
        EXPECT_EQ(child.GetNode().m_MetaFlag & 0x800000u, row.notAnimatable) << row.name;
        child = child.Next();
    }
    // Catches a field that was added after the last row.
    EXPECT_TRUE(child.IsNull());
    // Both pairs of booleans are followed by padding.
    EXPECT_NE(root.FindPath("m_LinearVelocityBlending").GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
    EXPECT_NE(root.FindPath("m_AllowConstantClipSamplingOptimization").GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
    // The closing padding rounds the whole object up to a multiple of four bytes.
    EXPECT_EQ(bytes.size() % 4, 0u);

    dynamic_array<uint8_t> swapped = WriteObject(*stored);
    // Swaps in place, hence a buffer of its own. The tree supplies the width of each field,
    // without which the bytes couldn't be reversed correctly.
    SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size());
    Animator* bigEndian = NewStoredAnimator();
    ReadObject<BlockReadTransferSwapped>(*bigEndian, swapped, kSwapEndianess);
    ExpectSameSettings(*stored, *bigEndian, "swapped");

    // The remapper visits the avatar, then the controller, after the game object and stores its answers;
    // a stream without remapping carries the instance IDs as they are.
    EXPECT_EQ(References(*stored, {0, 41, 43}), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(References(*stored), (std::vector<int32_t>{0, 41, 43}));
    dynamic_array<uint8_t> withReferences = WriteObject(*stored);
    Animator* remapped = NewStoredAnimator();
    ReadObject(*remapped, withReferences);
    // The IDs came back through the bytes alone: this animator was never given any answers.
    EXPECT_EQ(References(*remapped), (std::vector<int32_t>{0, 41, 43}));

    for (Animator* animator : {stored, native, byTree, bigEndian, remapped})
        Object::DestroyAndFree(animator);
}

TEST(AnimatorStoredForm, OlderVersionsTakeTheUpdateModeFromThePhysicsSwitch)
{
    // Below version 3 the switch alone decides: off, or absent, gives game time even with a 2
    // stored. At version 3 the stored 2 wins although the switch is on.
    struct Case
    {
        int version;
        bool withAnimatePhysics;
        bool animatePhysics;
        int32_t storedUpdateMode;
        int32_t expected;
    } cases[] = {
        {2, true, true, 0, Animator::kUpdateAnimatePhysics},
        {2, true, false, 2, Animator::kUpdateGameTime},
        {2, false, false, 2, Animator::kUpdateGameTime},
        {1, true, true, 0, Animator::kUpdateAnimatePhysics},
        {3, true, true, 2, Animator::kUpdateUnscaledGameTime},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " physics " << c.animatePhysics);
        Version2AnimatorLayout old;
        old.version = c.version;
        old.withAnimatePhysics = c.withAnimatePhysics;
        old.animatePhysics = c.animatePhysics;
        old.storedUpdateMode = c.storedUpdateMode;
        TypeTree tree(kMemTypeTree);
        // Fills the tree along with the bytes, so the read below follows the old layout rather
        // than the current one.
        dynamic_array<uint8_t> bytes = WriteOldLayout(old, tree);
        Animator* animator = NewStoredAnimator();
        ReadObjectByTypeTree(*animator, tree, bytes);
        EXPECT_EQ(animator->GetUpdateMode(), c.expected);
        // The rest is read by name; what the old layout lacks keeps its value.
        EXPECT_EQ(animator->GetCullingMode(), 1);
        EXPECT_TRUE(animator->GetApplyRootMotion());
        // The old layout has no such field, so this is still the value the new animator started
        // with.
        EXPECT_TRUE(animator->GetHasTransformHierarchy());
        Object::DestroyAndFree(animator);
    }
}

TEST(AnimatorStoredForm, ResetKeepsTheReferencesAndTheTwoOptimisationChoices)
{
    Animator* animator = NewStoredAnimator();
    ChangeEverySetting(*animator);
    // Stores the IDs; the next call to References passes no answers and so reads them without
    // altering them.
    References(*animator, {0, 41, 43});
    animator->ResetDefaults();
    EXPECT_EQ(References(*animator), (std::vector<int32_t>{0, 41, 43}));
    EXPECT_EQ(animator->GetCullingMode(), Animator::kCullingNone);
    EXPECT_EQ(animator->GetUpdateMode(), Animator::kUpdateGameTime);
    EXPECT_FALSE(animator->GetApplyRootMotion());
    EXPECT_TRUE(animator->GetHasTransformHierarchy());
    // These last two are still as ChangeEverySetting left them, while the settings checked above
    // went back to their defaults.
    EXPECT_TRUE(animator->GetLinearVelocityBlending());
    EXPECT_FALSE(animator->GetAllowConstantClipSamplingOptimization());
    Object::DestroyAndFree(animator);
}
