/*
 * Keeps a graph node's links, local time and script callbacks in step with each other. A link is
 * stored twice, as an input entry on the consumer and an output entry on the source; Connect and
 * DetachInput handle both sides, while the virtual connect and disconnect methods change one.
 * During evaluation AdvanceTime moves the time and leaves flags that InvokeScript later passes to
 * the behaviour. Callbacks go through a class key looked up on first need, where 0 means not yet
 * looked up and only a positive key has a callback set.
 */
#include "Runtime/Animation/Playables/Playable.h"

#include "Runtime/Animation/Clips/AnimatedPropertyEvaluator.h"
#include "Runtime/Animation/Playables/GraphEvaluation.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Animation/Playables/ScriptCallbacks.h"
#include "Runtime/Core/Logging/LogMessage.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
void* ClassOfScript(void* object)
{
    const PlayableScriptingHooks& hooks = GetPlayableScriptingHooks();
    return object != nullptr && hooks.classOf != nullptr ? hooks.classOf(object) : nullptr;
}

// The claimed marker is a non-null pointer that is no playable, so a null test alone does not make
// an entry's source fit to be followed.
bool HoldsPlayable(const ConnectionEntry& entry)
{
    return entry.source != nullptr && entry.source != kOutputClaimedMarker;
}
} // namespace

Playable::Playable(PlayableKind kind)
    : m_Connections(GetConnectionBlockPool().Acquire(0)), m_Duration(std::numeric_limits<double>::max()),
      m_Kind(kind)
{
    // One empty output port exists from the start, so that ConnectOutput with index -1, which
    // means port 0, finds a port.
    m_Connections->outputs.push_back(ConnectionEntry{1.0f, nullptr});
}

// No script callback is delivered here and no neighbour's entry is emptied: Release and the detach
// functions have to run before deletion.
Playable::~Playable()
{
    GetConnectionBlockPool().Release(m_Connections);
    ReleaseHandle();
    m_ScriptObject.ReleaseAndClear();
    AnimatedPropertyEvaluator::Destroy(m_AnimatedProperties);
}

PlayableHandle Playable::GetHandle()
{
    if (m_HandleNode == nullptr)
        m_HandleNode = GetPlayableHandleNodePool().Take(this);
    // The version is read from the node on each call, so a handle taken after Release has raised
    // it is valid while the earlier ones stay stale.
    return {m_HandleNode, m_HandleNode->version};
}

void Playable::ReleaseHandle()
{
    if (m_HandleNode == nullptr)
        return;
    GetPlayableHandleNodePool().Return(m_HandleNode);
    m_HandleNode = nullptr;
}

void Playable::MarkTopologyChanged()
{
    m_Flags |= kFlagChanged;
    if (m_Graph != nullptr)
        m_Graph->SetTopologyDirty();
}

bool Playable::SetInputCount(int32_t count)
{
    if (count < 0)
        return false;
    // Going from 3 inputs to 1 detaches indices 1 and 2 while the array still has its old size, so
    // DetachInput accepts them and the sources' output ports are emptied too.
    for (int32_t i = count; i < GetInputCount(); ++i)
    {
        if (m_Connections->inputs[i].source != nullptr)
            DetachInput(*this, i);
    }
    dynamic_array<ConnectionEntry>& inputs = m_Connections->inputs;
    const size_t old = inputs.size();
    inputs.reserve(static_cast<size_t>(count));
    inputs.resize_uninitialized(static_cast<size_t>(count), true);
    // The resize leaves added entries uninitialized, so they are filled here; after shrinking, old
    // is above the new size and the loop does nothing.
    for (size_t i = old; i < inputs.size(); ++i)
        inputs[i] = ConnectionEntry{0.0f, nullptr};
    MarkTopologyChanged();
    return true;
}

bool Playable::SetOutputCount(int32_t count)
{
    if (count < 0)
        return false;
    dynamic_array<ConnectionEntry>& outputs = m_Connections->outputs;
    for (int32_t port = count; port < GetOutputCount(); ++port)
    {
        Playable* consumer = outputs[port].source;
        if (consumer == nullptr || consumer == kOutputClaimedMarker)
            continue;
        // A consumer may hold this playable at several inputs, so the scan goes on after a match.
        // DisconnectInput changes the consumer's side alone, and the port itself goes with the
        // resize below.
        for (int32_t i = 0; i < consumer->GetInputCount(); ++i)
            if (consumer->m_Connections->inputs[i].source == this)
                consumer->DisconnectInput(i);
    }
    const size_t old = outputs.size();
    outputs.reserve(static_cast<size_t>(count));
    outputs.resize_uninitialized(static_cast<size_t>(count), true);
    for (size_t i = old; i < outputs.size(); ++i)
        outputs[i] = ConnectionEntry{1.0f, nullptr};
    MarkTopologyChanged();
    return true;
}

void Playable::SetInputWeight(int32_t index, float weight)
{
    if (weight < 0.0f || index < 0 || index >= GetInputCount())
        return;
    // A weight is not part of the topology, so the graph is not marked dirty.
    m_Connections->inputs[index].weight = weight;
}

float Playable::GetInputWeight(int32_t index) const
{
    if (index < 0 || index >= GetInputCount())
        return -1.0f;
    return m_Connections->inputs[index].weight;
}

void Playable::SetTime(double time)
{
    m_Time = time;
    // The flag makes the next AdvanceTime keep this time instead of adding its delta to it. Each
    // input reached below checks its own kFlagSetTimeOnInputs before passing the time further
    // down.
    m_Flags |= kFlagTimeSet;
    if ((m_Flags & kFlagSetTimeOnInputs) == 0)
        return;
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        if (Playable* input = m_Connections->inputs[i].source)
            input->SetTime(time);
    }
}

double Playable::AdvanceTime(double delta)
{
    // These two flags describe a single advance and are worked out anew each time, whereas
    // kFlagFinished stays until DeliverOnGraphStart clears it.
    m_Flags &= ~(kFlagWrapped | kFlagHeldAtEnd);
    if ((m_Flags & kFlagTimeSet) == 0)
    {
        const double old = m_Time;
        m_PreviousTime = old;
        switch (m_WrapMode)
        {
        case kWrapStopAtEnd:
            // With time 1.75, delta 0.5 and duration 2 the time stops at 2 and the playable counts
            // as finished. The default duration is the largest double, so in practice such a
            // playable does not finish.
            m_Time = std::min(old + delta, m_Duration);
            if (std::fabs(m_Time - m_Duration) <= 1e-30)
                m_Flags |= kFlagFinished;
            break;
        case kWrapRepeat:
        {
            const double t = old + delta;
            // With time 1.75, delta 0.5 and duration 2, t is 2.25 and the new time 0.25, which is
            // below the old one and so sets kFlagWrapped. A duration of practically zero gives
            // time 0, because fmod by zero would give NaN.
            if (t >= m_Duration)
                m_Time = std::fabs(m_Duration) <= 1e-6 ? 0.0 : std::fmod(t, m_Duration);
            else
                m_Time = t;
            if (m_Time <= old)
                m_Flags |= kFlagWrapped;
            break;
        }
        case kWrapKeepAtEnd:
            // At the end the duration itself is assigned, so the exact comparison below is
            // reliable; landing precisely on the duration also counts as held.
            m_Time = old + delta > m_Duration ? m_Duration : old + delta;
            if (m_Time == m_Duration)
                m_Flags |= kFlagHeldAtEnd;
            break;
        default:
            m_Time = old + delta;
            break;
        }
    }
    // A time that was set by hand is reported to the script as not advanced normally. Clearing
    // kFlagTimeSet afterwards limits this to one advance, and the next one adds its delta again.
    if (m_Flags & kFlagTimeSet)
        m_Flags &= ~kFlagTimeAdvanced;
    else
        m_Flags |= kFlagTimeAdvanced;
    m_Flags &= ~kFlagTimeSet;
    return m_Time;
}

bool Playable::ConnectInput(Playable* source, int32_t index)
{
    if (index == -1)
    {
        // Growing can put another block in m_Connections, so references into the old block's
        // entries must not be kept across an append.
        if (m_Connections->inputs.size() + 1 >= m_Connections->inputs.capacity())
            m_Connections = GrowConnectionBlock(m_Connections);
        m_Connections->inputs.push_back(ConnectionEntry{1.0f, source});
    }
    else if (index >= 0 && index < GetInputCount())
    {
        if (m_Connections->inputs[index].source == kOutputClaimedMarker)
            return false;
        // Only the source changes: the entry keeps the weight it had, unlike an appended input,
        // which starts at 1.
        m_Connections->inputs[index].source = source;
    }
    else
        return false;
    MarkTopologyChanged();
    return true;
}

bool Playable::ConnectOutput(Playable* destination, int32_t index)
{
    const int32_t port = index == -1 ? 0 : index;
    if (port < 0 || port >= GetOutputCount())
    {
        LogReport(kLogModeError, 0, "attempting to explicitely set an output connection to a non-existing port");
        return false;
    }
    // A port that is merely claimed by an output passes this test and can be taken over by a
    // playable.
    if (HoldsPlayable(m_Connections->outputs[port]))
    {
        LogReport(kLogModeError, 0,
                  "Cannot connect output %d, it is already connected, the tree topology will be invalid. "
                  "Disconnect it first",
                  port);
        return false;
    }
    m_Connections->outputs[port].source = destination;
    MarkTopologyChanged();
    return true;
}

void Playable::DisconnectInput(int32_t index)
{
    if (index < 0 || index >= GetInputCount())
    {
        LogReport(kLogModeError, 0, "Attempt to disconnect invalid input (%d)", index);
        return;
    }
    // Changes this side only, so the source's output port still names this playable; DetachInput
    // empties both. The weight goes back to 1, not to the 0 that SetInputCount gives new inputs.
    m_Connections->inputs[index] = ConnectionEntry{1.0f, nullptr};
    MarkTopologyChanged();
}

void Playable::DisconnectOutput(int32_t index)
{
    if (index < 0 || index >= GetOutputCount())
    {
        LogReport(kLogModeError, 0, "Attempt to disconnect invalid output (%d)", index);
        return;
    }
    m_Connections->outputs[index] = ConnectionEntry{1.0f, nullptr};
    MarkTopologyChanged();
}

bool Playable::IsFedBy(const Playable* target) const
{
    // A playable counts as feeding itself, which makes Connect refuse a playable as its own input.
    // The recursion ends only because the inputs form no loop.
    if (target == this)
        return true;
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        const Playable* input = m_Connections->inputs[i].source;
        if (input != nullptr && input != kOutputClaimedMarker && input->IsFedBy(target))
            return true;
    }
    return false;
}

ConnectResult Playable::Connect(Playable* source, Playable* destination, int32_t sourcePort,
                                int32_t destinationPort)
{
    // Tested before anything is changed: a playable whose callbacks need the main thread may not
    // join a graph that is already playing multithreaded.
    if (source != nullptr && source->m_Graph != nullptr && source->m_Graph->IsPlaying() &&
        source->m_Graph->IsMultithreaded() && !source->CanRunMultithreaded())
        return ConnectResult::kSingleThreadedIntoRunningGraph;
    if (destination == nullptr)
        return ConnectResult::kConnected;
    if (destination == kOutputClaimedMarker)
    {
        if (source == nullptr)
            return ConnectResult::kConnected;
        return source->ConnectOutput(kOutputClaimedMarker, sourcePort) ? ConnectResult::kConnected
                                                                         : ConnectResult::kRefused;
    }
    // The graph walks recurse through inputs: a loop would never end.
    if (source != nullptr && source->IsFedBy(destination))
    {
        LogReport(kLogModeError, 0,
                  "Cannot connect the playables: the destination already feeds the source, the connection "
                  "would close a cycle");
        return ConnectResult::kRefused;
    }
    // The output side goes first, since it refuses a port that already feeds a playable; the
    // destination is then still untouched.
    if (source != nullptr && !source->ConnectOutput(destination, sourcePort))
        return ConnectResult::kRefused;
    // A null source still goes through ConnectInput, and the answer is then kConnected even if the
    // index was refused.
    if (destination->ConnectInput(source, destinationPort) || source == nullptr)
        return ConnectResult::kConnected;
    // The input side refused: the claimed output port is emptied again, keeping its weight.
    source->m_Connections->outputs[sourcePort == -1 ? 0 : sourcePort].source = nullptr;
    return ConnectResult::kRefused;
}

void Playable::DetachInput(Playable& playable, int32_t index)
{
    if (index < 0 || index >= playable.GetInputCount())
    {
        LogReport(kLogModeError, 0, "Attempt to disconnect invalid input (%d)", index);
        return;
    }
    // Read before DisconnectInput, which clears the entry and with it the only pointer to the
    // source held here.
    Playable* source = playable.m_Connections->inputs[index].source;
    playable.DisconnectInput(index);
    // Through the virtual, so that a source holding resources for its consumer can let them go.
    if (source != nullptr && source != kOutputClaimedMarker && source->GetOutputCount() > 0)
        source->DisconnectOutput(0);
    // DisconnectInput is virtual, so the entry is emptied here again whatever an override left in
    // it.
    playable.m_Connections->inputs[index] = ConnectionEntry{1.0f, nullptr};
    playable.MarkTopologyChanged();
}

void Playable::DetachAllInputs(Playable& playable)
{
    for (int32_t i = 0; i < playable.GetInputCount(); ++i)
    {
        if (playable.m_Connections->inputs[i].source != nullptr)
            DetachInput(playable, i);
    }
}

void Playable::DetachFromConsumers(Playable& playable)
{
    for (int32_t port = 0; port < playable.GetOutputCount(); ++port)
    {
        Playable* consumer = playable.m_Connections->outputs[port].source;
        if (consumer == nullptr || consumer == kOutputClaimedMarker)
            continue;
        for (int32_t j = 0; j < consumer->GetInputCount(); ++j)
        {
            if (consumer->m_Connections->inputs[j].source == &playable)
            {
                DetachInput(*consumer, j);
                // One match per port is enough here, as the sweep over the whole graph below finds
                // any further input that holds this playable.
                break;
            }
        }
    }
    // The one output port names one consumer; others may hold the playable through their inputs alone
    // and would keep a pointer to a deleted playable.
    if (playable.m_Graph == nullptr)
        return;
    for (Playable& other : playable.m_Graph->GetPlayables())
    {
        for (int32_t j = 0; j < other.GetInputCount(); ++j)
        {
            if (other.m_Connections->inputs[j].source == &playable)
                DetachInput(other, j);
        }
    }
}

void Playable::SetScriptObject(void* object)
{
    m_ScriptObject.ReleaseAndClear();
    if (object != nullptr)
        m_ScriptObject.AcquireStrong(object);
    // The key belongs to the old object's class; 0 makes the next use look up the new one.
    m_ScriptKey = 0;
}

void Playable::SetAnimatedPropertyEvaluator(IAnimatedPropertyEvaluator* evaluator)
{
    // Setting the evaluator already held must not destroy it, or the member would point at freed
    // memory.
    if (evaluator != m_AnimatedProperties)
        AnimatedPropertyEvaluator::Destroy(m_AnimatedProperties);
    m_AnimatedProperties = evaluator;
}

bool Playable::CanRunMultithreaded()
{
    if (m_ScriptObject.HasHandle() && m_ScriptKey == 0)
        m_ScriptKey = GetScriptCallbackCache().GetKey(ClassOfScript(m_ScriptObject.GetTarget()));
    return m_ScriptKey <= 0;
}

void Playable::Release()
{
    // Callbacks come first: they need the script object, and the handle they are given must still
    // be valid, so the version is raised only at the end. The node stays with the playable until
    // the destructor returns it to the pool.
    DeliverOnPlayableDestroy();
    if (!m_ScriptObject.HasHandle())
        return;
    m_ScriptObject.ReleaseAndClear();
    m_ScriptKey = 0;
    if (m_HandleNode != nullptr)
        ++m_HandleNode->version;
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
    // Graph start, graph stop and destroy come without a frame, so the script gets neither frame
    // data nor player data.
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
    // The time flags are those left by the last AdvanceTime, so the playable has to be advanced
    // before its frame callbacks for them to describe this frame.
    data.flags = (frame->evaluationType == kEvaluationManual ? ScriptFrameData::kManualEvaluation : 0u) |
                 ((m_Flags & kFlagTimeAdvanced) == 0 ? ScriptFrameData::kTimeNotAdvancedNormally : 0u) |
                 ((m_Flags & kFlagWrapped) != 0 ? ScriptFrameData::kWrapped : 0u) |
                 ((m_Flags & kFlagHeldAtEnd) != 0 ? ScriptFrameData::kHeldAtEnd : 0u);
    hooks.invoke(method, m_ScriptObject.GetTarget(), &handle, &data,
                 slot == kScriptProcessFrame ? frame->playerData : nullptr);
}

void Playable::PrepareFrame(const PlayableFrameInfo& frame)
{
    // The lookup cannot be left to InvokeScript, because the key is already needed for the
    // animated fields. The test below is for non-zero, so a behaviour with a negative key, which
    // has no callbacks, still gets its fields written.
    if (m_ScriptObject.HasHandle() && m_ScriptKey == 0)
        m_ScriptKey = GetScriptCallbackCache().GetKey(ClassOfScript(m_ScriptObject.GetTarget()));
    // The script sees its animated fields already at this frame's values.
    if (m_ScriptKey != 0 && m_AnimatedProperties != nullptr)
        m_AnimatedProperties->Evaluate(m_ScriptObject.GetTarget(), static_cast<float>(m_Time));
    InvokeScript(kScriptPrepareFrame, &frame);
}

void Playable::ProcessFrame(const PlayableFrameInfo& frame)
{
    InvokeScript(kScriptProcessFrame, &frame);
}

void Playable::SyncPlayState(const PlayableFrameInfo& frame)
{
    // Start comes before the play or pause callback and stop after it, so a behaviour hears of
    // play only between the two. Manual evaluation delivers the start as well; the flag in
    // DeliverOnGraphStart keeps it from being repeated.
    if (frame.evaluationType == kEvaluationGraphStart || frame.evaluationType == kEvaluationManual)
        DeliverOnGraphStart();
    const int32_t effective = frame.effectivePlayState == kPlayStatePlaying ? kPlayStatePlaying : kPlayStatePaused;
    // The remembered state begins at -1, which matches neither value, so the first sync reports
    // play or pause in any case.
    if (effective != m_LastEffectivePlayState)
    {
        m_LastEffectivePlayState = effective;
        OnPlayStateChanged(effective);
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
    // Clearing kFlagGraphStopped allows a later stop to be delivered, and clearing kFlagFinished
    // lets a playable that reached its end count as running again.
    m_Flags = (m_Flags | kFlagGraphStarted) & ~(kFlagGraphStopped | kFlagFinished);
}

void Playable::DeliverOnGraphStop()
{
    // Stop is delivered once per start: a playable that was never started, or was already stopped,
    // hears nothing.
    if ((m_Flags & kFlagGraphStarted) == 0 || (m_Flags & kFlagGraphStopped) != 0)
        return;
    InvokeScript(kScriptOnGraphStop, nullptr);
    m_Flags = (m_Flags | kFlagGraphStopped) & ~kFlagGraphStarted;
}

void Playable::DeliverOnPlayableDestroy()
{
    DeliverOnGraphStop();
    // Delivered even if the graph never started, in which case the stop above is skipped.
    InvokeScript(kScriptOnPlayableDestroy, nullptr);
}

bool IsSamePlayableType(const PlayableTypeName& a, const PlayableTypeName& b)
{
    // Compares the text, not the pointers, so equal names from different places match; none of the
    // four strings may be null.
    return std::strcmp(a.namespaze, b.namespaze) == 0 && std::strcmp(a.name, b.name) == 0;
}

bool Playable::IsPlayableOfType(const PlayableTypeName& type) const
{
    // GetPlayableType is virtual, so a derived class that overrides only that is matched by its
    // own name here.
    return IsSamePlayableType(type, GetPlayableType());
}
