#include "Runtime/SceneGraph/Testing/ObjectModelTestEnvironment.h"

// Animators, clips and controllers are engine objects: the object model is started once for the program,
// in a file of its own so that a program built from only some of the cases starts it too.
namespace
{
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
}
