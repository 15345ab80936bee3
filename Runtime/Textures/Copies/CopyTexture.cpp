/*
 * Copies texture contents at four levels of detail: a whole texture, one element with its mips,
 * one mip of one element, or a rectangle inside a mip. Each variant checks its arguments first,
 * then mirrors the copy in CPU memory when both textures have readable pixels, and finally issues
 * the copy on the graphics device. The CPU step keeps readable pixels in line with the GPU
 * contents, and it is skipped when either side has none. A failed check logs an error and returns
 * false. The element variant calls the single-mip variant once per level, and the finer variants
 * share one validation function.
 */
#include "Runtime/Textures/Copies/CopyTexture.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Images/ImageReference.h"
#include "Runtime/Images/SharedTextureData.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Textures/Volume/Texture2DArray.h"
#include "Runtime/Textures/Volume/Texture3D.h"

#include <algorithm>
#include <cstring>

namespace
{
// A checked downcast that accepts null, so callers can test one kind after another without
// separate null checks.
template <class T>
T* As(Texture* texture)
{
    return texture != nullptr && texture->Is<T>() ? static_cast<T*>(texture) : nullptr;
}

// Points at level 0 of the element, so callers add the mip offset themselves. The format has
// meaning only when data is not null.
struct ElementData
{
    uint8_t* data = nullptr;
    TextureFormat format = kTexFormatNone;
};

// The CPU pixels of one element, made unique to the texture first; null without readable data.
ElementData GetTextureElementData(Texture* texture, int element)
{
    // Stays empty for texture kinds not handled below, which makes the callers skip the CPU step
    // and copy on the device alone.
    ElementData result;
    if (Texture2D* t2d = As<Texture2D>(texture))
    {
        if (t2d->GetTextureData() == nullptr)
            return result;
        // Unsharing comes before the pointer is taken, so a write through it does not reach other
        // holders of the same data. The data object is fetched again afterwards because unsharing
        // may replace it.
        t2d->UnshareTextureData();
        SharedTextureData* data = t2d->GetTextureData();
        // Elements lie one after another, each a full image with its mips: element 2 starts at
        // twice the image size. The cast makes the multiplication 64-bit, so large textures do not
        // overflow an int.
        result.data = data->GetData() + static_cast<int64_t>(element) * data->GetImageSize();
        result.format = data->GetFormat();
    }
    else if (Texture2DArray* array = As<Texture2DArray>(texture))
    {
        if (array->GetPixelData() == nullptr)
            return result;
        result.data = array->GetPixelData() + static_cast<uint64_t>(element) * array->GetBytesPerSlice();
        result.format = array->GetTextureFormat();
    }
    else if (Texture3D* volume = As<Texture3D>(texture))
    {
        result.data = volume->GetPixelData();
        result.format = volume->GetTextureFormat();
    }
    return result;
}

// The whole CPU block of a texture as the whole-texture copy mirrors it: the first image of a 2D texture
// or cubemap, all of an array or a volume.
bool GetWholeData(Texture* texture, uint8_t** data, int64_t* size)
{
    if (Texture2D* t2d = As<Texture2D>(texture))
    {
        if (t2d->GetTextureData() == nullptr)
            return false;
        t2d->UnshareTextureData();
        *data = t2d->GetTextureData()->GetData();
        *size = t2d->GetTextureData()->GetImageSize();
        // The size may be set even when the pointer is null, so the outputs should be used only
        // after a true result.
        return *data != nullptr;
    }
    if (Texture2DArray* array = As<Texture2DArray>(texture))
    {
        *data = array->GetPixelData();
        *size = static_cast<int64_t>(array->GetDataSize());
        return *data != nullptr;
    }
    if (Texture3D* volume = As<Texture3D>(texture))
    {
        *data = volume->GetPixelData();
        *size = static_cast<int64_t>(volume->GetDataSize());
        return *data != nullptr;
    }
    // Other kinds have no CPU block that this copy knows how to mirror.
    return false;
}

// Tells whether both textures store their CPU pixels through the same class, which is needed
// before their blocks can be copied byte for byte. Two textures of any other kind give false, and
// the whole-texture copy then runs on the device alone.
bool SameKind(Texture* a, Texture* b)
{
    if (As<Texture2D>(a) != nullptr && As<Texture2D>(b) != nullptr)
        return true;
    if (As<Texture2DArray>(a) != nullptr && As<Texture2DArray>(b) != nullptr)
        return true;
    return As<Texture3D>(a) != nullptr && As<Texture3D>(b) != nullptr;
}

// Halves the side once per level and stops at 1: a side of 5 is 2 at mip 1, and a side of 1 stays
// 1 at mip 3. The mip has to be non-negative, which the callers check beforehand.
int MipSide(int side, int mip)
{
    return std::max(side >> mip, 1);
}
} // namespace

// The source is tested first, so two null arguments report the source. The log entries carry id 0,
// as there may be no texture to attach them to.
bool CheckCopyTextureArguments(const Texture* source, const Texture* destination)
{
    if (source == nullptr)
    {
        LogReport(kLogModeError, 0, "Graphics.CopyTexture called with null source texture");
        return false;
    }
    if (destination == nullptr)
    {
        LogReport(kLogModeError, 0, "Graphics.CopyTexture called with null destination texture");
        return false;
    }
    return true;
}

// Requires equal dimension, size, slice count and mip count, so the device can copy every
// subresource one to one. The checks run before anything is written.
bool CopyTexture(Texture* source, Texture* destination)
{
    if (!CheckCopyTextureArguments(source, destination))
        return false;
    const int id = source->GetInstanceID();
    if (source->GetDimension() != destination->GetDimension())
    {
        LogReport(kLogModeError, id, "Graphics.CopyTexture called with mismatching texture types (src=%i dst=%i)",
                  source->GetDimension(), destination->GetDimension());
        return false;
    }
    if (source->GetGPUWidth() != destination->GetGPUWidth() ||
        source->GetGPUHeight() != destination->GetGPUHeight() ||
        source->GetSliceCount() != destination->GetSliceCount())
    {
        LogReport(kLogModeError, id,
                  "Graphics.CopyTexture called with mismatching texture sizes (src %ix%ix%i dst %ix%ix%i)",
                  source->GetGPUWidth(), source->GetGPUHeight(), source->GetSliceCount(), destination->GetGPUWidth(),
                  destination->GetGPUHeight(), destination->GetSliceCount());
        return false;
    }
    if (source->GetMipCount() != destination->GetMipCount())
    {
        LogReport(kLogModeError, id, "Graphics.CopyTexture called with mismatching mip counts (src %i dst %i)",
                  source->GetMipCount(), destination->GetMipCount());
        return false;
    }
    // Identity is judged by the device texture id, not by the object pointer.
    if (source->GetTextureID() == destination->GetTextureID())
    {
        LogReport(kLogModeError, id,
                  "Graphics.CopyTexture(Texture, Texture) called with identical source and destination texture.");
        return false;
    }
    if (SameKind(source, destination))
    {
        uint8_t* dstData = nullptr;
        uint8_t* srcData = nullptr;
        int64_t dstSize = 0;
        int64_t srcSize = 0;
        const bool dstHas = GetWholeData(destination, &dstData, &dstSize);
        const bool srcHas = GetWholeData(source, &srcData, &srcSize);
        // The CPU copy needs pixels on both sides. If one side has none, the function goes on to
        // the device copy without an error.
        if (dstHas && srcHas)
        {
            // Byte sizes are compared, not formats, so different formats with equal storage pass.
            // A 4x4 image needs 64 bytes at four bytes per pixel but 16 at one byte, and that pair
            // is refused before either copy starts.
            if (srcSize != dstSize)
            {
                LogReport(kLogModeError, id,
                          "Graphics.CopyTexture called with mismatching texture data sizes, perhaps formats are "
                          "incompatible? (srcsize=%i dstsize=%i)",
                          static_cast<int>(srcSize), static_cast<int>(dstSize));
                return false;
            }
            std::memmove(dstData, srcData, static_cast<size_t>(srcSize));
        }
    }
    // Runs whether or not CPU pixels were mirrored, since it is what changes the texture on the
    // device.
    CurrentGfxDevice().CopyTexture(source->GetTextureID(), destination->GetTextureID());
    return true;
}

// Checks null arguments, index ranges and self-copies for the element, mip and region variants.
// Sizes and formats are not compared here; each variant does that for its own needs. Null comes
// first because the later checks read from both textures.
bool ValidateCopyTextureElement(const Texture* source, int sourceElement, int sourceMip, const Texture* destination,
                                int destinationElement, int destinationMip)
{
    if (!CheckCopyTextureArguments(source, destination))
        return false;
    const int srcID = source->GetInstanceID();
    const int dstID = destination->GetInstanceID();
    // Valid levels run from 0 to the count minus one: with 5 mips, 4 is accepted and 5 is refused.
    // The element checks below use the same half-open range.
    if (sourceMip < 0 || sourceMip >= source->GetMipCount())
    {
        LogReport(kLogModeError, srcID,
                  "Graphics.CopyTexture called with invalid source mip level (got %i, have %i mips)", sourceMip,
                  source->GetMipCount());
        return false;
    }
    if (destinationMip < 0 || destinationMip >= destination->GetMipCount())
    {
        LogReport(kLogModeError, dstID,
                  "Graphics.CopyTexture called with invalid destination mip level (got %i, have %i mips)",
                  destinationMip, destination->GetMipCount());
        return false;
    }
    if (sourceElement < 0 || sourceElement >= source->GetSliceCount())
    {
        LogReport(kLogModeError, srcID,
                  "Graphics.CopyTexture called with invalid source element index (got %i, have %i elements/layers)",
                  sourceElement, source->GetSliceCount());
        return false;
    }
    if (destinationElement < 0 || destinationElement >= destination->GetSliceCount())
    {
        LogReport(kLogModeError, dstID,
                  "Graphics.CopyTexture called with invalid destination element index (got %i, have %i "
                  "elements/layers)",
                  destinationElement, destination->GetSliceCount());
        return false;
    }
    // Refused only when texture, element and mip are all the same. Copying between two mips or two
    // elements of one texture is allowed.
    if (sourceMip == destinationMip && sourceElement == destinationElement &&
        source->GetTextureID() == destination->GetTextureID())
    {
        // The source values are printed for both sides, as the condition above has just shown them
        // to be equal.
        LogReport(kLogModeError, srcID,
                  "Graphics.CopyTexture called with identical source and destination element (srcElement %i, srcMip "
                  "%i, dstElement %i, dstMip %i).",
                  sourceElement, sourceMip, sourceElement, sourceMip);
        return false;
    }
    return true;
}

bool CopyTexture(Texture* source, int sourceElement, Texture* destination, int destinationElement)
{
    // Checks with mip 0 on both sides, which is enough to validate the elements before the loop.
    // Each level is validated again by the call inside it.
    if (!ValidateCopyTextureElement(source, sourceElement, 0, destination, destinationElement, 0))
        return false;
    // With equal counts one index is valid on both sides for the whole loop.
    if (source->GetMipCount() != destination->GetMipCount())
    {
        LogReport(kLogModeError, source->GetInstanceID(),
                  "Graphics.CopyTexture called with mismatching mip counts (src %i dst %i)", source->GetMipCount(),
                  destination->GetMipCount());
        return false;
    }
    for (int mip = 0; mip < source->GetMipCount(); ++mip)
    {
        // The argument list selects the single-mip overload, which also compares sizes. The first
        // failing level ends the loop, and levels copied before it stay copied.
        if (!CopyTexture(source, sourceElement, mip, destination, destinationElement, mip))
            return false;
    }
    return true;
}

// The two mip indices may differ, as long as the levels have the same pixel size.
bool CopyTexture(Texture* source, int sourceElement, int sourceMip, Texture* destination, int destinationElement,
                 int destinationMip)
{
    if (!ValidateCopyTextureElement(source, sourceElement, sourceMip, destination, destinationElement,
                                    destinationMip))
        return false;
    // Sizes are compared at the chosen levels, not at level 0. Mip 1 of a 256-wide texture
    // therefore matches mip 0 of a 128-wide one, because 256 >> 1 is 128.
    const int srcWidth = MipSide(source->GetGPUWidth(), sourceMip);
    const int srcHeight = MipSide(source->GetGPUHeight(), sourceMip);
    const int dstWidth = MipSide(destination->GetGPUWidth(), destinationMip);
    const int dstHeight = MipSide(destination->GetGPUHeight(), destinationMip);
    if (srcWidth != dstWidth || srcHeight != dstHeight)
    {
        LogReport(kLogModeError, source->GetInstanceID(),
                  "Graphics.CopyTexture called with mismatching sizes (src %ix%i dst %ix%i)", srcWidth, srcHeight,
                  dstWidth, dstHeight);
        return false;
    }
    const ElementData src = GetTextureElementData(source, sourceElement);
    const ElementData dst = GetTextureElementData(destination, destinationElement);
    if (src.data != nullptr && dst.data != nullptr)
    {
        // The CPU layout is worked out from the data width and height, which are queried
        // separately from the GPU size compared above.
        const int64_t srcSize = ComputeMipLevelSize(source->GetDataWidth(), source->GetDataHeight(), src.format,
                                                    sourceMip);
        const int64_t dstSize = ComputeMipLevelSize(destination->GetDataWidth(), destination->GetDataHeight(),
                                                    dst.format, destinationMip);
        // A mismatch returns before the memmove and the device call, so neither side is changed.
        if (srcSize != dstSize)
        {
            LogReport(kLogModeError, source->GetInstanceID(),
                      "Graphics.CopyTexture called with mismatching mip data sizes, perhaps formats are "
                      "incompatible? (srcsize=%i dstsize=%i)",
                      static_cast<int>(srcSize), static_cast<int>(dstSize));
            return false;
        }
        // Skips the levels stored in front of the wanted one. For an 8x8 image at one byte per
        // pixel, mip 2 starts after 64 + 16 = 80 bytes.
        const uint8_t* from =
            src.data + ComputeMipChainSize(source->GetDataWidth(), source->GetDataHeight(), src.format, sourceMip);
        uint8_t* to = dst.data + ComputeMipChainSize(destination->GetDataWidth(), destination->GetDataHeight(),
                                                     dst.format, destinationMip);
        // Source and destination can lie in the same block when one texture is copied onto itself
        // at another mip or element; memmove permits any overlap.
        std::memmove(to, from, static_cast<size_t>(srcSize));
    }
    CurrentGfxDevice().CopyTextureElement(source->GetTextureID(), sourceElement, sourceMip,
                                          destination->GetTextureID(), destinationElement, destinationMip);
    return true;
}

// Copies a rectangle without scaling, so one width and height serve both sides. The source and
// destination levels may differ in size as long as the rectangle fits in each.
bool CopyTexture(Texture* source, int sourceElement, int sourceMip, int sourceX, int sourceY, int width, int height,
                 Texture* destination, int destinationElement, int destinationMip, int destinationX,
                 int destinationY)
{
    if (!ValidateCopyTextureElement(source, sourceElement, sourceMip, destination, destinationElement,
                                    destinationMip))
        return false;
    const int id = source->GetInstanceID();
    // Zero width or height passes this test; only negative values are refused. With the
    // coordinates known to be non-negative, the fit tests below need to look at the far edges
    // alone.
    if (sourceX < 0 || sourceY < 0 || width < 0 || height < 0 || destinationX < 0 || destinationY < 0)
    {
        LogReport(kLogModeError, id,
                  "Graphics.CopyTexture called with negative region coordinate or size (srcX %i, srcY %i, srcWidth "
                  "%i, srcHeight %i, dstX %i, dstY %i)",
                  sourceX, sourceY, width, height, destinationX, destinationY);
        return false;
    }
    const int srcWidth = MipSide(source->GetGPUWidth(), sourceMip);
    const int srcHeight = MipSide(source->GetGPUHeight(), sourceMip);
    // A region that ends exactly on the edge fits: x 64 with width 64 is accepted in a 128-wide
    // level, x 65 is not.
    if (sourceX + width > srcWidth || sourceY + height > srcHeight)
    {
        LogReport(kLogModeError, id,
                  "Graphics.CopyTexture called with region not fitting in source element (srcX %i, srcY %i, "
                  "srcWidth %i, srcHeight %i, srcMip %i)",
                  sourceX, sourceY, width, height, sourceMip);
        return false;
    }
    const int dstWidth = MipSide(destination->GetGPUWidth(), destinationMip);
    const int dstHeight = MipSide(destination->GetGPUHeight(), destinationMip);
    if (destinationX + width > dstWidth || destinationY + height > dstHeight)
    {
        LogReport(kLogModeError, id,
                  "Graphics.CopyTexture called with region not fitting in destination element (dstX %i, dstY %i, "
                  "srcWidth %i, srcHeight %i, dstMip %i)",
                  destinationX, destinationY, width, height, destinationMip);
        return false;
    }
    const ElementData src = GetTextureElementData(source, sourceElement);
    const ElementData dst = GetTextureElementData(destination, destinationElement);
    if (src.data != nullptr && dst.data != nullptr)
    {
        // Compressed formats store blocks of pixels, so a rectangle cannot be addressed pixel by
        // pixel here. The CPU copy is left out with a warning, while the device copy below still
        // runs.
        if (IsCompressedTextureFormat(src.format))
            LogReport(kLogModeWarning, id,
                      "Graphics.CopyTexture with a region will not copy readable texture data for compressed formats "
                      "(source texture format %i)",
                      src.format);
        else if (IsCompressedTextureFormat(dst.format))
            LogReport(kLogModeWarning, destination->GetInstanceID(),
                      "Graphics.CopyTexture with a region will not copy readable texture data for compressed formats "
                      "(destination texture format %i)",
                      dst.format);
        else
        {
            // The images below describe the CPU pixels, so their sides come from the data size at
            // the chosen mip and not from the GPU size used for the fit tests.
            const int sw = MipSide(source->GetDataWidth(), sourceMip);
            const int sh = MipSide(source->GetDataHeight(), sourceMip);
            const int dw = MipSide(destination->GetDataWidth(), destinationMip);
            const int dh = MipSide(destination->GetDataHeight(), destinationMip);
            // Wraps the stored level in place, without a second buffer; the pointer is moved past
            // the earlier mips in the same way as in the single-mip copy.
            ImageReference srcImage(
                sw, sh, GetRowBytesFromWidthAndFormat(sw, src.format), src.format,
                src.data + ComputeMipChainSize(source->GetDataWidth(), source->GetDataHeight(), src.format, sourceMip));
            ImageReference dstImage(dw, dh, GetRowBytesFromWidthAndFormat(dw, dst.format), dst.format,
                                    dst.data + ComputeMipChainSize(destination->GetDataWidth(),
                                                                   destination->GetDataHeight(), dst.format,
                                                                   destinationMip));
            // The clipped images are windows onto the same memory, so the blit writes straight
            // into the destination texture's pixels. Each keeps the row stride of its own level,
            // which lets the two levels have different widths.
            const ImageReference from = srcImage.ClipImage(sourceX, sourceY, width, height);
            ImageReference to = dstImage.ClipImage(destinationX, destinationY, width, height);
            ImageReference::BlitImage(from, to, kBlitModeCopy);
        }
    }
    GfxDevice& device = CurrentGfxDevice();
    // The kind of the source alone decides the path. Any source that is not a depth render texture
    // takes the region copy and is done.
    if (!source->IsDepthRenderTexture())
    {
        device.CopyTextureRegion(source->GetTextureID(), sourceElement, sourceMip, sourceX, sourceY, width, height,
                                 destination->GetTextureID(), destinationElement, destinationMip, destinationX,
                                 destinationY);
        return true;
    }
    // A depth source is copied as a whole subresource or not at all. sourceX and sourceY need no
    // test: with the full width, the fit check sourceX + width <= srcWidth leaves 0 as the only
    // possible value, and the same holds for the height.
    if (width == srcWidth && height == srcHeight && destinationX == 0 && destinationY == 0)
    {
        device.CopyTextureElement(source->GetTextureID(), sourceElement, sourceMip, destination->GetTextureID(),
                                  destinationElement, destinationMip);
        return true;
    }
    // Reached for a depth source whose region covers part of the level or lands away from the
    // destination's origin; no device copy is issued.
    LogReport(kLogModeError, id, "Graphics.CopyTexture called with depth resource with region not fitting whole subresource");
    return false;
}
