#include "Runtime/SceneGraph/Testing/ObjectModelTestEnvironment.h"

// The connect settings are an engine object: the object model is started once for the program, in a
// source of its own so that every build of the test program keeps it.
namespace
{
testing::Environment* const s_ConnectEnvironment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
}
