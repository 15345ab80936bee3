/*
 * Moves one clip's playback along: time, wrapping, weight fades, events and the stop at the end.
 * UpdateTime is the per-step entry: it advances the unwrapped time, lets FireEvents cut the step
 * into passes that FireStateEvents walks, stores the new wrappedTime, then starts or continues a
 * fade whose end may call Stop. Event handlers run in the middle of a step and may move the state,
 * so the code after them checks the event bits and wrappedTime before writing. Each linked state
 * also sits in a list held by its clip, through which RefreshLegacyStatesOfClip passes on a
 * changed or vanished clip. Work left for the owner is noted in ownerFlags.
 */
#include "Runtime/Animation/Legacy/AnimationState.h"

#include "Runtime/Animation/Clips/AnimationEvent.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <algorithm>

#include <cmath>
#include <limits>

namespace
{
// Uses floor, not truncation, so times before the start wrap upward too: with s = 1 and length =
// 2, t = -0.5 gives 1.5. The length must be above zero; callers check it.
double LoopTime(double s, double length, double t)
{
    return s + ((t - s) - length * std::floor((t - s) / length));
}

// Folds a period of two lengths into a rise and a fall: u runs from -length to length and its
// absolute value mirrors the second half. With s = 0 and length = 2, t = 3 gives u = 1 and a
// result of 1.
double PingPongTime(double s, double length, double t)
{
    const double u = (t - s) - 2 * length * std::floor((t - s) / (2 * length)) - length;
    return s + (length - std::fabs(u));
}

// Index of the ping-pong half that holds x; for rising time, even halves play the clip forward and
// odd ones backward. The cast truncates toward zero, so negative quotients are first pushed down
// by almost one: -0.5 becomes about -1.5 and lands in half -1, not 0.
int64_t HalfCycle(double s, double length, double x)
{
    double q = (x - s) / length;
    if (q < 0)
        q -= 0.99999994;
    return static_cast<int64_t>(q);
}

int SpeedSign(float speed)
{
    return speed < 0 ? -1 : (speed > 0 ? 1 : 0);
}
} // namespace

// The range is half open, so t == e already counts as outside: looping returns to s, while once
// and clamp hold e. The default mode, and looping modes on an empty range, return t unchanged.
float WrapTime(std::pair<float, float> range, int32_t wrapMode, double t)
{
    const double s = range.first;
    const double e = range.second;
    const double length = e - s;
    if (t >= e || t < s)
    {
        if (wrapMode == kWrapOnce || wrapMode == kWrapClampForever)
            return static_cast<float>(t >= e ? e : s);
        if (wrapMode == kWrapLoop && length > 0)
            return static_cast<float>(LoopTime(s, length, t));
        if (wrapMode == kWrapPingPong && length > 0)
            return static_cast<float>(PingPongTime(s, length, t));
    }
    return static_cast<float>(t);
}

AnimationState::AnimationState()
{
    m_ClipLink.state = this;
}

// The unlink keeps the clip's list from pointing at a dead state.
AnimationState::~AnimationState()
{
    m_Clip = nullptr;
    FreeCurves();
    m_ClipLink.Unlink();
}

// Frees the curves only when this state owns them; otherwise it just drops the pointer. Clearing
// both the pointer and the flag makes a second call harmless.
void AnimationState::FreeCurves()
{
    if (HasFlag(kOwnsCurves) && curves != nullptr)
        FreeWithLabel(curves, kMemAnimation);
    curves = nullptr;
    ClearFlags(kOwnsCurves);
}

// Leaves the old clip's list before joining the tail of the new one, since a link can be in just
// one list. A null clip leaves the state unlinked with an empty range at 0.
void AnimationState::LinkClip(AnimationClip* clip)
{
    m_ClipLink.Unlink();
    m_Clip = clip;
    if (clip == nullptr)
    {
        m_RangeStart = 0;
        m_RangeStop = 0;
        ClearFlags(kClipHasEvents);
        return;
    }
    ClipLegacyStateList& head = clip->GetLegacyStates();
    m_ClipLink.previous = head.previous;
    m_ClipLink.next = &head;
    head.previous->next = &m_ClipLink;
    head.previous = &m_ClipLink;
    RefreshFromClip(clip);
}

// A null clip keeps the last known range and does not unlink the node; RefreshLegacyStatesOfClip
// does that.
void AnimationState::RefreshFromClip(AnimationClip* clip)
{
    if (clip == nullptr)
    {
        m_Clip = nullptr;
        ClearFlags(kClipHasEvents);
    }
    else
    {
        const std::pair<float, float> range = clip->GetRange();
        m_RangeStart = range.first;
        m_RangeStop = range.second;
        if (clip->m_Events.empty())
            ClearFlags(kClipHasEvents);
        else
            SetFlags(kClipHasEvents);
    }
    ownerFlags |= kOwnerRebindCurves;
}

void RefreshLegacyStatesOfClip(AnimationClip* clip, ClipLegacyStateList& states)
{
    for (ClipLegacyStateList* node = states.next; node != &states;)
    {
        // Read before the node can be unlinked, as its own next pointer may no longer lead through
        // this list afterwards.
        ClipLegacyStateList* next = node->next;
        AnimationState* state = static_cast<AnimationStateClipLink*>(node)->state;
        state->RefreshFromClip(clip);
        if (clip == nullptr)
            node->Unlink();
        node = next;
    }
}

void AnimationState::Init(const core::string& name, AnimationClip* clip, int32_t wrapMode, bool isClone,
                          double now)
{
    LinkClip(clip);
    m_Name = name;
    blendMode = 0;
    fadeOutLength = 0;
    weight = 0;
    wrappedTime = 0;
    time = 0;
    nextEvent = -1;
    layer = 0;
    speed = 1;
    effectiveSpeed = 1;
    lastTimestamp = now;
    // Ownership of the curves must survive a re-init or FreeCurves would not release them, and
    // kClipHasEvents was just set by LinkClip. The other flags start clear.
    m_Flags &= kOwnsCurves | kClipHasEvents;
    if (isClone)
        m_Flags |= kIsClone;
    m_Flags |= kEventSearch;
    // Needs the range, speed and time set above, because it derives the wrapped time and the
    // auto-stop point from them.
    SetWrapMode(wrapMode);
    time = 0;
    wrappedTime = WrapTime(GetRange(), m_WrapMode, 0);
    ownerFlags = kOwnerRebindCurves | kOwnerResort;
}

// Default and once modes stop at the end that playback is heading for: the range's stop for speed
// >= 0, its start for negative speed. The other modes get an infinite stop time, which is never
// reached.
void AnimationState::SetWrapMode(int32_t mode)
{
    m_WrapMode = mode;
    wrappedTime = WrapTime(GetRange(), mode, time);
    const float infinity = std::numeric_limits<float>::infinity();
    if (mode == kWrapDefault || mode == kWrapOnce)
        m_AutoStopTime = speed >= 0 ? m_RangeStop : m_RangeStart;
    else
        m_AutoStopTime = speed >= 0 ? infinity : -infinity;
}

void AnimationState::SetEnabled(bool on, double now)
{
    // Only a real switch from off to on resets the timestamp, so the time spent disabled isn't
    // played as one large step. Enabling a running state must not lose its pending step.
    if (on && !IsEnabled())
        lastTimestamp = now;
    if (on)
        SetFlags(kEnabled);
    else
        ClearFlags(kEnabled);
}

void AnimationState::SetTime(double newTime)
{
    time = newTime;
    wrappedTime = WrapTime(GetRange(), m_WrapMode, newTime);
    // The old nextEvent no longer fits the new position. Leaving kEventSearch as the sole event
    // bit makes the next pass search again, and also tells a running FireStateEvents that its
    // handler moved the state.
    ClearFlags(kEventBits);
    SetFlags(kEventSearch);
}

void AnimationState::Stop()
{
    // Must be tested before kEnabled is cleared: only a clone that was actually running is marked
    // for destruction.
    if (HasFlag(kEnabled) && HasFlag(kPlayedQueuedClone))
        SetFlags(kDestroyClone);
    ClearFlags(kEnabled | kFading | kStopWhenFaded | kEventBits);
    time = 0;
    wrappedTime = WrapTime(GetRange(), m_WrapMode, 0);
    SetFlags(kEventSearch);
}

void AnimationState::SetupFade(bool stopWhenFaded, float target, float length)
{
    float newSpeed = length > 0.001f ? (target - weight) / length : (target - weight) * 100000.0f;
    const bool keepRunning = IsFading() && std::fabs(m_FadeTarget - target) < 0.0001f &&
                             std::fabs(m_FadeSpeed) > std::fabs(newSpeed);
    if (keepRunning)
        newSpeed = m_FadeSpeed;
    // With the weight already at its target the speed would be 0, and FadeStep would never pass
    // the target and finish. The large speed makes it overshoot, and so end, on the next step with
    // time in it.
    if (std::fabs(newSpeed) <= 0.0001f)
        newSpeed = 100000.0f;
    m_FadeSpeed = newSpeed;
    m_FadeTarget = target;
    ClearFlags(kFading | kStopWhenFaded | kAutoFadeStarted);
    SetFlags(kFading);
    if (stopWhenFaded)
        SetFlags(kStopWhenFaded);
}

// Returns true only when the end of the fade stopped the state. The fade ends when the weight goes
// beyond the target, which it is then clamped to; landing exactly on it leaves the fade active for
// another step.
bool AnimationState::FadeStep(bool instant, float dt)
{
    weight += m_FadeSpeed * dt;
    if (instant)
        weight = m_FadeTarget;
    else if ((m_FadeSpeed > 0 && weight > m_FadeTarget) || (m_FadeSpeed <= 0 && weight < m_FadeTarget))
        weight = m_FadeTarget;
    else
        return false;
    ClearFlags(kFading | kAutoFadeStarted);
    if (HasFlag(kStopWhenFaded))
    {
        // Stop rewinds the state, so the position reached is kept here first.
        savedWrappedTime = wrappedTime;
        Stop();
        return true;
    }
    return false;
}

bool AnimationState::UpdateTime(double now, AnimationStateEventSink* events)
{
    // Subtracts in double before narrowing, so a large game time does not cost the small step its
    // precision.
    const float dt = static_cast<float>(now - lastTimestamp);
    lastTimestamp = now;
    const float v = dt * effectiveSpeed;
    // A speed of zero skips movement and events, but the fades below still run, as they use dt
    // rather than the scaled step.
    if (v != 0)
    {
        const double oldTime = time;
        const double s = m_RangeStart;
        const double e = m_RangeStop;
        const double length = e - s;
        time += v;
        const double newTime = time;
        const float candidate = wrappedTime + v;
        float newWrapped = candidate;
        switch (m_WrapMode)
        {
        case kWrapDefault:
            break;
        case kWrapOnce:
        case kWrapClampForever:
            newWrapped = static_cast<float>(newTime < s ? s : (newTime > e ? e : newTime));
            break;
        case kWrapLoop:
            if ((candidate >= e || candidate < s) && length > 0)
                newWrapped = static_cast<float>(LoopTime(s, length, newTime));
            break;
        case kWrapPingPong:
            if (length > 0)
                newWrapped = static_cast<float>(PingPongTime(s, length, newTime));
            break;
        default:
            LogReport(kLogModeError, 0, "Unknown wrapMode");
            break;
        }
        const float wrappedBefore = wrappedTime;
        // Runs before wrappedTime is updated, because the event search starts from the old
        // position.
        if (HasFlag(kClipHasEvents) && events != nullptr && m_Clip != nullptr)
            FireEvents(*events, newTime, oldTime, candidate, newWrapped);
        // A handler that changed the position, by SetTime for instance, wins over the position
        // computed before it ran.
        if (wrappedTime == wrappedBefore)
            wrappedTime = newWrapped;
    }

    bool stopped = false;
    bool fadeStartedNow = false;
    if ((m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce) && !HasFlag(kAutoFadeStarted))
    {
        // r is how far this step went past the point where the fade-out begins, mirrored for
        // backward play. With a stop at 2, a fade of 0.5 and time 1.6, r is 0.1, so a weight of 1
        // drops at once to 0.8.
        const double r = speed >= 0 ? time - (m_AutoStopTime - fadeOutLength)
                                    : (m_AutoStopTime + fadeOutLength) - time;
        if (r > 0)
        {
            SetupFade(true, 0, fadeOutLength);
            // Set after SetupFade, which clears this flag; it keeps later steps from restarting
            // the fade.
            SetFlags(kAutoFadeStarted);
            stopped = FadeStep(fadeOutLength == 0, static_cast<float>(r));
            fadeStartedNow = true;
        }
    }
    // The fade that just started has already taken the part of this step past its start.
    if (IsFading() && !fadeStartedNow)
        stopped = FadeStep(false, dt) || stopped;
    return stopped;
}

// Splits a step at the clip's ends. Each pass gets a target in clip time plus a base that maps
// clip time back to unwrapped time, so that a handler changing the playing direction can place
// time exactly on the event. A second pass runs only if the first wasn't interrupted.
void AnimationState::FireEvents(AnimationStateEventSink& events, double newTime, double oldTime, float c,
                                float wrapped)
{
    const float s = m_RangeStart;
    const float e = m_RangeStop;
    const double length = static_cast<double>(e) - s;
    const bool forward = effectiveSpeed >= 0;
    const int32_t lastEvent = static_cast<int32_t>(m_Clip->m_Events.size()) - 1;
    switch (m_WrapMode)
    {
    case kWrapDefault:
        FireStateEvents(events, forward, c, s, s, false);
        return;
    case kWrapOnce:
    case kWrapClampForever:
        FireStateEvents(events, forward, static_cast<float>(newTime), s, s, false);
        return;
    case kWrapLoop:
    {
        if (c >= s && c < e)
        {
            FireStateEvents(events, forward, wrapped, s, newTime - (wrapped - s), false);
        }
        else if (c >= e)
        {
            // Unwrapped time at which the finished cycle began. For a range of 0 to 2 and a step
            // from 3.9 to 4.2, wrapped is 0.2 and base is 2; the second pass then uses base 4.
            const double base = newTime - (wrapped - s) - length;
            if (FireStateEvents(events, forward, e, s, base, false) == kRanThrough)
            {
                // The new cycle starts from the first event by hand. The cleared bits keep
                // FireStateEvents from searching again from wrappedTime, which still holds the
                // position before the step.
                nextEvent = 0;
                ClearFlags(kEventBits);
                FireStateEvents(events, forward, wrapped, s, base + length, false);
            }
        }
        else
        {
            // Backward counterpart, where base is the start of the cycle being left: for a range
            // of 0 to 2 and a step from 4.1 to 3.8, wrapped is 1.8 and base is 4; the second pass
            // uses 2.
            const double base = newTime + (e - wrapped);
            if (FireStateEvents(events, forward, s, s, base, false) == kRanThrough)
            {
                nextEvent = lastEvent;
                ClearFlags(kEventBits);
                FireStateEvents(events, forward, wrapped, s, base - length, false);
            }
        }
        return;
    }
    case kWrapPingPong:
    {
        if (length <= 0)
            return;
        const bool speedUp = effectiveSpeed >= 0;
        const int64_t oldHalf = HalfCycle(s, length, oldTime);
        const int64_t newHalf = HalfCycle(s, length, newTime);
        const bool even = (newHalf & 1) == 0;
        // Clip time rises in even halves when time rises, and in odd halves when time falls.
        const bool nowForward = even == speedUp;
        if (oldHalf == newHalf)
        {
            FireStateEvents(events, nowForward, wrapped, s, newTime - (wrapped - s), false);
        }
        else if (!nowForward)
        {
            // Unwrapped time of the turn at e. For a range of 0 to 2 and a step from 1.8 to 2.3,
            // wrapped is 1.7 and base is 2; on the way back, a mirrored event at 1.8 maps to 2 -
            // (1.8 - 2) = 2.2.
            const double base = speedUp ? newTime - (e - wrapped) : newTime + (e - wrapped);
            if (FireStateEvents(events, true, e, e, base, !speedUp) == kRanThrough)
            {
                // An event exactly at the turn has fired in the first pass, so the return pass
                // starts beyond it.
                const bool lastAtEnd = lastEvent >= 0 && m_Clip->m_Events[lastEvent].time == e;
                nextEvent = lastAtEnd ? lastEvent - 1 : lastEvent;
                ClearFlags(kEventBits);
                FireStateEvents(events, false, wrapped, s, base, speedUp);
            }
        }
        else
        {
            // The same turn at the start of the range, with the first event skipped if it lies
            // exactly on s.
            const double base = speedUp ? newTime - (wrapped - s) : newTime + (wrapped - s);
            if (FireStateEvents(events, false, s, s, base, speedUp) == kRanThrough)
            {
                const bool firstAtStart = lastEvent >= 0 && m_Clip->m_Events[0].time == s;
                nextEvent = firstAtStart ? 1 : 0;
                ClearFlags(kEventBits);
                FireStateEvents(events, true, wrapped, e, base, !speedUp);
            }
        }
        return;
    }
    default:
        return;
    }
}

// Fires events from nextEvent up to and including those at the target, in the given direction.
// Returns kInterrupted when a handler re-armed the search, which tells FireEvents to drop the rest
// of the step. It relies on the clip's events being in time order.
AnimationState::PassResult AnimationState::FireStateEvents(AnimationStateEventSink& events, bool forward,
                                                           float to, float passStart, double passBase,
                                                           bool mirrored)
{
    const dynamic_array<AnimationEvent>& clipEvents = m_Clip->m_Events;
    const int32_t count = static_cast<int32_t>(clipEvents.size());
    // Both searches include an event exactly at the current position, so one at the time given to
    // SetTime still fires.
    if ((m_Flags & kEventBits) == kEventSearch)
    {
        int32_t found = -1;
        if (forward)
        {
            for (int32_t i = 0; i < count && found < 0; ++i)
                if (clipEvents[i].time >= wrappedTime)
                    found = i;
        }
        else
        {
            for (int32_t i = count - 1; i >= 0 && found < 0; --i)
                if (clipEvents[i].time <= wrappedTime)
                    found = i;
        }
        ClearFlags(kEventBits);
        if (found >= 0)
            nextEvent = found;
        else
            SetFlags(kEventNoneFound);
    }
    if (nextEvent < 0)
        return kRanThrough;

    while (nextEvent >= 0 && nextEvent < count && m_Clip != nullptr)
    {
        const int32_t index = nextEvent;
        const AnimationEvent& event = m_Clip->m_Events[index];
        if (forward ? event.time > to : event.time < to)
            return kRanThrough;
        const int speedClass = SpeedSign(effectiveSpeed);
        const float wrappedBefore = wrappedTime;
        // Copied before the call because event refers into the clip's own list, which the handler
        // might change.
        const float eventTime = event.time;
        events.FireStateEvent(event, *this);
        if ((m_Flags & kEventBits) == kEventSearch)
        {
            // The handler reversed, halted or started playback without moving it. The state is put
            // exactly on the event, so the remainder of the step isn't played in the old
            // direction.
            if (SpeedSign(effectiveSpeed) != speedClass && wrappedTime == wrappedBefore)
            {
                time = mirrored ? passBase - (eventTime - passStart) : passBase + (eventTime - passStart);
                wrappedTime = eventTime;
                ClearFlags(kEventBits);
                if (effectiveSpeed == 0)
                {
                    // Halted: the same event stays next. Setting all the event bits differs from
                    // kEventSearch alone, so the next pass keeps this index instead of searching.
                    nextEvent = index;
                    SetFlags(kEventBits);
                }
                else
                {
                    // Reversed: continues with the neighbour on the other side, so this event does
                    // not fire twice.
                    nextEvent = forward ? index - 1 : index + 1;
                }
            }
            return kInterrupted;
        }
        nextEvent = forward ? nextEvent + 1 : nextEvent - 1;
    }
    return kRanThrough;
}

// Keeps the list sorted by instance ID for the binary search, with one entry per transform; adding
// a listed one only updates its recursive flag.
void AnimationState::AddMixingTransform(Transform& transform, bool recursive)
{
    const int32_t id = transform.GetInstanceID();
    MixingTransform* at = std::lower_bound(m_MixingTransforms.begin(), m_MixingTransforms.end(), id,
                                           [](const MixingTransform& m, int32_t key)
                                           { return m.transform.GetInstanceID() < key; });
    if (at != m_MixingTransforms.end() && at->transform.GetInstanceID() == id)
        at->recursive = recursive;
    else
        m_MixingTransforms.insert(at, MixingTransform{PPtr<Transform>(&transform), recursive});
    ownerFlags |= kOwnerRebindCurves;
}

// Add keeps the entries unique, so the first match is the only one.
void AnimationState::RemoveMixingTransform(Transform& transform)
{
    const int32_t id = transform.GetInstanceID();
    for (size_t i = 0; i < m_MixingTransforms.size(); ++i)
    {
        if (m_MixingTransforms[i].transform.GetInstanceID() != id)
            continue;
        m_MixingTransforms.erase(m_MixingTransforms.begin() + i);
        ownerFlags |= kOwnerRebindCurves;
        return;
    }
}

// An empty list means no restriction. A list whose transforms have all been destroyed is not
// empty, though, and so matches nothing.
bool AnimationState::ShouldMixTransform(const Transform& transform) const
{
    if (m_MixingTransforms.empty())
        return true;
    for (const MixingTransform& m : m_MixingTransforms)
    {
        // A destroyed listed transform restricts to nothing of its own.
        Transform* listed = m.transform;
        if (listed == nullptr)
            continue;
        if (listed == &transform || (m.recursive && transform.IsChildOf(*listed)))
            return true;
    }
    return false;
}
