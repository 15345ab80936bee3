#pragma once

#include <rapidjson/document.h>

#include <string>

struct DescribedObject;

// A mesh object from its readable description:
// {
//   "name": "quad",
//   "vertices": [[x, y, z], ...],               positions; required
//   "normals", "tangents", "uv", "uv1": [[...], ...]   optional; one entry per vertex
//   "colors": [[r, g, b, a], ...]               optional; bytes 0-255
//   "subMeshes": [{"indices": [...], "topology": 0}, ...]
//   "compression": 0, "readable": true          optional; these are the defaults
// }
// or {"name": "crate", "generate": {"kind": "box", "bevel": 0.05}}: the vertices made by the mesh
// generator (Generators/MeshGenerator.h).
// The object's layout and bytes are the engine's own mesh transfer, bounds computed from the positions.
bool BuildMeshObject(const rapidjson::Value& description, DescribedObject& object, std::string& error);
