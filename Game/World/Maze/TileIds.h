#pragma once

#include "Game/Core/GameBehaviour.h"

// Gives the containers of a placed tile ids of their own: each container id gets the tile's cell
// ("@column,row"), so that the copies of one tile prefab keep apart contents and opened flags in the save
// slot. Its script runs first of the tile's when the tile is cloned, before any container reads its keys.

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
