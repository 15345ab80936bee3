#pragma once

#include "Runtime/Cameras/Renderers/BaseRenderer.h"
#include "Runtime/Meshes/Mesh/MeshUsers.h"

#include <cstdint>

class Camera;
class Mesh;
class ShaderPropertySheet;

// How an intermediate renderer's render node is completed after its plain data and material: plainly, or
// by the function the render loops keep for its kind (geometry of the renderer's own).
enum IntermediateNodeKind : int32_t
{
    kIntermediateNodePlain = 0,
    kIntermediateNodeTerrainPatch = 1,
    kIntermediateNodeTreeBillboard = 2,
    kIntermediateNodeKindCount = 3,
};

// A one-frame draw request without a component: a plain renderer that sits in a renderer list (one
// camera's, or every camera's) until the list is cleared, and is culled and turned into a render node
// like any scene renderer. Main thread.
class IntermediateRenderer : public BaseRenderer
{
public:
    static constexpr uint32_t kRendererType = 10;

    IntermediateRenderer();
    ~IntermediateRenderer() override;

    // Layers outside 0-31 draw in layer 0; the renderer counts as visible from here on.
    void Initialize(const Matrix4x4f& worldMatrix, const AABB& localBounds, int32_t material, int layer,
                    uint64_t sceneCullingMask, int shadowCastingMode, bool receiveShadows);
    // Held with one reference (the previous sheet's is dropped).
    void SetCustomProperties(ShaderPropertySheet* sheet);
    // The own sheet, cloned first when a render node still shares it; made when there is none.
    ShaderPropertySheet& GetWritableProperties();
    // The block's values copied into the own sheet unless they are already there (equal hash).
    void SetPropertyBlock(const ShaderPropertySheet& block);

    int GetLayer() const override { return int(m_Layer); }
    int GetMaterialCount() const override { return 1; }
    int32_t GetMaterial(int) const override { return m_Material; }
    uint32_t GetLayerMask() const { return 1u << m_Layer; }
    uint64_t GetSceneCullingMask() const { return m_SceneCullingMask; }
    // True for the renderers that draw a mesh: one sub-mesh per material slot, from GetSubsetIndex (0).
    virtual bool IsMeshIntermediateRenderer() const { return false; }
    // The mesh drawn; null when it went away (nothing is drawn then).
    virtual Mesh* GetMesh() const { return nullptr; }
    // Whether its mesh nodes may batch with their neighbours.
    virtual bool IsBatchable() const { return true; }
    // Clearing a list ends the renderer: its deleting destruction.
    virtual void Destroy() = 0;
    virtual IntermediateNodeKind GetNodeKind() const { return kIntermediateNodePlain; }

protected:
    int32_t m_Material = 0;
    ShaderPropertySheet* m_OwnProperties = nullptr;
    uint32_t m_Layer = 0;
    uint64_t m_SceneCullingMask = 0;
};

// Draws one sub-mesh of a mesh it does not own; it hears when the mesh goes away and then draws
// nothing. Made from a pool, as many come and go every frame.
class MeshIntermediateRenderer final : public IntermediateRenderer, public IMeshUser
{
public:
    // Appended to the camera's list, or to every camera's list without a camera. A sub-mesh index outside
    // the mesh draws sub-mesh 0.
    static MeshIntermediateRenderer* Create(const Matrix4x4f& worldMatrix, Mesh* mesh, int32_t material, int layer,
                                            int shadowCastingMode, bool receiveShadows, int subMeshIndex,
                                            Camera* camera);
    ~MeshIntermediateRenderer() override;

    int GetSubsetIndex(int) const override { return int(m_SubMeshIndex); }
    bool IsMeshIntermediateRenderer() const override { return true; }
    void Destroy() override;
    Mesh* GetMesh() const override { return m_Mesh; }
    uint32_t GetSubMeshIndex() const { return m_SubMeshIndex; }

    void OnMeshDestroyed() override { m_Mesh = nullptr; }
    void OnMeshModified() override {}

    static void InitializePool();
    static void CleanupPool();

private:
    MeshIntermediateRenderer() : m_MeshLink(this) {}

    MeshUserNode m_MeshLink;
    Mesh* m_Mesh = nullptr;
    uint32_t m_SubMeshIndex = 0;
};

struct IntermediateRendererList;
// Adds a listed renderer's culling record and world box.
void AddToIntermediateRendererList(IntermediateRendererList& list, IntermediateRenderer& renderer);
// Ends every renderer of the list and empties it.
void ClearIntermediateRendererList(IntermediateRendererList& list);
