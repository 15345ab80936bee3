#pragma once

#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <cstddef>
#include <cstdint>

class CallLayerGLES;

// The call layer's texture operations. Each binds the texture it works on on the active unit through the
// cache and rebinds that unit's previous texture afterwards, so the cache stays true to GL.

uint32_t GenTexture(CallLayerGLES& layer);
uint32_t CreateTexture(CallLayerGLES& layer, uint32_t target, GraphicsFormat format, int mipCount, int width,
                       int height, int depth);
// Answers the number of mip levels the texture keeps: block-compressed formats drop the levels smaller
// than one block. Immutable storage that already exists is left as it is.
int AllocateTextureStorage(CallLayerGLES& layer, uint32_t name, uint32_t target, GraphicsFormat format,
                           int mipCount, int width, int height, int depth);
// Whether the texture's storage is made once for all levels (glTexStorage*) rather than level by level.
bool UsesImmutableStorage(const CallLayerGLES& layer, uint32_t target, GraphicsFormat format);
// One mip level of one cube face (faceOrSlice), one array slice, or the whole volume of a 3-D texture.
void UploadTextureLevel(CallLayerGLES& layer, uint32_t name, uint32_t target, int faceOrSlice,
                        GraphicsFormat format, int level, int width, int height, int depth, size_t imageSize,
                        const void* data);
// A sub-rectangle of one level; cube maps pass the face's target.
void UploadTextureRegion(CallLayerGLES& layer, uint32_t name, uint32_t target, GraphicsFormat format, int level,
                         int x, int y, int z, int width, int height, int depth, size_t imageSize,
                         const void* data);

// One end of an image copy: the element is the array slice or cube face, unused for 3-D textures.
struct TextureImageGLES
{
    uint32_t name;
    uint32_t target;
    int element;
    int mip;
    int x, y, z;
};
// Copies slices × mips images, each mip at the size halved per level; nothing without image copies.
void CopyImageRegion(CallLayerGLES& layer, const TextureImageGLES& source, const TextureImageGLES& destination,
                     int sliceCount, int mipCount, int width, int height, int depth);

// Sparse storage for the texture bound to the target. Fails, with an error and nothing allocated, when the
// size is not a multiple of the format's tile size.
bool AllocateSparseTexture(CallLayerGLES& layer, uint32_t target, int mipCount, GraphicsFormat format, int width,
                           int height, int& tileWidth, int& tileHeight, int& sparseLevels);
void CommitTexturePages(CallLayerGLES& layer, uint32_t target, int level, int x, int y, int z, int width,
                        int height, int depth, bool commit);
void AttachTextureBuffer(CallLayerGLES& layer, uint32_t name, GraphicsFormat format, uint32_t buffer);
void GenerateMipmaps(CallLayerGLES& layer, uint32_t name, uint32_t target);
// Units holding the name get name 0 first, so the cache never names a deleted texture; 0 and 0xFFFFFFFF
// are ignored and the name becomes 0xFFFFFFFF.
void DeleteGLTexture(CallLayerGLES& layer, uint32_t& name);
// The target for a texture the engine did not create (plug-ins' native textures).
uint32_t GetTextureTargetOfName(CallLayerGLES& layer, int dimension, uint32_t name);
