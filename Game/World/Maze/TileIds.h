#pragma once

#include "Game/Core/GameBehaviour.h"

// Gives what a placed tile keeps in the save slot ids of its own: each container id, each world object's
// id (its spawners') and each item cache's name gets the tile's cell ("@column,row"), so that the copies
// of one tile prefab keep apart contents, opened flags, units and cache flags. The caches become the
// scene flow's candidates for the run's key items, in the order the tiles are built. Its script runs
// first of the tile's when the tile is cloned, before anything of the tile reads its keys.

namespace Marrowtide
{
class TileIds : public GameBehaviour
{
    PLIMO_CLASS(TileIds, GameBehaviour)
public:
    // The cell of the 56-unit square the position stands on, as the ids carry it.
    static brenic::Ref<System::String> CellSuffix(PlimoEngine::Vector3 position);

private:
    void Awake();
};
} // namespace Marrowtide
