#pragma once

#include <cstdint>

class Mesh;

// Whole vertex channels exchanged with scripts' arrays. Channels: 0 position, 1 normal, 2 colour, 3-6
// texture coordinates 0-3, 7 tangent. The colour channel's elements are 8-bit colours when channelType
// is non-zero, else four floats; every other channel's are dimension (2, 3 or 4) floats.

// Bytes of one element for the request; 0 when the dimension does not fit the channel.
uint32_t GetMeshChannelElementSize(int channel, int channelType, int dimension);
// Fills vertex-count elements at out (an absent channel reads as zeros); false, writing nothing, for a
// request GetMeshChannelElementSize refuses.
bool ReadMeshChannel(const Mesh& mesh, int channel, int channelType, int dimension, void* out);
// Hands count elements (null: none) to the channel's setter; channels past 7 and other dimensions do
// nothing.
void WriteMeshChannel(Mesh& mesh, int channel, int channelType, int dimension, const void* elements,
                      uint32_t count);
// Triangles for a sub-mesh; -1 first makes the mesh's sub-mesh list exactly one long and uses sub-mesh 0.
bool SetMeshTriangles(Mesh& mesh, int subMesh, const int32_t* indices, uint32_t count, bool calculateBounds);
