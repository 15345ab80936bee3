#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Meshes/Mesh/BlendShapeData.h"
#include "Runtime/Meshes/Mesh/CollisionMeshCache.h"
#include "Runtime/Meshes/Mesh/MeshGeometry.h"
#include "Runtime/Meshes/Mesh/MeshUsers.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/ObjectLinkList.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"

#include <cstdint>

class GfxDevice;
class MeshDeviceBuffers;
struct DrawStreamSet;

// The geometry asset: vertex data, 16-bit indices, sub-meshes, skin and blend shapes in a shared record,
// local bounds, and device buffers that follow edits lazily. Every edit copies a geometry that others
// hold before changing it.
class Mesh : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(Mesh, NamedObject)
public:
    enum StateFlags : uint8_t
    {
        kVerticesDirty = 1 << 0,
        kIndicesDirty = 1 << 1,
        kDynamicBuffers = 1 << 2,
        kSecondUsageHint = 1 << 3,
        kColorsInDeviceOrder = 1 << 4,
    };

    Mesh(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Mesh() override;
    void OnWillDestroy() override;
    void PostLoad(PostLoadMode mode) override;
    void PostLoadThreaded() override;

    // Made from code: registered, reset and completed as a load of the given mode.
    static Mesh* CreateFromCode(MemLabelIdentifier label = kMemGeometry,
                                PostLoadMode mode = kPostLoadDefault);

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Geometry sharing.
    void DetachSharedData();
    // A reference for a reader on another thread, which releases it when done.
    MeshGeometry* AcquireSharedMeshData() const;
    MeshDeviceBuffers* AcquireDeviceBuffers() const;
    const MeshGeometry& GetGeometry() const { return *m_Geometry; }
    MeshGeometry& GetWritableGeometry();

    // Vertex layout.
    void ReshapeVertices(uint32_t vertexCount, uint32_t channels, uint32_t changedChannels,
                         const ChannelFormat formats[kVertexChannelCount],
                         const uint32_t streamMasks[kMaxVertexStreams]);
    void ReshapeVerticesDefault(uint32_t vertexCount, uint32_t channels);
    void AddChannel(int channel);
    void RemoveChannel(int channel);
    void SetChannelFormat(int channel, uint8_t format, uint8_t dimension);
    void GetStreamLayout(uint32_t out[kMaxVertexStreams]) const;
    uint32_t GetVertexCount() const { return m_Geometry->vertexData.GetVertexCount(); }
    uint32_t GetChannelMask() const { return m_Geometry->vertexData.GetChannelMask(); }
    // The begin of a channel only when it has exactly that format and at least that dimension.
    StrideIterator GetVertexChannelIterator(int channel, uint8_t format, uint8_t minDimension) const;

    // Bounds.
    void ComputeBounds();
    void ComputeSubMeshBounds(int index);
    void RecalculateBounds();
    void RecomputeSubMeshBounds(int index);
    void AssignBounds(const AABB& bounds);
    const AABB& GetBounds() const { return m_LocalAABB; }

    // Users and notification.
    ObjectLinkList& GetUsers() { return m_Users; }
    // Users that draw with the mesh without a renderer link; told once, and let go, when it is destroyed.
    MeshUserList& GetMeshUsers() { return m_MeshUsers; }
    void NotifyUsers(const MessageDef& message);
    void MarkChanged(uint32_t channels, bool indicesChanged);

    void Clear(bool keepVertexLayout);
    void ClearSkinCaches();
    void AssignTransformedCopy(const Mesh& source, const Matrix4x4f& matrix);
    void SwapIndexBytes();

    // Script-facing edits: each checks its input in a fixed order, logs one fixed message and leaves the
    // mesh as it was on failure.
    enum SubMeshIndexFlags : uint32_t
    {
        kIndices16Bit = 1u << 0,
        kIndicesMarkCollisionStale = 1u << 2,
        kIndicesNoData = 1u << 3,
        kIndicesWholeMeshRange = 1u << 4,
        kIndicesKeepBounds = 1u << 5,
        // The caller made the indices for this mesh's vertices (generated meshes): no range check.
        kIndicesInRange = 1u << 6,
    };
    bool SetPositions(const Vector3f* values, uint32_t count);
    // The vertex count and every vertex of the channels at once, from vertices packed as one stream of
    // the channels' default formats in channel order (colours as bytes). Copied in one go when the
    // mesh lays them out so; the channels not given are dropped. False, with the mesh unchanged, for
    // too many vertices or fewer than the triangles use.
    bool SetPackedVertices(uint32_t channels, const void* vertices, uint32_t count, bool recalculateBounds);
    void SetNormals(const Vector3f* values, uint32_t count);
    void SetTangents(const Vector4f* values, uint32_t count);
    void SetTexCoords(int set, const float* values, int dimension, uint32_t count);
    void SetColorsBytes(const uint32_t* values, uint32_t count);
    void SetColorsFloat(const float* values, uint32_t count);
    bool SetSubMeshIndices(const void* indices, uint32_t count, int subMesh, uint32_t topology,
                           uint32_t flags);
    bool SetIndices(const uint32_t* indices, uint32_t count, int subMesh, uint32_t topology,
                    bool calculateBounds);
    bool SetIndices(const uint16_t* indices, uint32_t count, int subMesh, uint32_t topology,
                    bool calculateBounds);
    void ReplaceSubMeshIndices(int subMesh, uint32_t count, const void* indices, uint32_t topology,
                               uint32_t flags);
    void ResizeSubMeshList(uint32_t count, bool recalculateBounds);
    void RecalculateNormals();

    // Readers for scripts: every sub-mesh's triangles as 32-bit indices; a channel or the colours
    // converted into caller memory of vertex-count elements (an absent channel reads as zeros).
    void GetAllIndices(dynamic_array<uint32_t>& out) const;
    bool AppendSubMeshIndices(int subMesh, dynamic_array<uint32_t>& out) const;
    void ExtractChannelFloats(int channel, int dimension, float* out) const;
    void ExtractPositions(Vector3f* out) const;
    void ExtractColorsBytes(uint32_t* out) const;
    void ExtractColorsFloat(float* out) const;

    // The mesh filter this mesh was instantiated for; 0 when shared.
    int32_t GetOwnerFilterID() const { return m_OwnerFilterID; }
    void SetOwnerFilterID(int32_t id) { m_OwnerFilterID = id; }

    int GetSubMeshCount() const { return int(m_Geometry->subMeshes.size()); }
    const SubMesh& GetSubMesh(int index) const { return m_Geometry->subMeshes[index]; }
    const uint16_t* GetSubMeshIndexPointer(int index) const;
    void ComputeSubMeshVertexRange(int index, uint32_t& firstVertex, uint32_t& vertexCount) const;
    static uint32_t CountPrimitives(uint32_t topology, uint32_t indexCount);

    // Skin.
    const void* GetBoneWeights(int bonesPerVertex);
    bool CheckBoneIndices(int boneCount);
    const dynamic_array<MinMaxAABB>& GetBoneBounds();
    int32_t GetMaxBoneIndex() const { return m_MaxBoneIndex; }
    BlendShapeData& GetBlendShapes() { return m_Shapes; }
    const BlendShapeData& GetBlendShapes() const { return m_Shapes; }
    dynamic_array<uint32_t>& GetBoneNameHashes() { return m_BoneNameHashes; }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }

    // Collision meshes come from the physics module; without one there are none.
    void* GetSharedTriangleCollisionMesh() { return m_CollisionMeshCache.GetTriangleMesh(*this); }
    void* GetSharedConvexCollisionMesh() { return m_CollisionMeshCache.GetConvexMesh(*this); }
    bool IsCollisionMeshStale() const { return m_CollisionMeshCache.IsOutdated(); }
    CollisionMeshCache& GetCollisionMeshCache() { return m_CollisionMeshCache; }

    // Device buffers.
    void UploadIfDirty();
    void RefreshDeviceBuffers();
    void DetachBuffers();
    void ReleaseDeviceBuffers();
    bool FillDrawStreams(DrawStreamSet& out, uint32_t requestedChannels, Mesh* additionalStreams, bool append);
    DrawBuffersRange GetSubMeshDrawRange(int subMeshIndex, bool deviceTessellates) const;
    GfxBuffer* GetSkinBuffer(int bonesPerVertex);
    void ReleaseSkinBuffers();
    void SetBuffersDynamic();
    void ConvertColorOrder(bool convertData);
    void RestoreColorOrder(bool convertData);
    void DropUnsupportedChannelFormats();
    void FinishLoad(bool markNoLongerReadable);
    const MeshDeviceBuffers& GetDeviceBuffers() const { return *m_DeviceBuffers; }

    bool IsReadable() const { return m_IsReadable != 0; }
    void SetIsReadable(bool readable) { m_IsReadable = readable ? 1 : 0; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep ? 1 : 0; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep ? 1 : 0; }
    uint8_t GetStateFlags() const { return m_StateFlags; }
    void SetMeshUsageFlags(int32_t flags) { m_MeshUsageFlags = flags; }
    int32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    // 0 off, 1 low, 2 medium, 3 high: the quantisation of the stored form.
    int GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(int level) { m_MeshCompression = uint8_t(level); }

private:
    template <class TransferFunction>
    void TransferBakedCollisionMeshes(TransferFunction& transfer);
    // After a read: records that index past what they refer to are reported and dropped.
    void CheckLoadedData();
    // The per-channel arrays of the oldest layouts into the vertex record.
    void AssignChannelArrays(const struct MeshChannelArrays& arrays);
    void ResizeSkin(uint32_t vertexCount);
    void RewriteColors();
    // False (and said) for a vertex count beyond the indices' reach or below what the triangles use.
    bool VertexCountFits(uint32_t count) const;
    // Copies count packed elements of the given size into a channel of the vertex data.
    void WriteChannel(int channel, const void* values, uint32_t elementSize, uint32_t count);
    // Converts or adds the channel only when it is not already in that format.
    void EnsureChannelFormat(int channel, uint8_t format, uint8_t dimension);
    // A channel converted into tightly packed caller memory of the given format.
    void ExtractChannel(int channel, uint8_t format, uint8_t dimension, void* out) const;

    MeshGeometry* m_Geometry;
    MeshDeviceBuffers* m_DeviceBuffers;
    uint8_t m_MeshCompression;
    uint8_t m_IsReadable;
    uint8_t m_KeepVertices;
    uint8_t m_KeepIndices;
    uint8_t m_StateFlags;
    AABB m_LocalAABB;
    BlendShapeData m_Shapes;
    dynamic_array<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash;
    dynamic_array<MinMaxAABB> m_BoneBounds;
    int32_t m_MaxBoneIndex;
    GfxBuffer* m_SkinBuffers[3];
    CollisionMeshCache m_CollisionMeshCache;
    int32_t m_MeshUsageFlags;
    int32_t m_OwnerFilterID;
    ObjectLinkList m_Users;
    MeshUserList m_MeshUsers;
};
