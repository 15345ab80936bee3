#pragma once

#include "Runtime/Animation/Playables/Playable.h"
#include "Runtime/Animation/Playables/PlayableOutput.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"

#include <cstdint>

class AnimationClip;
class Animator;
class Object;

// Playables of the animation system keep the assets they play loaded while they live.
class AnimationPlayable : public Playable
{
public:
    AnimationPlayable() : Playable(kPlayableKindAnimation) {}
    void HoldAssetReference(Object* asset) { m_HeldAsset = asset; }
    Object* GetHeldAsset() const { return m_HeldAsset; }

private:
    PPtr<Object> m_HeldAsset;
};

class AnimationClipPlayable : public AnimationPlayable
{
public:
    PlayableTypeName GetPlayableType() const override
    {
        return {"PlimoEngine.Animations", "AnimationClipPlayable"};
    }

    AnimationClip* GetClip() const;
    void SetClip(AnimationClip* clip);
    bool GetApplyFootIK() const { return m_ApplyFootIK; }
    void SetApplyFootIK(bool apply) { m_ApplyFootIK = apply; }
    bool GetRemoveStartOffset() const { return m_RemoveStartOffset; }
    void SetRemoveStartOffset(bool remove) { m_RemoveStartOffset = remove; }

private:
    PPtr<AnimationClip> m_Clip;
    bool m_ApplyFootIK = true;
    bool m_RemoveStartOffset = true;
};

// One layer per input: additive or overriding, optionally masked.
class AnimationLayerMixerPlayable : public AnimationPlayable
{
public:
    AnimationLayerMixerPlayable() : m_Layers(kMemAnimation) {}
    PlayableTypeName GetPlayableType() const override
    {
        return {"PlimoEngine.Animations", "AnimationLayerMixerPlayable"};
    }

    // False for a layer at or above the layer count.
    bool IsLayerAdditive(uint32_t layer) const { return layer < m_Layers.size() && m_Layers[layer].additive; }
    void SetLayerAdditive(uint32_t layer, bool additive);
    int32_t GetLayerMask(uint32_t layer) const { return layer < m_Layers.size() ? m_Layers[layer].mask : 0; }
    // The mask is kept by instance ID.
    void SetLayerMaskFromAvatarMask(uint32_t layer, int32_t maskInstanceID);

private:
    struct Layer
    {
        bool additive;
        int32_t mask;
    };
    void EnsureLayer(uint32_t layer);
    dynamic_array<Layer> m_Layers;
};

class AnimationMixerPlayable : public AnimationPlayable
{
public:
    PlayableTypeName GetPlayableType() const override
    {
        return {"PlimoEngine.Animations", "AnimationMixerPlayable"};
    }
};

// Moves and turns the pose of its input.
class AnimationOffsetPlayable : public AnimationPlayable
{
public:
    PlayableTypeName GetPlayableType() const override
    {
        return {"PlimoEngine.Animations", "AnimationOffsetPlayable"};
    }

    const Vector3f& GetPosition() const { return m_Position; }
    void SetPosition(const Vector3f& position) { m_Position = position; }
    // Normalised.
    Quaternionf GetRotation() const;
    void SetRotation(const Quaternionf& rotation) { m_Rotation = rotation; }

private:
    Vector3f m_Position{0.0f, 0.0f, 0.0f};
    Quaternionf m_Rotation{0.0f, 0.0f, 0.0f, 1.0f};
};

// Sends a graph's pose to an animator.
class AnimationPlayableOutput : public PlayableOutput
{
public:
    explicit AnimationPlayableOutput(uint32_t nameHash) : PlayableOutput(nameHash, kPlayableKindAnimation) {}
    PlayableTypeName GetPlayableOutputType() const override
    {
        return {"PlimoEngine.Animations", "AnimationPlayableOutput"};
    }
    // The animator's state and pose steps are its batch work; none is registered until it has them.
    void CollectBatchCallbacks(dynamic_array<OutputBatchCallback>&) override {}
    void OnTopologyChanged() override {}

    Animator* GetTarget() const;
    void SetTarget(Animator* animator);

private:
    PPtr<Animator> m_Target;
};
