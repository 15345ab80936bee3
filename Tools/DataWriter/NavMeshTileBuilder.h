#pragma once

#include "Runtime/Core/Math/Vector3.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

struct DescribedObject;

// One polygon of a tile: indices into the tile's vertices (3 to 6, clockwise seen from above) and
// its navigation area.
struct NavMeshTilePolygon
{
    std::vector<int> vertices;
    int area = 0;
};

struct NavMeshTileSource
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t agentTypeID = 0;
    float cellSize = 1.0f / 6.0f;
    // The tile's world size along x and z (cellSize x tileSize of the build settings); 0 leaves the
    // tile's sides unmarked.
    float tileWorldSize = 0.0f;
    // The format version written into the header; another one makes a tile the store refuses.
    uint32_t version = 0;
    std::vector<Vector3f> vertices;
    std::vector<NavMeshTilePolygon> polygons;
};

// The tile blob of the polygons: neighbours across shared edges, border codes on edges lying on the tile's
// sides (tile (x, y) spans [x, x + 1) x [y, y + 1) tile sizes), flags 1 << area, each polygon's detail as
// a fan of its own vertices, no bounding-volume tree. False, naming the polygon, when one
// has a vertex count outside 3..6, an index outside the vertices, an area outside 0..31 or does not
// wind clockwise.
bool BuildNavMeshTile(const NavMeshTileSource& source, std::vector<uint8_t>& blob, std::string& error);

// A navigation data object from its readable description:
// {
//   "name": "Ground",
//   "agentTypeID": 0, "position": [x, y, z], "rotation": [x, y, z, w]      optional
//   "cellSize": 0.1666667, "tileSize": 256                                  optional; with "tileSize" the
//   tiles'
//                                                                           sides carry border codes
//   "agentRadius": 0.5, "agentHeight": 2, "agentClimb": 0.4                 optional
//   "boxes": [{"center": [x, y, z], "size": [x, y, z], "area": 0}, ...]   in place of "tiles": baked
//                                                                           by the run-time builder
//   "tiles": [{"x": 0, "y": 0,                                             x and y optional
//              "version": 16,                                              optional: another is refused
//              "vertices": [[x, y, z], ...],
//              "polygons": [{"vertices": [0, 1, 2, 3], "area": 0}, ...]}]  area optional
//   "offMeshLinks": [{"start": [x, y, z], "end": [x, y, z],                 optional
//                     "radius": 0, "linkType": 0, "area": 0, "direction": 1}]
//   "heightMeshes": [{"vertices": [[x, y, z], ...], "indices": [0, 1, 2, ...]}]   optional; one leaf
//                                                                           node over all triangles
// }
// Written through the engine's own navigation-data transfer.
bool BuildNavMeshDataObject(const rapidjson::Value& description, DescribedObject& object, std::string& error);
