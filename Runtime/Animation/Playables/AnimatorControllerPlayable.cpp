/*
 * Runs the state machines of an animator controller inside a playable graph. SetController creates
 * the evaluation records, builds an internal graph (a layer mixer, a state machine mixer per
 * layer, and two sides of clip leaves below each) and starts the machines. PrepareFrame steps the
 * machines, which are handed those mixers, and the root-motion and pose passes then read the graph
 * through input 0. Behaviour callbacks may replace the controller during a step, so replaced
 * records wait in m_Retired until m_Evaluating drops. Bind maps animation curves to parameters,
 * and the root-motion pass carries their values over.
 */
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/StringToHash.h"
#include "Runtime/Animation/Clips/ClipSetBindings.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Kinevra/Avatar/AnimationClipSet.h"
#include "Runtime/Animation/Kinevra/StateMachine/ControllerRecords.h"
#include "Runtime/Animation/Kinevra/StateMachine/StateMachineEvaluation.h"
#include "Runtime/Animation/Kinevra/Transfer/MemoryBlob.h"
#include "Runtime/Animation/Kinevra/Values/ValueArrayOps.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Playables/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/Playables/AnimationMixerPlayable.h"
#include "Runtime/Animation/Playables/AnimationPosePlayable.h"
#include "Runtime/Animation/Playables/ControllerStateMixers.h"
#include "Runtime/Animation/Playables/GraphEvaluation.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Animation/Scripting/AnimationScriptingHooks.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/Animation/AnimationBinding.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/SceneGraph/Cloning/CloneObject.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/Messages/ObjectLinkList.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

using namespace kinevra;

namespace
{
// Hands the machine's sub-state-machine notifications to the controller's behaviours; a controller
// released or replaced during a callback ends the evaluation.
class ControllerDispatcher final : public StateMachineDispatcher
{
public:
    ControllerDispatcher(const AnimatorControllerPlayable& playable, const ControllerRuntimeMemory* expected)
        : m_Playable(playable), m_Expected(expected)
    {
    }
    // Compares the memory in use now with the one the evaluation began with. While m_Evaluating is
    // set a replaced memory is parked, not freed, so a new block cannot take its address and pass
    // for it.
    bool IsControllerValid() const override
    {
        return m_Playable.CanSend() && m_Playable.GetControllerMemory() == m_Expected;
    }
    bool HasBehaviours() const override { return m_Playable.HasBehaviours(); }
    void SendStateMachineMessage(uint32_t code, uint32_t fullPathID, int32_t layer) override
    {
        ::SendStateMachineMessage(m_Playable.GetBehaviourDispatcher(), fullPathID, layer, code);
    }

private:
    const AnimatorControllerPlayable& m_Playable;
    // Compared by address and never read through, so it may outlive what it points to.
    const ControllerRuntimeMemory* m_Expected;
};

// The most clip leaves any state of the machine plays in one motion set.
uint32_t LargestLeafCount(const StateMachineConstant& machine)
{
    // BuildInternalGraph creates this many clip leaves on each side, so whichever state is shown
    // finds enough of them. Nodes without a clip are not counted: a tree of five nodes with three
    // clips gives 3.
    uint32_t largest = 0;
    for (uint32_t s = 0; s < machine.m_StateCount; ++s)
    {
        for (uint32_t k = 0; k < machine.m_MotionSetCount; ++k)
        {
            const BlendTreeConstant* tree = GetBlendTreeConstant(*machine.m_StateConstantArray[s], k);
            uint32_t leaves = 0;
            for (uint32_t n = 0; tree != nullptr && n < tree->m_NodeCount; ++n)
                leaves += tree->m_NodeArray[n]->m_ClipID != kNoClip ? 1 : 0;
            largest = std::max(largest, leaves);
        }
    }
    return largest;
}

template <typename T>
T* CreateInternal(PlayableGraph& graph)
{
    // A failed creation is passed on as null, which AttachInternal refuses, so callers can nest
    // the two calls.
    T* playable = graph.CreatePlayable<T>();
    if (playable != nullptr)
        playable->SetTag(kAnimationControllerGraphTag);
    return playable;
}

// Appends source to destination's inputs with that weight; neither end counts it as a change of shape.
bool AttachInternal(AnimationPlayable* source, AnimationPlayable& destination, float weight)
{
    if (source == nullptr || Playable::Connect(source, &destination, -1, -1) != ConnectResult::kConnected)
        return false;
    destination.SetInputWeight(destination.GetInputCount() - 1, weight);
    source->topologyChanged = false;
    destination.topologyChanged = false;
    return true;
}

void PutStateFloat(int32_t& word, float value)
{
    // Copies the bits, not the number: 1.0f is stored as 0x3F800000, and a reader has to copy it
    // back into a float the same way.
    std::memcpy(&word, &value, sizeof value);
}
} // namespace

AnimatorControllerPlayable::AnimatorControllerPlayable()
    : m_Retired(kMemAnimation), m_Parameters(kMemAnimation), m_LayerNames(kMemAnimation),
      m_CurveDriven(kMemAnimation), m_CurveMap(kMemAnimation), m_Clips(kMemAnimation),
      m_ClipConstants(kMemAnimation), m_MotionSetWeights(kMemAnimation), m_StateMixers(kMemAnimation),
      m_Behaviours(kMemAnimation)
{
    SetTag(kAnimationControllerPlayableTag);
    m_BehaviourDispatcher.sender = this;
}

AnimatorControllerPlayable::~AnimatorControllerPlayable()
{
    DestroyCurveBuffers();
    DestroyBehaviours();
    DestroyInternalGraph();
    RetireRecords();
    // RetireRecords frees nothing while m_Evaluating is set, so the list is emptied here in either
    // case.
    ReleaseRetiredRecords();
}

Object* AnimatorControllerPlayable::GetAsset() const
{
    return m_Controller;
}

void AnimatorControllerPlayable::SetController(RuntimeAnimatorController* controller)
{
    // Setting the running controller again keeps its states and parameters as they are. Null does
    // not leave here, so it goes on to drop the records and the internal graph, and a controller
    // whose earlier set-up failed is tried again.
    if (controller != nullptr && controller == static_cast<RuntimeAnimatorController*>(m_Controller) &&
        IsInitialized())
        return;
    m_Controller = controller;
    // The order matters: the old records go before new ones take their fields, and the graph is
    // built from m_Constant and m_Memory, which CreateControllerMemory sets.
    RetireRecords();
    CreateControllerMemory();
    BuildInternalGraph();
    InstantiateBehaviours();
    // Bindings made for the old controller, such as m_CurveMap, no longer fit, so this playable
    // and its binding root are marked for the next binding walk.
    MarkNeedsRebind();
    needsRebind = true;
    m_SupportsMultithread = controller != nullptr && controller->UsesMultiThreadedStateMachine();
}

void AnimatorControllerPlayable::RetireRecords()
{
    // The three records leave together with the allocator of the memory block, which later tells
    // how to free the memory. Nothing is pushed when all three are null, so repeated calls add no
    // empty entries.
    if (m_Input != nullptr || m_Memory != nullptr || m_Workspace != nullptr)
        m_Retired.push_back(Records{m_Input, m_Memory, m_Workspace, m_MemoryBlockAllocator});
    m_Input = nullptr;
    m_Memory = nullptr;
    m_Workspace = nullptr;
    m_MemoryBlockAllocator = nullptr;
    m_MemoryBlobSize = 0;
    m_Constant = nullptr;
    m_Parameters.clear();
    m_LayerNames.clear();
    m_CurveDriven.clear();
    m_MotionSetWeights.clear();
    // Inside a behaviour callback the evaluation further up the stack still reads these records;
    // EvaluateStateMachines frees them when it ends.
    if (!m_Evaluating)
        ReleaseRetiredRecords();
}

void AnimatorControllerPlayable::ReleaseRetiredRecords()
{
    // A memory made by SaveMemoryToBlob or RestoreMemory is one block and goes back to the
    // allocator that gave it; one built by CreateControllerRuntimeMemory is taken apart with the
    // playable's own allocator. Entries pushed by ReplaceMemory carry just a memory, with null
    // input and workspace.
    for (const Records& records : m_Retired)
    {
        DestroyControllerEvaluationInput(records.input, GetAllocator());
        if (records.memoryBlock != nullptr)
            records.memoryBlock->Deallocate(records.memory);
        else
            DestroyControllerRuntimeMemory(records.memory, GetAllocator());
        DestroyControllerEvaluationWorkspace(records.workspace, GetAllocator());
    }
    m_Retired.clear();
}

void AnimatorControllerPlayable::ReplaceMemory(ControllerRuntimeMemory* memory, memory::Allocator* block,
                                               size_t size)
{
    if (memory == m_Memory)
        return;
    // An evaluation in a behaviour message may still read the old memory.
    m_Retired.push_back(Records{nullptr, m_Memory, nullptr, m_MemoryBlockAllocator});
    m_Memory = memory;
    m_MemoryBlockAllocator = block;
    // A size other than 0 marks the memory as a single block, which RestoreMemory may overwrite in
    // place.
    m_MemoryBlobSize = size;
    if (!m_Evaluating)
        ReleaseRetiredRecords();
}

void AnimatorControllerPlayable::SyncStateClips()
{
    if (m_Memory == nullptr || m_Constant == nullptr)
        return;
    for (uint32_t m = 0;
         m < m_StateMixers.size() && m < m_Constant->m_StateMachineCount && m < m_Memory->m_StateMachineCount;
         ++m)
    {
        ControllerStateMixers* mixers = m_StateMixers[m];
        const StateMachineConstant& machine = *m_Constant->m_StateMachineArray[m];
        const StateMachineMemory& memory = *m_Memory->m_StateMachineMemory[m];
        // The next state's mixer sits at input 1, the current one's at input 0.
        const uint32_t states[2] = {memory.m_NextStateIndex, memory.m_CurrentStateIndex};
        // Input 1 is handled before input 0. With input 1, states[1 - 1] is the next state; with
        // input 0, states[1 - 0] is the current one. An index outside the machine's states means
        // there is nothing to sync on that side.
        for (uint32_t set = 0; mixers != nullptr && set < mixers->GetMotionSetCount(); ++set)
            for (int32_t input = 1; input >= 0; --input)
                if (states[1 - input] < machine.m_StateCount)
                    mixers->SyncLeafClips(set, input, *machine.m_StateConstantArray[states[1 - input]]);
    }
}

void AnimatorControllerPlayable::SaveMemoryToBlob(memory::Allocator& allocator)
{
    // A size other than 0 means the memory is already one block, so a second call does nothing. If
    // the copy fails, the current memory stays in use.
    if (m_Memory == nullptr || m_MemoryBlobSize != 0)
        return;
    size_t size = 0;
    ControllerRuntimeMemory* blob = CopyControllerMemoryToBlob(*m_Memory, allocator, size);
    if (blob != nullptr)
        ReplaceMemory(blob, &allocator, size);
}

void AnimatorControllerPlayable::RestoreMemory(ControllerRuntimeMemory& source, memory::Allocator& allocator)
{
    if (m_Memory == nullptr)
        return;
    if (&source != m_Memory)
    {
        size_t size = 0;
        // A memory that is not one block has no room: the copy only measures.
        memory::InPlaceAllocator current(m_MemoryBlobSize != 0 ? m_Memory : nullptr, m_MemoryBlobSize);
        // The first copy goes straight into the current block when that is large enough, and
        // m_Memory then keeps its address. Otherwise it returns null but leaves the size needed:
        // with a block of 400 bytes and a source of 640, size becomes 640 and a new block of that
        // size is allocated below.
        ControllerRuntimeMemory* copy = CopyControllerMemoryToBlob(source, current, size);
        if (copy == nullptr)
        {
            // The blob is aligned to 16 inside its block, so the block is too.
            void* block = size != 0 ? allocator.Allocate(size, 16) : nullptr;
            if (block == nullptr)
                return;
            memory::InPlaceAllocator inPlace(block, size);
            size_t written = 0;
            copy = CopyControllerMemoryToBlob(source, inPlace, written);
            if (copy == nullptr)
            {
                // The new block has no owner yet, so it is given back here; the old memory and its
                // playback state are left as they were.
                allocator.Deallocate(block);
                return;
            }
            ReplaceMemory(copy, &allocator, size);
        }
    }
    // From here on PrepareFrame skips the state machines, so a frame does not step over the
    // restored state.
    m_Memory->m_InPlayback = true;
    // No evaluation runs during playback to set the mixers up for an interruption, so it is done
    // from the restored memory. The foot IK flag comes from the machine's last output, or is false
    // where there is none.
    for (uint32_t m = 0; m < m_StateMixers.size() && m < m_Memory->m_StateMachineCount; ++m)
    {
        const bool interrupted = m_Memory->m_StateMachineMemory[m]->m_InInterruptedTransition;
        const bool ikOnFeet = m_Workspace != nullptr && m < m_Workspace->m_StateMachineCount &&
                                      m_Workspace->m_StateMachineOutputs[m]
                                  ? m_Workspace->m_StateMachineOutputs[m]->m_IKOnFeet
                                  : false;
        ControllerStateMixers* mixers = m_StateMixers[m];
        for (uint32_t set = 0; mixers != nullptr && set < mixers->GetMotionSetCount(); ++set)
            if (AnimationStateMachineMixerPlayable* mixer = mixers->GetMixer(set))
                mixer->UpdateInterruption(interrupted, ikOnFeet);
    }
}

void AnimatorControllerPlayable::CreateControllerMemory()
{
    RuntimeAnimatorController* controller = m_Controller;
    if (controller == nullptr)
        return;
    const ControllerConstant* constant = controller->GetControllerConstant();
    if (constant == nullptr)
    {
        LogReport(kLogModeWarning, 0,
                  "The Animator Controller (%s) you have used is not valid. Animations will not play",
                  controller->GetName());
        return;
    }
    m_Input = CreateControllerEvaluationInput(*constant, GetAllocator());
    m_Memory = CreateControllerRuntimeMemory(*constant, GetAllocator());
    m_Workspace = CreateControllerEvaluationWorkspace(*constant, GetAllocator());
    if (m_Input == nullptr || m_Memory == nullptr || m_Workspace == nullptr)
    {
        // Retiring frees whichever of the three were made, and m_Constant is still null, so
        // methods that test it see no controller.
        RetireRecords();
        return;
    }
    // Set after all three allocations succeeded: BuildInternalGraph, for one, tests m_Constant and
    // then reads m_Memory without a test of its own.
    m_Constant = constant;

    m_Clips.clear();
    m_ClipConstants.clear();
    ClipSetBindings* bindings = controller->GetClipSetBindings();
    const AnimationClipSet* set = bindings != nullptr ? bindings->clipSet : nullptr;
    // Both lists are filled in step, with null for a missing clip, so one index names the same
    // clip in each of them and in the clip set.
    for (uint32_t i = 0; set != nullptr && i < set->clipCount; ++i)
    {
        AnimationClip* clip = set->clips[i].clip;
        m_Clips.push_back(clip);
        m_ClipConstants.push_back(clip != nullptr ? clip->GetMuscleClip() : nullptr);
    }

    for (uint32_t l = 0; l < constant->m_LayerCount; ++l)
        m_LayerNames.push_back(controller->NameFromHash(constant->m_LayerArray[l]->m_Binding));
    const ValueArrayConstant* values = constant->m_Values.Get();
    const ValueArray* defaults =
        constant->m_DefaultValues.IsNull() ? nullptr : constant->m_DefaultValues.Get();
    // m_Parameters keeps the order of m_ValueArray, so an index from FindValueIndex fits it and
    // m_CurveDriven as well. m_Index counts within one type: for float, bool, float the indices
    // could be 0, 0, 1, and the third default is then m_FloatValues[1]. Without a matching default
    // the description keeps 0 or false.
    for (uint32_t v = 0; values != nullptr && v < values->m_Count; ++v)
    {
        const ValueConstant& value = values->m_ValueArray[v];
        AnimatorControllerParameterDescription parameter{
            controller->NameFromHash(value.m_ID), static_cast<AnimatorControllerParameterType>(value.m_Type),
            0.0f, 0, false};
        if (defaults != nullptr && value.m_Type == kFloatType && value.m_Index < defaults->m_FloatCount)
            parameter.defaultFloat = defaults->m_FloatValues[value.m_Index];
        else if (defaults != nullptr && value.m_Type == kInt32Type && value.m_Index < defaults->m_IntCount)
            parameter.defaultInt = defaults->m_IntValues[value.m_Index];
        else if (defaults != nullptr && value.m_Type == kBoolType && value.m_Index < defaults->m_BoolCount)
            parameter.defaultBool = defaults->m_BoolValues[value.m_Index];
        m_Parameters.push_back(parameter);
    }
    m_CurveDriven.resize_initialized(m_Parameters.size(), 0);
    // One weight array serves all machines, so it has the size of the largest: machines with 1 and
    // 3 motion sets give 3 entries.
    uint32_t motionSets = 0;
    for (uint32_t m = 0; m < constant->m_StateMachineCount; ++m)
        motionSets = std::max(motionSets, constant->m_StateMachineArray[m]->m_MotionSetCount);
    m_MotionSetWeights.resize_initialized(motionSets, 0.0f);
}

void AnimatorControllerPlayable::DestroyInternalGraph()
{
    if (m_LayerMixer != nullptr)
    {
        if (PlayableGraph* graph = GetGraph())
            graph->DestroySubgraph(m_LayerMixer->GetHandle());
        m_LayerMixer = nullptr;
    }
    for (ControllerStateMixers* mixers : m_StateMixers)
    {
        // These were built with placement new in labelled memory, so the destructor and the free
        // are separate calls.
        mixers->~ControllerStateMixers();
        FreeWithLabel(mixers, kMemAnimation);
    }
    m_StateMixers.clear();
}

void AnimatorControllerPlayable::BuildInternalGraph()
{
    // Any earlier graph goes first, so a rebuild does not leave a second layer mixer behind. With
    // no constant or no graph the playable ends up without an internal graph.
    DestroyInternalGraph();
    PlayableGraph* graph = GetGraph();
    if (m_Constant == nullptr || graph == nullptr)
        return;
    const ControllerConstant& constant = *m_Constant;
    m_LayerMixer = CreateInternal<AnimationLayerMixerPlayable>(*graph);
    if (m_LayerMixer == nullptr)
        return;
    // The layer mixer belongs at input 0, where PrepareFrame looks for it: the first build appends
    // the input, a later one reuses port 0.
    Playable::Connect(m_LayerMixer, this, -1, GetInputCount() == 0 ? -1 : 0);
    m_LayerMixer->topologyChanged = false;
    topologyChanged = false;

    // There is one set of mixers per machine, not per layer: synced layers share a machine and
    // differ in the motion set. The sets exist before the layer loop because it stores into them
    // by machine index.
    for (uint32_t m = 0; m < constant.m_StateMachineCount; ++m)
    {
        void* memory =
            AllocateWithLabel(sizeof(ControllerStateMixers), alignof(ControllerStateMixers), kMemAnimation);
        if (memory == nullptr)
            return;
        m_StateMixers.push_back(new (memory) ControllerStateMixers(
            constant.m_StateMachineArray[m]->m_MotionSetCount, m_Clips, m_ClipConstants));
    }
    float* layerWeights = m_Memory->m_LayerWeights.IsNull() ? nullptr : m_Memory->m_LayerWeights.Get();
    for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
    {
        const LayerConstant& layer = *constant.m_LayerArray[l];
        if (layer.m_StateMachineIndex >= constant.m_StateMachineCount)
            continue;
        const StateMachineConstant& machine = *constant.m_StateMachineArray[layer.m_StateMachineIndex];
        m_Memory->m_StateMachineMemory[layer.m_StateMachineIndex]->m_InInterruptedTransition = false;
        AnimationStateMachineMixerPlayable* mixer =
            CreateInternal<AnimationStateMachineMixerPlayable>(*graph);
        if (!AttachInternal(mixer, *m_LayerMixer, l == 0 || layerWeights == nullptr ? 1.0f : layerWeights[l]))
            return;
        // Input 0 is the current state's side, input 1 the next state's, and input 2 a pose. The
        // weights 1, 0, 0 show the current state until a machine changes them.
        AnimationMixerPlayable* sides[2] = {CreateInternal<AnimationMixerPlayable>(*graph),
                                            CreateInternal<AnimationMixerPlayable>(*graph)};
        if (!AttachInternal(sides[0], *mixer, 1.0f) || !AttachInternal(sides[1], *mixer, 0.0f) ||
            !AttachInternal(CreateInternal<AnimationPosePlayable>(*graph), *mixer, 0.0f))
            return;
        const uint32_t leaves = LargestLeafCount(machine);
        // The leaves are made once for the largest state and get their clips later, so changing
        // states needs no new playables. If the largest state plays 3 clips, each side gets 3
        // leaves and the pose, 4 inputs in all.
        for (uint32_t n = 0; n < leaves; ++n)
            for (AnimationMixerPlayable* side : sides)
                AttachInternal(CreateInternal<AnimationClipPlayable>(*graph), *side, 0.0f);
        // Has to come last: the clip queries and the event gathering treat the last input of a
        // side as the pose and stop before it.
        for (AnimationMixerPlayable* side : sides)
            AttachInternal(CreateInternal<AnimationPosePlayable>(*graph), *side, 0.0f);
        m_StateMixers[layer.m_StateMachineIndex]->SetMixer(layer.m_StateMachineMotionSetIndex, mixer);
    }

    // The machines are started after the wiring because each gets its mixers through
    // output.m_Mixers and can then reach the new playables.
    for (uint32_t m = 0; m < constant.m_StateMachineCount; ++m)
    {
        ControllerDispatcher dispatcher(*this, m_Memory);
        StateMachineInput input;
        input.m_Clips = m_ClipConstants.data();
        input.m_ClipCount = static_cast<uint32_t>(m_ClipConstants.size());
        input.m_Speed = m_Input->m_Speed;
        input.m_Values = m_Memory->m_Values.IsNull() ? nullptr : m_Memory->m_Values.Get();
        std::fill(m_MotionSetWeights.begin(), m_MotionSetWeights.end(), 0.0f);
        if (!m_MotionSetWeights.empty())
            m_MotionSetWeights[0] = 1.0f;
        input.m_MotionSetWeights = m_MotionSetWeights.data();
        input.m_Dispatcher = &dispatcher;
        StateMachineWorkspace& workspace = *m_Workspace->m_StateMachineWorkspaces[m];
        workspace.m_Values = constant.m_Values.Get();
        workspace.m_TriggerResetFlags = m_Workspace->m_BooleanScratch;
        StateMachineOutput& output = *m_Workspace->m_StateMachineOutputs[m];
        output.m_Mixers = static_cast<StateMachineMixers*>(m_StateMixers[m]);
        StartStateMachine(*constant.m_StateMachineArray[m], input, output, *m_Memory->m_StateMachineMemory[m],
                          workspace);
    }
    ApplyLayerWeights();
}

void AnimatorControllerPlayable::ApplyLayerWeights()
{
    if (m_LayerMixer == nullptr || m_Constant == nullptr || m_Memory == nullptr)
        return;
    const ControllerConstant& constant = *m_Constant;
    for (uint32_t l = 0; l < constant.m_LayerCount && l < m_LayerMixer->GetLayerCount(); ++l)
    {
        const LayerConstant& layer = *constant.m_LayerArray[l];
        const float weight = m_Memory->m_LayerWeights[l];
        float autoWeight = 1.0f;
        if (layer.m_StateMachineIndex < m_Memory->m_StateMachineCount)
        {
            const StateMachineMemory& machine = *m_Memory->m_StateMachineMemory[layer.m_StateMachineIndex];
            if (layer.m_StateMachineMotionSetIndex < machine.m_MotionSetCount)
                autoWeight = machine.m_MotionSetAutoWeightArray[layer.m_StateMachineMotionSetIndex];
        }
        // The input weight includes the machine's automatic weight, while the record keeps the
        // layer weight alone: 0.5 with an automatic weight of 0.8 gives an input weight of 0.4 and
        // a record weight of 0.5. Layer 0 is held at 1 whatever weight is stored for it.
        m_LayerMixer->SetInputWeight(static_cast<int32_t>(l), l == 0 ? 1.0f : weight * autoWeight);
        AnimationLayerMixerPlayable::LayerRecord* record = m_LayerMixer->GetLayerRecord(l);
        record->weight = l == 0 ? 1.0f : weight;
        record->additive = layer.m_LayerBlendingMode == 1;
    }
}

void AnimatorControllerPlayable::PrepareFrame(const PlayableFrameInfo& frame)
{
    // A playable in playback keeps the state that RestoreMemory put there, and one without its
    // layer mixer has nothing to drive.
    if (!IsInitialized() || GetInputCount() == 0 || GetInput(0).source == nullptr || m_Memory->m_InPlayback)
        return;
    const float deltaTime = static_cast<float>(frame.deltaTime);
    // m_FirstEval leaves 0 on the first frame that moves time, so frames with a zero delta do not
    // count as the first. MarkFirstEvalDone takes it on to 2.
    if (deltaTime != 0.0f && m_Memory->m_FirstEval == 0)
        m_Memory->m_FirstEval = 1;
    EvaluateStateMachines(deltaTime);
    // The flags are raised on the root so that a walk starting there learns of changes below. The
    // root is null when an output branches, and the flags then stay on this playable. The cast
    // holds because the search starts at an animation playable and climbs through that kind.
    if (Playable* root = FindBindingRoot(this, kPlayableKindAnimation))
    {
        AnimationPlayable& animation = static_cast<AnimationPlayable&>(*root);
        if (needsRebind || !isBound || rootNeedsRebind)
            animation.rootNeedsRebind = true;
        if (capturePending)
            animation.capturePending = true;
    }
}

void AnimatorControllerPlayable::EvaluateStateMachines(float deltaTime)
{
    // Recomputed on each run: it ends up true if any machine evaluated is in an interrupted
    // transition, which needs a captured pose.
    capturePending = false;
    if (!IsInitialized())
        return;
    // Behaviour callbacks can call back into this playable. While this is set, records they
    // replace are parked in m_Retired, so the local memory pointer stays readable to the end.
    m_Evaluating = true;
    const ControllerConstant& constant = *m_Constant;
    ControllerRuntimeMemory* memory = m_Memory;
    ControllerDispatcher dispatcher(*this, memory);
    ValueArray* values = memory->m_Values.IsNull() ? nullptr : memory->m_Values.Get();
    const uint32_t booleans = values != nullptr ? values->m_BoolCount : 0;
    // There is one flag per boolean value, shared by all machines of this evaluation; stale flags
    // would spend triggers that no transition used.
    if (m_Workspace->m_BooleanScratch != nullptr)
        std::fill(m_Workspace->m_BooleanScratch, m_Workspace->m_BooleanScratch + booleans, false);

    for (uint32_t m = 0; m < constant.m_StateMachineCount; ++m)
    {
        StateMachineInput input;
        input.m_DeltaTime = deltaTime;
        input.m_Clips = m_ClipConstants.data();
        input.m_ClipCount = static_cast<uint32_t>(m_ClipConstants.size());
        input.m_Speed = m_Input->m_Speed;
        input.m_Values = values;
        // Motion set 0 gets weight 1, and a synced layer adds its layer weight if it affects
        // timing. With a synced layer on motion set 1 at weight 0.25 the array is {1, 0.25}; if
        // that layer does not affect timing, it is {1, 0}.
        std::fill(m_MotionSetWeights.begin(), m_MotionSetWeights.end(), 0.0f);
        for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
        {
            const LayerConstant& layer = *constant.m_LayerArray[l];
            const uint32_t motionSet = layer.m_StateMachineMotionSetIndex;
            if (layer.m_StateMachineIndex != m || motionSet >= m_MotionSetWeights.size())
                continue;
            // The layer on motion set 0 owns the machine: its request slot and index are the ones
            // used, which is why ValidateGotoState refuses requests to synced layers.
            if (motionSet == 0)
            {
                m_MotionSetWeights[0] = 1.0f;
                input.m_Request = m_Input->m_LayerRequests + l;
                input.m_LayerIndex = static_cast<int32_t>(l);
            }
            else if (layer.m_SyncedLayerAffectsTiming)
                m_MotionSetWeights[motionSet] = memory->m_LayerWeights[l];
        }
        input.m_MotionSetWeights = m_MotionSetWeights.data();
        input.m_EvaluationMode = memory->m_FirstEval;
        input.m_Dispatcher = &dispatcher;
        StateMachineWorkspace& workspace = *m_Workspace->m_StateMachineWorkspaces[m];
        workspace.m_Values = constant.m_Values.Get();
        workspace.m_TriggerResetFlags = m_Workspace->m_BooleanScratch;
        StateMachineOutput& output = *m_Workspace->m_StateMachineOutputs[m];
        output.m_Mixers =
            m < m_StateMixers.size() ? static_cast<StateMachineMixers*>(m_StateMixers[m]) : nullptr;
        StateMachineMemory& machine = *memory->m_StateMachineMemory[m];
        EvaluateStateMachine(*constant.m_StateMachineArray[m], input, output, machine, workspace);
        // This is still the memory the evaluation began with, even if a callback replaced
        // m_Memory; the test for that comes after.
        capturePending |= machine.m_InInterruptedTransition;
        machine.m_ResetPlayableGraph = false;
        // A callback released or replaced the controller, so the remaining machines must not run
        // or send messages on its behalf.
        if (!dispatcher.IsControllerValid())
            break;
    }
    // After a swap the local values no longer belong to the memory in use, so neither triggers nor
    // weights are touched. Triggers are cleared after the loop, which lets several machines fire
    // on the same trigger in one evaluation.
    if (m_Memory == memory && values != nullptr && m_Workspace->m_BooleanScratch != nullptr)
    {
        // Triggers a firing transition used are spent.
        for (uint32_t b = 0; b < booleans; ++b)
            if (m_Workspace->m_BooleanScratch[b])
                values->m_BoolValues[b] = false;
        ApplyLayerWeights();
    }
    m_Evaluating = false;
    ReleaseRetiredRecords();
}

namespace
{
// Copies between parameters and the generic values that curves drive, only where both have one type;
// toGeneric picks the direction.
void CopyControllerCurveValues(const ValueArrayConstant& parameters, const ValueArrayConstant& generic,
                               const dynamic_array<int32_t>& curveMap, const ValueArray& source,
                               ValueArray& destination, bool toGeneric)
{
    // curveMap[p] is the generic slot of parameter p, or -1. If p has float index 1 and its slot
    // has float index 4, toGeneric copies source[1] to destination[4], and the other direction
    // copies source[4] to destination[1]. Booleans and triggers match neither copy branch, so
    // curves do not drive them.
    for (size_t p = 0; p < curveMap.size() && p < parameters.m_Count; ++p)
    {
        const int32_t slot = curveMap[p];
        if (slot < 0 || static_cast<uint32_t>(slot) >= generic.m_Count)
            continue;
        const ValueConstant& parameter = parameters.m_ValueArray[p];
        const ValueConstant& value = generic.m_ValueArray[slot];
        if (parameter.m_Type != value.m_Type)
            continue;
        const uint32_t from = toGeneric ? parameter.m_Index : value.m_Index;
        const uint32_t to = toGeneric ? value.m_Index : parameter.m_Index;
        if (value.m_Type == kFloatType && from < source.m_FloatCount && to < destination.m_FloatCount)
            destination.m_FloatValues[to] = source.m_FloatValues[from];
        else if (value.m_Type == kInt32Type && from < source.m_IntCount && to < destination.m_IntCount)
            destination.m_IntValues[to] = source.m_IntValues[from];
    }
}
} // namespace

void AnimatorControllerPlayable::Bind(const AnimationBindingContext& context)
{
    // While bound this does nothing, so a stale playable must be unbound first, as BindVisit does.
    // Without a controller reference it returns before isBound is set.
    if (isBound || m_Controller.GetInstanceID() == 0)
        return;
    m_CurveMap.clear();
    if (m_Constant != nullptr && !m_Constant->m_Values.IsNull())
    {
        const ValueArrayConstant& values = *m_Constant->m_Values;
        // Parameters without a curve stay at -1. The binding index i is later used as an index
        // into context.valueConstant, so the bindings and the values have to be in the same order.
        m_CurveMap.resize_initialized(values.m_Count, -1);
        const int32_t animatorClass = Animator::GetClassTypeRecord()->persistentTypeID;
        for (uint32_t i = 0; context.genericBindings != nullptr && i < context.genericBindingCount; ++i)
        {
            const GenericBinding& binding = context.genericBindings[i];
            if (binding.typeID != animatorClass)
                continue;
            const int32_t parameter = FindValueIndex(&values, binding.attribute);
            if (parameter >= 0)
                m_CurveMap[parameter] = static_cast<int32_t>(i);
        }
    }
    m_BehaviourDispatcher.owner = static_cast<Object*>(context.behaviourTarget);
    DestroyCurveBuffers();
    ValueArray* values = Values();
    if (!m_CurveMap.empty() && context.valueConstant != nullptr && values != nullptr)
    {
        m_CurveBuffer = CreateValueArray(*context.valueConstant, GetAllocator());
        m_CurveMask = CreateValueArrayMask(*context.valueConstant, GetAllocator());
        // Buffer and mask exist as a pair or not at all, so testing the mask in PrepareCurveMask
        // covers the buffer too.
        if (m_CurveBuffer == nullptr || m_CurveMask == nullptr)
            DestroyCurveBuffers();
        else
        {
            if (context.defaultValues != nullptr)
                ValueArrayCopy(*context.defaultValues, *m_CurveBuffer);
            // The parameters go over the defaults, so a driven slot starts from the parameter's
            // present value.
            CopyControllerCurveValues(*m_Constant->m_Values, *context.valueConstant, m_CurveMap, *values,
                                      *m_CurveBuffer, true);
        }
    }
    AnimationPlayable::Bind(context);
}

void AnimatorControllerPlayable::Unbind()
{
    m_CurveMap.clear();
    DestroyCurveBuffers();
    AnimationPlayable::Unbind();
}

void AnimatorControllerPlayable::DestroyCurveBuffers()
{
    DestroyValueArray(m_CurveBuffer, GetAllocator());
    DestroyValueArrayMask(m_CurveMask, GetAllocator());
    m_CurveBuffer = nullptr;
    m_CurveMask = nullptr;
}

bool AnimatorControllerPlayable::PrepareCurveMask(const AnimationBindingContext& context,
                                                  const AnimationPassInput& input, bool writable,
                                                  AnimationPassInput& pass)
{
    // Copied before the tests so that a false result still leaves a usable pass; EvaluatePose
    // relies on this and ignores the result.
    pass = input;
    if (m_CurveMap.empty() || m_CurveMask == nullptr || context.valueConstant == nullptr ||
        m_Constant == nullptr || m_Constant->m_Values.IsNull())
        return false;
    if (input.valueMask != nullptr)
        CopyValueArrayMask(*input.valueMask, *m_CurveMask);
    else
        SetValueArrayMask(*m_CurveMask, true);
    const ValueArrayConstant& generic = *context.valueConstant;
    // The driven slots are set after the incoming mask is copied, so they override it: open in the
    // root-motion pass, closed in the pose pass, which then leaves the parameters' slots alone.
    for (int32_t slot : m_CurveMap)
    {
        if (slot < 0 || static_cast<uint32_t>(slot) >= generic.m_Count)
            continue;
        const ValueConstant& value = generic.m_ValueArray[slot];
        if (value.m_Type == kFloatType && value.m_Index < m_CurveMask->m_FloatCount)
            m_CurveMask->m_FloatValues[value.m_Index] = writable;
        else if (value.m_Type == kInt32Type && value.m_Index < m_CurveMask->m_IntCount)
            m_CurveMask->m_IntValues[value.m_Index] = writable;
    }
    pass.valueMask = m_CurveMask;
    pass.hasGenericValues = true;
    pass.defaultValuesOverride = m_CurveBuffer;
    return true;
}

void AnimatorControllerPlayable::EvaluateRootMotion(const AnimationBindingContext& context,
                                                    const AnimationPassInput& input,
                                                    AnimationPassOutputHolder& holder)
{
    AnimationPassInput pass;
    // Curves reach parameters in three steps: the defaults, where there are any, are put into the
    // driven slots, the inputs write over them, and the slots are then copied back to the
    // parameters. The state machines read the result at their next evaluation. A true result also
    // means that m_Constant and context.valueConstant are not null.
    const bool curves = PrepareCurveMask(context, input, true, pass);
    AnimationPassOutput* out = holder.output;
    // Where no clip writes a curve-driven parameter it reads its default.
    if (curves && out != nullptr && out->values != nullptr && !m_Constant->m_DefaultValues.IsNull())
        CopyControllerCurveValues(*m_Constant->m_Values, *context.valueConstant, m_CurveMap,
                                  *m_Constant->m_DefaultValues, *out->values, true);
    AnimationPlayable::EvaluateRootMotion(context, pass, holder);
    // A target matched over a finished transition is not matched again from the new state.
    if (IsInitialized() && input.rootMotionRequest != nullptr && m_Memory->m_StateMachineCount != 0 &&
        m_Memory->m_StateMachineMemory[0]->m_CleanAfterTransition)
        input.rootMotionRequest->targetIndex = -1;
    ValueArray* values = Values();
    if (curves && out != nullptr && out->values != nullptr && values != nullptr)
        CopyControllerCurveValues(*m_Constant->m_Values, *context.valueConstant, m_CurveMap, *out->values,
                                  *values, false);
}

void AnimatorControllerPlayable::CapturePoses(const AnimationBindingContext& context,
                                              const AnimationPassOutput*)
{
    // Settled like every other captured playable: the next per-frame check finds no new input.
    topologyChanged = false;
    if (!IsInitialized() || GetInputCount() == 0 || m_LayerMixer == nullptr)
        return;
    // Each layer captures from its own output in the layer mixer, not from the output the caller
    // passes, so a captured pose holds what that one layer produced.
    for (int32_t layer = 0; layer < m_LayerMixer->GetInputCount(); ++layer)
        if (AnimationPlayable* input = m_LayerMixer->WalkInput(layer))
            input->CapturePoses(context, m_LayerMixer->GetLayerOutput(static_cast<uint32_t>(layer)));
    capturePending = false;
}

void AnimatorControllerPlayable::EvaluatePose(const AnimationBindingContext& context,
                                              const AnimationPassInput& input,
                                              AnimationPassOutputHolder& holder)
{
    AnimationPassInput pass;
    PrepareCurveMask(context, input, false, pass);
    AnimationPlayable::EvaluatePose(context, pass, holder);
}

void AnimatorControllerPlayable::Release()
{
    // The internal graph is taken down while GetGraph can still be asked for the owner; the base
    // release comes last and unbinds, which frees the curve buffers.
    DestroyInternalGraph();
    DestroyBehaviours();
    RetireRecords();
    ReleaseRetiredRecords();
    AnimationPlayable::Release();
}

namespace
{
bool IsSharedBetweenAnimators(void* klass)
{
    const AnimationScriptingHooks& hooks = GetAnimationScriptingHooks();
    // Without the hook no class counts as shared, so a behaviour that has a script class is
    // cloned.
    return hooks.hasEngineAttribute != nullptr &&
           hooks.hasEngineAttribute(klass, "SharedBetweenAnimatorsAttribute");
}

void* BehaviourScriptClass(Object* object)
{
    const AnimationScriptingHooks& hooks = GetAnimationScriptingHooks();
    Behaviour* behaviour = ObjectCast<Behaviour>(object);
    return behaviour != nullptr && hooks.scriptClassOf != nullptr ? hooks.scriptClassOf(*behaviour) : nullptr;
}
} // namespace

bool AnimatorControllerPlayable::InstantiateBehaviours()
{
    RuntimeAnimatorController* controller = m_Controller;
    if (!IsInitialized() || controller == nullptr || !m_Behaviours.empty())
        return true;
    m_BehaviourDispatcher.controllerPlayable = this;
    for (const StateMachineBehaviourReference& reference : controller->GetBehaviourReferences())
    {
        Object* object = Object::IDToPointer(reference.instanceID);
        void* klass = BehaviourScriptClass(object);
        // Each reference adds exactly one entry, so positions in m_Behaviours match the
        // controller's references. A shared behaviour, or one without a script class, is entered
        // by its own ID; others get a clone, and 0 marks one that could not be cloned.
        if (klass == nullptr || IsSharedBetweenAnimators(klass))
        {
            m_Behaviours.push_back(reference.instanceID);
            continue;
        }
        Object* clone = CloneSingle(*object);
        if (clone == nullptr || BehaviourScriptClass(clone) == nullptr)
        {
            m_Behaviours.push_back(0);
            continue;
        }
        clone->SetHideFlags(61);
        m_Behaviours.push_back(clone->GetInstanceID());
    }
    return !m_Behaviours.empty();
}

void AnimatorControllerPlayable::DestroyBehaviours()
{
    // Read one at a time: destroying a clone may run scripts.
    for (size_t i = 0; i < m_Behaviours.size(); ++i)
    {
        // An entry is destroyed by the same test that had it cloned, so shared behaviours, which
        // other animators use too, are left alone.
        Object* object = Object::IDToPointer(m_Behaviours[i]);
        void* klass = BehaviourScriptClass(object);
        if (klass != nullptr && !IsSharedBetweenAnimators(klass))
            DestroyObjectImmediateChecked(object, false);
    }
    m_Behaviours.clear();
}

const StateMachineBehaviourVectorDescription* AnimatorControllerPlayable::GetBehaviourRanges() const
{
    RuntimeAnimatorController* controller = m_Controller;
    return controller != nullptr ? &controller->GetBehaviourRanges() : nullptr;
}

const StateMachineOutput* AnimatorControllerPlayable::GetStateMachineOutput(uint32_t machine) const
{
    return m_Workspace != nullptr && machine < m_Workspace->m_StateMachineCount
               ? m_Workspace->m_StateMachineOutputs[machine]
               : nullptr;
}

int32_t AnimatorControllerPlayable::GetLayerStateMachine(int32_t layer) const
{
    if (m_Constant == nullptr || layer < 0 || static_cast<uint32_t>(layer) >= m_Constant->m_LayerCount)
        return -1;
    const uint32_t machine = m_Constant->m_LayerArray[layer]->m_StateMachineIndex;
    return machine < m_Constant->m_StateMachineCount ? static_cast<int32_t>(machine) : -1;
}

void AnimatorControllerPlayable::CollectClips(dynamic_array<AnimationClip*>& clips)
{
    RuntimeAnimatorController* controller = m_Controller;
    if (!IsInitialized() || controller == nullptr)
        return;
    // Takes the controller's whole list instead of walking the leaves, so clips of states that are
    // not playing are included.
    for (const AnimationClipReference& clip : controller->GetClipReferences())
        clips.push_back(clip);
}

void AnimatorControllerPlayable::CollectControllerPlayables(dynamic_array<Playable*>& playables)
{
    playables.push_back(this);
}

void AnimatorControllerPlayable::LinkDependents(ObjectLinkList& dependents)
{
    if (RuntimeAnimatorController* controller = m_Controller)
        ObjectLinkList::Link(controller->GetDependents(), dependents);
    AnimationPlayable::LinkDependents(dependents);
}

void AnimatorControllerPlayable::GatherAnimationEvents(dynamic_array<AnimationEventRange>& ranges, float weight)
{
    if (m_Constant == nullptr || m_LayerMixer == nullptr)
        return;
    const uint32_t layers = std::min(m_Constant->m_LayerCount, m_LayerMixer->GetLayerCount());
    for (uint32_t l = 0; l < layers; ++l)
    {
        // The record weight is the layer weight without the automatic weight. A layer at 0 sends
        // nothing, even in a mode that asks for events at zero weight.
        const float layerWeight = m_LayerMixer->GetLayerRecord(l)->weight;
        AnimationStateMachineMixerPlayable* mixer = GetStateMachineMixer(static_cast<int32_t>(l));
        if (layerWeight == 0.0f || mixer == nullptr)
            continue;
        const int32_t machine = GetLayerStateMachine(static_cast<int32_t>(l));
        const uint32_t mode =
            machine >= 0 && m_Workspace != nullptr && m_Workspace->m_EventModes != nullptr &&
                    static_cast<uint32_t>(machine) < m_Workspace->m_StateMachineCount
                ? m_Workspace->m_EventModes[machine]
                : 0u;
        // Input 0 holds the interruption pose while one shows; it has no clips of its own.
        for (int32_t side = mixer->GetPoseIndex() == 0 ? 1 : 0; side < 2 && side < mixer->GetInputCount(); ++side)
        {
            AnimationPlayable* state = mixer->WalkInput(side);
            if (state == nullptr || state->GetInputCount() <= 1)
                continue;
            const float stateWeight = mixer->GetInputWeight(side);
            // Bit 0 of the mode stands for side 0 and bit 1 for side 1: mode 2 gathers the events
            // of side 1 even when its weight is 0.
            const bool always = (mode & (1u << side)) != 0;
            // The last input is the fallback pose.
            for (int32_t k = 0; k + 1 < state->GetInputCount(); ++k)
            {
                const float clipWeight = state->GetInputWeight(k);
                if (clipWeight == 0.0f)
                    continue;
                // With a layer weight of 0.5, a passed weight of 1, a state weight of 0.6 and a
                // clip weight of 0.5 the total is 0.15. A clip with weight 0 was already skipped,
                // in any mode.
                const float total = layerWeight * weight * stateWeight * clipWeight;
                AnimationPlayable* clip = state->WalkInput(k);
                if (clip != nullptr && (total != 0.0f || always))
                    clip->GatherAnimationEvents(ranges, total);
            }
        }
    }
}

void AnimatorControllerPlayable::SetStateMachineEventMode(uint32_t machine, uint32_t mode)
{
    // GatherAnimationEvents reads the mode bit by bit. It lives in the workspace, so it goes away
    // with it when the controller changes.
    if (m_Workspace != nullptr && m_Workspace->m_EventModes != nullptr &&
        machine < m_Workspace->m_StateMachineCount)
        m_Workspace->m_EventModes[machine] = mode;
}

void AnimatorControllerPlayable::SetSpeed(float speed)
{
    // Kept in the evaluation input, so it has no effect before a controller is set and is not
    // carried over to the next one.
    if (m_Input != nullptr)
        m_Input->m_Speed = speed;
}

void AnimatorControllerPlayable::MarkFirstEvalDone()
{
    // Moves on from 1 and from nothing else, so a call before the first evaluation with elapsed
    // time does not skip that stage.
    if (IsInitialized() && m_Memory->m_FirstEval == 1)
        m_Memory->m_FirstEval = 2;
}

AnimationStateMachineMixerPlayable* AnimatorControllerPlayable::GetStateMachineMixer(int32_t layer) const
{
    if (m_Constant == nullptr || layer < 0 || static_cast<uint32_t>(layer) >= m_Constant->m_LayerCount)
        return nullptr;
    const LayerConstant& record = *m_Constant->m_LayerArray[layer];
    // Tested against m_StateMixers and not the constant's count, since a build that stopped early
    // made fewer of them.
    return record.m_StateMachineIndex < m_StateMixers.size()
               ? m_StateMixers[record.m_StateMachineIndex]->GetMixer(record.m_StateMachineMotionSetIndex)
               : nullptr;
}

const StateMachineMemory* AnimatorControllerPlayable::LayerMemory(int32_t layer,
                                                                  const StateMachineConstant** machine) const
{
    // Neither the set-up nor the layer is tested here: callers must have checked both. When the
    // result is null, *machine is left as it was, so test the result before reading it.
    const uint32_t index = m_Constant->m_LayerArray[layer]->m_StateMachineIndex;
    if (index >= m_Constant->m_StateMachineCount || index >= m_Memory->m_StateMachineCount)
        return nullptr;
    if (machine != nullptr)
        *machine = m_Constant->m_StateMachineArray[index].Get();
    return m_Memory->m_StateMachineMemory[index].Get();
}

bool AnimatorControllerPlayable::IsLayerIKPassEnabled(int32_t layer) const
{
    return IsInitialized() && layer >= 0 && static_cast<uint32_t>(layer) < m_Constant->m_LayerCount &&
           m_Constant->m_LayerArray[layer]->m_IKPass;
}

bool AnimatorControllerPlayable::IsLayerInTransition(int32_t layer) const
{
    const StateMachineMemory* memory = IsInitialized() ? LayerMemory(layer, nullptr) : nullptr;
    return memory != nullptr && memory->m_InTransition;
}

const StateMachineMemory* AnimatorControllerPlayable::GetStateMachineMemory(int32_t layer) const
{
    return IsInitialized() ? LayerMemory(layer, nullptr) : nullptr;
}

// Parameters.

const ValueConstant* AnimatorControllerPlayable::FindParameter(int32_t id, bool setting,
                                                               int32_t* status) const
{
    // The status is written on every path, so callers may pass it uninitialised.
    if (!IsInitialized())
    {
        *status = kParameterControllerNotInitialized;
        return nullptr;
    }
    const int32_t index = FindValueIndex(m_Constant->m_Values.Get(), static_cast<uint32_t>(id));
    if (index < 0 || m_Memory->m_Values.IsNull())
    {
        *status = kParameterDoesNotExist;
        return nullptr;
    }
    // A parameter counts as driven if it was marked by SetParameterControlledByCurve or has a
    // curve binding while the playable is bound. Reading it is allowed; setting it is refused, as
    // the root-motion pass writes bound parameters itself.
    const bool curveDriven =
        (static_cast<size_t>(index) < m_CurveDriven.size() && m_CurveDriven[index] != 0) ||
        (isBound && GetParameterCurveBinding(static_cast<size_t>(index)) >= 0);
    if (setting && curveDriven)
    {
        *status = kParameterControlledByCurve;
        return nullptr;
    }
    *status = kParameterSucceeded;
    return &m_Constant->m_Values->m_ValueArray[index];
}

namespace
{
bool AcceptsParameterType(uint32_t type, uint32_t wanted)
{
    // Triggers are kept among the booleans, so the boolean calls accept them; SetTrigger in turn
    // works on a plain boolean.
    if (wanted == kBoolType)
        return type == kBoolType || type == kTriggerType;
    return type == wanted;
}

// The status of a found parameter of another type becomes 2.
template <typename T>
T* ParameterSlot(ValueArray* array, const ValueConstant* value, uint32_t wanted, int32_t* status)
{
    // A null value means FindParameter has already written the reason, so the status is left as it
    // is.
    if (value == nullptr || array == nullptr)
        return nullptr;
    ValueArray& values = *array;
    if (!AcceptsParameterType(value->m_Type, wanted))
    {
        *status = kParameterTypeMismatch;
        return nullptr;
    }
    // T has to be the type that belongs to wanted, since the cast from void* checks nothing. An
    // index outside the typed array is answered as a missing parameter.
    void* slot = nullptr;
    if (wanted == kFloatType && value->m_Index < values.m_FloatCount)
        slot = &values.m_FloatValues[value->m_Index];
    else if (wanted == kInt32Type && value->m_Index < values.m_IntCount)
        slot = &values.m_IntValues[value->m_Index];
    else if (wanted == kBoolType && value->m_Index < values.m_BoolCount)
        slot = &values.m_BoolValues[value->m_Index];
    if (slot == nullptr)
        *status = kParameterDoesNotExist;
    return static_cast<T*>(slot);
}
} // namespace

ValueArray* AnimatorControllerPlayable::Values() const
{
    // Looked up on each call because ReplaceMemory can change m_Memory; a pointer kept across a
    // behaviour callback may refer to retired values.
    return m_Memory != nullptr && !m_Memory->m_Values.IsNull() ? m_Memory->m_Values.Get() : nullptr;
}

int32_t AnimatorControllerPlayable::SetFloat(int32_t id, float value)
{
    int32_t status;
    if (float* slot = ParameterSlot<float>(Values(), FindParameter(id, true, &status), kFloatType, &status))
        *slot = value;
    return status;
}

int32_t AnimatorControllerPlayable::GetFloat(int32_t id, float* value) const
{
    int32_t status;
    // A failed read hands out 0, so a caller has to look at the status to tell it from a real 0.
    const float* slot =
        ParameterSlot<float>(Values(), FindParameter(id, false, &status), kFloatType, &status);
    *value = slot != nullptr ? *slot : 0.0f;
    return status;
}

int32_t AnimatorControllerPlayable::SetInteger(int32_t id, int32_t value)
{
    int32_t status;
    if (int32_t* slot =
            ParameterSlot<int32_t>(Values(), FindParameter(id, true, &status), kInt32Type, &status))
        *slot = value;
    return status;
}

int32_t AnimatorControllerPlayable::GetInteger(int32_t id, int32_t* value) const
{
    int32_t status;
    const int32_t* slot =
        ParameterSlot<int32_t>(Values(), FindParameter(id, false, &status), kInt32Type, &status);
    *value = slot != nullptr ? *slot : 0;
    return status;
}

int32_t AnimatorControllerPlayable::SetBool(int32_t id, bool value)
{
    int32_t status;
    if (bool* slot = ParameterSlot<bool>(Values(), FindParameter(id, true, &status), kBoolType, &status))
        *slot = value;
    return status;
}

int32_t AnimatorControllerPlayable::GetBool(int32_t id, bool* value) const
{
    int32_t status;
    const bool* slot = ParameterSlot<bool>(Values(), FindParameter(id, false, &status), kBoolType, &status);
    *value = slot != nullptr && *slot;
    return status;
}

int32_t AnimatorControllerPlayable::SetTrigger(int32_t id)
{
    // The trigger stays set until a transition that fires uses it, when EvaluateStateMachines
    // clears it, or until it is reset by a call.
    return SetBool(id, true);
}

int32_t AnimatorControllerPlayable::ResetTrigger(int32_t id)
{
    return SetBool(id, false);
}

int32_t AnimatorControllerPlayable::IsParameterControlledByCurve(int32_t id) const
{
    int32_t status;
    // Asks as if to set the parameter, so the answer is a status and not a yes or no:
    // kParameterControlledByCurve means driven, and other codes report a missing parameter or
    // controller.
    FindParameter(id, true, &status);
    return status;
}

void AnimatorControllerPlayable::SetParameterControlledByCurve(int32_t id, bool controlled)
{
    if (!IsInitialized())
        return;
    const int32_t index = FindValueIndex(m_Constant->m_Values.Get(), static_cast<uint32_t>(id));
    // The mark blocks the set calls and adds no curve. RetireRecords clears the list, so marks are
    // gone after a change of controller.
    if (index >= 0 && static_cast<size_t>(index) < m_CurveDriven.size())
        m_CurveDriven[index] = controlled ? 1 : 0;
}

void AnimatorControllerPlayable::ReportParameterError(int32_t status, const char* parameter) const
{
    const int32_t instanceID = m_Controller.GetInstanceID();
    if ((status & kParameterTypeMismatch) != 0)
        LogReport(kLogModeWarning, instanceID, "Parameter type '%s' does not match.", parameter);
    if ((status & kParameterDoesNotExist) != 0)
        LogReport(kLogModeWarning, instanceID, "Parameter '%s' does not exist.", parameter);
    if ((status & kParameterControllerNotInitialized) != 0)
        LogReport(kLogModeWarning, instanceID, "Animator has not been initialized.");
    if ((status & kParameterControlledByCurve) != 0)
        LogReport(kLogModeWarning, instanceID, "Parameter '%s' is controlled by a curve.", parameter);
}

const dynamic_array<AnimatorControllerParameterDescription>* AnimatorControllerPlayable::GetParameters() const
{
    return IsInitialized() ? &m_Parameters : nullptr;
}

core::string AnimatorControllerPlayable::ResolveHash(int32_t hash) const
{
    RuntimeAnimatorController* controller = m_Controller;
    return controller != nullptr ? controller->NameFromHash(static_cast<uint32_t>(hash)) : core::string();
}

// Layers.

int32_t AnimatorControllerPlayable::GetLayerCount() const
{
    return IsInitialized() ? static_cast<int32_t>(m_Constant->m_LayerCount) : 0;
}

bool AnimatorControllerPlayable::ValidateLayerIndex(int32_t layer) const
{
    // A missing controller is answered without a message; an index out of range is logged.
    if (!IsInitialized())
        return false;
    if (layer < 0 || layer >= GetLayerCount())
    {
        LogReport(kLogModeWarning, m_Controller.GetInstanceID(), "Invalid Layer Index '%d'", layer);
        return false;
    }
    return true;
}

const core::string& AnimatorControllerPlayable::GetLayerName(int32_t layer) const
{
    static const core::string kEmpty;
    // The reference points into m_LayerNames and is good until the controller changes, since
    // RetireRecords clears the list; the static string serves the failing cases.
    return ValidateLayerIndex(layer) && static_cast<size_t>(layer) < m_LayerNames.size() ? m_LayerNames[layer]
                                                                                         : kEmpty;
}

int32_t AnimatorControllerPlayable::GetLayerIndex(const core::string& name) const
{
    if (!IsInitialized())
        return -1;
    const uint32_t hash = static_cast<uint32_t>(StringToHash(name.c_str()));
    for (uint32_t l = 0; l < m_Constant->m_LayerCount; ++l)
        if (m_Constant->m_LayerArray[l]->m_Binding == hash)
            return static_cast<int32_t>(l);
    return -1;
}

float AnimatorControllerPlayable::GetLayerWeight(int32_t layer) const
{
    // Without a controller, layer 0 answers 1 and the others 0. For a valid layer this is the
    // stored weight, which for layer 0 can differ from the 1 that ApplyLayerWeights uses.
    if (!ValidateLayerIndex(layer))
        return layer == 0 ? 1.0f : 0.0f;
    return m_Memory->m_LayerWeights[layer];
}

void AnimatorControllerPlayable::SetLayerWeight(int32_t layer, float weight)
{
    // Stored now and seen in the mixer when ApplyLayerWeights next runs.
    if (ValidateLayerIndex(layer))
        m_Memory->m_LayerWeights[layer] = weight;
}

// States, transitions and clips.

bool AnimatorControllerPlayable::GetAnimatorStateInfo(int32_t layer, int32_t which,
                                                      AnimatorStateInfo& info) const
{
    // Cleared first, so a false result leaves all words at 0.
    std::memset(&info, 0, sizeof info);
    if (!ValidateLayerIndex(layer))
        return false;
    const StateMachineConstant* machine = nullptr;
    const StateMachineMemory* memory = LayerMemory(layer, &machine);
    if (memory == nullptr)
        return false;
    uint32_t state;
    float time, length, modifier;
    // 0 asks for the current state, 1 for the next, 2 for the exit state and 3 for the interrupted
    // one. The next state is refused outside a transition; for the others the index test below
    // decides.
    switch (which)
    {
    case 0:
        state = memory->m_CurrentStateIndex;
        time = memory->m_CurrentStatePreviousTime;
        length = memory->m_CurrentStateDuration;
        modifier = memory->m_CurrentStateSpeedModifier;
        break;
    case 1:
        if (!memory->m_InTransition)
            return false;
        state = memory->m_NextStateIndex;
        time = memory->m_NextStatePreviousTime;
        length = memory->m_NextStateDuration;
        modifier = memory->m_NextStateSpeedModifier;
        break;
    case 2:
        state = memory->m_ExitStateIndex;
        time = memory->m_ExitStatePreviousTime;
        length = memory->m_ExitStateDuration;
        modifier = memory->m_ExitStateSpeedModifier;
        break;
    case 3:
        state = memory->m_InterruptedStateIndex;
        time = memory->m_InterruptedStatePreviousTime;
        length = memory->m_InterruptedStateDuration;
        modifier = memory->m_InterruptedStateSpeedModifier;
        break;
    default:
        return false;
    }
    if (state >= machine->m_StateCount)
        return false;
    const StateConstant& constant = *machine->m_StateConstantArray[state];
    // The words mix hashes, flags and float bits, so a reader must know each position: 3 to 6 are
    // floats, the rest integers. CrossFade compares words 0 to 2 with a state hash.
    info.words[0] = static_cast<int32_t>(constant.m_NameID);
    info.words[1] = static_cast<int32_t>(constant.m_PathID);
    info.words[2] = static_cast<int32_t>(constant.m_FullPathID);
    PutStateFloat(info.words[3], time);
    PutStateFloat(info.words[4], length);
    PutStateFloat(info.words[5], constant.m_Speed);
    PutStateFloat(info.words[6], modifier);
    info.words[7] = static_cast<int32_t>(constant.m_TagID);
    info.words[8] = constant.m_Loop ? 1 : 0;
    return true;
}

bool AnimatorControllerPlayable::GetAnimatorTransitionInfo(int32_t layer, AnimatorTransitionInfo& info) const
{
    std::memset(&info, 0, sizeof info);
    if (!ValidateLayerIndex(layer))
        return false;
    const StateMachineConstant* machine = nullptr;
    const StateMachineMemory* memory = LayerMemory(layer, &machine);
    if (memory == nullptr || !memory->m_InTransition)
        return false;
    const TransitionConstant* transition = GetActiveTransition(*machine, *memory);
    // A running transition without a transition record is reported with zero IDs, type 0 and the
    // any-state word at 1.
    const bool anyState = transition == nullptr || IsAnyStateTransition(*memory);
    if (transition != nullptr)
    {
        info.words[0] = static_cast<int32_t>(transition->m_FullPathID);
        info.words[1] = static_cast<int32_t>(transition->m_UserID);
        info.words[2] = static_cast<int32_t>(transition->m_ID);
    }
    PutStateFloat(info.words[3], memory->m_TransitionTime);
    info.words[4] = anyState ? 1 : 0;
    info.words[5] = transition != nullptr ? static_cast<int32_t>(memory->m_TransitionType) : 0;
    return true;
}

bool AnimatorControllerPlayable::IsInTransition(int32_t layer) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    const StateMachineMemory* memory = LayerMemory(layer, nullptr);
    return memory != nullptr && memory->m_InTransition;
}

bool AnimatorControllerPlayable::HasState(int32_t layer, int32_t stateID) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    const StateMachineConstant* machine = nullptr;
    return LayerMemory(layer, &machine) != nullptr &&
           FindStateByHash(*machine, static_cast<uint32_t>(stateID)) != -1;
}

namespace
{
// The state mixer the clip queries read: between a transition's end and the next re-wiring the current
// state still sits at input 1.
AnimationMixerPlayable* QueriedStateMixer(AnimationStateMachineMixerPlayable* mixer, bool current,
                                          bool swapped)
{
    if (mixer == nullptr)
        return nullptr;
    // Input 0 is picked just for the current state before a swap; the current state after a
    // finished transition is at 1, and so is the next state. The cast gives null if a pose sits
    // there instead of a state mixer.
    const int32_t index = current && !swapped ? 0 : 1;
    return index < mixer->GetInputCount() ? dynamic_cast<AnimationMixerPlayable*>(mixer->WalkInput(index))
                                          : nullptr;
}
} // namespace

int32_t AnimatorControllerPlayable::GetAnimatorClipInfoCount(int32_t layer, bool current) const
{
    if (!ValidateLayerIndex(layer))
        return 0;
    const StateMachineMemory* memory = LayerMemory(layer, nullptr);
    AnimationStateMachineMixerPlayable* mixer = GetStateMachineMixer(layer);
    // Pose index 0 means an interruption pose stands where the current state would be, so no clips
    // are counted.
    if (memory == nullptr || mixer == nullptr || mixer->GetPoseIndex() == 0)
        return 0;
    AnimationMixerPlayable* state = QueriedStateMixer(mixer, current, memory->m_CleanAfterTransition);
    if (state == nullptr || state->GetInputCount() <= 1)
        return 0;
    int32_t count = 0;
    for (int32_t i = 0; i + 1 < state->GetInputCount(); ++i)
        count += state->GetInputWeight(i) != 0.0f ? 1 : 0;
    return count;
}

bool AnimatorControllerPlayable::GetAnimatorClipInfo(int32_t layer, bool current,
                                                     dynamic_array<AnimatorClipInfoRecord>& clips) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    const StateMachineMemory* memory = LayerMemory(layer, nullptr);
    if (memory == nullptr || (current && memory->m_InInterruptedTransition))
        return false;
    AnimationStateMachineMixerPlayable* mixer = GetStateMachineMixer(layer);
    AnimationMixerPlayable* state = QueriedStateMixer(mixer, current, memory->m_CleanAfterTransition);
    if (state == nullptr)
        return true;
    // The mixer is not null, since a state was found through it. With an input 0 weight of 0.7 and
    // a clip weight of 0.5, a clip of the current state is reported at 0.35 and one of the next
    // state at 0.15. Results are appended; clips is not cleared.
    const float w0 = mixer->GetInputWeight(0);
    const float stateWeight = current ? w0 : 1.0f - w0;
    for (int32_t i = 0; i + 1 < state->GetInputCount(); ++i)
    {
        const float weight = state->GetInputWeight(i);
        AnimationClipPlayable* leaf = dynamic_cast<AnimationClipPlayable*>(state->WalkInput(i));
        AnimationClip* clip = leaf != nullptr ? leaf->GetClip() : nullptr;
        if (clip != nullptr && weight != 0.0f)
            clips.push_back(AnimatorClipInfoRecord{clip, stateWeight * weight});
    }
    return true;
}

// Requests to go to a state.

bool AnimatorControllerPlayable::ValidateGotoState(int32_t& layer, uint32_t stateHash) const
{
    if (!IsInitialized())
        return false;
    const ControllerConstant& constant = *m_Constant;
    // A layer of -1 asks for a search. Hash 0 goes to layer 0; otherwise the first layer that has
    // the state and plays motion set 0 is taken and handed back through layer. With an explicit
    // layer the hash is not looked up here.
    if (layer == -1)
    {
        if (stateHash == 0)
            layer = 0;
        for (uint32_t l = 0; layer == -1 && l < constant.m_LayerCount; ++l)
        {
            const LayerConstant& record = *constant.m_LayerArray[l];
            if (record.m_StateMachineMotionSetIndex == 0 &&
                record.m_StateMachineIndex < constant.m_StateMachineCount &&
                FindStateByHash(*constant.m_StateMachineArray[record.m_StateMachineIndex], stateHash) != -1)
                layer = static_cast<int32_t>(l);
        }
        if (layer == -1)
            LogReport(kLogModeWarning, 0, "Animator.GotoState: State could not be found");
    }
    if (!ValidateLayerIndex(layer))
        return false;
    const LayerConstant& record = *constant.m_LayerArray[layer];
    if (record.m_StateMachineIndex == 0xFFFFFFFFu)
        return false;
    if (record.m_StateMachineIndex >= constant.m_StateMachineCount)
    {
        LogReport(kLogModeWarning, 0, "Animator.GotoState: Cannot find statemachine");
        return false;
    }
    // A synced layer follows the machine of another layer, and EvaluateStateMachines does not read
    // its request slot.
    if (record.m_StateMachineMotionSetIndex != 0)
    {
        LogReport(kLogModeWarning, 0, "Calling Animator.GotoState on Synchronize layer");
        return false;
    }
    return true;
}

void AnimatorControllerPlayable::CrossFade(int32_t layer, int32_t stateNameHash, bool fixedTime, float time,
                                           float transitionDuration, float normalizedTransitionTime)
{
    const uint32_t hash = static_cast<uint32_t>(stateNameHash);
    if (!ValidateGotoState(layer, hash))
        return;
    StateMachineMemory& memory = const_cast<StateMachineMemory&>(*LayerMemory(layer, nullptr));
    // Negative infinity stands for no given time. If the layer rests in the requested state, the
    // call changes nothing; otherwise the state starts from 0. The hash may match the name, the
    // path or the full path.
    if (time == -std::numeric_limits<float>::infinity())
    {
        AnimatorStateInfo current;
        if (!memory.m_InTransition && GetAnimatorStateInfo(layer, 0, current) &&
            (static_cast<uint32_t>(current.words[0]) == hash ||
             static_cast<uint32_t>(current.words[1]) == hash ||
             static_cast<uint32_t>(current.words[2]) == hash))
            return;
        time = 0.0f;
    }
    // Nothing moves yet: the request waits in the layer's slot until EvaluateStateMachines hands
    // it to the machine, and a second call before that overwrites it.
    memory.m_ActiveGotoState = true;
    StateRequest& request = m_Input->m_LayerRequests[layer];
    request.m_StateID = hash;
    // The time lands in one of two fields: 0.5 with fixedTime gives a time offset of 0.5 and a
    // normalized time of 0, and without it the reverse.
    request.m_NormalizedTime = fixedTime ? 0.0f : time;
    request.m_TimeOffset = fixedTime ? time : 0.0f;
    request.m_TransitionDuration = transitionDuration;
    request.m_TransitionTime = normalizedTransitionTime;
    request.m_FixedDuration = fixedTime;
}
