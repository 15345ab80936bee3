/*
 * Builds a sample controller with the fixture and checks that it survives storage, conversion from
 * older layouts, damage and relocation. Most tests follow one path: records are made in a source
 * allocator, WriteStreamed turns them into bytes, and a streamed or stored-tree read rebuilds them
 * in a second allocator. Stored-tree reads also need a TypeTree generated from the same object,
 * because the tree tells the reader how the bytes are laid out. ExpectSampleController is the
 * shared check of the result, so its expected numbers must change together with the fixture's.
 */
#include "Runtime/Animation/Kinevra/Memory/ChainedAllocator.h"
#include "Runtime/Animation/Kinevra/StateMachine/ControllerConstantTransfer.h"
#include "Runtime/Animation/Tests/KinevraControllerFixture.h"
#include "Runtime/Animation/Tests/KinevraCountingAllocator.h"
#include "Runtime/Animation/Tests/KinevraTestRecords.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using namespace kinevra;
using namespace kinevra_test;

namespace
{
// Counts how often a transfer asks for an instance ID to be mapped. It hands the ID back
// unchanged, so a remap run with it would alter nothing and the count is the only result.
class NoControllerReferences : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t id, uint32_t) override
    {
        ++calls;
        return id;
    }
    int calls = 0;
};

// Looks through the direct children only and returns the first one whose name matches exactly. A
// null iterator means there is no such field, and the tests use that to show that a field is
// absent. Nested fields need one call per level, as with m_BodyMask and then word2.
TypeTreeIterator ControllerChild(const TypeTreeIterator& node, const char* name)
{
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        if (std::strcmp(child.Name(), name) == 0)
            return child;
    return TypeTreeIterator();
}

// The fields the fixture sets, compared record by record.
void ExpectSampleController(const ControllerConstant& c)
{
    // A failed ASSERT leaves this helper only, and the calling test goes on. Within the helper the
    // ASSERTs on counts and pointers come before the lines that index or dereference them, so a
    // bad read ends the helper early.
    ASSERT_EQ(c.m_LayerCount, 1u);
    const LayerConstant& layer = *c.m_LayerArray[0];
    EXPECT_EQ(layer.m_BodyMask.words[1], 0x80000001u);
    ASSERT_FALSE(layer.m_SkeletonMask.IsNull());
    ASSERT_EQ(layer.m_SkeletonMask->m_Count, 1u);
    EXPECT_EQ(layer.m_SkeletonMask->m_Data[0].m_PathHash, 77u);
    EXPECT_EQ(layer.m_SkeletonMask->m_Data[0].m_Weight, 0.5f);
    EXPECT_EQ(layer.m_Binding, 0xB0001u);
    EXPECT_EQ(layer.m_LayerBlendingMode, 1);
    EXPECT_EQ(layer.m_DefaultWeight, 0.75f);
    EXPECT_FALSE(layer.m_IKPass);
    EXPECT_TRUE(layer.m_SyncedLayerAffectsTiming);

    ASSERT_EQ(c.m_StateMachineCount, 1u);
    const StateMachineConstant& machine = *c.m_StateMachineArray[0];
    EXPECT_EQ(machine.m_DefaultState, 1u);
    EXPECT_EQ(machine.m_MotionSetCount, 1u);
    ASSERT_EQ(machine.m_StateCount, 2u);
    const StateConstant& move = *machine.m_StateConstantArray[0];
    EXPECT_EQ(move.m_NameID, 0x1111u);
    EXPECT_EQ(move.m_FullPathID, 0x2222u);
    EXPECT_EQ(move.m_SpeedParamID, 0x5151u);
    EXPECT_EQ(move.m_Speed, 1.5f);
    EXPECT_EQ(move.m_CycleOffset, 0.25f);
    EXPECT_TRUE(move.m_Loop && move.m_IKOnFeet && move.m_WriteDefaultValues && !move.m_Mirror);
    // Looks the tree up for motion set 0 rather than indexing the tree array, so the state's index
    // array is exercised as well.
    const BlendTreeConstant* tree = GetBlendTreeConstant(move, 0);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->m_NodeCount, 3u);
    const BlendTreeNodeConstant& root = *tree->m_NodeArray[0];
    EXPECT_EQ(root.m_BlendEventID, 0xF00Du);
    EXPECT_EQ(root.m_BlendEventYID, kNoBlendEvent);
    ASSERT_EQ(root.m_ChildCount, 2u);
    // Child indices are positions in the tree's own node array: the root's second child is node 2,
    // whose clip, duration and mirror flag are checked a few lines below.
    EXPECT_EQ(root.m_ChildIndices[1], 2u);
    ASSERT_EQ(root.m_Blend1dData->m_ChildCount, 2u);
    EXPECT_EQ(root.m_Blend1dData->m_ChildThresholdArray[1], 1.0f);
    EXPECT_EQ(tree->m_NodeArray[2]->m_ClipID, 1u);
    EXPECT_EQ(tree->m_NodeArray[2]->m_Duration, 0.5f);
    EXPECT_TRUE(tree->m_NodeArray[2]->m_Mirror);
    const TransitionConstant& toJump = *move.m_TransitionConstantArray[0];
    EXPECT_EQ(toJump.m_DestinationState, 1u);
    EXPECT_EQ(toJump.m_TransitionDuration, 0.2f);
    EXPECT_EQ(toJump.m_ExitTime, 2.0f);
    EXPECT_TRUE(toJump.m_HasExitTime);
    EXPECT_EQ(toJump.m_InterruptionSource, 3);
    EXPECT_TRUE(toJump.m_OrderedInterruption);
    ASSERT_EQ(toJump.m_ConditionCount, 1u);
    EXPECT_EQ(toJump.m_ConditionConstantArray[0]->m_ConditionMode, 4u);
    EXPECT_EQ(toJump.m_ConditionConstantArray[0]->m_EventThreshold, 0.5f);

    const StateConstant& jump = *machine.m_StateConstantArray[1];
    // The tables of pairs hold an entry for each ordered pair of children, so two children need 2
    // x 2 = 4 entries. That is why index 2 is in range in the last of these tables although there
    // are only two children.
    const Blend2dDataConstant& blend2d = *GetBlendTreeConstant(jump, 0)->m_NodeArray[0]->m_Blend2dData;
    ASSERT_EQ(blend2d.m_ChildCount, 2u);
    EXPECT_EQ(blend2d.m_ChildPositionArray[0].y, 1.0f);
    EXPECT_EQ(blend2d.m_ChildPairVectorArray[1].y, -1.0f);
    EXPECT_EQ(blend2d.m_ChildPairAvgMagInvArray[2], 2.0f);
    ASSERT_EQ(blend2d.m_ChildNeighborListCount, 2u);
    EXPECT_EQ(blend2d.m_ChildNeighborListArray[1].m_NeighborArray[0], 0u);
    // The machine has two states, yet 30000 is a valid destination: transitions use numbers from
    // 30000 up for selector states, so this one leads to selector 0. A plain bounds check against
    // the state count would reject it.
    EXPECT_EQ(machine.m_AnyStateTransitionConstantArray[0]->m_DestinationState, 30000u);
    const SelectorStateConstant& selector = *machine.m_SelectorStateConstantArray[0];
    EXPECT_TRUE(selector.m_IsEntry);
    EXPECT_EQ(selector.m_FullPathID, 0x6666u);
    EXPECT_EQ(selector.m_TransitionConstantArray[0]->m_Destination, 1u);
    EXPECT_EQ(selector.m_TransitionConstantArray[0]->m_ConditionConstantArray[0]->m_EventID, 0xBEEFu);

    ASSERT_EQ(c.m_Values->m_Count, 2u);
    EXPECT_EQ(c.m_Values->m_ValueArray[1].m_Type, uint32_t(kTriggerType));
    EXPECT_EQ(c.m_DefaultValues->m_FloatValues[0], 0.5f);
    EXPECT_EQ(c.m_DefaultValues->m_BoolCount, 1u);
    EXPECT_TRUE(ValidateControllerConstant(c, kFixtureClipCount));
}

// Produces the bytes a machine of the other byte order would have stored. The tree supplies the
// width of each field, so it has to describe exactly the object that was written. The swap runs on
// a copy, which leaves the native bytes available for comparison.
dynamic_array<uint8_t> SwappedController(const TypeTree& tree, const dynamic_array<uint8_t>& bytes)
{
    dynamic_array<uint8_t> swapped(kMemSerialization);
    swapped.assign(bytes.begin(), bytes.end());
    SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size());
    return swapped;
}
} // namespace

// These defaults are also what a stored-tree read leaves in a field it cannot find in the data, so
// changing one changes how older data loads. The blending mode and the version 1 node in later
// tests depend on this.
TEST(KinevraControllerConstant, NewRecordsHoldTheirDefaults)
{
    memory::ChainedAllocator a(kMemAnimation);
    const TransitionConstant& transition = *NewRecords<TransitionConstant>(a, 1);
    EXPECT_EQ(transition.m_ExitTime, 0.9f);
    EXPECT_TRUE(transition.m_OrderedInterruption);
    EXPECT_FALSE(transition.m_HasExitTime || transition.m_HasFixedDuration || transition.m_CanTransitionToSelf);
    EXPECT_EQ(transition.m_InterruptionSource, 0);
    EXPECT_EQ(transition.m_ConditionCount, 0u);
    const BlendTreeNodeConstant& node = *NewRecords<BlendTreeNodeConstant>(a, 1);
    EXPECT_EQ(node.m_ClipID, 0xFFFFFFFFu);
    EXPECT_EQ(node.m_BlendEventID, 0xFFFFFFFFu);
    EXPECT_EQ(node.m_BlendEventYID, 0xFFFFFFFFu);
    EXPECT_EQ(node.m_BlendType, 0u);
    EXPECT_TRUE(node.m_Blend1dData.IsNull() && node.m_Blend2dData.IsNull() && node.m_BlendDirectData.IsNull());
    const StateConstant& state = *NewRecords<StateConstant>(a, 1);
    EXPECT_EQ(state.m_Speed, 1.0f);
    EXPECT_EQ(state.m_CycleOffset, 0.0f);
    EXPECT_TRUE(state.m_IKOnFeet && state.m_WriteDefaultValues);
    EXPECT_FALSE(state.m_Loop || state.m_Mirror);
    EXPECT_EQ(NewRecords<ConditionConstant>(a, 1)->m_ConditionMode, 1u);
    const LayerConstant& layer = *NewRecords<LayerConstant>(a, 1);
    EXPECT_TRUE(layer.m_IKPass);
    EXPECT_FALSE(layer.m_SyncedLayerAffectsTiming);
    EXPECT_EQ(layer.m_LayerBlendingMode, 0);
    // The OR of the three words is zero only if each word is zero, so one comparison covers the
    // whole mask.
    EXPECT_EQ(layer.m_BodyMask.words[0] | layer.m_BodyMask.words[1] | layer.m_BodyMask.words[2], 0u);
    const StateMachineConstant& machine = *NewRecords<StateMachineConstant>(a, 1);
    EXPECT_EQ(machine.m_DefaultState + machine.m_MotionSetCount + machine.m_StateCount, 0u);
    EXPECT_FALSE(NewRecords<SelectorStateConstant>(a, 1)->m_IsEntry);
    EXPECT_FALSE(NewRecords<BlendDirectDataConstant>(a, 1)->m_NormalizedBlendValues);
    const ControllerConstant& root = *NewRecords<ControllerConstant>(a, 1);
    EXPECT_TRUE(root.m_Values.IsNull() && root.m_DefaultValues.IsNull() && root.m_LayerCount == 0);
}

// Reads the same controller natively, byte-swapped, and through a stored tree in both byte orders.
// Each result must match the fixture's values and must also write back to the original bytes.
TEST(KinevraControllerConstant, RoundTripsThroughEveryBackEnd)
{
    memory::ChainedAllocator source(kMemAnimation);
    ControllerConstant* constant = MakeSampleControllerConstant(source);
    const dynamic_array<uint8_t> written = WriteStreamed(*constant, &source);
    TypeTree tree;
    GenerateTypeTree(*constant, tree, 0);
    const dynamic_array<uint8_t> swapped = SwappedController(tree, written);
    // Makes sure the swap changed something. With identical buffers the two swapped cases would
    // not be exercising swapped data at all.
    ASSERT_NE(std::memcmp(written.data(), swapped.data(), written.size()), 0);

    struct Case
    {
        const char* what;
        // The readers capture the buffers and the tree by reference, so they need std::function
        // rather than a plain function pointer, and the captured objects must outlive the table.
        std::function<bool(ControllerConstant&, memory::Allocator&)> read;
    };
    const Case cases[] = {
        {"native stream",
         [&](ControllerConstant& c, memory::Allocator& a) {
             return ReadStreamed<false>(written.data(), written.size(), c, &a);
         }},
        {"swapped stream",
         [&](ControllerConstant& c, memory::Allocator& a) {
             return ReadStreamed<true>(swapped.data(), swapped.size(), c, &a);
         }},
        {"stored tree",
         [&](ControllerConstant& c, memory::Allocator& a) {
             return ReadByStoredTree(tree, written.data(), written.size(), c, &a);
         }},
        {"stored tree, swapped",
         [&](ControllerConstant& c, memory::Allocator& a) {
             return ReadByStoredTree(tree, swapped.data(), swapped.size(), c, &a, true);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh allocator and root for each case, so nothing one reader produced can be mistaken
        // for the result of the next.
        memory::ChainedAllocator allocator(kMemAnimation);
        ControllerConstant* read = NewRecords<ControllerConstant>(allocator, 1);
        ASSERT_TRUE(c.read(*read, allocator));
        ExpectSampleController(*read);
        // Writing the result again catches differences in fields that ExpectSampleController does
        // not look at. The bytes match even though the read filled pointers that were null in the
        // source, so a null record is written just as an empty one is. The size is asserted first
        // because memcmp relies on both buffers having the same length.
        const dynamic_array<uint8_t> again = WriteStreamed(*read, &allocator);
        ASSERT_EQ(again.size(), written.size());
        EXPECT_EQ(std::memcmp(again.data(), written.data(), written.size()), 0);
    }

    // Remapping visits the fields of the whole controller and asks the functor about each object
    // reference it meets. Zero calls show that the controller holds hashes and indices but no
    // object references.
    NoControllerReferences functor;
    ReferenceRemapTransfer remap(0, &functor, true);
    remap.Transfer(*constant, "Base");
    EXPECT_EQ(functor.calls, 0);
}

// Code that uses a controller after a read may follow its single-record pointers without testing
// them for null. An array with a count of zero is different: its pointer stays null, as
// m_LayerArray shows.
TEST(KinevraControllerConstant, ReadsFillEveryPointerWithARecord)
{
    // Zero layers: the parameter records still exist, empty.
    memory::ChainedAllocator source(kMemAnimation);
    ControllerConstant* empty = NewRecords<ControllerConstant>(source, 1);
    const dynamic_array<uint8_t> bytes = WriteStreamed(*empty, &source);
    memory::ChainedAllocator allocator(kMemAnimation);
    ControllerConstant* read = NewRecords<ControllerConstant>(allocator, 1);
    ASSERT_TRUE(ReadStreamed<false>(bytes.data(), bytes.size(), *read, &allocator));
    EXPECT_EQ(read->m_LayerCount + read->m_StateMachineCount, 0u);
    EXPECT_TRUE(read->m_LayerArray.IsNull());
    // Validation rejects a controller whose default values are missing, so the read has to create
    // these records even when there is nothing to put in them.
    ASSERT_FALSE(read->m_Values.IsNull());
    ASSERT_FALSE(read->m_DefaultValues.IsNull());
    EXPECT_EQ(read->m_Values->m_Count + read->m_DefaultValues->m_FloatCount + read->m_DefaultValues->m_BoolCount, 0u);
    EXPECT_TRUE(ValidateControllerConstant(*read, 0));

    // A layer without a mask and a node with one blend data record: every record exists after the read.
    ControllerConstant* sparse = MakeSampleControllerConstant(source);
    // Only the pointer is cleared; the mask record itself stays in the source allocator. The read
    // is then expected to supply a new mask with a count of zero.
    sparse->m_LayerArray[0]->m_SkeletonMask.Set(nullptr);
    BlendTreeNodeConstant& root =
        *sparse->m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0];
    EXPECT_TRUE(root.m_Blend2dData.IsNull());
    const dynamic_array<uint8_t> sparseBytes = WriteStreamed(*sparse, &source);
    ControllerConstant* full = NewRecords<ControllerConstant>(allocator, 1);
    ASSERT_TRUE(ReadStreamed<false>(sparseBytes.data(), sparseBytes.size(), *full, &allocator));
    ASSERT_FALSE(full->m_LayerArray[0]->m_SkeletonMask.IsNull());
    EXPECT_EQ(full->m_LayerArray[0]->m_SkeletonMask->m_Count, 0u);
    // Covers both states of the fixture, because the first uses a 1D blend and the second a 2D
    // blend. Every node must have all three blend data records after the read, whatever its own
    // blend type is.
    for (uint32_t s = 0; s < 2; ++s)
    {
        const BlendTreeConstant& tree = *full->m_StateMachineArray[0]->m_StateConstantArray[s]->m_BlendTreeConstantArray[0];
        for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
        {
            const BlendTreeNodeConstant& node = *tree.m_NodeArray[n];
            EXPECT_FALSE(node.m_Blend1dData.IsNull() || node.m_Blend2dData.IsNull() || node.m_BlendDirectData.IsNull());
        }
    }
}

TEST(KinevraControllerConstant, TypeTreeNamesVersionsAndTheCastFieldName)
{
    TypeTree tree;
    BuildDefaultTree<LayerConstant>(tree);
    // The names must come in exactly this order, since it is the order of the fields in the
    // stream. The cast in front of m_LayerBlendingMode is part of the stored name, and tidying it
    // away would stop existing data from matching.
    const char* const layerFields[] = {"m_StateMachineIndex", "m_StateMachineMotionSetIndex", "m_BodyMask",
                                       "m_SkeletonMask", "m_Binding", "(int&)m_LayerBlendingMode", "m_DefaultWeight",
                                       "m_IKPass", "m_SyncedLayerAffectsTiming"};
    TypeTreeIterator child = tree.Root().Children();
    for (const char* field : layerFields)
    {
        ASSERT_FALSE(child.IsNull()) << field;
        EXPECT_STREQ(child.Name(), field);
        child = child.Next();
    }
    EXPECT_STREQ(ControllerChild(tree.Root(), "(int&)m_LayerBlendingMode").Type(), "int");
    EXPECT_STREQ(ControllerChild(ControllerChild(tree.Root(), "m_BodyMask"), "word2").Type(), "unsigned int");

    TypeTree state;
    BuildDefaultTree<StateConstant>(state);
    EXPECT_EQ(state.Root().GetNode().m_Version, 3);
    TypeTree node;
    BuildDefaultTree<BlendTreeNodeConstant>(node);
    EXPECT_EQ(node.Root().GetNode().m_Version, 2);
    // The leaf-info table belongs to older stored states only. The current layout does not write
    // it, and the conversion reads it from old data when it is there.
    EXPECT_TRUE(ControllerChild(state.Root(), "m_LeafInfoArray").IsNull());

    // Stored under the bare name, the blending mode is not found and keeps its default.
    memory::ChainedAllocator source(kMemAnimation);
    LayerConstant* layer = NewRecords<LayerConstant>(source, 1);
    layer->m_LayerBlendingMode = 1;
    layer->m_DefaultWeight = 0.5f;
    const dynamic_array<uint8_t> bytes = WriteStreamed(*layer, &source);
    TypeTree renamed;
    GenerateTypeTree(*layer, renamed, 0);
    const TypeTreeIterator mode = ControllerChild(renamed.Root(), "(int&)m_LayerBlendingMode");
    // The bytes were written before the rename and do not change; only the tree's label does. The
    // reader therefore skips the value 1 stored for the mode, which leaves the default 0, and
    // still finds the weight 0.5 in its place after it.
    renamed.SetName(mode, "m_LayerBlendingMode");
    memory::ChainedAllocator allocator(kMemAnimation);
    LayerConstant* read = NewRecords<LayerConstant>(allocator, 1);
    ASSERT_TRUE(ReadByStoredTree(renamed, bytes.data(), bytes.size(), *read, &allocator));
    EXPECT_EQ(read->m_LayerBlendingMode, 0);
    EXPECT_EQ(read->m_DefaultWeight, 0.5f);
}

namespace
{
// Stored forms of older versions, with only the fields the conversions read.
struct OldStateConstant
{
    // Uses the current type's name, so the generated tree looks like an older StateConstant and
    // not like an unrelated type.
    static const char* GetTypeString() { return "StateConstant"; }
    // A member rather than a constant, so that one object can be stored first as version 2 and
    // then as version 1.
    int version = 2;
    uint32_t indexCount = 0;
    OffsetPtr<int32_t> indices;
    uint32_t treeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeConstant>> trees;
    float cycleOffset = 0.75f;
    uint32_t leafInfoCount = 0;
    OffsetPtr<LeafInfoConstant> leafInfo;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version goes into the tree, where the reader finds it and picks the conversion.
        // Streaming and tree generation both run this one function, which keeps the byte order of
        // the fields and the tree in step.
        transfer.SetVersion(version);
        TransferArray(indices, indexCount, "m_BlendTreeConstantIndexArray", transfer);
        TransferPointerArray(trees, treeCount, "m_BlendTreeConstantArray", transfer);
        transfer.Transfer(cycleOffset, "m_CycleOffset");
        TransferArray(leafInfo, leafInfoCount, "m_LeafInfoArray", transfer);
    }
};

// A version 1 node with nothing but its threshold array. All other current fields are missing from
// the stored form and must come out at their defaults.
struct OldBlendTreeNode
{
    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    uint32_t childCount = 0;
    OffsetPtr<float> thresholds;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        TransferArray(thresholds, childCount, "m_ChildThresholdArray", transfer);
    }
};

// Writes an old-form object, generates the tree from that same object, and reads the bytes into
// the current type through the tree. The stored and current types differ on purpose, so fields are
// matched by name and conversions follow the stored version. Records made for the result come from
// the second allocator, separate from those of the source.
template <typename Stored, typename Current>
bool ReadAsStored(Stored& stored, memory::Allocator& source, Current& out, memory::Allocator& allocator)
{
    const dynamic_array<uint8_t> bytes = WriteStreamed(stored, &source);
    TypeTree tree;
    GenerateTypeTree(stored, tree, 0);
    return ReadByStoredTree(tree, bytes.data(), bytes.size(), out, &allocator);
}
} // namespace

TEST(KinevraControllerConstant, OlderStoredVersionsAreConverted)
{
    memory::ChainedAllocator source(kMemAnimation);
    memory::ChainedAllocator allocator(kMemAnimation);

    // Version 2: clip identifiers become indices through the leaf-info table.
    OldStateConstant old;
    // Three indices but only one tree and two leaf-info entries. The counts differ, so a
    // conversion that took the wrong one would show up in the index count checked below.
    NewArray<int32_t>(old.indices, old.indexCount, {0, -1, 0}, source);
    BlendTreeConstant* tree = NewPointerArray(old.trees, old.treeCount, 1, source);
    BlendTreeNodeConstant* nodes = NewPointerArray(tree->m_NodeArray, tree->m_NodeCount, 3, source);
    nodes[0].m_ClipID = 9;
    nodes[1].m_ClipID = 5;
    nodes[2].m_ClipID = 7;
    LeafInfoConstant* entries = NewRecords<LeafInfoConstant>(source, 2);
    // Set stores only the pointer, so the count has to be filled in by hand, unlike with the array
    // helpers that take the count as an argument.
    old.leafInfo.Set(entries);
    old.leafInfoCount = 2;
    // A clip's index is the entry's offset plus the identifier's position in its ID array.
    // Identifier 9 is at position 1 here, giving 10 + 1 = 11. Identifier 7 is at position 0 here
    // but also at position 2 of the next entry, giving 20 + 2 = 22. Identifier 5 is in neither
    // entry and stays 5.
    entries[0].m_IndexOffset = 10;
    NewArray<uint32_t>(entries[0].m_IDArray, entries[0].m_Count, {7, 9}, source);
    // A later entry with the same identifier wins.
    entries[1].m_IndexOffset = 20;
    NewArray<uint32_t>(entries[1].m_IDArray, entries[1].m_Count, {3, 4, 7}, source);
    StateConstant* state = NewRecords<StateConstant>(allocator, 1);
    ASSERT_TRUE(ReadAsStored(old, source, *state, allocator));
    const BlendTreeConstant& read = *state->m_BlendTreeConstantArray[0];
    EXPECT_EQ(read.m_NodeArray[0]->m_ClipID, 11u);
    EXPECT_EQ(read.m_NodeArray[1]->m_ClipID, 5u);
    EXPECT_EQ(read.m_NodeArray[2]->m_ClipID, 22u);
    // The index array keeps the count stored for it, not the table's.
    ASSERT_EQ(state->m_BlendTreeIndexCount, 3u);
    EXPECT_EQ(state->m_BlendTreeConstantIndexArray[1], -1);
    EXPECT_EQ(state->m_CycleOffset, 0.75f);

    // Version 1 had no cycle offset.
    old.version = 1;
    StateConstant* first = NewRecords<StateConstant>(allocator, 1);
    ASSERT_TRUE(ReadAsStored(old, source, *first, allocator));
    // The stored object still carries 0.75, so the zero shows that the conversion sets the offset
    // by version rather than keeping what it finds. The clip lookup applies to version 1 too, and
    // node 0 again becomes 11.
    EXPECT_EQ(first->m_CycleOffset, 0.0f);
    EXPECT_EQ(first->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ClipID, 11u);

    // Nodes of version 1 held their thresholds themselves.
    OldBlendTreeNode oldNode;
    NewArray<float>(oldNode.thresholds, oldNode.childCount, {0.0f, 0.5f, 1.0f}, source);
    BlendTreeNodeConstant* node = NewRecords<BlendTreeNodeConstant>(allocator, 1);
    ASSERT_TRUE(ReadAsStored(oldNode, source, *node, allocator));
    // The conversion has to create the 1D record and move the stored thresholds into it. The count
    // of three goes along with them.
    ASSERT_FALSE(node->m_Blend1dData.IsNull());
    ASSERT_EQ(node->m_Blend1dData->m_ChildCount, 3u);
    EXPECT_EQ(node->m_Blend1dData->m_ChildThresholdArray[1], 0.5f);
    EXPECT_EQ(node->m_ClipID, kNoClip);
}

// A corrupt count must be measured against the bytes that remain before memory is requested for
// it. The failed read alone would not prove that, so the sizes of the requests are checked as
// well.
TEST(KinevraControllerConstant, StoredCountsPastTheDataFailTheReadUnallocated)
{
    memory::ChainedAllocator source(kMemAnimation);
    ControllerConstant* constant = MakeSampleControllerConstant(source);
    const dynamic_array<uint8_t> written = WriteStreamed(*constant, &source);
    // Offsets of counts in the stream: the layer count first, then the first layer's fields.
    struct Case
    {
        const char* what;
        size_t offset;
    };
    // The skeleton mask's count follows the layer count (4 bytes), the two state machine indices
    // (4 + 4) and the three words of the body mask (12): 4 + 8 + 12 = 24. Adding or moving a field
    // ahead of the mask shifts this offset.
    const Case cases[] = {{"layer count", 0}, {"skeleton mask count", 24}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (bool swap : {false, true})
        {
            dynamic_array<uint8_t> bytes(kMemSerialization);
            bytes.assign(written.begin(), written.end());
            // 0x08000000 is 134,217,728 elements, which is at least 128 MB even at one byte each
            // and far more than the sample's stream can hold.
            uint32_t huge = 0x08000000u;
            if (swap)
                huge = __builtin_bswap32(huge);
            std::memcpy(bytes.data() + c.offset, &huge, 4);
            CountingAllocator allocator;
            // The root lives on the stack, so the allocator's list contains only what the read
            // itself asked for.
            ControllerConstant read;
            const bool ok = swap ? ReadStreamed<true>(bytes.data(), bytes.size(), read, &allocator)
                                 : ReadStreamed<false>(bytes.data(), bytes.size(), read, &allocator);
            EXPECT_FALSE(ok);
            // Small requests are allowed, since records in memory can be larger than their stored
            // form. The limit of eight times the stream size leaves room for that but stays far
            // below what the damaged count would need.
            for (const CountingAllocator::Request& request : allocator.requests)
                EXPECT_LT(request.size, bytes.size() * 8);
        }
    }
}

// Each case breaks one rule in an otherwise valid controller, mostly with the first value that is
// out of range. A new rule in the validator needs a new entry here.
TEST(KinevraControllerConstant, ValidationRejectsIndicesPastTheirArrays)
{
    struct Case
    {
        const char* what;
        // The lambdas capture nothing and so convert to a plain function pointer. Each one edits
        // the controller in place.
        void (*damage)(ControllerConstant&);
    };
    const Case cases[] = {
        {"layer's state machine", [](ControllerConstant& c) { c.m_LayerArray[0]->m_StateMachineIndex = 1; }},
        {"layer's motion set", [](ControllerConstant& c) { c.m_LayerArray[0]->m_StateMachineMotionSetIndex = 1; }},
        {"default state", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_DefaultState = 2; }},
        {"transition destination",
         [](ControllerConstant& c) {
             c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_DestinationState = 2;
         }},
        {"any-state selector",
         [](ControllerConstant& c) {
             // 30000 names selector 0 and passes in the undamaged sample; 30001 would be selector
             // 1, which the machine does not have.
             c.m_StateMachineArray[0]->m_AnyStateTransitionConstantArray[0]->m_DestinationState = 30001;
         }},
        {"selector destination",
         [](ControllerConstant& c) {
             c.m_StateMachineArray[0]->m_SelectorStateConstantArray[0]->m_TransitionConstantArray[0]->m_Destination = 5;
         }},
        {"motion set's tree",
         [](ControllerConstant& c) {
             c.m_StateMachineArray[0]->m_StateConstantArray[1]->m_BlendTreeConstantIndexArray[0] = 1;
         }},
        {"child before its parent",
         [](ControllerConstant& c) {
             BlendTreeConstant& tree = *c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0];
             // Index 0 is within the node array, but it makes the root its own child. Children
             // must come after their parent, so that following indices always moves forward and
             // cannot loop.
             tree.m_NodeArray[0]->m_ChildIndices[0] = 0;
         }},
        {"child past the nodes",
         [](ControllerConstant& c) {
             BlendTreeConstant& tree = *c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0];
             tree.m_NodeArray[0]->m_ChildIndices[1] = 3;
         }},
        {"thresholds short of the children",
         [](ControllerConstant& c) {
             BlendTreeConstant& tree = *c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0];
             // The root still has two children, and now only one threshold is counted for them.
             // The two counts are stored separately and have to agree.
             tree.m_NodeArray[0]->m_Blend1dData->m_ChildCount = 1;
         }},
        {"leaf clip",
         [](ControllerConstant& c) {
             BlendTreeConstant& tree = *c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0];
             tree.m_NodeArray[2]->m_ClipID = kFixtureClipCount;
         }},
        {"pair table not the square",
         [](ControllerConstant& c) {
             BlendTreeConstant& tree = *c.m_StateMachineArray[0]->m_StateConstantArray[1]->m_BlendTreeConstantArray[0];
             // Two children need four pair vectors, so a count equal to the number of children is
             // still wrong.
             tree.m_NodeArray[0]->m_Blend2dData->m_ChildPairVectorCount = 2;
         }},
        {"positions short of the children",
         [](ControllerConstant& c) {
             BlendTreeConstant& tree = *c.m_StateMachineArray[0]->m_StateConstantArray[1]->m_BlendTreeConstantArray[0];
             tree.m_NodeArray[0]->m_Blend2dData->m_ChildCount = 1;
         }},
        {"neighbour past the children",
         [](ControllerConstant& c) {
             BlendTreeConstant& tree = *c.m_StateMachineArray[0]->m_StateConstantArray[1]->m_BlendTreeConstantArray[0];
             // Neighbours are child numbers within the blend, so with two children only 0 and 1
             // are valid.
             tree.m_NodeArray[0]->m_Blend2dData->m_ChildNeighborListArray[0].m_NeighborArray[0] = 2;
         }},
        {"unknown blend type",
         [](ControllerConstant& c) {
             BlendTreeConstant& tree = *c.m_StateMachineArray[0]->m_StateConstantArray[1]->m_BlendTreeConstantArray[0];
             tree.m_NodeArray[0]->m_BlendType = 5;
         }},
        {"parameter slot", [](ControllerConstant& c) { c.m_Values->m_ValueArray[1].m_Index = 1; }},
        {"missing defaults", [](ControllerConstant& c) { c.m_DefaultValues.Set(nullptr); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        memory::ChainedAllocator allocator(kMemAnimation);
        ControllerConstant* constant = MakeSampleControllerConstant(allocator);
        // Validating before the damage shows that the rejection that follows comes from the damage
        // and not from the sample itself.
        ASSERT_TRUE(ValidateControllerConstant(*constant, kFixtureClipCount));
        c.damage(*constant);
        EXPECT_FALSE(ValidateControllerConstant(*constant, kFixtureClipCount));
    }
}

// Records refer to each other by offsets and not by absolute addresses, so a controller built in
// one block can be copied or loaded elsewhere as plain bytes. This holds only if the whole block
// moves together, because each offset must still span the same distance.
TEST(KinevraControllerConstant, AByteCopyOfTheBlobResolvesToItself)
{
    alignas(16) static uint8_t block[8192];
    // Has the same size and alignment as the first block, so each record in the copy is aligned as
    // its original was.
    alignas(16) static uint8_t copy[8192];
    memory::InPlaceAllocator inPlace(block, sizeof(block));
    ControllerConstant* constant = MakeSampleControllerConstant(inPlace);
    ASSERT_NE(constant, nullptr);
    std::memcpy(copy, block, sizeof(block));
    // The root need not be at the start of the block, so its distance from the start is applied to
    // the copy: a root at block + 16 would be found at copy + 16.
    const ControllerConstant& moved =
        *reinterpret_cast<const ControllerConstant*>(copy + (reinterpret_cast<uint8_t*>(constant) - block));
    // Clears the original before the check. A pointer that still led into the first block would
    // now find zeros, and the comparison would fail instead of passing by accident.
    std::memset(block, 0, sizeof(block));
    ExpectSampleController(moved);
}

TEST(KinevraControllerConstant, OldFieldNamesAreAccepted)
{
    // The renames have to be registered before the stored-tree read, which relies on them to match
    // the old names to the current fields.
    RegisterControllerConstantRenames();
    memory::ChainedAllocator source(kMemAnimation);
    ControllerConstant* constant = MakeSampleControllerConstant(source);
    const dynamic_array<uint8_t> data = WriteStreamed(*constant, &source);
    TypeTree tree;
    GenerateTypeTree(*constant, tree, 0);
    tree.SetName(ControllerChild(tree.Root(), "m_LayerArray"), "m_HumanLayerArray");
    // Each "Array.data" steps to the element of an array, and the second "data" to the record its
    // pointer refers to. The tree describes the element type once, so renaming m_PathID there
    // applies to both states.
    const TypeTreeIterator state = tree.Root().FindPath("m_StateMachineArray.Array.data.data.m_StateConstantArray.Array.data.data");
    ASSERT_FALSE(state.IsNull());
    tree.SetName(ControllerChild(state, "m_PathID"), "m_ID");
    memory::ChainedAllocator allocator(kMemAnimation);
    ControllerConstant* read = NewRecords<ControllerConstant>(allocator, 1);
    ASSERT_TRUE(ReadByStoredTree(tree, data.data(), data.size(), *read, &allocator));
    ExpectSampleController(*read);
    // ExpectSampleController does not look at m_PathID, so the renamed field needs a check of its
    // own.
    EXPECT_EQ(read->m_StateMachineArray[0]->m_StateConstantArray[0]->m_PathID, 0x2222u);
}
