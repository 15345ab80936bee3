#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

// Meshes made from a few lines: a mesh description's "generate" object (MeshBuilder.h) instead of its
// vertex lists.
// {"kind": "box", "size": [1, 1, 1], "bevel": 0.05, "bevelSegments": 2}
// {"kind": "plane", "size": [10, 10], "segments": [4, 4]}                      facing +y
// {"kind": "cylinder", "radius": 0.5, "height": 1, "segments": 24, "heightSegments": 1, "caps": true}
// {"kind": "cone", "radius": 0.5, "topRadius": 0, "height": 1, "segments": 24, "caps": true}
// {"kind": "sphere", "radius": 0.5, "segments": 24, "rings": 12}
// {"kind": "capsule", "radius": 0.5, "height": 2, "segments": 24, "rings": 6}   height from end to end
// {"kind": "torus", "radius": 1, "tube": 0.25, "segments": 32, "tubeSegments": 12}
// {"kind": "extrude", "points": [[x, z], ...], "height": 1}   a simple polygon in the ground plane, capped
// {"kind": "wall", "points": [[x, z], ...], "closed": false, "thickness": 0.2, "height": 3, "bottom": false,
//  "openings": [{"segment": 0, "at": 2, "width": 1, "bottom": 0, "top": 2.1}]}
//   a path of straight walls, mitred at its corners; an opening (door or window) cuts through the wall of
//   its segment, "at" its centre's distance from the segment's start, with its jambs, sill and lintel
// {"kind": "merge", "parts": [{"generate": {...}, "position": [x, y, z], "rotation": [x, y, z] degrees,
//  "scale": [x, y, z], "color": [r, g, b, a], "subMesh": 0}, ...]}
// {"kind": "figure", "figure": {"kind": "humanoid", "height": 1.8, ...}}   the skinned body of a generated
//   figure (FigureGenerator.h): a tube along each bone and a ball at each joint, every vertex weighted to
//   its bone and, near a joint, shared half and half with the bone across it, so the body bends smoothly;
//   one bind pose and one bone name per figure bone, in the figure's order. Outermost only.
// Every kind also takes "normals": "smooth" (its own: hard only at its edges) or "flat" (every triangle
// its own), "uvScale": [u, v] and "color" (vertex colours). On the outermost object only: "tangents"
// (true: from the first UV set) and "uv1" (true: a second UV set, each surface in its own cell, for
// lightmaps). All shapes are centred on the origin (a plane, extrusion and wall stand on y = 0); front
// faces turn clockwise seen from outside. Nothing is random: the same description gives the same mesh.
struct GeneratedMesh
{
    std::vector<float> positions; // 3 per vertex
    std::vector<float> normals;   // 3 per vertex
    std::vector<float> tangents;  // 4 per vertex when made
    std::vector<float> uv0;       // 2 per vertex
    std::vector<float> uv1;       // 2 per vertex when made
    std::vector<uint8_t> colors;  // 4 per vertex when any part has a colour
    std::vector<std::vector<uint32_t>> subMeshes; // triangle lists
    // The surface each vertex belongs to, for the second UV set.
    std::vector<uint32_t> patches;
    // A figure's skin: four weights and four bone indices per vertex, a bind pose (16 floats, column
    // after column) and a name per bone.
    std::vector<float> boneWeights;
    std::vector<int32_t> boneIndices;
    std::vector<float> bindPoses;
    std::vector<std::string> boneNames;

    size_t VertexCount() const { return positions.size() / 3; }
};

// path names the object in messages ("mesh.generate").
bool GenerateMesh(const rapidjson::Value& description, const std::string& path, GeneratedMesh& mesh,
                  std::string& error);
