/*
 * Routes whole-channel reads and writes, and triangle lists, from untyped arrays to the mesh's
 * typed methods. The channel number picks the method, and channelType matters only for colours.
 * Reads go through GetMeshChannelElementSize first, so a caller can size its buffer with the same
 * function that decides whether the request is accepted.
 */
#include "Runtime/Meshes/Mesh/MeshChannelAccess.h"

#include "Runtime/Meshes/Mesh/Mesh.h"

uint32_t GetMeshChannelElementSize(int channel, int channelType, int dimension)
{
    // Colours ignore dimension: 4 bytes packed, or 16 bytes for four floats.
    if (channel == kVertexChannelColor)
        return channelType != 0 ? 4 : 16;
    if (channel < 0 || channel >= kVertexChannelCount || dimension < 2 || dimension > 4)
        return 0;
    // Four bytes per float, so a dimension of 3 gives 12.
    return uint32_t(dimension) * 4;
}

bool ReadMeshChannel(const Mesh& mesh, int channel, int channelType, int dimension, void* out)
{
    // Tested before anything is written, so a refused request leaves out untouched.
    if (GetMeshChannelElementSize(channel, channelType, dimension) == 0)
        return false;
    if (channel == kVertexChannelColor)
    {
        if (channelType != 0)
            mesh.ExtractColorsBytes(static_cast<uint32_t*>(out));
        else
            mesh.ExtractColorsFloat(static_cast<float*>(out));
        return true;
    }
    mesh.ExtractChannelFloats(channel, dimension, static_cast<float*>(out));
    return true;
}

void WriteMeshChannel(Mesh& mesh, int channel, int channelType, int dimension, const void* elements,
                      uint32_t count)
{
    switch (channel)
    {
    case kVertexChannelPosition:
        mesh.SetPositions(static_cast<const Vector3f*>(elements), count);
        break;
    case kVertexChannelNormal:
        mesh.SetNormals(static_cast<const Vector3f*>(elements), count);
        break;
    case kVertexChannelColor:
        if (channelType != 0)
            mesh.SetColorsBytes(static_cast<const uint32_t*>(elements), count);
        else
            mesh.SetColorsFloat(static_cast<const float*>(elements), count);
        break;
    case kVertexChannelTexCoord0:
    case kVertexChannelTexCoord1:
    case kVertexChannelTexCoord2:
    case kVertexChannelTexCoord3:
        // The setter would also take a dimension of 1, which is filtered out here to match the
        // sizes reported for reads.
        if (dimension >= 2 && dimension <= 4)
            mesh.SetTexCoords(channel - kVertexChannelTexCoord0, static_cast<const float*>(elements),
                              dimension, count);
        break;
    case kVertexChannelTangent:
        mesh.SetTangents(static_cast<const Vector4f*>(elements), count);
        break;
    default:
        break;
    }
}

bool SetMeshTriangles(Mesh& mesh, int subMesh, const int32_t* indices, uint32_t count, bool calculateBounds)
{
    // The list is resized first so that index 0 exists even on a mesh without sub-meshes.
    if (subMesh == -1)
    {
        mesh.ResizeSubMeshList(1, true);
        subMesh = 0;
    }
    // A negative index becomes a huge unsigned one, -1 turning into 4294967295, and so fails the
    // mesh's range check.
    return mesh.SetIndices(reinterpret_cast<const uint32_t*>(indices), count, subMesh, kPrimitiveTriangles,
                           calculateBounds);
}
