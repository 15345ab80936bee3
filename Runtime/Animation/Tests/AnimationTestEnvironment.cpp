#include "Runtime/SceneGraph/Testing/ObjectModelTestEnvironment.h"

// Animators, clips and controllers are engine objects: the object model is started once for the program,
// also in the build that compiles only the threaded cases' sources.
namespace
{
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
}
