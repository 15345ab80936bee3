/*
 * Creates 2D textures whose memory is committed tile by tile, and uploads or drops single tiles.
 * Creation allocates the texture and stores its size, tile size, sparse level count and format in
 * a map by texture id; each upload looks the entry up there to turn tile coordinates into texels.
 * An id without an entry is ignored by uploads, so creation has to succeed first.
 */
#include "Runtime/GfxDevice/opengles/SparseTexturesGLES.h"

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

#include <algorithm>
#include <functional>
#include <map>

namespace
{
typedef std::map<TextureID, SparseTextureGLES, std::less<TextureID>,
                 stl_allocator<std::pair<const TextureID, SparseTextureGLES>, kMemGfxDevice>>
    SparseTextureMap;

// Used only on the thread that owns the GL context, so it needs no lock of its own.
SparseTextureMap s_SparseTextures;

// Empties the bookkeeping alone; the GL textures themselves are not touched here.
void ClearSparseTextures(void*)
{
    s_SparseTextures.clear();
}

RegisterRuntimeInitializeAndCleanup s_SparseTexturesRegistration([](void*) {}, &ClearSparseTextures);

// Returns both sizes in one value, height in the upper 32 bits and width in the lower: 256 wide
// and 128 high gives 0x0000008000000100.
uint64_t PackTileSize(int tileWidth, int tileHeight)
{
    // Going through uint32_t first prevents sign extension, which would let a negative width
    // overwrite the height bits.
    return (static_cast<uint64_t>(static_cast<uint32_t>(tileHeight)) << 32) |
           static_cast<uint32_t>(tileWidth);
}
} // namespace

uint64_t CreateSparseTextureGLES(CallLayerGLES& layer, TextureID texture, int width, int height,
                                 GraphicsFormat format, int mipCount)
{
    // The old entry goes first, so that if creation fails the id has no leftover tile layout for
    // uploads to use.
    s_SparseTextures.erase(texture);
    TextureRecordGLES* record = FindOrCreateTextureRecord(texture);
    if (record == nullptr)
        return PackTileSize(1, 1);
    if (record->name == 0)
        record->name = GenTexture(layer);
    record->target = GL_TEXTURE_2D;
    record->format = format;
    record->width = width;
    record->height = height;
    record->depth = 1;
    record->mipCount = mipCount;

    layer.BindTexture(0, record->name, GL_TEXTURE_2D);
    SparseTextureGLES entry = {width, height, 1, 1, 0, format};
    // On failure the caller gets a 1x1 tile size and no entry is stored, so later tile uploads for
    // this id return without doing anything.
    if (!AllocateSparseTexture(layer, GL_TEXTURE_2D, mipCount, format, width, height, entry.tileWidth,
                               entry.tileHeight, entry.sparseLevels))
        return PackTileSize(1, 1);
    s_SparseTextures[texture] = entry;
    return PackTileSize(entry.tileWidth, entry.tileHeight);
}

// Null data releases the tile's memory instead of filling it. Tile coordinates count tiles within
// the given mip level, not texels.
void UploadSparseTextureTileGLES(CallLayerGLES& layer, TextureID texture, int tileX, int tileY, int mip,
                                 const uint8_t* data, size_t dataSize)
{
    const SparseTextureMap::const_iterator found = s_SparseTextures.find(texture);
    if (found == s_SparseTextures.end())
        return;
    const SparseTextureGLES& entry = found->second;
    TextureRecordGLES* record = FindOrCreateTextureRecord(texture);
    if (record == nullptr)
        return;
    layer.BindTexture(0, record->name, GL_TEXTURE_2D);

    // With 128x128 tiles, tile (2, 1) starts at texel (256, 128).
    const int x = tileX * entry.tileWidth;
    const int y = tileY * entry.tileHeight;
    // A level smaller than a tile is uploaded at its own size: a 1024-wide texture with 256-wide
    // tiles is 128 wide at mip 3, so 128 is used. The inner maximum keeps tiny levels at 1 texel.
    const int width = std::min(entry.tileWidth, std::max(entry.width >> mip, 1));
    const int height = std::min(entry.tileHeight, std::max(entry.height >> mip, 1));
    const size_t size = static_cast<size_t>(ComputeGraphicsFormatImageSize(width, height, entry.format));
    // Checked before any page is committed, so a refused tile leaves the texture's memory as it
    // was.
    if (data != nullptr && size > dataSize)
    {
        LogReport(kLogModeError, 0,
                  "Sparse texture tile refused: %ix%i needs %zu bytes, but only %zu were given", width,
                  height, size, dataSize);
        return;
    }
    // Pages must be committed before the upload, as writes to uncommitted ones are discarded.
    // Whole tiles are committed even when the image is smaller, and levels from sparseLevels on
    // are not committed individually.
    if (mip < entry.sparseLevels)
        CommitTexturePages(layer, GL_TEXTURE_2D, mip, x, y, 0, entry.tileWidth, entry.tileHeight, 1,
                           data != nullptr);
    if (data == nullptr)
        return;
    UploadTextureRegion(layer, record->name, GL_TEXTURE_2D, entry.format, mip, x, y, 0, width, height, 1,
                        size, data);
}

void ForgetSparseTexture(TextureID texture)
{
    s_SparseTextures.erase(texture);
}

// Returns null for an id that is not sparse. The pointer leads into the map and is valid until
// that entry is erased, which creating the texture again also does.
const SparseTextureGLES* FindSparseTextureGLES(TextureID texture)
{
    const SparseTextureMap::const_iterator found = s_SparseTextures.find(texture);
    return found != s_SparseTextures.end() ? &found->second : nullptr;
}
