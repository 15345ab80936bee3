#pragma once

#include <string>

class ParticleSystem;

// Particle systems added to a test scene's description (each text starts with the separating comma).

// A game object (gameObjectID) holding a transform of the given scale and a particle system (gameObjectID
// + 2) with the stored fields, and a game object (gameObjectID + 10) whose ParticleEmitter emits count
// particles from it in its Start and never quits.
std::string EmittingSystemDescriptions(int gameObjectID, const std::string& name, float scale,
                                       const std::string& systemFields, int count);
// The MonoScript (1549) of the test assembly's ParticleEmitter, which EmittingSystemDescriptions uses.
std::string ParticleEmitterScriptDescription();

// The sample Sparks' renderer made rendererID of the game object gameObjectID; the object's own component
// list must name it too (see WithComponentOn).
std::string SparksRendererDescription(const std::string& level, int rendererID, int gameObjectID);

// The loaded particle system whose game object has the name, or null.
ParticleSystem* FindParticleSystemNamed(const char* name);
