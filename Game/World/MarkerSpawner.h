#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Core/GameObject.h"

#include <cstdint>

// A marked place where its owner spawns one of two kinds of object; what is spawned is kept under it.

namespace Marrowtide
{
class MarkerSpawner : public GameBehaviour
{
    PLIMO_CLASS(MarkerSpawner, GameBehaviour)
public:
    // At the marker's position and rotation, parented under it with its world pose kept.
    brenic::Ref<PlimoEngine::GameObject> Spawn(brenic::Ref<PlimoEngine::GameObject> prefab);

    int32_t kind;
};
} // namespace Marrowtide
