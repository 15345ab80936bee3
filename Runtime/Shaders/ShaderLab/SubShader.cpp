/*
 * Manages the reference-counted passes of a sub-shader and the facts a renderer asks about them.
 * Passes are added with their reference already counted, and copies share them by retaining each
 * one. PostLoad walks the finished list and caches the category mask, the lighting flags, the
 * shadow-caster index and the queue. RemoveUnsupportedPasses prunes the list for the current
 * device and tells by its result whether the sub-shader can still be used.
 */
#include "Runtime/Shaders/ShaderLab/SubShader.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/Program.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabLightMode.h"

namespace ShaderLab
{
namespace
{
void ReportAllPassesRemoved(const core::string& shaderName)
{
    ConsolePrintf("WARNING: Shader ");
    ConsolePrintf("Unsupported: '%s' - All passes removed\n", shaderName.c_str());
}

bool HasShadowKeywordProgram(const Pass& pass)
{
    for (int stage = 0; stage < kProgramStageCount; ++stage)
    {
        const Program* program = pass.GetState().GetProgram(stage);
        if (program != nullptr && program->HasShadowKeywords())
            return true;
    }
    return false;
}

bool IsVertexLitLightModeTag(ShaderTagID value)
{
    return value == BuiltinTag(kShaderTagVertex) || value == BuiltinTag(kShaderTagVertexLM) ||
           value == BuiltinTag(kShaderTagVertexLMRGBM);
}
} // namespace

void ReportUndefinedQueue(const Shader* shader, const core::string& queueText)
{
    LogReport(kLogModeError, shader != nullptr ? shader->GetInstanceID() : 0,
              "Shader %s uses undefined Queue: '%s'", shader != nullptr ? shader->GetName() : "Unknown",
              queueText.c_str());
}

SubShader::SubShader() : m_Passes(kMemShader)
{
}

// The category mask, lighting flags and queue are not copied and start at their defaults until
// PostLoad runs. The casts-shadows flag has to be copied, because a false set elsewhere cannot be
// worked out again from the passes.
SubShader::SubShader(const SubShader& other)
    : tags(other.tags), lod(other.lod), m_Passes(kMemShader), m_CastsShadows(other.m_CastsShadows),
      m_ShadowCasterPass(other.m_ShadowCasterPass)
{
    m_Passes.reserve(other.m_Passes.size());
    for (Pass* pass : other.m_Passes)
    {
        pass->Retain();
        m_Passes.push_back(pass);
    }
    m_PassCount = static_cast<int>(m_Passes.size());
}

SubShader::~SubShader()
{
    for (Pass* pass : m_Passes)
        pass->Release();
}

SubShader* SubShader::Clone(const SubShader& source)
{
    return PLIMO_NEW(SubShader, kMemShader)(source);
}

void SubShader::AddPass(Pass* pass)
{
    m_Passes.push_back(pass);
    m_PassCount = static_cast<int>(m_Passes.size());
}

// Later passes move down by one, so a loop that removes at i must look at i again instead of
// advancing.
void SubShader::RemovePassAt(int index)
{
    m_Passes[index]->Release();
    m_Passes.erase(m_Passes.begin() + index);
    m_PassCount = static_cast<int>(m_Passes.size());
}

// Needs each pass's light mode and flags to be computed already, since it only reads them. The
// shader is used just for the error report and may be null.
void SubShader::PostLoad(const Shader* shader)
{
    m_CategoryMask = 0;
    m_ForwardAddShadows = false;
    m_LitPath = false;
    bool hasAlwaysPass = false;
    const int litBits = (1 << kCategoryVertexLit) | (1 << kCategoryForward) | (1 << kCategoryLightPrePass);
    for (Pass* pass : m_Passes)
    {
        const int mode = pass->GetLightMode();
        const int category = GetLightModeCategory(mode);
        // Modes without a category add no bit. Categories 0 and 2, for example, give a mask of 5.
        if (category < kCategoryNone)
            m_CategoryMask |= 1 << category;
        m_LitPath = m_LitPath || (m_CategoryMask & litBits) != 0;
        if (mode == kLightModeAlways)
            hasAlwaysPass = true;
        else if (mode == kLightModeForwardBase && (pass->GetFlags() & kPassFlagOnlyDirectional) != 0)
            m_ForwardBaseOnlyDirectional = true;
        else if (mode == kLightModeForwardAdd)
        {
            m_HasForwardAdd = true;
            if (HasShadowKeywordProgram(*pass) || HasTag(pass->tags, BuiltinTag(kShaderTagShadowSupport)))
                m_ForwardAddShadows = true;
        }
    }
    // Passes without a lighting model run in the vertex-lit and forward paths alike.
    if (m_CategoryMask == 0 && hasAlwaysPass)
        m_CategoryMask = (1 << kCategoryVertexLit) | (1 << kCategoryForward);
    m_ShadowCasterPass = FindShadowCasterPassIndex();
    if (GetTagValue(tags, BuiltinTag(kShaderTagForceNoShadowCasting)) == BuiltinTag(kShaderTagTrue))
        m_CastsShadows = false;
    // -1 stays when there is no Queue tag or its text cannot be parsed; the second case is also
    // logged.
    m_Queue = -1;
    if (HasTag(tags, BuiltinTag(kShaderTagQueue)))
    {
        const core::string text = ShaderTagRegistry::GetName(GetTagValue(tags, BuiltinTag(kShaderTagQueue)));
        int queue = 0;
        if (ParseRenderQueue(text, queue))
            m_Queue = queue;
        else
            ReportUndefinedQueue(shader, text);
    }
}

int SubShader::FindShadowCasterPassIndex() const
{
    const ShaderTagID lightMode = BuiltinTag(kShaderTagLightMode);
    const ShaderTagID caster = BuiltinTag(kShaderTagShadowCaster);
    for (int i = 0; i < m_PassCount; ++i)
    {
        if (HasTag(m_Passes[i]->tags, lightMode) && GetTagValue(m_Passes[i]->tags, lightMode) == caster)
            return i;
    }
    return -1;
}

void SubShader::FindPassesNamed(const core::string& passName, SubShader& target) const
{
    for (Pass* pass : m_Passes)
    {
        if (pass->name == passName)
        {
            // AddPass takes over a reference without counting it, so the target needs one of its
            // own here. The target must be another sub-shader, because appending to the list being
            // walked could move its storage.
            pass->Retain();
            target.AddPass(pass);
        }
    }
}

// Returns false when the sub-shader cannot be used: it has no passes left, or an unsupported pass
// is untagged or vertex-lit. Other unsupported passes are removed, together with the passes that
// belong with them.
bool SubShader::RemoveUnsupportedPasses(const core::string& shaderName)
{
    if (m_PassCount == 0)
    {
        ReportAllPassesRemoved(shaderName);
        return false;
    }
    const ShaderTagID lightModeTag = BuiltinTag(kShaderTagLightMode);
    int removedCategories = 0;
    int removedLightModes = 0;
    bool removedAny = false;
    for (int i = 0; i < m_PassCount;)
    {
        Pass* pass = m_Passes[i];
        pass->ComputeLightModeAndFlags();
        if (pass->IsSupported(shaderName))
        {
            ++i;
            continue;
        }
        // Vertex-lit passes cannot be dropped alone: the sub-shader would draw without its lighting.
        if (!HasTag(pass->tags, lightModeTag) ||
            IsVertexLitLightModeTag(GetTagValue(pass->tags, lightModeTag)))
            return false;
        // Remembers what was lost both by category and by exact mode, since a mode without a
        // category can only be matched by its own bit.
        const int category = GetLightModeCategory(pass->GetLightMode());
        if (category < kCategoryNone)
            removedCategories |= 1 << category;
        removedLightModes |= 1 << pass->GetLightMode();
        RemovePassAt(i);
        removedAny = true;
    }
    if (removedAny)
    {
        // A lighting path with some of its passes gone would draw incomplete results, so the
        // supported passes of the same category or mode go too. If modes 3 and 4 share category 1
        // and the mode 3 pass was removed, removedCategories is 2 and the mode 4 pass is dropped
        // here.
        for (int i = 0; i < m_PassCount;)
        {
            const int mode = m_Passes[i]->GetLightMode();
            const int category = GetLightModeCategory(mode);
            const bool sameCategory = category < kCategoryNone && (removedCategories & (1 << category)) != 0;
            if (sameCategory || (removedLightModes & (1 << mode)) != 0)
                RemovePassAt(i);
            else
                ++i;
        }
        // Removals shift the list, so the cached index may now name another pass or none.
        if (m_ShadowCasterPass >= 0)
            m_ShadowCasterPass = FindShadowCasterPassIndex();
    }
    if (m_PassCount > 0)
        return true;
    ReportAllPassesRemoved(shaderName);
    return false;
}
} // namespace ShaderLab
