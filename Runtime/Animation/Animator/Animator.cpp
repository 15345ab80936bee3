#include "Runtime/Animation/Animator/Animator.h"

#include "Runtime/Animation/Animator/AnimatorStates.h"
#include "Runtime/Animation/Animator/StringToHash.h"
#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Playables/AnimationPlayables.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Animation/Playables/PlayableOutput.h"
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

namespace
{
// The words of a state record as scripts read them: short name hash, path hash, full path hash,
// normalised time, length, speed, speed multiplier, tag hash, loop.
void FillStateInfo(const AnimatorController::StateHashes& hashes, float length, float time,
                   AnimatorStateInfo& info)
{
    std::memset(&info, 0, sizeof info);
    const float speed = 1.0f;
    info.words[0] = hashes.name;
    info.words[1] = hashes.path;
    info.words[2] = hashes.path;
    std::memcpy(&info.words[3], &time, sizeof time);
    std::memcpy(&info.words[4], &length, sizeof length);
    std::memcpy(&info.words[5], &speed, sizeof speed);
    std::memcpy(&info.words[6], &speed, sizeof speed);
}
} // namespace

Animator::Animator(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_ControllerPlayables(kMemAnimation), m_PendingTriggers(kMemAnimation),
      m_OwnValues(kMemAnimation),
      m_CullingRenderers(kMemDynamicArray), m_Outputs(kMemDynamicArray), m_ClipList(kMemDynamicArray), m_BoundClips(kMemDynamicArray),
      m_AnimatedRenderers(kMemDynamicArray), m_AvatarLink(this), m_MotionDependents(this), m_ControllerDependents(this), m_ForwardDependents(this)
{
    m_AvatarRuntime.allocator = kinevra::memory::KinevraAllocator(label);
}

Animator::~Animator()
{
    UnregisterAnimatorStates(*this);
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
    Animator* animator = static_cast<Animator*>(receiver);
    animator->ClearBindings();
    ObjectLinkList::SendMessageToAll(animator->GetForwardDependents(), kOnDidDeleteMotion);
}

void OnControllerChanged(Object* receiver, int, MessageData&)
{
    static_cast<Animator*>(receiver)->ClearBindings();
}

void OnComponentAdded(Object* receiver, int, MessageData& data)
{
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
    if ((m_BusyFlags & kBusyWritingTransforms) != 0)
        return;
    Rebind();
    TrackRenderers();
}

void Animator::OnWillDestroy()
{
    ClearBindings();
    DestroyGraph();
    ObjectLinkList::Clear(m_ForwardDependents);
    // Outputs that still target this animator forget it; each unregisters as it does.
    dynamic_array<AnimatorOutputBinding> outputs(m_Outputs);
    for (const AnimatorOutputBinding& entry : outputs)
        if (PlayableOutput* output = GetBindingOutput(entry))
            static_cast<AnimationPlayableOutput*>(output)->SetTarget(nullptr);
    m_Outputs.clear();
    UntrackRenderers();
}

int Animator::FindOutput(AnimationPlayableOutput& output)
{
    const PlayableOutputHandle handle = output.GetHandle();
    for (size_t i = 0; i < m_Outputs.size(); ++i)
        if (m_Outputs[i].output.node == handle.node && m_Outputs[i].output.version == handle.version)
            return int(i);
    return -1;
}

void Animator::AddOutput(AnimationPlayableOutput& output)
{
    if (FindOutput(output) != -1)
        return;
    m_Outputs.push_back(MakeOutputBinding(output));
    // The bindings are rebuilt for the new set of outputs by the next update.
    ClearGenericBindings();
    PushVisibility();
}

void Animator::RemoveOutput(AnimationPlayableOutput& output)
{
    const int index = FindOutput(output);
    if (index == -1)
        return;
    m_Outputs.erase(m_Outputs.begin() + index);
}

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
    RegisterAnimatorStates(*this);
    CreateGraph();
    if (PlayableGraph* graph = GetGraph())
        graph->Play();
}

void Animator::UnregisterFromManager()
{
    UnregisterAnimatorStates(*this);
    // Only the graph stops: the bindings stay for when the animator is enabled again.
    if (PlayableGraph* graph = GetGraph())
        graph->Stop();
}

PlayableGraph* Animator::GetGraph() const
{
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
    }
    graph->SetTimeSource(m_UpdateMode == kUpdateUnscaledGameTime ? kTimeSourceUnscaledGameTime
                                                                 : kTimeSourceGameTime);
    ApplyUpdateModeToGraph();
}

void Animator::DestroyGraph()
{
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
    m_Controller = controller;
    m_PendingTriggers.clear();
    m_OwnValues.clear();
    m_State = -1;
}

const AnimatorController* Animator::OwnController() const
{
    if (m_Initialized)
        return nullptr;
    const AnimatorController* controller =
        ObjectCast<AnimatorController>(Object::IDToPointer(m_Controller.GetInstanceID()));
    return controller != nullptr && !controller->GetStates().empty() ? controller : nullptr;
}

void Animator::EnterState(int32_t state)
{
    m_State = state;
    m_NormalizedTime = 0.0f;
}

void Animator::StepStates(float deltaTime)
{
    const AnimatorController* controller = OwnController();
    if (controller == nullptr)
        return;
    if (m_State < 0 || static_cast<size_t>(m_State) >= controller->GetStates().size())
        EnterState(controller->GetDefaultState());
    const dynamic_array<AnimatorControllerTransitionDescription>& transitions = controller->GetTransitions();
    for (size_t i = 0; i < transitions.size(); ++i)
    {
        const AnimatorControllerTransitionDescription& transition = transitions[i];
        if (transition.source != m_State || transition.destination < 0 ||
            static_cast<size_t>(transition.destination) >= controller->GetStates().size())
            continue;
        const auto pending =
            std::find(m_PendingTriggers.begin(), m_PendingTriggers.end(), controller->GetTriggerHash(i));
        if (pending != m_PendingTriggers.end())
        {
            m_PendingTriggers.erase(pending);
            EnterState(transition.destination);
            return;
        }
    }
    const float length = controller->GetStates()[static_cast<size_t>(m_State)].length;
    m_NormalizedTime += length > 0.0f ? deltaTime * m_Speed / length : 1.0f;
    if (m_NormalizedTime >= 1.0f && m_State != controller->GetDefaultState())
        EnterState(controller->GetDefaultState());
}

void Animator::BindControllerPlayables(AnimatorControllerPlayable* const* playables, size_t count)
{
    m_ControllerPlayables.assign(playables, playables + count);
    for (size_t i = 0; i < count; ++i)
        m_MaxLayerCount = std::max(m_MaxLayerCount, playables[i]->GetLayerCount());
    m_Initialized = true;
}

void Animator::Unbind()
{
    m_ControllerPlayables.clear();
    m_Initialized = false;
}

int32_t Animator::OwnParameter(const AnimatorController& controller, int32_t id, int32_t type, float*& slot) const
{
    const dynamic_array<AnimatorControllerParameterDescription>& parameters = controller.GetParameters();
    if (m_OwnValues.size() != parameters.size())
    {
        m_OwnValues.clear();
        for (const AnimatorControllerParameterDescription& parameter : parameters)
            m_OwnValues.push_back(parameter.type == kAnimatorParameterFloat ? parameter.defaultFloat
                                                                            : (parameter.defaultBool ? 1.0f : 0.0f));
        if (m_OwnValues.size() != parameters.size())
            return kParameterDoesNotExist;
    }
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        if (StringToHash(parameters[i].name.c_str()) != id)
            continue;
        if (parameters[i].type != type)
            return kParameterTypeMismatch;
        slot = &m_OwnValues[i];
        return kParameterSucceeded;
    }
    return kParameterDoesNotExist;
}

int32_t Animator::SetFloat(int32_t id, float value)
{
    if (const AnimatorController* controller = OwnController())
    {
        float* slot = nullptr;
        const int32_t status = OwnParameter(*controller, id, kAnimatorParameterFloat, slot);
        if (slot != nullptr)
            *slot = value;
        return status;
    }
    if (!m_Initialized)
        return kAnimatorNotInitialized;
    int32_t status = 0;
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        status |= playable->SetFloat(id, value);
    return status;
}

int32_t Animator::GetFloat(int32_t id, float* value) const
{
    *value = 0.0f;
    if (const AnimatorController* controller = OwnController())
    {
        float* slot = nullptr;
        const int32_t status = OwnParameter(*controller, id, kAnimatorParameterFloat, slot);
        if (slot != nullptr)
            *value = *slot;
        return status;
    }
    if (!m_Initialized)
        return kAnimatorNotInitialized;
    return m_ControllerPlayables.empty() ? 0 : m_ControllerPlayables[0]->GetFloat(id, value);
}

int32_t Animator::SetBool(int32_t id, bool value)
{
    if (const AnimatorController* controller = OwnController())
    {
        float* slot = nullptr;
        const int32_t status = OwnParameter(*controller, id, kAnimatorParameterBool, slot);
        if (slot != nullptr)
            *slot = value ? 1.0f : 0.0f;
        return status;
    }
    if (!m_Initialized)
        return kAnimatorNotInitialized;
    int32_t status = 0;
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        status |= playable->SetBool(id, value);
    return status;
}

int32_t Animator::SetTrigger(int32_t id)
{
    if (const AnimatorController* controller = OwnController())
    {
        for (const AnimatorControllerParameterDescription& parameter : controller->GetParameters())
        {
            if (StringToHash(parameter.name.c_str()) != id)
                continue;
            if (parameter.type != kAnimatorParameterTrigger)
                return kParameterTypeMismatch;
            if (std::find(m_PendingTriggers.begin(), m_PendingTriggers.end(), id) == m_PendingTriggers.end())
                m_PendingTriggers.push_back(id);
            return kParameterSucceeded;
        }
        return kParameterDoesNotExist;
    }
    if (!m_Initialized)
        return kAnimatorNotInitialized;
    int32_t status = 0;
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        status |= playable->SetTrigger(id);
    return status;
}

void Animator::GetAnimatorStateInfo(int32_t layer, bool current, AnimatorStateInfo& info) const
{
    std::memset(&info, 0, sizeof info);
    // Only the own controller's first layer has states so far; there is no next state.
    const AnimatorController* controller = OwnController();
    if (controller == nullptr || layer != 0 || !current)
        return;
    const int32_t state = m_State >= 0 && static_cast<size_t>(m_State) < controller->GetStates().size()
                              ? m_State
                              : controller->GetDefaultState();
    FillStateInfo(controller->GetStateHashes(static_cast<size_t>(state)),
                  controller->GetStates()[static_cast<size_t>(state)].length,
                  state == m_State ? m_NormalizedTime : 0.0f, info);
}

void Animator::ReportParameterError(int32_t status, const char* parameter) const
{
    if (status == kParameterTypeMismatch)
        LogReport(kLogModeWarning, GetInstanceID(), "Parameter type '%s' does not match.", parameter);
    else if (status == kParameterDoesNotExist)
        LogReport(kLogModeWarning, GetInstanceID(), "Parameter '%s' does not exist.", parameter);
    else if (status == kParameterControlledByCurve)
        LogReport(kLogModeWarning, GetInstanceID(), "Parameter '%s' is controlled by a curve.", parameter);
}
