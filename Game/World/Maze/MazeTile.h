#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Game/World/MarkerSpawner.h"
#include "Game/World/Maze/TileOpenings.h"
#include "Game/World/Maze/TilePool.h"

#include <cstdint>

// A square tile of a level, 56 units wide: its opening bits, and spawn slots it fills from its pools so
// that repeated tiles of one kind still vary.

namespace Marrowtide
{
class MazeTile : public GameBehaviour
{
    PLIMO_CLASS(MazeTile, GameBehaviour)
public:
    static constexpr float kSize = 56.0f;

    // The copy at the pose with its openings cleared, under the parent with its world pose kept.
    static brenic::Ref<MazeTile> Create(brenic::Ref<MazeTile> prefab,
                                        brenic::Ref<PlimoEngine::Transform> parent,
                                        PlimoEngine::Vector3 position, PlimoEngine::Quaternion rotation);
    void Initialise() { Populate(); }
    // Slots whose key has no pool stay empty.
    void Populate();
    brenic::Ref<TilePool> FindPool(int32_t key);
    PlimoEngine::Vector3 TransformPoint(PlimoEngine::Vector3 local);
    static int32_t SetBit(int32_t mask, int32_t bit);
    static int32_t ClearBit(int32_t mask, int32_t bit);
    // A signed test: bit 31 answers false even when set.
    static bool HasBit(int32_t mask, int32_t bit);
    void RefreshPoolNames();

    TileOpenings openings;
    brenic::Ref<brenic::Array<brenic::Ref<MarkerSpawner>>> spawnSlots;
    brenic::Ref<brenic::Array<brenic::Ref<TilePool>>> pools;

private:
    void Awake() { Initialise(); }
    void OnValidate() { RefreshPoolNames(); }
    void OnDrawGizmos();
};
} // namespace Marrowtide
