/*
 * Stores the entries of rendering and shader-compiler extensions and answers the engine's events
 * and queries from them. Two lists and one configure object sit behind static pointers, which the
 * create and destroy functions set and clear. While a pointer is null, adding an entry is silently
 * dropped, events reach nobody and queries answer false. Reserved keywords take a separate path:
 * the configure object collects them as bits, which are later compared with a whole keyword set.
 */
#include "Runtime/Core/Plugins/RenderingExtensionPlugins.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Plugins/PluginInterfaceRegistry.h"

struct RenderingExtensionPluginList
{
    dynamic_array<RenderingExtensionPluginEntry> entries{kMemRenderer};
};

struct ShaderCompilerExtensionPluginList
{
    dynamic_array<ShaderCompilerExtensionPluginEntry> entries{kMemShader};
};

namespace
{
RenderingExtensionPluginList* s_RenderingExtensions = nullptr;
ShaderCompilerExtensionPluginList* s_ShaderCompilerExtensions = nullptr;
PlimoShaderCompilerExtPluginConfigure* s_Configure = nullptr;
} // namespace

void PlimoShaderCompilerExtPluginConfigure::AddReservedKeyword(const char* name)
{
    PluginKeywordIndexFunction keywordIndex = GetPluginKeywordIndexFunction();
    if (name == nullptr || keywordIndex == nullptr)
        return;
    const int index = keywordIndex(name);
    // The set has four words of 64 bits, so only 0 to 255 has a place; any other index would write
    // outside the array.
    if (index < 0 || index > 255)
        return;
    // Index 70 gives word 70 >> 6 = 1 and bit 70 & 63 = 6. The one must be 64 bits wide, or shifts
    // beyond an int's width would be undefined. Reserving a keyword twice changes nothing.
    m_ReservedKeywords[index >> 6] |= uint64_t(1) << (index & 63);
}

void AddRenderingExtensionPlugin(const RenderingExtensionPluginEntry& entry)
{
    if (s_RenderingExtensions != nullptr)
        s_RenderingExtensions->entries.push_back(entry);
}

void AddShaderCompilerExtensionPlugin(const ShaderCompilerExtensionPluginEntry& entry)
{
    if (s_ShaderCompilerExtensions != nullptr)
        s_ShaderCompilerExtensions->entries.push_back(entry);
}

PlimoShaderCompilerExtPluginConfigure* GetShaderCompilerExtPluginConfigure()
{
    return s_Configure;
}

void SendRenderingExtensionEvent(int32_t event, void* data)
{
    if (s_RenderingExtensions == nullptr)
        return;
    for (const RenderingExtensionPluginEntry& entry : s_RenderingExtensions->entries)
        if (entry.eventCallback != nullptr)
            entry.eventCallback(event, data);
}

bool QueryRenderingExtensions(int32_t query, int32_t mode)
{
    // The empty list needs its own exit: without it anyTrue would stay false and mode 0 would
    // answer true. A list whose entries all lack a query callback does get that true.
    if (s_RenderingExtensions == nullptr || s_RenderingExtensions->entries.empty())
        return false;
    if (mode < 0 || mode > 2)
        return false;
    bool anyTrue = false;
    // Every callback is asked, also after the answer is known: plug-ins may count the queries.
    for (const RenderingExtensionPluginEntry& entry : s_RenderingExtensions->entries)
        if (entry.queryCallback != nullptr && entry.queryCallback(query))
            anyTrue = true;
    // If one of two callbacks says true, mode 0 gives false, mode 1 gives true and mode 2 gives
    // false.
    if (mode == 0)
        return !anyTrue;
    if (mode == 1)
        return anyTrue;
    return false;
}

bool PluginsReserveAnyKeyword(const uint64_t keywordSet[4])
{
    if (s_Configure == nullptr)
        return false;
    const uint64_t* reserved = s_Configure->GetReservedKeywords();
    // Each AND leaves the keywords present in both sets for one word, and the ORs merge the four
    // words, so one shared keyword anywhere is enough.
    return ((keywordSet[0] & reserved[0]) | (keywordSet[1] & reserved[1]) | (keywordSet[2] & reserved[2]) |
            (keywordSet[3] & reserved[3])) != 0;
}

bool AnyPluginFirstMaskHas(uint32_t programType)
{
    if (s_ShaderCompilerExtensions == nullptr)
        return false;
    // Masking with 31 keeps the shift defined for any input, so program type 33 tests the same bit
    // as type 1.
    const uint32_t bit = 1u << (programType & 31);
    for (const ShaderCompilerExtensionPluginEntry& entry : s_ShaderCompilerExtensions->entries)
        if ((entry.firstProgramTypeMask & bit) != 0)
            return true;
    return false;
}

bool AnyPluginSecondMaskHas(uint32_t programType)
{
    if (s_ShaderCompilerExtensions == nullptr)
        return false;
    const uint32_t bit = 1u << (programType & 31);
    for (const ShaderCompilerExtensionPluginEntry& entry : s_ShaderCompilerExtensions->entries)
        if ((entry.secondProgramTypeMask & bit) != 0)
            return true;
    return false;
}

void CreateRenderingExtensionPluginList()
{
    // A second call keeps the list and the entries already added to it.
    if (s_RenderingExtensions == nullptr)
        s_RenderingExtensions = PLIMO_NEW(RenderingExtensionPluginList, kMemRenderer)();
}

void DestroyRenderingExtensionPluginList()
{
    PLIMO_DELETE(s_RenderingExtensions, kMemRenderer);
    // Without the reset, the null tests in the functions above would pass on a deleted list, and
    // the create function would never build a new one.
    s_RenderingExtensions = nullptr;
}

void CreateShaderCompilerExtensionPluginList()
{
    if (s_ShaderCompilerExtensions == nullptr)
        s_ShaderCompilerExtensions = PLIMO_NEW(ShaderCompilerExtensionPluginList, kMemShader)();
}

void DestroyShaderCompilerExtensionPluginList()
{
    PLIMO_DELETE(s_ShaderCompilerExtensions, kMemShader);
    s_ShaderCompilerExtensions = nullptr;
}

void CreateShaderCompilerExtPluginConfigure()
{
    if (s_Configure == nullptr)
        s_Configure = PLIMO_NEW(PlimoShaderCompilerExtPluginConfigure, kMemShader)();
}

// Reserved keywords and both masks are lost with the object; the next one created starts with all
// of them zero.
void DestroyShaderCompilerExtPluginConfigure()
{
    PLIMO_DELETE(s_Configure, kMemShader);
    s_Configure = nullptr;
}
