#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Particles/Modules/MeshShapeSampling.h"
#include "Runtime/Particles/Modules/MultiModeParameter.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/SceneGraph/Messages/ObjectLinkList.h"

#include <cstdint>

class Mesh;
class MeshGeometry;
class ParticleBuffer;
class ParticleSystem;
struct EmissionAccumulator;
struct ParticleRuntimeState;
struct ParticleSystemMainSettings;

enum ParticleShapeType : int32_t
{
    kShapeSphere = 0,
    kShapeHemisphere = 2,
    kShapeCone = 4,
    kShapeBox = 5,
    kShapeMesh = 6,
    kShapeConeVolume = 8,
    kShapeCircle = 10,
    kShapeSingleSidedEdge = 12,
    kShapeMeshRenderer = 13,
    kShapeSkinnedMeshRenderer = 14,
    kShapeBoxShell = 15,
    kShapeBoxEdge = 16,
    kShapeDonut = 17,
    kShapeTypeCount = 18,
};

enum ParticleShapePlacement : int32_t
{
    kShapePlaceVertex = 0,
    kShapePlaceEdge = 1,
    kShapePlaceTriangle = 2,
};

enum ShapeWriteFlags : uint32_t
{
    kShapeAlignToDirection = 1u << 0,
    kShapeDeriveRotationAxis = 1u << 8,
};

// Where new particles start and which way they head: a point and a direction on or in a shape, moved,
// turned and scaled by the module's own transform, written over what the initial module gave them.
class ShapeModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("ShapeModule")

    // The stored references, as plain instance IDs under their type names.
    template <class Tag>
    struct Reference
    {
        static constexpr bool kIsObjectReference = true;
        static const char* GetTypeString() { return Tag::kTypeName; }
        int GetInstanceID() const { return m_InstanceID; }
        void SetInstanceID(int id) { m_InstanceID = id; }
        int32_t m_InstanceID = 0;
    };
    struct MeshTag
    {
        static constexpr const char* kTypeName = "PPtr<Mesh>";
    };
    struct MeshRendererTag
    {
        static constexpr const char* kTypeName = "PPtr<MeshRenderer>";
    };
    struct SkinnedMeshRendererTag
    {
        static constexpr const char* kTypeName = "PPtr<SkinnedMeshRenderer>";
    };

    ShapeModule();
    ~ShapeModule() override;
    ShapeModule(const ShapeModule&) = delete;
    ShapeModule& operator=(const ShapeModule&) = delete;

    // Construction values; the three mesh references are kept.
    void Reset();
    void Validate();

    // Activation: leaves the old mesh, records the system, finds the mesh and seeds from the system's seed.
    void AttachToSystem(ParticleSystem& system, const ParticleSystemMainSettings& settings);
    // Restart: lane k seeded with seed + 367 k, phases back to 0.
    void Reseed(const ParticleSystemMainSettings& settings);
    // Once per step, before placing: the loop and ping-pong phases move by the speed curves.
    void AdvancePhases(const ParticleSystemMainSettings& settings, const ParticleRuntimeState& state,
                       float dt);
    // The shape's reach (box in shape space, scaled) widened by the travel distances d0 and d1 along the
    // directions the shape can give; replaces bounds (min x, y, z, max x, y, z).
    void ComputeBounds(float bounds[6], const Vector3f& shapeScale, const float distances[2]) const;

    // Positions and directions of particles first.. of the buffer; the buffer's arrays must reach the count
    // rounded up to four. emission carries shape space into simulation space.
    void PlaceParticles(const ParticleSystemMainSettings& settings, const ParticleRuntimeState& state,
                        ParticleBuffer& buffer, const EmissionAccumulator& accumulator,
                        const Matrix3x3f& emission, size_t first, bool deriveAxis, uint32_t batchCount);
    // The common last step for the four particles from index: directions blended and normalised,
    // positions jittered, both carried into the buffer; flags are ShapeWriteFlags.
    static void WriteParticles(const Matrix3x3f& emission, const Matrix4x4f& shapeTransform,
                               ParticleBuffer& buffer, size_t index, float px[4], float py[4], float pz[4],
                               float dx[4], float dy[4], float dz[4], XorShiftRandom4& random,
                               float randomDirection, float sphericalDirection, float randomPosition,
                               uint32_t flags);
    // translation x rotation (y x x x z, degrees) x (scale x shape scale).
    Matrix4x4f BuildShapeTransform(const Vector3f& shapeScale) const;

    // The mesh source of the mesh shapes.
    void UpdateMeshSource();
    void AcquireMeshData(const Matrix4x4f& worldToLocal);
    void ReleaseMeshData();
    void BuildTriangleCache();
    void ForgetMesh();
    void UnlinkFromMesh();
    void UpdateMeshColors();
    Mesh* GetCurrentMesh() const { return m_CurrentMesh; }
    const dynamic_array<MeshTriangleRecord>& GetTriangles() const { return m_Triangles; }
    const dynamic_array<ColorRGBA8>& GetMeshColors() const { return m_MeshColors; }
    float GetTotalArea() const { return m_TotalArea; }
    const AABB& GetMeshBounds() const { return m_MeshBounds; }
    bool HoldsMeshData() const { return m_Geometry != nullptr; }
    bool IsMeshShape() const
    {
        return type == kShapeMesh || type == kShapeMeshRenderer || type == kShapeSkinnedMeshRenderer;
    }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t type;
    float angle;
    float length;
    Vector3f boxThickness;
    float radiusThickness;
    float donutRadius;
    Vector3f m_Position;
    Vector3f m_Rotation;
    Vector3f m_Scale;
    int32_t placementMode;
    Reference<MeshTag> m_Mesh;
    Reference<MeshRendererTag> m_MeshRenderer;
    Reference<SkinnedMeshRendererTag> m_SkinnedMeshRenderer;
    int32_t m_MeshMaterialIndex;
    float m_MeshNormalOffset;
    bool m_UseMeshMaterialIndex;
    bool m_UseMeshColors;
    bool alignToDirection;
    float randomDirectionAmount;
    float sphericalDirectionAmount;
    float randomPositionAmount;
    MultiModeParameter radius;
    MultiModeParameter arc;

    XorShiftRandom4 random;
    float radiusPhase = 0, previousRadiusPhase = 0;
    float arcPhase = 0, previousArcPhase = 0;

private:
    template <class TransferFunction>
    void ConvertOlderVersions(TransferFunction& transfer);
    void PlaceMesh(const ParticleRuntimeState& state, ParticleBuffer& buffer, const Matrix3x3f& emission,
                   const Matrix4x4f& shapeTransform, size_t first, uint32_t flags);
    // Appends one record per triangle of a triangle list; false for an index past the vertices.
    void AddTriangles(const MeshGeometry& geometry, const uint16_t* indices, uint32_t triangleCount,
                      uint16_t ordinal);
    void ClearMeshCache();
    // Into [0, sub-mesh count - 1] while a mesh is cached.
    void ClampMeshMaterialIndex();

    float m_TotalArea = 0;
    Mesh* m_CurrentMesh = nullptr;
    AABB m_MeshBounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    MeshGeometry* m_Geometry = nullptr;
    dynamic_array<MeshTriangleRecord> m_Triangles;
    dynamic_array<ColorRGBA8> m_MeshColors;
    SingleObjectLink m_MeshLink;
    ParticleSystem* m_System = nullptr;
    // The step's skin pose: the palette and the weights it reads (type 14 only).
    MeshSkinningData m_Skinning{0, nullptr, nullptr, 0};
    bool m_HasSkinning = false;
    dynamic_array<Matrix4x4f> m_BonePalette;
    dynamic_array<float> m_BlendWeights;
};

template <class TransferFunction>
void ShapeModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(5);
    TransferBase(transfer);
    TRANSFER(type);
    TRANSFER(angle);
    TRANSFER(length);
    TRANSFER(boxThickness);
    TRANSFER(radiusThickness);
    TRANSFER(donutRadius);
    TRANSFER(m_Position);
    TRANSFER(m_Rotation);
    TRANSFER(m_Scale);
    TRANSFER(placementMode);
    TRANSFER(m_Mesh);
    TRANSFER(m_MeshRenderer);
    TRANSFER(m_SkinnedMeshRenderer);
    TRANSFER(m_MeshMaterialIndex);
    TRANSFER(m_MeshNormalOffset);
    TRANSFER(m_UseMeshMaterialIndex);
    TRANSFER(m_UseMeshColors);
    TRANSFER(alignToDirection);
    transfer.Align();
    TRANSFER(randomDirectionAmount);
    TRANSFER(sphericalDirectionAmount);
    TRANSFER(randomPositionAmount);
    if (transfer.IsTypeTreeReading() && transfer.IsVersionSmallerOrEqual(3))
    {
        // Older data kept radius and arc as plain floats.
        float plainRadius = radius.value, plainArc = arc.value;
        transfer.Transfer(plainRadius, "radius");
        transfer.Transfer(plainArc, "arc");
        radius.Reset(plainRadius);
        arc.Reset(plainArc);
    }
    else
    {
        TRANSFER(radius);
        TRANSFER(arc);
    }
    if (transfer.IsTypeTreeReading())
        ConvertOlderVersions(transfer);
}

template <class TransferFunction>
void ShapeModule::ConvertOlderVersions(TransferFunction& transfer)
{
    if (transfer.IsVersionSmallerOrEqual(4))
    {
        if (type == kShapeBox || type == kShapeBoxShell || type == kShapeBoxEdge)
        {
            transfer.Transfer(m_Scale.x, "boxX");
            transfer.Transfer(m_Scale.y, "boxY");
            transfer.Transfer(m_Scale.z, "boxZ");
        }
        else if (IsMeshShape())
        {
            float meshScale = m_Scale.x;
            transfer.Transfer(meshScale, "m_MeshScale");
            m_Scale = Vector3f(meshScale, meshScale, meshScale);
        }
        // Retired surface forms become their volume shapes emitting from the surface only.
        static const int32_t kRetired[][2] = {{1, kShapeSphere},
                                              {3, kShapeHemisphere},
                                              {7, kShapeCone},
                                              {9, kShapeConeVolume},
                                              {11, kShapeCircle}};
        for (const auto& retired : kRetired)
            if (type == retired[0])
            {
                type = retired[1];
                radiusThickness = 0.0f;
                break;
            }
    }
    if (transfer.IsVersionSmallerOrEqual(2))
    {
        bool randomDirection = true;
        transfer.Transfer(randomDirection, "randomDirection");
        if (!transfer.DidReadLastField())
            randomDirection = true;
        randomDirectionAmount = randomDirection ? 1.0f : 0.0f;
    }
}
