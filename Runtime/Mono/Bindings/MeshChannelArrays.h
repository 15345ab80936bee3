#pragma once

#include "Runtime/Mono/Scripting/ScriptingTypes.h"

class Mesh;

// Managed arrays exchanged with a mesh's vertex channels and triangles. Colours are "Color32" elements
// when channelType is non-zero, else "Color"; other channels are "Vector2", "Vector3" or "Vector4" by
// dimension. The caller has checked that count does not exceed the array's length.

// The bytes per element the channel's setter reads from the array: 0 when it reads none.
uint32_t GetMeshChannelSourceElementSize(int channel, int channelType, int dimension);
// The size of one element of the managed array.
int32_t GetScriptingArrayElementSize(ScriptingArrayPtr array);

// A new array of vertex-count elements; null for a dimension no vector type has.
ScriptingArrayPtr GetMeshChannelArray(Mesh& mesh, int channel, int channelType, int dimension);
// The array's first count elements to the channel's setter; a null array removes the channel.
void SetMeshChannelArray(Mesh& mesh, int channel, int channelType, int dimension, ScriptingArrayPtr array,
                         int count);
// The array's first count integers as the sub-mesh's triangles; sub-mesh -1 leaves the mesh one sub-mesh.
bool SetMeshTrianglesFromArray(Mesh& mesh, int subMesh, ScriptingArrayPtr array, int count,
                               bool calculateBounds);
