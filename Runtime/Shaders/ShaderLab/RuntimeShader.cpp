/*
 * Owns a shader's list of sub-shaders and decides which of them is active and which serves each
 * category. Loading appends the fallback's sub-shaders, drops the unsupported ones and collects
 * the properties that render states read; PostLoad then makes the first choice. The choices are
 * stored as positions in the list, so a later removal has to choose again. Queue, projector and
 * batching settings are taken from the active sub-shader's tags.
 */
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"

#include "Runtime/Core/Hash/XXHash32.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabRuntime.h"
#include "Runtime/Shaders/ShaderLab/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderLab/SubProgram.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"

#include <cstring>

namespace ShaderLab
{
namespace
{
void FreeSubShaders(dynamic_array<SubShader*>& subShaders)
{
    for (SubShader* subShader : subShaders)
        PLIMO_DELETE(subShader, kMemShader);
    // Leaves no dangling pointers behind, so a second call on the same list does nothing.
    subShaders.clear();
}

bool IsEligible(const SubShader& subShader, int maximumLOD)
{
    if (subShader.GetPassCount() < 1 || subShader.lod > maximumLOD)
        return false;
    // A sub-shader without the pipeline tag fits every pipeline; one with it must name the current
    // pipeline exactly.
    const ShaderTagID pipelineTag = BuiltinTag(kShaderTagRenderPipeline);
    if (!HasTag(subShader.tags, pipelineTag))
        return true;
    return ShaderTagRegistry::GetName(GetTagValue(subShader.tags, pipelineTag)) == GetRenderPipelineName();
}
} // namespace

RuntimeShader::RuntimeShader()
    : name(kMemShader), customEditorName(kMemShader), fallbackName(kMemShader), dependencies(kMemShader),
      m_SubShaders(kMemShader), m_Removed(kMemShader), m_StatePropertyIDs(kMemShader)
{
    for (int& best : m_Best)
        best = -1;
}

RuntimeShader::~RuntimeShader()
{
    if (m_DefaultProperties != nullptr)
        m_DefaultProperties->Release();
    m_DefaultProperties = nullptr;
    // Going away: no choice to make again.
    m_PostLoaded = false;
    // Also frees sub-shaders that an earlier PruneSubShaders call parked in m_Removed.
    RemoveUnsupportedSubShaders();
    FreeSubShaders(m_SubShaders);
}

void RuntimeShader::AddSubShader(SubShader* subShader)
{
    m_SubShaders.push_back(subShader);
}

void RuntimeShader::SetDefaultProperties(ShaderPropertySheet* sheet)
{
    if (sheet != nullptr)
        sheet->AddRef();
    if (m_DefaultProperties != nullptr)
        m_DefaultProperties->Release();
    m_DefaultProperties = sheet;
}

void RuntimeShader::ResolveFallback(const core::string& shaderName, dynamic_array<Shader*>& dependencyShaders,
                                    bool baked)
{
    if (fallbackName.empty())
        return;
    Shader* fallback = Shader::FindDependencyShader(fallbackName, dependencyShaders, baked);
    if (fallback == nullptr)
    {
        ConsolePrintf("Shader '%s': fallback shader '%s' not found\n", shaderName.c_str(),
                      fallbackName.c_str());
        return;
    }
    const RuntimeShader* source = fallback->GetShaderLabShader();
    if (source == nullptr)
    {
        ConsolePrintf("Shader '%s': failed to set fallback shader '%s'\n", shaderName.c_str(),
                      fallbackName.c_str());
        return;
    }
    // The fallback's sub-shaders are cloned because each runtime shader deletes its own list. They
    // go to the end, so in the search for the first eligible entry this shader's own sub-shaders
    // come before them.
    m_SubShaders.reserve(m_SubShaders.size() + source->m_SubShaders.size());
    for (const SubShader* subShader : source->m_SubShaders)
        m_SubShaders.push_back(SubShader::Clone(*subShader));
}

// A missing dependency is only logged and does not stop the load.
void RuntimeShader::ResolveDependencies(const core::string& shaderName,
                                        dynamic_array<Shader*>& dependencyShaders, bool baked)
{
    for (const ShaderDependency& dependency : dependencies)
    {
        if (Shader::FindDependencyShader(dependency.shaderName, dependencyShaders, baked) == nullptr)
            ConsolePrintf("Shader '%s': dependency '%s' shader '%s' not found\n", shaderName.c_str(),
                          dependency.name.c_str(), dependency.shaderName.c_str());
    }
    // Pruning comes first, so the loop below collects properties from the remaining passes only.
    RemoveUnsupportedSubShaders();
    for (SubShader* subShader : m_SubShaders)
    {
        for (int i = 0; i < subShader->GetPassCount(); ++i)
            subShader->GetPass(i)->GetState().CollectPropertyReferences(m_DefaultProperties,
                                                                        m_StatePropertyIDs);
    }
}

// Takes unsupported sub-shaders out of the list but keeps them alive in m_Removed until
// RemoveUnsupportedSubShaders frees them. Returns true only if a whole sub-shader went, not when
// one merely lost some passes.
bool RuntimeShader::PruneSubShaders(const Shader* shader)
{
    bool removed = false;
    // Runs from the end, so an erase shifts only entries that were already visited.
    for (int i = static_cast<int>(m_SubShaders.size()) - 1; i >= 0; --i)
    {
        if (m_SubShaders[i]->RemoveUnsupportedPasses(name))
            continue;
        m_Removed.push_back(m_SubShaders[i]);
        m_SubShaders.erase(m_SubShaders.begin() + i);
        removed = true;
    }
    // The active and best indices named positions in the old list: choose again.
    if (removed && !m_SubShaders.empty() && m_PostLoaded)
        ChooseSubShaders(shader);
    else if (m_SubShaders.empty())
    {
        // With an empty list there is nothing to choose; before PostLoad a shorter list is simply
        // left for PostLoad to choose from.
        m_Active = 0;
        for (int& best : m_Best)
            best = -1;
    }
    return removed;
}

void RuntimeShader::RemoveUnsupportedSubShaders()
{
    PruneSubShaders(nullptr);
    FreeSubShaders(m_Removed);
}

void RuntimeShader::PostLoad(const Shader* shader)
{
    m_LitPath = false;
    for (SubShader* subShader : m_SubShaders)
    {
        subShader->PostLoad(shader);
        m_LitPath = m_LitPath || subShader->HasLitPath();
    }
    m_PostLoaded = true;
    ChooseSubShaders(shader);
}

// The active sub-shader is the first eligible one, and each category gets the first eligible one
// whose mask has its bit. For example, if 0 is too high in LOD, 1 serves category 0 and 2 serves
// category 1, the active one is 1.
void RuntimeShader::ChooseSubShaders(const Shader* shader)
{
    // -1 means this shader has no limit of its own and follows the global one.
    const int maximumLOD = m_MaximumLOD != -1 ? m_MaximumLOD : GetGlobalMaximumLOD();
    const int count = static_cast<int>(m_SubShaders.size());
    m_Active = -1;
    for (int category = 0; category < kCategoryCount; ++category)
    {
        m_Best[category] = -1;
        for (int i = 0; i < count; ++i)
        {
            const SubShader& subShader = *m_SubShaders[i];
            if (!IsEligible(subShader, maximumLOD))
                continue;
            if (m_Active < 0)
                m_Active = i;
            if ((subShader.GetCategoryMask() & (1 << category)) != 0)
            {
                m_Best[category] = i;
                break;
            }
        }
        // A path keeps its sub-shader only when no cheaper path is served by an earlier one.
        if (category >= kCategoryForward && m_Best[category] != -1)
        {
            // With position 0 for a lower category and 2 for this one, 0 < 2 clears this one to
            // -1. Equal positions leave both in place.
            for (int lower = 0; lower < category; ++lower)
            {
                if (m_Best[lower] != -1 && m_Best[lower] < m_Best[category])
                {
                    m_Best[category] = -1;
                    break;
                }
            }
        }
    }
    // Nothing was eligible: the first sub-shader stands in, so that m_Active is never left at -1
    // for code that indexes with it.
    if (m_Active < 0)
        m_Active = 0;
    if (count == 0)
        return;

    const SubShader& active = *m_SubShaders[m_Active];
    // This value stands when the tag is absent or its text does not parse.
    m_Queue = 2000;
    if (HasTag(active.tags, BuiltinTag(kShaderTagQueue)))
    {
        const core::string text =
            ShaderTagRegistry::GetName(GetTagValue(active.tags, BuiltinTag(kShaderTagQueue)));
        int queue = 0;
        if (ParseRenderQueue(text, queue))
            m_Queue = queue;
        else
            ReportUndefinedQueue(shader, text);
    }
    m_IgnoreProjector =
        GetTagValue(active.tags, BuiltinTag(kShaderTagIgnoreProjector)) == BuiltinTag(kShaderTagTrue);
    const ShaderTagID batching = GetTagValue(active.tags, BuiltinTag(kShaderTagDisableBatching));
    // 1 is off throughout, 2 is the LodFading value, and any other tag value gives 0.
    m_DisableBatching =
        batching == BuiltinTag(kShaderTagTrue) ? 1 : (batching == BuiltinTag(kShaderTagLodFading) ? 2 : 0);
}

// Without activeOnly, the first sub-shader that has the tag answers, even if it is not eligible. 0
// means that no value was found.
ShaderTagID RuntimeShader::GetTag(ShaderTagID tagName, bool activeOnly) const
{
    if (activeOnly)
        return m_Active < static_cast<int>(m_SubShaders.size())
                   ? GetTagValue(m_SubShaders[m_Active]->tags, tagName)
                   : 0;
    for (const SubShader* subShader : m_SubShaders)
    {
        if (HasTag(subShader->tags, tagName))
            return GetTagValue(subShader->tags, tagName);
    }
    return 0;
}

int RuntimeShader::GetSubShaderQueue(int index) const
{
    const int queue = m_SubShaders[index]->GetQueue();
    // -1 means the sub-shader has no queue of its own and takes the one chosen from the active
    // sub-shader.
    return queue != -1 ? queue : m_Queue;
}

const core::string* RuntimeShader::FindDependency(const core::string& dependencyName) const
{
    for (const ShaderDependency& dependency : dependencies)
    {
        // The returned pointer refers into dependencies and holds only while that list is
        // unchanged.
        if (dependency.name == dependencyName)
            return &dependency.shaderName;
    }
    return nullptr;
}

void RuntimeShader::PrepareStateObjects(uint32_t key, const ShaderPropertySheet* local,
                                        const ShaderPropertySheet* global)
{
    // Covers the passes of all sub-shaders, not just the active one, so a later change of choice
    // finds its entries for this key.
    for (SubShader* subShader : m_SubShaders)
    {
        for (int i = 0; i < subShader->GetPassCount(); ++i)
            subShader->GetPass(i)->GetState().PrepareStateObjects(key, local, global);
    }
}

uint32_t RuntimeShader::ComputeStateValuesHash(const ShaderPropertySheet* local,
                                               const ShaderPropertySheet* global) const
{
    dynamic_array<uint32_t> words(kMemTempAlloc);
    words.reserve(m_StatePropertyIDs.size());
    // The order of the IDs is part of the hash: the same values in another order give another
    // result.
    for (int32_t id : m_StatePropertyIDs)
    {
        const float value =
            *static_cast<const float*>(ShaderPropertyLookup::GetFloat(local, global, id).value);
        // The bit pattern is hashed, not the numeric value, so 0.0 and -0.0 count as different.
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        words.push_back(bits);
    }
    return ComputeXXHash32(words.data(), words.size() * sizeof(uint32_t), kShaderLabHashSeed);
}
} // namespace ShaderLab
