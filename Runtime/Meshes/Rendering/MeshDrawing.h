#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class Mesh;
class MeshVertexFormat;
struct DrawStreamSet;

// Geometry put on the current target at once, outside the renderer queues.

// Draws one sub-mesh, or every sub-mesh in order for -1, with the given world matrix; the device's world
// matrix is put back afterwards.
void DrawMeshNow(uint32_t channels, Mesh& mesh, int subMeshIndex, const Matrix4x4f& matrix,
                 uint32_t matrixType);
void DrawMeshNowMatrix(uint32_t channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex);
void DrawMeshNowTRS(uint32_t channels, Mesh& mesh, const Vector3f& position, const Quaternionf& rotation,
                    int subMeshIndex);
// With the device's current world matrix; pending mesh changes are uploaded first.
void DrawMeshSubMeshNow(uint32_t channels, Mesh& mesh, int subMeshIndex);
// A sub-mesh past the last draws the last; one without indices draws nothing.
void DrawMeshStreamsSubMesh(const DrawStreamSet& streams, const Mesh& mesh, uint32_t channels,
                            int subMeshIndex);
// The mesh's vertices and indices copied through a dynamic vertex buffer chunk on the devices that stream
// such meshes, else its first sub-mesh from its own buffers.
void DrawMeshWithDynamicVBO(uint32_t channels, Mesh& mesh, const MeshVertexFormat& format);

// Vertices the program makes itself; more than one instance needs instancing.
void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount);
void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID arguments, uint32_t offset);
