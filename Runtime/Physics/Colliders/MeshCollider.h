#pragma once

#include "Runtime/Physics/Colliders/Collider.h"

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

protected:
    // Cooked collision meshes are not made yet: a mesh collider stays without a shape.
    void CreateShape() override {}
    void ApplyScale() override {}

private:
    PPtr<Mesh> m_Mesh;
    bool m_Convex;
    bool m_InflateMesh;
    float m_SkinWidth;
};
