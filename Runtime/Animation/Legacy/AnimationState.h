#pragma once

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"

#include <cstdint>
#include <utility>

class AnimationState;
class Transform;
struct AnimationEvent;

// Legacy wrap modes, as stored in clips and Animation components.
enum LegacyWrapMode : int32_t
{
    kWrapDefault = 0,
    kWrapOnce = 1,
    kWrapLoop = 2,
    kWrapPingPong = 4,
    kWrapClampForever = 8,
};

// Time inside [range.first, range.second] for the wrap mode: the pure rule every state samples by.
float WrapTime(std::pair<float, float> range, int32_t wrapMode, double t);

// Receives the clip events a state crosses while its time advances (the owning component delivers them
// to its scripts).
class AnimationStateEventSink
{
public:
    virtual void FireStateEvent(const AnimationEvent& event, AnimationState& state) = 0;

protected:
    ~AnimationStateEventSink() = default;
};

// Links a state into its clip's list of legacy states, so that clip changes reach it.
struct AnimationStateClipLink : ClipLegacyStateList
{
    AnimationState* state = nullptr;
};

// One playable clip slot of a legacy Animation component: its time with wrapping, its weight fade and
// its place in the clip's events.
class AnimationState
{
public:
    enum Flags : uint16_t
    {
        kFading = 0x1,
        kEnabled = 0x2,
        kStopWhenFaded = 0x4,
        kPlayedQueuedClone = 0x8,
        kOwnsCurves = 0x10,
        kAutoFadeStarted = 0x20,
        kDestroyClone = 0x40,
        kClipHasEvents = 0x80,
        kIsClone = 0x100,
        kEventSearch = 0x200,
        kEventNoneFound = 0x400,
        kEventBits = kEventSearch | kEventNoneFound,
    };
    enum OwnerFlags : int32_t
    {
        kOwnerRebindCurves = 1,
        kOwnerResort = 2,
    };

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const core::string& name, AnimationClip* clip, int32_t wrapMode, bool isClone, double now);
    void SetWrapMode(int32_t mode);
    void SetEnabled(bool on, double now);
    void Stop();
    void SetupFade(bool stopWhenFaded, float target, float length);
    // True when the state stopped in this update.
    bool UpdateTime(double now, AnimationStateEventSink* events);
    bool FadeStep(bool instant, float dt);
    // Time set from outside (scripts, layer sync, networking): the events are searched again.
    void SetTime(double time);
    // Refreshes range and event bit from the clip, or lets go of it (null).
    void RefreshFromClip(AnimationClip* clip);
    // Restricts the transforms this state animates to the listed ones (and, when recursive, what lies
    // below them); adding a listed transform again only changes its flag. The owner rebinds.
    void AddMixingTransform(Transform& transform, bool recursive);
    void RemoveMixingTransform(Transform& transform);
    // True when the set is empty, or the transform is listed or below a recursive entry.
    bool ShouldMixTransform(const Transform& transform) const;

    bool IsEnabled() const { return (m_Flags & kEnabled) != 0; }
    bool IsFading() const { return (m_Flags & kFading) != 0; }
    bool HasFlag(uint16_t flag) const { return (m_Flags & flag) != 0; }
    void SetFlags(uint16_t flags) { m_Flags |= flags; }
    void ClearFlags(uint16_t flags) { m_Flags &= static_cast<uint16_t>(~flags); }
    uint16_t GetFlags() const { return m_Flags; }

    AnimationClip* GetClip() const { return m_Clip; }
    const core::string& GetName() const { return m_Name; }
    core::string& GetParentName() { return m_ParentName; }
    std::pair<float, float> GetRange() const { return {m_RangeStart, m_RangeStop}; }
    float GetLength() const { return m_RangeStop - m_RangeStart; }

    float weight = 0;
    float wrappedTime = 0;
    double time = 0;
    double lastTimestamp = 0;
    int32_t layer = 0;
    float speed = 1;
    float effectiveSpeed = 1;
    float fadeOutLength = 0;
    int32_t ownerFlags = kOwnerRebindCurves | kOwnerResort;
    int32_t blendMode = 0;
    float savedWrappedTime = 0;
    float savedWeight = 0;
    int32_t nextEvent = -1;
    // Per bound property of the owner: the curve of this state's clip that drives it, or null.
    const void** curves = nullptr;

    int32_t GetWrapMode() const { return m_WrapMode; }
    float GetAutoStopTime() const { return m_AutoStopTime; }
    float GetFadeTarget() const { return m_FadeTarget; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    void FreeCurves();

private:
    enum PassResult
    {
        kRanThrough,
        kInterrupted,
    };
    PassResult FireStateEvents(AnimationStateEventSink& events, bool forward, float to, float passStart,
                               double passBase, bool mirrored);
    void FireEvents(AnimationStateEventSink& events, double newTime, double oldTime, float candidate,
                    float newWrapped);
    void LinkClip(AnimationClip* clip);

    float m_AutoStopTime = 0;
    float m_FadeTarget = 0;
    float m_FadeSpeed = 0;
    float m_RangeStart = 0;
    float m_RangeStop = 0;
    int32_t m_WrapMode = 0;
    uint16_t m_Flags = 0;
    AnimationClip* m_Clip = nullptr;
    AnimationStateClipLink m_ClipLink;
    core::string m_Name;
    core::string m_ParentName;
    struct MixingTransform
    {
        PPtr<Transform> transform;
        bool recursive;
    };
    // Kept in the order of the transforms' instance IDs.
    dynamic_array<MixingTransform> m_MixingTransforms{kMemAnimation};
};

// Installed as the clip's legacy-state hook: refreshes (or, for a destroyed clip, releases) every state
// that plays it.
void RefreshLegacyStatesOfClip(AnimationClip* clip, ClipLegacyStateList& states);
