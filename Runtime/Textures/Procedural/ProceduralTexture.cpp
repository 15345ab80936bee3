/*
 * Keeps one texture output of a procedural material on the graphics device, filled from baked
 * bytes, from pixels the kit generated or from a one-pixel placeholder. The upload state in
 * m_OutputInfo tells which source was used last, and the uploaded flag tells whether there is a
 * device texture to delete. PostLoad picks the first content, UploadGenerated replaces it when
 * results arrive, and ReloadToDevice brings baked content back. Pixel reads on the CPU go through
 * the baked bytes, not the device, and UploadGenerated refills those bytes for readable materials.
 */
#include "Runtime/Textures/Procedural/ProceduralTexture.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Textures/Base/TextureIDRegistry.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralObjects.h"
#include "Runtime/Textures/Procedural/ProceduralTransfer.h"
#include "Runtime/Textures/Texture2D/TextureUpload.h"

#include <algorithm>
#include <cstring>

PLIMO_REGISTER_CLASS(ProceduralTexture, 162);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(ProceduralTexture)

namespace
{

// The kit describes sizes in 16 bits; stored sizes beyond are damaged data.
bool IsProceduralSize(int32_t width, int32_t height)
{
    return width > 0 && height > 0 && width <= 0xFFFF && height <= 0xFFFF;
}

// Unless the active color space is 1, the stored value is ignored and 0 goes to the device. Upload
// and sampler settings both go through here, so the two agree.
int32_t UploadColorSpace(int32_t colorSpace)
{
    return GetActiveColorSpace() == 1 ? colorSpace : 0;
}
} // namespace

TextureFormat GetProceduralOutputTextureFormat(int32_t format)
{
    switch (format)
    {
    case kProceduralOutputRAW:
    case kProceduralOutputRAWNoAlpha:
        return kTexFormatRGBA32;
    case kProceduralOutputCompressedNoAlpha:
        return kTexFormatPVRTC_RGB4;
    // A value outside the listed cases also ends here and gets the format with alpha.
    default:
        return kTexFormatPVRTC_RGBA4;
    }
}

bool GetTextureFormatOfKitFormat(uint32_t kitFormat, TextureFormat& format)
{
    switch (kitFormat)
    {
    case kSubstancePixelRGBA:
        format = kTexFormatRGBA32;
        return true;
    case kSubstancePixelDXT1:
        format = kTexFormatDXT1;
        return true;
    case kSubstancePixelPVRTC4:
        format = kTexFormatPVRTC_RGBA4;
        return true;
    case kSubstancePixelETC:
        format = kTexFormatETC_RGB4;
        return true;
    case kSubstancePixelDXT5:
        format = kTexFormatDXT5;
        return true;
    default:
        // The format is set even on failure, so a caller that only reports the false result, as
        // UploadGenerated does, goes on with RGBA32.
        format = kTexFormatRGBA32;
        return false;
    }
}

// Not an exact inverse of GetTextureFormatOfKitFormat: both PVRTC formats become the one kit
// format, which maps back to the RGBA variant, so PVRTC_RGB4 returns as PVRTC_RGBA4. Formats
// without a case, ARGB32 among them, become plain RGBA.
uint32_t GetKitFormatOfTextureFormat(int32_t format)
{
    switch (format)
    {
    case kTexFormatDXT1:
        return kSubstancePixelDXT1;
    case kTexFormatDXT5:
        return kSubstancePixelDXT5;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        return kSubstancePixelPVRTC4;
    case kTexFormatETC_RGB4:
        return kSubstancePixelETC;
    default:
        return kSubstancePixelRGBA;
    }
}

ProceduralTexture::ProceduralTexture(MemLabelIdentifier label, ObjectCreationMode mode)
    : Texture(label, mode), m_BakedData(kMemTexture)
{
}

ProceduralTexture::~ProceduralTexture() = default;


void ProceduralTexture::SetSubstanceMaterial(ProceduralMaterial* material)
{
    m_SubstanceMaterial = material;
}

// Looks the owner up by its instance ID on each call and checks its class, so callers must be
// ready for null.
ProceduralMaterial* ProceduralTexture::GetOwner() const
{
    Object* owner = Object::IDToPointer(m_Owner);
    if (owner == nullptr || !owner->IsDerivedFrom(ProceduralMaterial::GetClassTypeRecord()))
        return nullptr;
    return static_cast<ProceduralMaterial*>(owner);
}

// Derives the output info from the stored fields. A second run changes nothing, since usage mode 3
// becomes 4 and 4 stays 4, so PostLoad can call it again at its end.
void ProceduralTexture::PostLoadThreaded()
{
    m_OutputInfo.textureFormat = GetProceduralOutputTextureFormat(m_OutputInfo.format);
    if (m_UsageMode == kProceduralUsageNormalXInAlpha)
        m_UsageMode = kProceduralUsageNormalPlain;
    m_OutputInfo.usageMode = m_UsageMode;
}

void ProceduralTexture::PostLoad(PostLoadMode mode)
{
    Texture::PostLoad(mode);
    m_OutputInfo.texture = GetInstanceID();
    if ((mode & 0x2) == 0)
    {
        // Resolving loads the material when it is not in memory yet.
        ProceduralMaterial* material = m_SubstanceMaterial;
        // An owner that is already set is kept; the material reference only fills an empty one.
        if (material != nullptr && m_Owner == 0)
            m_Owner = material->GetInstanceID();
    }
    // Baked bytes replace an empty slot or a placeholder, while baked or generated content stays
    // as it is. After a baked upload the bytes are empty but the width remains, so another
    // PostLoad finds the baked state and uploads nothing.
    const int32_t state = m_OutputInfo.uploadState;
    if (m_BakedParameters.width != 0)
    {
        if (!m_BakedData.empty() && (state == kProceduralUploadNone || state == kProceduralUploadPlaceholder))
            UploadBakedData();
        else if (m_BakedData.empty() && state == kProceduralUploadNone)
            UploadPlaceholder();
    }
    else if (state == kProceduralUploadNone)
    {
        UploadPlaceholder();
    }
    PostLoadThreaded();
}

// Returns at once when nothing is uploaded, so upload paths call it without checking first. The
// texture ID is kept, and the next upload fills the same ID again.
void ProceduralTexture::UnloadFromDevice(bool)
{
    if ((m_OutputInfo.flags & kSubstanceOutputUploaded) == 0)
        return;
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->DeleteTexture(m_TexID);
    m_OutputInfo.flags &= ~kSubstanceOutputUploaded;
    m_OutputInfo.uploadState = kProceduralUploadNone;
}

void ProceduralTexture::OnWillDestroy()
{
    UnloadFromDevice(true);
    Texture::OnWillDestroy();
}

void ProceduralTexture::ApplySettingsAfterUpload(bool mipmaps)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    m_TextureSettings.Apply(*device, m_TexID, kTexDim2D, mipmaps, UploadColorSpace(m_ColorSpace),
                            GetShadowSamplingMode(), false);
}

void ProceduralTexture::UploadPlaceholder()
{
    UnloadFromDevice(true);
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    // Opaque blue in the linear ARGB layout.
    static const uint8_t kPlaceholder[4] = {0xFF, 0x00, 0x00, 0xFF};
    device->UploadTexture2D(m_TexID, kTexDim2D, kPlaceholder, 4, 1, 1,
                            GetGraphicsFormatFromTextureFormat(kTexFormatARGB32, false), 1, 0, m_UsageMode, 0);
    TextureIDRegistry::Add(m_TexID, this);
    // Reached only with a device, so the flag is not set for a texture that was never created.
    m_OutputInfo.flags |= kSubstanceOutputUploaded;
    m_OutputInfo.uploadState = kProceduralUploadPlaceholder;
    if (GfxDevice* settingsDevice = GetUncheckedGfxDevice())
        m_TextureSettings.Apply(*settingsDevice, m_TexID, kTexDim2D, false, 0, GetShadowSamplingMode(), false);
}

// Sets the uploaded flag but leaves the upload state to the caller, which knows whether the pixels
// are baked or generated. Without a device it does nothing.
void ProceduralTexture::UploadPixels(const uint8_t* data, int32_t width, int32_t height, int32_t mipCount,
                                     TextureFormat format)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    UploadTexture2DImage(*device, m_TexID, data, width, height, format, mipCount, 0, m_UsageMode,
                         UploadColorSpace(m_ColorSpace), GetMasterTextureLimit());
    TextureIDRegistry::Add(m_TexID, this);
    m_OutputInfo.flags |= kSubstanceOutputUploaded;
}

void ProceduralTexture::UploadBakedData()
{
    UnloadFromDevice(true);
    const TextureParameters& baked = m_BakedParameters;
    if (!IsProceduralSize(baked.width, baked.height))
    {
        UploadPlaceholder();
        return;
    }
    m_TexelSizeX = 1.0f / static_cast<float>(baked.width);
    m_TexelSizeY = 1.0f / static_cast<float>(baked.height);
    // The stored parameters are untrusted: the chain they describe must lie inside the bytes.
    const TextureFormat format = static_cast<TextureFormat>(baked.textureFormat);
    // A level count below 1 is read as one level, and a count above 32 is refused through the -1
    // below. For example, a 4 by 4 RGBA32 image with three levels needs 64 + 16 + 4 = 84 bytes;
    // with 83 stored, the error is logged and the placeholder is shown.
    const int32_t mips = baked.mipLevels < 1 ? 1 : baked.mipLevels;
    const int64_t needed = mips <= 32
                               ? ComputeMipChainSize(baked.width, baked.height, format, mips)
                               : -1;
    if (needed <= 0 || static_cast<uint64_t>(needed) > m_BakedData.size())
    {
        LogReport(kLogModeError, GetInstanceID(), "Baked data of procedural texture %s does not match its size",
                  GetName());
        UploadPlaceholder();
        return;
    }
    UploadPixels(m_BakedData.data(), baked.width, baked.height, mips, format);
    m_OutputInfo.uploadState = kProceduralUploadBaked;
    ApplySettingsAfterUpload(baked.mipLevels != 1);
    m_TextureParameters = m_BakedParameters;
    // The CPU copy is given up once uploaded, so CopyPixels32 fails until generated pixels refill
    // it. The baked parameters stay, which is how ReloadToDevice knows that there are bytes to
    // read again.
    m_BakedData.resize_uninitialized(0);
}

void ProceduralTexture::UploadGenerated(const GeneratedOutput& output)
{
    const int32_t width = output.desc.width;
    const int32_t height = output.desc.height;
    const int32_t fullChain = CalculateMipMapCount3D(width, height, 1);
    // A count of 0 asks for the full chain, and larger counts are cut to it. At 256 by 256 the
    // full chain is 9 levels, so 0 and 12 both give 9, while 1 stays 1.
    const int32_t mipCount = output.desc.mipmapCount == 0 ? fullChain : std::min<int32_t>(output.desc.mipmapCount, fullChain);
    TextureFormat format;
    if (!GetTextureFormatOfKitFormat(output.desc.pixelFormat, format))
        LogReport(kLogModeError, GetInstanceID(),
                  "Substance output format %d is not supposed to be generated by the Substance engine",
                  output.desc.pixelFormat);
    const TextureParameters generated = {width, height, mipCount, format};
    // With the same size, level count and format as the last generated result, the device texture
    // is kept and overwritten in place. The first result always drops what was there, even a baked
    // texture with equal parameters.
    if (!m_HasGeneratedContent || !(generated == m_TextureParameters))
        UnloadFromDevice(true);
    if (width > 0 && height > 0 && output.pixels != nullptr)
    {
        m_TexelSizeX = 1.0f / static_cast<float>(width);
        m_TexelSizeY = 1.0f / static_cast<float>(height);
        UploadPixels(output.pixels, width, height, mipCount, format);
    }
    m_TextureParameters = generated;
    m_HasGeneratedContent = width != 0;
    ProceduralMaterial* owner = GetOwner();
    // Keeps the bytes that CopyPixels32 and ExtractImage read later. Only the full-size level is
    // stored, at four bytes per pixel: 256 by 256 takes 262,144 bytes.
    if (owner != nullptr && format == kTexFormatRGBA32 && owner->HasFlag(kProceduralReadable) &&
        output.pixels != nullptr)
    {
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        m_BakedData.assign(output.pixels, output.pixels + bytes);
        m_BakedParameters = generated;
    }
    // CreateFrom sets this flag on a replacement texture. The material is switched over only when
    // a generated result comes in, so until then it stays bound to the old texture rather than to
    // a placeholder.
    if ((m_OutputInfo.flags & kSubstanceOutputRebindOwner) != 0)
        RebindInMaterial();
    ApplySettingsAfterUpload(mipCount != 1);
    m_OutputInfo.uploadState = kProceduralUploadGenerated;
}

void ProceduralTexture::RebindInMaterial()
{
    ProceduralMaterial* owner = GetOwner();
    if (owner != nullptr)
    {
        owner->BuildProperties();
        owner->UnshareMaterialData();
        // Names first: setting a texture may change the map being walked.
        dynamic_array<int32_t> names(kMemTempAlloc);
        for (const auto& [name, env] : owner->GetSavedProperties().m_TexEnvs)
        {
            // Slots are matched by the texture ID that CreateFrom saved from the old texture, so
            // every slot that showed it changes and slots with other textures stay.
            Object* bound = owner->GetTexture(name);
            if (bound != nullptr && bound->IsDerivedFrom(Texture::GetClassTypeRecord()) &&
                static_cast<Texture*>(bound)->GetTextureID() == m_ReplacedTextureID)
                names.push_back(name);
        }
        for (int32_t name : names)
            owner->SetTexture(name, this);
    }
    // Cleared even when no owner was found, so the rebind is tried once and not with every result.
    m_OutputInfo.flags &= ~kSubstanceOutputRebindOwner;
}

// Restores baked content only. A texture without baked parameters has nothing to restore from and
// is left alone; one whose bytes were emptied after upload is read again from storage, which works
// only for persistent objects.
void ProceduralTexture::ReloadToDevice()
{
    if (m_BakedParameters.width == 0)
        return;
    if (!m_BakedData.empty())
    {
        UploadBakedData();
        return;
    }
    if (PersistentManager* manager = GetPersistentManagerPtr(); manager != nullptr && IsPersistent())
        manager->RereadObject(*this);
}

// The destination must hold width * height * 4 bytes of the baked size, with no padding between
// rows. A wrong output format or an owner that is missing or not readable logs a warning, while
// missing or too few bytes return false silently. All checks come before the first write, and
// ExtractImage relies on that when it passes null.
bool ProceduralTexture::CopyPixels32(uint8_t* destination) const
{
    ProceduralMaterial* owner = GetOwner();
    const char* ownerName = owner != nullptr ? owner->GetName() : "";
    if (m_OutputInfo.format != kProceduralOutputRAW)
    {
        LogReport(kLogModeWarning, GetInstanceID(),
                  "Substance %s should be set to RAW in order to use GetPixels32 on its texture outputs.",
                  ownerName);
        return false;
    }
    if (owner == nullptr || !owner->HasFlag(kProceduralReadable))
    {
        LogReport(kLogModeWarning, GetInstanceID(),
                  "The isReadable property of Substance %s should be set to true in order to use GetPixels32 "
                  "on its texture outputs.",
                  ownerName);
        return false;
    }
    const TextureFormat format = static_cast<TextureFormat>(m_BakedParameters.textureFormat);
    if (m_BakedData.empty() || (format != kTexFormatRGBA32 && format != kTexFormatARGB32))
        return false;
    const int32_t width = m_BakedParameters.width;
    const int32_t height = m_BakedParameters.height;
    if (!IsProceduralSize(width, height) ||
        static_cast<uint64_t>(ComputeTextureSize(width, height, format)) > m_BakedData.size())
        return false;
    const ImageReference source(width, height, GetRowBytesFromWidthAndFormat(width, format), format,
                                const_cast<uint8_t*>(m_BakedData.data()));
    ImageReference target(width, height, width * 4, kTexFormatRGBA32, destination);
    // The blit also converts, so baked ARGB32 bytes come out in RGBA order.
    BlitImageWithOptions(target, source, kBlitModeCopy);
    return true;
}

// Fills the destination directly when it is RGBA32 of the baked size, otherwise by way of a
// temporary image. With baked pixels of 256 by 256 and a destination of 128 by 128, the temporary
// gets the full size and the last blit fits it to the destination using blitMode.
bool ProceduralTexture::ExtractImage(ImageReference& destination, int32_t blitMode) const
{
    const int32_t width = m_BakedParameters.width;
    const int32_t height = m_BakedParameters.height;
    // The direct fill writes the baked size: a destination of another size goes through a copy.
    const bool direct = destination.format == kTexFormatRGBA32 && destination.width == width &&
                        destination.height == height;
    // A copy is made only of a size the baked bytes can fill; stored sizes are untrusted.
    const bool fillable = IsProceduralSize(width, height) &&
                          static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 <= m_BakedData.size();
    Image temporary;
    uint8_t* pixels = destination.data;
    if (!direct && fillable)
    {
        temporary.ReformatImage(width, height, kTexFormatRGBA32);
        pixels = temporary.data;
    }
    if (pixels == nullptr)
        return false;
    if ((!direct && !fillable) || !CopyPixels32(pixels))
    {
        // Called only for the warnings it logs. The size test that made fillable false also makes
        // CopyPixels32 return before it writes through the null pointer, so the two tests must be
        // changed together.
        if (!direct && !fillable)
            CopyPixels32(nullptr);
        LogReport(kLogModeError, GetInstanceID(), "Texture data not accessible.");
        return false;
    }
    if (!direct)
        BlitImageWithOptions(destination, temporary, blitMode);
    return true;
}

// Makes a texture that will take the place of the old one in the material; the old texture is only
// read. Returns null when the object cannot be created.
ProceduralTexture* ProceduralTexture::CreateFrom(ProceduralTexture& old, ProceduralMaterial& material)
{
    auto* texture =
        static_cast<ProceduralTexture*>(Object::CreateObjectOfType(GetClassTypeRecord(), 0, kMemBaseObject));
    if (texture == nullptr)
        return nullptr;
    texture->ResetDefaults();
    // Must run before the output info is replaced: it uploads the new texture's own placeholder,
    // and the resulting state and uploaded flag are carried into the copied info below.
    texture->PostLoad(kPostLoadCloned);
    texture->m_SubstanceMaterial = &material;
    texture->m_Owner = material.GetInstanceID();
    SubstanceOutputInfo info = old.m_OutputInfo;
    info.usageMode = old.m_UsageMode;
    info.present = old.HasVisibleContent();
    info.texture = texture->GetInstanceID();
    info.flags = (info.flags | kSubstanceOutputRebindOwner) & ~0x8;
    // The device state is the new texture's own.
    info.uploadState = texture->m_OutputInfo.uploadState;
    info.flags = (info.flags & ~kSubstanceOutputUploaded) | (texture->m_OutputInfo.flags & kSubstanceOutputUploaded);
    texture->m_OutputInfo = info;
    // RebindInMaterial searches the material's slots for this ID once the first generated result
    // arrives.
    texture->m_ReplacedTextureID = old.GetTextureID();
    texture->SetName(old.GetName());
    texture->SetUsageMode(old.GetUsageMode());
    texture->SetStoredColorSpaceNoApply(old.GetStoredColorSpace());
    return texture;
}
