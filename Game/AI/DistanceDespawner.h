#pragma once

#include "Game/Core/GameBehaviour.h"

// Removes its game object once its lifetime has run out and the player is at least the distance away.
// Checked on one frame in twenty.

namespace Marrowtide
{
class SaveData;

class DistanceDespawner : public GameBehaviour
{
    PLIMO_CLASS(DistanceDespawner, GameBehaviour)
public:
    void Initialise();
    void Despawn();

    float despawnDistance;
    float lifetime;

private:
    void Start() { Initialise(); }
    void Update();

    brenic::Ref<SaveData> saveData;
    float remaining;
    bool armed;

    friend struct brenic::Describe<DistanceDespawner>;
};
} // namespace Marrowtide
