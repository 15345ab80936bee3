#pragma once

#include "Managed/PlimoEngine/Core/Object.h"

// The wrappers of the terrain and particle systems' engine objects. Their members come with the scripts
// that use them; the engine calls reach them through the internal calls.

namespace PlimoEngine
{
class Terrain : public Behaviour
{
    PLIMO_CLASS(Terrain, Behaviour)
};

class TerrainData : public Object
{
    PLIMO_CLASS(TerrainData, Object)
};

class ParticleSystem : public Component
{
    PLIMO_CLASS(ParticleSystem, Component)
};
} // namespace PlimoEngine
