#pragma once

#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/SceneGraph/Messages/ObjectLinkList.h"

class Mesh;
struct TransformRef;

// Draws the mesh its game object's filter hands it, with the renderer's materials, and may bind a second
// mesh's vertex streams after the first's. Linked into both meshes' user lists to hear of their changes.
class MeshRenderer : public Renderer
{
    PLIMO_DECLARE_OBJECT_CLASS(MeshRenderer, Renderer)
public:
    MeshRenderer(MemLabelIdentifier label, ObjectCreationMode mode);
    static void InitializeClass();

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void PostLoad(PostLoadMode mode) override;
    void OnWillDestroy() override;

    int32_t GetSharedMesh() const { return m_CachedMeshID; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    Mesh* GetAdditionalVertexStreamsMesh() const { return m_CachedAdditionalMesh; }
    int32_t GetAdditionalVertexStreams() const { return m_AdditionalVertexStreams; }
    void SetAdditionalVertexStreams(int32_t meshInstanceID);
    // Stores the reference and resolves it (for feeders without a filter).
    void AssignCachedMesh(int32_t meshInstanceID);
    // The instance ID the filter pushed last; resolving is left to UpdateCachedMesh.
    void SetCachedMeshID(int32_t meshInstanceID) { m_CachedMeshID = meshInstanceID; }
    void UpdateCachedMesh();
    void UpdateLocalAABB();
    // The mesh's box, one sub-mesh's, or the union of a static batch's range.
    static void ComputeLocalAABB(AABB& out, const Renderer& renderer, const Mesh& mesh);
    int32_t GetStaticBatchMeshID() const override;
    bool IsPartOfStaticBatch() const override { return IsStaticallyBatched(); }
    // The bounds job of mesh renderers: the world matrices and boxes of the renderers on changed transforms
    // (the static batch root's matrix for a batched one), into the renderers and the scene's boxes. The
    // job data is a RendererBoundsJobData.
    static void UpdateWorldBounds(void* jobData, int32_t workerIndex, const TransformRef* changed, uint32_t count);

    // Mesh messages.
    void OnMeshDeleted();

private:
    Mesh* m_CachedMesh = nullptr;
    Mesh* m_CachedAdditionalMesh = nullptr;
    SingleObjectLink m_MeshLink;
    SingleObjectLink m_AdditionalMeshLink;
    int32_t m_CachedMeshID = 0;
    int32_t m_AdditionalVertexStreams = 0;
};
