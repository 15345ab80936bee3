/*
 * Gives animation playables their default behaviour: an operation loops over the inputs, finds the
 * nearest animation playable behind each one with WalkInput and repeats itself there, so a
 * subclass overrides just the step it changes. Flags carry change notices between passes:
 * ConnectInput raises topologyChanged, CapturePoses lowers it, and MarkNeedsRebind flags this
 * playable and the root found by FindBindingRoot. BindAnimationTree later walks down from a root
 * and brings stale playables back to a bound state.
 */
#include "Runtime/Animation/Playables/AnimationPlayable.h"

#include "Runtime/SceneGraph/Objects/Object.h"

AnimationPlayable::AnimationPlayable() : Playable(kPlayableKindAnimation)
{
}

AnimationPlayable::~AnimationPlayable() = default;

void AnimationPlayable::SetAssetReference(Object* asset)
{
    m_Asset = asset != nullptr ? AssetReference(asset->GetInstanceID()) : AssetReference();
}

AnimationPlayable* AnimationPlayable::WalkInput(int32_t index) const
{
    // The same index is used at each hop, so input 2 looks through a playable of another kind at
    // that one's input 2, and a playable with fewer inputs ends the walk with null. The marker is
    // tested before GetKind because it is not a playable to call.
    const Playable* current = this;
    for (;;)
    {
        if (index >= current->GetInputCount())
            return nullptr;
        Playable* next = current->GetInput(index).source;
        if (next == nullptr || next == kOutputClaimedMarker)
            return nullptr;
        if (next->GetKind() == kPlayableKindAnimation)
            return static_cast<AnimationPlayable*>(next);
        current = next;
    }
}

void AnimationPlayable::EvaluateRootMotion(const AnimationBindingContext& context,
                                           const AnimationPassInput& input, AnimationPassOutputHolder& output)
{
    const int32_t count = GetInputCount();
    for (int32_t i = 0; i < count; ++i)
        if (AnimationPlayable* reached = WalkInput(i))
            reached->EvaluateRootMotion(context, input, output);
}

void AnimationPlayable::EvaluatePose(const AnimationBindingContext& context, const AnimationPassInput& input,
                                     AnimationPassOutputHolder& output)
{
    const int32_t count = GetInputCount();
    for (int32_t i = 0; i < count; ++i)
        if (AnimationPlayable* reached = WalkInput(i))
            reached->EvaluatePose(context, input, output);
}

void AnimationPlayable::CollectClips(dynamic_array<AnimationClip*>& clips)
{
    const int32_t count = GetInputCount();
    for (int32_t i = 0; i < count; ++i)
        if (AnimationPlayable* reached = WalkInput(i))
            reached->CollectClips(clips);
}

void AnimationPlayable::CapturePoses(const AnimationBindingContext& context,
                                     const AnimationPassOutput* output)
{
    // The capture settles a change of shape; until the flag is lowered, HasTopologyChanged reports
    // it to whoever asks from above.
    topologyChanged = false;
    const int32_t count = GetInputCount();
    for (int32_t i = 0; i < count; ++i)
        if (AnimationPlayable* reached = WalkInput(i))
            reached->CapturePoses(context, output);
}

void AnimationPlayable::GatherAnimationEvents(dynamic_array<AnimationEventRange>& ranges, float weight)
{
    const int32_t count = GetInputCount();
    // Weights multiply down the tree: 0.5 passed in and an input weight of 0.4 reach the child as
    // 0.2. Weights on playables that WalkInput looked through are not included.
    for (int32_t i = 0; i < count; ++i)
        if (AnimationPlayable* reached = WalkInput(i))
            reached->GatherAnimationEvents(ranges, weight * GetInput(i).weight);
}

void AnimationPlayable::CollectControllerPlayables(dynamic_array<Playable*>& playables)
{
    const int32_t count = GetInputCount();
    for (int32_t i = 0; i < count; ++i)
        if (AnimationPlayable* reached = WalkInput(i))
            reached->CollectControllerPlayables(playables);
}

void AnimationPlayable::CollectClipPlayables(dynamic_array<Playable*>& playables)
{
    const int32_t count = GetInputCount();
    for (int32_t i = 0; i < count; ++i)
        if (AnimationPlayable* reached = WalkInput(i))
            reached->CollectClipPlayables(playables);
}

void AnimationPlayable::LinkDependents(ObjectLinkList& dependents)
{
    const int32_t count = GetInputCount();
    for (int32_t i = 0; i < count; ++i)
        if (AnimationPlayable* reached = WalkInput(i))
            reached->LinkDependents(dependents);
}

void AnimationPlayable::Bind(const AnimationBindingContext&)
{
    isBound = true;
    needsRebind = false;
}

void AnimationPlayable::Unbind()
{
    isBound = false;
}

bool AnimationPlayable::HasTopologyChanged() const
{
    if (topologyChanged)
        return true;
    const int32_t count = GetInputCount();
    for (int32_t i = 0; i < count; ++i)
        if (const AnimationPlayable* reached = WalkInput(i);
            reached != nullptr && reached->HasTopologyChanged())
            return true;
    return false;
}

bool AnimationPlayable::AnyInputFlagged(float weight) const
{
    const int32_t count = GetInputCount();
    for (int32_t i = 0; i < count; ++i)
        if (const AnimationPlayable* reached = WalkInput(i);
            reached != nullptr && reached->AnyInputFlagged(weight))
            return true;
    return false;
}

bool AnimationPlayable::ConnectInput(Playable* source, int32_t index)
{
    const bool connected = Playable::ConnectInput(source, index);
    topologyChanged = true;
    return connected;
}

void AnimationPlayable::Release()
{
    // Unbinding comes first, and through the virtual call, so a subclass drops its binding data
    // before the base releases the playable.
    Unbind();
    Playable::Release();
}

void AnimationPlayable::MarkNeedsRebind()
{
    needsRebind = true;
    Playable* root = FindBindingRoot(this, kPlayableKindAnimation);
    if (root != nullptr && root != this && root->GetKind() == kPlayableKindAnimation)
        static_cast<AnimationPlayable*>(root)->rootNeedsRebind = true;
}

Playable* FindBindingRoot(Playable* playable, PlayableKind kind)
{
    Playable* current = playable;
    // Each pass either climbs one output or answers. A branch anywhere on the way up gives null,
    // not just one at the start. When the next playable is of another kind, current is returned
    // without a test of its own kind, so a caller starting from an unknown playable must test the
    // kind before casting.
    while (current != nullptr)
    {
        if (current->GetOutputCount() > 1)
            return nullptr;
        Playable* next = current->GetOutputCount() == 1 ? current->GetOutput(0).source : nullptr;
        if (next == nullptr)
            return current->GetKind() == kind ? current : nullptr;
        if (next == kOutputClaimedMarker)
            return nullptr;
        if (next->GetKind() != kind)
            return current;
        current = next;
    }
    return nullptr;
}

namespace
{
void BindVisit(AnimationPlayable& playable, const AnimationBindingContext& context, AnimationBindMode mode)
{
    // Parents are bound before their inputs, and the input count is read after binding, so inputs
    // added by Bind are visited too.
    playable.rootNeedsRebind = false;
    switch (mode)
    {
    case AnimationBindMode::kBind:
        playable.Bind(context);
        break;
    case AnimationBindMode::kFullRebind:
        playable.Unbind();
        playable.Bind(context);
        break;
    case AnimationBindMode::kRefresh:
        if (playable.needsRebind || !playable.isBound)
        {
            // Unbind must come first: a subclass may ignore Bind while isBound is set, and a stale
            // playable would then keep its old bindings.
            playable.Unbind();
            playable.Bind(context);
        }
        break;
    }
    const int32_t count = playable.GetInputCount();
    for (int32_t i = 0; i < count; ++i)
        if (AnimationPlayable* reached = playable.WalkInput(i))
            BindVisit(*reached, context, mode);
}
} // namespace

void BindAnimationTree(AnimationPlayable& root, const AnimationBindingContext& context,
                       AnimationBindMode mode)
{
    BindVisit(root, context, mode);
}
