#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabTags.h"

class Shader;

namespace ShaderLab
{
class Pass;

// An ordered list of passes with the tags and level of detail they are chosen by.
class SubShader
{
public:
    SubShader();
    // A fallback copy: shares the passes, copies tags, LOD, casts-shadows and the shadow-caster index.
    SubShader(const SubShader& other);
    ~SubShader();
    SubShader& operator=(const SubShader&) = delete;

    static SubShader* Clone(const SubShader& source);

    // Takes over the builder's reference.
    void AddPass(Pass* pass);
    void PostLoad(const Shader* shader);
    bool RemoveUnsupportedPasses(const core::string& shaderName);
    // Appends every pass of that exact name to target, one reference each.
    void FindPassesNamed(const core::string& passName, SubShader& target) const;
    int FindShadowCasterPassIndex() const;

    int GetPassCount() const { return m_PassCount; }
    Pass* GetPass(int index) const { return m_Passes[index]; }
    int GetCategoryMask() const { return m_CategoryMask; }
    bool HasForwardAddPass() const { return m_HasForwardAdd; }
    bool IsForwardBaseOnlyDirectional() const { return m_ForwardBaseOnlyDirectional; }
    bool ForwardAddSupportsShadows() const { return m_ForwardAddShadows; }
    bool HasLitPath() const { return m_LitPath; }
    bool CastsShadows() const { return m_CastsShadows; }
    int GetShadowCasterPassIndex() const { return m_ShadowCasterPass; }
    int GetQueue() const { return m_Queue; }

    TagMap tags;
    int lod = 0;

private:
    void RemovePassAt(int index);

    dynamic_array<Pass*> m_Passes;
    int m_PassCount = 0;
    int m_CategoryMask = 0;
    bool m_HasForwardAdd = false;
    bool m_ForwardBaseOnlyDirectional = false;
    bool m_ForwardAddShadows = false;
    bool m_LitPath = false;
    bool m_CastsShadows = true;
    int m_ShadowCasterPass = -1;
    int m_Queue = -1;
};

// Logs the undefined-queue error for a shader (null: "Unknown", instance 0).
void ReportUndefinedQueue(const Shader* shader, const core::string& queueText);
} // namespace ShaderLab
