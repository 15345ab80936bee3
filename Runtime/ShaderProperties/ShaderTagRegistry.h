#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Threads/SpinReaderWriterLock.h"

#include <cstdint>

// Id of a shader tag or pass-type text, case-insensitive; 0 is the empty text. Files hold the text.
typedef int32_t ShaderTagID;

// The tags and pass types the engine tests for, registered first.
enum BuiltinShaderTag
{
    kShaderTagLightMode,
    kShaderTagShadowCaster,
    kShaderTagShadowCollector,
    kShaderTagVertex,
    kShaderTagVertexLM,
    kShaderTagVertexLMRGBM,
    kShaderTagTrue,
    kShaderTagQueue,
    kShaderTagRequireOptions,
    kShaderTagForceNoShadowCasting,
    kShaderTagIgnoreProjector,
    kShaderTagShadowSupport,
    kShaderTagPassFlags,
    kShaderTagRenderType,
    kShaderTagDisableBatching,
    kShaderTagLodFading,
    kShaderTagRenderPipeline,
    kBuiltinShaderTagCount
};

// Light-mode values, in the order of the shader-lab light-mode index.
enum
{
    kShaderLightModeCount = 14
};

// Texts to ids, compared ignoring the letter case of A-Z; the text first registered is the one kept.
// The process has one (ShaderTagRegistry); tests make their own to see a fresh process's ids.
class ShaderTagTable
{
public:
    constexpr ShaderTagTable() = default;
    ShaderTagTable(const ShaderTagTable&) = delete;
    ShaderTagTable& operator=(const ShaderTagTable&) = delete;

    // Main thread: creates the table and registers the built-in tags and light-mode values.
    void Initialize();
    void Cleanup();
    bool Exists() const { return m_Map != nullptr; }

    // The empty text gives 0 without a look-up.
    ShaderTagID GetOrCreateID(const char* text);
    // Empty for 0, the text as first registered, or "<unknown tag>".
    core::string GetName(ShaderTagID id) const;

    ShaderTagID GetBuiltin(BuiltinShaderTag tag) const { return m_Builtins[tag]; }
    ShaderTagID GetLightMode(int index) const { return m_LightModes[index]; }

private:
    struct TagMap;

    TagMap* m_Map = nullptr;
    mutable SpinReaderWriterLock m_Lock;
    ShaderTagID m_Builtins[kBuiltinShaderTagCount] = {};
    ShaderTagID m_LightModes[kShaderLightModeCount] = {};
};

// The process's tag table; set up and torn down with the shader-lab module.
namespace ShaderTagRegistry
{
ShaderTagTable& GetTable();
void Initialize();
void Cleanup();
ShaderTagID GetOrCreateID(const core::string& text);
core::string GetName(ShaderTagID id);
// 0 until the registry is initialised.
ShaderTagID GetBuiltinTag(BuiltinShaderTag tag);
ShaderTagID GetLightModeTag(int index);
} // namespace ShaderTagRegistry
