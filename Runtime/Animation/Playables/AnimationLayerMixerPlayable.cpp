/*
 * Blends its inputs as ordered layers into one output, each with a weight, an additive switch, a
 * body mask and an optional skeleton mask. Bind gives each layer an output buffer and turns its
 * skeleton mask into one flag per value. Both passes run through Drive, which evaluates an input
 * into its layer's buffer and then has BlendLayer put it over the result so far; a single
 * non-additive input writes to the caller's output directly. FitLayers keeps the layer records in
 * step with the inputs, while Drive checks the sizes and does nothing until a bind has caught up.
 */
#include "Runtime/Animation/Playables/AnimationLayerMixerPlayable.h"

#include "Runtime/Animation/Avatar/AvatarMaskData.h"
#include "Runtime/Animation/Kinevra/Constants/AvatarConstant.h"
#include "Runtime/Animation/Kinevra/Human/HumanPoseOps.h"
#include "Runtime/Animation/Kinevra/Human/HumanTables.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"
#include "Runtime/Animation/Kinevra/Values/ValueArrayBlend.h"
#include "Runtime/Animation/Kinevra/Values/ValueArrayOps.h"

using namespace kinevra;

namespace
{
// A new layer has the full body mask and no skeleton mask. Its recorded weight is 0, so
// GatherAnimationEvents passes it over until SetInputWeight has been called.
AnimationLayerMixerPlayable::LayerRecord DefaultLayer()
{
    return AnimationLayerMixerPlayable::LayerRecord{nullptr, FullHumanPoseMask(), 0.0f, 0, false, 0};
}

// An empty mask counts as no mask: such a layer is unrestricted, not blocked.
bool HasElements(const SkeletonMask* mask)
{
    return mask != nullptr && mask->m_Count > 0;
}

// Whether a transform value of that path passes the mask: some element with weight above 0 names it, and
// a value of path hash 0 passes any such element.
bool TransformPasses(const SkeletonMask& mask, uint32_t pathHash)
{
    // An element with weight 0 does not end the search, so a later element with the same hash can
    // still let the value pass.
    for (uint32_t e = 0; e < mask.m_Count; ++e)
    {
        const SkeletonMaskElement& element = mask.m_Data[e];
        if (element.m_Weight > 0 && (element.m_PathHash == pathHash || pathHash == 0))
            return true;
    }
    return false;
}

// Null for an index out of range and for any type not listed here. Bind then leaves that value's
// flag on, so a skeleton mask restricts ints, positions, rotations and scales but nothing else.
bool* MaskEntry(ValueArrayMask& mask, uint32_t type, uint32_t index)
{
    switch (type)
    {
    case kInt32Type:
        return index < mask.m_IntCount ? &mask.m_IntValues[index] : nullptr;
    case kPositionType:
        return index < mask.m_PositionCount ? &mask.m_PositionValues[index] : nullptr;
    case kQuaternionType:
        return index < mask.m_QuaternionCount ? &mask.m_QuaternionValues[index] : nullptr;
    case kScaleType:
        return index < mask.m_ScaleCount ? &mask.m_ScaleValues[index] : nullptr;
    default:
        return nullptr;
    }
}

// Layer 0 and layers without a mask carry root motion. Any other layer does so only if its mask
// names the avatar's root motion bone with a weight above 0; a missing avatar, skeleton or bone
// means no.
bool RootMotionEnabled(uint32_t layer, const SkeletonMask* mask, const AvatarConstant* avatar)
{
    if (layer == 0 || !HasElements(mask))
        return true;
    if (avatar == nullptr || avatar->m_RootMotionBoneIndex < 0 || avatar->m_AvatarSkeleton.IsNull())
        return false;
    const Skeleton& skeleton = *avatar->m_AvatarSkeleton;
    // Checked before the bone index is used to read m_ID.
    if (static_cast<uint32_t>(avatar->m_RootMotionBoneIndex) >= skeleton.m_Count)
        return false;
    const uint32_t hash = skeleton.m_ID[avatar->m_RootMotionBoneIndex];
    // The first element naming the bone decides, unlike in TransformPasses, where any matching
    // element with weight will do.
    for (uint32_t e = 0; e < mask->m_Count; ++e)
        if (mask->m_Data[e].m_PathHash == hash)
            return mask->m_Data[e].m_Weight > 0;
    return false;
}

bool LayerCarriesMotion(const AnimationBindingContext& context)
{
    return context.hasRootMotion || context.isHuman;
}
} // namespace

AnimationLayerMixerPlayable::AnimationLayerMixerPlayable()
    : m_Layers(kMemDynamicArray), m_LayerOutputs(kMemDynamicArray), m_LayerMasks(kMemDynamicArray),
      m_RootMotionEnabled(kMemDynamicArray)
{
}

AnimationLayerMixerPlayable::~AnimationLayerMixerPlayable()
{
    FreeSkeletonMasks();
    FreeBoundState();
}

void AnimationLayerMixerPlayable::FitLayers()
{
    // Records belong to an input index, not to the playable connected there. Surplus ones are
    // dropped from the end together with the mask they own, and new ones start from DefaultLayer;
    // the records in between keep their settings.
    const size_t count = static_cast<size_t>(GetInputCount());
    while (m_Layers.size() > count)
    {
        DestroySkeletonMask(m_Layers.back().skeletonMask, GetAllocator());
        m_Layers.pop_back();
    }
    while (m_Layers.size() < count)
        m_Layers.push_back(DefaultLayer());
}

void AnimationLayerMixerPlayable::FreeSkeletonMasks()
{
    for (LayerRecord& layer : m_Layers)
    {
        DestroySkeletonMask(layer.skeletonMask, GetAllocator());
        // Nulled because the records stay in the array: Release is followed by other paths that
        // free the same masks, such as FitLayers and the destructor.
        layer.skeletonMask = nullptr;
    }
}

// Destroys the outputs and masks and empties all three arrays. With inputs connected, the size
// check in Drive then fails, so the passes write nothing until the next bind.
void AnimationLayerMixerPlayable::FreeBoundState()
{
    for (AnimationPassOutput* output : m_LayerOutputs)
        DestroyAnimationPoseOutput(output, GetAllocator());
    for (ValueArrayMask* mask : m_LayerMasks)
        DestroyValueArrayMask(mask, GetAllocator());
    m_LayerOutputs.clear_dealloc();
    m_LayerMasks.clear_dealloc();
    m_RootMotionEnabled.clear_dealloc();
}

bool AnimationLayerMixerPlayable::ConnectInput(Playable* source, int32_t index)
{
    const bool connected = AnimationPlayable::ConnectInput(source, index);
    // A refused connection leaves the records as they are.
    if (connected)
        FitLayers();
    return connected;
}

void AnimationLayerMixerPlayable::SetInputWeight(int32_t index, float weight)
{
    FitLayers();
    // The weight is kept twice. Drive blends with the input's own weight, while
    // GatherAnimationEvents first tests the record's weight and then multiplies by the input's, so
    // both have to be set together.
    Playable::SetInputWeight(index, weight);
    if (index >= 0 && static_cast<size_t>(index) < m_Layers.size())
        m_Layers[index].weight = weight;
}

void AnimationLayerMixerPlayable::Release()
{
    // The masks go first; nothing of this object is touched after the base call.
    FreeSkeletonMasks();
    AnimationPlayable::Release();
}

void AnimationLayerMixerPlayable::SetLayerAdditive(uint32_t layer, bool additive)
{
    // Creates the record if the input was added since the last fit. A layer beyond the inputs is
    // ignored, here and in the other layer setters.
    FitLayers();
    if (layer < m_Layers.size())
        m_Layers[layer].additive = additive;
}

void AnimationLayerMixerPlayable::SetLayerMaskInstanceID(uint32_t layer, int32_t instanceID)
{
    FitLayers();
    if (layer < m_Layers.size())
        m_Layers[layer].maskInstanceID = instanceID;
}

void AnimationLayerMixerPlayable::SetLayerMaskFromAvatarMask(uint32_t layer, const AvatarMaskData& mask)
{
    memory::KinevraAllocator temporary(kMemTempJobAlloc);
    // A temporary is enough here, because SetLayerMasks makes its own copy with the playable's
    // allocator. It must live until that call returns.
    SkeletonMask* skeletonMask = CreateSkeletonMaskFromAvatarMask(mask, temporary);
    SetLayerMasks(layer, HumanPoseMaskFromAvatarMask(mask), skeletonMask);
    DestroySkeletonMask(skeletonMask, temporary);
}

void AnimationLayerMixerPlayable::SetLayerMasks(uint32_t layer, const HumanPoseMask& bodyMask,
                                                const SkeletonMask* skeletonMask)
{
    FitLayers();
    if (layer >= m_Layers.size())
        return;
    LayerRecord& record = m_Layers[layer];
    record.bodyMask = bodyMask;
    // The old mask is destroyed before the new one is copied, so the argument has to be a separate
    // mask and not the one this layer holds. Null removes the skeleton mask.
    DestroySkeletonMask(record.skeletonMask, GetAllocator());
    record.skeletonMask =
        skeletonMask != nullptr
            ? CreateSkeletonMask(skeletonMask->m_Count, skeletonMask->m_Data.Get(), GetAllocator())
            : nullptr;
    // The per-value flags and the root motion flag are derived from the mask in Bind alone, so a
    // new mask takes effect only after a rebind.
    MarkNeedsRebind();
}

void AnimationLayerMixerPlayable::Bind(const AnimationBindingContext& context)
{
    // When already bound, or with no value constant to size buffers from, only the base class does
    // its part.
    if (isBound || context.valueConstant == nullptr)
    {
        AnimationPlayable::Bind(context);
        return;
    }
    FitLayers();
    const size_t count = m_Layers.size();
    // Existing outputs are reused while the number of layers is the same. A failed allocation is
    // stored as null so that the indices still match the layers; Drive skips such a layer.
    if (m_LayerOutputs.size() != count)
    {
        FreeBoundState();
        for (size_t i = 0; i < count; ++i)
            m_LayerOutputs.push_back(CreateAnimationPassOutput(context, GetAllocator()));
    }
    // The flags are laid out over the animator's value set where there is one, otherwise over the
    // values the outputs are sized from.
    const ValueArrayConstant& maskConstant =
        context.valueSetConstant != nullptr ? *context.valueSetConstant : *context.valueConstant;
    // Rebuilt at each such bind even if the outputs are kept, since the skeleton masks may have
    // changed.
    for (ValueArrayMask* mask : m_LayerMasks)
        DestroyValueArrayMask(mask, GetAllocator());
    m_LayerMasks.clear();
    m_RootMotionEnabled.clear();
    for (size_t i = 0; i < count; ++i)
    {
        // Starts the layer from the defaults, because its buffer is offered to playables as their
        // current values before anything has been written to it.
        if (m_LayerOutputs[i] != nullptr && context.defaultValues != nullptr)
            ValueArrayCopy(*context.defaultValues, *m_LayerOutputs[i]->values);
        ValueArrayMask* mask = CreateValueArrayMask(maskConstant, GetAllocator());
        const SkeletonMask* skeletonMask = m_Layers[i].skeletonMask;
        if (mask != nullptr)
        {
            // All flags start on and a skeleton mask then switches some off. With one element for
            // path A at weight 1 and one for path B at weight 0, A's position stays on and B's
            // goes off.
            SetValueArrayMask(*mask, true);
            if (HasElements(skeletonMask))
            {
                for (uint32_t v = 0; v < maskConstant.m_Count; ++v)
                {
                    const ValueConstant& value = maskConstant.m_ValueArray[v];
                    if (bool* entry = MaskEntry(*mask, value.m_Type, value.m_Index))
                        *entry = TransformPasses(*skeletonMask, value.m_ID);
                }
            }
        }
        m_LayerMasks.push_back(mask);
        // Pushed even if the mask is null, so the arrays stay parallel to m_Layers.
        m_RootMotionEnabled.push_back(RootMotionEnabled(uint32_t(i), skeletonMask, context.avatar) ? 1 : 0);
    }
    AnimationPlayable::Bind(context);
}

void AnimationLayerMixerPlayable::Unbind()
{
    FreeBoundState();
    AnimationPlayable::Unbind();
}

void AnimationLayerMixerPlayable::GatherAnimationEvents(dynamic_array<AnimationEventRange>& ranges,
                                                        float weight)
{
    const int32_t count = GetInputCount();
    for (int32_t i = 0; i < count; ++i)
    {
        // The test is written as a negated comparison, so a NaN weight is skipped as well.
        if (GetInput(i).source == nullptr || static_cast<size_t>(i) >= m_Layers.size() ||
            !(m_Layers[i].weight > 0))
            continue;
        if (AnimationPlayable* reached = WalkInput(i))
            reached->GatherAnimationEvents(ranges, weight * GetInput(i).weight);
    }
}

void AnimationLayerMixerPlayable::EvaluateRootMotion(const AnimationBindingContext& context,
                                                     const AnimationPassInput& input,
                                                     AnimationPassOutputHolder& output)
{
    Drive(Pass::kRootMotion, context, input, output);
}

void AnimationLayerMixerPlayable::EvaluatePose(const AnimationBindingContext& context,
                                               const AnimationPassInput& input,
                                               AnimationPassOutputHolder& output)
{
    Drive(Pass::kPose, context, input, output);
}

void AnimationLayerMixerPlayable::Drive(Pass pass, const AnimationBindingContext& context,
                                        const AnimationPassInput& input, AnimationPassOutputHolder& holder)
{
    // Only bound layers take part: the evaluation path never resizes.
    const int32_t inputs = GetInputCount();
    // Adding an input without a rebind makes the buffers too few, and then the whole mixer writes
    // nothing, not just the new layer.
    const bool bound = m_LayerOutputs.size() >= static_cast<size_t>(inputs) &&
                       m_LayerMasks.size() >= static_cast<size_t>(inputs) &&
                       m_Layers.size() >= size_t(inputs);
    if (!bound)
        return;
    auto evaluate = [&](AnimationPlayable& playable, uint32_t layer, AnimationPassOutputHolder& target)
    {
        // Each layer gets its own copy of the input, so its settings do not leak into the next
        // one. The current values are the layer's own buffer, which is where a clip with
        // writeDefaults off gets the values it does not bind.
        AnimationPassInput layerInput = input;
        layerInput.additive = m_Layers[layer].additive;
        layerInput.humanMask = m_Layers[layer].bodyMask;
        layerInput.currentValues = m_LayerOutputs[layer] != nullptr ? m_LayerOutputs[layer]->values : nullptr;
        if (pass == Pass::kRootMotion)
            playable.EvaluateRootMotion(context, layerInput, target);
        else
            playable.EvaluatePose(context, layerInput, target);
    };

    // The shortcut for a single layer: it saves a blend and ignores the input's weight. A lone
    // additive layer cannot use it, because its differences have to be blended.
    if (inputs == 1 && !m_Layers[0].additive)
    {
        AnimationPlayable* reached = WalkInput(0);
        if (reached == nullptr)
            return;
        evaluate(*reached, 0, holder);
        FinishLayerZero(pass, context, input, holder);
        return;
    }

    AnimationPassOutput& out = *holder.output;
    // Each pass resets its own part of the output, the motion or the human pose. The written mask
    // is cleared in both, so the blends can tell which values lower layers have supplied.
    if (pass == Pass::kRootMotion)
    {
        ResetAnimationPoseMotion(out);
        ClearValueArrayMask(*out.writtenMask);
    }
    else
    {
        ClearValueArrayMask(*out.writtenMask);
        ResetAnimationPoseHuman(out);
    }
    for (int32_t i = 0; i < inputs; ++i)
    {
        const float w = GetInput(i).weight;
        if (!(w > 0))
            continue;
        AnimationPlayable* reached = WalkInput(i);
        AnimationPassOutput* layerOutput = m_LayerOutputs[i];
        if (reached == nullptr || layerOutput == nullptr)
            continue;
        // Hands the result of the layers below to this one, so a clip that writes no defaults
        // carries it on. Values no lower layer has written keep what the layer's buffer held. It
        // must precede the evaluation, which may overwrite these values.
        ValueArrayCopyMasked(*out.values, *layerOutput->values, *out.writtenMask);
        // What the layer writes this frame is all that counts for it.
        ClearValueArrayMask(*layerOutput->writtenMask);
        layerOutput->motionWritten = false;
        layerOutput->humanWritten = false;
        // Foot IK requests are gathered separately per layer; BlendLayer passes them on only if
        // the layer also wrote a human pose.
        AnimationPassOutputHolder layerHolder{layerOutput, 0};
        evaluate(*reached, uint32_t(i), layerHolder);
        BlendLayer(pass, uint32_t(i), w, context, input, layerHolder, holder);
    }
}

void AnimationLayerMixerPlayable::FinishLayerZero(Pass pass, const AnimationBindingContext& context,
                                                  const AnimationPassInput& input,
                                                  AnimationPassOutputHolder& holder)
{
    // Runs after the layer has written straight into the caller's output: applies the layer's
    // masks there, then mirrors the result into layer 0's buffer. That buffer supplies the current
    // values in the next evaluation, so without the copy a clip with writeDefaults off would read
    // outdated ones.
    AnimationPassOutput& out = *holder.output;
    AnimationPassOutput* layer = m_LayerOutputs[0];
    const ValueArrayMask* layerMask = m_LayerMasks[0];
    if (layer == nullptr || layerMask == nullptr)
        return;
    const int32_t position = context.rootPositionIndex, rotation = context.rootRotationIndex,
                  scale = context.rootScaleIndex;
    if (pass == Pass::kRootMotion)
    {
        // Copied before the early return, as motion is wanted even when the pass writes no values.
        CopyAnimationPoseMotion(out, *layer, kMotionForceRoot, context.isHuman, FullHumanPoseMask());
        if (!context.hasTransforms && !input.hasGenericValues)
            return;
        // Clears the flags only; a value the mask excludes stays in the output but no longer
        // counts as written.
        AndValueArrayMask(*layerMask, *out.writtenMask);
        if (context.hasTransforms)
        {
            // The root motion pass deals with the root transform alone, so copying the other bones
            // is left to the pose pass.
            CopyTransformValues(position, rotation, scale, *out.values, *layer->values);
            CopyTransformMask(position, rotation, scale, *out.writtenMask, *layer->writtenMask);
        }
        if (input.hasGenericValues)
        {
            ValueArrayCopyFloats(*out.values, *layer->values);
            CopyFloatMask(*out.writtenMask, *layer->writtenMask);
        }
        return;
    }
    AndValueArrayMask(*layerMask, *out.writtenMask);
    ValueArrayCopyMasked(*out.values, *layer->values, *out.writtenMask);
    // Or-ed rather than copied, so flags the root motion pass set in the layer's mask are kept.
    OrValueArrayMask(*out.writtenMask, *layer->writtenMask);
    if (context.isHuman)
    {
        // Masked before the copy, so the layer's buffer holds the restricted pose too.
        if (out.humanPose != nullptr)
            MaskHumanPose(*out.humanPose, m_Layers[0].bodyMask);
        CopyAnimationPoseHuman(out, *layer, FullHumanPoseMask());
    }
}

void AnimationLayerMixerPlayable::BlendLayer(Pass pass, uint32_t index, float w,
                                             const AnimationBindingContext& context,
                                             const AnimationPassInput& input,
                                             AnimationPassOutputHolder& layerHolder,
                                             AnimationPassOutputHolder& holder)
{
    AnimationPassOutput& out = *holder.output;
    AnimationPassOutput& layer = *layerHolder.output;
    const LayerRecord& record = m_Layers[index];
    const ValueArray* defaults = input.Defaults(context);
    const int32_t position = context.rootPositionIndex, rotation = context.rootRotationIndex,
                  scale = context.rootScaleIndex;
    if (pass == Pass::kRootMotion)
    {
        // A layer without a mask or defaults skips the value blend but can still contribute its
        // motion below.
        if ((context.hasTransforms || input.hasGenericValues) && m_LayerMasks[index] != nullptr &&
            defaults != nullptr)
        {
            // Narrows what the layer wrote to what its mask admits, so the blends below see one
            // mask instead of two.
            AndValueArrayMask(*m_LayerMasks[index], *layer.writtenMask);
            if (context.hasTransforms)
                BlendLayerTransform(position, rotation, scale, *defaults, *layer.values, *layer.writtenMask,
                                    record.additive, *out.values, *out.writtenMask, w);
            if (input.hasGenericValues)
                ValueArrayBlendLayerFloats(*defaults, *layer.values, *layer.writtenMask, record.additive,
                                           *out.values, *out.writtenMask, w);
        }
        if (!record.additive && LayerCarriesMotion(context) && out.motion != nullptr &&
            layer.motion != nullptr)
        {
            // The root part only from a layer whose mask keeps the root-motion bone and that wrote motion.
            const bool root = m_RootMotionEnabled[index] != 0 && layer.motionWritten;
            HumanPoseMask mask = record.bodyMask;
            // Bit 0 is the root's part of the mask. It goes together with kMotionForceRoot, so a
            // layer that may not move the root can still blend its goals; a first word of
            // 0xFFFFFFFF becomes 0xFFFFFFFE.
            if (!root)
                mask.words[0] &= ~1u;
            MotionDeltaRecordBlend(*out.motion, *layer.motion, root ? kMotionForceRoot : 0, context.isHuman,
                                   mask, w);
        }
        out.motionWritten = out.motionWritten || layer.motionWritten;
        return;
    }
    if (m_LayerMasks[index] != nullptr && defaults != nullptr)
    {
        AndValueArrayMask(*m_LayerMasks[index], *layer.writtenMask);
        ValueArrayBlendLayer(*defaults, *layer.values, *layer.writtenMask, record.additive, *out.values,
                             *out.writtenMask, w);
    }
    // A layer that wrote no human pose must not be blended, as its buffer may hold a pose from an
    // earlier frame. Its foot IK request is dropped with it.
    if (context.isHuman && layer.humanWritten && out.humanPose != nullptr && layer.humanPose != nullptr)
    {
        holder.footIK |= layerHolder.footIK;
        HumanPoseMask mask = record.bodyMask;
        const Human* human = context.avatar != nullptr && !context.avatar->m_Human.IsNull()
                                 ? context.avatar->m_Human.Get()
                                 : nullptr;
        // An avatar without a hand, or no avatar at all, takes no part in blending that hand. The
        // bit number is split into word and bit: 40, for instance, would be word 1, bit 8.
        if (human == nullptr || !human->m_HasLeftHand)
            mask.words[kMaskLeftHandBit / 32] &= ~(1u << (kMaskLeftHandBit % 32));
        if (human == nullptr || !human->m_HasRightHand)
            mask.words[kMaskRightHandBit / 32] &= ~(1u << (kMaskRightHandBit % 32));
        auto blend = [&](HumanPose& target, const HumanPose& source)
        {
            // Additive layers are added to the pose below, others replace it in proportion to the
            // weight. The lambda keeps the pose and its base on the same mask and weight.
            if (record.additive)
                HumanPoseAddLayer(target, source, mask, w);
            else
                HumanPoseBlend(target, source, mask, w);
        };
        blend(*out.humanPose, *layer.humanPose);
        // The base pose is blended only if the body mask includes bit 0, the root part, and both
        // outputs have one.
        if (out.humanPoseBase != nullptr && layer.humanPoseBase != nullptr && mask.Test(0))
            blend(*out.humanPoseBase, *layer.humanPoseBase);
    }
    // Set for the mixer's own output, so a mixer above this one also knows whether a human pose
    // was written.
    out.humanWritten = out.humanWritten || layer.humanWritten;
}
