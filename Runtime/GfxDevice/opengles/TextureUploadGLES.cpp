#include "Runtime/GfxDevice/opengles/TextureUploadGLES.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/GfxDevice/opengles/TranslationTablesGLES.h"

#include <algorithm>

// Formats the driver samples as given; conversion of the others comes with the pixel converters.

namespace
{
bool IsArrayTarget(uint32_t target)
{
    return target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_CUBE_MAP_ARRAY;
}
} // namespace

size_t UploadTextureGLES(GfxDeviceGLES& device, TextureRecordGLES& record, GraphicsFormat sourceFormat,
                         const uint8_t* data, size_t dataSize, size_t layerSize, int width, int height, int depth,
                         int mipCount)
{
    CallLayerGLES& layer = device.GetCallLayer();
    const bool array = IsArrayTarget(record.target);
    const int layers = array ? depth : record.target == GL_TEXTURE_CUBE_MAP ? 6 : 1;
    const int volumeDepth = record.target == GL_TEXTURE_3D ? depth : 1;

    record.format = sourceFormat;
    record.width = width;
    record.height = height;
    record.depth = record.target == GL_TEXTURE_CUBE_MAP ? 6 : depth;
    record.mipCount = AllocateTextureStorage(layer, record.name, record.target, sourceFormat, std::max(mipCount, 1),
                                             width, height, array ? depth : volumeDepth);

    size_t uploaded = 0;
    for (int index = 0; index < layers; ++index)
    {
        size_t offset = layerSize * static_cast<size_t>(index);
        for (int mip = 0; mip < record.mipCount; ++mip)
        {
            const int w = std::max(1, width >> mip);
            const int h = std::max(1, height >> mip);
            const int d = array ? 1 : std::max(1, volumeDepth >> mip);
            const size_t size = static_cast<size_t>(ComputeGraphicsFormatVolumeSize(w, h, d, sourceFormat));
            if (data == nullptr || offset > dataSize || size > dataSize - offset)
            {
                if (data != nullptr)
                    LogReport(kLogModeError, 0,
                              "Texture upload: the data ends before mip %d of layer %d (%zu bytes given)", mip,
                              index, dataSize);
                return uploaded;
            }
            UploadTextureLevel(layer, record.name, record.target, index, sourceFormat, mip, w, h, d, size,
                               data + offset);
            offset += size;
            uploaded += size;
        }
    }
    return uploaded;
}

void UploadTextureSubRectGLES(GfxDeviceGLES& device, TextureRecordGLES& record, GraphicsFormat sourceFormat,
                              const uint8_t* data, size_t dataSize, int mip, int x, int y, int width, int height)
{
    const size_t size = static_cast<size_t>(ComputeGraphicsFormatImageSize(width, height, sourceFormat));
    if (data == nullptr || size > dataSize)
        return;
    UploadTextureRegion(device.GetCallLayer(), record.name, GL_TEXTURE_2D, sourceFormat, mip, x, y, 0, width, height,
                        1, size, data);
}
