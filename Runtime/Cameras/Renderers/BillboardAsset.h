#pragma once

#include "Runtime/Cameras/Renderers/BillboardRenderData.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

class Material;

// A billboard: the 2-D shape, the image rectangle of each view angle and the material that holds the
// images. What it draws lives in a shared render data block, which render nodes keep while the asset
// changes or goes away.
//
// Stored form, after the name:
//   width, height, bottom     float          size, and the image's bottom edge above the origin
//   imageTexCoords            Vector4f[]     one rectangle per view angle
//   vertices                  Vector2f[]     the shape, in 0..1 of the width and height
//   indices                   UInt16[]       a triangle list over the vertices
//   material                  PPtr<Material>
class BillboardAsset : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(BillboardAsset, NamedObject)
public:
    DECLARE_SERIALIZE_TYPE("BillboardAsset")
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    // Defined in BillboardAssetTransfer.h.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    BillboardAsset(MemLabelIdentifier label, ObjectCreationMode mode);
    ~BillboardAsset() override;

    // A node drawing the old data keeps it: new data gets a block of its own.
    void PostLoad(PostLoadMode mode) override;

    BillboardRenderData& GetRenderData() const { return *m_Data; }
    int32_t GetMaterialInstanceID() const { return m_Material.GetInstanceID(); }
    void SetMaterialInstanceID(int32_t id) { m_Material = PPtr<Material>(id); }
    // The shape and images replaced; the shared block is made anew.
    void SetShape(float width, float height, float bottom, const Vector4f* images, size_t imageCount,
                  const Vector2f* vertices, size_t vertexCount, const uint16_t* indices, size_t indexCount);

private:
    // Indices past the vertices, and shapes without triangles, draw nothing.
    void Validate();

    BillboardRenderData* m_Data;
    PPtr<Material> m_Material;
};

// The asset's render data with one more reference, which the caller releases.
BillboardRenderData* BillboardAssetAcquireData(const BillboardAsset& asset);
// Box of the upright image: centre (0, height / 2 + bottom, 0), extent (width / 2, height / 2, width / 2).
AABB BillboardAssetLocalBounds(const BillboardAsset& asset);
