#include "Runtime/Textures/Base/TextureWithOwnedData.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

TextureWithOwnedData::TextureWithOwnedData(MemLabelIdentifier label, ObjectCreationMode mode)
    : Texture(label, mode), m_Data(kMemTexture)
{
}

TextureWithOwnedData::~TextureWithOwnedData() = default;

void TextureWithOwnedData::OnWillDestroy()
{
    DeleteDeviceTexture();
    Texture::OnWillDestroy();
}

void TextureWithOwnedData::ResetDefaults()
{
    Texture::ResetDefaults();
    m_TextureSettings.Reset();
}

void TextureWithOwnedData::PostLoad(PostLoadMode mode)
{
    Texture::PostLoad(mode);
    // A default or cloned object without pixels has nothing to send yet.
    if ((mode & ~4) == 0 && m_Data.empty())
        return;
    UploadOwnedData();
}

void TextureWithOwnedData::DeleteDeviceTexture()
{
    if (!m_IsUploaded)
        return;
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->DeleteTexture(m_TexID);
    m_IsUploaded = false;
}

bool TextureWithOwnedData::IsReloadable() const
{
    return !m_Data.empty() || IsAvailableOnDisk();
}

void TextureWithOwnedData::UnloadFromDevice(bool force)
{
    if (m_IsUnreloadable && !force)
        return;
    DeleteDeviceTexture();
}

void TextureWithOwnedData::ReloadToDevice()
{
    if (!m_IsUnreloadable)
        UploadOwnedData();
}
