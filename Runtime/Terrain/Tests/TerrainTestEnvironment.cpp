#include "Runtime/SceneGraph/Testing/ObjectModelTestEnvironment.h"

// Terrain data are engine objects: the object model is started once for the program.
namespace
{
testing::Environment* const s_TerrainEnvironment =
    testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
}
