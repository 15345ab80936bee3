/*
 * Ties a renderer to a billboard asset by instance ID and takes its local box from that asset. The
 * box is read when the asset is set and after loading, not each time the asset changes.
 */
#include "Runtime/Cameras/Renderers/BillboardRenderer.h"

#include "Runtime/Cameras/Renderers/BillboardAsset.h"
#include "Runtime/Cameras/Renderers/BillboardRendererTransfer.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(BillboardRenderer, 227);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(BillboardRenderer)

BillboardRenderer::BillboardRenderer(MemLabelIdentifier label, ObjectCreationMode mode) : Renderer(label, mode)
{
}

void BillboardRenderer::ResetDefaults()
{
    Super::ResetDefaults();
    // Follows the base reset so that the count ends at zero whatever that reset set.
    SetMaterialCount(0);
}

BillboardAsset* BillboardRenderer::GetBillboard() const
{
    return m_Billboard != 0 ? ObjectCast<BillboardAsset>(Object::IDToPointer(m_Billboard)) : nullptr;
}

void BillboardRenderer::SetBillboard(int32_t assetInstanceID)
{
    m_Billboard = assetInstanceID;
    UpdateLocalBounds();
}

void BillboardRenderer::UpdateLocalBounds()
{
    const BillboardAsset* asset = GetBillboard();
    // An unresolved asset gives an empty box at the origin, so the previous asset's box doesn't
    // linger.
    SetLocalAABB(asset != nullptr ? BillboardAssetLocalBounds(*asset) : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
    MarkBoundsDirty();
}

void BillboardRenderer::PostLoad(PostLoadMode mode)
{
    // Done first, so the base class's PostLoad already finds the asset's box in place.
    UpdateLocalBounds();
    Super::PostLoad(mode);
}
