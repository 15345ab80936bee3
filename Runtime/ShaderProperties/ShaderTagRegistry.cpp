/*
 * Interns shader tag names as small integer ids in one static table that the ShaderTagRegistry
 * functions forward to. Ids are handed out in order of registration and stay valid until Cleanup.
 * Look-ups share a reader lock and additions take the writer lock, but Initialize and Cleanup
 * change the map pointer without it, so no other thread may use the table while they run.
 */
#include "Runtime/ShaderProperties/ShaderTagRegistry.h"

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/ShaderProperties/RegistryNames.h"

#include <map>

namespace
{
const char* const kBuiltinTagNames[kBuiltinShaderTagCount] = {
    "LIGHTMODE",       "SHADOWCASTER",   "SHADOWCOLLECTOR", "Vertex",         "VertexLM",
    "VertexLMRGBM",    "true",           "QUEUE",           "REQUIREOPTIONS", "FORCENOSHADOWCASTING",
    "IGNOREPROJECTOR", "SHADOWSUPPORT",  "PASSFLAGS",       "RenderType",     "DisableBatching",
    "LodFading",       "RenderPipeline",
};

const char* const kLightModeNames[kShaderLightModeCount] = {
    "ALWAYS",     "VERTEX",      "VERTEXLM",      "VERTEXLMRGBM",  "FORWARDBASE",
    "FORWARDADD", "PREPASSBASE", "PREPASSFINAL",  "SHADOWCASTER",  "SHADOWCOLLECTOR",
    "DEFERRED",   "META",        "MOTIONVECTORS", "NEVEREXECUTED",
};

// Names that differ only in case share one id, and the spelling registered first is the one
// GetName returns.
struct CaseInsensitiveLess
{
    bool operator()(const char* a, const char* b) const { return StrICmp(a, b) < 0; }
};

constinit ShaderTagTable s_Table;
} // namespace

struct ShaderTagTable::TagMap : std::map<const char*, ShaderTagID, CaseInsensitiveLess,
                                         stl_allocator<std::pair<const char* const, ShaderTagID>, kMemShader>>
{
};

void ShaderTagTable::Initialize()
{
    if (m_Map != nullptr)
        return;
    m_Map = PLIMO_NEW(TagMap, kMemShader)();
    // Registered first, while the map is empty, so it takes id 0, the value that stands for no
    // tag.
    GetOrCreateID("<invalid>");
    for (int i = 0; i < kBuiltinShaderTagCount; ++i)
        m_Builtins[i] = GetOrCreateID(kBuiltinTagNames[i]);
    // Some names are already built-in tags: "VERTEX" finds "Vertex" and gets its id, so the two id
    // sets overlap.
    for (int i = 0; i < kShaderLightModeCount; ++i)
        m_LightModes[i] = GetOrCreateID(kLightModeNames[i]);
}

void ShaderTagTable::Cleanup()
{
    if (m_Map == nullptr)
        return;
    // The keys are copies owned by the table. Freeing them during the walk works because stepping
    // through a map does not compare keys.
    for (const auto& entry : *m_Map)
        FreeRegistryName(entry.first);
    PLIMO_DELETE(m_Map, kMemShader);
    m_Map = nullptr;
}

ShaderTagID ShaderTagTable::GetOrCreateID(const char* text)
{
    if (text[0] == '\0' || m_Map == nullptr)
        return 0;
    {
        // The read lock must end with this block, before the write lock is requested.
        SpinReaderWriterLock::AutoReadLock read(m_Lock);
        const auto found = m_Map->find(text);
        if (found != m_Map->end())
            return found->second;
    }
    // Copied before locking, to keep the write lock short.
    char* copy = CopyRegistryName(text);
    ShaderTagID id;
    bool inserted;
    {
        SpinReaderWriterLock::AutoWriteLock write(m_Lock);
        // The size before insertion is the new id. Entries are never removed singly, so ids do not
        // repeat.
        const auto entry = m_Map->emplace(copy, static_cast<ShaderTagID>(m_Map->size()));
        inserted = entry.second;
        id = entry.first->second;
    }
    // Another thread registered it since the look-up.
    if (!inserted)
        FreeRegistryName(copy);
    return id;
}

core::string ShaderTagTable::GetName(ShaderTagID id) const
{
    if (id == 0)
        return core::string();
    if (m_Map != nullptr)
    {
        SpinReaderWriterLock::AutoReadLock read(m_Lock);
        // The map is ordered by name, so finding an id means walking it.
        for (const auto& entry : *m_Map)
            if (entry.second == id)
                return core::string(entry.first);
    }
    return core::string("<unknown tag>");
}

ShaderTagTable& ShaderTagRegistry::GetTable()
{
    return s_Table;
}

void ShaderTagRegistry::Initialize()
{
    s_Table.Initialize();
}

void ShaderTagRegistry::Cleanup()
{
    s_Table.Cleanup();
}

ShaderTagID ShaderTagRegistry::GetOrCreateID(const core::string& text)
{
    return s_Table.GetOrCreateID(text.c_str());
}

core::string ShaderTagRegistry::GetName(ShaderTagID id)
{
    return s_Table.GetName(id);
}

ShaderTagID ShaderTagRegistry::GetBuiltinTag(BuiltinShaderTag tag)
{
    return s_Table.GetBuiltin(tag);
}

ShaderTagID ShaderTagRegistry::GetLightModeTag(int index)
{
    return s_Table.GetLightMode(index);
}
