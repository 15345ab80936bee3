#pragma once

#include "Game/Core/FloatRange.h"
#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Animation/AnimationCurve.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"
#include "Managed/PlimoEngine/Rendering/Renderer.h"
#include "Managed/PlimoEngine/Terrain/TerrainAndParticles.h"

// A mark left on the ground (a scorch, a splash): rolled at random, it grows and fades along its curves
// over its duration, then hides and, when asked, goes back to the pool. Its alpha lives in the vertex
// colours of its own mesh instance, so copies fade independently.

namespace Marrowtide
{
class FadingDecal : public GameBehaviour
{
    PLIMO_CLASS(FadingDecal, GameBehaviour)
public:
    void Play();
    // Every vertex white with the alpha: the texture keeps its own colours.
    void SetAlpha(float alpha);

    float duration;
    brenic::Ref<PlimoEngine::AnimationCurve> scaleCurve;
    brenic::Ref<PlimoEngine::AnimationCurve> alphaCurve;
    // Degrees.
    brenic::Ref<FloatRange> rollRange;
    brenic::Ref<PlimoEngine::MeshFilter> meshFilter;
    brenic::Ref<PlimoEngine::Renderer> meshRenderer;
    brenic::Ref<PlimoEngine::ParticleSystem> particles;
    bool despawnAtEnd;
    bool playOnEnable;

private:
    void Awake();
    void OnEnable();
    void Update();
    void Apply(float progress);

    brenic::Ref<PlimoEngine::Mesh> mesh;
    float remaining;
    brenic::Ref<brenic::Array<PlimoEngine::Color>> colors;

    friend struct brenic::Describe<FadingDecal>;
};
} // namespace Marrowtide
