#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/ShaderProperties/ShaderKeywords.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/ShaderProperties/ShaderTagRegistry.h"

#include <cstdint>
#include <utility>

class Shader;

// What rendering needs of a material, built from its saved values and its shader. Render code on any
// thread holds a reference and reads it without locks; the owning material copies the record before
// changing one somebody else holds, so a held record never changes.
class alignas(16) SharedMaterialData : public ThreadSharedObject<SharedMaterialData>
{
public:
    enum : uint8_t
    {
        kPropertiesBuilt = 1 << 0,
        kEnableInstancing = 1 << 1,
        kPassStateOutOfDate = 1 << 2,
    };
    typedef std::pair<ShaderTagID, ShaderTagID> TagEntry;

    explicit SharedMaterialData(MemLabelIdentifier label);
    SharedMaterialData(const SharedMaterialData& other);
    ~SharedMaterialData() override = default;

    bool HasFlag(uint8_t flag) const { return (m_Flags & flag) != 0; }
    void SetFlag(uint8_t flag, bool on) { m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag); }
    uint8_t GetFlags() const { return m_Flags; }

    // Tag overrides, sorted by name id.
    const TagEntry* FindTag(ShaderTagID name) const;
    // A value id of 0 or less removes the name's override.
    void SetTag(ShaderTagID name, ShaderTagID value);
    void RemoveTagAt(size_t index);
    // Readers store what the file says, an empty value (id 0) included.
    void InsertTagAsRead(ShaderTagID name, ShaderTagID value);
    void ClearTags() { m_TagMap.clear_dealloc(); }
    void AssignTags(const SharedMaterialData& other);
    const dynamic_array<TagEntry>& GetTags() const { return m_TagMap; }

    void ClearDisabledPasses() { m_DisabledShaderPasses.clear_dealloc(); }
    void AppendDisabledPass(ShaderTagID pass);
    void AssignDisabledPasses(const SharedMaterialData& other);
    const dynamic_array<ShaderTagID>& GetDisabledPasses() const { return m_DisabledShaderPasses; }

    Shader* m_ResolvedShader = nullptr;
    ShaderPropertySheet m_Properties;
    ShaderKeywordSet m_ShaderKeywordSet;
    uint32_t m_ShadowCasterHash = 0;
    uint32_t m_RenderStateKey = 0;
    int32_t m_MaterialInstanceID = 0;

private:
    // Returns the position of the first entry whose name is not below the key.
    size_t LowerBound(ShaderTagID name) const;

    uint8_t m_Flags = 0;
    dynamic_array<ShaderTagID> m_DisabledShaderPasses;
    dynamic_array<TagEntry> m_TagMap;
};
