/*
 * Keeps an animator controller in two forms: the constant that is evaluated, and lists of layers,
 * parameters, states and transitions that describe it. Reading or setting a constant refills the
 * lists from it; editing the lists in code lets the next GetControllerConstant build a constant
 * from them when there is none. The clip set bindings are a cache over the clip references and the
 * constant, dropped when either is replaced and built again on request. Links to the clips bring
 * their change messages to the controller, which passes them on to its dependents.
 */
#include "Runtime/Animation/Controller/AnimatorController.h"

#include "Runtime/Animation/Controller/BehaviourRanges.h"
#include "Runtime/Animation/Controller/DescribedControllerConstant.h"

#include "Runtime/Animation/Animator/StringToHash.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/ClipSetBindings.h"
#include "Runtime/Animation/Kinevra/BlendTree/BlendTreeWeights.h"
#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"
#include "Runtime/Animation/Kinevra/Memory/Allocator.h"
#include "Runtime/Animation/Kinevra/StateMachine/ControllerConstantTransfer.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

#include <type_traits>

PLIMO_REGISTER_CLASS(RuntimeAnimatorController, 93, .isAbstract = true);
PLIMO_REGISTER_CLASS(AnimatorController, 91, .initializer = &AnimatorController::InitializeClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(AnimatorController)

using namespace kinevra;

RuntimeAnimatorController::RuntimeAnimatorController(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Dependents(this, label), m_ClipLinks(this, label)
{
}

// Enters the controller in each clip's list of users, which is how messages about a clip reach it.
// Old links are cleared first, so clips no longer referenced stop reporting; null references are
// skipped.
void RuntimeAnimatorController::RebuildClipLinks()
{
    const AnimationClipReferences clips = CopyClipReferences();
    ObjectLinkList::Clear(m_ClipLinks);
    ObjectLinkList::Reserve(m_ClipLinks, clips.size());
    for (const AnimationClipReference& reference : clips)
        if (AnimationClip* clip = reference)
            ObjectLinkList::Link(clip->GetUsers(), m_ClipLinks);
}

void RuntimeAnimatorController::OnWillDestroy()
{
    // Has to come before the links are cleared, or no dependent would hear that the controller is
    // going away.
    ObjectLinkList::SendMessageToAll(m_Dependents, kOnDidModifyAnimatorController);
    ObjectLinkList::Clear(m_ClipLinks);
    ObjectLinkList::Clear(m_Dependents);
    Super::OnWillDestroy();
}

namespace
{
// A clip the controller plays changed or went away: every animator playing it rebinds.
void OnControllerMotionChanged(Object* receiver, int, MessageData&)
{
    ObjectLinkList::SendMessageToAll(static_cast<RuntimeAnimatorController*>(receiver)->GetDependents(),
                                     kOnDidModifyAnimatorController);
}

constexpr uint32_t kConditionIf = 1;

// The stored size comes from the file: a larger constant still loads, in more blocks.
constexpr size_t kMaxControllerReserve = 4u << 20;
} // namespace

// A modified and a deleted clip are handled alike: in both cases the dependents are told that the
// controller changed.
void AnimatorController::InitializeClass()
{
    MessageDispatchTable& table = GetMessageHandler();
    table.RegisterClassCallback(GetClassTypeRecord(), kOnDidModifyMotion, &OnControllerMotionChanged);
    table.RegisterClassCallback(GetClassTypeRecord(), kOnDidDeleteMotion, &OnControllerMotionChanged);
}

AnimatorController::AnimatorController(MemLabelIdentifier label, ObjectCreationMode mode)
    : RuntimeAnimatorController(label, mode), m_LayerNames(kMemAnimation), m_Parameters(kMemAnimation),
      m_States(kMemAnimation), m_Transitions(kMemAnimation), m_StateHashes(kMemAnimation),
      m_TriggerHashes(kMemAnimation), m_AnimationClips(label), m_Allocator(label),
      m_StateMachineBehaviours(label)
{
}

// The allocator frees the constant and the bindings' blocks; members free the rest.
AnimatorController::~AnimatorController()
{
    DestroyClipSetBindings();
}

void AnimatorController::DestroyClipSetBindings()
{
    if (m_ClipSetBindings == nullptr)
        return;
    // The bindings do not live in m_Allocator. They were allocated through a short-lived allocator
    // with this same label, so an equal one frees them here.
    memory::KinevraAllocator allocator(kMemAnimation);
    ::DestroyClipSetBindings(m_ClipSetBindings, allocator);
    m_ClipSetBindings = nullptr;
}

// Returns to a state without constant, clips or behaviours. The description lists stay, but with
// m_CodeDescribed false no constant is built from them until the next edit.
void AnimatorController::ClearRuntimeData()
{
    DestroyClipSetBindings();
    m_Controller = nullptr;
    m_Described = false;
    m_CodeDescribed = false;
    m_TOS.clear();
    // Frees the memory a loaded or built constant lives in, so m_Controller has to be null by now.
    m_Allocator.Reset();
    m_AnimationClips.clear_dealloc();
    m_StateMachineBehaviours.clear_dealloc();
    m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges.clear_dealloc();
    m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices.clear_dealloc();
    m_MultiThreadedStateMachine = true;
}

// The runtime data goes first, so dependents notified by the base class find neither a constant
// nor one that could be rebuilt.
void AnimatorController::OnWillDestroy()
{
    ClearRuntimeData();
    Super::OnWillDestroy();
}

void AnimatorController::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    // Called for its effects: it links the clips and fills the cache at load rather than on first
    // use. Without a constant it does neither.
    GetClipSetBindings();
}

// Creates the constant only when there is none, so the reserve matters on the first call alone.
// Gives null when the allocation fails.
ControllerConstant* AnimatorController::EnsureConstant(size_t reserve)
{
    if (m_Controller == nullptr)
    {
        // The reserve is capped at 4 MiB: a stored size of 1000 reserves 1000 bytes, one of 100
        // million only 4194304.
        m_Allocator.Reserve(reserve < kMaxControllerReserve ? reserve : kMaxControllerReserve);
        m_Controller = NewRecords<ControllerConstant>(m_Allocator, 1);
    }
    return m_Controller;
}

// Takes the pointer as it is and replaces the descriptions. The indices in the constant must
// already be within its arrays, because validation happens only on the reading path. Names come
// from m_TOS, so hashes missing there yield empty names.
void AnimatorController::SetControllerConstant(ControllerConstant* constant, uint32_t size)
{
    DestroyClipSetBindings();
    m_Described = false;
    m_CodeDescribed = false;
    m_Controller = constant;
    m_ControllerSize = size;
    DescribeFromConstant();
}

void AnimatorController::SetBehaviours(const dynamic_array<StateMachineBehaviourReference>& behaviours,
                                       const StateMachineBehaviourVectorDescription& ranges)
{
    m_StateMachineBehaviours = behaviours;
    m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges =
        ranges.m_StateMachineBehaviourRanges;
    m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices =
        ranges.m_StateMachineBehaviourIndices;
    // Reading sorts the ranges as well, so they are in the same order whichever way they arrived.
    SortBehaviourRanges(m_StateMachineBehaviourVectorDescription);
}

// Builds lazily, and only if the descriptions were edited in code; an existing constant is
// returned unchanged. When building fails the constant stays null and the next call tries again.
// The argument has no effect.
const ControllerConstant* AnimatorController::GetControllerConstant(bool)
{
    if (m_Controller == nullptr && m_CodeDescribed)
    {
        m_Controller = BuildDescribedControllerConstant(m_LayerNames, m_Parameters, m_States, m_Transitions,
                                                        m_DefaultState, m_Allocator, m_TOS);
        // Marks the constant as derived from the lists, which allows DescriptionChanged to discard
        // it.
        m_Described = m_Controller != nullptr;
    }
    return m_Controller;
}

// Every edit of the lists ends here. A constant that was read or set from outside is not marked as
// described, so it stays in use after an edit.
void AnimatorController::DescriptionChanged()
{
    m_CodeDescribed = true;
    // A constant built from the descriptions no longer matches them; the next use builds another.
    if (!m_Described)
        return;
    DestroyClipSetBindings();
    // Only the pointer is dropped; the memory stays with m_Allocator until its next reset.
    m_Controller = nullptr;
    m_Described = false;
}

// Needs no RebuildHashes, since the hashes cover only states and triggers.
void AnimatorController::AddParameter(const AnimatorControllerParameterDescription& parameter)
{
    m_Parameters.push_back(parameter);
    DescriptionChanged();
}

// Stored unchecked, so the default may be set before its state is added; GetDefaultState checks
// the range when it is read.
void AnimatorController::SetDefaultState(int32_t state)
{
    m_DefaultState = state;
    DescriptionChanged();
}

// May build the constant first. The result is the live list, which changes with the next call that
// sets clips; CopyClipReferences gives an independent one.
const AnimationClipReferences& AnimatorController::GetClipReferences()
{
    GetControllerConstant(true);
    return m_AnimationClips;
}

// Unlike GetClipReferences, this never builds a constant, so rebuilding the links does not trigger
// one.
AnimationClipReferences AnimatorController::CopyClipReferences()
{
    AnimationClipReferences copy(m_AnimationClips.get_memory_label());
    copy.assign(m_AnimationClips.begin(), m_AnimationClips.end());
    return copy;
}

// An unknown hash gives an empty string, not an error.
core::string AnimatorController::NameFromHash(uint32_t hash) const
{
    const StringTable::const_iterator found = m_TOS.find(hash);
    return found != m_TOS.end() ? core::string(found->second.c_str()) : core::string();
}

void AnimatorController::SetAnimationClips(AnimationClip* const* clips, size_t count)
{
    m_AnimationClips.clear();
    // Null clips keep their place, because the constant refers to clips by their position in this
    // list.
    for (size_t i = 0; i < count; ++i)
        m_AnimationClips.push_back(AnimationClipReference(clips[i]));
    // Lengths are measured again only for a constant from outside. For one built from the lists,
    // the lengths were supplied with the states and must not be overwritten.
    m_StateLengthsPending = m_Controller != nullptr && !m_Described;
    DestroyClipSetBindings();
    RebuildClipLinks();
}

// Differs from SetAnimationClips in leaving the links alone; GetClipSetBindings renews them before
// it builds the next bindings.
void AnimatorController::SetClipReferences(const AnimationClipReferences& clips)
{
    m_AnimationClips.assign(clips.begin(), clips.end());
    m_StateLengthsPending = m_Controller != nullptr && !m_Described;
    DestroyClipSetBindings();
}

// Returns the cached bindings or builds them. Null means there is no constant or building failed;
// a failure is not remembered, so the next call tries again.
ClipSetBindings* AnimatorController::GetClipSetBindings()
{
    if (m_ClipSetBindings != nullptr || m_Controller == nullptr)
        return m_ClipSetBindings;
    RebuildClipLinks();
    const AnimationClipReferences& references = GetClipReferences();
    dynamic_array<AnimationClip*> clips(kMemTempAlloc);
    if (!clips.resize_uninitialized(references.size()))
        return nullptr;
    // An unresolved reference becomes a null clip in the same position, for which the builder
    // makes an empty entry.
    for (size_t i = 0; i < references.size(); ++i)
        clips[i] = references[i];
    memory::KinevraAllocator allocator(kMemAnimation);
    m_ClipSetBindings = BuildClipSetBindings(clips.data(), clips.size(), allocator);
    return m_ClipSetBindings;
}

template <class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    // Remapping is concerned with object references alone, so the constant, the names and the
    // flags are left out.
    if constexpr (std::is_base_of_v<ReferenceRemapTransfer, TransferFunction>)
    {
        TRANSFER(m_AnimationClips);
        TRANSFER(m_StateMachineBehaviours);
    }
    else
    {
        // Comes before the constant because the reader uses it as the size to reserve.
        TRANSFER(m_ControllerSize);
        // The allocator is attached only while the constant is transferred; the caller's own user
        // data is put back afterwards.
        void* const previousUserData = transfer.GetUserData();
        transfer.SetUserData(static_cast<memory::Allocator*>(&m_Allocator));
        if constexpr (kIsTypeTreeBuild<TransferFunction>)
        {
            // Building a type tree needs the layout alone, so a default constant is enough and the
            // controller is not touched.
            ControllerConstant layout;
            transfer.Transfer(layout, "m_Controller");
        }
        else if constexpr (kIsReader<TransferFunction>)
        {
            // A second read starts from a fresh constant: nothing of the old one survives in it.
            DestroyClipSetBindings();
            m_Allocator.Reset();
            m_Controller = nullptr;
            // EnsureConstant allocates only while m_Controller is null, hence the reset and the
            // assignment above it.
            ControllerConstant* constant = EnsureConstant(m_ControllerSize);
            if (constant != nullptr)
                transfer.Transfer(*constant, "m_Controller");
            else
                FailRead(transfer);
        }
        else
        {
            // No constant is written as an empty one.
            ControllerConstant empty;
            ValueArrayConstant noValues;
            ValueArray noDefaults;
            if (m_Controller == nullptr)
            {
                // DescribeFromConstant dereferences m_Values without a null test, so an empty
                // constant still needs a value list. The locals outlive the transfer that reads
                // them.
                empty.m_Values.Set(&noValues);
                empty.m_DefaultValues.Set(&noDefaults);
            }
            transfer.Transfer(m_Controller != nullptr ? *m_Controller : empty, "m_Controller");
        }
        transfer.SetUserData(previousUserData);
        TransferStringTable(transfer, m_TOS, "m_TOS");
        TRANSFER(m_AnimationClips);
        transfer.Align();
        TRANSFER(m_StateMachineBehaviourVectorDescription);
        TRANSFER(m_StateMachineBehaviours);
        transfer.Align();
        transfer.Transfer(m_MultiThreadedStateMachine, "m_MultiThreadedStateMachine", kMetaHideInEditor);
        transfer.Align();
        if constexpr (kIsReader<TransferFunction>)
        {
            SortBehaviourRanges(m_StateMachineBehaviourVectorDescription);
            // Has to follow the clips and the names: validation needs the clip count, and the
            // descriptions take their names from m_TOS.
            DropDamagedConstant();
        }
    }
}

// A constant that fails validation is dropped as a whole, not repaired. The descriptions are
// refreshed either way, so after a drop they are empty.
void AnimatorController::DropDamagedConstant()
{
    if (m_Controller != nullptr &&
        !ValidateControllerConstant(*m_Controller, static_cast<uint32_t>(m_AnimationClips.size())))
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "Animator controller '%s' is damaged (indices past its arrays); it is not used.",
                  GetName());
        m_Allocator.Reset();
        m_Controller = nullptr;
    }
    DescribeFromConstant();
}

namespace
{
// Only the first layer is described. Without layers the result is null and motionSet keeps the
// caller's value.
const StateMachineConstant* FirstLayerMachine(const ControllerConstant& constant, uint32_t& motionSet)
{
    if (constant.m_LayerCount == 0)
        return nullptr;
    const LayerConstant& layer = *constant.m_LayerArray[0];
    motionSet = layer.m_StateMachineMotionSetIndex;
    return constant.m_StateMachineArray[layer.m_StateMachineIndex].Get();
}

// A state plays for its blend's weighted length, as the state machine measures it: each weighted leaf's
// clip length times its m_Duration (a time scale, not a length), here at the parameters' defaults. A state
// without a tree has no motion to measure.
float StateLength(const ControllerConstant& constant, const StateConstant& state, uint32_t motionSet,
                  const ClipMuscleConstant* const* clips, uint32_t clipCount)
{
    const BlendTreeConstant* tree = GetBlendTreeConstant(state, motionSet);
    if (tree == nullptr)
        return 0;
    uint32_t leafCount = 0;
    // Only nodes that name a clip are leaves; the leaf list has to be sized for them before the
    // evaluation fills it.
    for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
        leafCount += tree->m_NodeArray[n]->m_ClipID != kNoClip ? 1 : 0;
    memory::KinevraAllocator allocator(kMemTempAlloc);
    BlendTreeLeafList* leaves = CreateBlendTreeLeafList(leafCount, allocator);
    BlendTreeScratch* scratch = CreateBlendTreeScratch(tree->m_NodeCount, allocator);
    float length = 0;
    // If either allocation failed, the length stays 0.
    if (leaves != nullptr && scratch != nullptr)
    {
        BlendTreeInputs inputs;
        inputs.m_Values = constant.m_Values.Get();
        inputs.m_ValueArray = constant.m_DefaultValues.Get();
        EvaluateBlendTreeWeights(*tree, inputs, *leaves, *scratch, clips, clipCount);
        // Two clips of 2 and 4 seconds weighted 0.25 and 0.75, each with an m_Duration of 1, give
        // 3.5 seconds.
        length = leaves->m_WeightedLength;
    }
    DestroyBlendTreeScratch(scratch, allocator);
    DestroyBlendTreeLeafList(leaves, allocator);
    return length;
}

AnimatorControllerParameterDescription DescribeParameter(const ValueConstant& value,
                                                         const ValueArray& defaults, core::string name)
{
    // The cast relies on the parameter types having the same numbers as the constant's value
    // types.
    AnimatorControllerParameterDescription parameter{
        std::move(name), static_cast<AnimatorControllerParameterType>(value.m_Type), 0.0f, 0, false};
    // Validation bounds every index by its array. A trigger has no default.
    switch (value.m_Type)
    {
    case kFloatType:
        // m_Index counts among the values of one type. It is not the position in m_ValueArray, so
        // each type reads its own array.
        parameter.defaultFloat = defaults.m_FloatValues[value.m_Index];
        break;
    case kInt32Type:
        parameter.defaultInt = defaults.m_IntValues[value.m_Index];
        break;
    case kBoolType:
        parameter.defaultBool = defaults.m_BoolValues[value.m_Index];
        break;
    default:
        break;
    }
    return parameter;
}
} // namespace

// Rebuilds every list from the constant, discarding edits made in code. Without a constant, all
// lists stay empty and the default state is 0.
void AnimatorController::DescribeFromConstant()
{
    m_LayerNames.clear();
    m_Parameters.clear();
    m_States.clear();
    m_StateLengthsPending = false;
    m_Transitions.clear();
    m_StateHashes.clear();
    m_TriggerHashes.clear();
    m_DefaultState = 0;
    if (m_Controller == nullptr)
        return;
    const ControllerConstant& constant = *m_Controller;
    for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
        m_LayerNames.push_back(NameFromHash(constant.m_LayerArray[l]->m_Binding));
    const ValueArrayConstant& values = *constant.m_Values;
    for (uint32_t v = 0; v < values.m_Count; ++v)
    {
        const ValueConstant& value = values.m_ValueArray[v];
        // Values of other types are skipped, so a parameter's position in m_Parameters can differ
        // from its index among the values.
        if (value.m_Type == kFloatType || value.m_Type == kInt32Type || value.m_Type == kBoolType ||
            value.m_Type == kTriggerType)
            m_Parameters.push_back(
                DescribeParameter(value, *constant.m_DefaultValues, NameFromHash(value.m_ID)));
    }

    uint32_t motionSet = 0;
    const StateMachineConstant* machine = FirstLayerMachine(constant, motionSet);
    if (machine == nullptr)
        return;
    for (uint32_t s = 0; s < machine->m_StateCount; ++s)
    {
        const StateConstant& state = *machine->m_StateConstantArray[s];
        // The length is a placeholder until GetStates measures it.
        m_States.push_back({NameFromHash(state.m_NameID), 0.0f});
        // Takes the hashes stored in the constant instead of hashing names, which may be empty
        // when m_TOS lacks them.
        m_StateHashes.push_back(
            {static_cast<int32_t>(state.m_NameID), static_cast<int32_t>(state.m_FullPathID)});
        // The stepping takes only transitions whose first condition is a trigger being set.
        for (uint32_t t = 0; t < state.m_TransitionCount; ++t)
        {
            const TransitionConstant& transition = *state.m_TransitionConstantArray[t];
            // A transition needs a first condition to examine and a destination that is a state of
            // this machine. With 3 states, a destination of 3 or more is skipped.
            if (transition.m_ConditionCount == 0 || transition.m_DestinationState >= machine->m_StateCount)
                continue;
            const ConditionConstant& condition = *transition.m_ConditionConstantArray[0];
            // A negative result means that the condition names no parameter; it has to be ruled
            // out before it is used as an index.
            const int32_t parameter = FindValueIndex(constant.m_Values.Get(), condition.m_EventID);
            if (condition.m_ConditionMode != kConditionIf || parameter < 0 ||
                values.m_ValueArray[parameter].m_Type != kTriggerType)
                continue;
            const uint32_t trigger = condition.m_EventID;
            m_Transitions.push_back({static_cast<int32_t>(s),
                                     static_cast<int32_t>(transition.m_DestinationState),
                                     NameFromHash(trigger)});
            // Added together with the transition, so entry i in both lists belongs to the same
            // one.
            m_TriggerHashes.push_back(static_cast<int32_t>(trigger));
        }
    }
    m_DefaultState = static_cast<int32_t>(machine->m_DefaultState);
    // Measuring needs the clips, which may still be replaced, so it waits for the first GetStates
    // call.
    m_StateLengthsPending = true;
}

// Measures the lengths on the first call after the constant or the clips changed, then returns the
// stored ones.
const dynamic_array<AnimatorControllerStateDescription>& AnimatorController::GetStates()
{
    if (!m_StateLengthsPending)
        return m_States;
    // Cleared before the work, so a controller without a usable machine is not examined again on
    // each call.
    m_StateLengthsPending = false;
    uint32_t motionSet = 0;
    const StateMachineConstant* machine = m_Controller != nullptr ? FirstLayerMachine(*m_Controller, motionSet) : nullptr;
    if (machine == nullptr)
        return m_States;
    // A clip that is missing or has no muscle clip counts as length 0.
    dynamic_array<const ClipMuscleConstant*> clips(kMemTempAlloc);
    for (const AnimationClipReference& reference : m_AnimationClips)
    {
        const AnimationClip* clip = reference;
        // Adds an entry for missing clips too, or the ones after them would move to the wrong clip
        // index.
        clips.push_back(clip != nullptr ? clip->GetMuscleClip() : nullptr);
    }
    // Bounded by both counts, because states added in code can make the list longer than the
    // machine's; those keep the length they were given.
    for (uint32_t s = 0; s < machine->m_StateCount && s < m_States.size(); ++s)
        m_States[s].length = StateLength(*m_Controller, *machine->m_StateConstantArray[s], motionSet, clips.data(),
                                         static_cast<uint32_t>(clips.size()));
    return m_States;
}

void AnimatorController::AddLayer(const core::string& name)
{
    m_LayerNames.push_back(name);
    // The first layer's name is part of every state's path, so a new layer can change the state
    // hashes.
    RebuildHashes();
    DescriptionChanged();
}

void AnimatorController::AddState(const AnimatorControllerStateDescription& state)
{
    m_States.push_back(state);
    RebuildHashes();
    DescriptionChanged();
}

void AnimatorController::AddTransition(const AnimatorControllerTransitionDescription& transition)
{
    m_Transitions.push_back(transition);
    RebuildHashes();
    DescriptionChanged();
}

// Recomputes all hashes, keeping entry i matched to state i and transition i. Runs after each
// added layer, state or transition.
void AnimatorController::RebuildHashes()
{
    // States are named by their path in the first layer.
    const core::string layer(m_LayerNames.empty() ? core::string("Base Layer") : m_LayerNames[0]);
    m_StateHashes.clear();
    m_TriggerHashes.clear();
    if (!m_StateHashes.resize_uninitialized(m_States.size()) ||
        !m_TriggerHashes.resize_uninitialized(m_Transitions.size()))
    {
        // If either resize failed, both lists are emptied, so no uninitialized hash can be read.
        m_StateHashes.clear();
        m_TriggerHashes.clear();
        return;
    }
    for (size_t i = 0; i < m_States.size(); ++i)
    {
        // With no layer named, a state "Run" is hashed once as "Run" and once as "Base Layer.Run".
        const core::string path = layer + "." + m_States[i].name;
        m_StateHashes[i] = {StringToHash(m_States[i].name.c_str()), StringToHash(path.c_str())};
    }
    for (size_t i = 0; i < m_Transitions.size(); ++i)
        m_TriggerHashes[i] = StringToHash(m_Transitions[i].trigger.c_str());
}

// Falls back to 0 when the stored index is out of range: 5 with three states gives 0. With no
// states it is also 0, so callers must check that the list is not empty before indexing it.
int32_t AnimatorController::GetDefaultState() const
{
    return m_DefaultState >= 0 && static_cast<size_t>(m_DefaultState) < m_States.size() ? m_DefaultState : 0;
}
