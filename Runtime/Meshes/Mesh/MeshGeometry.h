#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Kernels/SkinningKernels.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Threads/ThreadSharedData.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Meshes/VertexData/VertexData.h"

#include <cstdint>

// The topologies of sub-meshes and draws share the device's values.
typedef GfxPrimitiveType PrimitiveTopology;

// A range of the mesh's indices drawn with one topology. The converted range is the triangle-list copy
// of a strip or quad sub-mesh that the upload appends to the device's index buffer.
struct SubMesh
{
    static const char* GetTypeString() { return "SubMesh"; }
    static constexpr uint64_t kMinStreamedSize = 44;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    uint32_t convertedFirstByte = 0;
    uint32_t convertedIndexCount = 0;
    AABB localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t topology = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

// A mesh's geometry, shared with jobs and the device by reference count: the main thread copies it
// before changing it whenever anyone else holds it.
class MeshGeometry final : public ThreadSharedData
{
public:
    explicit MeshGeometry(MemLabelIdentifier label);
    // A deep copy under the given label, with a reference count of 1.
    MeshGeometry(const MeshGeometry& other, MemLabelIdentifier label);
    ~MeshGeometry() override = default;

    static MeshGeometry* Create(MemLabelIdentifier label);
    // Null when a block of the copy cannot be allocated.
    static MeshGeometry* CreateCopy(const MeshGeometry& other, MemLabelIdentifier label);

    uint32_t GetIndexCount() const { return uint32_t(indexBuffer.size() / 2); }
    const uint16_t* GetIndices() const { return reinterpret_cast<const uint16_t*>(indexBuffer.data()); }
    uint16_t* GetIndices() { return reinterpret_cast<uint16_t*>(indexBuffer.data()); }

    VertexData vertexData;
    // Two bytes per index, native order.
    dynamic_array<uint8_t> indexBuffer;
    dynamic_array<SubMesh> subMeshes;
    dynamic_array<Matrix4x4f> bindPoses;
    dynamic_array<BoneWeights4> skin;
    dynamic_array<BoneWeights2> twoBoneCache;
    dynamic_array<int32_t> oneBoneCache;
    bool copyFailed = false;
    // Whether renderers of this mesh may be merged into dynamic batches.
    bool allowDynamicBatching = true;
};
