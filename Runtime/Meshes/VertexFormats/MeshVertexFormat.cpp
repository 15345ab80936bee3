/*
 * Maps channel layouts to shared MeshVertexFormat objects and turns those into device vertex
 * declarations. The manager interns each layout under a serial id; a format then reduces a channel
 * request to its effective set, builds a declaration layout, optionally merged with a second
 * format, and caches what the device returns. Static handles link themselves into a list during
 * static initialisation, and the start-up hook creates the manager before resolving them.
 */
#include "Runtime/Meshes/VertexFormats/MeshVertexFormat.h"

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/VertexData/VertexChannels.h"

#include <algorithm>

namespace
{
// Streams count up to the highest one in use, gaps included, and an empty layout still counts as
// one.
uint32_t StreamCount(const VertexChannelsInfo& layout)
{
    uint32_t count = 1;
    for (const ChannelInfo& channel : layout.channels)
    {
        if (channel.dimension != 0)
            count = std::max<uint32_t>(count, channel.stream + 1u);
    }
    return count;
}

bool IsTexCoord(int channel)
{
    return channel >= kVertexChannelTexCoord0 && channel <= kVertexChannelTexCoord3;
}

MeshVertexFormatManager* s_Manager = nullptr;
// Both list ends are constant-initialised to null, so handles constructed by static initialisers
// in other source files can append themselves in any order.
StaticVertexFormat* s_FirstStatic = nullptr;
StaticVertexFormat* s_LastStatic = nullptr;

void InitializeManager(void*)
{
    s_Manager = PLIMO_NEW(MeshVertexFormatManager, kMemDefault)();
    ResolveStaticVertexFormats();
}

void CleanupManager(void*)
{
    PLIMO_DELETE(s_Manager, kMemDefault);
    s_Manager = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_ManagerRegistration(InitializeManager, CleanupManager);
} // namespace

MeshVertexFormat::MeshVertexFormat(int32_t serialId, const VertexChannelsInfo& layout, bool useRealDevice)
    : m_SerialId(serialId), m_ChannelMask(0), m_Layout(layout), m_Cache(kMemVertexData),
      m_CacheDeviceGeneration(GetGfxDeviceDestroyCount()), m_UseRealDevice(useRealDevice)
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (layout.channels[c].dimension != 0)
            m_ChannelMask |= 1u << c;
    }
}

uint32_t MeshVertexFormat::GetEffectiveChannels(uint32_t requestedChannels) const
{
    // Texture coordinates stay in the set even when the layout has none, because
    // BuildDeclarationLayout can substitute another set for them.
    return requestedChannels &
           (m_ChannelMask | GetGraphicsCaps().defaultVertexChannels | kVertexChannelMaskTexCoords);
}

VertexChannelsInfo MeshVertexFormat::BuildDeclarationLayout(uint32_t effective,
                                                            const MeshVertexFormat* second) const
{
    VertexChannelsInfo source = m_Layout;
    uint32_t nextStream = StreamCount(m_Layout);
    if (second != nullptr)
    {
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            ChannelInfo entry = second->m_Layout.channels[c];
            if (entry.dimension == 0)
                continue;
            // The second format's streams are numbered after the first's: if the first uses
            // streams 0 and 1, the second's stream 0 becomes 2. Where both have a channel, the
            // second's entry replaces the first's.
            entry.stream = uint8_t(entry.stream + nextStream);
            source.channels[c] = entry;
        }
        nextStream += StreamCount(second->m_Layout);
    }

    const uint32_t defaults = GetGraphicsCaps().defaultVertexChannels;
    VertexChannelsInfo result = {};
    // A stream for default values is numbered only when a channel first needs it; -1 means not
    // yet.
    int defaultStream[2] = {-1, -1};
    const ChannelInfo* lastTexCoord = nullptr;
    // The loop can stop once the channel's bit exceeds the whole mask, as no higher bit can be
    // set.
    for (int c = 0; c < kShaderChannelCount && (1u << c) <= effective; ++c)
    {
        const ChannelInfo& entry = source.channels[c];
        const bool present = entry.dimension != 0;
        // Recorded before the request test, so a present set that was not requested can still
        // stand in for a later missing one.
        if (present && IsTexCoord(c))
            lastTexCoord = &entry;
        if ((effective & (1u << c)) == 0)
            continue;
        if (present)
            result.channels[c] = entry;
        else if (IsTexCoord(c) && lastTexCoord != nullptr)
            result.channels[c] = *lastTexCoord;
        else if ((defaults & (1u << c)) != 0)
        {
            // Missing normals and tangents share one default stream, and the other defaulted
            // channels share another. Each entry is four bytes, at offset 0 or 4: with a
            // one-stream layout lacking only normal and tangent, both go to stream 1, the normal
            // at 0 and the tangent at 4.
            const int group = (c == kVertexChannelNormal || c == kVertexChannelTangent) ? 1 : 0;
            if (defaultStream[group] < 0)
                defaultStream[group] = int(nextStream++);
            const uint8_t offset = (c == kVertexChannelColor || c == kVertexChannelNormal) ? 0 : 4;
            result.channels[c] = ChannelInfo{uint8_t(defaultStream[group]), offset, kComponentFormatColor, 4};
        }
    }
    return result;
}

VertexDeclaration* MeshVertexFormat::GetVertexDeclaration(GfxDevice& device, uint32_t requestedChannels,
                                                          const MeshVertexFormat* second)
{
    const uint32_t generation = GetGfxDeviceDestroyCount();
    if (generation != m_CacheDeviceGeneration)
    {
        // The declarations belonged to a device that is gone.
        m_Cache.clear();
        m_CacheDeviceGeneration = generation;
    }
    const uint32_t effective = GetEffectiveChannels(requestedChannels);
    // The low half holds the effective channels and the high half the second format's id. Ids
    // start at 1, so 0 can stand for no second format.
    const uint64_t key = uint64_t(effective) | (uint64_t(uint32_t(second != nullptr ? second->m_SerialId : 0)) << 32);
    CacheEntry* position = std::lower_bound(m_Cache.begin(), m_Cache.end(), key,
                                            [](const CacheEntry& e, uint64_t k) { return e.key < k; });
    if (position != m_Cache.end() && position->key == key)
        return position->declaration;

    const VertexChannelsInfo layout = BuildDeclarationLayout(effective, second);
    GfxDevice& target = m_UseRealDevice ? RenderThreadGfxDevice() : device;
    VertexDeclaration* declaration = target.GetVertexDeclaration(layout);
    // Inserting at the position found by the search keeps the cache sorted by key, which
    // lower_bound depends on.
    const size_t index = size_t(position - m_Cache.begin());
    m_Cache.insert(m_Cache.begin() + index, CacheEntry{key, declaration});
    return declaration;
}

MeshVertexFormatManager::MeshVertexFormatManager() : m_LastSerialId(0) {}

MeshVertexFormatManager::~MeshVertexFormatManager()
{
    // The manager owns the formats it hands out, so callers must not delete them.
    for (auto& entry : m_Formats)
        PLIMO_DELETE(entry.second, kMemDefault);
}

MeshVertexFormat* MeshVertexFormatManager::GetMeshVertexFormat(const VertexChannelsInfo& layout)
{
    FormatMap::iterator found = m_Formats.find(layout);
    if (found != m_Formats.end())
        return found->second;
    // The increment comes first, so the first format gets id 1 and 0 is never used.
    MeshVertexFormat* format = PLIMO_NEW(MeshVertexFormat, kMemDefault)(++m_LastSerialId, layout, false);
    m_Formats.emplace(layout, format);
    return format;
}

MeshVertexFormatManager* GetMeshVertexFormatManager()
{
    return s_Manager;
}

StaticVertexFormat::StaticVertexFormat(uint32_t channelMask)
    : m_ChannelMask(channelMask), m_Format(nullptr), m_Next(nullptr)
{
    // Appends at the tail to keep declaration order. Nothing unlinks a handle, so it must live as
    // long as the list is walked.
    if (s_LastStatic != nullptr)
        s_LastStatic->m_Next = this;
    else
        s_FirstStatic = this;
    s_LastStatic = this;
}

void ResolveStaticVertexFormats()
{
    if (s_Manager == nullptr)
        return;
    ChannelFormat formats[kVertexChannelCount];
    GetDefaultChannelFormats(formats);
    for (StaticVertexFormat* handle = s_FirstStatic; handle != nullptr; handle = handle->m_Next)
    {
        VertexChannelsInfo layout;
        BuildSingleStreamChannels(handle->m_ChannelMask, formats, layout.channels);
        // Handles whose masks produce the same layout end up sharing one format. A handle
        // constructed after this walk keeps a null format until the next call.
        handle->m_Format = s_Manager->GetMeshVertexFormat(layout);
    }
}
