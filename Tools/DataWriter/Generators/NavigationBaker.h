#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

struct DescribedObject;

// Navigation baked when the file is written: a NavMeshSurface component's "bake" object
// (DataDescription.h) makes the file's scene into NavMeshData through the run-time builder and points the
// surface's "bakedData" at it, so the game registers baked data and never bakes.
// {"localIdentifier": 900, "name": "Harbour", "agentRadius": 0.5, "agentHeight": 2, "agentClimb": 0.4,
//  "agentSlope": 45, "prefab": false}
// The sources are gathered as the surface gathers them, from the file's own objects: by its
// "collectScope" (0 everything, 1 inside its box, 2 its own object and children), its "includedLayers",
// its "geometrySource" (0 the meshes of enabled mesh renderers, 1 enabled box colliders), its
// "defaultAreaType", "skipAgents" and "skipObstacles", the NavMeshModifier components (area or exclusion
// for their object and its children, the deepest winning) and NavMeshModifierVolume boxes; inactive
// objects give nothing ("prefab": a surface of a prefab kept under an inactive holder gathers as its
// copies will, asking the activity of its own object and what lies below it only). The build settings are the bake's agent measures with the surface's
// "agentType", "customTileSize"/"tileSize" and "customVoxelSize"/"voxelSize"; the bounds are the sources'
// in the surface's space (its box for scope 1), as the surface computes them. Fields the surface does not
// describe take their defaults; a mesh named by a filter must be built in the same file. A scene's
// NavMeshSettings may bake too: it gathers the whole scene with the defaults and stores the data in its
// "m_NavMeshData", as the scene's own navigation data.
struct PendingNavigationBake
{
    size_t surface = 0; // index of the surface among the objects
    const rapidjson::Value* bake = nullptr;
};

// Appends the baked NavMeshData objects; false, naming the surface and the key, on a bad description.
bool BakeNavigationSurfaces(std::vector<DescribedObject>& objects, const std::vector<PendingNavigationBake>& bakes,
                            std::string& error);
