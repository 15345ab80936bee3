#pragma once

#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"

class BillboardAsset;

// A renderer that stands for its game object as a billboard: the last level of a level-of-detail tree,
// whose tree renderers draw the asset in its place. It keeps the renderer's stored settings (shadows,
// probes) for them; the billboard's material is its asset's, so it fills no render nodes of its own.
//
// Stored form: the renderer's fields, then m_Billboard (PPtr<BillboardAsset>).
class BillboardRenderer : public Renderer
{
    PLIMO_DECLARE_OBJECT_CLASS(BillboardRenderer, Renderer)
public:
    BillboardRenderer(MemLabelIdentifier label, ObjectCreationMode mode);

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // The renderer's and the billboard's fields after the component's, for the tools that write them.
    template <class TransferFunction>
    void TransferOwnFields(TransferFunction& transfer);

    void PostLoad(PostLoadMode mode) override;
    void ResetDefaults() override;
    int GetMaterialCount() const override { return 0; }

    int32_t GetBillboardInstanceID() const { return m_Billboard; }
    // The asset, null when the reference does not resolve.
    BillboardAsset* GetBillboard() const;
    // The local box follows the asset's.
    void SetBillboard(int32_t assetInstanceID);

private:
    void UpdateLocalBounds();

    int32_t m_Billboard = 0;
};
