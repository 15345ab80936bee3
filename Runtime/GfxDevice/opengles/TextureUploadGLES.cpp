/*
 * Turns packed pixel data into GL uploads, converting it first when the driver cannot sample the
 * source format. A whole upload binds the texture, writes the new shape into the record, makes
 * storage where it is needed up front, then walks layers and mips through UploadTextureLevel. A
 * sub-rectangle goes through UploadTextureRegion and leaves the record as it is. The overloads
 * taking a device only fetch its call layer. Source sizes are checked against dataSize before any
 * pixel is read.
 */
#include "Runtime/GfxDevice/opengles/TextureUploadGLES.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/SamplersGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/Images/ImageDataConversion.h"

#include <algorithm>

namespace
{
// Scratch memory for converted levels, freed on every way out.
class ScratchBuffer
{
public:
    explicit ScratchBuffer(size_t size)
        : m_Data(size != 0 ? static_cast<uint8_t*>(AllocateWithLabel(size, 16, kMemTempAlloc)) : nullptr)
    {
    }
    ~ScratchBuffer() { FreeWithLabel(m_Data, kMemTempAlloc); }
    // Not copyable, because two owners would free the same block.
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;
    uint8_t* Data() const { return m_Data; }

private:
    uint8_t* m_Data;
};

bool IsArrayTarget(uint32_t target)
{
    return target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_CUBE_MAP_ARRAY;
}

size_t LevelSize(GraphicsFormat format, int width, int height, int depth)
{
    return static_cast<size_t>(ComputeGraphicsFormatVolumeSize(width, height, depth, format));
}
} // namespace

GraphicsFormat GetUploadFormatGLES(GraphicsFormat sourceFormat)
{
    const GraphicsFormat upload = GetCompatibleFormat(GetGraphicsCaps(), sourceFormat, kUsageSample);
    // With no compatible format the source format is answered, so callers see no difference
    // between the two and skip conversion.
    return upload != kGraphicsFormatNone ? upload : sourceFormat;
}

size_t UploadTextureGLES(GfxDeviceGLES& device, TextureRecordGLES& record, GraphicsFormat sourceFormat,
                         const uint8_t* data, size_t dataSize, size_t layerSize, int width, int height,
                         int depth, int mipCount)
{
    return UploadTextureGLES(device.GetCallLayer(), record, sourceFormat, data, dataSize, layerSize, width,
                             height, depth, mipCount);
}

// Arrays get their storage before the walk even when it is mutable, because UploadTextureLevel
// fills array slices with sub-image calls, which need an existing level. Mutable 2-D, cube and 3-D
// levels are specified one by one as they are uploaded.
size_t UploadTextureGLES(CallLayerGLES& layer, TextureRecordGLES& record, GraphicsFormat sourceFormat,
                         const uint8_t* data, size_t dataSize, size_t layerSize, int width, int height,
                         int depthOrLayers, int mipCount)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const uint32_t target = record.target;
    const bool isArray = IsArrayTarget(target);
    const bool isCube = target == GL_TEXTURE_CUBE_MAP;
    const GraphicsFormat uploadFormat = GetUploadFormatGLES(sourceFormat);
    const bool convert = uploadFormat != sourceFormat;

    layer.BindTexture(0, record.name, target);
    // The swizzle belongs to the source format, so it is applied only when the pixels go up in
    // that format unchanged.
    if (!convert && caps.gles.hasTextureSwizzle)
    {
        const int32_t* swizzle = GetGraphicsFormatDesc(sourceFormat).swizzle;
        SetTextureSwizzle(layer, target, swizzle[0], swizzle[1], swizzle[2], swizzle[3]);
    }

    // The record is filled in before any data is checked, so after an upload that stops early it
    // still describes the full texture.
    record.format = uploadFormat;
    record.width = width;
    record.height = height;
    record.depth = isCube ? 6 : depthOrLayers;
    if (convert && IsCompressedFormat(sourceFormat))
        WarnFormatDecompressed(sourceFormat);
    // Without data the storage is all there is to make.
    if (isArray || data == nullptr || UsesImmutableStorage(layer, target, uploadFormat))
        mipCount = AllocateTextureStorage(layer, record.name, target, uploadFormat, std::max(mipCount, 1),
                                          width, height, depthOrLayers);
    // This may be fewer levels than the caller asked for, since storage for block-compressed
    // formats drops the smallest ones; the walk below then skips their data too.
    record.mipCount = mipCount;
    if (data == nullptr)
        return 0;

    // Only a volume shrinks in depth from mip to mip: a depth of 8 gives 8, 4, 2, 1. An array of 8
    // layers has depth 1 at every level and repeats the walk per layer instead.
    const int volumeDepth = target == GL_TEXTURE_3D ? depthOrLayers : 1;
    // Sized for level 0, the largest, so one buffer serves every level and layer in turn.
    ScratchBuffer scratch(convert ? LevelSize(uploadFormat, width, height, volumeDepth) : 0);
    const int layers = isArray ? depthOrLayers : (isCube ? 6 : 1);
    size_t uploaded = 0;
    for (int layerIndex = 0; layerIndex < layers; ++layerIndex)
    {
        // Each layer starts at its own multiple of layerSize, so levels dropped from the end of
        // one layer do not shift the next.
        size_t offset = layerSize * static_cast<size_t>(layerIndex);
        for (int mip = 0; mip < mipCount; ++mip)
        {
            const int w = std::max(1, width >> mip);
            const int h = std::max(1, height >> mip);
            const int d = std::max(1, volumeDepth >> mip);
            const size_t sourceSize = LevelSize(sourceFormat, w, h, d);
            // The offset is tested first because the subtraction is unsigned: with 100 bytes given
            // and an offset of 120, dataSize - offset would wrap to a huge number and let the read
            // through.
            if (offset > dataSize || sourceSize > dataSize - offset)
            {
                LogReport(
                    kLogModeError, 0,
                    "Texture upload stopped at mip %i of layer %i: it needs %zu bytes at offset %zu, but "
                    "only %zu bytes were given",
                    mip, layerIndex, sourceSize, offset, dataSize);
                return uploaded;
            }
            const uint8_t* level = data + offset;
            const size_t uploadSize = LevelSize(uploadFormat, w, h, d);
            if (convert)
            {
                ConvertImageData(sourceFormat, level, uploadFormat, scratch.Data(), w, h, d);
                level = scratch.Data();
            }
            UploadTextureLevel(layer, record.name, target, layerIndex, uploadFormat, mip, w, h, d, uploadSize,
                               level);
            // The two counters differ under conversion: a 4 x 4 level stored as one 8-byte block
            // and converted to 4 bytes per pixel adds 64 here but moves the offset by 8.
            uploaded += uploadSize;
            offset += sourceSize;
        }
    }
    return uploaded;
}

void UploadTextureSubRectGLES(GfxDeviceGLES& device, TextureRecordGLES& record, GraphicsFormat sourceFormat,
                              const uint8_t* data, size_t dataSize, int mip, int x, int y, int width,
                              int height)
{
    UploadTextureSubRectGLES(device.GetCallLayer(), record, sourceFormat, data, dataSize, mip, x, y, width,
                             height);
}

void UploadTextureSubRectGLES(CallLayerGLES& layer, TextureRecordGLES& record, GraphicsFormat sourceFormat,
                              const uint8_t* data, size_t dataSize, int mip, int x, int y, int width,
                              int height)
{
    const size_t sourceSize = LevelSize(sourceFormat, width, height, 1);
    if (data == nullptr)
        return;
    // A rectangle is refused whole when data is short, whereas a whole-texture upload keeps the
    // levels already sent.
    if (sourceSize > dataSize)
    {
        LogReport(
            kLogModeError, 0,
            "Texture sub-rectangle upload refused: %ix%i needs %zu bytes, but only %zu bytes were given",
            width, height, sourceSize, dataSize);
        return;
    }
    // Has to give the same answer as when the texture was made, since a sub-image call must match
    // the format of the existing level.
    const GraphicsFormat uploadFormat = GetUploadFormatGLES(sourceFormat);
    layer.BindTexture(0, record.name, record.target);
    if (uploadFormat == sourceFormat)
    {
        UploadTextureRegion(layer, record.name, GL_TEXTURE_2D, sourceFormat, mip, x, y, 0, width, height, 1,
                            sourceSize, data);
        return;
    }
    const size_t uploadSize = LevelSize(uploadFormat, width, height, 1);
    ScratchBuffer scratch(uploadSize);
    ConvertImageData(sourceFormat, data, uploadFormat, scratch.Data(), width, height, 1);
    UploadTextureRegion(layer, record.name, GL_TEXTURE_2D, uploadFormat, mip, x, y, 0, width, height, 1,
                        uploadSize, scratch.Data());
}
