/*
 * Turns a JSON description into an AnimatorController and stores it in a DescribedObject. The
 * parameters are parsed first, because blend trees, states and conditions look their names up in
 * the shared BuildContext; then each layer builds its states with their trees and transitions. On
 * the way the context gathers hashed names, the clip list and the first error, while Behaviours
 * and JsonReferences gather what the states refer to. The controller receives these lists only
 * after the last layer has succeeded, since the records hold indices into them.
 */
#include "Tools/DataWriter/AnimatorControllerBuilder.h"

#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Tools/DataWriter/BuiltObject.h"
#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/JsonRecordReader.h"
#include "Tools/DataWriter/MeasuringAllocator.h"

#include <cstring>
#include <map>
#include <utility>
#include <vector>

using namespace kinevra;
using Json = rapidjson::Value;

namespace
{
// The default state of a layer that has no states, where index 0 would point at nothing.
constexpr uint32_t kNoState = 0xFFFFFFFFu;

// A parameter's type code and its slot among the values of that type, not its position in the
// description.
struct ParameterInfo
{
    uint32_t type;
    uint32_t index;
};

// What the whole description shares while it is built: the allocator of the constant, the names it
// hashed, the clips it named and the parameters by name.
struct BuildContext
{
    // The measuring allocator of the controller: its total is passed on as the constant's size, so
    // every record has to come from here.
    memory::Allocator& allocator;
    StringTable names;
    // Pairs of fileID and pathID. A leaf stores a position in this list as its clip ID, so entries
    // may be appended but not reordered or removed.
    std::vector<std::pair<int32_t, int64_t>> clips;
    std::map<std::string, ParameterInfo> parameters;
    // Empty until something fails; it then keeps the first message.
    std::string error;

    // Hashing also records the text, so a hash that is written without going through here would
    // have no name in the controller's string table.
    uint32_t Hash(const std::string& text)
    {
        const uint32_t hash = ComputeCRC32(text.data(), text.size());
        names.emplace(hash, core::string(text.c_str()));
        return hash;
    }
    // The result is false in every case, so that a caller can record the reason and leave in one
    // statement.
    bool Fail(const std::string& message)
    {
        if (error.empty())
            error = message;
        return false;
    }
};

// Makes the two-level layout the constants use: an array of n offset pointers, and one block of n
// records that they point into. The records are returned so that the caller can index them
// directly. For n of zero the data pointer stays unset and the result is null, so null means a
// failure only when n is above zero.
template <typename T>
T* NewPointerArray(OffsetPtr<OffsetPtr<T>>& data, uint32_t& count, size_t n, memory::Allocator& allocator)
{
    // The count is set before anything is allocated, so it already equals n when an allocation
    // fails.
    count = static_cast<uint32_t>(n);
    if (n == 0)
        return nullptr;
    OffsetPtr<T>* pointers = NewRecords<OffsetPtr<T>>(allocator, n);
    T* records = NewRecords<T>(allocator, n);
    if (pointers == nullptr || records == nullptr)
        return nullptr;
    data.Set(pointers);
    // Pointer i leads to record i, so the order of the description is kept in both arrays.
    for (size_t i = 0; i < n; ++i)
        pointers[i].Set(records + i);
    return records;
}

// A missing member and one of the wrong type both give the fallback, without an error. The object
// must be a JSON object, which callers check first.
float Number(const Json& object, const char* name, float fallback)
{
    return object.HasMember(name) && object[name].IsNumber() ? object[name].GetFloat() : fallback;
}

// Takes only true or false: a 1 in the description is not a flag and gives the fallback.
bool Flag(const Json& object, const char* name, bool fallback)
{
    return object.HasMember(name) && object[name].IsBool() ? object[name].GetBool() : fallback;
}

// An empty result covers a missing member, one that is not a string and an empty string alike;
// callers treat all three as "not given".
std::string Text(const Json& object, const char* name)
{
    return object.HasMember(name) && object[name].IsString() ? object[name].GetString() : std::string();
}

// The pointer leads into the description itself, so it holds only as long as that document lives
// unchanged. Null means that there is no such list, which is different from an empty one.
const Json* Array(const Json& object, const char* name)
{
    return object.HasMember(name) && object[name].IsArray() ? &object[name] : nullptr;
}

// The hash of a named parameter, or 0 for none; an unknown name fails the build.
bool ParameterHash(BuildContext& state, const Json& object, const char* member, uint32_t& hash)
{
    // Cleared first, so that a member that is absent or empty succeeds with 0.
    hash = 0;
    const std::string name = Text(object, member);
    if (name.empty())
        return true;
    // The map is filled by ParseParameters, which therefore has to run before anything that names
    // a parameter.
    if (state.parameters.find(name) == state.parameters.end())
        return state.Fail("\"" + name + "\" is not one of the controller's parameters");
    hash = state.Hash(name);
    return true;
}

// Gives the clip's position in the shared list and adds it on first use. Leaves that name clips A,
// B and A again get 0, 1 and 0, and the list holds two entries.
uint32_t ClipIndex(BuildContext& state, const Json& reference)
{
    const std::pair<int32_t, int64_t> key{reference.HasMember("fileID") ? reference["fileID"].GetInt() : 0,
                                          reference.HasMember("pathID") ? reference["pathID"].GetInt64() : 0};
    // A pathID of 0 means no clip, whatever the fileID, and takes no place in the list.
    if (key.second == 0)
        return kNoClip;
    for (size_t i = 0; i < state.clips.size(); ++i)
        if (state.clips[i] == key)
            return static_cast<uint32_t>(i);
    state.clips.push_back(key);
    return static_cast<uint32_t>(state.clips.size() - 1);
}

// Works in two passes. The first gives each parameter a slot among those of its type; only then
// are the sizes of the default value arrays known, so the defaults are written in a second pass.
bool ParseParameters(const Json& description, ControllerConstant& constant, BuildContext& state)
{
    static const std::pair<const char*, uint32_t> kTypes[] = {
        {"float", kFloatType}, {"int", kInt32Type}, {"bool", kBoolType}, {"trigger", kTriggerType}};
    const Json* list = Array(description, "parameters");
    const size_t count = list != nullptr ? list->Size() : 0;
    // Slots handed out so far, indexed by type code.
    uint32_t counts[kLastType] = {};
    ValueArrayConstant* values = NewRecords<ValueArrayConstant>(state.allocator, 1);
    ValueArray* defaults = NewRecords<ValueArray>(state.allocator, 1);
    if (values == nullptr || defaults == nullptr)
        return state.Fail("out of memory for the controller");
    constant.m_Values.Set(values);
    constant.m_DefaultValues.Set(defaults);
    ValueConstant* entries = kinevra::NewRecordArray(values->m_ValueArray, values->m_Count, count, state.allocator);
    for (size_t i = 0; i < count; ++i)
    {
        const Json& parameter = (*list)[static_cast<rapidjson::SizeType>(i)];
        const std::string name = parameter.IsObject() ? Text(parameter, "name") : std::string();
        const std::string type = parameter.IsObject() ? Text(parameter, "type") : std::string();
        // Zero stands for a type that matched no name in the table.
        uint32_t code = 0;
        for (const auto& [typeName, typeCode] : kTypes)
            if (type == typeName)
                code = typeCode;
        if (name.empty() || code == 0)
            return state.Fail("a parameter needs a name and a type of float, int, bool or trigger");
        // The slot is a placeholder until the type's counter is read below. Inserting first lets
        // the map itself detect a repeated name.
        if (!state.parameters.emplace(name, ParameterInfo{code, 0}).second)
            return state.Fail("the parameter \"" + name + "\" is described twice");
        // Triggers share the booleans' slots.
        const uint32_t slotType = code == kTriggerType ? kBoolType : code;
        // Each type counts from zero. For a float, a bool, a trigger and another float, in that
        // order, the slots are 0, 0, 1 and 1: the trigger follows the bool, the second float
        // follows the first. The entry still keeps the trigger's own type code.
        state.parameters[name].index = counts[slotType]++;
        entries[i] = ValueConstant{state.Hash(name), code, state.parameters[name].index};
    }
    // The counters now hold the final number of slots per type, so each array has exactly one
    // place for each slot given out.
    float* floats =
        kinevra::NewRecordArray(defaults->m_FloatValues, defaults->m_FloatCount, counts[kFloatType], state.allocator);
    int32_t* ints =
        kinevra::NewRecordArray(defaults->m_IntValues, defaults->m_IntCount, counts[kInt32Type], state.allocator);
    bool* bools = kinevra::NewRecordArray(defaults->m_BoolValues, defaults->m_BoolCount, counts[kBoolType], state.allocator);
    for (size_t i = 0; i < count; ++i)
    {
        const Json& parameter = (*list)[static_cast<rapidjson::SizeType>(i)];
        const ValueConstant& entry = entries[i];
        // Slots are found through the entry and not through i, since i counts across all types. A
        // trigger matches none of these branches, so a "default" given for it is not read.
        if (entry.m_Type == kFloatType)
            floats[entry.m_Index] = Number(parameter, "default", 0.0f);
        else if (entry.m_Type == kInt32Type)
            ints[entry.m_Index] = static_cast<int32_t>(Number(parameter, "default", 0.0f));
        else if (entry.m_Type == kBoolType)
            bools[entry.m_Index] = Flag(parameter, "default", false);
    }
    return true;
}

// A tree's nodes breadth first, so that every child lies after its parent.
bool BuildTree(const Json* tree, const Json& leafOwner, BlendTreeConstant& constant, BuildContext& state)
{
    // Parallel lists: nodes[n] is the JSON object that holds the leaf fields, and trees[n] is the
    // blend it owns.
    std::vector<const Json*> nodes;
    std::vector<const Json*> trees; // the node's own "tree", or null for a leaf
    // Node 0 stands for the state itself. If the state has no tree, it is the only node and a
    // leaf, so a plain clip state becomes a tree of one node.
    nodes.push_back(&leafOwner);
    trees.push_back(tree);
    // The list is its own queue: children are appended while it is walked, so the size has to be
    // read again on every turn.
    for (size_t n = 0; n < nodes.size(); ++n)
    {
        const Json* children = trees[n] != nullptr ? Array(*trees[n], "children") : nullptr;
        if (trees[n] != nullptr && (children == nullptr || children->Empty()))
            return state.Fail("a blend tree needs children");
        for (rapidjson::SizeType c = 0; children != nullptr && c < children->Size(); ++c)
        {
            const Json& child = (*children)[c];
            if (!child.IsObject())
                return state.Fail("a blend tree's child is an object");
            nodes.push_back(&child);
            // A "tree" that is not an object is ignored, and the child is then treated as a leaf.
            trees.push_back(child.HasMember("tree") && child["tree"].IsObject() ? &child["tree"] : nullptr);
        }
    }
    BlendTreeNodeConstant* records =
        NewPointerArray(constant.m_NodeArray, constant.m_NodeCount, nodes.size(), state.allocator);
    if (records == nullptr)
        return state.Fail("out of memory for the controller");
    // The next child index to give out. This pass visits the nodes in the order the first one
    // queued them, so counting up finds each child. With a root over A and B, and A over two
    // leaves, the order is root 0, A 1, B 2, leaves 3 and 4: the root takes 1 and 2, then A takes
    // 3 and 4. Changing the order of either pass breaks the links.
    uint32_t next = 1;
    for (size_t n = 0; n < nodes.size(); ++n)
    {
        BlendTreeNodeConstant& node = records[n];
        const Json& owner = *nodes[n];
        if (trees[n] == nullptr)
        {
            node.m_ClipID = owner.HasMember("clip") && owner["clip"].IsObject()
                                ? ClipIndex(state, owner["clip"])
                                : kNoClip;
            // The runtime plays a leaf at 1 / m_Duration of its clip's own speed and takes the length
            // from the clip: a leaf described by its length still plays at the clip's pace.
            node.m_Duration = 1.0f;
            node.m_CycleOffset = Number(owner, "cycleOffset", 0.0f);
            node.m_Mirror = Flag(owner, "mirror", false);
            continue;
        }
        const Json& blend = *trees[n];
        // Known to be a list with at least one entry, because the first pass refused any tree
        // without children.
        const Json& children = blend["children"];
        const uint32_t count = children.Size();
        uint32_t* indices = kinevra::NewRecordArray(node.m_ChildIndices, node.m_ChildCount, count, state.allocator);
        for (uint32_t c = 0; c < count; ++c)
            indices[c] = next++;
        const std::string type = Text(blend, "type");
        if (!ParameterHash(state, blend, "parameter", node.m_BlendEventID) ||
            !ParameterHash(state, blend, "parameterY", node.m_BlendEventYID))
            return false;
        // ParameterHash gives 0 for a parameter that was not named; a node marks that with
        // kNoBlendEvent instead.
        if (node.m_BlendEventID == 0)
            node.m_BlendEventID = kNoBlendEvent;
        if (node.m_BlendEventYID == 0)
            node.m_BlendEventYID = kNoBlendEvent;
        if (type == "1D")
        {
            node.m_BlendType = kBlendSimple1D;
            Blend1dDataConstant* data = NewRecords<Blend1dDataConstant>(state.allocator, 1);
            node.m_Blend1dData.Set(data);
            float* thresholds =
                kinevra::NewRecordArray(data->m_ChildThresholdArray, data->m_ChildCount, count, state.allocator);
            // Thresholds are stored in the order of the children and are not sorted, so the
            // description has to list them as the blend expects.
            for (uint32_t c = 0; c < count; ++c)
                thresholds[c] = Number(children[c], "threshold", 0.0f);
        }
        else if (type == "simpleDirectional")
        {
            node.m_BlendType = kBlendSimpleDirectional2D;
            Blend2dDataConstant* data = NewRecords<Blend2dDataConstant>(state.allocator, 1);
            node.m_Blend2dData.Set(data);
            Vector2f* positions =
                kinevra::NewRecordArray(data->m_ChildPositionArray, data->m_ChildCount, count, state.allocator);
            for (uint32_t c = 0; c < count; ++c)
            {
                const Json* position = Array(children[c], "position");
                // Unlike a threshold, which falls back to 0, a position must be given in full:
                // exactly two entries, both numbers.
                if (position == nullptr || position->Size() != 2 || !(*position)[0].IsNumber() ||
                    !(*position)[1].IsNumber())
                    return state.Fail("a directional blend's child needs a \"position\" [x, y]");
                positions[c] = Vector2f((*position)[0].GetFloat(), (*position)[1].GetFloat());
            }
        }
        else if (type == "direct")
        {
            node.m_BlendType = kBlendDirect;
            BlendDirectDataConstant* data = NewRecords<BlendDirectDataConstant>(state.allocator, 1);
            node.m_BlendDirectData.Set(data);
            data->m_NormalizedBlendValues = Flag(blend, "normalized", false);
            uint32_t* events =
                kinevra::NewRecordArray(data->m_ChildBlendEventIDArray, data->m_ChildCount, count, state.allocator);
            // In a direct blend each child has a parameter of its own, so the names are read from
            // the children and not from the blend.
            for (uint32_t c = 0; c < count; ++c)
                if (!ParameterHash(state, children[c], "parameter", events[c]))
                    return false;
        }
        else
            return state.Fail("a blend tree's \"type\" is 1D, simpleDirectional or direct");
    }
    return true;
}

// Returns the stored code of a condition's mode, or 0 for a name that is not in the table. The
// codes have a gap at 5, so they cannot be derived from the position in the table.
uint32_t ConditionMode(const Json& condition)
{
    static const std::pair<const char*, uint32_t> kModes[] = {{"if", 1},   {"ifNot", 2},  {"greater", 3},
                                                              {"less", 4}, {"equals", 6}, {"notEqual", 7}};
    const std::string mode = Text(condition, "mode");
    for (const auto& [name, code] : kModes)
        if (mode == name)
            return code;
    return 0;
}

// Fills one list of transitions, either a state's own or a layer's any-state list. The source
// serves only to name the path, so it need not be a state; stateIndices must already hold every
// state of the layer, as a transition may go to one listed later.
bool BuildTransitions(const Json* list, const std::string& layer, const std::string& source,
                      const std::map<std::string, uint32_t>& stateIndices,
                      OffsetPtr<OffsetPtr<TransitionConstant>>& data, uint32_t& count, BuildContext& state)
{
    const size_t n = list != nullptr ? list->Size() : 0;
    TransitionConstant* transitions = NewPointerArray(data, count, n, state.allocator);
    for (size_t t = 0; t < n; ++t)
    {
        const Json& description = (*list)[static_cast<rapidjson::SizeType>(t)];
        // An entry that is not an object gets an empty name. BuildLayer lets no state have an
        // empty name, so the lookup below fails and the reads after it always have an object.
        const std::string to = description.IsObject() ? Text(description, "to") : std::string();
        const auto destination = stateIndices.find(to);
        if (destination == stateIndices.end())
            return state.Fail("a transition of layer \"" + layer + "\" goes to \"" + to +
                              "\", not one of its states");
        TransitionConstant& transition = transitions[t];
        transition.m_DestinationState = destination->second;
        // For example "Base Layer.Idle -> Base Layer.Wave". Both IDs take this hash, so two
        // transitions between the same two states share their IDs.
        const uint32_t path = state.Hash(layer + "." + source + " -> " + layer + "." + to);
        transition.m_FullPathID = path;
        transition.m_ID = path;
        transition.m_TransitionDuration = Number(description, "duration", 0.0f);
        transition.m_TransitionOffset = Number(description, "offset", 0.0f);
        transition.m_ExitTime = Number(description, "exitTime", 0.9f);
        transition.m_HasExitTime = Flag(description, "hasExitTime", false);
        transition.m_HasFixedDuration = Flag(description, "fixedDuration", false);
        transition.m_InterruptionSource = static_cast<int32_t>(Number(description, "interruption", 0.0f));
        transition.m_OrderedInterruption = Flag(description, "orderedInterruption", true);
        transition.m_CanTransitionToSelf = Flag(description, "canTransitionToSelf", false);
        const Json* conditions = Array(description, "conditions");
        ConditionConstant* records =
            NewPointerArray(transition.m_ConditionConstantArray, transition.m_ConditionCount,
                            conditions != nullptr ? conditions->Size() : 0, state.allocator);
        // The count was set by NewPointerArray and is 0 without a list, so a null conditions
        // pointer is never followed.
        for (uint32_t c = 0; c < transition.m_ConditionCount; ++c)
        {
            const Json& condition = (*conditions)[c];
            // The mode is stored and tested in one expression. The object test has to come first,
            // because looking up a member needs an object.
            if (!condition.IsObject() || (records[c].m_ConditionMode = ConditionMode(condition)) == 0)
                return state.Fail("a condition's \"mode\" is if, ifNot, greater, less, equals or notEqual");
            if (!ParameterHash(state, condition, "parameter", records[c].m_EventID))
                return false;
            records[c].m_EventThreshold = Number(condition, "threshold", 0.0f);
        }
    }
    return true;
}

// Gathered over all states of all layers. A range selects a run of the index list, and each index
// there selects an entry of references.
struct Behaviours
{
    dynamic_array<StateMachineBehaviourReference> references{kMemAnimation};
    StateMachineBehaviourVectorDescription ranges;
};

// Fills one state: its hashed names, its playback fields, one blend tree, its transitions and its
// behaviours. BuildLayer calls it after it has indexed the names of all states, and may still
// change the speed and add a transition afterwards.
bool BuildStateRecord(const Json& description, const std::string& layer, int32_t layerIndex,
                      const std::map<std::string, uint32_t>& stateIndices, StateConstant& record,
                      BuildContext& state, Behaviours& behaviours, JsonReferences& references)
{
    const std::string name = Text(description, "name");
    record.m_NameID = state.Hash(name);
    record.m_PathID = state.Hash(layer + "." + name);
    record.m_FullPathID = record.m_PathID;
    const std::string tag = Text(description, "tag");
    // 0 marks a state without a tag, so the empty string is not hashed.
    record.m_TagID = tag.empty() ? 0 : state.Hash(tag);
    record.m_Speed = Number(description, "speed", 1.0f);
    record.m_CycleOffset = Number(description, "cycleOffset", 0.0f);
    record.m_Loop = Flag(description, "loop", false);
    if (!ParameterHash(state, description, "speedParameter", record.m_SpeedParamID) ||
        !ParameterHash(state, description, "mirrorParameter", record.m_MirrorParamID) ||
        !ParameterHash(state, description, "cycleOffsetParameter", record.m_CycleOffsetParamID))
        return false;

    // Each state has exactly one tree, and its index list holds the single entry 0, for motion set
    // 0 of the layer.
    int32_t* index =
        kinevra::NewRecordArray(record.m_BlendTreeConstantIndexArray, record.m_BlendTreeIndexCount, 1, state.allocator);
    BlendTreeConstant* tree =
        NewPointerArray(record.m_BlendTreeConstantArray, record.m_BlendTreeCount, 1, state.allocator);
    if (index == nullptr || tree == nullptr)
        return state.Fail("out of memory for the controller");
    *index = 0;
    const Json* blend =
        description.HasMember("tree") && description["tree"].IsObject() ? &description["tree"] : nullptr;
    // The description is passed as the owner of the leaf too, so that "clip" and "mirror" of a
    // state without a tree end up in its only node.
    if (!BuildTree(blend, description, *tree, state))
        return false;

    if (!BuildTransitions(Array(description, "transitions"), layer, name, stateIndices,
                          record.m_TransitionConstantArray, record.m_TransitionCount, state))
        return false;

    const Json* scripts = Array(description, "behaviours");
    if (scripts != nullptr && !scripts->Empty())
    {
        // The start has to be taken before the indices are added. If the first state with scripts
        // has two and the next has one, their ranges are 0 with length 2, and 2 with length 1.
        StateRange range{static_cast<uint32_t>(behaviours.ranges.m_StateMachineBehaviourIndices.size()),
                         scripts->Size()};
        behaviours.ranges.m_StateMachineBehaviourRanges.push_back(
            {StateKey{record.m_FullPathID, layerIndex}, range});
        for (const Json& script : scripts->GetArray())
        {
            if (!script.IsObject() || !script.HasMember("pathID") || !script["pathID"].IsInt64())
                return state.Fail("a state's behaviour is a reference {\"fileID\", \"pathID\"}");
            behaviours.ranges.m_StateMachineBehaviourIndices.push_back(
                static_cast<uint32_t>(behaviours.references.size()));
            StateMachineBehaviourReference reference;
            // The behaviour is held by the ID that references gives for the pair; the same
            // references object must be passed on when the controller is stored.
            reference.instanceID = references.Add(script.HasMember("fileID") ? script["fileID"].GetInt() : 0,
                                                  script["pathID"].GetInt64());
            behaviours.references.push_back(reference);
        }
    }
    return true;
}

// Builds a layer and its state machine: first the names, then the state records, the default
// state, the additions to empty states, and last the any-state transitions. The empty states come
// after the default one, because their way back leads there.
bool BuildLayer(const Json& description, uint32_t layerIndex, LayerConstant& layer,
                StateMachineConstant& machine, BuildContext& state, Behaviours& behaviours,
                JsonReferences& references)
{
    const std::string name = Text(description, "name");
    if (name.empty())
        return state.Fail("a layer needs a name");
    // Layers and state machines are paired one to one, so both use the same index.
    layer.m_StateMachineIndex = layerIndex;
    layer.m_StateMachineMotionSetIndex = 0;
    layer.m_Binding = state.Hash(name);
    layer.m_LayerBlendingMode = static_cast<int32_t>(Number(description, "blendingMode", 0.0f));
    // Unless the description says otherwise, the first layer plays in full and later ones start
    // without weight.
    layer.m_DefaultWeight = Number(description, "defaultWeight", layerIndex == 0 ? 1.0f : 0.0f);
    layer.m_IKPass = Flag(description, "ikPass", false);
    layer.m_SyncedLayerAffectsTiming = false;

    const Json* states = Array(description, "states");
    std::map<std::string, uint32_t> stateIndices;
    for (rapidjson::SizeType s = 0; states != nullptr && s < states->Size(); ++s)
    {
        const std::string stateName = (*states)[s].IsObject() ? Text((*states)[s], "name") : std::string();
        // A state that is not an object has an empty name here and is refused as well, so later
        // loops can read every entry as an object.
        if (stateName.empty() || !stateIndices.emplace(stateName, s).second)
            return state.Fail("the states of layer \"" + name + "\" need names of their own");
    }
    machine.m_MotionSetCount = 1;
    // No repeated name got this far, so the number of names equals the number of described states.
    StateConstant* records = NewPointerArray(machine.m_StateConstantArray, machine.m_StateCount,
                                             stateIndices.size(), state.allocator);
    for (uint32_t s = 0; s < machine.m_StateCount; ++s)
        if (!BuildStateRecord((*states)[s], name, static_cast<int32_t>(layerIndex), stateIndices, records[s],
                              state, behaviours, references))
            return false;
    machine.m_DefaultState = machine.m_StateCount == 0 ? kNoState : 0;
    const std::string defaultState = Text(description, "defaultState");
    if (!defaultState.empty())
    {
        const auto found = stateIndices.find(defaultState);
        if (found == stateIndices.end())
            return state.Fail("the default state \"" + defaultState + "\" is not one of layer \"" + name +
                              "\"'s");
        machine.m_DefaultState = found->second;
    }
    // A timed empty state plays nothing for its length; left without transitions of its own, it returns to
    // the default state at its end.
    for (uint32_t s = 0; s < machine.m_StateCount; ++s)
    {
        const Json& stateDescription = (*states)[s];
        if (stateDescription.HasMember("clip") || stateDescription.HasMember("tree"))
            continue;
        // With a speed of 1 and a length of 2 the stored speed is 0.5. A length that is missing,
        // zero or negative leaves the speed as it is, which also avoids a division by zero.
        const float length = Number(stateDescription, "length", 0.0f);
        if (length > 0.0f)
            records[s].m_Speed /= length;
        const Json* own = Array(stateDescription, "transitions");
        // The default state needs no way back to itself. A state that lists transitions keeps just
        // those, so this never replaces a list that BuildTransitions has filled.
        if (s == machine.m_DefaultState || (own != nullptr && !own->Empty()))
            continue;
        TransitionConstant* back =
            NewPointerArray(records[s].m_TransitionConstantArray, records[s].m_TransitionCount, 1, state.allocator);
        if (back == nullptr)
            return state.Fail("out of memory for the controller");
        const std::string stateName = Text(stateDescription, "name");
        const std::string home = Text((*states)[machine.m_DefaultState], "name");
        back->m_DestinationState = machine.m_DefaultState;
        // The same form of path as in BuildTransitions, so the added transition is named like a
        // described one.
        back->m_FullPathID = back->m_ID = state.Hash(name + "." + stateName + " -> " + name + "." + home);
        back->m_HasExitTime = true;
        back->m_ExitTime = 1.0f;
        back->m_TransitionDuration = 0.0f;
    }
    return BuildTransitions(Array(description, "anyStateTransitions"), name, "Any State", stateIndices,
                            machine.m_AnyStateTransitionConstantArray, machine.m_AnyStateTransitionCount,
                            state);
}
} // namespace

// Both the description and each layer must be objects. On failure the error is set and the object
// is not stored; on success the finished controller is written into it.
bool BuildAnimatorControllerObject(const rapidjson::Value& description, DescribedObject& object,
                                   std::string& error)
{
    if (!description.IsObject())
    {
        error = "an animator controller is described by an object";
        return false;
    }
    // Made off the registry: only its stored fields are used.
    AnimatorController controller(kMemAnimation, kCreateObjectFromNonMainThread);
    controller.SetName(Text(description, "name").c_str());
    // Wraps the controller's own allocator, so that the memory belongs with the controller while
    // the bytes are counted.
    MeasuringAllocator measured(controller.GetAllocator());
    BuildContext state{measured, {}, {}, {}, {}};
    JsonReferences references;
    Behaviours behaviours;

    ControllerConstant* constant = NewRecords<ControllerConstant>(measured, 1);
    if (constant == nullptr)
    {
        error = "out of memory for the controller";
        return false;
    }
    const Json* layers = Array(description, "layers");
    const size_t layerCount = layers != nullptr ? layers->Size() : 0;
    bool built = ParseParameters(description, *constant, state);
    // The layer and machine arrays have the same length, so one index serves both in the loop
    // below.
    LayerConstant* layerRecords =
        built ? NewPointerArray(constant->m_LayerArray, constant->m_LayerCount, layerCount, measured)
              : nullptr;
    StateMachineConstant* machines =
        built ? NewPointerArray(constant->m_StateMachineArray, constant->m_StateMachineCount, layerCount,
                                measured)
              : nullptr;
    for (uint32_t l = 0; built && l < layerCount; ++l)
        built = (*layers)[l].IsObject() &&
                BuildLayer((*layers)[l], l, layerRecords[l], machines[l], state, behaviours, references);
    // A layer that is not an object stops the loop without a message of its own, which is why an
    // empty error is given that reason here.
    if (!built)
    {
        error = "animator controller: " +
                (state.error.empty() ? std::string("a layer is an object") : state.error);
        return false;
    }

    // Copied in the order of state.clips, because the leaves already hold positions in that list.
    AnimationClipReferences clips(kMemAnimation);
    for (const auto& [fileID, pathID] : state.clips)
        clips.push_back(AnimationClipReference(references.Add(fileID, pathID)));
    // The size is read only now, after the last record has been allocated.
    controller.SetControllerConstant(constant, static_cast<uint32_t>(measured.Size()));
    controller.SetTOS(state.names);
    controller.SetClipReferences(clips);
    controller.SetBehaviours(behaviours.references, behaviours.ranges);
    StoreBuiltObject(object, controller, "AnimatorController", &references);
    return true;
}
