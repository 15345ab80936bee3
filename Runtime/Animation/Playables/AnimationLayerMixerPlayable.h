#pragma once

#include "Runtime/Animation/Kinevra/Human/HumanPose.h"
#include "Runtime/Animation/Playables/AnimationPlayable.h"

struct AvatarMaskData;
namespace kinevra
{
struct SkeletonMask;
struct ValueArrayMask;
} // namespace kinevra

// Stacks its inputs as layers: input 0 is the base, each further input overrides the result so far by its
// weight or adds to it, limited by a transform mask and a body-part mask.
class AnimationLayerMixerPlayable : public AnimationPlayable
{
public:
    struct LayerRecord
    {
        // Owned; null for no transform mask.
        kinevra::SkeletonMask* skeletonMask;
        kinevra::HumanPoseMask bodyMask;
        // The input weight as last set, a refused negative one included.
        float weight;
        uint8_t reserved;
        bool additive;
        // The avatar mask asset scripts named for this layer, by instance ID.
        int32_t maskInstanceID;
    };

    AnimationLayerMixerPlayable();
    ~AnimationLayerMixerPlayable() override;
    PlayableTypeName GetPlayableType() const override
    {
        return {"PlimoEngine.Animations", "AnimationLayerMixerPlayable"};
    }

    bool ConnectInput(Playable* source, int32_t index) override;
    void SetInputWeight(int32_t index, float weight) override;
    void Release() override;
    void EvaluateRootMotion(const AnimationBindingContext& context, const AnimationPassInput& input,
                            AnimationPassOutputHolder& output) override;
    void EvaluatePose(const AnimationBindingContext& context, const AnimationPassInput& input,
                      AnimationPassOutputHolder& output) override;
    void GatherAnimationEvents(dynamic_array<AnimationEventRange>& ranges, float weight) override;
    void Bind(const AnimationBindingContext& context) override;
    void Unbind() override;

    // False for a layer at or beyond the records, without resizing them.
    bool IsLayerAdditive(uint32_t layer) const { return layer < m_Layers.size() && m_Layers[layer].additive; }
    void SetLayerAdditive(uint32_t layer, bool additive);
    void SetLayerMaskFromAvatarMask(uint32_t layer, const AvatarMaskData& mask);
    // The skeleton mask is copied; null clears it.
    void SetLayerMasks(uint32_t layer, const kinevra::HumanPoseMask& bodyMask,
                       const kinevra::SkeletonMask* skeletonMask);
    // Scripts name the mask asset; there is no mask class to read it from yet, so it is only kept.
    int32_t GetLayerMaskInstanceID(uint32_t layer) const
    {
        return layer < m_Layers.size() ? m_Layers[layer].maskInstanceID : 0;
    }
    void SetLayerMaskInstanceID(uint32_t layer, int32_t instanceID);
    void DestroyLayerMixer() { Release(); }
    // layer must be below GetLayerCount().
    LayerRecord* GetLayerRecord(uint32_t layer) { return &m_Layers[layer]; }
    uint32_t GetLayerCount() const { return static_cast<uint32_t>(m_Layers.size()); }
    // Bound state, for inspection.
    const kinevra::ValueArrayMask* GetLayerValueMask(uint32_t layer) const
    {
        return layer < m_LayerMasks.size() ? m_LayerMasks[layer] : nullptr;
    }
    // What the layer's input wrote in the last pass; null before binding.
    const AnimationPassOutput* GetLayerOutput(uint32_t layer) const
    {
        return layer < m_LayerOutputs.size() ? m_LayerOutputs[layer] : nullptr;
    }
    bool IsRootMotionEnabled(uint32_t layer) const
    {
        return layer < m_RootMotionEnabled.size() && m_RootMotionEnabled[layer] != 0;
    }

private:
    enum class Pass
    {
        kRootMotion,
        kPose,
    };
    // Brings the records to the input count: new ones take the defaults, dropped ones free their masks.
    void FitLayers();
    void FreeSkeletonMasks();
    void FreeBoundState();
    void Drive(Pass pass, const AnimationBindingContext& context, const AnimationPassInput& input,
               AnimationPassOutputHolder& holder);
    void FinishLayerZero(Pass pass, const AnimationBindingContext& context, const AnimationPassInput& input,
                         AnimationPassOutputHolder& holder);
    void BlendLayer(Pass pass, uint32_t layer, float w, const AnimationBindingContext& context,
                    const AnimationPassInput& input, AnimationPassOutputHolder& layerHolder,
                    AnimationPassOutputHolder& holder);

    dynamic_array<LayerRecord> m_Layers;
    dynamic_array<AnimationPassOutput*> m_LayerOutputs;
    dynamic_array<kinevra::ValueArrayMask*> m_LayerMasks;
    dynamic_array<uint8_t> m_RootMotionEnabled;
};
