#include "Runtime/Animation/Playables/Playable.h"

#include "Runtime/Animation/Playables/GraphEvaluation.h"
#include "Runtime/Animation/Playables/ScriptCallbacks.h"

#include <limits>

namespace
{
void* ClassOfScript(void* object)
{
    const PlayableScriptingHooks& hooks = GetPlayableScriptingHooks();
    return object != nullptr && hooks.classOf != nullptr ? hooks.classOf(object) : nullptr;
}
} // namespace

Playable::Playable(PlayableKind kind)
    : m_Inputs(kMemDirector), m_Duration(std::numeric_limits<double>::max()), m_Kind(kind)
{
}

Playable::~Playable()
{
    ReleaseHandle();
    m_ScriptObject.ReleaseAndClear();
}

PlayableHandle Playable::GetHandle()
{
    if (m_HandleNode == nullptr)
        m_HandleNode = GetPlayableHandleNodePool().Take(this);
    return {m_HandleNode, m_HandleNode->version};
}

void Playable::ReleaseHandle()
{
    if (m_HandleNode == nullptr)
        return;
    GetPlayableHandleNodePool().Return(m_HandleNode);
    m_HandleNode = nullptr;
}

bool Playable::SetInputCount(int32_t count)
{
    if (count < 0)
        return false;
    const size_t old = m_Inputs.size();
    m_Inputs.resize_uninitialized(static_cast<size_t>(count));
    for (size_t i = old; i < m_Inputs.size(); ++i)
        m_Inputs[i] = Input{0.0f, nullptr};
    m_Flags |= kFlagChanged;
    return true;
}

void Playable::SetTime(double time)
{
    m_PreviousTime = time;
    m_Time = time;
    m_Flags = (m_Flags | kFlagTimeSet) & ~kFlagTimeAdvanced;
}

bool Playable::ConnectInput(int32_t index, Playable* source, float weight)
{
    if (index < 0 || index >= GetInputCount())
        return false;
    m_Inputs[index] = Input{weight, source};
    m_Flags |= kFlagChanged;
    return true;
}

void Playable::SetScriptObject(void* object)
{
    m_ScriptObject.ReleaseAndClear();
    if (object != nullptr)
        m_ScriptObject.AcquireStrong(object);
    m_ScriptKey = 0;
}

bool Playable::CanRunMultithreaded()
{
    if (m_ScriptObject.HasHandle() && m_ScriptKey == 0)
        m_ScriptKey = GetScriptCallbackCache().GetKey(ClassOfScript(m_ScriptObject.GetTarget()));
    return m_ScriptKey <= 0;
}

void Playable::AdvanceTime(double delta)
{
    m_PreviousTime = m_Time;
    m_Time += delta;
    m_Flags = (m_Flags & ~kFlagTimeSet) | kFlagTimeAdvanced;
}

void* Playable::ScriptCallbackMethod(int32_t slot)
{
    if (!m_ScriptObject.HasHandle())
        return nullptr;
    if (m_ScriptKey == 0)
        m_ScriptKey = GetScriptCallbackCache().GetKey(ClassOfScript(m_ScriptObject.GetTarget()));
    return m_ScriptKey > 0 ? GetScriptCallbackCache().GetSet(m_ScriptKey).methods[slot] : nullptr;
}

void Playable::InvokeScript(int32_t slot, const PlayableFrameInfo* frame)
{
    void* method = ScriptCallbackMethod(slot);
    const PlayableScriptingHooks& hooks = GetPlayableScriptingHooks();
    if (method == nullptr || hooks.invoke == nullptr)
        return;
    PlayableHandle handle = GetHandle();
    if (frame == nullptr)
    {
        hooks.invoke(method, m_ScriptObject.GetTarget(), &handle, nullptr, nullptr);
        return;
    }
    ScriptFrameData data;
    data.frameNumber = frame->frameNumber;
    data.deltaTime = frame->deltaTime;
    data.weight = frame->inputWeight;
    data.effectiveWeight = frame->effectiveWeight;
    data.effectiveSpeed = frame->effectiveSpeed;
    data.flags = (frame->evaluationType == kEvaluationManual ? ScriptFrameData::kManualEvaluation : 0u) |
                 ((m_Flags & kFlagTimeAdvanced) == 0 ? ScriptFrameData::kTimeNotAdvancedNormally : 0u) |
                 ((m_Flags & kFlagWrapped) != 0 ? ScriptFrameData::kWrapped : 0u) |
                 ((m_Flags & kFlagHeldAtEnd) != 0 ? ScriptFrameData::kHeldAtEnd : 0u);
    hooks.invoke(method, m_ScriptObject.GetTarget(), &handle, &data,
                 slot == kScriptProcessFrame ? frame->playerData : nullptr);
}

void Playable::PrepareFrame(const PlayableFrameInfo& frame)
{
    InvokeScript(kScriptPrepareFrame, &frame);
}

void Playable::ProcessFrame(const PlayableFrameInfo& frame)
{
    InvokeScript(kScriptProcessFrame, &frame);
}

void Playable::SyncPlayState(const PlayableFrameInfo& frame)
{
    if (frame.evaluationType == kEvaluationGraphStart || frame.evaluationType == kEvaluationManual)
        DeliverOnGraphStart();
    const PlayState effective = frame.effectivePlayState == kPlayStatePlaying ? kPlayStatePlaying : kPlayStatePaused;
    if (effective != m_LastEffectivePlayState)
    {
        m_LastEffectivePlayState = effective;
        InvokeScript(effective == kPlayStatePlaying ? kScriptOnBehaviourPlay : kScriptOnBehaviourPause, &frame);
    }
    if (frame.evaluationType == kEvaluationGraphStop)
        DeliverOnGraphStop();
}

void Playable::DeliverOnGraphStart()
{
    if (m_Flags & kFlagGraphStarted)
        return;
    InvokeScript(kScriptOnGraphStart, nullptr);
    m_Flags = (m_Flags | kFlagGraphStarted) & ~(kFlagGraphStopped | kFlagFinished);
}

void Playable::DeliverOnGraphStop()
{
    if ((m_Flags & kFlagGraphStarted) == 0 || (m_Flags & kFlagGraphStopped) != 0)
        return;
    InvokeScript(kScriptOnGraphStop, nullptr);
    m_Flags = (m_Flags | kFlagGraphStopped) & ~kFlagGraphStarted;
}

void Playable::DeliverOnPlayableDestroy()
{
    DeliverOnGraphStop();
    InvokeScript(kScriptOnPlayableDestroy, nullptr);
}
