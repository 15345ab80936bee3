#pragma once

#include "Runtime/Animation/Kinevra/Memory/Allocator.h"
#include "Runtime/Animation/Playables/AnimationBindingContext.h"
#include "Runtime/Animation/Playables/Playable.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Serialization/Async/AssetReference.h"

class Object;

// Tags other readers of a graph use: clip playables, controller playables, and every playable a
// controller makes for its own graph.
constexpr uint32_t kAnimationClipPlayableTag = 1;
constexpr uint32_t kAnimationControllerPlayableTag = 3;
constexpr uint32_t kAnimationControllerGraphTag = 7;

// The base of every playable that produces animation. An animator binds the tree once, then runs a
// root-motion pass and a pose pass on it every frame; the default of each operation recurses into the
// inputs the input walk reaches.
struct ObjectLinkList;

class AnimationPlayable : public Playable
{
public:
    AnimationPlayable();
    ~AnimationPlayable() override;

    virtual void RequestBind(const AnimationBindingContext& context) { Bind(context); }
    virtual void EvaluateRootMotion(const AnimationBindingContext& context, const AnimationPassInput& input,
                                    AnimationPassOutputHolder& output);
    virtual void EvaluatePose(const AnimationBindingContext& context, const AnimationPassInput& input,
                              AnimationPassOutputHolder& output);
    virtual void CollectClips(dynamic_array<AnimationClip*>& clips);
    // output may be null.
    virtual void CapturePoses(const AnimationBindingContext& context, const AnimationPassOutput* output);
    virtual void GatherAnimationEvents(dynamic_array<AnimationEventRange>& ranges, float weight);
    virtual void CollectControllerPlayables(dynamic_array<Playable*>& playables);
    virtual void CollectClipPlayables(dynamic_array<Playable*>& playables);
    // Links the dependents list of every asset the tree plays with dependents.
    virtual void LinkDependents(ObjectLinkList& dependents);
    // Idempotent: while bound it only clears needsRebind.
    virtual void Bind(const AnimationBindingContext& context);
    virtual void Unbind();
    virtual bool HasTopologyChanged() const;
    virtual bool AnyInputFlagged(float weight) const;
    virtual Object* GetAsset() const { return nullptr; }
    virtual void SetEventFlags(uint32_t /*flags*/) {}

    // Sets topologyChanged whatever the outcome.
    bool ConnectInput(Playable* source, int32_t index) override;
    void Release() override;

    // The animation playable input index reaches, looking through playables of other kinds at the same
    // index; null when it reaches none.
    AnimationPlayable* WalkInput(int32_t index) const;

    bool topologyChanged = false;
    bool capturePending = false;
    bool needsRebind = false;
    bool rootNeedsRebind = false;
    bool isBound = false;
    // Asks the animator's preparation walk to visit the inputs again.
    bool prepareAgain = false;

    // Keeps the played clip or controller loaded; null empties it.
    void SetAssetReference(Object* asset);
    int32_t GetAssetReferenceID() const { return m_Asset.GetInstanceID(); }

protected:
    kinevra::memory::KinevraAllocator& GetAllocator() { return m_Allocator; }
    // Marks this playable stale and, unless it is its own binding root, the root above it.
    void MarkNeedsRebind();

private:
    kinevra::memory::KinevraAllocator m_Allocator{kMemAnimation};
    AssetReference m_Asset;
};

// The playable whose bindings a change below it invalidates, walking up single outputs through
// playables of that kind; null for a playable with several outputs or one feeding an output connection.
Playable* FindBindingRoot(Playable* playable, PlayableKind kind);

// How an animator's binding walk treats a tree it bound before.
enum class AnimationBindMode
{
    // Bind what the input walk reaches.
    kBind,
    // Unbind, then bind, everything.
    kFullRebind,
    // Unbind and bind only what is stale or unbound.
    kRefresh,
};
// Depth first from root; clears rootNeedsRebind on every playable visited.
void BindAnimationTree(AnimationPlayable& root, const AnimationBindingContext& context,
                       AnimationBindMode mode);
