#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

struct Matrix4x4f;
class Mesh;
namespace physx
{
class PxOutputStream;
}

// The transform-type bits a cook reads: the vertices are transformed when any is set, and an odd
// number of negative scales turns the triangles' normals round.
enum CookTransformFlags : int
{
    kCookUniformScale = 0x1,
    kCookNonUniformScale = 0x2,
    kCookOddNegativeScale = 0x4,
};

// The mesh's welded positions and its triangles as one 16-bit list; false (reported with the mesh's
// description) for non-accessible data, a non-finite vertex, a sub-mesh without indices or a topology
// other than triangles and strips. A mesh without vertices fails silently.
bool ExtractCollisionMeshData(Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                              dynamic_array<uint16_t>& remap);
// Where a mesh came from, for messages.
core::string DescribeMeshForLog(Mesh& mesh);
bool CookMeshToStream(Mesh& mesh, bool convex, bool inflate, const Matrix4x4f* matrix, int transformFlags,
                      physx::PxOutputStream& stream);
// A kit convex or triangle mesh (as void*), cooked with the skin width; null when it cannot be made.
void* CookMesh(Mesh& mesh, bool convex, bool inflate, const Matrix4x4f& matrix, int transformFlags, float skinWidth);
// The untransformed cook's bytes, big-endian when asked; bytes end up empty on failure.
bool BakeMeshToBytes(Mesh& mesh, bool convex, bool inflate, bool bigEndian, dynamic_array<uint8_t>& bytes);
