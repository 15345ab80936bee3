#include "Runtime/SceneGraph/Testing/ObjectModelTestEnvironment.h"

// Fonts are engine objects: the object model is started once for the program.
namespace
{
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
}
