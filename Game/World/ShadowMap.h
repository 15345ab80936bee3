#pragma once

#include "Game/Core/GameBehaviour.h"

#include <cstdint>

// A grid of baked in-shadow cells around the map's position, cell (0, 0) centred on it: play only looks
// cells up, baking casts rays towards the scene's shadow light.

namespace Marrowtide
{
class ShadowMap : public GameBehaviour
{
    PLIMO_CLASS(ShadowMap, GameBehaviour)
public:
    // Baking casts against this layer only.
    static constexpr int32_t kOccluderLayerMask = 1 << 11;
    static constexpr float kBakeRayLength = 10.0f;

    void Ctor();
    // Points beyond the grid read its nearest edge cell; a map without its cells is lit everywhere.
    bool IsInShadow(PlimoEngine::Vector3 point);
    // Points beyond the grid are ignored.
    void SetCell(int32_t value, PlimoEngine::Vector3 point);
    // An editor command: casts from every cell's centre towards the light, and without a light leaves
    // every cell lit.
    void Bake();

    float cellSize;
    int32_t width;
    int32_t height;
    float sampleHeight;
    brenic::Ref<brenic::Array<int32_t>> cells;

private:
    void OnDrawGizmos();
    bool HasCells();

    friend struct brenic::Describe<ShadowMap>;
};
} // namespace Marrowtide
