#pragma once

#include "Game/Core/GameBehaviour.h"

// The scene's light for characters: its horizontal direction pushes blob shadows away from it, and the
// baked map beside it tells who stands in the level's shadow.

namespace Marrowtide
{
class ShadowMap;

class ShadowLight : public GameBehaviour
{
    PLIMO_CLASS(ShadowLight, GameBehaviour)
public:
    void Ctor();
    static void Cctor() {}
    // The scene's light, found on first use and again once destroyed; null when the scene has none.
    static brenic::Ref<ShadowLight> get_Instance();
    // Where a blob shadow of the transform goes, in that transform's own space.
    PlimoEngine::Vector3 ShadowOffset(brenic::Ref<PlimoEngine::Transform> transform);
    PlimoEngine::Vector3 get_LightDirection() { return lightDirection; }

    float shadowDistance;
    brenic::Ref<ShadowMap> shadowMap;

private:
    void Start();

    PlimoEngine::Vector3 lightDirection;
    static brenic::Ref<ShadowLight> instance;

    friend struct brenic::Describe<ShadowLight>;
};
} // namespace Marrowtide
