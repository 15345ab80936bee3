#pragma once

#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Animation/Legacy/LegacyBoundProperty.h"
#include "Runtime/Animation/Legacy/LegacyPoseBlending.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"

#include <cstdint>

class Renderer;
class Transform;

// The legacy animation component: plays clips marked legacy straight onto the transforms and
// properties below its game object, one state per clip plus queued clones.
class Animation : public Behaviour, private AnimationStateEventSink
{
    PLIMO_DECLARE_OBJECT_CLASS(Animation, Behaviour)
public:
    enum PlayMode : int32_t
    {
        kStopSameLayer = 0,
        kQueue = 1,
        kStopAll = 4,
    };
    enum DirtyFlags : uint32_t
    {
        kDirtyBindings = 1,
        kDirtySort = 2,
    };

    Animation(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Animation() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void PostLoad(PostLoadMode mode) override;
    void OnWillDestroy() override;
    void Deactivate(int mode) override;
    void RegisterWithManager() override { AddToManager(); }
    void UnregisterFromManager() override { Unlink(); }

    void BuildStates();
    AnimationState* FindState(const AnimationClip* clip);
    AnimationState* FindState(const char* name);
    bool PlayDefaultClip(int32_t playMode);
    void Play(AnimationState& state, int32_t playMode);
    void CrossFade(AnimationState& target, float fadeLength, int32_t playMode, bool stopQueued);
    AnimationState* PlayQueued(AnimationState& state, bool playNow, int32_t playMode, float fadeLength);
    void StopAll();
    void SyncLayer(int32_t layer);
    void UpdateAnimation(double now);
    void Sample();
    void AddToManager();
    void SetVisible(bool visible);
    void CollectCullingRenderers();
    bool IsVisible() const { return m_Visible; }
    bool IsLinked() const { return m_Link.next != &m_Link; }

    int GetStateCount() const { return static_cast<int>(m_States.size()); }
    AnimationState& GetState(int index) { return *m_States[size_t(index)]; }
    int GetBoundPropertyCount() const { return static_cast<int>(m_Bound.size()); }
    const LegacyBoundProperty& GetBoundProperty(int index) const { return m_Bound[size_t(index)]; }
    size_t GetQueueLength() const { return m_Queue.size(); }
    uint32_t GetDirtyFlags() const { return m_Dirty; }

    int32_t m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    int32_t m_CullingType = 0;
    PPtr<AnimationClip> m_Animation;
    dynamic_array<PPtr<AnimationClip>> m_Animations;
    dynamic_array<int32_t> m_SyncedLayers;

    // Membership in one of the two update lists.
    struct Link
    {
        Link* previous = this;
        Link* next = this;
        Animation* owner = nullptr;
    };

private:
    struct QueuedPlay
    {
        int32_t playMode;
        float fadeLength;
        AnimationState* clone;
    };

    void FireStateEvent(const AnimationEvent& event, AnimationState& state) override;
    static void OnRendererEvent(void* userData, Object* renderer, int32_t eventKind);
    void ForgetCullingRenderers();
    bool AnyCullingRendererVisible() const;
    void DestroyStates();
    void FreeBindings();
    void RebuildBindings();
    void SortStates();
    void Unlink();
    void QueueStep(bool& needsSample);
    bool InScope(const AnimationState& state, const AnimationState& target, int32_t playMode) const;
    void LogNotAttached(const AnimationState& state) const;
    AnimationState* CloneForQueue(AnimationState& state);

    dynamic_array<AnimationState*> m_States;
    dynamic_array<LegacyBoundProperty> m_Bound;
    dynamic_array<Transform*> m_AnimatedRoots;
    dynamic_array<QueuedPlay> m_Queue;
    dynamic_array<Renderer*> m_CullingRenderers;
    bool m_Visible = false;
    LegacyActiveStateCache m_ActiveCache;
    int32_t m_TransformChangeMask = 0;
    uint32_t m_Dirty = 0;
    Link m_Link;

    friend void UpdateLegacyAnimations(bool, bool, double);
    friend void RunLegacyAnimationList(Link& list, double now);
};

// The two player-loop stages: nothing unless the world plays this frame; the fixed-step list inside a
// fixed step, else the frame list, each component updated once at the game time.
void UpdateLegacyAnimations(bool worldPlaying, bool inFixedStep, double now);

// The key hash of the legacy binding (path, attribute; every key shares the transform's class ID).
uint32_t LegacyBindingKeyHash(const char* path, const char* attribute);

// Start-up and shut-down of the legacy module: the clip hook and the two update lists.
void InitializeLegacyAnimation();
void CleanupLegacyAnimation();

// Registers the field renames of the component's older stored forms.
void RegisterLegacyAnimationFieldRenames();
