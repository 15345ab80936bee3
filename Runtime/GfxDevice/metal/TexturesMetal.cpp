/*
 * Creates Metal textures, fills them with pixel data and binds them to shader stages, all by
 * TextureID. Each id maps to a pooled entry holding a reference to the texture and its sampler
 * key; StoreTexture makes or updates that entry, and binding, lookup and deletion find it again.
 * Pixel data the device cannot take as it is gets converted on the way in. Bindings are remembered
 * per stage and slot, which lets BindMetalTexture skip repeats and RebindMetalTextures replay them
 * on another encoder. ReleaseAllMetalTextures has to run before CleanupMetalTextureEntries, since
 * it still writes to the entries.
 */
#include "Runtime/GfxDevice/metal/TexturesMetal.h"

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/metal/PipelinesMetal.h"
#include "Runtime/GfxDevice/metal/PixelFormatsMetal.h"
#include "Runtime/Images/Decompression/TextureDecompression.h"
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Images/ImageDataConversion.h"
#include "Runtime/Images/ImageReference.h"

#include <algorithm>
#include <cstring>

namespace
{
const int kBlockEntries = 255;

// A free entry keeps the index of the next free one in its first byte, so the free list costs no
// extra memory. freeCount, not the link, tells when the block is exhausted.
struct EntryBlock
{
    MetalTextureEntry entries[kBlockEntries];
    EntryBlock* next;
    uint8_t freeHead;
    uint8_t freeCount;
};

struct EntryPool
{
    EntryBlock* first = nullptr;
    EntryBlock* lastAllocated = nullptr;
    EntryBlock* lastFreed = nullptr;
    Mutex mutex;
};
EntryPool s_Pool;

class PoolLock
{
public:
    PoolLock() { s_Pool.mutex.Lock(); }
    ~PoolLock() { s_Pool.mutex.Unlock(); }
    PoolLock(const PoolLock&) = delete;
    PoolLock& operator=(const PoolLock&) = delete;
};

EntryBlock* NewBlock()
{
    EntryBlock* block =
        static_cast<EntryBlock*>(AllocateWithLabel(sizeof(EntryBlock), alignof(EntryBlock), kMemGfxDevice));
    std::memset(static_cast<void*>(block), 0, sizeof(EntryBlock));
    // Entry 0 links to 1, entry 1 to 2, and the last, 254, to 255, which is no entry and is not
    // followed because freeCount has reached zero by then.
    for (int i = 0; i < kBlockEntries; ++i)
        reinterpret_cast<uint8_t*>(&block->entries[i])[0] = static_cast<uint8_t>(i + 1);
    block->freeHead = 0;
    block->freeCount = kBlockEntries;
    return block;
}

bool Holds(const EntryBlock* block, const MetalTextureEntry* entry)
{
    return entry >= block->entries && entry < block->entries + kBlockEntries;
}

MetalTextureEntry* FindEntry(TextureID id)
{
    return reinterpret_cast<MetalTextureEntry*>(TextureIdMap::Query(id));
}

bool IsPVRTC(TextureFormat format)
{
    return format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
}

// Whether the engine decodes the format in software to RGBA32 before upload.
bool IsSoftwareDecoded(TextureFormat format)
{
    if ((format >= kTexFormatDXT1 && format <= kTexFormatDXT5) ||
        (format >= kTexFormatBC6H && format <= kTexFormatDXT5Crunched))
        return true;
    // The mask admits formats 30 to 36 and 41 to 47 and turns away 37 to 40: for format 37 the
    // shift is 7, and bit 7 is clear.
    if (format >= 30 && format <= 47 && ((0x3F87Fu >> (format - 30)) & 1) != 0)
        return true;
    return format >= kTexFormatASTC_RGB_4x4 && format <= kTexFormatASTC_RGBA_12x12;
}

// Converts one w x h image of the source format into the upload format.
void ConvertImage(TextureFormat source, const uint8_t* from, size_t fromBytes, TextureFormat upload,
                  uint8_t* to, int w, int h)
{
    if (IsSoftwareDecoded(source))
    {
        DecompressNativeTextureFormat(source, kTexFormatRGBA32, w, h, from, fromBytes, w, h, to);
        return;
    }
    ImageReference in(w, h, GetRowBytesFromWidthAndFormat(w, source), source, const_cast<uint8_t*>(from));
    ImageReference out(w, h, GetRowBytesFromWidthAndFormat(w, upload), upload, to);
    ImageReference::BlitImage(in, out, kBlitModeCopy);
}

mtl::TextureType TextureTypeFor(TextureDimension dimension)
{
    switch (dimension)
    {
    case kTexDim3D:
        return mtl::kTextureType3D;
    case kTexDimCUBE:
        return mtl::kTextureTypeCube;
    case kTexDim2DArray:
        return mtl::kTextureType2DArray;
    case kTexDimCubeArray:
        return mtl::kTextureTypeCubeArray;
    default:
        return mtl::kTextureType2D;
    }
}

void StoreTexture(TextureID id, mtl::Texture* texture)
{
    // An id that already has an entry keeps it, along with its sampler key, and just changes
    // texture. The entry takes its own reference, so the caller still has to release the one it
    // holds.
    if (MetalTextureEntry* entry = FindEntry(id))
    {
        mtl::Assign(entry->texture, texture);
        return;
    }
    MetalTextureEntry* entry = AllocateMetalTextureEntry();
    entry->texture = mtl::Retain(texture);
    entry->sampler = MetalSamplerKey();
    TextureIdMap::Register(id, reinterpret_cast<intptr_t>(entry));
}

// Serves ids that have no entry. The texture is made on first need and kept by the binding; if
// creation fails the pointer stays null and the next call tries again.
const MetalTextureEntry& DefaultEntry(mtl::Device* device, MetalTextureBinding& binding)
{
    if (binding.defaultTexture == nullptr)
    {
        // The descriptor comes from a convenience constructor and is autoreleased, so a pool is
        // opened to free it here rather than at some later drain.
        mtl::AutoreleasePool pool;
        mtl::TextureDescriptor* descriptor = mtl::TextureDescriptor::texture2DDescriptorWithPixelFormat(
            mtl::kPixelFormatRGBA8Unorm, 4, 4, false);
        binding.defaultTexture = device->newTextureWithDescriptor(descriptor);
        if (binding.defaultTexture != nullptr)
        {
            static const uint8_t kZeros[64] = {};
            binding.defaultTexture->replaceRegion(mtl::MakeRegion(0, 0, 4, 4), 0, 0, kZeros, 16, 64);
        }
        binding.defaultEntry.texture = binding.defaultTexture;
        binding.defaultEntry.sampler = MetalSamplerKey();
        binding.defaultEntry.sampler.wrapU = binding.defaultEntry.sampler.wrapV =
            binding.defaultEntry.sampler.wrapW = 1;
    }
    return binding.defaultEntry;
}
} // namespace

MetalTextureEntry* AllocateMetalTextureEntry()
{
    PoolLock lock;
    EntryBlock* block = s_Pool.lastAllocated;
    if (block == nullptr || block->freeCount == 0)
    {
        block = nullptr;
        for (EntryBlock* b = s_Pool.first; b != nullptr; b = b->next)
            if (b->freeCount != 0)
            {
                block = b;
                break;
            }
        if (block == nullptr)
        {
            block = NewBlock();
            EntryBlock** tail = &s_Pool.first;
            while (*tail != nullptr)
                tail = &(*tail)->next;
            *tail = block;
        }
    }
    s_Pool.lastAllocated = block;
    MetalTextureEntry* entry = &block->entries[block->freeHead];
    block->freeHead = reinterpret_cast<uint8_t*>(entry)[0];
    --block->freeCount;
    // Wipes the link byte along with the rest, so the caller gets a null texture and a cleared
    // sampler key.
    std::memset(static_cast<void*>(entry), 0, sizeof(*entry));
    return entry;
}

// Returns the entry to its block but does not release its texture, which the caller must have
// cleared first. The freed entry heads the list and is the next one its block gives out. A pointer
// that lies in no block is ignored.
void FreeMetalTextureEntry(MetalTextureEntry* entry)
{
    PoolLock lock;
    EntryBlock* block = s_Pool.lastFreed;
    if (block == nullptr || !Holds(block, entry))
        for (block = s_Pool.first; block != nullptr && !Holds(block, entry); block = block->next)
        {
        }
    if (block == nullptr)
        return;
    reinterpret_cast<uint8_t*>(entry)[0] = block->freeHead;
    block->freeHead = static_cast<uint8_t>(entry - block->entries);
    ++block->freeCount;
    s_Pool.lastFreed = block;
}

size_t GetMetalTextureEntryBlockCount()
{
    PoolLock lock;
    size_t count = 0;
    for (EntryBlock* b = s_Pool.first; b != nullptr; b = b->next)
        ++count;
    return count;
}

// Frees every block whether or not its entries are in use, so ids still registered would be left
// pointing at freed memory.
void CleanupMetalTextureEntries()
{
    PoolLock lock;
    while (s_Pool.first != nullptr)
    {
        EntryBlock* next = s_Pool.first->next;
        FreeWithLabel(s_Pool.first, kMemGfxDevice);
        s_Pool.first = next;
    }
    s_Pool.lastAllocated = s_Pool.lastFreed = nullptr;
}

MetalTextureBinding::~MetalTextureBinding()
{
    mtl::Release(defaultTexture);
}

void MetalTextureBinding::Forget()
{
    std::memset(textures, 0, sizeof(textures));
    std::memset(static_cast<void*>(samplerKeys), 0, sizeof(samplerKeys));
}

// Drops the smallest mips, those whose sides fall below the format's minimum image size. With a
// minimum of 8, levelsOfMinimum counts 8, 4, 2 and 1 as 4, so a 256-pixel texture with 9 mips
// uploads 9 - 3 = 6 levels, down to 8 x 8. At least one level is kept however small the texture
// is.
int MetalUploadLevelCount(TextureDimension dimension, TextureFormat uploadFormat, int mipCount)
{
    const bool cube = dimension == kTexDimCUBE || dimension == kTexDimCubeArray;
    int minimum = 1;
    if (cube && (uploadFormat == kTexFormatPVRTC_RGB4 || uploadFormat == kTexFormatPVRTC_RGBA4))
        minimum = 16;
    else if (IsPVRTC(uploadFormat))
        minimum = 8;
    else
        minimum =
            static_cast<int>(GetMinimumImageSize(GetGraphicsFormatFromTextureFormat(uploadFormat, false)));
    int levelsOfMinimum = 1;
    for (int side = minimum; side > 1; side >>= 1)
        ++levelsOfMinimum;
    const int levels = mipCount - (levelsOfMinimum - 1);
    return levels > 0 ? levels : 1;
}

void UploadMetalTexture(mtl::Device* device, TextureID id, TextureDimension dimension, TextureFormat format,
                        const uint8_t* data, size_t dataSize, size_t bytesPerSlice, int width, int height,
                        int depth, int mipCount, int colorSpace)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    TextureFormat createFormat = format;
    if (IsCompressedTextureFormat(format) && int(format) < int(GraphicsCapsMetal::kTextureFormats) &&
        caps.metal.textureFormatSupported[format] == 0)
    {
        // Decoded in software to RGBA32, which is also what the texture, the scratch and the upload take.
        WarnFormatDecompressed(GetGraphicsFormatFromTextureFormat(format, false));
        createFormat = kTexFormatRGBA32;
    }
    const MetalTextureFormatInfo info = MetalPixelFormatForTextureFormat(createFormat, colorSpace == 1);
    const TextureFormat upload = info.uploadFormat;
    const int levels = MetalUploadLevelCount(dimension, upload, mipCount);
    const bool arrayed = dimension == kTexDim2DArray || dimension == kTexDimCubeArray;

    mtl::TextureDescriptor* made = NewMetalDescriptor<mtl::TextureDescriptor>(kMetalTextureDescriptorClass);
    if (made == nullptr)
    {
        // On failure any earlier texture of this id goes too, so a later bind cannot show old
        // contents under the id.
        DeleteMetalTexture(id);
        return;
    }
    mtl::TextureDescriptor& descriptor = *made;
    descriptor.width = size_t(std::max(width, 1));
    descriptor.height = size_t(std::max(height, 1));
    descriptor.depth = arrayed ? 1 : size_t(std::max(depth, 1));
    descriptor.pixelFormat = info.pixelFormat;
    // Metal counts a cube array in whole cubes: a depth of 2 gives arrayLength 2, but the upload
    // below walks 12 slices.
    descriptor.arrayLength = arrayed ? size_t(std::max(depth, 1)) : 1;
    descriptor.mipmapLevelCount = size_t(levels);
    if (caps.metal.hasTextureUsage)
        descriptor.usage =
            mtl::kTextureUsageShaderRead | mtl::kTextureUsageRenderTarget | mtl::kTextureUsagePixelFormatView;
    descriptor.textureType = TextureTypeFor(dimension);
    mtl::Texture* texture = device->newTextureWithDescriptor(made);
    made->release();
    if (texture == nullptr)
    {
        DeleteMetalTexture(id);
        return;
    }
    // The entry holds its own reference from here on, and so each exit below releases the one from
    // creation.
    StoreTexture(id, texture);
    if (data == nullptr)
    {
        texture->release();
        return;
    }

    int slices = 1;
    if (dimension == kTexDimCUBE)
        slices = 6;
    else if (dimension == kTexDim2DArray)
        slices = depth;
    else if (dimension == kTexDimCubeArray)
        slices = 6 * depth;
    const int volumeDepth = dimension == kTexDim3D ? depth : 1;
    const bool convert = upload != format;
    uint8_t* scratch = nullptr;
    // One buffer sized for the top level serves them all, since smaller mips need no more and each
    // layer is uploaded before the next is converted.
    if (convert)
        scratch = static_cast<uint8_t*>(AllocateWithLabel(
            size_t(ComputeTextureSize(std::max(width, 1), std::max(height, 1), upload)), 16, kMemTempAlloc));
    const bool wholeLevels = IsPVRTC(upload);
    for (int slice = 0; slice < slices; ++slice)
    {
        // Levels lie back to back inside a slice, but each slice starts at a multiple of
        // bytesPerSlice, so mips left out by the level count are stepped over.
        size_t offset = bytesPerSlice * size_t(slice);
        for (int level = 0; level < levels; ++level)
        {
            const int w = std::max(1, width >> level), h = std::max(1, height >> level);
            const int d = std::max(1, volumeDepth >> level);
            const size_t sourceBytes = size_t(ComputeTextureSize(w, h, format));
            for (int layer = 0; layer < d; ++layer)
            {
                // Testing the offset first keeps the unsigned subtraction from wrapping. When data
                // runs short the upload stops here, and the texture stays registered with the
                // levels already written.
                if (offset > dataSize || sourceBytes > dataSize - offset)
                {
                    LogReport(
                        kLogModeError, 0,
                        "Texture upload stopped at mip %i of slice %i: it needs %zu bytes at offset %zu, but "
                        "only %zu bytes were given",
                        level, slice, sourceBytes, offset, dataSize);
                    FreeWithLabel(scratch, kMemTempAlloc);
                    texture->release();
                    return;
                }
                const uint8_t* pixels = data + offset;
                if (convert)
                {
                    ConvertImage(format, pixels, sourceBytes, upload, scratch, w, h);
                    pixels = scratch;
                }
                // Metal expects zero for both strides with PVRTC data, which is not laid out in
                // rows.
                const size_t rowBytes =
                    wholeLevels ? 0 : mtl::PixelFormatRowBytes(info.pixelFormat, size_t(w));
                const size_t imageBytes =
                    wholeLevels ? 0 : mtl::PixelFormatImageBytes(info.pixelFormat, size_t(w), size_t(h));
                texture->replaceRegion({{0, 0, size_t(layer)}, {size_t(w), size_t(h), 1}}, size_t(level),
                                       size_t(slice), pixels, rowBytes, imageBytes);
                offset += sourceBytes;
            }
        }
    }
    FreeWithLabel(scratch, kMemTempAlloc);
    texture->release();
}

void UploadMetalTextureRegion(TextureID id, const uint8_t* data, size_t dataSize, int x, int y, int width,
                              int height, TextureFormat format)
{
    MetalTextureEntry* entry = FindEntry(id);
    if (entry == nullptr || entry->texture == nullptr || data == nullptr || width <= 0 || height <= 0)
        return;
    mtl::Texture* texture = entry->texture;
    // No conversion takes place here, so the data must already be in the texture's own layout with
    // tightly packed rows. A 16 x 8 region at 4 bytes per pixel has 64-byte rows and needs 512
    // bytes.
    const size_t rowBytes = size_t(width) * size_t(GetBytesFromTextureFormat(format));
    // Negative origins are rejected before the casts to size_t, which would turn them into huge
    // values.
    if (x < 0 || y < 0 || size_t(x) + size_t(width) > texture->width() ||
        size_t(y) + size_t(height) > texture->height())
    {
        LogReport(kLogModeError, 0, "Texture region (%i, %i) %i x %i is outside the %zu x %zu texture", x, y,
                  width, height, texture->width(), texture->height());
        return;
    }
    if (rowBytes * size_t(height) > dataSize)
    {
        LogReport(kLogModeError, 0, "Texture region upload needs %zu bytes, but only %zu bytes were given",
                  rowBytes * size_t(height), dataSize);
        return;
    }
    texture->replaceRegion(mtl::MakeRegion(size_t(x), size_t(y), size_t(width), size_t(height)), 0, data,
                           rowBytes);
}

void RegisterMetalTexture(TextureID id, mtl::Texture* texture)
{
    if (id != 0)
        StoreTexture(id, texture);
}

mtl::Texture* GetMetalTexture(TextureID id)
{
    const MetalTextureEntry* entry = FindEntry(id);
    return entry != nullptr ? entry->texture : nullptr;
}

void DeleteMetalTexture(TextureID id)
{
    MetalTextureEntry* entry = FindEntry(id);
    if (entry == nullptr)
        return;
    mtl::Clear(entry->texture);
    FreeMetalTextureEntry(entry);
    TextureIdMap::Unregister(id);
}

void SetMetalTextureParams(TextureID id, const MetalSamplerKey& key)
{
    if (MetalTextureEntry* entry = FindEntry(id))
        entry->sampler = key;
}

// Stage 0 is compute, 1 vertex and 2 fragment. The result is false when an index is out of range
// or when id 0 has no entry; an unknown nonzero id gets the default entry. A negative samplerIndex
// binds the texture alone.
bool BindMetalTexture(mtl::Device* device, MetalTextureBinding& binding, int stage, int textureIndex,
                      int samplerIndex, TextureID id, mtl::RenderCommandEncoder* render,
                      mtl::ComputeCommandEncoder* compute)
{
    if (stage < 0 || stage > 2 || textureIndex < 0 || textureIndex >= MetalTextureBinding::kTextureSlots ||
        samplerIndex >= MetalTextureBinding::kSamplerSlots)
        return false;
    const MetalTextureEntry* entry = FindEntry(id);
    if (entry == nullptr)
    {
        if (id == 0)
            return false;
        entry = &DefaultEntry(device, binding);
    }
    TextureID& rememberedId = binding.textures[stage][textureIndex];
    // Compute bindings go to the encoder on each call without being compared to the remembered
    // ones, and RebindMetalTextures does not replay them.
    if (stage == 0)
    {
        if (compute != nullptr)
            compute->setTexture(entry->texture, size_t(textureIndex));
        rememberedId = id;
        if (samplerIndex >= 0)
        {
            mtl::SamplerState* sampler = binding.samplers.Get(device, entry->sampler);
            if (compute != nullptr)
                compute->setSamplerState(sampler, size_t(samplerIndex));
            binding.samplerKeys[0][samplerIndex] = entry->sampler;
        }
        return true;
    }
    // A call with no render encoder still records the id, so RebindMetalTextures can send it once
    // there is one.
    if (rememberedId != id)
    {
        if (render != nullptr)
        {
            if (stage == 2)
                render->setFragmentTexture(entry->texture, size_t(textureIndex));
            else
                render->setVertexTexture(entry->texture, size_t(textureIndex));
        }
        rememberedId = id;
    }
    // The sampler is compared by key rather than by texture id, since changing a texture's
    // parameters alters its key but not its id.
    if (samplerIndex >= 0 && binding.samplerKeys[stage][samplerIndex] != entry->sampler)
    {
        mtl::SamplerState* sampler = binding.samplers.Get(device, entry->sampler);
        if (render != nullptr)
        {
            if (stage == 2)
                render->setFragmentSamplerState(sampler, size_t(samplerIndex));
            else
                render->setVertexSamplerState(sampler, size_t(samplerIndex));
        }
        binding.samplerKeys[stage][samplerIndex] = entry->sampler;
    }
    return true;
}

// A new render encoder starts with nothing bound, so what is remembered for the vertex and
// fragment stages is sent without comparison. An id whose entry has gone since is skipped.
void RebindMetalTextures(mtl::Device* device, MetalTextureBinding& binding, mtl::RenderCommandEncoder* render)
{
    for (int index = 0; index < MetalTextureBinding::kTextureSlots; ++index)
    {
        if (binding.textures[1][index] != 0)
            if (const MetalTextureEntry* entry = FindEntry(binding.textures[1][index]))
                render->setVertexTexture(entry->texture, size_t(index));
        if (binding.textures[2][index] != 0)
            if (const MetalTextureEntry* entry = FindEntry(binding.textures[2][index]))
                render->setFragmentTexture(entry->texture, size_t(index));
    }
    // Sampler slots have no empty mark: a cleared key reads as point filtering with repeat, so
    // every slot is sent.
    for (int index = 0; index < MetalTextureBinding::kSamplerSlots; ++index)
    {
        render->setVertexSamplerState(binding.samplers.Get(device, binding.samplerKeys[1][index]),
                                      size_t(index));
        render->setFragmentSamplerState(binding.samplers.Get(device, binding.samplerKeys[2][index]),
                                        size_t(index));
    }
}

namespace
{
// Called for each registered record while the map is being emptied, so it leaves unregistering to
// the map.
void ReleaseEntry(intptr_t record)
{
    MetalTextureEntry* entry = reinterpret_cast<MetalTextureEntry*>(record);
    mtl::Clear(entry->texture);
    FreeMetalTextureEntry(entry);
}
} // namespace

void ReleaseAllMetalTextures()
{
    if (TextureIdMap::IsCreated())
        TextureIdMap::UnregisterAll(&ReleaseEntry);
}
