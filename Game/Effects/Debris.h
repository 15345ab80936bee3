#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"

// A thrown-away piece: launched with the mesh it shows and the direction it flies in. So far it only
// shows the mesh and keeps the direction; the flight, spin and fall join it with the pooled effects.

namespace Marrowtide
{
class Debris : public GameBehaviour
{
    PLIMO_CLASS(Debris, GameBehaviour)
public:
    // Shows the mesh through the filter on the own object, when there is one.
    void Launch(brenic::Ref<PlimoEngine::Mesh> mesh, PlimoEngine::Vector3 direction);
    PlimoEngine::Vector3 get_Direction() { return direction; }

private:
    PlimoEngine::Vector3 direction;

    friend struct brenic::Describe<Debris>;
};
} // namespace Marrowtide
