/*
 * Connects an animator component to a playable graph that it creates itself, and to the controller
 * playable that drives its states and parameters. Registering builds the graph, its output and the
 * controller playable in that order; unregistering merely stops the graph. Outputs enter and leave
 * through AddOutput and RemoveOutput, and m_ControllerPlayables is the list that parameter calls
 * and state machine callbacks go to. Graph, output and playable are held as versioned handles that
 * are checked before use, since each can be destroyed from elsewhere. Changes to the avatar,
 * controller or clips arrive as messages that drop the bindings.
 */
#include "Runtime/Animation/Animator/Animator.h"

#include "Runtime/Animation/Animator/StringToHash.h"
#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Playables/AnimationPlayables.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Animation/Playables/PlayableOutput.h"
#include "Runtime/Animation/Kinevra/StateMachine/StateMachineRecords.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Behaviours/BehaviourTransfer.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

#include <algorithm>
#include <cstring>

PLIMO_REGISTER_CLASS(Animator, 95, .initializer = &Animator::InitializeClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Animator)


Animator::Animator(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_ControllerPlayables(kMemAnimation),
      m_CullingRenderers(kMemDynamicArray), m_Outputs(kMemDynamicArray), m_ClipList(kMemDynamicArray), m_BoundClips(kMemDynamicArray),
      m_AnimatedRenderers(kMemDynamicArray), m_AvatarLink(this), m_MotionDependents(this), m_ControllerDependents(this), m_ForwardDependents(this)
{
    m_AvatarRuntime.allocator = kinevra::memory::KinevraAllocator(label);
}

Animator::~Animator()
{
    // OnWillDestroy released the bindings of a destroyed animator; one never destroyed that way still
    // must not leave records or callbacks behind.
    ClearBindings();
    UntrackRenderers();
}

namespace
{
void OnAvatarChanged(Object* receiver, int, MessageData&)
{
    static_cast<Animator*>(receiver)->ClearBindings();
}

// What its clips change reaches the objects that depend on the animator too.
void OnMotionChanged(Object* receiver, int, MessageData&)
{
    // The own bindings go first, so a dependent that reacts to the forwarded message finds them
    // already cleared. A modified motion is passed on as kOnDidDeleteMotion as well, so dependents
    // get one message for both cases.
    Animator* animator = static_cast<Animator*>(receiver);
    animator->ClearBindings();
    ObjectLinkList::SendMessageToAll(animator->GetForwardDependents(), kOnDidDeleteMotion);
}

void OnControllerChanged(Object* receiver, int, MessageData&)
{
    Animator* animator = static_cast<Animator*>(receiver);
    // Both go, since the playable was built from the controller as it was before the change. No
    // successor is made here; that is the work of CreateControllerPlayable.
    animator->ClearBindings();
    animator->DestroyControllerPlayable();
}

void OnComponentAdded(Object* receiver, int, MessageData& data)
{
    // The registration lets through components of every kind, but only a renderer changes what has
    // to be tracked.
    if (ObjectCast<Renderer>(data.GetObject()) != nullptr)
        static_cast<Animator*>(receiver)->TrackRenderers();
}
} // namespace

void Animator::InitializeClass()
{
    MessageDispatchTable& table = GetMessageHandler();
    table.RegisterClassCallback(GetClassTypeRecord(), kOnDidModifyAnimatorController, &OnControllerChanged);
    table.RegisterClassCallback(GetClassTypeRecord(), kOnDidModifyMotion, &OnMotionChanged);
    table.RegisterClassCallback(GetClassTypeRecord(), kOnDidDeleteMotion, &OnMotionChanged);
    table.RegisterClassCallback(GetClassTypeRecord(), kOnDidModifyAvatar, &OnAvatarChanged);
    table.RegisterClassCallback(GetClassTypeRecord(), kOnDidAddComponent, &OnComponentAdded,
                                Component::GetClassTypeRecord());
}

void Animator::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    // While the animator itself is writing transforms, a load notification must not rebind, as
    // that would replace the bindings in the middle of their use.
    if ((m_BusyFlags & kBusyWritingTransforms) != 0)
        return;
    Rebind();
    TrackRenderers();
}

void Animator::OnWillDestroy()
{
    ClearBindings();
    // The playable goes before the graph: DestroyControllerPlayable needs a live graph and own
    // output to detach the playable and destroy it.
    DestroyControllerPlayable();
    DestroyGraph();
    ObjectLinkList::Clear(m_ForwardDependents);
    // Outputs that still target this animator forget it; the list goes with it.
    for (const AnimatorOutputBinding& entry : m_Outputs)
        if (PlayableOutput* output = GetBindingOutput(entry))
            static_cast<AnimationPlayableOutput*>(output)->ForgetDestroyedTarget();
    m_Outputs.clear();
    UntrackRenderers();
}

int Animator::FindOutput(AnimationPlayableOutput& output)
{
    const PlayableOutputHandle handle = output.GetHandle();
    // Node and version must both match. The same node under another version is a different output,
    // so a stale entry is not mistaken for a new one.
    for (size_t i = 0; i < m_Outputs.size(); ++i)
        if (m_Outputs[i].output.node == handle.node && m_Outputs[i].output.version == handle.version)
            return int(i);
    return -1;
}

void Animator::AddOutput(AnimationPlayableOutput& output)
{
    // An output is listed at most once; adding it again changes nothing and keeps the current
    // bindings.
    if (FindOutput(output) != -1)
        return;
    m_Outputs.push_back(MakeOutputBinding(output));
    // The bindings are rebuilt for the new set of outputs by the next update.
    ClearGenericBindings();
    PushVisibility();
    CollectControllerPlayables();
}

void Animator::RemoveOutput(AnimationPlayableOutput& output)
{
    const int index = FindOutput(output);
    if (index == -1)
        return;
    // An output listed with the own controller playable that no longer plays it takes it out of the
    // animator's hands; the graph still owns it. One that only re-registers (a new target, the same
    // source set again) leaves it with the animator.
    const PlayableHandle listed = m_Outputs[index].source;
    const PlayableHandle& current = output.GetSourceHandle();
    const auto isOwn = [&](const PlayableHandle& handle) {
        return m_ControllerPlayable.node != nullptr && handle.node == m_ControllerPlayable.node &&
               handle.version == m_ControllerPlayable.version;
    };
    // The listed source is compared with the one the output has now. If the entry names own
    // playable P and the output now plays Q, the handle is dropped, and a later
    // DestroyControllerPlayable finds nothing to destroy. If the output still plays P, the handle
    // stays.
    if (isOwn(listed) && !isOwn(current))
    {
        m_ControllerPlayable = kNullPlayableHandle;
        ObjectLinkList::Clear(m_ControllerDependents);
    }
    m_Outputs.erase(m_Outputs.begin() + index);
    CollectControllerPlayables();
}

// Unlike UnregisterFromManager, this gives up the bindings too. m_AnimatedRenderers holds instance
// ids rather than pointers, so each is looked up again and one that no longer resolves to a
// renderer is skipped.
void Animator::Deactivate(int mode)
{
    Super::Deactivate(mode);
    // The material values the bindings wrote go with them.
    for (int32_t id : m_AnimatedRenderers)
        if (Renderer* renderer = ObjectCast<Renderer>(Object::IDToPointer(id)))
            renderer->ClearCustomProperties();
    m_AnimatedRenderers.clear();
    ClearBindings();
    UntrackRenderers();
}

namespace
{
constexpr uint32_t kNotAnimatable = 1u << 23;
}

template <class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    TRANSFER(m_Avatar);
    TRANSFER(m_Controller);
    TRANSFER(m_CullingMode);
    TRANSFER(m_UpdateMode);
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kNotAnimatable);
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", kNotAnimatable);
    // Older files said only whether the animator steps with physics.
    if (transfer.IsTypeTreeReading() && transfer.IsVersionSmallerOrEqual(2))
    {
        // Replaces whatever the transfer of m_UpdateMode above left. A version 2 file with
        // m_AnimatePhysics set ends as kUpdateAnimatePhysics; one with it clear, or without the
        // field, ends as kUpdateGameTime.
        bool animatePhysics = false;
        transfer.Transfer(animatePhysics, "m_AnimatePhysics");
        m_UpdateMode = animatePhysics ? kUpdateAnimatePhysics : kUpdateGameTime;
    }
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kNotAnimatable);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization",
                      kNotAnimatable);
    transfer.Align();
}

void Animator::ResetDefaults()
{
    m_ApplyRootMotion = false;
    m_CullingMode = kCullingNone;
    m_UpdateMode = kUpdateGameTime;
    m_HasTransformHierarchy = true;
}

Avatar* Animator::GetAvatar() const
{
    return m_Avatar;
}

void Animator::SetAvatar(Avatar* avatar)
{
    m_Avatar = avatar;
}

void Animator::RegisterWithManager()
{
    // The graph has to exist first, because CreateControllerPlayable returns at once without one.
    // Both calls leave existing objects alone, so enabling the animator again just resumes the
    // graph it had.
    CreateGraph();
    CreateControllerPlayable();
    if (PlayableGraph* graph = GetGraph())
        graph->Play();
}

void Animator::UnregisterFromManager()
{
    // Only the graph stops: the bindings stay for when the animator is enabled again.
    if (PlayableGraph* graph = GetGraph())
        graph->Stop();
}

PlayableGraph* Animator::GetGraph() const
{
    // The target is read only through a valid handle, so callers get null for a graph that was
    // never made or is already gone, and must check for it.
    return m_Graph.IsValid() ? static_cast<PlayableGraph*>(m_Graph.node->target) : nullptr;
}

AnimationPlayableOutput* Animator::GetOwnOutput() const
{
    return m_OwnOutput.IsValid() ? static_cast<AnimationPlayableOutput*>(m_OwnOutput.node->target) : nullptr;
}

void Animator::CreateGraph()
{
    if (GetGraph() != nullptr)
        return;
    PlayableGraph* graph = PlayableGraph::Create();
    if (graph == nullptr)
        return;
    m_Graph = graph->GetHandle();
    if (AnimationPlayableOutput* output = graph->CreateOutput<AnimationPlayableOutput>("AnimatorOuput"))
    {
        m_OwnOutput = output->GetHandle();
        output->SetTarget(this);
        if (AnimatorControllerPlayable* playable = GetControllerPlayable())
            output->SetSourcePlayable(playable);
    }
    // Unscaled mode changes the clock and physics mode changes the stage. kUpdateUnscaledGameTime
    // gives unscaled time with stage 3, while kUpdateAnimatePhysics gives game time with stage 0.
    graph->SetTimeSource(m_UpdateMode == kUpdateUnscaledGameTime ? kTimeSourceUnscaledGameTime
                                                                 : kTimeSourceGameTime);
    ApplyUpdateModeToGraph();
}

void Animator::DestroyGraph()
{
    // The pointer is fetched before the handles are cleared. Whatever runs during Destroy then
    // already sees an animator without graph or own output.
    PlayableGraph* graph = GetGraph();
    m_Graph = PlayableGraphHandle{nullptr, 0};
    m_OwnOutput = PlayableOutputHandle{nullptr, 0};
    PlayableGraph::Destroy(graph);
}

void Animator::ApplyUpdateModeToGraph()
{
    if (PlayableGraph* graph = GetGraph())
        graph->SetUpdateStage(m_UpdateMode == kUpdateAnimatePhysics ? 0 : 3);
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const
{
    return m_Controller;
}

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    // Null counts as id 0. Setting the same controller again returns here, so its playable is kept
    // and not rebuilt from the start.
    if (m_Controller.GetInstanceID() == (controller != nullptr ? controller->GetInstanceID() : 0))
        return;
    m_Controller = controller;
    ClearBindings();
    DestroyControllerPlayable();
    if (IsActiveAndEnabled())
        CreateControllerPlayable();
}

void Animator::SetSpeed(float speed)
{
    // Negative and NaN speeds stop the animator.
    m_Speed = speed > 0.0f ? speed : 0.0f;
    // Without a playable the speed is just remembered in m_Speed; CreateControllerPlayable hands
    // it to the next one.
    if (AnimatorControllerPlayable* playable = GetControllerPlayable())
        playable->SetSpeed(m_Speed);
}

AnimatorControllerPlayable* Animator::GetControllerPlayable() const
{
    return m_ControllerPlayable.IsValid() ? static_cast<AnimatorControllerPlayable*>(m_ControllerPlayable.node->target)
                                          : nullptr;
}

void Animator::CreateControllerPlayable()
{
    RuntimeAnimatorController* controller = m_Controller;
    PlayableGraph* graph = GetGraph();
    // Can be called at any time: without a controller or a graph there is nothing to build, and a
    // live playable is never replaced. To change controllers, DestroyControllerPlayable has to run
    // first.
    if (controller == nullptr || graph == nullptr || GetControllerPlayable() != nullptr)
        return;
    AnimatorControllerPlayable* playable = graph->CreatePlayable<AnimatorControllerPlayable>();
    if (playable == nullptr)
        return;
    // Stored before the output is touched, because RemoveOutput recognises the animator's own
    // playable by this handle.
    m_ControllerPlayable = playable->GetHandle();
    playable->SetController(controller);
    playable->SetSpeed(m_Speed);
    // The own output feeds this animator from now on, not only after the director's next look at it.
    if (AnimationPlayableOutput* output = GetOwnOutput())
    {
        output->SetSourcePlayable(playable);
        output->UpdateRegistration();
    }
    // Puts this animator among the controller's dependents. The link lives as long as the handle:
    // DestroyControllerPlayable and RemoveOutput clear the two together.
    ObjectLinkList::Link(controller->GetDependents(), m_ControllerDependents);
    // Until a graph binds this animator with its own set, its parameters reach its own controller.
    if (!m_Initialized)
        BindControllerPlayables(&playable, 1);
    if (IsActiveAndEnabled())
        graph->Play();
}

void Animator::DestroyControllerPlayable()
{
    AnimatorControllerPlayable* playable = GetControllerPlayable();
    if (playable == nullptr)
        return;
    // m_ControllerPlayables holds plain pointers, so the list must be emptied before the playable
    // dies. Unbind drops the whole list, not just this entry.
    if (std::find(m_ControllerPlayables.begin(), m_ControllerPlayables.end(), playable) != m_ControllerPlayables.end())
        Unbind();
    // Unregistering the own output forgets the handle: keep it for the destruction.
    const PlayableHandle handle = m_ControllerPlayable;
    if (PlayableGraph* graph = GetGraph())
    {
        if (AnimationPlayableOutput* output = GetOwnOutput())
        {
            // Detached and registered again before the destruction, so that the output does not
            // keep a source that is gone.
            output->SetSourcePlayable(nullptr);
            output->UpdateRegistration();
        }
        graph->DestroyPlayable(handle);
    }
    m_ControllerPlayable = kNullPlayableHandle;
    ObjectLinkList::Clear(m_ControllerDependents);
}

// Replaces the whole list and makes this animator the owner of each playable's behaviours.
// m_MaxLayerCount can only grow here: binding playables with 2 and 5 layers gives 5, and binding
// one with a single layer afterwards leaves it at 5.
void Animator::BindControllerPlayables(AnimatorControllerPlayable* const* playables, size_t count)
{
    m_ControllerPlayables.assign(playables, playables + count);
    for (size_t i = 0; i < count; ++i)
        playables[i]->SetBehaviourOwner(this);
    for (size_t i = 0; i < count; ++i)
        m_MaxLayerCount = std::max(m_MaxLayerCount, playables[i]->GetLayerCount());
    m_Initialized = true;
    NoteStateMachineBehaviours();
}

void Animator::Unbind()
{
    // The playables themselves live on; only the animator's pointers to them go. Clearing
    // m_Initialized also ends a SendStateMachineBehaviourMessages loop that is under way, as it
    // tests the flag again after callbacks.
    m_ControllerPlayables.clear();
    m_HasStateMachineBehaviours = false;
    m_Initialized = false;
}

// Sends the state events chosen by mask to the behaviours of every bound playable, walking state
// machines, then the layers that use each machine. Returns true if at least one SendStateMessage
// call reported true.
bool Animator::SendStateMachineBehaviourMessages(uint32_t mask)
{
    if (!m_HasStateMachineBehaviours)
        return false;
    // Callbacks may change the list and destroy playables: each is followed by its handle.
    dynamic_array<AnimatorControllerPlayable*> playables(m_ControllerPlayables, kMemTempAlloc);
    dynamic_array<PlayableHandle> handles(kMemTempAlloc);
    for (AnimatorControllerPlayable* playable : playables)
        handles.push_back(playable->GetHandle());
    bool ran = false;
    for (size_t p = 0; p < playables.size(); ++p)
    {
        const PlayableHandle handle = handles[p];
        // The handle is tested before the copied pointer is dereferenced, since a callback for an
        // earlier playable may have destroyed this one.
        if (!handle.IsValid() || !m_Initialized)
            continue;
        AnimatorControllerPlayable& playable = *playables[p];
        if (!playable.IsInitialized() || !playable.HasBehaviours())
            continue;
        const StateMachineBehaviourDispatcher dispatcher = playable.GetBehaviourDispatcher();
        const int32_t layers = playable.GetLayerCount();
        // The number of machines is not asked for: the walk ends at the first index without an
        // output record.
        for (uint32_t machine = 0; m_Initialized && handle.IsValid(); ++machine)
        {
            const kinevra::StateMachineOutput* record = playable.GetStateMachineOutput(machine);
            if (record == nullptr)
                break;
            for (int32_t layer = 0; layer < layers && m_Initialized && handle.IsValid(); ++layer)
            {
                // Several layers may name the same machine; each of them then gets the messages
                // with its own layer index.
                if (playable.GetLayerStateMachine(layer) != static_cast<int32_t>(machine))
                    continue;
                // After a transition's end the first record is the state left, the second the current.
                const bool exiting = record->m_TransitionFinished;
                // With m_TransitionFinished set, current events look up record 2 and next events
                // record 0; otherwise current events use 0 and next events 1. Interrupt events use
                // 3 either way. The masked bits are copied here, before the first callback for
                // this layer runs.
                const struct
                {
                    uint32_t bits;
                    int32_t which;
                } parts[] = {{record->m_CurrentEvent & mask, exiting ? 2 : 0},
                             {record->m_InterruptEvent & mask, 3},
                             {record->m_NextEvent & mask, exiting ? 0 : 1}};
                for (const auto& part : parts)
                {
                    // Tested for each part, because the message sent for the previous one may have
                    // unbound the animator or destroyed the playable.
                    if (!m_Initialized || !handle.IsValid())
                        break;
                    AnimatorStateInfo info;
                    // Parts without a wanted event skip the lookup, and a failed lookup sends
                    // nothing. The call stands on the right of |=, so it still runs when ran is
                    // already true.
                    if (part.bits != 0 && playable.GetAnimatorStateInfo(layer, part.which, info))
                        ran |= SendStateMessage(dispatcher, info, layer, part.bits);
                }
            }
        }
    }
    return ran;
}

// Writes to every bound playable, even after one reports an error, and combines their status bits
// with OR; 0 means that none objected. With outputs but no playables the result is also 0, whereas
// GetFloat reports kAnimatorWithoutOutputs in that case.
int32_t Animator::SetFloat(int32_t id, float value)
{
    if (m_Outputs.empty())
        return kAnimatorWithoutOutputs;
    int32_t status = 0;
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        status |= playable->SetFloat(id, value);
    return status;
}

int32_t Animator::GetFloat(int32_t id, float* value) const
{
    *value = 0.0f;
    if (m_Outputs.empty())
        return kAnimatorWithoutOutputs;
    // Writes go to all playables, but the first one alone answers reads.
    return m_ControllerPlayables.empty() ? kAnimatorWithoutOutputs
                                         : m_ControllerPlayables[0]->GetFloat(id, value);
}

int32_t Animator::SetBool(int32_t id, bool value)
{
    if (m_Outputs.empty())
        return kAnimatorWithoutOutputs;
    int32_t status = 0;
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        status |= playable->SetBool(id, value);
    return status;
}

// The result is set to false before anything can fail, so the caller has a defined value whatever
// the status says.
int32_t Animator::GetBool(int32_t id, bool* value) const
{
    *value = false;
    if (m_Outputs.empty())
        return kAnimatorWithoutOutputs;
    return m_ControllerPlayables.empty() ? kAnimatorWithoutOutputs
                                         : m_ControllerPlayables[0]->GetBool(id, value);
}

// Reaches all bound playables and merges their statuses in the same way as SetFloat and SetBool.
int32_t Animator::SetTrigger(int32_t id)
{
    if (m_Outputs.empty())
        return kAnimatorWithoutOutputs;
    int32_t status = 0;
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        status |= playable->SetTrigger(id);
    return status;
}

void Animator::GetAnimatorStateInfo(int32_t layer, bool current, AnimatorStateInfo& info) const
{
    // Cleared first because there is no status to return: without outputs or playables the caller
    // gets an all-zero record.
    std::memset(&info, 0, sizeof info);
    if (!m_Outputs.empty() && !m_ControllerPlayables.empty())
        m_ControllerPlayables[0]->GetAnimatorStateInfo(layer, current, info);
}

// Takes the status that a parameter call returned. A value equal to none of the three codes, 0
// among them, logs nothing, so callers can pass on a success unchecked.
void Animator::ReportParameterError(int32_t status, const char* parameter) const
{
    if (status == kParameterTypeMismatch)
        LogReport(kLogModeWarning, GetInstanceID(), "Parameter type '%s' does not match.", parameter);
    else if (status == kParameterDoesNotExist)
        LogReport(kLogModeWarning, GetInstanceID(), "Parameter '%s' does not exist.", parameter);
    else if (status == kParameterControlledByCurve)
        LogReport(kLogModeWarning, GetInstanceID(), "Parameter '%s' is controlled by a curve.", parameter);
}
