/*
 * Implements buffers and textures over ordinary heap memory. A texture keeps one byte vector per
 * slice and level in a storage object that its views share, and StorageIndex() maps a view's own
 * slice and level numbers to that storage. Reads and writes first pass CheckAccess(), which
 * reports a bad request and makes the call do nothing, and then CopyRegion(), which moves the
 * bytes in either direction and relies on those checks. Memoryless textures have no images, so
 * each accessor tests for them before indexing.
 */
#include "Platform/Metal/MetalResources.h"

#include "Platform/Metal/MetalValidation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace mtl
{
// The bytes start zeroed. A length of 0 still allocates one byte, so contents() has an address to
// give, while length() goes on returning 0. The device pointer is stored without a retain.
Buffer::Buffer(Device* device, size_t length, uint32_t options)
    : m_Device(device), m_Length(length), m_Options(options),
      m_Bytes(static_cast<uint8_t*>(std::calloc(std::max<size_t>(length, 1), 1)))
{
}

Buffer::~Buffer()
{
    std::free(m_Bytes);
}

TextureDescriptor* TextureDescriptor::texture2DDescriptorWithPixelFormat(PixelFormat format, size_t width,
                                                                         size_t height, bool mipmapped)
{
    TextureDescriptor* descriptor = new TextureDescriptor();
    descriptor->pixelFormat = format;
    descriptor->width = width;
    descriptor->height = height;
    if (mipmapped)
    {
        size_t levels = 1;
        // Counts halvings of the longer side until it reaches 1. For 256 x 64 that is 8 halvings
        // and 9 levels; for 5 x 3 the sides 5, 2, 1 give 3 levels.
        for (size_t side = std::max(width, height); side > 1; side >>= 1)
            ++levels;
        descriptor->mipmapLevelCount = levels;
    }
    return static_cast<TextureDescriptor*>(descriptor->autorelease());
}

// Copies field by field, so a field added to the class must be added here too, or copies will
// carry its default.
TextureDescriptor* TextureDescriptor::copy() const
{
    TextureDescriptor* copy = new TextureDescriptor();
    copy->textureType = textureType;
    copy->pixelFormat = pixelFormat;
    copy->width = width;
    copy->height = height;
    copy->depth = depth;
    copy->mipmapLevelCount = mipmapLevelCount;
    copy->sampleCount = sampleCount;
    copy->arrayLength = arrayLength;
    copy->usage = usage;
    copy->storageMode = storageMode;
    return copy;
}

// Sizes and counts of 0 are raised to 1, so later divisions, shifts and loops have at least one
// texel, level and slice. m_StorageLevels reads m_LevelCount, which works because m_LevelCount is
// declared earlier in the class.
Texture::Texture(Device* device, const TextureDescriptor& descriptor)
    : m_Device(device), m_Storage(std::make_shared<TextureStorage>()), m_Type(descriptor.textureType),
      m_Format(descriptor.pixelFormat), m_Width(std::max<size_t>(descriptor.width, 1)),
      m_Height(std::max<size_t>(descriptor.height, 1)), m_Depth(std::max<size_t>(descriptor.depth, 1)),
      m_LevelCount(std::max<size_t>(descriptor.mipmapLevelCount, 1)),
      m_ArrayLength(std::max<size_t>(descriptor.arrayLength, 1)),
      m_SampleCount(std::max<size_t>(descriptor.sampleCount, 1)), m_StorageLevels(m_LevelCount),
      m_Usage(descriptor.usage), m_StorageMode(descriptor.storageMode)
{
    const bool cube = m_Type == kTextureTypeCube || m_Type == kTextureTypeCubeArray;
    // A cube has six faces, each stored as a slice: a cube array of length 2 has 12 slices.
    m_SliceCount = m_ArrayLength * (cube ? 6 : 1);
    // Leaves the image list empty, so nothing may index it for this storage mode.
    if (m_StorageMode == kStorageModeMemoryless)
        return;
    m_Storage->images.resize(m_SliceCount * m_LevelCount);
    // Each image is sized for its own level, with all depth planes and samples in one zeroed
    // block. The base offsets are still 0 here, so StorageIndex() covers the list exactly once.
    for (size_t slice = 0; slice < m_SliceCount; ++slice)
        for (size_t level = 0; level < m_LevelCount; ++level)
            m_Storage->images[StorageIndex(slice, level)].assign(
                PixelFormatImageBytes(m_Format, levelWidth(level), levelHeight(level)) * levelDepth(level) *
                    m_SampleCount,
                0);
}

// Shares the parent's storage, so writes through either are seen by both and the bytes live until
// the last of them is gone. The size is that of the parent's first chosen level: a view from level
// 2 of a 64 x 64 texture is 16 x 16. Offsets add to the parent's, so a view of a view still
// indexes the original storage. Ranges are not checked here; newTextureView() does that first.
Texture::Texture(const Texture& parent, PixelFormat format, TextureType type, size_t firstLevel,
                 size_t levelCount, size_t firstSlice, size_t sliceCount)
    : m_Device(parent.m_Device), m_Storage(parent.m_Storage), m_Type(type), m_Format(format),
      m_Width(parent.levelWidth(firstLevel)), m_Height(parent.levelHeight(firstLevel)),
      m_Depth(parent.levelDepth(firstLevel)), m_LevelCount(levelCount), m_ArrayLength(sliceCount),
      m_SampleCount(parent.m_SampleCount), m_SliceCount(sliceCount),
      m_FirstLevel(parent.m_FirstLevel + firstLevel), m_FirstSlice(parent.m_FirstSlice + firstSlice),
      m_StorageLevels(parent.m_StorageLevels), m_Usage(parent.m_Usage), m_StorageMode(parent.m_StorageMode),
      m_IsView(true)
{
    // For cubes the array length counts whole cubes, while m_SliceCount keeps counting faces: 12
    // slices give an array length of 2.
    if (type == kTextureTypeCube || type == kTextureTypeCubeArray)
        m_ArrayLength = std::max<size_t>(sliceCount / 6, 1);
}

Texture::~Texture() = default;

size_t Texture::levelWidth(size_t level) const
{
    // Halves per level and stops at 1: a width of 5 gives 5, 2, 1, 1.
    return std::max<size_t>(m_Width >> level, 1);
}

size_t Texture::levelHeight(size_t level) const
{
    return std::max<size_t>(m_Height >> level, 1);
}

size_t Texture::levelDepth(size_t level) const
{
    // Only 3D textures lose depth from level to level; other types have one plane per slice.
    return m_Type == kTextureType3D ? std::max<size_t>(m_Depth >> level, 1) : 1;
}

size_t Texture::StorageIndex(size_t slice, size_t level) const
{
    // Images lie slice by slice, with all levels of a slice together. The stride is the storage's
    // level count, not the view's. In a 4-level storage, a view starting at level 1 and slice 2
    // finds its slice 0, level 1 at (2 + 0) * 4 + 1 + 1 = 10.
    return (m_FirstSlice + slice) * m_StorageLevels + m_FirstLevel + level;
}

uint8_t* Texture::imageBytes(size_t slice, size_t level) const
{
    // The bounds are this texture's own counts, so a view gives null for levels or slices outside
    // its range even where the storage has them.
    if (m_StorageMode == kStorageModeMemoryless || slice >= m_SliceCount || level >= m_LevelCount)
        return nullptr;
    return m_Storage->images[StorageIndex(slice, level)].data();
}

size_t Texture::imageSize(size_t slice, size_t level) const
{
    if (m_StorageMode == kStorageModeMemoryless || slice >= m_SliceCount || level >= m_LevelCount)
        return 0;
    return m_Storage->images[StorageIndex(slice, level)].size();
}

bool Texture::CheckAccess(const Region& region, size_t level, size_t slice, const char* what) const
{
    if (m_StorageMode == kStorageModeMemoryless)
    {
        ReportViolation("%s on memoryless texture %s", what, logName().c_str());
        return false;
    }
    if (m_SampleCount > 1)
    {
        ReportViolation("%s on multisample texture %s", what, logName().c_str());
        return false;
    }
    if (level >= m_LevelCount || slice >= m_SliceCount)
    {
        ReportViolation("%s: level %zu slice %zu outside texture %s (%zu levels, %zu slices)", what, level,
                        slice, logName().c_str(), m_LevelCount, m_SliceCount);
        return false;
    }
    const PixelFormatLayout layout = GetPixelFormatLayout(m_Format);
    // Must come before the block arithmetic below, which divides by the block sizes.
    if (layout.blockBytes == 0)
    {
        ReportViolation("%s: texture %s has pixel format %u without a layout", what, logName().c_str(),
                        m_Format);
        return false;
    }
    // A compressed level is stored in whole blocks: a region may reach to the last block's far edge, which
    // is how the small levels of a mip chain are copied whole.
    const size_t w = levelWidth(level), h = levelHeight(level), d = levelDepth(level);
    // Turns the row's bytes back into texels, rounded up to whole blocks. If a 2-texel-wide level
    // is stored as one 8-byte block of 4 x 4 texels, this gives 8 / 8 * 4 = 4.
    const size_t extentW = PixelFormatRowBytes(m_Format, w) / layout.blockBytes * layout.blockWidth;
    const size_t extentH =
        PixelFormatImageBytes(m_Format, w, h) / PixelFormatRowBytes(m_Format, w) * layout.blockHeight;
    // A depth of 0 is refused, so a region of a 2D texture must carry a depth of 1.
    if (region.origin.x + region.size.width > extentW || region.origin.y + region.size.height > extentH ||
        region.origin.z + region.size.depth > d || region.size.depth == 0)
    {
        ReportViolation(
            "%s: region (%zu, %zu, %zu) size (%zu, %zu, %zu) outside level %zu of %s (%zu x %zu x %zu)", what,
            region.origin.x, region.origin.y, region.origin.z, region.size.width, region.size.height,
            region.size.depth, level, logName().c_str(), w, h, d);
        return false;
    }
    if (region.origin.x % layout.blockWidth != 0 || region.origin.y % layout.blockHeight != 0)
    {
        ReportViolation("%s: region origin not on a block of texture %s", what, logName().c_str());
        return false;
    }
    // Whole blocks, except where the region runs to the level's edge.
    if ((region.size.width % layout.blockWidth != 0 && region.origin.x + region.size.width < w) ||
        (region.size.height % layout.blockHeight != 0 && region.origin.y + region.size.height < h))
    {
        ReportViolation("%s: region size (%zu, %zu) not whole blocks of texture %s", what, region.size.width,
                        region.size.height, logName().c_str());
        return false;
    }
    return true;
}

namespace
{
// Copies a region between a level's packed rows and caller rows (block rows for compressed formats).
void CopyRegion(const Texture& texture, size_t level, size_t slice, const Region& region, uint8_t* caller,
                size_t callerRowBytes, size_t callerImageBytes, bool intoTexture)
{
    const PixelFormat format = texture.pixelFormat();
    const PixelFormatLayout layout = GetPixelFormatLayout(format);
    const size_t levelRowBytes = PixelFormatRowBytes(format, texture.levelWidth(level));
    const size_t levelImageBytes =
        PixelFormatImageBytes(format, texture.levelWidth(level), texture.levelHeight(level));
    uint8_t* image = texture.imageBytes(slice, level);
    // A row length of 0 hands over whole levels (the PVRTC way).
    if (callerRowBytes == 0)
    {
        // The region's x, y, width and height are not used here: the caller's memory must hold a
        // full level image for each depth plane.
        const size_t bytes = levelImageBytes * region.size.depth;
        uint8_t* at = image + levelImageBytes * region.origin.z;
        if (intoTexture)
            std::memcpy(at, caller, bytes);
        else
            std::memcpy(caller, at, bytes);
        return;
    }
    // Rounds up, so a partial block at the edge is copied whole: 10 texels in 4-wide blocks make 3
    // columns.
    const size_t blockColumns = (region.size.width + layout.blockWidth - 1) / layout.blockWidth;
    const size_t blockRows = (region.size.height + layout.blockHeight - 1) / layout.blockHeight;
    // Never copies more than one caller row, so a short row length can't run into the next row.
    const size_t rowBytes = std::min(blockColumns * layout.blockBytes, callerRowBytes);
    // An image length of 0 means the caller's planes follow one another without a gap.
    const size_t imageStride = callerImageBytes != 0 ? callerImageBytes : callerRowBytes * blockRows;
    for (size_t z = 0; z < region.size.depth; ++z)
        for (size_t row = 0; row < blockRows; ++row)
        {
            // Origins are divided by the block size without rounding; CheckAccess() has already
            // made sure that they fall on a block.
            uint8_t* texel = image + levelImageBytes * (region.origin.z + z) +
                             levelRowBytes * (region.origin.y / layout.blockHeight + row) +
                             (region.origin.x / layout.blockWidth) * layout.blockBytes;
            uint8_t* other = caller + imageStride * z + callerRowBytes * row;
            if (intoTexture)
                std::memcpy(texel, other, rowBytes);
            else
                std::memcpy(other, texel, rowBytes);
        }
}
} // namespace

void Texture::replaceRegion(const Region& region, size_t level, size_t slice, const void* bytes,
                            size_t bytesPerRow, size_t bytesPerImage)
{
    if (!CheckAccess(region, level, slice, "replaceRegion"))
        return;
    // The cast only suits CopyRegion()'s shared signature; with intoTexture true the caller's
    // bytes are read and not written.
    CopyRegion(*this, level, slice, region, const_cast<uint8_t*>(static_cast<const uint8_t*>(bytes)),
               bytesPerRow, bytesPerImage, true);
}

void Texture::replaceRegion(const Region& region, size_t level, const void* bytes, size_t bytesPerRow)
{
    replaceRegion(region, level, 0, bytes, bytesPerRow, 0);
}

void Texture::getBytes(void* bytes, size_t bytesPerRow, size_t bytesPerImage, const Region& region,
                       size_t level, size_t slice) const
{
    if (!CheckAccess(region, level, slice, "getBytes"))
        return;
    CopyRegion(*this, level, slice, region, static_cast<uint8_t*>(bytes), bytesPerRow, bytesPerImage, false);
}

void Texture::getBytes(void* bytes, size_t bytesPerRow, const Region& region, size_t level) const
{
    getBytes(bytes, bytesPerRow, 0, region, level, 0);
}

Texture* Texture::newTextureViewWithPixelFormat(PixelFormat format) const
{
    // The ranges count from this texture's own first level and slice, so a view made from a view
    // keeps to the same part.
    return newTextureView(format, m_Type, {0, m_LevelCount}, {0, m_SliceCount});
}

Texture* Texture::newTextureView(PixelFormat format, TextureType type, Range levels, Range slices) const
{
    // A view reads the same bytes under another format, so a texel or block must have the same
    // byte size in both. Going from 4 bytes to 8 is reported and gives null.
    if (GetPixelFormatLayout(format).blockBytes != GetPixelFormatLayout(m_Format).blockBytes)
    {
        ReportViolation("texture view of %s with pixel format %u of another texel size", logName().c_str(),
                        format);
        return nullptr;
    }
    // Empty ranges are refused as well. Of 5 levels, location 3 with length 2 ends at 5 and
    // passes; length 3 doesn't.
    if (levels.length == 0 || levels.location + levels.length > m_LevelCount || slices.length == 0 ||
        slices.location + slices.length > m_SliceCount)
    {
        ReportViolation("texture view of %s outside its levels or slices", logName().c_str());
        return nullptr;
    }
    return new Texture(*this, format, type, levels.location, levels.length, slices.location, slices.length);
}
} // namespace mtl
