/*
 * Builds animator controllers in memory, sends them through the different transfer back ends and
 * checks what they then answer about names, parameters, states, clips and behaviours. Many tests
 * start from one sample controller and compare it with fixed values. Layer, parameter and state
 * queries are derived from the constant together with the name table, so both must be in place
 * before the answers count. Further tests cover damaged, empty and cleared controllers, state
 * lengths from loaded clips and the search for behaviour ranges. Each test destroys the
 * controllers and clips it creates.
 */
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Controller/BehaviourRanges.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Kinevra/Clip/ClipMuscleConstant.h"
#include "Runtime/Animation/Tests/KinevraControllerFixture.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kinevra;

namespace
{
AnimatorController* NewControllerAsset()
{
    return static_cast<AnimatorController*>(
        Object::CreateObjectOfType(AnimatorController::GetClassTypeRecord(), 0, kMemBaseObject));
}

// The fixture's constant with the names of its layer, parameters and states, three clip references, one
// behaviour on the first state and the multi-threaded switch off.
AnimatorController* NewStoredController()
{
    AnimatorController* controller = NewControllerAsset();
    controller->SetName("Walker");
    controller->SetControllerConstant(kinevra_test::MakeSampleControllerConstant(controller->GetAllocator()),
                                      4096);
    StringTable names;
    names.emplace(0xB0001u, core::string("Base Layer"));
    names.emplace(0xF00Du, core::string("Speed"));
    names.emplace(0xBEEFu, core::string("Jump"));
    names.emplace(0x1111u, core::string("Move"));
    names.emplace(0x3333u, core::string("Leap"));
    // The names arrive after the constant, so the named layers, parameters and states are only
    // right once the constant is set again at the end. That last call hands the controller the
    // pointer it already holds.
    controller->SetTOS(names);
    AnimationClipReferences clips(kMemAnimation);
    for (int32_t id : {41, 43, 45})
        clips.push_back(AnimationClipReference(id));
    controller->SetClipReferences(clips);
    dynamic_array<StateMachineBehaviourReference> behaviours(kMemAnimation);
    behaviours.push_back(StateMachineBehaviourReference{47});
    StateMachineBehaviourVectorDescription ranges;
    // The state with path hash 0x2222 on layer 0 owns 1 index, starting at place 0. That index is
    // 0, which picks the only behaviour, 47.
    ranges.m_StateMachineBehaviourRanges.push_back({StateKey{0x2222u, 0}, StateRange{0, 1}});
    ranges.m_StateMachineBehaviourIndices.push_back(0);
    controller->SetBehaviours(behaviours, ranges);
    // A cleared controller has this switch on, so reading back false shows that the stored value
    // really arrived.
    controller->SetMultiThreadedStateMachine(false);
    // What the first SetControllerConstant derived had no names yet.
    controller->SetControllerConstant(const_cast<ControllerConstant*>(controller->GetControllerConstant()),
                                      4096);
    return controller;
}

// Runs on the built controller first and then after each back end, so a later failure points at
// the transfer. A failed ASSERT leaves only this function, not the calling test, and the trace
// text names the back end.
void ExpectStoredController(AnimatorController& read, const char* how)
{
    SCOPED_TRACE(how);
    ASSERT_NE(read.GetControllerConstant(), nullptr);
    EXPECT_EQ(read.GetControllerSize(), 4096u);
    EXPECT_EQ(read.GetControllerConstant()->m_StateMachineArray[0]->m_StateCount, 2u);
    EXPECT_EQ(read.NameFromHash(0xB0001u), "Base Layer");
    ASSERT_EQ(read.GetClipReferences().size(), 3u);
    EXPECT_EQ(read.GetClipReferences()[2].GetInstanceID(), 45);
    ASSERT_EQ(read.GetBehaviourReferences().size(), 1u);
    EXPECT_EQ(read.GetBehaviourReferences()[0].GetInstanceID(), 47);
    ASSERT_EQ(read.GetBehaviourRanges().m_StateMachineBehaviourRanges.size(), 1u);
    EXPECT_EQ(read.GetBehaviourRanges().m_StateMachineBehaviourRanges[0].first.m_StateID, 0x2222u);
    EXPECT_FALSE(read.UsesMultiThreadedStateMachine());

    // The landed queries answer from the constant and its names.
    ASSERT_EQ(read.GetLayerNames().size(), 1u);
    EXPECT_EQ(read.GetLayerNames()[0], "Base Layer");
    ASSERT_EQ(read.GetParameters().size(), 2u);
    EXPECT_EQ(read.GetParameters()[0].name, "Speed");
    EXPECT_EQ(read.GetParameters()[0].type, kAnimatorParameterFloat);
    EXPECT_EQ(read.GetParameters()[0].defaultFloat, 0.5f);
    EXPECT_EQ(read.GetParameters()[1].name, "Jump");
    EXPECT_EQ(read.GetParameters()[1].type, kAnimatorParameterTrigger);
    ASSERT_EQ(read.GetStates().size(), 2u);
    EXPECT_EQ(read.GetStates()[0].name, "Move");
    // Its clips are not in memory here: the blend's weighted length counts them as 0 long.
    EXPECT_EQ(read.GetStates()[0].length, 0.0f);
    EXPECT_EQ(read.GetStates()[1].name, "Leap");
    EXPECT_EQ(read.GetDefaultState(), 1);
    // Name and path are separate hashes; the behaviour range above is keyed by the path.
    EXPECT_EQ(read.GetStateHashes(0).name, 0x1111);
    EXPECT_EQ(read.GetStateHashes(0).path, 0x2222);
    // Neither transition waits for a trigger.
    EXPECT_TRUE(read.GetTransitions().empty());
}

class ReferenceRecorder final : public GenerateIDFunctor
{
public:
    // Returns each identifier as it came, so the walk records the references in order without
    // changing the controller.
    int32_t GenerateInstanceID(int32_t id, uint32_t) override
    {
        seen.push_back(id);
        return id;
    }
    std::vector<int32_t> seen;
};

TEST(AnimatorControllerAsset, EveryBackEndCarriesTheConstantAndItsTables)
{
    AnimatorController* stored = NewStoredController();
    ExpectStoredController(*stored, "built");
    dynamic_array<uint8_t> bytes = WriteObject(*stored);

    AnimatorController* native = NewControllerAsset();
    ReadObject(*native, bytes);
    ExpectStoredController(*native, "native");

    AnimatorController* byTree = NewControllerAsset();
    dynamic_array<uint8_t> again = WriteObject(*stored);
    ReadObjectByTypeTree(*byTree, *stored, again);
    ExpectStoredController(*byTree, "type tree");

    TypeTree tree(kMemTypeTree);
    BuildTypeTree(*stored, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "AnimatorController");
    EXPECT_EQ(root.GetNode().m_Version, 5);
    // Fields in the order in which they are stored. The walk below compares them one by one and
    // then expects no further child, so adding, dropping or moving a field fails here until this
    // table is changed to match.
    const char* const rows[][2] = {
        {"m_Name", "string"},
        {"m_ControllerSize", "unsigned int"},
        {"m_Controller", "ControllerConstant"},
        {"m_TOS", "map"},
        {"m_AnimationClips", "vector"},
        {"m_StateMachineBehaviourVectorDescription", "StateMachineBehaviourVectorDescription"},
        {"m_StateMachineBehaviours", "vector"},
        {"m_MultiThreadedStateMachine", "bool"}};
    TypeTreeIterator child = root.Children();
    for (const auto& row : rows)
    {
        ASSERT_FALSE(child.IsNull()) << row[0];
        EXPECT_STREQ(child.Name(), row[0]);
        EXPECT_STREQ(child.Type(), row[1]);
        child = child.Next();
    }
    EXPECT_TRUE(child.IsNull());
    EXPECT_STREQ(root.FindPath("m_AnimationClips.Array.data").Type(), "PPtr<AnimationClip>");
    EXPECT_STREQ(root.FindPath("m_StateMachineBehaviours.Array.data").Type(), "PPtr<MonoBehaviour>");
    const uint32_t flags = root.FindPath("m_MultiThreadedStateMachine").GetNode().m_MetaFlag;
    EXPECT_NE(flags & kMetaHideInEditor, 0u);
    EXPECT_NE(flags & kMetaAlignAfter, 0u);

    dynamic_array<uint8_t> swapped = WriteObject(*stored);
    // Reverses the byte order of the values in place, going by the tree's types. Reading with the
    // swapped transfer must undo this and give the same controller, as for data from a machine of
    // the other byte order.
    SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size());
    AnimatorController* bigEndian = NewControllerAsset();
    ReadObject<BlockReadTransferSwapped>(*bigEndian, swapped, kSwapEndianess);
    ExpectStoredController(*bigEndian, "swapped");

    // References are the clips, then the behaviours.
    ReferenceRecorder ids;
    ReferenceRemapTransfer remap(0, &ids, false);
    TransferObjectData(*stored, remap);
    // All four references must be reported, or a remap would leave one of them pointing at its old
    // identifier.
    EXPECT_EQ(ids.seen, (std::vector<int32_t>{41, 43, 45, 47}));

    for (AnimatorController* controller : {stored, native, byTree, bigEndian})
        Object::DestroyAndFree(controller);
}

// A state is as long as its blend at the parameters' defaults: "Speed" 0.5 weighs the 2 s clip played at a
// time scale of 1.25 and the 0.8 s one at 0.5 by half each. The leaves' time scales are no lengths.
TEST(AnimatorControllerAsset, AStateIsAsLongAsItsBlendsWeightedLengthAtTheDefaults)
{
    AnimatorController* controller = NewStoredController();
    std::vector<AnimationClip*> clips;
    for (float stop : {2.0f, 0.8f})
    {
        AnimationClip* clip = static_cast<AnimationClip*>(
            Object::CreateObjectOfType(AnimationClip::GetClassTypeRecord(), 0, kMemBaseObject));
        ClipMuscleConstant* muscle = CreateClipMuscleConstant(clip->GetAllocator());
        muscle->m_StartTime = 0;
        muscle->m_StopTime = stop;
        clip->SetMuscleClip(muscle, 4096);
        clips.push_back(clip);
    }
    AnimationClipReferences references(kMemAnimation);
    for (AnimationClip* clip : clips)
        references.push_back(AnimationClipReference(clip));
    // The third place must stay filled although its clip is not loaded: a leaf in the constant
    // uses clip index 2, as the damage test below shows, so two references would be too few.
    references.push_back(AnimationClipReference(45));
    controller->SetClipReferences(references);
    ASSERT_EQ(controller->GetStates().size(), 2u);
    // 2.0 * 1.25 * 0.5 = 1.25 and 0.8 * 0.5 * 0.5 = 0.2, together 1.45 seconds.
    EXPECT_FLOAT_EQ(controller->GetStates()[0].length, 2.0f * 1.25f * 0.5f + 0.8f * 0.5f * 0.5f);

    // Other clips are measured again; a missing one counts as 0 long.
    references[0] = AnimationClipReference(41);
    controller->SetClipReferences(references);
    // The missing clip's weight is not handed to the other one, so the length is 0.2 and not 0.4.
    EXPECT_FLOAT_EQ(controller->GetStates()[0].length, 0.8f * 0.5f * 0.5f);
    Object::DestroyAndFree(controller);
    for (AnimationClip* clip : clips)
        Object::DestroyAndFree(clip);
}

TEST(AnimatorControllerAsset, ANameIsFoundOnlyUnderItsOwnHash)
{
    AnimatorController* controller = NewStoredController();
    EXPECT_EQ(controller->NameFromHash(0xF00Du), "Speed");
    // 0xF00E lies right next to the stored hash of "Speed", so only an exact match may answer, not
    // the nearest key.
    EXPECT_EQ(controller->NameFromHash(0xF00Eu), "");
    EXPECT_EQ(controller->NameFromHash(0), "");
    Object::DestroyAndFree(controller);
}

TEST(AnimatorControllerAsset, AConstantIndexingPastItsArraysIsDroppedWithOneError)
{
    struct Case
    {
        const char* what;
        void (*damage)(AnimatorController&);
    };
    // The sample has two states, so destination 2 is one past the last. It also has a leaf on clip
    // index 2, so cutting the references down to two leaves that leaf pointing past the end.
    const Case cases[] = {
        {"a transition past the states",
         [](AnimatorController& c)
         {
             const_cast<ControllerConstant*>(c.GetControllerConstant())
                 ->m_StateMachineArray[0]
                 ->m_StateConstantArray[0]
                 ->m_TransitionConstantArray[0]
                 ->m_DestinationState = 2;
         }},
        {"a leaf past the clips", [](AnimatorController& c)
         { c.SetClipReferences(AnimationClipReferences(2, AnimationClipReference(41), kMemAnimation)); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimatorController* stored = NewStoredController();
        // The damage is done in memory and written out as it is; the check under test happens
        // while reading.
        c.damage(*stored);
        dynamic_array<uint8_t> bytes = WriteObject(*stored);
        AnimatorController* read = NewControllerAsset();
        // Capturing starts after the controller was built, damaged and written, so the one counted
        // error comes from reading.
        LogCapture log;
        ReadObject(*read, bytes);
        const std::vector<LogCapture::Entry> entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message.find("Animator controller 'Walker' is damaged"), 0u)
            << entries[0].message;
        EXPECT_EQ(entries[0].instanceID, read->GetInstanceID());
        // It acts as a controller without a constant.
        EXPECT_EQ(read->GetControllerConstant(), nullptr);
        EXPECT_EQ(read->GetClipSetBindings(), nullptr);
        EXPECT_TRUE(read->GetLayerNames().empty());
        EXPECT_TRUE(read->GetParameters().empty());
        EXPECT_TRUE(read->GetStates().empty());
        Object::DestroyAndFree(stored);
        Object::DestroyAndFree(read);
    }
}

TEST(AnimatorControllerAsset, NoConstantIsWrittenAsAnEmptyOneThatReadsBackWithoutLayers)
{
    AnimatorController* empty = NewControllerAsset();
    dynamic_array<uint8_t> bytes = WriteObject(*empty);
    AnimatorController* read = NewControllerAsset();
    LogCapture log;
    ReadObject(*read, bytes);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(read->GetControllerSize(), 0u);
    // A controller without a constant comes back with an empty one, not with null. Null after
    // reading is what the damage test expects, so the two outcomes can be told apart.
    const ControllerConstant* constant = read->GetControllerConstant();
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->m_LayerCount, 0u);
    EXPECT_EQ(constant->m_StateMachineCount, 0u);
    ASSERT_FALSE(constant->m_Values.IsNull());
    EXPECT_EQ(constant->m_Values->m_Count, 0u);
    ASSERT_FALSE(constant->m_DefaultValues.IsNull());
    EXPECT_EQ(constant->m_DefaultValues->m_FloatCount, 0u);
    Object::DestroyAndFree(empty);
    Object::DestroyAndFree(read);
}

TEST(AnimatorControllerAsset, ClearingFreesTheDataAndTurnsTheMultiThreadedSwitchBackOn)
{
    AnimatorController* stored = NewStoredController();
    dynamic_array<uint8_t> bytes = WriteObject(*stored);
    AnimatorController* read = NewControllerAsset();
    ReadObject(*read, bytes);
    ASSERT_FALSE(read->UsesMultiThreadedStateMachine());
    read->OnWillDestroy();
    EXPECT_TRUE(read->UsesMultiThreadedStateMachine());
    EXPECT_EQ(read->GetControllerConstant(), nullptr);
    // No block left in the controller's own allocator shows that the constant and what was
    // allocated with it are gone.
    EXPECT_EQ(read->GetAllocator().GetBlockCount(), 0u);
    EXPECT_EQ(read->NameFromHash(0xB0001u), "");
    EXPECT_TRUE(read->GetClipReferences().empty());
    EXPECT_TRUE(read->GetBehaviourReferences().empty());
    EXPECT_TRUE(read->GetBehaviourRanges().m_StateMachineBehaviourRanges.empty());
    // The size is not part of what is cleared and keeps the value that was read, so a non-zero
    // size does not mean that a constant is present.
    EXPECT_EQ(read->GetControllerSize(), 4096u);
    Object::DestroyAndFree(stored);
    Object::DestroyAndFree(read);
}

TEST(AnimatorControllerAsset, PostLoadWithoutAConstantBuildsNoBindingsAndLinksNoClip)
{
    AnimationClip* clip = static_cast<AnimationClip*>(
        Object::CreateObjectOfType(AnimationClip::GetClassTypeRecord(), 0, kMemBaseObject));
    AnimatorController* controller = NewControllerAsset();
    // The clip is a real loaded object, so the empty links below come from the missing constant
    // and not from a reference that leads nowhere.
    controller->SetClipReferences(AnimationClipReferences(1, AnimationClipReference(clip), kMemAnimation));
    controller->PostLoad(kPostLoadDefault);
    EXPECT_EQ(controller->GetClipSetBindings(), nullptr);
    EXPECT_EQ(controller->GetClipLinks().GetCount(), 0);
    // A link would show at both ends, in the controller's list and in the clip's users, so both
    // are checked.
    EXPECT_EQ(clip->GetUsers().GetCount(), 0);
    Object::DestroyAndFree(controller);
    Object::DestroyAndFree(clip);
}
} // namespace

namespace
{
// Stored out of key order, the ranges are sorted once the controller has them, so the halving search
// finds every one: by state identifier, then by layer (a negative layer before layer 0).
TEST(AnimatorControllerBehaviourRanges, RangesStoredOutOfOrderAreAllFound)
{
    AnimatorController* controller = NewControllerAsset();
    StateMachineBehaviourVectorDescription ranges;
    // Sorted, these become 0x10 on layer 0, 0x9000 on layer -1, 0x9000 on layer 1 and 0xF0000000
    // on layer 0. The last has its top bit set and would come first if identifiers were compared
    // as signed numbers.
    const std::pair<StateKey, StateRange> stored[] = {{StateKey{0x9000u, 1}, StateRange{0, 1}},
                                                      {StateKey{0x10u, 0}, StateRange{1, 2}},
                                                      {StateKey{0x9000u, -1}, StateRange{3, 1}},
                                                      {StateKey{0xF0000000u, 0}, StateRange{4, 1}}};
    for (const auto& range : stored)
        ranges.m_StateMachineBehaviourRanges.push_back(range);
    // The behaviour list is empty although the ranges point into it, since only the ranges are
    // searched here.
    controller->SetBehaviours(dynamic_array<StateMachineBehaviourReference>(kMemAnimation), ranges);
    const StateMachineBehaviourVectorDescription& sorted = controller->GetBehaviourRanges();
    for (const auto& range : stored)
    {
        const StateRange* found = FindBehaviourRange(sorted, range.first.m_StateID, range.first.m_LayerIndex);
        ASSERT_NE(found, nullptr) << range.first.m_StateID << " " << range.first.m_LayerIndex;
        // The starts 0, 1, 3 and 4 all differ, so this shows that sorting moved each range
        // together with its key.
        EXPECT_EQ(found->m_StartIndex, range.second.m_StartIndex);
    }
    EXPECT_EQ(sorted.m_StateMachineBehaviourRanges[1].first.m_LayerIndex, -1);
    // Layer 0 falls between the stored layers -1 and 1 of the same state, so a search that matched
    // the state alone, or took a neighbour, would return a range here.
    EXPECT_EQ(FindBehaviourRange(sorted, 0x9000u, 0), nullptr) << "both parts of the key must match";
    EXPECT_EQ(FindBehaviourRange(sorted, 0x11u, 0), nullptr);
    Object::DestroyAndFree(controller);
}
} // namespace
