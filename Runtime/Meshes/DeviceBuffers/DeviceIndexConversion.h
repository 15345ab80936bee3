#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Meshes/Mesh/MeshGeometry.h"

#include <cstdint>

// Appends a triangle-list copy of every strip and quad sub-mesh to the indices, which start as the mesh's
// own; each such sub-mesh records where its copy starts and how many indices it has. Degenerate strip
// triangles are left out and every odd strip triangle keeps its winding by swapping its first two.
void ConvertStripsAndQuadsForDevice(dynamic_array<SubMesh>& subMeshes, dynamic_array<uint16_t>& indices);
