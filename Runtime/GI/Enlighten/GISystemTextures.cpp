/*
 * Creates the textures that show GI output and debug data. The type selects a row of fixed
 * properties, or the RGB9e5 variant for irradiance where the device can sample it, and the texture
 * is then set up from that row, cleared and uploaded.
 */
#include "Runtime/GI/Enlighten/GISystemTextures.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Textures/Base/GLTextureSettings.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <cstring>

namespace
{
struct GITextureKind
{
    // Follows the size in the texture's name directly, hence the leading space in the table's
    // entries.
    const char* suffix;
    TextureFormat format;
    int32_t colorSpace;
    int32_t usageMode;
    bool pointFiltered;
};

// Usage 2: RGBM-encoded lightmap data.
const GITextureKind kKinds[] = {
    {" Charting", kTexFormatRGBA32, 1, 0, true},
    {" Albedo", kTexFormatRGBA32, 1, 0, true},
    {" Emissive RGBM", kTexFormatRGBA32, 0, 2, true},
    {" Irradiance RGBM", kTexFormatRGBA32, 0, 2, false},
    {" Directionality RGBM", kTexFormatRGBA32, 0, 2, false},
    {" Baked", kTexFormatRGBA32, 1, 2, false},
    {" Baked Dir", kTexFormatRGBA32, 1, 0, false},
    {" Input Workspace", kTexFormatRGBA32, 1, 0, true},
    {"", kTexFormatRGBA32, 1, 0, false},
    {" Baked Albedo", kTexFormatARGB32, 1, 0, true},
    {" Baked Emissive", kTexFormatARGB32, 1, 0, true},
    {" Baked Charting", kTexFormatRGBA32, 1, 0, true},
    {" Baked Texel Validity", kTexFormatRGBA32, 1, 0, true},
};

const int32_t kHiddenFromEverything = 61;

GITextureKind KindOf(int32_t type)
{
    // Irradiance reaches its RGBM row in the table only when the device cannot sample RGB9e5. The
    // two variants differ in usage mode as well as format, 0 here against 2 there, so they must be
    // chosen together.
    if (type == kGITextureIrradiance &&
        IsFormatSampleable(GetGraphicsCaps(), GetGraphicsFormatFromTextureFormat(kTexFormatRGB9e5Float, false),
                           kFormatQueryExact))
        return {" Irradiance RGB9e5", kTexFormatRGB9e5Float, 0, 0, false};
    // Guards the table index below. The unhandled type lies inside the range, so it is tested by
    // name; it is logged too, but still yields a usable RGBA32 texture.
    if (type < 0 || type > kGITextureBakedTexelValidity || type == kGITextureUnhandled)
    {
        LogReport(kLogModeError, 0, "Explicitly handle all the GI texture types in BuildSystemTexture.");
        return kKinds[kGITextureUnhandled];
    }
    // Rows are found by position, so their order must match GITextureType. A new type needs a row
    // at its own index and a higher upper bound in the check above.
    return kKinds[type];
}
} // namespace

Texture2D* BuildSystemTexture(int32_t width, int32_t height, int32_t type)
{
    const GITextureKind kind = KindOf(type);
    // For 256 by 128 and the albedo type this gives "Plimo GI (256x128) Albedo".
    const core::string name = Format("Plimo GI (%dx%d)", width, height) + kind.suffix;
    Texture2D* texture = Texture2D::CreateFromCode(kMemBaseObject);
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(kHiddenFromEverything);
    texture->InitTexture(width, height, kind.format, 0, 1);
    texture->SetName(name.c_str());
    texture->SetUsageMode(kind.usageMode);
    texture->SetWrapMode(kTexWrapClamp);
    texture->SetStoredColorSpaceNoApply(kind.colorSpace);
    // Comes before the clear, so that the zeros are written to pixel data belonging to this
    // texture alone.
    texture->UnshareTextureData();
    if (SharedTextureData* data = texture->GetTextureData())
        std::memset(data->GetData(), 0, data->GetDataSize());
    // Uploads the pixels, so it has to follow the clear.
    texture->Apply(false, false);
    if (kind.pointFiltered)
        texture->SetFilterMode(kTexFilterNearest);
    return texture;
}
