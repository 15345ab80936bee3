/*
 * Gives each shader keyword a small index and handles sets of them as 256 bits. The table maps its
 * own name copies to indices taken from its current size, so entries are never removed singly and
 * the built-in names have to go in first. GetOrCreate looks up under the reader lock, then looks
 * again and inserts under the writer lock; a full table folds new names into the last index.
 * ShaderKeywordSet parses text through such a table and turns its bits back into sorted names.
 */
#include "Runtime/ShaderProperties/ShaderKeywords.h"

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Logging/LogMessageOnce.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/ShaderProperties/RegistryNames.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace
{
// The position is the index, from SPOT at 0 to EDITOR_VISUALIZATION at 31, so reordering or
// inserting entries changes which bit each keyword has in a set.
const char* const kBuiltinKeywords[ShaderKeywordTable::kBuiltinKeywordCount] = {
    "SPOT",
    "DIRECTIONAL",
    "DIRECTIONAL_COOKIE",
    "POINT",
    "POINT_COOKIE",
    "SHADOWS_DEPTH",
    "SHADOWS_SCREEN",
    "SHADOWS_CUBE",
    "SHADOWS_SOFT",
    "SHADOWS_SPLIT_SPHERES",
    "SHADOWS_SINGLE_CASCADE",
    "LIGHTMAP_ON",
    "DIRLIGHTMAP_COMBINED",
    "DYNAMICLIGHTMAP_ON",
    "LIGHTMAP_SHADOW_MIXING",
    "SHADOWS_SHADOWMASK",
    "FOG_LINEAR",
    "FOG_EXP",
    "FOG_EXP2",
    "_EMISSION",
    "VERTEXLIGHT_ON",
    "SOFTPARTICLES_ON",
    "PLIMO_HDR_ON",
    "LOD_FADE_PERCENTAGE",
    "LOD_FADE_CROSSFADE",
    "INSTANCING_ON",
    "PROCEDURAL_INSTANCING_ON",
    "PLIMO_SINGLE_PASS_STEREO",
    "ETC1_EXTERNAL_ALPHA",
    "STEREO_INSTANCING_ON",
    "STEREO_MULTIVIEW_ON",
    "EDITOR_VISUALIZATION",
};

// Keyword strings shorter than this are split on the stack.
const size_t kStackScratchSize = 2000;

constinit ShaderKeywordTable s_Table;
} // namespace

struct ShaderKeywordTable::KeywordMap : std::map<const char*, int, RegistryNameLess,
                                                 stl_allocator<std::pair<const char* const, int>, kMemShader>>
{
};

void ShaderKeywordTable::Initialize()
{
    if (m_Map != nullptr)
        return;
    m_Map = PLIMO_NEW(KeywordMap, kMemShader)();
    // The map is still empty here, so these names receive 0 to 31 in array order.
    for (const char* name : kBuiltinKeywords)
        GetOrCreate(name);
}

void ShaderKeywordTable::Cleanup()
{
    if (m_Map == nullptr)
        return;
    for (const auto& entry : *m_Map)
        FreeRegistryName(entry.first);
    PLIMO_DELETE(m_Map, kMemShader);
    m_Map = nullptr;
}

// Walks the map without locking, so the caller must hold the lock.
int ShaderKeywordTable::IgnoreKeyword(const char* name) const
{
    // Naming the keyword makes the message once per ignored name.
    core::string message =
        Format("Maximum number (%i) of shader keywords exceeded, keyword %s will be ignored.\nYou "
               "will have to delete some shaders or make them use less keywords.\nKeywords used "
               "in project now:",
               int(kMaxKeywords), name);
    for (const auto& entry : *m_Map)
    {
        message.append(" ");
        message.append(entry.first);
    }
    LogMessageOnce(message, kLogModeError, 0);
    // 255 is also the index of the last keyword registered, so an ignored name shares that
    // keyword's bit.
    return kMaxKeywords - 1;
}

int ShaderKeywordTable::GetOrCreate(const char* name)
{
    if (m_Map == nullptr)
        return -1;
    {
        SpinReaderWriterLock::AutoReadLock read(m_Lock);
        const auto found = m_Map->find(name);
        if (found != m_Map->end())
            return found->second;
        // Checking for a full table here spares the copy and the writer lock for each further
        // unknown name.
        if (m_Map->size() >= kMaxKeywords)
            return IgnoreKeyword(name);
    }
    char* copy = CopyRegistryName(name);
    int index = -1;
    bool inserted = false;
    {
        SpinReaderWriterLock::AutoWriteLock write(m_Lock);
        // Another thread may have added the name between the two locks, so it is looked up again
        // before an index is spent.
        const auto found = m_Map->find(copy);
        if (found != m_Map->end())
            index = found->second;
        else if (m_Map->size() < kMaxKeywords)
        {
            // The size before the insertion is the next free index: with 40 keywords stored, the
            // new one gets 40.
            index = static_cast<int>(m_Map->size());
            m_Map->emplace(copy, index);
            inserted = true;
        }
    }
    if (inserted)
        return index;
    // The copy went unused: either the name was already there, or the table was full and index is
    // still -1.
    FreeRegistryName(copy);
    if (index >= 0)
        return index;
    // Other threads filled the last indices since the look-up.
    SpinReaderWriterLock::AutoReadLock read(m_Lock);
    return IgnoreKeyword(name);
}

// The map is sorted by name, so finding an index means a linear scan. The returned pointer is the
// registry's own copy and dies with Cleanup.
const char* ShaderKeywordTable::GetName(int index) const
{
    if (m_Map == nullptr)
        return "";
    SpinReaderWriterLock::AutoReadLock read(m_Lock);
    for (const auto& entry : *m_Map)
        if (entry.second == index)
            return entry.first;
    return "";
}

int ShaderKeywordTable::GetCount() const
{
    if (m_Map == nullptr)
        return 0;
    SpinReaderWriterLock::AutoReadLock read(m_Lock);
    return static_cast<int>(m_Map->size());
}

ShaderKeywordTable& ShaderKeywords::GetTable()
{
    return s_Table;
}

void ShaderKeywords::Initialize()
{
    s_Table.Initialize();
}

void ShaderKeywords::Cleanup()
{
    s_Table.Cleanup();
}

int ShaderKeywords::GetOrCreate(const char* name)
{
    return s_Table.GetOrCreate(name);
}

const char* ShaderKeywords::GetName(int index)
{
    return s_Table.GetName(index);
}

int ShaderKeywordSet::Count() const
{
    return __builtin_popcountll(words[0]) + __builtin_popcountll(words[1]) + __builtin_popcountll(words[2]) +
           __builtin_popcountll(words[3]);
}

void ShaderKeywordSet::FromString(const char* text, ShaderKeywordTable& table)
{
    Reset();
    const size_t length = std::strlen(text);
    char stackScratch[kStackScratchSize];
    // A single piece can be as long as the whole text, so the buffer is sized for all of it. Up to
    // 1998 characters use the stack; longer texts take a temporary allocation.
    char* scratch = length + 1 < kStackScratchSize
                        ? stackScratch
                        : static_cast<char*>(AllocateWithLabel(length + 1, 1, kMemTempAlloc));
    const char* end = text + length;
    for (const char* piece = text; piece < end;)
    {
        const char* space = static_cast<const char*>(std::memchr(piece, ' ', end - piece));
        const char* pieceEnd = space != nullptr ? space : end;
        // Two spaces in a row give an empty piece, which is skipped: "SPOT  POINT" enables bits 0
        // and 3 only.
        if (pieceEnd > piece)
        {
            const size_t bytes = static_cast<size_t>(pieceEnd - piece);
            // The table needs a terminated string, which a piece inside the text is not.
            std::memcpy(scratch, piece, bytes);
            scratch[bytes] = '\0';
            const int index = table.GetOrCreate(scratch);
            // A table that is not initialised answers -1, and Enable must not see a negative
            // index.
            if (index >= 0)
                Enable(index);
        }
        piece = pieceEnd + 1;
    }
    if (scratch != stackScratch)
        FreeWithLabel(scratch, kMemTempAlloc);
}

void ShaderKeywordSet::ToSortedNames(dynamic_array<core::string>& out, const ShaderKeywordTable& table) const
{
    out.clear();
    out.reserve(static_cast<size_t>(Count()));
    for (int i = 0; i < ShaderKeywordTable::kMaxKeywords; ++i)
        if (IsEnabled(i))
            out.push_back(core::string(table.GetName(i)));
    // Bits come out in index order, which depends on when keywords were registered; sorting makes
    // the result independent of that.
    std::sort(out.begin(), out.end());
}

void ShaderKeywordSet::ToString(core::string& out, const ShaderKeywordTable& table) const
{
    dynamic_array<core::string> names(kMemTempAlloc);
    ToSortedNames(names, table);
    size_t total = 0;
    // Each name counts one extra for a space and the last space is taken off again: POINT and SPOT
    // give 6 + 5 = 11, so 10 is reserved.
    for (const core::string& name : names)
        total += name.size() + 1;
    out.clear();
    out.reserve(total > 0 ? total - 1 : 0);
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (i != 0)
            out.append(" ");
        out.append(names[i]);
    }
}
