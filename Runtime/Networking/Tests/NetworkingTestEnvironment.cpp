#include "Runtime/SceneGraph/Testing/ObjectModelTestEnvironment.h"

// The VR registry reads the build settings, an engine object: the object model is started once for the
// program, in a source of its own so that every build of the test program keeps it.
namespace
{
testing::Environment* const s_NetworkingEnvironment =
    testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
}
