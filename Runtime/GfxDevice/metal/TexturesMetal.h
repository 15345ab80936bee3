#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/metal/SamplersMetal.h"
#include "Runtime/Images/TextureFormat.h"

#include <cstddef>
#include <cstdint>

namespace mtl
{
class ComputeCommandEncoder;
class Device;
class RenderCommandEncoder;
class Texture;
} // namespace mtl

// What a texture id maps to on Metal: the texture and its sampler settings.
struct MetalTextureEntry
{
    mtl::Texture* texture;
    MetalSamplerKey sampler;
};

// Entries come from blocks of 255, never returned before clean-up.
MetalTextureEntry* AllocateMetalTextureEntry();
void FreeMetalTextureEntry(MetalTextureEntry* entry);
size_t GetMetalTextureEntryBlockCount();
void CleanupMetalTextureEntries();

// The texture and sampler bindings a device remembers per stage (0 compute, 1 vertex, 2 fragment), so
// that repeated bindings are skipped and a new encoder gets them again.
struct MetalTextureBinding
{
    enum
    {
        kTextureSlots = 32,
        kSamplerSlots = 16,
    };

    MetalSamplerCache samplers;
    TextureID textures[3][kTextureSlots] = {};
    MetalSamplerKey samplerKeys[3][kSamplerSlots] = {};
    mtl::Texture* defaultTexture = nullptr;
    MetalTextureEntry defaultEntry = {};

    ~MetalTextureBinding();
    void Forget();
};

// The uploads. data is dataSize bytes; levels that would read past them are not uploaded and reported.
void UploadMetalTexture(mtl::Device* device, TextureID id, TextureDimension dimension, TextureFormat format,
                        const uint8_t* data, size_t dataSize, size_t bytesPerSlice, int width, int height,
                        int depth, int mipCount, int colorSpace);
void UploadMetalTextureRegion(TextureID id, const uint8_t* data, size_t dataSize, int x, int y, int width,
                              int height, TextureFormat format);
void RegisterMetalTexture(TextureID id, mtl::Texture* texture);
mtl::Texture* GetMetalTexture(TextureID id);
void DeleteMetalTexture(TextureID id);
void SetMetalTextureParams(TextureID id, const MetalSamplerKey& key);
// Stage 0 compute (on the compute encoder), 1 vertex, 2 fragment; sampler index -1 for none.
bool BindMetalTexture(mtl::Device* device, MetalTextureBinding& binding, int stage, int textureIndex,
                      int samplerIndex, TextureID id, mtl::RenderCommandEncoder* render,
                      mtl::ComputeCommandEncoder* compute);
void RebindMetalTextures(mtl::Device* device, MetalTextureBinding& binding,
                         mtl::RenderCommandEncoder* render);
// Deletes every id the map holds (device destruction).
void ReleaseAllMetalTextures();
// The number of levels an upload makes: levels below the format's minimum size are left out.
int MetalUploadLevelCount(TextureDimension dimension, TextureFormat uploadFormat, int mipCount);
