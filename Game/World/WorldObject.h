#pragma once

#include "Game/Core/GameBehaviour.h"

// A persistent object of the world, known by an id unique among them: its keys in the save slot carry
// the id. The game flow saves every one through SaveState; what the hooks do is up to each kind.

namespace Marrowtide
{
class WorldObject : public GameBehaviour
{
    PLIMO_CLASS(WorldObject, GameBehaviour)
public:
    // Handed what the object passes on to what it places (a route, a zone); null when nothing is.
    virtual void Setup(brenic::Ref<System::Object>) {}
    virtual void Activate() {}
    virtual void SaveState() {}

    brenic::Ref<System::String> id;

private:
    // Each object sets itself up before any script's Start binds the player character, and is activated
    // once every object was set up.
    void Awake() { Setup(nullptr); }
    void Start() { Activate(); }

    friend struct brenic::Describe<WorldObject>;
};
} // namespace Marrowtide
