/*
 * Feeds JSON controller descriptions through the parser and the writer, opens the resulting bytes
 * as a serialized file and checks the controller read back from them. ReadController is the shared
 * path: it wraps one controller in an objects list, registers the types, parses, writes, reads and
 * hands back the object or null. One test walks a full controller and compares its constant field
 * by field, one expects each faulty description to be refused with a telling message, and one
 * covers empty states that only have a length. Names are compared as CRC-32 hashes because the
 * constant stores them that way.
 */
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Tools/DataWriter/DataDescription.h"
#include "Tools/DataWriter/Tests/DataWriterTestTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace kinevra;

namespace
{
// Hashes the characters without the terminating zero. The tests rebuild the expected IDs with it
// from full texts such as "Base Layer.Locomotion", so a change in how the builder joins layer and
// state names shows up as a different hash.
uint32_t NameHash(const char* text)
{
    return ComputeCRC32(text, std::strlen(text));
}

// The controller of the description, read back as the player reads it; null when it is not written.
AnimatorController* ReadController(const std::string& controller, std::string& error)
{
    // The controller text is pasted in unquoted, so it has to be a complete JSON object. The local
    // identifier 7 is the one ReadObject asks for below; the two have to change together.
    const std::string json = "{\"objects\": [{\"localIdentifier\": 7, \"classID\": 91, \"className\": "
                             "\"AnimatorController\", \"animatorController\": " +
                             controller + "}]}";
    // The registry has to be filled before writing and reading, since the object below is created
    // from its class's type record.
    RegisterDataWriterTestTypes();
    DataDescription description;
    // Only a parse failure fills the caller's error here. The write below is called without an
    // error text, so a null result with an empty error points to the write, the open or the read.
    if (!ParseDataDescription(json, description, error))
        return nullptr;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    if (!WriteDataDescription(description, bytes))
        return nullptr;
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
    AnimatorController* read = nullptr;
    if (file->OpenWithCacher(cacher, nullptr, 0, 0, -1) == kSerializedFileOpenSucceeded)
    {
        read = static_cast<AnimatorController*>(
            Object::CreateObjectOfType(AnimatorController::GetClassTypeRecord(), 0, kMemBaseObject));
        bool found = false;
        // Both the return value and the found flag are needed for success. If either is missing,
        // the half-read controller is destroyed here, so a caller gets a completely read object or
        // null.
        if (!file->ReadObject(7, 0, false, nullptr, &found, *read) || !found)
        {
            Object::DestroyAndFree(read);
            read = nullptr;
        }
    }
    // The file is released on the failed and the successful path alike, and before the controller
    // is used. The returned object belongs to the caller, who ends it with DestroyAndFree.
    file->Release();
    return read;
}

// Each entry is here for a check below: a nested tree of two types, a direct tree, clips used more
// than once, one transition with a trigger and one with an exit time, two behaviours on one state
// and parameters of all four types in mixed order. Reordering the states, parameters or clips
// shifts the indices the test expects.
const char kWalker[] = R"({"name": "Walker",
  "parameters": [{"name": "Speed", "type": "float", "default": 0.5}, {"name": "Wave", "type": "trigger"},
                 {"name": "Steps", "type": "int", "default": 3}, {"name": "Grounded", "type": "bool", "default": true},
                 {"name": "Turn", "type": "float"}],
  "layers": [{"name": "Base Layer", "defaultState": "Locomotion", "states": [
    {"name": "Locomotion", "speedParameter": "Speed", "loop": true,
     "tree": {"type": "1D", "parameter": "Speed", "children": [
       {"clip": {"fileID": 0, "pathID": 10}, "length": 2, "threshold": 0},
       {"threshold": 1, "tree": {"type": "simpleDirectional", "parameter": "Speed", "parameterY": "Turn",
        "children": [{"clip": {"fileID": 0, "pathID": 11}, "length": 1, "position": [0, 1]},
                     {"clip": {"fileID": 0, "pathID": 12}, "length": 0.6, "position": [1, 0]}]}}]},
     "transitions": [{"to": "Wave", "duration": 0.2, "conditions": [{"mode": "if", "parameter": "Wave"}]},
                     {"to": "Wave", "hasExitTime": true, "exitTime": 2.0, "duration": 0.2}],
     "behaviours": [{"fileID": 0, "pathID": 40}, {"fileID": 0, "pathID": 41}]},
    {"name": "Wave", "clip": {"fileID": 0, "pathID": 10}, "length": 1.5,
     "transitions": [{"to": "Locomotion", "hasExitTime": true, "exitTime": 0.9, "duration": 0.25,
                      "offset": 0.1, "interruption": 2, "orderedInterruption": false}]},
    {"name": "Mix", "tree": {"type": "direct", "normalized": true, "children": [
       {"clip": {"fileID": 0, "pathID": 11}, "parameter": "Speed"},
       {"clip": {"fileID": 0, "pathID": 12}, "parameter": "Turn"}]}}],
   "anyStateTransitions": [{"to": "Mix", "conditions": [{"mode": "greater", "parameter": "Steps", "threshold": 2}]}]}]})";

// The walker's whole controller: hashes and their names, the trees in node order, transitions with their
// defaults, parameters with their defaults in typed slots, clips each once, behaviours by state.
TEST(AnimatorControllerBuilderTest, TheDescriptionBecomesTheControllerConstant)
{
    // Kept outside ReadController so that the assertion below can print the parser's reason when
    // no controller comes back.
    std::string error;
    AnimatorController* controller = ReadController(kWalker, error);
    ASSERT_NE(controller, nullptr) << error;
    const ControllerConstant* constant = controller->GetControllerConstant();
    ASSERT_NE(constant, nullptr) << "the built constant validates";
    EXPECT_GT(controller->GetControllerSize(), 0u);
    ASSERT_EQ(constant->m_LayerCount, 1u);
    EXPECT_EQ(constant->m_LayerArray[0]->m_Binding, NameHash("Base Layer"));
    EXPECT_EQ(constant->m_LayerArray[0]->m_DefaultWeight, 1.0f);
    const StateMachineConstant& machine = *constant->m_StateMachineArray[0];
    ASSERT_EQ(machine.m_StateCount, 3u);
    // "defaultState" names Locomotion, the first state of the list, so the stored index is 0.
    // Destination states further down are indices into the same list.
    EXPECT_EQ(machine.m_DefaultState, 0u);
    EXPECT_EQ(machine.m_MotionSetCount, 1u);

    const StateConstant& locomotion = *machine.m_StateConstantArray[0];
    EXPECT_EQ(locomotion.m_NameID, NameHash("Locomotion"));
    // The path is the layer's name, a dot and the state's name. With no sub state machine in
    // between, the path and the full path are the same text and so the same hash.
    EXPECT_EQ(locomotion.m_PathID, NameHash("Base Layer.Locomotion"));
    EXPECT_EQ(locomotion.m_FullPathID, NameHash("Base Layer.Locomotion"));
    EXPECT_EQ(locomotion.m_SpeedParamID, NameHash("Speed"));
    EXPECT_TRUE(locomotion.m_Loop);
    EXPECT_EQ(controller->NameFromHash(locomotion.m_PathID), "Base Layer.Locomotion");
    const BlendTreeConstant* tree = GetBlendTreeConstant(locomotion, 0);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->m_NodeCount, 5u);
    // Breadth first: the root, its two children, then the directional node's two leaves.
    const BlendTreeNodeConstant& root = *tree->m_NodeArray[0];
    EXPECT_EQ(root.m_BlendType, kBlendSimple1D);
    EXPECT_EQ(root.m_BlendEventID, NameHash("Speed"));
    ASSERT_EQ(root.m_ChildCount, 2u);
    // Child indices point into the tree's flat node array. The root's children are node 1, the
    // leaf for clip 10, and node 2, the directional tree, whose own children follow as nodes 3 and
    // 4.
    EXPECT_EQ(root.m_ChildIndices[0], 1u);
    EXPECT_EQ(root.m_ChildIndices[1], 2u);
    EXPECT_EQ(root.m_Blend1dData->m_ChildThresholdArray[1], 1.0f);
    const BlendTreeNodeConstant& directional = *tree->m_NodeArray[2];
    EXPECT_EQ(directional.m_BlendType, kBlendSimpleDirectional2D);
    EXPECT_EQ(directional.m_BlendEventYID, NameHash("Turn"));
    EXPECT_EQ(directional.m_ChildIndices[0], 3u);
    EXPECT_EQ(directional.m_Blend2dData->m_ChildPositionArray[1], Vector2f(1, 0));
    // Clip IDs are positions in the controller's clip list, numbered by first use: path ID 10
    // becomes 0, 11 becomes 1 and 12 becomes 2. Node 1 therefore holds 0, and nodes 3 and 4 hold 1
    // and 2.
    EXPECT_EQ(tree->m_NodeArray[1]->m_ClipID, 0u);
    // A leaf's m_Duration scales its clip's speed: the described length is the clip's own, not a scale.
    for (uint32_t n : {1u, 3u, 4u})
        EXPECT_EQ(tree->m_NodeArray[n]->m_Duration, 1.0f) << n;
    EXPECT_EQ(tree->m_NodeArray[3]->m_ClipID, 1u);
    EXPECT_EQ(tree->m_NodeArray[4]->m_ClipID, 2u);
    // The wave plays clip 10 again: the list names each clip once.
    const StateConstant& wave = *machine.m_StateConstantArray[1];
    EXPECT_EQ(GetBlendTreeConstant(wave, 0)->m_NodeArray[0]->m_ClipID, 0u);
    EXPECT_EQ(GetBlendTreeConstant(wave, 0)->m_NodeArray[0]->m_Duration, 1.0f) << "the clip plays at its pace";
    // The description uses clips six times, two in the nested tree's leaves, one at the root, one
    // in Wave and two in Mix, but names only three different ones.
    EXPECT_EQ(controller->GetClipReferences().size(), 3u);
    const BlendTreeNodeConstant& direct =
        *GetBlendTreeConstant(*machine.m_StateConstantArray[2], 0)->m_NodeArray[0];
    EXPECT_EQ(direct.m_BlendType, kBlendDirect);
    EXPECT_TRUE(direct.m_BlendDirectData->m_NormalizedBlendValues);
    EXPECT_EQ(direct.m_BlendDirectData->m_ChildBlendEventIDArray[1], NameHash("Turn"));

    ASSERT_EQ(locomotion.m_TransitionCount, 2u);
    // This transition leaves out the exit time and the interruption order, so the values checked
    // here are the builder's defaults: no exit time in use, 0.9 stored all the same, and ordered
    // interruption on.
    const TransitionConstant& onTrigger = *locomotion.m_TransitionConstantArray[0];
    EXPECT_EQ(onTrigger.m_DestinationState, 1u);
    EXPECT_FALSE(onTrigger.m_HasExitTime);
    EXPECT_EQ(onTrigger.m_ExitTime, 0.9f);
    EXPECT_EQ(onTrigger.m_TransitionDuration, 0.2f);
    EXPECT_TRUE(onTrigger.m_OrderedInterruption);
    ASSERT_EQ(onTrigger.m_ConditionCount, 1u);
    EXPECT_EQ(onTrigger.m_ConditionConstantArray[0]->m_ConditionMode, 1u);
    EXPECT_EQ(onTrigger.m_ConditionConstantArray[0]->m_EventID, NameHash("Wave"));
    const TransitionConstant& timed = *locomotion.m_TransitionConstantArray[1];
    EXPECT_TRUE(timed.m_HasExitTime);
    // An exit time above 1 is stored as described, not wrapped or clamped to one pass of the
    // state.
    EXPECT_EQ(timed.m_ExitTime, 2.0f);
    EXPECT_EQ(timed.m_ConditionCount, 0u);
    const TransitionConstant& back = *wave.m_TransitionConstantArray[0];
    EXPECT_EQ(back.m_DestinationState, 0u);
    EXPECT_EQ(back.m_TransitionOffset, 0.1f);
    EXPECT_EQ(back.m_InterruptionSource, 2);
    EXPECT_FALSE(back.m_OrderedInterruption);
    // A transition's full path joins the full paths of both states with " -> ", each with the
    // layer's name in front.
    EXPECT_EQ(back.m_FullPathID, NameHash("Base Layer.Wave -> Base Layer.Locomotion"));
    ASSERT_EQ(machine.m_AnyStateTransitionCount, 1u);
    // The any-state transitions are kept by the state machine, not by a state. The mode "greater"
    // is stored as 3, where "if" above is stored as 1.
    const ConditionConstant& greater =
        *machine.m_AnyStateTransitionConstantArray[0]->m_ConditionConstantArray[0];
    EXPECT_EQ(greater.m_ConditionMode, 3u);
    EXPECT_EQ(greater.m_EventThreshold, 2.0f);

    // Each parameter has an entry in m_Values, and its default sits in the array of its type. The
    // five split into two floats (Speed, Turn), one int (Steps) and two booleans (Wave, Grounded).
    const ValueArray& defaults = *constant->m_DefaultValues;
    ASSERT_EQ(constant->m_Values->m_Count, 5u);
    ASSERT_EQ(defaults.m_FloatCount, 2u);
    EXPECT_EQ(defaults.m_FloatValues[0], 0.5f);
    ASSERT_EQ(defaults.m_IntCount, 1u);
    EXPECT_EQ(defaults.m_IntValues[0], 3);
    // The trigger takes the first boolean slot, "Grounded" the second.
    ASSERT_EQ(defaults.m_BoolCount, 2u);
    // Entry 3 is Grounded, the fourth parameter described. Its index counts within the booleans
    // only, so it is 1 and not 3.
    EXPECT_EQ(constant->m_Values->m_ValueArray[3].m_Index, 1u);
    EXPECT_TRUE(defaults.m_BoolValues[1]);

    // Only Locomotion lists behaviours, so there is one range, keyed by the state's full path hash
    // and the layer index, and it covers both references.
    const StateMachineBehaviourVectorDescription& ranges = controller->GetBehaviourRanges();
    ASSERT_EQ(ranges.m_StateMachineBehaviourRanges.size(), 1u);
    EXPECT_EQ(ranges.m_StateMachineBehaviourRanges[0].first.m_StateID, locomotion.m_FullPathID);
    EXPECT_EQ(ranges.m_StateMachineBehaviourRanges[0].first.m_LayerIndex, 0);
    EXPECT_EQ(ranges.m_StateMachineBehaviourRanges[0].second.m_Count, 2u);
    EXPECT_EQ(controller->GetBehaviourReferences().size(), 2u);

    // The descriptions the controller derives from its constant: names and the trigger transition.
    ASSERT_EQ(controller->GetStates().size(), 3u);
    EXPECT_EQ(controller->GetStates()[1].name, "Wave");
    // Four transitions are described in total, but this list holds just the one whose condition
    // names a trigger.
    ASSERT_EQ(controller->GetTransitions().size(), 1u);
    EXPECT_EQ(controller->GetTransitions()[0].trigger, "Wave");
    Object::DestroyAndFree(controller);
}

// Each case breaks one rule of the description and gives a part of the message that has to name
// it. ReadController returns null for all of them.
TEST(AnimatorControllerBuilderTest, MistakesInTheDescriptionAreNamed)
{
    struct Case
    {
        const char* description;
        const char* error;
    };
    const Case cases[] = {
        {R"({"layers": [{"name": "L", "states": [{"name": "A", "speedParameter": "Nope"}]}]})",
         "\"Nope\" is not one of the controller's parameters"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "B"}]}]}]})",
         "goes to \"B\", not one of its states"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A"}, {"name": "A"}]}]})",
         "need names of their own"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A", "tree": {"type": "2D", "children": [{}]}}]}]})",
         "is 1D, simpleDirectional or direct"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A", "tree": {"type": "1D", "children": []}}]}]})",
         "a blend tree needs children"},
        {R"({"parameters": [{"name": "P", "type": "trigger"}], "layers": [{"name": "L", "states": [{"name": "A",
             "transitions": [{"to": "A", "conditions": [{"mode": "when", "parameter": "P"}]}]}]}]})",
         "a condition's \"mode\""},
        {R"({"parameters": [{"name": "P", "type": "vector"}]})", "a type of float, int, bool or trigger"},
        {R"({"layers": [{"name": "L", "defaultState": "Z", "states": [{"name": "A"}]}]})",
         "the default state \"Z\""},
    };
    for (const Case& c : cases)
    {
        std::string error;
        AnimatorController* controller = ReadController(c.description, error);
        EXPECT_EQ(controller, nullptr) << c.description;
        // The expected text may stand anywhere in the message, so wording around it can change
        // without touching the table.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        Object::DestroyAndFree(controller);
    }
}
} // namespace

namespace
{
// Empty states last their length through their speed; one without transitions of its own returns to the
// default state at its end, the default state and a state with transitions do not.
TEST(AnimatorControllerBuilderTest, TimedEmptyStatesLastTheirLengthAndReturnToTheDefault)
{
    std::string error;
    // The stored speed is the described speed divided by the length: Idle gives 1 / 1 = 1, Attack
    // 1 / 0.5 = 2 and Hold 2 / 2 = 1. Attack is the one state here that is neither the default nor
    // has a transition, so it alone gets one added.
    AnimatorController* controller = ReadController(R"({"name": "Beast",
      "parameters": [{"name": "Attack", "type": "trigger"}],
      "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [
        {"name": "Idle", "length": 1.0, "transitions": [{"to": "Attack", "conditions": [{"mode": "if", "parameter": "Attack"}]}]},
        {"name": "Attack", "length": 0.5},
        {"name": "Hold", "length": 2.0, "speed": 2, "transitions": [{"to": "Idle"}]}]}]})",
                                                    error);
    ASSERT_NE(controller, nullptr) << error;
    const StateMachineConstant& machine = *controller->GetControllerConstant()->m_StateMachineArray[0];
    const StateConstant& idle = *machine.m_StateConstantArray[0];
    const StateConstant& attack = *machine.m_StateConstantArray[1];
    const StateConstant& hold = *machine.m_StateConstantArray[2];
    EXPECT_FLOAT_EQ(idle.m_Speed, 1.0f);
    EXPECT_FLOAT_EQ(attack.m_Speed, 2.0f) << "half a second";
    EXPECT_FLOAT_EQ(hold.m_Speed, 1.0f) << "speed 2 over two seconds";
    EXPECT_EQ(idle.m_TransitionCount, 1u);
    // This transition is not in the description. It leads to state 0 at exit time 1, the end of
    // one pass, with no condition and no blend, and it carries a full path like a described one.
    ASSERT_EQ(attack.m_TransitionCount, 1u);
    const TransitionConstant& back = *attack.m_TransitionConstantArray[0];
    EXPECT_EQ(back.m_DestinationState, 0u);
    EXPECT_TRUE(back.m_HasExitTime);
    EXPECT_FLOAT_EQ(back.m_ExitTime, 1.0f);
    EXPECT_EQ(back.m_ConditionCount, 0u);
    EXPECT_FLOAT_EQ(back.m_TransitionDuration, 0.0f);
    EXPECT_EQ(back.m_FullPathID, NameHash("Base Layer.Attack -> Base Layer.Idle"));
    EXPECT_EQ(hold.m_TransitionCount, 1u) << "its own transition only";
    Object::DestroyAndFree(controller);
}
} // namespace
