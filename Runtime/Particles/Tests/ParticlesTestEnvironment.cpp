#include "Runtime/SceneGraph/Testing/ObjectModelTestEnvironment.h"

// Particle systems are engine objects: the object model is started once for the program.
namespace
{
testing::Environment* const s_ParticlesEnvironment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
}
