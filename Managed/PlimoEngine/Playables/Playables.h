#pragma once

#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Object.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/ClassRecord.h"
#include "Platform/Brenic/Describe.h" // PLIMO_DECLARE_ENUM

#include <cstdint>
#include <type_traits>

// Playable graphs, handles, outputs and assets. The handles are values in the engine's layout: a
// pointer to the engine's handle record and the version it was made at. The engine checks a handle on
// every call; only IsValid answers for any handle without raising.

namespace PlimoEngine::Playables
{
enum class PlayState : int32_t
{
    Paused = 0,
    Playing = 1,
};

struct PlayableHandle
{
    PLIMO_VALUE_TYPE(PlayableHandle)
public:
    void* m_Handle;
    int32_t m_Version;

    static PlayableHandle get_Null() { return PlayableHandle{nullptr, 10}; }
    bool IsValid() { return IsValidInternal(*this); }
    brenic::Ref<System::Object> GetPlayableType() { return GetPlayableTypeOf(*this); }
    int32_t GetInputCount() { return GetInputCountInternal(*this); }
    void SetInputCount(int32_t count) { SetInputCountInternal(*this, count); }
    PlayState GetPlayState() { return GetPlayStateInternal(*this); }
    void SetPlayState(PlayState state) { SetPlayStateInternal(*this, state); }
    void SetTime(double time) { SetTimeInternal(*this, time); }
    void SetDuration(double duration) { SetDurationInternal(*this, duration); }
    // The engine's playable answers: audio playables also to the core Playable class.
    template <typename T>
    bool IsPlayableOfType()
    {
        return IsPlayableOfTypeInternal(*this, brenic::GetTypeObject(brenic::ClassOf<T>()));
    }

    static bool CompareVersion(PlayableHandle lhs, PlayableHandle rhs)
    {
        return lhs.m_Handle == rhs.m_Handle && lhs.m_Version == rhs.m_Version;
    }
    static bool op_Equality(PlayableHandle x, PlayableHandle y) { return CompareVersion(x, y); }
    static bool op_Inequality(PlayableHandle x, PlayableHandle y) { return !CompareVersion(x, y); }
    bool Equals(brenic::Ref<System::Object> other);
    int32_t GetHashCode();

private:
    static bool IsValidInternal(PlayableHandle& handle);
    static brenic::Ref<System::Object> GetPlayableTypeOf(PlayableHandle& handle);
    static bool IsPlayableOfTypeInternal(PlayableHandle& handle, brenic::Ref<System::Object> type);
    static int32_t GetInputCountInternal(PlayableHandle& handle);
    static void SetInputCountInternal(PlayableHandle& handle, int32_t count);
    static PlayState GetPlayStateInternal(PlayableHandle& handle);
    static void SetPlayStateInternal(PlayableHandle& handle, PlayState state);
    static void SetTimeInternal(PlayableHandle& handle, double time);
    static void SetDurationInternal(PlayableHandle& handle, double duration);
};

struct PlayableOutputHandle
{
    PLIMO_VALUE_TYPE(PlayableOutputHandle)
public:
    void* m_Handle;
    int32_t m_Version;

    static PlayableOutputHandle get_Null() { return PlayableOutputHandle{nullptr, INT32_MAX}; }
    bool IsValid() { return IsValidInternal(*this); }
    brenic::Ref<System::Object> GetPlayableOutputType() { return GetPlayableOutputTypeOf(*this); }
    template <typename T>
    bool IsPlayableOutputOfType()
    {
        return GetPlayableOutputTypeOf(*this).Get() == brenic::GetTypeObject(brenic::ClassOf<T>());
    }

    static bool CompareVersion(PlayableOutputHandle lhs, PlayableOutputHandle rhs)
    {
        return lhs.m_Handle == rhs.m_Handle && lhs.m_Version == rhs.m_Version;
    }
    static bool op_Equality(PlayableOutputHandle x, PlayableOutputHandle y) { return CompareVersion(x, y); }
    static bool op_Inequality(PlayableOutputHandle x, PlayableOutputHandle y) { return !CompareVersion(x, y); }
    bool Equals(brenic::Ref<System::Object> other);
    int32_t GetHashCode();
    static brenic::Ref<System::Object> GetPlayableOutputTypeOf(PlayableOutputHandle& handle);

private:
    static bool IsValidInternal(PlayableOutputHandle& handle);
};

struct PlayableGraph
{
    PLIMO_VALUE_TYPE(PlayableGraph)
public:
    void* m_Handle;
    int32_t m_Version;

    PlayableHandle CreatePlayableHandle();
    static bool CreateScriptOutputInternal(PlayableGraph& graph, brenic::Ref<System::String> name,
                                           PlayableOutputHandle& handle);

private:
    static bool CreatePlayableHandleInternal(PlayableGraph& graph, PlayableHandle& handle);
};

struct Playable;
struct PlayableOutput;

[[noreturn]] void RaiseNotOfType(brenic::ClassRecord* wrapper);
// ArgumentNullException naming the parameter.
[[noreturn]] void RaiseArgumentNull(const char* parameter);

// What every typed playable and output wrapper shares: W is the wrapper, H its handle type. The
// checking constructor tests the type only of a valid handle, so null and never-created handles are
// kept as they are and fail in the engine on first use.
template <typename W, typename H>
struct PlayableWrapper
{
    using Generic = std::conditional_t<std::is_same_v<H, PlayableHandle>, Playable, PlayableOutput>;

    static W New(H handle)
    {
        if (handle.IsValid() && !IsOfType(handle))
            RaiseNotOfType(brenic::ClassOf<W>());
        W wrapper;
        wrapper.m_Handle = handle;
        return wrapper;
    }
    static W Around(H handle)
    {
        W wrapper;
        wrapper.m_Handle = handle;
        return wrapper;
    }
    // What Create answers from the engine's creation call: the null wrapper when it failed.
    static W Created(bool created, H handle) { return created ? New(handle) : Around(H::get_Null()); }
    H GetHandle() const { return Self().m_Handle; }
    bool Equals(W other) const { return H::CompareVersion(Self().m_Handle, other.m_Handle); }
    Generic op_Implicit() const { return Generic::New(Self().m_Handle); }
    static W op_Explicit(Generic generic) { return New(generic.GetHandle()); }

private:
    const W& Self() const { return static_cast<const W&>(*this); }
    static bool IsOfType(H& handle)
    {
        if constexpr (std::is_same_v<H, PlayableHandle>)
            return handle.template IsPlayableOfType<W>();
        else
            return handle.template IsPlayableOutputOfType<W>();
    }
};

struct Playable
{
    PLIMO_VALUE_TYPE(Playable)
public:
    PlayableHandle m_Handle;

    static Playable New(PlayableHandle handle)
    {
        Playable playable;
        playable.m_Handle = handle;
        return playable;
    }
    static Playable s_NullPlayable;
    static Playable get_Null() { return s_NullPlayable; }
    static Playable Create(PlayableGraph graph, int32_t inputCount = 0);
    PlayableHandle GetHandle() const { return m_Handle; }
    brenic::Ref<System::Object> GetPlayableType() { return m_Handle.GetPlayableType(); }
    bool Equals(Playable other) const { return PlayableHandle::CompareVersion(m_Handle, other.m_Handle); }
};

struct PlayableOutput
{
    PLIMO_VALUE_TYPE(PlayableOutput)
public:
    PlayableOutputHandle m_Handle;

    static PlayableOutput New(PlayableOutputHandle handle)
    {
        PlayableOutput output;
        output.m_Handle = handle;
        return output;
    }
    static PlayableOutput s_NullPlayableOutput;
    static PlayableOutput get_Null() { return s_NullPlayableOutput; }
    PlayableOutputHandle GetHandle() const { return m_Handle; }
    bool Equals(PlayableOutput other) const
    {
        return PlayableOutputHandle::CompareVersion(m_Handle, other.m_Handle);
    }
};

// Generic operations over any playable wrapper.
struct PlayableExtensions
{
    template <typename T>
    static void SetInputCount(T playable, int32_t count)
    {
        playable.GetHandle().SetInputCount(count);
    }
    template <typename T>
    static void SetDuration(T playable, double duration)
    {
        playable.GetHandle().SetDuration(duration);
    }
};

struct ScriptPlayableOutput : PlayableWrapper<ScriptPlayableOutput, PlayableOutputHandle>
{
    PLIMO_VALUE_TYPE(ScriptPlayableOutput)
public:
    PlayableOutputHandle m_Handle;

    static ScriptPlayableOutput get_Null() { return Around(PlayableOutputHandle::get_Null()); }
    static ScriptPlayableOutput Create(PlayableGraph graph, brenic::Ref<System::String> name);
};

// One output stream of a playable asset. It holds references, so it never crosses to the engine by value.
struct PlayableBinding
{
    PLIMO_VALUE_TYPE(PlayableBinding)
public:
    static void Cctor();

    brenic::Ref<System::String> get_streamName() const { return m_StreamName; }
    void set_streamName(brenic::Ref<System::String> value) { m_StreamName = value; }
    brenic::Ref<System::Type> get_sourceBindingType() const { return m_SourceBindingType; }
    void set_sourceBindingType(brenic::Ref<System::Type> value) { m_SourceBindingType = value; }
    brenic::Ref<PlimoEngine::Object> get_sourceObject() const { return m_SourceObject; }
    void set_sourceObject(brenic::Ref<PlimoEngine::Object> value) { m_SourceObject = value; }

    brenic::Ref<System::String> m_StreamName;
    brenic::Ref<System::Type> m_SourceBindingType;
    brenic::Ref<PlimoEngine::Object> m_SourceObject;

    // Set by Cctor: no bindings, and the length of a playable that does not say.
    static brenic::Ref<brenic::Array<PlayableBinding>> None;
    static double DefaultDuration;
};

// What the graph tells a behaviour of the frame it is called for.
struct FrameData
{
    PLIMO_VALUE_TYPE(FrameData)
public:
    enum : uint32_t
    {
        kManualEvaluation = 0x1,
        kTimeNotAdvancedNormally = 0x2,
        kWrapped = 0x4,
        kHeldAtEnd = 0x8,
    };

    uint64_t get_frameId() const { return m_FrameID; }
    float get_deltaTime() const { return static_cast<float>(m_DeltaTime); }
    float get_weight() const { return m_Weight; }
    float get_effectiveWeight() const { return m_EffectiveWeight; }
    float get_effectiveSpeed() const { return m_EffectiveSpeed; }
    bool get_evaluatedManually() const { return (m_Flags & kManualEvaluation) != 0; }

    uint64_t m_FrameID;
    double m_DeltaTime;
    float m_Weight;
    float m_EffectiveWeight;
    float m_EffectiveSpeed;
    uint32_t m_Flags;
};

// The script side of a playable. The graph calls only the callbacks a script class itself declares
// (found by name once per class), so the empty bodies here are never reached through the graph.
class PlayableBehaviour : public System::Object
{
    PLIMO_CLASS(PlayableBehaviour, System::Object)
public:
    virtual void OnGraphStart(Playable) {}
    virtual void OnGraphStop(Playable) {}
    virtual void OnPlayableCreate(Playable) {}
    virtual void OnPlayableDestroy(Playable) {}
    virtual void OnBehaviourPlay(Playable, FrameData) {}
    virtual void OnBehaviourPause(Playable, FrameData) {}
    virtual void PrepareFrame(Playable, FrameData) {}
    virtual void ProcessFrame(Playable, FrameData, brenic::Ref<System::Object>) {}
    // A new behaviour of the same class with every field copied.
    virtual brenic::Ref<System::Object> Clone();
};

class PlayableAsset : public ScriptableObject
{
    PLIMO_CLASS(PlayableAsset, ScriptableObject)
public:
    virtual Playable CreatePlayable(PlayableGraph graph, brenic::Ref<GameObject> owner) = 0;
    virtual double get_duration();
    static void Internal_CreatePlayable(brenic::Ref<PlayableAsset> asset, PlayableGraph graph,
                                        brenic::Ref<GameObject> go, void* ptr);
    static void Internal_GetPlayableAssetDuration(brenic::Ref<PlayableAsset> asset, void* ptrToDouble);
};
} // namespace PlimoEngine::Playables

PLIMO_DECLARE_ENUM(PlimoEngine::Playables::PlayState)
