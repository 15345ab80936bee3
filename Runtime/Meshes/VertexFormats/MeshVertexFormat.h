#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/GfxDevice/VertexChannelsInfo.h"

#include <cstdint>
#include <cstring>
#include <map>

class GfxDevice;
class VertexDeclaration;

// One distinct channel layout, shared by every mesh that has it, with the device declarations made
// from it per requested channel set and second format.
class MeshVertexFormat
{
public:
    MeshVertexFormat(int32_t serialId, const VertexChannelsInfo& layout, bool useRealDevice);

    // Requested channels the layout lacks are dropped unless the device binds them by default or they
    // are texture coordinates (those reuse the last present set).
    VertexDeclaration* GetVertexDeclaration(GfxDevice& device, uint32_t requestedChannels,
                                            const MeshVertexFormat* second = nullptr);
    // The layout a declaration is made from, without asking the device.
    VertexChannelsInfo BuildDeclarationLayout(uint32_t effectiveChannels, const MeshVertexFormat* second) const;
    uint32_t GetEffectiveChannels(uint32_t requestedChannels) const;

    int32_t GetSerialId() const { return m_SerialId; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    const VertexChannelsInfo& GetLayout() const { return m_Layout; }
    size_t GetCachedDeclarationCount() const { return m_Cache.size(); }
    bool UsesRealDevice() const { return m_UseRealDevice; }

private:
    struct CacheEntry
    {
        uint64_t key;
        VertexDeclaration* declaration;
    };

    int32_t m_SerialId;
    uint32_t m_ChannelMask;
    VertexChannelsInfo m_Layout;
    dynamic_array<CacheEntry> m_Cache;
    // The device destroy count the cache was filled under.
    uint32_t m_CacheDeviceGeneration;
    bool m_UseRealDevice;
};

// Interns channel layouts: byte-identical layouts give the same format. Formats live until clean-up.
class MeshVertexFormatManager
{
public:
    MeshVertexFormatManager();
    ~MeshVertexFormatManager();
    MeshVertexFormatManager(const MeshVertexFormatManager&) = delete;
    MeshVertexFormatManager& operator=(const MeshVertexFormatManager&) = delete;

    MeshVertexFormat* GetMeshVertexFormat(const VertexChannelsInfo& layout);
    size_t GetFormatCount() const { return m_Formats.size(); }

private:
    struct LayoutLess
    {
        bool operator()(const VertexChannelsInfo& a, const VertexChannelsInfo& b) const
        {
            return std::memcmp(&a, &b, sizeof(VertexChannelsInfo)) < 0;
        }
    };
    typedef std::map<VertexChannelsInfo, MeshVertexFormat*, LayoutLess,
                     stl_allocator<std::pair<const VertexChannelsInfo, MeshVertexFormat*>, kMemDefault, 16>>
        FormatMap;

    FormatMap m_Formats;
    int32_t m_LastSerialId;
};

// Null before the runtime is initialised and after clean-up.
MeshVertexFormatManager* GetMeshVertexFormatManager();

// A fixed channel set in the default formats, declared by a static initialiser and resolved to its shared
// format when the runtime starts. The handles form a list of their own, so any number can be declared.
class StaticVertexFormat
{
public:
    explicit StaticVertexFormat(uint32_t channelMask);
    StaticVertexFormat(const StaticVertexFormat&) = delete;
    StaticVertexFormat& operator=(const StaticVertexFormat&) = delete;

    uint32_t GetChannelMask() const { return m_ChannelMask; }
    MeshVertexFormat* GetVertexFormat() const { return m_Format; }

private:
    friend void ResolveStaticVertexFormats();
    uint32_t m_ChannelMask;
    MeshVertexFormat* m_Format;
    StaticVertexFormat* m_Next;
};

// Resolves every declared handle, in declaration order; the runtime's start calls it once the manager
// exists.
void ResolveStaticVertexFormats();
