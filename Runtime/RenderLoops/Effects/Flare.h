#pragma once

#include "Runtime/RenderLoops/Effects/LensFlareRegistry.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

// The lens-flare asset lights refer to: a texture of images in one of six layouts and the elements
// drawn from it.
class Flare : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(Flare, NamedObject)
public:
    DECLARE_SERIALIZE_TYPE("Flare")
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    // Defined in FlareTransfer.h.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    Flare(MemLabelIdentifier label, ObjectCreationMode mode);

    // What the flare renderer reads, with the texture reference resolved now (null when it names none).
    const FlareAsset& GetDrawingData() const;

    int32_t GetTextureInstanceID() const { return m_FlareTexture.GetInstanceID(); }
    void SetTextureInstanceID(int32_t instanceID) { m_FlareTexture = PPtr<Texture>(instanceID); }
    FlareAsset& GetData() { return m_Data; }

private:
    PPtr<Texture> m_FlareTexture;
    mutable FlareAsset m_Data;
};
