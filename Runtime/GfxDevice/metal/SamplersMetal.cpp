/*
 * Turns a texture's sampling settings into Metal sampler states and shares one state among
 * textures whose settings match. MakeMetalSamplerKey squeezes the settings into a small key, and
 * MetalSamplerCache::Get looks that key up, building a state on the first miss. The cache owns the
 * states, so a pointer from Get is borrowed and lasts until Clear or the end of the cache.
 */
#include "Runtime/GfxDevice/metal/SamplersMetal.h"

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/metal/PipelinesMetal.h"

#include <algorithm>
#include <cstdio>

namespace
{
uint32_t AddressMode(uint8_t wrap)
{
    switch (wrap)
    {
    case 1:
        return mtl::kSamplerAddressModeClampToEdge;
    case 2:
    case 3:
        return mtl::kSamplerAddressModeMirrorRepeat;
    default:
        return mtl::kSamplerAddressModeRepeat;
    }
}
} // namespace

MetalSamplerKey MakeMetalSamplerKey(const GfxTextureParams& params)
{
    // Keys are compared as raw bytes, padding included, so the whole key is zeroed before its
    // fields are set.
    MetalSamplerKey key = {};
    key.filter = static_cast<uint8_t>(std::clamp(params.filterMode, 0, 2));
    key.wrapU = static_cast<uint8_t>(std::clamp(params.wrapU, 0, 3));
    key.wrapV = static_cast<uint8_t>(std::clamp(params.wrapV, 0, 3));
    key.wrapW = static_cast<uint8_t>(std::clamp(params.wrapW, 0, 3));
    key.anisotropy = static_cast<uint8_t>(std::clamp(params.anisoLevel, 0, 255));
    key.flags = params.hasMipMaps ? 1 : 0;
    return key;
}

mtl::SamplerState* MetalSamplerCache::Get(mtl::Device* device, const MetalSamplerKey& key)
{
    auto found = m_States.find(key);
    if (found != m_States.end())
        return found->second;
    mtl::SamplerDescriptor* made = NewMetalDescriptor<mtl::SamplerDescriptor>(kMetalSamplerDescriptorClass);
    if (made == nullptr)
        return nullptr;
    mtl::SamplerDescriptor& descriptor = *made;
    const uint32_t linear =
        key.filter != 0 ? mtl::kSamplerMinMagFilterLinear : mtl::kSamplerMinMagFilterNearest;
    descriptor.minFilter = descriptor.magFilter = linear;
    // Filter 1 blends within a level but picks the nearest mip; only 2 blends between mips.
    descriptor.mipFilter = key.filter == 2 ? mtl::kSamplerMipFilterLinear : mtl::kSamplerMipFilterNearest;
    // Metal takes an anisotropy from 1 to 16, so 0 leaves the descriptor's default and a level of
    // 32 becomes 16.
    if (key.anisotropy != 0)
        descriptor.maxAnisotropy = std::min<size_t>(key.anisotropy, 16);
    descriptor.sAddressMode = AddressMode(key.wrapU);
    descriptor.tAddressMode = AddressMode(key.wrapV);
    descriptor.rAddressMode = AddressMode(key.wrapW);
    char label[64];
    std::snprintf(label, sizeof(label), "Sampler_flt%i_wrap%i%i%i", key.filter, key.wrapU, key.wrapV,
                  key.wrapW);
    descriptor.setLabel(label);
    mtl::SamplerState* state = device->newSamplerStateWithDescriptor(made);
    made->release();
    m_States.emplace(key, state);
    return state;
}

void MetalSamplerCache::Clear()
{
    for (auto& entry : m_States)
        mtl::Release(entry.second);
    m_States.clear();
}
