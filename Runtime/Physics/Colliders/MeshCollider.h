#pragma once

#include "Runtime/Physics/Colliders/Collider.h"
#include "Runtime/SceneGraph/Messages/ObjectLinkList.h"

class Mesh;

// A collider of a mesh's triangles, or of their hull when convex. Its shape takes the mesh's shared
// collision mesh where it can; a concave mesh cannot be a trigger.
class MeshCollider : public Collider
{
    PLIMO_DECLARE_OBJECT_CLASS(MeshCollider, Collider)
public:
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    MeshCollider(MemLabelIdentifier label, ObjectCreationMode mode);
    ~MeshCollider() override;
    static void InitializeClass();
    void OnWillDestroy() override;
    void PostLoad(PostLoadMode mode) override;

    // A stored skin width outside its range is brought back into it.
    void CheckConsistency() override;
    // Takes the mesh filter's mesh when it has none.
    void ResetToDefaults() override;

    // True on a concave collider is reported and changes nothing.
    void SetIsTrigger(bool trigger) override;

    int32_t GetSharedMeshInstanceID() const { return m_Mesh.GetInstanceID(); }
    void SetSharedMesh(int32_t meshInstanceID);
    bool GetConvex() const { return m_Convex != 0; }
    // Clearing convex on a trigger is reported and changes nothing.
    void SetConvex(bool convex);
    bool GetInflateMesh() const { return m_InflateMesh != 0; }
    void SetInflateMesh(bool inflate);
    float GetSkinWidth() const { return m_SkinWidth; }
    // Clamped to [1e-20, 3.4028233e38].
    void SetSkinWidth(float width);

    // The kit mesh for the current transform: the mesh's shared one with the scale as mesh scale, or one
    // cooked for this collider with the transform baked in (scale then (1, 1, 1)). Null when none can be made.
    void* AcquireKitMesh(Vector3f& scale, bool& usesShared);
    // A transform that is no per-axis positive scale: skewed or mirrored.
    bool NeedsBakedScale();
    // The current shape's kit mesh when it was cooked for this collider.
    void* GetOwnedKitMesh() const;
    bool UsesSharedKitMesh() const { return m_UsesSharedMesh; }
    // "OnDidModifyMesh": the next SetSharedMesh rebuilds.
    void MarkMeshModified() { m_MeshModified = true; }
    void OnMeshDeleted() { ReleaseShape(); }
    void HandleTransformChanged(uint32_t changeMask) override;

protected:
    void CreateShape() override;
    void ApplyScale() override;
    void ReleaseShape() override;

private:
    // False when the collider gets no shape (a concave trigger).
    bool CreateMeshShape(void* kitMesh, const Vector3f& scale);
    void UnlinkDiagnostic();
    bool ActiveAndEnabled() const;

    PPtr<Mesh> m_Mesh;
    bool m_Convex;
    bool m_UsesSharedMesh;
    int32_t m_MeshAtLastCreation;
    SingleObjectLink m_MeshLink;
    bool m_MeshModified;
    bool m_InflateMesh;
    bool m_InflateAtLastCreation;
    float m_SkinWidth;
    float m_SkinWidthAtLastCook;
};
