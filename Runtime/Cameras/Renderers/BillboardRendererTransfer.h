/*
 * Transfers a billboard renderer in two arrangements: as a component, or through a wrapper that
 * supplies the game object reference itself. Both go through TransferOwnFields, so the fields
 * after the owner keep one order.
 */
#pragma once

#include "Runtime/Cameras/Renderers/BillboardRenderer.h"
#include "Runtime/Cameras/Renderers/RendererTransfer.h"

struct BillboardAssetReference : RendererReference
{
    // Names the referenced type, as m_Billboard itself is a bare instance ID.
    static const char* GetTypeString() { return "PPtr<BillboardAsset>"; }
};

template <class TransferFunction>
void BillboardRenderer::Transfer(TransferFunction& transfer)
{
    // Goes straight to Component, because the Renderer's fields come in through TransferOwnFields.
    Component::Transfer(transfer);
    TransferOwnFields(transfer);
}

template <class TransferFunction>
void BillboardRenderer::TransferOwnFields(TransferFunction& transfer)
{
    Renderer::TransferOwnFields(transfer);
    renderer_transfer::TransferID<BillboardAssetReference>(m_Billboard, "m_Billboard", 0, transfer);
}

// A billboard renderer as the tools write it: the owner is a reference into the file being written.
struct StoredBillboardRenderer
{
    DECLARE_SERIALIZE_TYPE("BillboardRenderer")

    explicit StoredBillboardRenderer(BillboardRenderer& r) : renderer(r) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GameObject, "m_GameObject", kMetaHideInEditor | kMetaStrongReference);
        renderer.TransferOwnFields(transfer);
    }

    GameObjectReference m_GameObject{{0}};
    // Held by reference: the renderer must outlive this wrapper.
    BillboardRenderer& renderer;
};
