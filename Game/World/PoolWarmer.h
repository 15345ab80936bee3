#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Core/GameObject.h"

#include <cstdint>

// Fills the object pool with switched-off copies of prefabs at the start of a scene, so that the first
// spawns in a fight take spares instead of making new objects.

namespace Marrowtide
{
class PoolWarmer : public GameBehaviour
{
    PLIMO_CLASS(PoolWarmer, GameBehaviour)
public:
    void Ctor() { copies = 1; }
    // Nothing without a pool in the scene, or with fewer than one copy.
    void Warm();

    brenic::Ref<brenic::Array<brenic::Ref<PlimoEngine::GameObject>>> prefabs;
    int32_t copies;
};
} // namespace Marrowtide
