#pragma once

#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Particles/Rendering/ParticleRenderData.h"
#include "Runtime/Particles/Rendering/ParticleRendererSettings.h"
#include "Runtime/Particles/Rendering/ParticleVertexStreams.h"
#include "Runtime/SceneGraph/Messages/ObjectLinkList.h"

class Mesh;
class RenderNodePayloadBuffer;
struct RenderNodeQueue;
struct TransformRef;

// The renderer's box in the space of a matrix: the world box carried back through its inverse. A matrix
// too small or too flat to invert gives an empty box at the origin.
void ComputeParticleLocalBounds(const AABB& world, const Matrix4x4f& toWorld, AABB& local);

// Draws the particles of the particle system on its game object. Holds the render settings, the meshes
// of mesh mode (those with exactly one sub-mesh, packed to the front) and the derived vertex streams.
// Material 0 draws the particles, material 1 the trails.
class ParticleSystemRenderer : public Renderer
{
    PLIMO_DECLARE_OBJECT_CLASS(ParticleSystemRenderer, Renderer)
public:
    static constexpr int kMaxMeshes = 4;

    ParticleSystemRenderer(MemLabelIdentifier label, ObjectCreationMode mode);
    static void InitializeClass();

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void PostLoad(PostLoadMode mode) override;
    void OnWillDestroy() override;
    void CheckConsistency() override;
    void ResetDefaults() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;

    ParticleRendererSettings& GetSettings() { return m_Settings; }
    const ParticleRendererSettings& GetSettings() const { return m_Settings; }

    // Resolves the four mesh references again.
    void RefreshMeshes();
    int GetResolvedMeshCount() const { return m_ResolvedMeshCount; }
    Mesh* GetResolvedMesh(int position) const { return m_ResolvedMeshes[position]; }
    // The triangle list of a strip mesh at that position, empty otherwise.
    const dynamic_array<uint16_t>& GetConvertedIndices(int position) const
    {
        return m_ConvertedIndices[position];
    }
    float GetLargestMeshExtent() const { return m_LargestMeshExtent; }
    void OnMeshDeleted(Mesh* mesh);

    // The texture sheet's sprites' texture as "_MainTex" in the custom property sheet, or the sheet
    // released.
    void BindSheetTexture(uint32_t textureID);
    void ReleaseSheetTexture();

    // Brings the active stream list and its layout up to date for a geometry rebuild.
    void UpdateVertexStreams();
    const ParticleVertexStreamState& GetVertexStreams() const { return m_Streams; }

    // The world box the particle system hands over after each update; the transform job derives the
    // local box from it.
    void SetStoredBounds(const AABB& worldBounds) { m_StoredBounds = worldBounds; }
    const AABB& GetStoredBounds() const { return m_StoredBounds; }
    // The geometry of the last camera pass that rebuilt it.
    ParticleRendererGeometry& GetGeometry() { return m_Geometry; }
    const ParticleRendererGeometry& GetGeometry() const { return m_Geometry; }
    // The bounds job of particle renderers over a batch of changed transforms (a RendererBoundsJobData):
    // world box from the system, local box through the transform (its full matrix with hierarchy
    // scaling, else position and rotation only), and the matrices.
    static void UpdateParticleRendererTransforms(void* jobData, int32_t workerIndex,
                                                 const TransformRef* changed, uint32_t count);

    // Adds this renderer's node to the queue as the node builders make it (main thread); the node's index,
    // or -1 when it gets none.
    int AddAsRenderNode(RenderNodeQueue& queue, RenderNodePayloadBuffer& source);

    // The "_MaskInteractionEnabled" property of the renderer's own sheet follows the mask interaction.
    void UpdateMaskProperty();

private:
    ParticleRendererSettings m_Settings;
    ParticleVertexStreamState m_Streams;
    Mesh* m_ResolvedMeshes[kMaxMeshes] = {};
    int m_ResolvedMeshCount = 0;
    SingleObjectLink m_MeshLinks[kMaxMeshes];
    dynamic_array<uint16_t> m_ConvertedIndices[kMaxMeshes];
    float m_LargestMeshExtent = 0.0f;
    AABB m_StoredBounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    ParticleRendererGeometry m_Geometry;
};
