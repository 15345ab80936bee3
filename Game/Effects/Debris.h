#pragma once

#include "Game/Core/FloatRange.h"
#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"

// A thrown-away piece (a spent casing, a dropped weapon): launched with the mesh it shows and the
// direction it flies in at a random speed of its range, it falls under gravity, spinning, and goes back to
// the pool once it is at or below its floor.

namespace Marrowtide
{
class Debris : public GameBehaviour
{
    PLIMO_CLASS(Debris, GameBehaviour)
public:
    void Launch(brenic::Ref<PlimoEngine::Mesh> mesh, PlimoEngine::Vector3 direction);
    PlimoEngine::Vector3 get_Velocity() { return velocity; }

    // The own object's filter when the scene leaves it empty.
    brenic::Ref<PlimoEngine::MeshFilter> meshFilter;
    float floorHeight;
    // Degrees per second.
    float spinSpeed;
    brenic::Ref<FloatRange> launchSpeed;
    PlimoEngine::Vector3 gravity;

private:
    void Update();

    PlimoEngine::Vector3 velocity;
    PlimoEngine::Vector3 spinAxis;

    friend struct brenic::Describe<Debris>;
};
} // namespace Marrowtide
