#include "Runtime/SceneGraph/Testing/ObjectModelTestEnvironment.h"

// Navigation data, settings and agents are engine objects: the object model is started once for the
// program, in a source of its own so that every build of the test program keeps it.
namespace
{
testing::Environment* const s_NavigationEnvironment =
    testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
}
