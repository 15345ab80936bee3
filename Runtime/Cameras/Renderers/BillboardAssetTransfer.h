#pragma once

// The stored form of billboard assets, for every transfer that reads or writes them (the data writer's
// among them).

#include "Runtime/Cameras/Renderers/BillboardAsset.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

template <class TransferFunction>
void BillboardAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    BillboardRenderData& data = *m_Data;
    transfer.Transfer(data.width, "width");
    transfer.Transfer(data.height, "height");
    transfer.Transfer(data.bottom, "bottom");
    transfer.Transfer(data.imageTexCoords, "imageTexCoords");
    transfer.Transfer(data.vertices, "vertices");
    transfer.Transfer(data.indices, "indices");
    transfer.Align();
    transfer.Transfer(m_Material, "material");
}
