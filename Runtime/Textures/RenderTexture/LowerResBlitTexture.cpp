#include "Runtime/Textures/RenderTexture/LowerResBlitTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIdMap.h"

PLIMO_REGISTER_CLASS(LowerResBlitTexture, 1480428607);

LowerResBlitTexture::LowerResBlitTexture(MemLabelIdentifier label, ObjectCreationMode mode) : Texture(label, mode)
{
}

LowerResBlitTexture::~LowerResBlitTexture() = default;

LowerResBlitTexture* LowerResBlitTexture::CreateForScreen()
{
    auto* texture = static_cast<LowerResBlitTexture*>(
        Object::CreateObjectOfType(GetClassTypeRecord(), 0, kMemTexture));
    if (texture == nullptr)
        return nullptr;
    texture->ResetDefaults();
    texture->PostLoad(kPostLoadCloned);
    texture->SetHideFlags(61);
    return texture;
}

void LowerResBlitTexture::OnWillDestroy()
{
    // The device texture belongs to the screen manager; only the handle's entry goes, through the device
    // when there is one, which frees the record it keeps under the handle.
    if (m_TexID != 0)
    {
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->UnregisterNativeTexture(m_TexID);
        TextureIdMap::Unregister(m_TexID);
    }
    Super::OnWillDestroy();
}
