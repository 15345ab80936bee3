#pragma once

#include "Runtime/Core/Containers/StlAllocator.h"

#include <cstdint>
#include <cstring>
#include <map>

namespace mtl
{
class Device;
class SamplerState;
} // namespace mtl
struct GfxTextureParams;

// A texture's sampling settings as Metal sampler states are shared by: compared byte-wise.
struct MetalSamplerKey
{
    uint8_t zero[4];
    uint8_t filter;              // 0 point, 1 bilinear, 2 trilinear
    uint8_t wrapU, wrapV, wrapW; // 0 repeat, 1 clamp, 2 mirror, 3 mirror once
    uint8_t anisotropy;          // 0 off
    uint8_t flags;               // bit 0: the texture has mip maps
    uint8_t pad[2];

    bool operator<(const MetalSamplerKey& other) const
    {
        return std::memcmp(this, &other, sizeof(*this)) < 0;
    }
    bool operator==(const MetalSamplerKey& other) const
    {
        return std::memcmp(this, &other, sizeof(*this)) == 0;
    }
    bool operator!=(const MetalSamplerKey& other) const { return !(*this == other); }
};
static_assert(sizeof(MetalSamplerKey) == 12, "sampler keys are twelve bytes");

MetalSamplerKey MakeMetalSamplerKey(const GfxTextureParams& params);

// Sampler states by key, made on first use and kept until the device goes.
class MetalSamplerCache
{
public:
    MetalSamplerCache() = default;
    ~MetalSamplerCache() { Clear(); }
    MetalSamplerCache(const MetalSamplerCache&) = delete;
    MetalSamplerCache& operator=(const MetalSamplerCache&) = delete;

    mtl::SamplerState* Get(mtl::Device* device, const MetalSamplerKey& key);
    void Clear();
    size_t GetCount() const { return m_States.size(); }

private:
    std::map<MetalSamplerKey, mtl::SamplerState*, std::less<MetalSamplerKey>,
             stl_allocator<std::pair<const MetalSamplerKey, mtl::SamplerState*>, kMemGfxDevice>>
        m_States;
};
