/*
 * Creates geometry blocks and deep copies of them, with the containers allocated under the given
 * label. A constructor cannot return a failure, so the copying one records it in copyFailed and
 * CreateCopy turns it into null.
 */
#include "Runtime/Meshes/Mesh/MeshGeometry.h"

#include "Runtime/Core/Memory/MemoryManager.h"

MeshGeometry::MeshGeometry(MemLabelIdentifier label)
    : ThreadSharedData(label), vertexData(label), indexBuffer(label), subMeshes(label), bindPoses(label),
      skin(label), twoBoneCache(label), oneBoneCache(label)
{
}

MeshGeometry::MeshGeometry(const MeshGeometry& other, MemLabelIdentifier label) : MeshGeometry(label)
{
    copyFailed = !vertexData.CopyFrom(other.vertexData);
    indexBuffer = other.indexBuffer;
    subMeshes = other.subMeshes;
    bindPoses = other.bindPoses;
    skin = other.skin;
    twoBoneCache = other.twoBoneCache;
    oneBoneCache = other.oneBoneCache;
    allowDynamicBatching = other.allowDynamicBatching;
}

MeshGeometry* MeshGeometry::Create(MemLabelIdentifier label)
{
    return new (label, 16, __FILE__, __LINE__) MeshGeometry(label);
}

MeshGeometry* MeshGeometry::CreateCopy(const MeshGeometry& other, MemLabelIdentifier label)
{
    MeshGeometry* copy = new (label, 16, __FILE__, __LINE__) MeshGeometry(other, label);
    if (!copy->copyFailed)
        return copy;
    // Dropping the sole reference disposes of the partial copy, so the caller has nothing to
    // release.
    copy->Release();
    return nullptr;
}
