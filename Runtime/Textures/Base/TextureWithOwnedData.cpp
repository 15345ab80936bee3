/*
 * Uploads, unloads and reloads a texture whose pixels live in m_Data, leaving the device call
 * itself to the subclass's UploadOwnedData. Streamed or on-disk data is tried first, and the owned
 * bytes are sent only when that path declines. m_IsUploaded guards deletion, so repeated unloads
 * are harmless.
 */
#include "Runtime/Textures/Base/TextureWithOwnedData.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Images/TextureFormat.h"

TextureWithOwnedData::TextureWithOwnedData(MemLabelIdentifier label, ObjectCreationMode mode)
    : Texture(label, mode), m_Data(kMemTexture)
{
}

TextureWithOwnedData::~TextureWithOwnedData() = default;

void TextureWithOwnedData::OnWillDestroy()
{
    // Must come first, while m_TexID still names the device texture.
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
    if (!UploadStreamedData())
        UploadOwnedData();
}

void TextureWithOwnedData::DeleteDeviceTexture()
{
    if (!m_IsUploaded)
        return;
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->DeleteTexture(m_TexID);
    // Cleared even when no device exists any more; m_TexID keeps its value.
    m_IsUploaded = false;
}

bool TextureWithOwnedData::IsReloadable() const
{
    return !m_Data.empty() || IsAvailableOnDisk();
}

void TextureWithOwnedData::UnloadFromDevice(bool force)
{
    // Force overrides the flag here but not in ReloadToDevice, so such a texture does not come
    // back through that call.
    if (m_IsUnreloadable && !force)
        return;
    DeleteDeviceTexture();
}

void TextureWithOwnedData::ReloadToDevice()
{
    if (m_IsUnreloadable)
        return;
    if (!ReloadFromDisk(m_Data.empty() ? nullptr : m_Data.data(), m_IsReadable))
        UploadOwnedData();
}

void TextureWithOwnedData::BlitFirstImage(int32_t width, int32_t height, TextureFormat format,
                                          ImageReference& destination, int32_t blitMode) const
{
    const ImageReference source(width, height, GetRowBytesFromWidthAndFormat(width, format), format,
                                const_cast<uint8_t*>(m_Data.data()));
    ImageReference::BlitImage(source, destination, blitMode);
}
