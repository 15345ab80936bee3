#pragma once

#include <cstdint>

// Extension plug-ins that hook camera rendering and shader compilation, with the queries cameras and
// shaders make of them. Nothing in the player adds entries, so the lists stay empty and every query
// answers accordingly; the lists and the configure object live between runtime initialisation and
// cleanup (created by the plug-in registry's records).
struct RenderingExtensionPluginEntry
{
    void* reserved;
    void (*eventCallback)(int32_t event, void* data);
    bool (*queryCallback)(int32_t query);
};

struct ShaderCompilerExtensionPluginEntry
{
    void* reserved[2];
    uint32_t firstProgramTypeMask;
    uint32_t secondProgramTypeMask;
};

// What a shader-compiler extension is handed to configure the compiler with.
class IPlimoShaderCompilerExtPluginConfigure
{
public:
    virtual ~IPlimoShaderCompilerExtPluginConfigure() = default;
    virtual void AddReservedKeyword(const char* name) = 0;
    virtual void AddToFirstMask(uint32_t bits) = 0;
    virtual void AddToSecondMask(uint32_t bits) = 0;
};

class PlimoShaderCompilerExtPluginConfigure : public IPlimoShaderCompilerExtPluginConfigure
{
public:
    // A null name does nothing; otherwise the keyword's global index marks the reserved set.
    void AddReservedKeyword(const char* name) override;
    void AddToFirstMask(uint32_t bits) override { m_FirstMask |= bits; }
    void AddToSecondMask(uint32_t bits) override { m_SecondMask |= bits; }

    // Keyword k is bit k % 64 of word k / 64.
    const uint64_t* GetReservedKeywords() const { return m_ReservedKeywords; }
    uint32_t GetFirstMask() const { return m_FirstMask; }
    uint32_t GetSecondMask() const { return m_SecondMask; }

private:
    uint64_t m_ReservedKeywords[4] = {0, 0, 0, 0};
    uint32_t m_FirstMask = 0;
    uint32_t m_SecondMask = 0;
};

// The lists' entries, for plug-in loaders (none in the player) and tests. Null outside initialisation.
struct RenderingExtensionPluginList;
struct ShaderCompilerExtensionPluginList;
void AddRenderingExtensionPlugin(const RenderingExtensionPluginEntry& entry);
void AddShaderCompilerExtensionPlugin(const ShaderCompilerExtensionPluginEntry& entry);
PlimoShaderCompilerExtPluginConfigure* GetShaderCompilerExtPluginConfigure();

// Every non-null event callback, in list order. Cameras send 1 then 0 around each stereo eye.
void SendRenderingExtensionEvent(int32_t event, void* data);
// Mode 0: no callback answered true; mode 1: at least one did; mode 2: false after asking all; other
// modes ask none and answer false. An empty list answers false in every mode.
bool QueryRenderingExtensions(int32_t query, int32_t mode);
// True when the 256-bit keyword set shares a bit with the reserved keywords.
bool PluginsReserveAnyKeyword(const uint64_t keywordSet[4]);
bool AnyPluginFirstMaskHas(uint32_t programType);
bool AnyPluginSecondMaskHas(uint32_t programType);

// Lifetime, run by the registry's runtime-initialise records: each creates only what does not exist.
void CreateRenderingExtensionPluginList();
void DestroyRenderingExtensionPluginList();
void CreateShaderCompilerExtensionPluginList();
void DestroyShaderCompilerExtensionPluginList();
void CreateShaderCompilerExtPluginConfigure();
void DestroyShaderCompilerExtPluginConfigure();
