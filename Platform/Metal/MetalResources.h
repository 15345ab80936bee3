#pragma once

// Buffers, textures and samplers of the Metal-shaped layer. Buffers and textures hold real bytes.

#include "Platform/Metal/MetalObject.h"
#include "Platform/Metal/MetalTypes.h"

#include <memory>
#include <vector>

namespace mtl
{
class Device;

class Buffer : public Object
{
public:
    Buffer(Device* device, size_t length, uint32_t options);
    ~Buffer() override;
    size_t length() const { return m_Length; }
    void* contents() { return m_Bytes; }
    const void* contents() const { return m_Bytes; }
    uint32_t options() const { return m_Options; }
    Device* device() const { return m_Device; }
    const char* kindName() const override { return "Buffer"; }

private:
    Device* m_Device;
    size_t m_Length;
    uint32_t m_Options;
    uint8_t* m_Bytes;
};

// The class of a descriptor: looked up by name, it makes new descriptor objects.
class TextureDescriptor : public Object
{
public:
    // Autoreleased.
    static TextureDescriptor* texture2DDescriptorWithPixelFormat(PixelFormat format, size_t width,
                                                                 size_t height, bool mipmapped);
    // A new (+1) copy.
    TextureDescriptor* copy() const;
    const char* kindName() const override { return "TextureDescriptor"; }

    TextureType textureType = kTextureType2D;
    PixelFormat pixelFormat = kPixelFormatRGBA8Unorm;
    size_t width = 1;
    size_t height = 1;
    size_t depth = 1;
    size_t mipmapLevelCount = 1;
    size_t sampleCount = 1;
    size_t arrayLength = 1;
    uint32_t usage = kTextureUsageShaderRead;
    StorageMode storageMode = kStorageModeShared;
};

// Texel bytes per (slice, level), shared between a texture and its views.
struct TextureStorage
{
    std::vector<std::vector<uint8_t>> images;
};

class Texture : public Object
{
public:
    Texture(Device* device, const TextureDescriptor& descriptor);
    // A view over another texture's storage.
    Texture(const Texture& parent, PixelFormat format, TextureType type, size_t firstLevel, size_t levelCount,
            size_t firstSlice, size_t sliceCount);
    ~Texture() override;

    void replaceRegion(const Region& region, size_t level, size_t slice, const void* bytes,
                       size_t bytesPerRow, size_t bytesPerImage);
    void replaceRegion(const Region& region, size_t level, const void* bytes, size_t bytesPerRow);
    void getBytes(void* bytes, size_t bytesPerRow, size_t bytesPerImage, const Region& region, size_t level,
                  size_t slice) const;
    void getBytes(void* bytes, size_t bytesPerRow, const Region& region, size_t level) const;
    // New (+1) views sharing this texture's bytes.
    Texture* newTextureViewWithPixelFormat(PixelFormat format) const;
    Texture* newTextureView(PixelFormat format, TextureType type, Range levels, Range slices) const;

    TextureType textureType() const { return m_Type; }
    PixelFormat pixelFormat() const { return m_Format; }
    size_t width() const { return m_Width; }
    size_t height() const { return m_Height; }
    size_t depth() const { return m_Depth; }
    size_t mipmapLevelCount() const { return m_LevelCount; }
    size_t arrayLength() const { return m_ArrayLength; }
    size_t sampleCount() const { return m_SampleCount; }
    uint32_t usage() const { return m_Usage; }
    StorageMode storageMode() const { return m_StorageMode; }
    Device* device() const { return m_Device; }
    bool isView() const { return m_IsView; }
    // Slices a level has: array length, times six for cube types.
    size_t sliceCount() const { return m_SliceCount; }
    size_t levelWidth(size_t level) const;
    size_t levelHeight(size_t level) const;
    size_t levelDepth(size_t level) const;
    // The bytes of one (slice, level), rows packed; null for memoryless textures.
    uint8_t* imageBytes(size_t slice, size_t level) const;
    size_t imageSize(size_t slice, size_t level) const;
    const char* kindName() const override { return "Texture"; }
    // Whether a region of a level and slice may be read or written as the debug layer sees it (reported
    // when not): inside the level, compressed levels counted in whole blocks, origins on a block.
    bool CheckAccess(const Region& region, size_t level, size_t slice, const char* what) const;

private:
    size_t StorageIndex(size_t slice, size_t level) const;

    Device* m_Device;
    std::shared_ptr<TextureStorage> m_Storage;
    TextureType m_Type;
    PixelFormat m_Format;
    size_t m_Width, m_Height, m_Depth;
    size_t m_LevelCount, m_ArrayLength, m_SampleCount, m_SliceCount;
    // Where a view's levels and slices start in the storage, and the storage's own level count.
    size_t m_FirstLevel = 0, m_FirstSlice = 0, m_StorageLevels;
    uint32_t m_Usage;
    StorageMode m_StorageMode;
    bool m_IsView = false;
};

struct SamplerSettings
{
    uint32_t minFilter = kSamplerMinMagFilterNearest;
    uint32_t magFilter = kSamplerMinMagFilterNearest;
    uint32_t mipFilter = kSamplerMipFilterNotMipmapped;
    size_t maxAnisotropy = 1;
    uint32_t sAddressMode = kSamplerAddressModeClampToEdge;
    uint32_t tAddressMode = kSamplerAddressModeClampToEdge;
    uint32_t rAddressMode = kSamplerAddressModeClampToEdge;
};

class SamplerDescriptor : public Object, public SamplerSettings
{
public:
    const char* kindName() const override { return "SamplerDescriptor"; }
};

class SamplerState : public Object
{
public:
    explicit SamplerState(const SamplerDescriptor& descriptor) : m_Settings(descriptor) {}
    const SamplerSettings& settings() const { return m_Settings; }
    const char* kindName() const override { return "SamplerState"; }

private:
    SamplerSettings m_Settings;
};
} // namespace mtl
