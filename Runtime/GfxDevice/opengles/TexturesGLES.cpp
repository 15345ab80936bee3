/*
 * Issues the GL calls that create, fill, copy and delete textures, choosing each call from the
 * target's dimension and the format's table entry. Storage is either immutable, made once for all
 * levels, or mutable, specified level by level; AllocateTextureStorage and UploadTextureLevel must
 * agree on which, so both ask UsesImmutableStorage. Work on a named texture happens inside a
 * ScopedTextureBind, which goes through the call layer's binding cache. The sparse functions
 * instead act on whatever texture the caller has bound to the target.
 */
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

#include <algorithm>

namespace
{
// Binds a texture on the active unit for the scope and gives the unit its previous texture back.
class ScopedTextureBind
{
public:
    ScopedTextureBind(CallLayerGLES& layer, uint32_t name, uint32_t target)
        : m_Layer(layer), m_Unit(layer.GetActiveTextureUnit()), m_PreviousName(layer.GetBoundTexture(m_Unit)),
          m_PreviousTarget(layer.GetBoundTextureTarget(m_Unit))
    {
        layer.BindTextureOnActiveUnit(name, target);
    }
    // Rebinds on whichever unit is active now, so the active unit must not change while the scope
    // is open.
    ~ScopedTextureBind() { m_Layer.BindTextureOnActiveUnit(m_PreviousName, m_PreviousTarget); }
    ScopedTextureBind(const ScopedTextureBind&) = delete;
    ScopedTextureBind& operator=(const ScopedTextureBind&) = delete;

private:
    CallLayerGLES& m_Layer;
    // Declared ahead of the previous name and target because members are initialised in
    // declaration order and both are read from this unit.
    int m_Unit;
    uint32_t m_PreviousName;
    uint32_t m_PreviousTarget;
};

// The dimensions whose images take a depth or layer argument and so need the 3-D calls.
bool IsVolumeDimension(int dimension)
{
    return dimension == kTexDim3D || dimension == kTexDim2DArray || dimension == kTexDimCubeArray;
}

// For these the third coordinate picks a layer and does not shrink with the mip level, unlike the
// depth of a 3-D texture.
bool IsArrayDimension(int dimension)
{
    return dimension == kTexDim2DArray || dimension == kTexDimCubeArray;
}

// Compressed volumes and arrays always take immutable storage: there is no compressed 3-D image call to
// specify them level by level (every level that has such textures has glTexStorage3D).
bool UsesImmutableStorage(const FormatDescGLES& entry, GraphicsFormat format, int dimension)
{
    return (entry.flags & kFormatFlagTextureStorage) != 0 ||
           (IsCompressedFormat(format) && IsVolumeDimension(dimension));
}

} // namespace

bool UsesImmutableStorage(const CallLayerGLES& layer, uint32_t target, GraphicsFormat format)
{
    return UsesImmutableStorage(GetFormatDesc(layer.Tables(), format), format,
                                GetTextureDimension(layer.Tables(), target));
}

namespace
{
// OpenGL ES 2.0 wants the pixel format as the internal format of glTexImage*.
uint32_t ImageInternalFormat(const CallLayerGLES& layer, const FormatDescGLES& entry)
{
    return layer.Level() == kContextLevelES20 ? entry.format : entry.internalFormat;
}

int LargestBlockSide(GraphicsFormat format)
{
    if (!IsCompressedFormat(format))
        return 1;
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    // The longest side decides, so a non-square block such as 8 x 5 counts as 8.
    return std::max({desc.blockWidth, desc.blockHeight, desc.blockDepth});
}

// Drops the levels smaller than a block at the end of a full chain. For 4 x 4 blocks the loop
// counts sizes 4, 2 and 1, so blockLevels is 3: a 256 x 256 texture with 9 levels keeps 7, down to
// 4 x 4. Chains shorter than blockLevels keep one level, and uncompressed formats, with a block of
// 1, keep them all.
int KeptMipCount(GraphicsFormat format, int mipCount)
{
    if (mipCount < 2)
        return mipCount;
    const int block = LargestBlockSide(format);
    int blockLevels = 1;
    for (int size = block; size > 1; size >>= 1)
        ++blockLevels;
    return mipCount < blockLevels ? 1 : mipCount - blockLevels + 1;
}
} // namespace

uint32_t GenTexture(CallLayerGLES& layer)
{
    GLuint name = 0;
    layer.GL().glGenTextures(1, &name);
    return name;
}

// The kept level count is not passed on; a caller that needs it calls AllocateTextureStorage
// itself.
uint32_t CreateTexture(CallLayerGLES& layer, uint32_t target, GraphicsFormat format, int mipCount, int width,
                       int height, int depth)
{
    const uint32_t name = GenTexture(layer);
    AllocateTextureStorage(layer, name, target, format, mipCount, width, height, depth);
    return name;
}

int AllocateTextureStorage(CallLayerGLES& layer, uint32_t name, uint32_t target, GraphicsFormat format,
                           int mipCount, int width, int height, int depth)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    EntryPointsGLES& gl = layer.GL();
    const int dimension = GetTextureDimension(layer.Tables(), target);
    const FormatDescGLES& entry = GetFormatDesc(layer.Tables(), format);
    const int kept = KeptMipCount(format, mipCount);
    // When the driver can limit the highest level, the full chain is allocated and the limit below
    // hides the dropped levels. Otherwise only the kept levels are allocated. In the 256 x 256
    // example that is 9 levels with a maximum level of 6, or just 7 levels.
    const int levels = caps.hasMipMaxLevel ? mipCount : kept;

    ScopedTextureBind bind(layer, name, target);
    // Immutable storage cannot be specified again; a second glTexStorage call would be a GL error.
    // The property is queried only where texture storage exists, and an existing texture also
    // keeps its filters and level limits.
    if (caps.gles.hasTextureStorage)
    {
        GLint immutable = 0;
        gl.glGetTexParameteriv(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
        if (immutable == 1)
            return kept;
    }

    // GL's default minifying filter needs mipmaps, so a texture with a single level would be
    // incomplete under it and could not be sampled.
    gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, mipCount < 2 ? GL_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
    gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (caps.gles.hasTextureBaseAndMaxLevel)
        gl.glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    if (caps.hasMipMaxLevel)
        gl.glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, kept - 1);

    if (UsesImmutableStorage(entry, format, dimension))
    {
        if (IsVolumeDimension(dimension))
            gl.glTexStorage3D(target, levels, entry.internalFormat, width, height, depth);
        else
            gl.glTexStorage2D(target, levels, entry.internalFormat, width, height);
        return kept;
    }

    // Mutable storage: only level 0 is specified here, without pixels, and the smaller levels come
    // from glGenerateMipmap.
    const int faces = dimension == kTexDimCUBE ? 6 : 1;
    for (int face = 0; face < faces; ++face)
    {
        // The six face targets are consecutive values, so face 3 is
        // GL_TEXTURE_CUBE_MAP_NEGATIVE_Y.
        const uint32_t imageTarget = dimension == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : target;
        if (IsCompressedFormat(format))
            gl.glCompressedTexImage2D(imageTarget, 0, entry.internalFormat, width, height, 0, 0, nullptr);
        else if (IsVolumeDimension(dimension))
            gl.glTexImage3D(target, 0, ImageInternalFormat(layer, entry), width, height, depth, 0, entry.format,
                            entry.type, nullptr);
        else
            gl.glTexImage2D(imageTarget, 0, ImageInternalFormat(layer, entry), width, height, 0, entry.format,
                            entry.type, nullptr);
    }
    // Kept outside the face loop because a cube map needs all six faces of level 0 defined before
    // its mipmaps can be generated.
    if (mipCount > 1)
        gl.glGenerateMipmap(target);
    return kept;
}

// Writes a complete level. With immutable storage the level already exists and is filled through
// sub-image calls; with mutable storage the level is specified and filled in one call, except for
// arrays. The imageSize is passed on for compressed formats only, as GL derives the others from
// format, type and dimensions.
void UploadTextureLevel(CallLayerGLES& layer, uint32_t name, uint32_t target, int faceOrSlice,
                        GraphicsFormat format, int level, int width, int height, int depth, size_t imageSize,
                        const void* data)
{
    EntryPointsGLES& gl = layer.GL();
    const int dimension = GetTextureDimension(layer.Tables(), target);
    const FormatDescGLES& entry = GetFormatDesc(layer.Tables(), format);
    const uint32_t imageTarget = dimension == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + faceOrSlice : target;
    const bool compressed = IsCompressedFormat(format);
    const GLsizei size = static_cast<GLsizei>(imageSize);
    // In a cube array each face is a layer, so 8 means face 2 of cube 1 (1 x 6 + 2). A 3-D texture
    // is written whole, from depth 0.
    const int z = IsArrayDimension(dimension) ? faceOrSlice : 0;

    ScopedTextureBind bind(layer, name, target);
    if (UsesImmutableStorage(entry, format, dimension))
    {
        if (compressed)
        {
            if (IsVolumeDimension(dimension))
                gl.glCompressedTexSubImage3D(target, level, 0, 0, z, width, height, depth, entry.internalFormat,
                                             size, data);
            else
                gl.glCompressedTexSubImage2D(imageTarget, level, 0, 0, width, height, entry.internalFormat, size,
                                             data);
        }
        else if (IsVolumeDimension(dimension))
            gl.glTexSubImage3D(target, level, 0, 0, z, width, height, depth, entry.format, entry.type, data);
        else
            gl.glTexSubImage2D(imageTarget, level, 0, 0, width, height, entry.format, entry.type, data);
        return;
    }

    // No compressed 3-D case is needed here, since compressed volumes and arrays took the
    // immutable branch above. Array slices use a sub-image call because glTexImage3D would specify
    // the whole level again and lose the slices already uploaded.
    if (compressed)
        gl.glCompressedTexImage2D(imageTarget, level, entry.internalFormat, width, height, 0, size, data);
    else if (dimension == kTexDim3D)
        gl.glTexImage3D(target, level, ImageInternalFormat(layer, entry), width, height, depth, 0, entry.format,
                        entry.type, data);
    else if (IsArrayDimension(dimension))
        gl.glTexSubImage3D(target, level, 0, 0, z, width, height, depth, entry.format, entry.type, data);
    else
        gl.glTexImage2D(imageTarget, level, ImageInternalFormat(layer, entry), width, height, 0, entry.format,
                        entry.type, data);
}

// Uses sub-image calls only, so the level must already have storage. For compressed formats GL
// expects the rectangle to start on a block boundary and to cover whole blocks, except where it
// reaches the level's edge.
void UploadTextureRegion(CallLayerGLES& layer, uint32_t name, uint32_t target, GraphicsFormat format, int level,
                         int x, int y, int z, int width, int height, int depth, size_t imageSize,
                         const void* data)
{
    EntryPointsGLES& gl = layer.GL();
    const FormatDescGLES& entry = GetFormatDesc(layer.Tables(), format);
    // A cube face's target is not a texture target: bind the cube map itself.
    const bool face = target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
    ScopedTextureBind bind(layer, name, face ? GL_TEXTURE_CUBE_MAP : target);
    if (IsCompressedFormat(format))
        gl.glCompressedTexSubImage2D(target, level, x, y, width, height, entry.internalFormat,
                                     static_cast<GLsizei>(imageSize), data);
    else if (target == GL_TEXTURE_3D)
        gl.glTexSubImage3D(target, level, x, y, z, width, height, depth, entry.format, entry.type, data);
    else
        gl.glTexSubImage2D(target, level, x, y, width, height, entry.format, entry.type, data);
}

// The copy names both textures directly, so nothing is bound and the binding cache is not
// involved. Both ends advance together: slice s and mip m of the source go to slice s and mip m of
// the destination, counted from each end's own start.
void CopyImageRegion(CallLayerGLES& layer, const TextureImageGLES& source, const TextureImageGLES& destination,
                     int sliceCount, int mipCount, int width, int height, int depth)
{
    if (GetGraphicsCaps().copyTextureSupport == 0)
        return;
    // The copy call takes one z coordinate for either kind: a depth in a volume, a layer or face
    // otherwise.
    const int sourceZ = source.target == GL_TEXTURE_3D ? source.z : source.element;
    const bool destinationVolume = destination.target == GL_TEXTURE_3D;
    const int destinationZ = destinationVolume ? destination.z : destination.element;
    for (int slice = 0; slice < sliceCount; ++slice)
    {
        for (int mip = 0; mip < mipCount; ++mip)
        {
            // Depth halves per mip only when the destination is a volume; otherwise it is a layer
            // count and stays the same. Width and height always halve, down to 1, so a 64 x 32
            // copy is 16 x 8 at the third mip.
            const int d = destinationVolume ? std::max(1, depth >> mip) : depth;
            layer.GL().glCopyImageSubData(source.name, source.target, source.mip + mip, source.x, source.y,
                                          sourceZ + slice, destination.name, destination.target,
                                          destination.mip + mip, destination.x, destination.y,
                                          destinationZ + slice, std::max(1, width >> mip),
                                          std::max(1, height >> mip), d);
        }
    }
}

// The tile size is written out even on failure, while sparseLevels is set only on success.
bool AllocateSparseTexture(CallLayerGLES& layer, uint32_t target, int mipCount, GraphicsFormat format, int width,
                           int height, int& tileWidth, int& tileHeight, int& sparseLevels)
{
    EntryPointsGLES& gl = layer.GL();
    const FormatDescGLES& entry = GetFormatDesc(layer.Tables(), format);
    GLint pageWidth = 0;
    GLint pageHeight = 0;
    gl.glGetInternalformativ(target, entry.internalFormat, GL_VIRTUAL_PAGE_SIZE_X_EXT, 1, &pageWidth);
    gl.glGetInternalformativ(target, entry.internalFormat, GL_VIRTUAL_PAGE_SIZE_Y_EXT, 1, &pageHeight);
    tileWidth = pageWidth;
    tileHeight = pageHeight;

    // A tile side of -1 accepts any size, and 0 accepts only size 0, which also keeps the
    // remainder from dividing by zero. With a side of 128, a size of 512 fits but 300 leaves 44
    // and is refused.
    const auto fits = [](int tile, int size) { return tile == -1 || (tile != 0 ? size % tile == 0 : size == 0); };
    if (!fits(tileWidth, width) || !fits(tileHeight, height))
    {
        LogReport(kLogModeError, 0,
                  "Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is %ix%i; "
                  "trying to create texture of size %ix%i",
                  tileWidth, tileHeight, width, height);
        return false;
    }

    // Must come before glTexStorage2D, because the sparse setting can no longer be changed once
    // the storage is immutable.
    gl.glTexParameteri(target, GL_TEXTURE_SPARSE_EXT, GL_TRUE);
    gl.glTexStorage2D(target, mipCount, entry.internalFormat, width, height);
    GLint levels = 0;
    gl.glGetTexParameteriv(target, GL_NUM_SPARSE_LEVELS_EXT, &levels);
    sparseLevels = levels;
    // Levels from this one on share the mip tail, which is committed as a unit, so committing its
    // first level is enough. A 1024 x 1024 texture with 3 sparse levels commits level 3, at 128 x
    // 128. When all levels are sparse there is no tail.
    if (levels < mipCount)
        CommitTexturePages(layer, target, levels, 0, 0, 0, std::max(1, width >> levels),
                           std::max(1, height >> levels), 1, true);
    return true;
}

// Acts on the texture bound to the target, so the caller binds it first. The region is in texels,
// not in tiles.
void CommitTexturePages(CallLayerGLES& layer, uint32_t target, int level, int x, int y, int z, int width,
                        int height, int depth, bool commit)
{
    layer.GL().glTexPageCommitmentARB(target, level, x, y, z, width, height, depth, commit ? GL_TRUE : GL_FALSE);
}

// A buffer texture has no storage of its own: it reads the buffer's bytes as texels of the given
// format.
void AttachTextureBuffer(CallLayerGLES& layer, uint32_t name, GraphicsFormat format, uint32_t buffer)
{
    ScopedTextureBind bind(layer, name, GL_TEXTURE_BUFFER);
    layer.GL().glTexBufferEXT(GL_TEXTURE_BUFFER, GetFormatDesc(layer.Tables(), format).internalFormat, buffer);
}

// Overwrites the levels above the base level from its contents, so the base level must be filled
// first, on all six faces for a cube map.
void GenerateMipmaps(CallLayerGLES& layer, uint32_t name, uint32_t target)
{
    ScopedTextureBind bind(layer, name, target);
    layer.GL().glGenerateMipmap(target);
}

void DeleteGLTexture(CallLayerGLES& layer, uint32_t& name)
{
    // The name is set to kInvalidNameGLES after deletion, so deleting through the same variable
    // twice does nothing the second time.
    if (name == 0 || name == kInvalidNameGLES)
        return;
    const int active = layer.GetActiveTextureUnit();
    // Bounded by both the driver's unit count and the number of units this code supports.
    const int units = std::min<int>(GetGraphicsCaps().maxTexUnits, kMaxTextureUnitsGLES);
    for (int unit = 0; unit < units; ++unit)
        if (layer.GetBoundTexture(unit) == name)
            layer.BindTexture(unit, 0, layer.GetBoundTextureTarget(unit));
    // The loop may have bound on other units, so the caller's active unit is selected again.
    layer.ActiveTexture(active);
    layer.GL().glDeleteTextures(1, &name);
    name = kInvalidNameGLES;
}

// The dimension alone decides the target, through the call layer's tables; the texture name plays
// no part.
uint32_t GetTextureTargetOfName(CallLayerGLES& layer, int dimension, uint32_t)
{
    return GetTextureTarget(layer.Tables(), dimension, 0);
}
