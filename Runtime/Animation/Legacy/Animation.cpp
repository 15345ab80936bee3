/*
 * Plays legacy animation clips on a GameObject hierarchy. Usable clips get a state, built on
 * demand; play, crossfade and queue calls change those states, and the update advances their
 * times, starts queued clones and then samples. Sampling resolves curve paths to bound properties
 * when the dirty flags ask for it, blends the states into them and notifies the animated
 * transforms. Components take part by being linked into one of two shared lists, for frame or
 * fixed steps, which the initializer must create before an update can run anything.
 */
#include "Runtime/Animation/Legacy/Animation.h"

#include "Runtime/Animation/Binding/AnimationBindingCache.h"
#include "Runtime/Animation/Clips/AnimationEvents.h"
#include "Runtime/Animation/Legacy/LegacyMaterialBinding.h"
#include "Runtime/Animation/Legacy/LegacyTypeTreeCache.h"
#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Core/Hash/XXHash32.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/IAnimationStateNetworkProvider.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/SceneGraph/Behaviours/BehaviourTransfer.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

PLIMO_REGISTER_CLASS(Animation, 111, .initializer = &InitializeLegacyAnimation,
                     .cleanup = &CleanupLegacyAnimation);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Animation)

namespace
{
constexpr uint32_t kKeySeed = 0x8f37154b;
// Just above the 0.0001 limit that UpdateAnimation tests, so an ended state still counts as
// contributing while its weight stays tiny beside normal ones.
constexpr float kFinalPoseWeight = 0.0001001f;

// This and s_FixedList are heads of circular lists, not members of them: an empty list is a head
// that points at itself. Until InitializeLegacyAnimation runs they are null, and AddToManager
// links nothing.
Animation::Link* s_FrameList = nullptr;

// Lets legacy networking read and set the states of a component.
class AnimationStateNetworkProvider final : public IAnimationStateNetworkProvider
{
public:
    // The component is cast without a check, so it must be an Animation. Building the states first
    // gives the right count for a component that hasn't played yet.
    int32_t GetStateCount(Object& component) override
    {
        Animation& animation = static_cast<Animation&>(component);
        animation.BuildStates();
        return animation.GetStateCount();
    }
    void GetStates(Object& component, AnimationStateNetworkRecord* records, int32_t count) override
    {
        Animation& animation = static_cast<Animation&>(component);
        animation.BuildStates();
        // The smaller count bounds the copy: with 5 states and room for 3 records, 3 are written;
        // with 2 states, the third record is left untouched. Records pair with states by position
        // alone, so reader and writer need the same state order.
        const int32_t n = std::min(count, static_cast<int32_t>(animation.GetStateCount()));
        for (int32_t i = 0; i < n; ++i)
        {
            AnimationState& state = animation.GetState(i);
            records[i].enabled = state.IsEnabled() ? 1 : 0;
            records[i].weight = state.weight;
            records[i].time = static_cast<float>(state.time);
        }
    }
    void SetStates(Object& component, const AnimationStateNetworkRecord* records, int32_t count) override
    {
        Animation& animation = static_cast<Animation&>(component);
        animation.BuildStates();
        const int32_t n = std::min(count, static_cast<int32_t>(animation.GetStateCount()));
        for (int32_t i = 0; i < n; ++i)
        {
            AnimationState& state = animation.GetState(i);
            state.SetEnabled(records[i].enabled != 0, GetGameCurrentTime());
            state.weight = records[i].weight;
            state.SetTime(records[i].time);
        }
    }
};
AnimationStateNetworkProvider* s_NetworkProvider = nullptr;
Animation::Link* s_FixedList = nullptr;

// Inserts before the head, which in a circular list is the end. The node must be unlinked first,
// or its old neighbours would go on pointing at it.
void LinkAtBack(Animation::Link& list, Animation::Link& node)
{
    node.previous = list.previous;
    node.next = &list;
    list.previous->next = &node;
    list.previous = &node;
}

// Leaves the node pointing at itself, so unlinking it again changes nothing. OnWillDestroy
// followed by the destructor, and AddToManager on an unlinked component, rely on that.
void UnlinkNode(Animation::Link& node)
{
    node.previous->next = node.next;
    node.next->previous = node.previous;
    node.previous = node.next = &node;
}

// Higher layer first, equal layers by name in descending byte order.
bool SortsBefore(const AnimationState* a, const AnimationState* b)
{
    if (a->layer != b->layer)
        return a->layer > b->layer;
    return std::strcmp(a->GetName().c_str(), b->GetName().c_str()) > 0;
}

// Borrows its strings from the clips, so a key holds only while their curves stay unchanged. The
// set of keys lives no longer than one RebuildBindings call.
struct BindingKey
{
    const char* path;
    const TypeRecord* type;
    const char* attribute;
    const Object* script;
    uint32_t hash;
    bool operator==(const BindingKey& o) const
    {
        // The hash is made from path and attribute, without the curve's own class or script. Keys
        // that differ only in those share a hash and are told apart here.
        return hash == o.hash && type == o.type && script == o.script && std::strcmp(path, o.path) == 0 &&
               std::strcmp(attribute, o.attribute) == 0;
    }
};

// Distinct keys in first-insertion order, found through an open-addressing index.
class BindingKeySet
{
public:
    BindingKeySet() : m_Keys(kMemAnimation), m_Slots(kMemAnimation) { m_Slots.resize_initialized(1024 * 2, -1); }
    // Returns the key's index in m_Keys, adding the key if it is new. A known key gives back its
    // earlier index, which lets RebuildBindings use the same call first to collect keys and later
    // to look them up.
    int32_t Insert(const BindingKey& key)
    {
        size_t mask = m_Slots.size() - 1;
        for (size_t i = key.hash & mask;; i = (i + 1) & mask)
        {
            // A negative slot is free. Keys are not removed one by one, so meeting a free slot
            // while probing means that the key isn't in the set.
            if (m_Slots[i] < 0)
            {
                m_Slots[i] = static_cast<int32_t>(m_Keys.size());
                m_Keys.push_back(key);
                if (m_Keys.size() * 2 > m_Slots.size())
                    Grow();
                return static_cast<int32_t>(m_Keys.size() - 1);
            }
            if (m_Keys[size_t(m_Slots[i])] == key)
                return m_Slots[i];
        }
    }
    const dynamic_array<BindingKey>& Keys() const { return m_Keys; }

private:
    void Grow()
    {
        m_Slots.clear();
        m_Slots.resize_initialized(m_Keys.size() * 4, -1);
        const size_t mask = m_Slots.size() - 1;
        for (size_t k = 0; k < m_Keys.size(); ++k)
        {
            size_t i = m_Keys[k].hash & mask;
            while (m_Slots[i] >= 0)
                i = (i + 1) & mask;
            m_Slots[i] = static_cast<int32_t>(k);
        }
    }
    dynamic_array<BindingKey> m_Keys;
    dynamic_array<int32_t> m_Slots;
};

// Computes the hash once and keeps it in the curve. Zero can stand for "not computed yet" because
// LegacyBindingKeyHash returns no value below 2.
template <class Curve>
uint32_t CachedHash(Curve& curve, const char* attribute)
{
    if (curve.hash == 0)
        curve.hash = LegacyBindingKeyHash(curve.path.c_str(), attribute);
    return curve.hash;
}

// Looks at the first and last key times only: an empty curve, or a NaN or infinite time at either
// end, is rejected.
template <class Curve>
bool HasFiniteKeys(const Curve& curve)
{
    const int count = curve.curve.GetKeyCount();
    return count > 0 && std::isfinite(curve.curve.GetKey(0).time) && std::isfinite(curve.curve.GetKey(count - 1).time);
}

// kUnbound isn't a failure yet: RebuildBindings then tries the attribute as a type tree field of
// the transform.
int TransformKind(const char* attribute)
{
    if (std::strcmp(attribute, "m_LocalPosition") == 0)
        return LegacyBoundProperty::kLocalPosition;
    if (std::strcmp(attribute, "m_LocalScale") == 0)
        return LegacyBoundProperty::kLocalScale;
    if (std::strcmp(attribute, "m_LocalRotation") == 0)
        return LegacyBoundProperty::kLocalRotation;
    if (std::strcmp(attribute, "m_LocalEuler") == 0)
        return LegacyBoundProperty::kLocalEuler;
    return LegacyBoundProperty::kUnbound;
}

// The bits are ORed into m_TransformChangeMask, so animated position and scale give 1 | 8 = 9.
// Both rotation forms share one bit. Zero tells callers that the kind isn't one of the transform
// kinds.
int32_t TransformMaskBit(int kind)
{
    switch (kind)
    {
    case LegacyBoundProperty::kLocalPosition:
        return 1;
    case LegacyBoundProperty::kLocalRotation:
    case LegacyBoundProperty::kLocalEuler:
        return 2;
    case LegacyBoundProperty::kLocalScale:
        return 8;
    default:
        return 0;
    }
}
} // namespace

uint32_t LegacyBindingKeyHash(const char* path, const char* attribute)
{
    const uint32_t hash = ComputeXXHash32(path, std::strlen(path), kKeySeed) ^
                          static_cast<uint32_t>(Transform::GetClassTypeRecord()->persistentTypeID) ^
                          ComputeXXHash32(attribute, std::strlen(attribute), kKeySeed);
    // 0 and 1 mark empty and deleted slots.
    return hash < 2 ? 2 : hash;
}

Animation::Animation(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Animations(label), m_SyncedLayers(label), m_States(label), m_Bound(label),
      m_AnimatedRoots(label), m_Queue(label), m_CullingRenderers(label)
{
    // The update walks links, and this leads it from a link back to its component.
    m_Link.owner = this;
}

Animation::~Animation()
{
    // Removing the renderer callbacks keeps later events from reaching a dead component.
    // FreeBindings walks the states to release their curve arrays, so it has to run before
    // DestroyStates.
    ForgetCullingRenderers();
    FreeBindings();
    DestroyStates();
    UnlinkNode(m_Link);
}

template <class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    TRANSFER(m_Animation);
    TRANSFER(m_Animations);
    transfer.Align();
    TRANSFER(m_WrapMode);
    TRANSFER(m_PlayAutomatically);
    TRANSFER(m_AnimatePhysics);
    // Data of version 2 or older holds a flag instead of a type: true becomes culling type 1 and
    // false becomes 0. This is done before m_CullingType itself is transferred, so it can't
    // overwrite a value read there.
    if (transfer.IsTypeTreeReading() && transfer.IsVersionSmallerOrEqual(2))
    {
        bool onlyIfVisible = false;
        transfer.Transfer(onlyIfVisible, "m_AnimateOnlyIfVisible");
        m_CullingType = onlyIfVisible ? 1 : 0;
    }
    transfer.Align();
    TRANSFER(m_CullingType);
    // Culling by renderer bounds and by their visibility both animate while a renderer is seen.
    if (transfer.IsReading() && (m_CullingType == 2 || m_CullingType == 3))
        m_CullingType = 1;
}

void Animation::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    // Loading may have changed the culling type, so the callbacks are dropped and, if still
    // wanted, collected afresh. Without states the collection is left to BuildStates.
    ForgetCullingRenderers();
    if (m_CullingType == 1 && !m_States.empty())
        CollectCullingRenderers();
    if ((mode & (1 | 4 | 8)) != 0 && m_PlayAutomatically && GetGameObjectPtr() != nullptr &&
        GetGameObject().IsActiveInHierarchy() && IsPlayModeActive())
        PlayDefaultClip(kStopAll);
}

void Animation::OnWillDestroy()
{
    DestroyStates();
    UnlinkNode(m_Link);
    Super::OnWillDestroy();
}

void Animation::Deactivate(int mode)
{
    // Stopping the states and dropping the queue ends the current playback. The states themselves
    // stay; only their bindings go, and the dirty flag makes the next Sample resolve them again.
    for (AnimationState* state : m_States)
        state->Stop();
    m_Queue.clear();
    FreeBindings();
    m_Dirty |= kDirtyBindings;
    Super::Deactivate(mode);
}

void Animation::DestroyStates()
{
    for (AnimationState* state : m_States)
        PLIMO_DELETE(state, kMemAnimation);
    m_States.clear();
    // Queue entries hold raw pointers to clones that were deleted with the other states, so they
    // can't outlive them.
    m_Queue.clear();
    m_ActiveCache.count = 0;
}

void Animation::FreeBindings()
{
    for (AnimationState* state : m_States)
    {
        // A clone shares the array of its source, so it only drops the pointer and leaves the
        // freeing to the owner. Freeing in both places would release the same block twice.
        if (state->HasFlag(AnimationState::kOwnsCurves))
            state->FreeCurves();
        else
            state->curves = nullptr;
    }
    m_Bound.clear();
    m_AnimatedRoots.clear();
    m_TransformChangeMask = 0;
    // The cache is emptied wherever bindings go or the state list is destroyed, shortened or
    // sorted. A newly appended clone gets the same effect through kDirtySort.
    m_ActiveCache.count = 0;
}

void Animation::BuildStates()
{
    // States that exist are kept, which lets many methods begin with this call. It also means that
    // a changed clip list has no effect here while any state is left.
    if (!m_States.empty() || m_Animations.empty())
        return;
    DestroyStates();
    m_States.reserve(m_Animations.size());
    const double now = GetGameCurrentTime();
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference;
        if (clip == nullptr)
            continue;
        if (!clip->IsLegacy())
        {
            LogReport(kLogModeWarning, clip->GetInstanceID(),
                      "The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.",
                      clip->GetName(), GetName());
            continue;
        }
        AnimationState* state = PLIMO_NEW(AnimationState, kMemAnimation)();
        // A wrap mode set on the clip wins; a clip with 0 takes the component's mode.
        state->Init(core::string(clip->GetName()), clip, clip->m_WrapMode != 0 ? clip->m_WrapMode : m_WrapMode,
                    false, now);
        m_States.push_back(state);
    }
    // PostLoad skips the collection while there are no states, so it is made up for here.
    if (m_CullingType == 1)
        CollectCullingRenderers();
    m_Dirty |= kDirtyBindings;
    AddToManager();
}

void Animation::ForgetCullingRenderers()
{
    for (Renderer* renderer : m_CullingRenderers)
        Object::RemoveEventCallback(renderer, &Animation::OnRendererEvent, this);
    m_CullingRenderers.clear();
}

bool Animation::AnyCullingRendererVisible() const
{
    for (const Renderer* renderer : m_CullingRenderers)
        if (renderer->IsVisibleInScene())
            return true;
    return false;
}

void Animation::CollectCullingRenderers()
{
    ForgetCullingRenderers();
    GameObject* go = GetGameObjectPtr();
    Transform* top = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
    if (top != nullptr)
    {
        dynamic_array<Transform*> stack(kMemTempAlloc);
        stack.push_back(top);
        while (!stack.empty())
        {
            Transform* t = stack.back();
            stack.pop_back();
            if (Renderer* renderer = t->GetGameObject().QueryComponent<Renderer>())
            {
                m_CullingRenderers.push_back(renderer);
                Object::AddEventCallback(renderer, &Animation::OnRendererEvent, this);
            }
            // Children are pushed last to first so that they are popped in their own order. The
            // explicit stack keeps the depth of the hierarchy off the call stack.
            for (int c = t->GetChildrenCount() - 1; c >= 0; --c)
                stack.push_back(&t->GetChild(c));
        }
    }
    // The callbacks report later changes only, so the starting value is worked out here. With no
    // renderer in the hierarchy it is false, and the component counts as culled.
    SetVisible(AnyCullingRendererVisible());
}

void Animation::OnRendererEvent(void* userData, Object* renderer, int32_t eventKind)
{
    Animation& animation = *static_cast<Animation*>(userData);
    constexpr int32_t kBecameVisible = 0;
    constexpr int32_t kBecameInvisible = 1;
    if (eventKind == kBecameVisible)
    {
        animation.SetVisible(true);
    }
    else if (eventKind == kBecameInvisible)
    {
        // One renderer going out of view isn't enough to cull, as another may still be seen.
        animation.SetVisible(animation.AnyCullingRendererVisible());
    }
    else if (eventKind == kObjectEventWillDestroy)
    {
        dynamic_array<Renderer*>& renderers = animation.m_CullingRenderers;
        for (size_t i = 0; i < renderers.size(); ++i)
            if (renderers[i] == renderer)
            {
                // The order of the renderers doesn't matter, so the last entry fills the gap.
                // Dropping the pointer keeps ForgetCullingRenderers from touching the renderer
                // after it is gone.
                renderers[i] = renderers.back();
                renderers.pop_back();
                break;
            }
    }
}

void Animation::SetVisible(bool visible)
{
    m_Visible = visible;
    if (!IsPlayModeActive())
        return;
    // AddToManager unlinks and links anew, so this must be read first to tell a real entry into a
    // list from a mere move within it.
    const bool wasLinked = IsLinked();
    AddToManager();
    // Coming into view: the pose catches up at once instead of a frame late.
    if (!wasLinked && IsLinked())
        UpdateAnimation(GetGameCurrentTime());
}

AnimationState* Animation::FindState(const AnimationClip* clip)
{
    BuildStates();
    for (AnimationState* state : m_States)
        if (state->GetClip() == clip)
            return state;
    return nullptr;
}

AnimationState* Animation::FindState(const char* name)
{
    BuildStates();
    for (AnimationState* state : m_States)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

bool Animation::PlayDefaultClip(int32_t playMode)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    AnimationState* state = FindState(clip);
    if (state == nullptr)
    {
        LogReport(kLogModeLog, GetInstanceID(), "Default clip could not be found in attached animations list.");
        return false;
    }
    Play(*state, playMode);
    return true;
}

void Animation::Play(AnimationState& state, int32_t playMode)
{
    // kQueue waits for the states on the same layer and then starts without a fade. Any other mode
    // starts at once and also discards queued clones in its scope.
    if (playMode == kQueue)
        PlayQueued(state, false, kStopSameLayer, 0);
    else
        CrossFade(state, 0, playMode, true);
}

bool Animation::InScope(const AnimationState& state, const AnimationState& target, int32_t playMode) const
{
    // With the kStopAll bit set the whole component is affected; otherwise only states on the
    // target's layer are.
    return (playMode & kStopAll) != 0 || state.layer == target.layer;
}

void Animation::LogNotAttached(const AnimationState& state) const
{
    LogReport(kLogModeError, GetInstanceID(),
              "The animation state %s could not be played because it is not attached to the animation "
              "component!\nYou have to provide an animation state that is attached to the same animation "
              "component.",
              state.GetName().c_str());
}

void Animation::CrossFade(AnimationState& target, float fadeLength, int32_t playMode, bool stopQueued)
{
    BuildStates();
    // Written as a negated comparison so that a NaN fade length counts as instant too.
    const bool instant = !(fadeLength > 0.001f);
    const double now = GetGameCurrentTime();
    bool found = false;
    for (AnimationState* state : m_States)
    {
        if (!InScope(*state, target, playMode))
            continue;
        if (state == &target)
        {
            found = true;
            state->SetEnabled(true, now);
            if (instant)
            {
                state->weight = 1;
                state->ClearFlags(AnimationState::kFading | AnimationState::kStopWhenFaded |
                                  AnimationState::kAutoFadeStarted);
            }
            else
            {
                state->SetupFade(false, 1, fadeLength);
            }
            state->fadeOutLength = fadeLength;
        }
        else if (instant)
        {
            state->Stop();
            state->weight = 0;
        }
        else
        {
            // Other states in scope fade to 0 over the same length in which the target rises to 1,
            // so the two ramps end together.
            state->SetupFade(true, 0, fadeLength);
        }
    }
    if (stopQueued)
    {
        // A waiting clone in scope would otherwise start after this call and replace the target.
        // It is only flagged here, because m_States still holds it; the next UpdateAnimation
        // deletes it. After an erase the index stays, since the next entry has moved into its
        // place.
        for (size_t i = 0; i < m_Queue.size();)
        {
            AnimationState* clone = m_Queue[i].clone;
            if (InScope(*clone, target, playMode))
            {
                clone->Stop();
                clone->SetFlags(AnimationState::kDestroyClone | AnimationState::kPlayedQueuedClone);
                m_Queue.erase(m_Queue.begin() + i);
            }
            else
            {
                ++i;
            }
        }
    }
    if (!found)
        LogNotAttached(target);
}

AnimationState* Animation::CloneForQueue(AnimationState& state)
{
    BuildStates();
    // Only a state found in this component's own list can be cloned. The null result is what makes
    // PlayQueued log an error.
    if (std::find(m_States.begin(), m_States.end(), &state) == m_States.end())
        return nullptr;
    AnimationState* clone = PLIMO_NEW(AnimationState, kMemAnimation)();
    core::string name = state.GetName();
    name += " - Queued Clone";
    clone->Init(name, state.GetClip(), state.GetWrapMode(), true, GetGameCurrentTime());
    // RebuildBindings finds the source through this name: a clone of "Run" is called "Run - Queued
    // Clone" and keeps "Run" as its parent name.
    clone->GetParentName() = state.GetName();
    clone->layer = state.layer;
    // Sharing the source's array lets the clone be sampled without a rebuild of the bindings. The
    // source remains the owner.
    clone->curves = state.curves;
    clone->ownerFlags = 0;
    m_States.push_back(clone);
    m_Dirty |= kDirtySort;
    return clone;
}

// Each request gets a clone of its own, so one state can be queued several times, or be queued
// while it is still playing, without disturbing its time and weight. With playNow the clone starts
// here; otherwise it waits in m_Queue until QueueStep starts it.
AnimationState* Animation::PlayQueued(AnimationState& state, bool playNow, int32_t playMode, float fadeLength)
{
    AnimationState* clone = CloneForQueue(state);
    if (clone == nullptr)
    {
        LogNotAttached(state);
        return nullptr;
    }
    clone->SetFlags(AnimationState::kPlayedQueuedClone);
    if (playNow)
        CrossFade(*clone, fadeLength, playMode, true);
    else
        m_Queue.push_back(QueuedPlay{playMode, fadeLength, clone});
    return clone;
}

void Animation::StopAll()
{
    for (AnimationState* state : m_States)
        state->Stop();
    m_Queue.clear();
}

// Brings the enabled states of a layer to a common phase, the weighted mean of time divided by
// length. Take two states of weight 1 and speed 1, with lengths 1 and 2 and both at time 0.5.
// Their phases 0.5 and 0.25 average to 0.375, so the times become 0.375 and 0.75. The mean
// normalized speed is 0.75, giving effective speeds 0.75 and 1.5, which keep them in step.
void Animation::SyncLayer(int32_t layer)
{
    float sumWeight = 0;
    float sumTime = 0;
    float sumSpeed = 0;
    for (AnimationState* state : m_States)
    {
        if (!state->IsEnabled() || state->layer != layer)
            continue;
        const float w = std::max(state->weight, 0.0f);
        const float length = state->GetRange().second;
        sumWeight += w;
        sumTime += w * static_cast<float>(state->time) / length;
        sumSpeed += w * state->speed / length;
    }
    // Both averages divide by this sum, so a layer with almost no weight is left as it is. The
    // negated test also catches NaN.
    if (!(sumWeight > 0.0001f))
        return;
    for (AnimationState* state : m_States)
    {
        if (!state->IsEnabled() || state->layer != layer)
            continue;
        const float length = state->GetRange().second;
        state->effectiveSpeed = sumSpeed / sumWeight * length;
        state->SetTime(sumTime / sumWeight * length);
    }
}

// Starts a queued clone once the states it waits for have no more time left than its fade length,
// so the fade fits into their end. With a fade of 0.3 and a playing state at 1.75 of 2 seconds,
// 0.25 is left and the clone starts; at 1.5 it would still wait.
void Animation::QueueStep(bool& needsSample)
{
    float allLeft = -1;
    float layerLeft = -1;
    int32_t leftLayer = 0;
    for (size_t i = 0; i < m_Queue.size();)
    {
        // Copied, because the entry is erased before its fields are used.
        const QueuedPlay record = m_Queue[i];
        const bool allLayers = (record.playMode & kStopAll) != 0;
        float& cached = allLayers ? allLeft : layerLeft;
        // The remaining times are reused for later entries. The per-layer value fits only the
        // layer it was measured on, so an entry on another layer measures again.
        if (cached < 0 || (!allLayers && leftLayer != record.clone->layer))
        {
            // Starting at 0 means that with no enabled state in scope nothing is left to wait for,
            // and the entry starts at once.
            float all = 0;
            float inLayer = 0;
            for (AnimationState* state : m_States)
            {
                if (!state->IsEnabled())
                    continue;
                const bool onLayer = state->layer == record.clone->layer;
                const int32_t mode = state->GetWrapMode();
                // Only the default and once modes run out. A state in any other wrap mode holds
                // back entries with a finite fade for as long as it stays enabled.
                const float left = (mode == kWrapDefault || mode == kWrapOnce)
                                       ? state->GetRange().second - static_cast<float>(state->time)
                                       : std::numeric_limits<float>::infinity();
                all = std::max(all, left);
                if (onLayer)
                    inLayer = std::max(inLayer, left);
            }
            allLeft = all;
            layerLeft = inLayer;
            leftLayer = record.clone->layer;
        }
        if (record.fadeLength >= (allLayers ? allLeft : layerLeft))
        {
            m_Queue.erase(m_Queue.begin() + i);
            // Passing false for stopQueued keeps the entries behind this one; true would throw out
            // those in scope.
            CrossFade(*record.clone, record.fadeLength, record.playMode, false);
            needsSample = true;
            // The clone just started now counts as playing, so the next entry has to measure
            // again. With the old values, two queued clips could start in the same step.
            allLeft = layerLeft = -1;
        }
        else
        {
            ++i;
        }
    }
}

void Animation::FireStateEvent(const AnimationEvent& event, AnimationState& state)
{
    FireEvent(event, *this, &state, nullptr, nullptr);
}

// Runs one step in a fixed order: sync layers, advance times, start queued clones, sample. States
// that end in this step are remembered, lent a tiny weight for the sample and then switched off.
void Animation::UpdateAnimation(double now)
{
    for (int32_t layer : m_SyncedLayers)
        SyncLayer(layer);
    // Up to sixteen ended states are kept on the stack; from the seventeenth on they go to the
    // temporary array.
    AnimationState* stoppedLocal[16];
    dynamic_array<AnimationState*> stoppedMore(kMemTempAlloc);
    int stoppedCount = 0;
    bool needsSample = false;
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        if (state->IsEnabled() && state->UpdateTime(now, this) && !state->HasFlag(AnimationState::kDestroyClone))
        {
            if (stoppedCount < 16)
                stoppedLocal[stoppedCount++] = state;
            else
                stoppedMore.push_back(state);
        }
        if (state->GetClip() != nullptr && state->IsEnabled() && state->weight > 0.0001f)
            needsSample = true;
        // States report changes that concern the component, such as a needed rebuild or sort,
        // through ownerFlags. The bits move into m_Dirty once and are cleared, so Sample acts on
        // them a single time.
        m_Dirty |= static_cast<uint32_t>(state->ownerFlags);
        state->ownerFlags = 0;
        // Flagged clones are deleted in this loop, where the index can simply stay put after the
        // erase. They were kept out of the stopped list above, which would otherwise hold a
        // dangling pointer.
        if (state->HasFlag(AnimationState::kDestroyClone))
        {
            m_States.erase(m_States.begin() + i);
            PLIMO_DELETE(state, kMemAnimation);
            m_Dirty |= kDirtySort;
            m_ActiveCache.count = 0;
            continue;
        }
        ++i;
    }
    // Runs after the times have advanced, so it sees what is left now, and before sampling, so a
    // clone started here can already be part of this step's pose.
    QueueStep(needsSample);
    auto forStopped = [&](auto&& f) {
        for (int k = 0; k < stoppedCount; ++k)
            f(*stoppedLocal[k]);
        for (AnimationState* state : stoppedMore)
            f(*state);
    };
    // A state that ended this frame still shows its last pose once.
    forStopped([&](AnimationState& s) {
        // The real weight and wrapped time are put aside for a single sample. The swap keeps both
        // times, so the same swap afterwards restores them.
        s.savedWeight = s.weight;
        std::swap(s.wrappedTime, s.savedWrappedTime);
        s.weight = kFinalPoseWeight;
        s.SetFlags(AnimationState::kEnabled);
        needsSample = true;
    });
    // Any ended state has just set needsSample, so this return can't skip the restoring below.
    if (!needsSample)
        return;
    Sample();
    forStopped([&](AnimationState& s) {
        s.weight = s.savedWeight;
        std::swap(s.wrappedTime, s.savedWrappedTime);
        s.ClearFlags(AnimationState::kEnabled);
    });
}

void Animation::SortStates()
{
    std::sort(m_States.begin(), m_States.end(), SortsBefore);
    m_Dirty &= ~kDirtySort;
    m_ActiveCache.count = 0;
}

void Animation::Sample()
{
    for (const LegacyBoundProperty& property : m_Bound)
    {
        // A target destroyed since it was bound no longer resolves through its ID, and comparing
        // the pointer also catches an ID that leads to another object. One stale target discards
        // all bindings, before the blend could write through it.
        if (property.target != nullptr && Object::FindInstanceIDInMap(property.targetInstanceID) != property.target)
        {
            FreeBindings();
            m_Dirty |= kDirtyBindings;
            break;
        }
    }
    if ((m_Dirty & kDirtyBindings) != 0)
        RebuildBindings();
    if ((m_Dirty & kDirtySort) != 0)
        SortStates();
    if (m_Bound.empty())
        return;
    const LegacyPoseInputs inputs{m_States.data(), static_cast<int>(m_States.size()), m_Bound.data(),
                                  static_cast<int>(m_Bound.size())};
    // When no cache can be built, the general path blends. A cache that was built but has count 0
    // skips the blend. The additive pass follows in each of these cases.
    if (!BuildLegacyActiveCache(inputs, m_ActiveCache))
        BlendLegacyPoseGeneral(inputs);
    else if (m_ActiveCache.count > 0)
        BlendLegacyPoseCached(inputs, m_ActiveCache);
    AddLegacyAdditivePose(inputs);
    // With position and rotation animated the mask is 1 | 2 = 3, or 0x43 when m_AnimatePhysics is
    // set.
    const uint32_t mask = static_cast<uint32_t>(m_TransformChangeMask) | (m_AnimatePhysics ? 0x40u : 0u);
    for (Transform* root : m_AnimatedRoots)
        root->SendTransformChanged(mask);
}

// Works in passes: collect the distinct keys of all clips, bind each key to an object, find the
// top-most animated transforms, then give the states one curve pointer per key. A key's index ties
// the passes together, so the key list, m_Bound and each curve array must stay parallel.
void Animation::RebuildBindings()
{
    BindingKeySet keys;
    GameObject* go = GetGameObjectPtr();
    Transform* root = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
    if (root != nullptr)
    {
        for (AnimationState* state : m_States)
        {
            AnimationClip* clip = state->GetClip();
            if (clip == nullptr)
                continue;
            const TypeRecord* transformType = Transform::GetClassTypeRecord();
            for (QuaternionCurve& c : clip->m_RotationCurves)
                keys.Insert({c.path.c_str(), transformType, "m_LocalRotation", nullptr, CachedHash(c, "m_LocalRotation")});
            for (Vector3Curve& c : clip->m_EulerCurves)
                keys.Insert({c.path.c_str(), transformType, "m_LocalEuler", nullptr, CachedHash(c, "m_LocalEuler")});
            for (Vector3Curve& c : clip->m_PositionCurves)
                keys.Insert({c.path.c_str(), transformType, "m_LocalPosition", nullptr, CachedHash(c, "m_LocalPosition")});
            for (Vector3Curve& c : clip->m_ScaleCurves)
                keys.Insert({c.path.c_str(), transformType, "m_LocalScale", nullptr, CachedHash(c, "m_LocalScale")});
            for (FloatCurve& c : clip->m_FloatCurves)
                keys.Insert({c.path.c_str(), c.classID, c.attribute.c_str(), c.script.GetInstanceID() != 0 ? static_cast<Object*>(c.script) : nullptr,
                             CachedHash(c, c.attribute.c_str())});
        }
    }
    const size_t keyCount = keys.Keys().size();
    m_Bound.clear();
    m_Bound.resize_initialized(keyCount, LegacyBoundProperty());
    m_AnimatedRoots.clear();
    m_TransformChangeMask = 0;
    dynamic_array<Transform*> marked(kMemTempAlloc);
    for (size_t k = 0; k < keyCount; ++k)
    {
        const BindingKey& key = keys.Keys()[k];
        LegacyBoundProperty& bound = m_Bound[k];
        // Without a root no keys were collected and this loop doesn't run, so root isn't null
        // here. An empty path means the root itself.
        Transform* target = key.path[0] == 0 ? root : root->Find(key.path, false);
        if (target == nullptr)
            continue;
        if (key.type == Transform::GetClassTypeRecord())
        {
            bound.kind = TransformKind(key.attribute);
            bound.target = target;
            if (bound.kind == LegacyBoundProperty::kUnbound)
                BindLegacyFieldByTypeTree(*target, key.attribute, bound.kind, bound.property);
        }
        else if (key.type == GameObject::GetClassTypeRecord())
        {
            bound.target = &target->GetGameObject();
            if (std::strcmp(key.attribute, "m_IsActive") == 0)
                bound.kind = LegacyBoundProperty::kGameObjectActive;
            else
                BindLegacyFieldByTypeTree(*bound.target, key.attribute, bound.kind, bound.property);
        }
        else if (key.type == Material::GetClassTypeRecord())
        {
            Renderer* renderer = target->GetGameObject().QueryComponent<Renderer>();
            int32_t kind = 0;
            int32_t materialIndex = 0;
            if (renderer != nullptr && BindLegacyMaterialAttribute(key.attribute, kind, materialIndex))
            {
                bound.kind = kind;
                // This is the material index carried in a pointer field, not an address, so it
                // mustn't be dereferenced. The bound target is the renderer rather than the
                // material.
                bound.property = reinterpret_cast<void*>(static_cast<intptr_t>(materialIndex));
                bound.target = renderer;
            }
        }
        else if (AnimationBindingCache* cache = GetAnimationBindingCache())
        {
            // Every other class goes through the animator's generic binding, which fills the whole record.
            // It binds on the transform it is given: the path is already resolved to the target.
            GenericBinding generic;
            cache->CreateGenericBinding(key.path, key.type, key.script != nullptr ? key.script->GetInstanceID() : 0,
                                        key.attribute, false, generic);
            BoundCurve out;
            if (cache->BindCurve(generic, *target, out) != nullptr && out.targetObject != nullptr)
            {
                bound.kind = out.boundType;
                bound.property = out.value;
                bound.target = out.targetObject;
                bound.customBinding = out.binder;
                bound.customBound = out;
            }
        }
        if (bound.kind == LegacyBoundProperty::kUnbound)
        {
            // An unbound key keeps its slot so that the indices stay parallel. The null target
            // makes Sample's check for destroyed objects pass over it.
            bound.target = nullptr;
            continue;
        }
        // Kept beside the pointer because Sample must be able to tell a destroyed target without
        // reading from it.
        bound.targetInstanceID = bound.target->GetInstanceID();
        const int32_t bit = TransformMaskBit(bound.kind);
        m_TransformChangeMask |= bit;
        // Several properties can animate one transform, so it is entered once only. Targets of
        // other kinds don't need a transform notification.
        if (bit != 0 && std::find(marked.begin(), marked.end(), target) == marked.end())
            marked.push_back(target);
    }
    // The top-most animated transforms, depth first.
    if (root != nullptr && !marked.empty())
    {
        dynamic_array<Transform*> stack(kMemTempAlloc);
        stack.push_back(root);
        while (!stack.empty())
        {
            Transform* t = stack.back();
            stack.pop_back();
            // Nothing below a marked transform is visited: if "Hips" and "Hips/Spine" are both
            // animated, only "Hips" is listed and notified.
            if (std::find(marked.begin(), marked.end(), t) != marked.end())
            {
                m_AnimatedRoots.push_back(t);
                continue;
            }
            for (int c = t->GetChildrenCount() - 1; c >= 0; --c)
                stack.push_back(&t->GetChild(c));
        }
    }
    for (AnimationState* state : m_States)
    {
        state->FreeCurves();
        if (keyCount == 0)
            continue;
        state->curves = static_cast<const void**>(
            AllocateWithLabel(sizeof(void*) * keyCount, alignof(void*), kMemAnimation));
        // A null entry means that the state doesn't animate that property.
        std::fill(state->curves, state->curves + keyCount, nullptr);
        state->SetFlags(AnimationState::kOwnsCurves);
        AnimationClip* clip = state->GetClip();
        if (clip == nullptr)
            continue;
        const TypeRecord* transformType = Transform::GetClassTypeRecord();
        auto place = [&](auto& curve, const TypeRecord* type, const char* attribute, const Object* script) {
            if (!HasFiniteKeys(curve))
                return;
            // The key was added in the first pass, so this only looks up its index. Type,
            // attribute and script must be given exactly as they were there; a key that differed
            // would be new and fall to the range check below.
            const int32_t index = keys.Insert({curve.path.c_str(), type, attribute, script, CachedHash(curve, attribute)});
            if (static_cast<size_t>(index) >= keyCount)
                return;
            const LegacyBoundProperty& bound = m_Bound[static_cast<size_t>(index)];
            // The mixing choice applies to transform kinds only. For an excluded transform the
            // entry stays null, while the state's other curves still play.
            if (TransformMaskBit(bound.kind) != 0 &&
                !state->ShouldMixTransform(*static_cast<Transform*>(bound.target)))
                return;
            // Points into the clip, which keeps ownership of the curve. If a clip has two usable
            // curves for the same key, the later one wins.
            state->curves[index] = &curve;
        };
        for (QuaternionCurve& c : clip->m_RotationCurves)
            place(c, transformType, "m_LocalRotation", nullptr);
        for (Vector3Curve& c : clip->m_EulerCurves)
            place(c, transformType, "m_LocalEuler", nullptr);
        for (Vector3Curve& c : clip->m_PositionCurves)
            place(c, transformType, "m_LocalPosition", nullptr);
        for (Vector3Curve& c : clip->m_ScaleCurves)
            place(c, transformType, "m_LocalScale", nullptr);
        for (FloatCurve& c : clip->m_FloatCurves)
            place(c, c.classID, c.attribute.c_str(),
                  c.script.GetInstanceID() != 0 ? static_cast<Object*>(c.script) : nullptr);
    }
    // Clones share the source state's array without owning it.
    for (AnimationState* state : m_States)
    {
        if (!state->HasFlag(AnimationState::kIsClone))
            continue;
        // The loop above gave the clone an array of its own; it is exchanged for the source's. A
        // clone whose source isn't in the list keeps the array built for it.
        for (AnimationState* source : m_States)
            if (!source->HasFlag(AnimationState::kIsClone) && source->GetName() == state->GetParentName())
            {
                state->FreeCurves();
                state->curves = source->curves;
            }
    }
    m_ActiveCache.count = 0;
    m_Dirty &= ~kDirtyBindings;
}

void Animation::Unlink()
{
    UnlinkNode(m_Link);
}

// Decides afresh whether the component is updated and by which list, so it can be called after any
// change to visibility, states or activity. In play mode it needs to be enabled, active, not
// culled and to have states; outside play mode being active is enough. Relinking puts it at the
// back of the list.
void Animation::AddToManager()
{
    UnlinkNode(m_Link);
    Link* target = nullptr;
    GameObject* go = GetGameObjectPtr();
    if (IsPlayModeActive())
    {
        // Culling type 0 ignores visibility altogether.
        const bool culled = !m_Visible && m_CullingType != 0;
        if (GetEnabled() && !culled && go != nullptr && go->IsActiveInHierarchy() && !m_States.empty())
            target = m_AnimatePhysics ? s_FixedList : s_FrameList;
    }
    else if (go != nullptr && go->IsActiveInHierarchy())
    {
        target = s_FrameList;
    }
    if (target != nullptr)
        LinkAtBack(*target, m_Link);
}

// Moves the whole ring onto a local head and then hands the nodes back one at a time, so each is
// updated at most once per pass. A component linked into the list during the pass lands behind the
// shared head and waits for the next one. An empty list leaves the local head pointing at itself,
// and the loop ends at once.
void RunLegacyAnimationList(Animation::Link& list, double now)
{
    Animation::Link local;
    if (list.next != &list)
    {
        local.next = list.next;
        local.previous = list.previous;
        local.next->previous = &local;
        local.previous->next = &local;
        list.next = list.previous = &list;
    }
    while (local.next != &local)
    {
        Animation::Link* node = local.next;
        // The node is back in the shared list before its update runs. The update may therefore
        // unlink or move it, and the loop goes on from the local head instead of from this node.
        UnlinkNode(*node);
        LinkAtBack(list, *node);
        node->owner->UpdateAnimation(now);
    }
}

void UpdateLegacyAnimations(bool worldPlaying, bool inFixedStep, double now)
{
    // The two lists are created and deleted together, so testing one covers both.
    if (!worldPlaying || s_FrameList == nullptr)
        return;
    RunLegacyAnimationList(inFixedStep ? *s_FixedList : *s_FrameList, now);
}

void InitializeLegacyAnimation()
{
    SetClipLegacyStateHook(&RefreshLegacyStatesOfClip);
    // The null checks let this function run again without leaking the lists or replacing heads
    // that components are linked to.
    if (s_FrameList == nullptr)
    {
        s_FrameList = PLIMO_NEW(Animation::Link, kMemAnimation)();
        s_FixedList = PLIMO_NEW(Animation::Link, kMemAnimation)();
    }
    if (s_NetworkProvider == nullptr)
    {
        s_NetworkProvider = PLIMO_NEW(AnimationStateNetworkProvider, kMemPhysics)();
        SetIAnimationStateNetworkProvider(s_NetworkProvider);
    }
    RegisterLegacyAnimationFieldRenames();
}

void RegisterLegacyAnimationFieldRenames()
{
    RegisterFieldNameConversion("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    // Leads the older name to the one that Transfer reads for data of version 2 or below.
    RegisterFieldNameConversion("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
}

void CleanupLegacyAnimation()
{
    SetClipLegacyStateHook(nullptr);
    if (s_FrameList != nullptr)
    {
        // Taking the heads out of their rings leaves components that are still linked with valid
        // neighbours, so they can unlink themselves after the heads are gone.
        UnlinkNode(*s_FrameList);
        UnlinkNode(*s_FixedList);
        PLIMO_DELETE(s_FrameList, kMemAnimation);
        PLIMO_DELETE(s_FixedList, kMemAnimation);
        s_FrameList = s_FixedList = nullptr;
    }
    if (s_NetworkProvider != nullptr)
    {
        // The interface is cleared before the provider is deleted, so it can't hand out a dead
        // pointer. The memory label has to be the one used for the allocation.
        SetIAnimationStateNetworkProvider(nullptr);
        PLIMO_DELETE(s_NetworkProvider, kMemPhysics);
        s_NetworkProvider = nullptr;
    }
}
