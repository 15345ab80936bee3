#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Rendering/Material.h"
#include "Managed/PlimoEngine/Rendering/Renderer.h"

#include <cstdint>

// A sprite sheet played once over its duration on a quad, cross-fading each frame into the next through a
// material with two texture slots (current and next frame) and a blend factor. It stays on its last frame.
// A sheet of fewer than one column or row plays as a single frame. A pooled copy plays again from its start
// frame each time it is enabled after its start.

namespace Marrowtide
{
class FlipbookEffect : public GameBehaviour
{
    PLIMO_CLASS(FlipbookEffect, GameBehaviour)
public:
    // The effect shader's properties.
    static constexpr const char* kCurrentFrameTexture = "_MainTex";
    static constexpr const char* kNextFrameTexture = "_NextTex";
    static constexpr const char* kBlendAmount = "_Blend";

    // A copy of the prefab at the pose, under the parent (none keeps it at the scene's root).
    static brenic::Ref<FlipbookEffect> Spawn(brenic::Ref<FlipbookEffect> prefab,
                                             PlimoEngine::Vector3 position, PlimoEngine::Quaternion rotation,
                                             brenic::Ref<PlimoEngine::Transform> parent);
    void SetFrame(int32_t index);
    // 0 is the first frame, 1 the last.
    void SetProgress(float progress);
    int32_t get_Frame() { return frame; }
    int32_t get_LastFrame() { return lastFrame; }
    brenic::Ref<PlimoEngine::Material> get_Material() { return material; }

    brenic::Ref<PlimoEngine::Renderer> sheetRenderer;
    float duration;
    int32_t columns;
    int32_t rows;

private:
    void Start();
    void OnEnable();
    void Update();
    void SetBlend(float amount);

    brenic::Ref<PlimoEngine::Material> material;
    PlimoEngine::Vector2 tileSize;

public:
    // The start frame.
    int32_t frame;

private:
    int32_t startFrame;
    int32_t lastFrame;
    float timeLeft;
    int32_t currentFrameId;
    int32_t nextFrameId;
    int32_t blendId;

    friend struct brenic::Describe<FlipbookEffect>;
};
} // namespace Marrowtide
