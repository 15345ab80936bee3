#pragma once

#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/ShaderProperties/ShaderTagRegistry.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SavedPropertiesTransfer.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"

#include <map>

template <class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(6);
    Super::Transfer(transfer);
    transfer.Transfer(m_Shader, "m_Shader");
    if (transfer.IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_SavedProperties, "m_SavedProperties");
        return;
    }
    // A written file lists every property of the shader, built or not.
    if (!transfer.IsReading() && (m_SharedMaterialData == nullptr ||
                                  !m_SharedMaterialData->HasFlag(SharedMaterialData::kPropertiesBuilt)))
    {
        Shader* shader = GetShader();
        if (shader != nullptr && shader->GetShaderLabShader() != nullptr &&
            shader->GetShaderLabShader()->GetDefaultProperties() != nullptr)
            m_SavedProperties.AddMissingFromPropertySheet(
                *shader->GetShaderLabShader()->GetDefaultProperties());
    }
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Align();
    transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
    transfer.Transfer(m_EnableInstancingVariants, "m_EnableInstancingVariants");
    transfer.Transfer(m_DoubleSidedGI, "m_DoubleSidedGI");
    transfer.Align();
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
    TransferTagsAndPasses(transfer);
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}

// Tag overrides and disabled passes are ids in memory and names in files.
template <class TransferFunction>
void Material::TransferTagsAndPasses(TransferFunction& transfer)
{
    typedef std::map<core::string, core::string, std::less<core::string>,
                     stl_allocator<std::pair<const core::string, core::string>, kMemTempAlloc>>
        StringMap;
    StoredMap<core::string, core::string> tags;
    dynamic_array<core::string> passes(kMemTempAlloc);
    if (!transfer.IsReading() && m_SharedMaterialData != nullptr)
    {
        // Written in the order of the texts, as string maps are.
        StringMap ordered;
        for (const SharedMaterialData::TagEntry& entry : m_SharedMaterialData->GetTags())
            ordered.emplace(ShaderTagRegistry::GetName(entry.first),
                            ShaderTagRegistry::GetName(entry.second));
        for (const auto& entry : ordered)
            tags.push_back(entry);
        for (ShaderTagID pass : m_SharedMaterialData->GetDisabledPasses())
            passes.push_back(ShaderTagRegistry::GetName(pass));
    }
    transfer.Transfer(tags, "stringTagMap");
    transfer.Transfer(passes, "disabledShaderPasses");
    transfer.Align();
    if (!transfer.IsReading())
        return;
    SharedMaterialData& data = WritableData();
    data.ClearTags();
    // The first of repeated keys counts.
    StringMap ordered;
    for (const auto& entry : tags)
        ordered.emplace(entry.first, entry.second);
    for (const auto& [name, value] : ordered)
        data.InsertTagAsRead(ShaderTagRegistry::GetOrCreateID(name), ShaderTagRegistry::GetOrCreateID(value));
    data.ClearDisabledPasses();
    for (const core::string& pass : passes)
        data.AppendDisabledPass(ShaderTagRegistry::GetOrCreateID(pass));
}
