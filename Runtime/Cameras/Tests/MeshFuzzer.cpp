#include "Runtime/Cameras/Renderers/MeshFilter.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/Meshes/Mesh/MeshTransfer.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"

#include <cstddef>
#include <cstdint>

// Meshes, mesh filters and mesh renderers come from the player's data files: any bytes, natively or
// byte-swapped, plain or packed, must read into records whose every index stays inside what they index,
// so that bounds, vertex ranges, blend shapes and a write back walk them safely. The first byte picks the
// reader (bit 0) and the class (bits 1-2: mesh, filter, renderer, skinned renderer).

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    return 0;
}

namespace
{
template <class T>
void Read(dynamic_array<uint8_t>& bytes, T& object, bool swapped)
{
    MemoryCacheReader cacher(bytes);
    if (swapped)
    {
        BlockReadTransferSwapped transfer;
        transfer.SetCacheReader(cacher, 0, bytes.size());
        object.VirtualRedirectTransfer(transfer);
        transfer.EndReading();
    }
    else
    {
        BlockReadTransferNative transfer;
        transfer.SetCacheReader(cacher, 0, bytes.size());
        object.VirtualRedirectTransfer(transfer);
        transfer.EndReading();
    }
}

void WalkMesh(Mesh& mesh)
{
    mesh.RecalculateBounds();
    for (int i = 0; i < mesh.GetSubMeshCount(); ++i)
    {
        uint32_t first = 0, count = 0;
        mesh.ComputeSubMeshVertexRange(i, first, count);
        mesh.RecomputeSubMeshBounds(i);
    }
    const BlendShapeData& shapes = mesh.GetBlendShapes();
    volatile float sink = 0;
    for (const MeshBlendShapeChannel& channel : shapes.channels)
        for (int32_t f = channel.frameIndex; f < channel.frameIndex + channel.frameCount; ++f)
        {
            const MeshBlendShape& shape = shapes.shapes[size_t(f)];
            sink = sink + shapes.fullWeights[size_t(f)];
            for (uint32_t v = shape.firstVertex; v < shape.firstVertex + shape.vertexCount; ++v)
                sink = sink + float(shapes.vertices[v].index);
        }
    mesh.GetBoneWeights(2);
    dynamic_array<uint8_t> written(kMemTempAlloc);
    MemoryCacheWriter writer(written);
    BlockWriteTransfer transfer(0);
    transfer.SetCacheWriter(writer);
    mesh.VirtualRedirectTransfer(transfer);
    transfer.CompleteWriting();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 1)
        return 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(input + 1, input + size);
    const bool swapped = (input[0] & 1) != 0;
    switch ((input[0] >> 1) & 3)
    {
    case 1:
    {
        MeshFilter filter(kMemBaseObject, kCreateObjectFromNonMainThread);
        Read(bytes, filter, swapped);
        break;
    }
    case 2:
    {
        MeshRenderer renderer(kMemBaseObject, kCreateObjectFromNonMainThread);
        Read(bytes, renderer, swapped);
        break;
    }
    case 3:
    {
        SkinnedMeshRenderer renderer(kMemBaseObject, kCreateObjectFromNonMainThread);
        Read(bytes, renderer, swapped);
        break;
    }
    default:
    {
        // Made off the registry: the read and the walks use only the mesh's own fields.
        Mesh mesh(kMemGeometry, kCreateObjectFromNonMainThread);
        Read(bytes, mesh, swapped);
        WalkMesh(mesh);
        break;
    }
    }
    return 0;
}
