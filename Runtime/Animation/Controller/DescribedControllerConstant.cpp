/*
 * Turns layer names, parameters, states and trigger transitions described in code into a
 * controller constant. It starts from an empty constant, then fills in the layers, one state
 * machine for the first layer, and last the parameters with their defaults. Records come from the
 * caller's allocator, and names are hashed into the caller's string table, which ties the
 * constant's identifiers to text. A failed allocation ends the build with null; nothing is freed
 * here, and names entered so far stay in the table.
 */
#include "Runtime/Animation/Controller/DescribedControllerConstant.h"

#include "Runtime/Animation/Animator/StringToHash.h"
#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"

using namespace kinevra;

namespace
{
uint32_t NamedHash(StringTable& names, const core::string& name)
{
    const uint32_t hash = static_cast<uint32_t>(StringToHash(name.c_str()));
    names.emplace(hash, name);
    return hash;
}

// n records behind n offset pointers; null for 0 or out of memory.
template <typename T>
T* DescribedPointerArray(OffsetPtr<OffsetPtr<T>>& data, uint32_t& count, uint32_t n,
                         memory::Allocator& allocator)
{
    OffsetPtr<T>* pointers = NewRecords<OffsetPtr<T>>(allocator, n);
    T* records = NewRecords<T>(allocator, n);
    // The caller's pointer and count are set only after both allocations succeed, so a failure
    // leaves them as they were.
    if (pointers == nullptr || records == nullptr)
        return nullptr;
    // The records are contiguous, so callers fill them by plain index while the constant reaches
    // them through the pointers.
    for (uint32_t i = 0; i < n; ++i)
        pointers[i].Set(records + i);
    data.Set(pointers);
    count = n;
    return records;
}

// A length of 2 seconds gives a speed of 0.5; a zero or negative length gives 1 instead of a
// division by zero or a negative speed.
bool DescribeClipFreeState(StateConstant& state, const AnimatorControllerStateDescription& description,
                           const core::string& layer, memory::Allocator& allocator, StringTable& names)
{
    state.m_NameID = NamedHash(names, description.name);
    // State "Run" in layer "Base Layer" hashes "Base Layer.Run" for both path identifiers.
    state.m_PathID = state.m_FullPathID = NamedHash(names, layer + "." + description.name);
    // Without a clip the base duration is one second: the speed makes it the state's length.
    state.m_Speed = description.length > 0.0f ? 1.0f / description.length : 1.0f;
    int32_t* noTree =
        NewRecordArray(state.m_BlendTreeConstantIndexArray, state.m_BlendTreeIndexCount, 1, allocator);
    if (noTree == nullptr)
        return false;
    // The single entry pairs with the machine's single motion set, and -1 is no valid tree index.
    noTree[0] = -1;
    return true;
}
} // namespace

ControllerConstant*
BuildDescribedControllerConstant(const dynamic_array<core::string>& layerNames,
                                 const dynamic_array<AnimatorControllerParameterDescription>& parameters,
                                 const dynamic_array<AnimatorControllerStateDescription>& states,
                                 const dynamic_array<AnimatorControllerTransitionDescription>& transitions,
                                 int32_t defaultState, memory::Allocator& a, StringTable& names)
{
    ControllerConstant* constant = CreateEmptyControllerConstant(a);
    if (constant == nullptr)
        return nullptr;
    // States need a layer to live in, so one is made when none is named; with neither names nor
    // states there are no layers.
    const uint32_t layerCount =
        layerNames.empty() && !states.empty() ? 1 : static_cast<uint32_t>(layerNames.size());
    const core::string firstLayer = layerNames.empty() ? core::string("Base Layer") : layerNames[0];
    if (layerCount != 0)
    {
        LayerConstant* layers =
            DescribedPointerArray(constant->m_LayerArray, constant->m_LayerCount, layerCount, a);
        if (layers == nullptr)
            return nullptr;
        for (uint32_t l = 0; l < layerCount; ++l)
        {
            // At most one machine is built, at index 0 for the first layer. Other layers, and a
            // first layer without states, get an index that no machine has.
            layers[l].m_StateMachineIndex = l == 0 && !states.empty() ? 0 : 0xFFFFFFFFu;
            layers[l].m_StateMachineMotionSetIndex = 0;
            layers[l].m_Binding = NamedHash(names, l < layerNames.size() ? layerNames[l] : firstLayer);
            layers[l].m_DefaultWeight = l == 0 ? 1.0f : 0.0f;
        }
    }

    if (!states.empty())
    {
        StateMachineConstant* machine =
            DescribedPointerArray(constant->m_StateMachineArray, constant->m_StateMachineCount, 1, a);
        const uint32_t stateCount = static_cast<uint32_t>(states.size());
        StateConstant* records =
            machine != nullptr
                ? DescribedPointerArray(machine->m_StateConstantArray, machine->m_StateCount, stateCount, a)
                : nullptr;
        // Covers a failed machine as well as failed states, since the states are not allocated
        // without a machine.
        if (records == nullptr)
            return nullptr;
        machine->m_MotionSetCount = 1;
        // A default state outside the array falls back to the first: with 3 states, both -1 and 5
        // give 0.
        const uint32_t home = defaultState >= 0 && static_cast<uint32_t>(defaultState) < stateCount
                                  ? static_cast<uint32_t>(defaultState)
                                  : 0;
        machine->m_DefaultState = home;
        for (uint32_t s = 0; s < stateCount; ++s)
        {
            if (!DescribeClipFreeState(records[s], states[s], firstLayer, a, names))
                return nullptr;
            // Every state but the home state gets one extra transition that leads back home. The
            // test below must match the one in the filling loop, or the list would be overrun or
            // left with blank records. With 3 states and home 0, state 1 with transitions to 2 and
            // 7 counts 1 + 1 = 2, as 7 is dropped.
            uint32_t count = s != home ? 1 : 0;
            for (const AnimatorControllerTransitionDescription& transition : transitions)
                count += transition.source == static_cast<int32_t>(s) && transition.destination >= 0 &&
                                 static_cast<uint32_t>(transition.destination) < stateCount
                             ? 1
                             : 0;
            // A home state without transitions must skip the allocation, whose null for zero
            // records would be taken for a failure.
            if (count == 0)
                continue;
            TransitionConstant* list = DescribedPointerArray(records[s].m_TransitionConstantArray,
                                                             records[s].m_TransitionCount, count, a);
            if (list == nullptr)
                return nullptr;
            uint32_t next = 0;
            for (const AnimatorControllerTransitionDescription& transition : transitions)
            {
                if (transition.source != static_cast<int32_t>(s) || transition.destination < 0 ||
                    static_cast<uint32_t>(transition.destination) >= stateCount)
                    continue;
                TransitionConstant& record = list[next++];
                record.m_DestinationState = static_cast<uint32_t>(transition.destination);
                record.m_CanTransitionToSelf = true;
                ConditionConstant* condition =
                    DescribedPointerArray(record.m_ConditionConstantArray, record.m_ConditionCount, 1, a);
                if (condition == nullptr)
                    return nullptr;
                condition->m_ConditionMode = 1;
                // Hashed the same way as a parameter's name, so the condition matches the
                // parameter by identifier. The trigger's text enters the table only through that
                // parameter.
                condition->m_EventID = static_cast<uint32_t>(StringToHash(transition.trigger.c_str()));
            }
            if (s != home)
            {
                // The filling loop has used all slots but the last, which takes the way home: no
                // condition, only an exit time.
                TransitionConstant& back = list[next];
                back.m_DestinationState = home;
                back.m_HasExitTime = true;
                back.m_ExitTime = 1.0f;
            }
        }
    }

    // Defaults are stored in one array per type, so each is sized first; bools and triggers share
    // one.
    uint32_t floats = 0, ints = 0, bools = 0;
    for (const AnimatorControllerParameterDescription& parameter : parameters)
    {
        floats += parameter.type == kAnimatorParameterFloat ? 1 : 0;
        ints += parameter.type == kAnimatorParameterInt ? 1 : 0;
        bools +=
            parameter.type == kAnimatorParameterBool || parameter.type == kAnimatorParameterTrigger ? 1 : 0;
    }
    ValueArrayConstant& values = *constant->m_Values;
    ValueArray& defaults = *constant->m_DefaultValues;
    if (!parameters.empty())
    {
        ValueConstant* records = NewRecordArray(values.m_ValueArray, values.m_Count, parameters.size(), a);
        float* floatValues = NewRecordArray(defaults.m_FloatValues, defaults.m_FloatCount, floats, a);
        int32_t* intValues = NewRecordArray(defaults.m_IntValues, defaults.m_IntCount, ints, a);
        bool* boolValues = NewRecordArray(defaults.m_BoolValues, defaults.m_BoolCount, bools, a);
        // A null array is a failure only if some parameter needs it.
        if (records == nullptr || (floats != 0 && floatValues == nullptr) ||
            (ints != 0 && intValues == nullptr) || (bools != 0 && boolValues == nullptr))
            return nullptr;
        // Each index counts within its own array, not within the parameter list: float, trigger,
        // int, bool get 0, 0, 0, 1.
        uint32_t f = 0, i = 0, b = 0;
        for (size_t p = 0; p < parameters.size(); ++p)
        {
            const AnimatorControllerParameterDescription& parameter = parameters[p];
            ValueConstant& record = records[p];
            record.m_ID = NamedHash(names, parameter.name);
            record.m_Type = static_cast<uint32_t>(parameter.type);
            switch (parameter.type)
            {
            case kAnimatorParameterFloat:
                floatValues[f] = parameter.defaultFloat;
                record.m_Index = f++;
                break;
            case kAnimatorParameterInt:
                intValues[i] = parameter.defaultInt;
                record.m_Index = i++;
                break;
            case kAnimatorParameterBool:
            case kAnimatorParameterTrigger:
                // A trigger starts unset even if its description has a true default.
                boolValues[b] = parameter.type == kAnimatorParameterBool && parameter.defaultBool;
                record.m_Index = b++;
                break;
            // An unknown type keeps its record, so later parameters keep their positions, but it
            // has no default value.
            default:
                record.m_Type = kLastType;
                break;
            }
        }
    }
    return constant;
}
