/*
 * Runs one pass of a sub-shader: it derives the light mode and flags from the tags, tells whether
 * the device can run the pass, and applies it. ApplyPass hands normal passes to PassState and grab
 * passes to the installed hooks, which all passes share. Light mode and flags stay at their
 * initial 0 until ComputeLightModeAndFlags runs, so the tags must be filled before that call.
 */
#include "Runtime/Shaders/ShaderLab/Pass.h"

#include "Runtime/Core/Hash/XXHash32.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderLab/GrabPassHooks.h"
#include "Runtime/Shaders/ShaderLab/Program.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabLightMode.h"

#include <cstring>

namespace ShaderLab
{
namespace
{
// The tag's value is upper-cased before the search, so word must be given in upper case. It may
// sit anywhere in the value: "SoftVegetation" matches "SOFTVEGETATION".
bool TagTextContains(const TagMap& tags, ShaderTagID name, const char* word)
{
    if (!HasTag(tags, name))
        return false;
    const core::string text = ToUpper(ShaderTagRegistry::GetName(GetTagValue(tags, name)));
    return std::strstr(text.c_str(), word) != nullptr;
}

// Both hooks are null until SetGrabPassHooks installs some; ApplyPass skips a null hook, so a grab
// pass then copies nothing.
GrabPassHooks s_GrabPassHooks;

void ReportUnsupportedPass(const core::string& shaderName, const core::string& passName, const char* stage)
{
    ConsolePrintf("WARNING: Shader ");
    ConsolePrintf("Unsupported: '%s' - Pass '%s' has no %s shader\n", shaderName.c_str(), passName.c_str(),
                  stage);
}
} // namespace

void SetGrabPassHooks(const GrabPassHooks& hooks)
{
    s_GrabPassHooks = hooks;
}

const GrabPassHooks& GetGrabPassHooks()
{
    return s_GrabPassHooks;
}

Pass::~Pass() = default;

Pass::Pass(PassType type) : name(kMemShader), m_Type(type), m_ProgramPropertyIDs(kMemShader)
{
}

void Pass::Release()
{
    // The count starts at 1 for the creator. The pass may be gone after this statement, so no
    // member may be touched below it.
    if (--m_RefCount == 0)
        PLIMO_DELETE(this, kMemShader);
}

void Pass::ComputeLightModeAndFlags()
{
    const ShaderTagID lightModeTag = BuiltinTag(kShaderTagLightMode);
    m_LightMode = kLightModeAlways;
    if (HasTag(tags, lightModeTag))
    {
        const ShaderTagID value = GetTagValue(tags, lightModeTag);
        // Stands when the tag is present but its value matches no known light mode; a pass without
        // the tag keeps kLightModeAlways.
        m_LightMode = kLightModeNeverExecuted;
        for (int mode = 0; mode < kLightModeCount; ++mode)
        {
            if (ShaderTagRegistry::GetLightModeTag(mode) == value)
            {
                m_LightMode = mode;
                break;
            }
        }
    }
    m_Flags = 0;
    if (TagTextContains(tags, BuiltinTag(kShaderTagRequireOptions), "SOFTVEGETATION"))
        m_Flags |= kPassFlagSoftVegetation;
    if (TagTextContains(tags, BuiltinTag(kShaderTagPassFlags), "ONLYDIRECTIONAL"))
        m_Flags |= kPassFlagOnlyDirectional;
}

bool Pass::IsSupported(const core::string& shaderName) const
{
    // Refused without a console message, unlike a missing program below.
    if (m_Type == kPassUse)
        return false;
    if (m_Type == kPassGrab)
        return GetGraphicsCaps().npotRTSupport > 0;
    // The vertex stage is checked first, so a pass with neither program reports only the vertex
    // one.
    if (m_State.GetProgram(kProgramStageVertex) == nullptr)
    {
        ReportUnsupportedPass(shaderName, name, "vertex");
        return false;
    }
    if (m_State.GetProgram(kProgramStageFragment) == nullptr)
    {
        ReportUnsupportedPass(shaderName, name, "fragment");
        return false;
    }
    return m_State.IsSupported();
}

int Pass::ApplyPass(uint32_t stateKey, const ShaderPropertySheet* local, const ShaderPassContext& context,
                    Shader* shader, int, const void* grabRecords, SubProgram** outPrograms)
{
    // Normal passes go straight on, so the common case keeps one frame.
    if (m_Type == kPassNormal)
        return m_State.Apply(stateKey, local, context, shader, outPrograms);
    CurrentGfxDevice().AddSetPassCallStat();
    // A grab copies the target and publishes the copy in the context the pass is applied with; it sets
    // no programs.
    if (m_Type == kPassGrab)
    {
        ShaderPassContext& writable = const_cast<ShaderPassContext&>(context);
        // The records decide which hook is considered: when they are given and grabPrepared is
        // null, grabImmediate does not step in.
        if (grabRecords != nullptr && s_GrabPassHooks.grabPrepared != nullptr)
            s_GrabPassHooks.grabPrepared(grabTextureName, writable, grabRecords);
        else if (grabRecords == nullptr && s_GrabPassHooks.grabImmediate != nullptr)
            s_GrabPassHooks.grabImmediate(grabTextureName, writable);
    }
    if (outPrograms != nullptr)
    {
        // Clears the caller's array, so that it does not keep programs from an earlier pass.
        for (int stage = 0; stage < kProgramStageCount; ++stage)
            outPrograms[stage] = nullptr;
    }
    return -1;
}

// Gathers this pass's address, the keyword words and the parameter values of each stage's best
// sub-program into one buffer, in stage order, and hashes it. The address sets apart two passes
// with equal keywords and values, but it also ties the hash to the running process, so it must not
// be stored.
uint32_t Pass::ComputeParameterValuesHash(const ShaderKeywordSet& keywords, const ShaderPropertySheet* local,
                                          const ShaderPassContext& context)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.reserve(2048);
    const Pass* self = this;
    const uint8_t* selfBytes = reinterpret_cast<const uint8_t*>(&self);
    bytes.insert(bytes.end(), selfBytes, selfBytes + sizeof(self));
    const uint8_t* keywordBytes = reinterpret_cast<const uint8_t*>(keywords.words);
    bytes.insert(bytes.end(), keywordBytes, keywordBytes + sizeof(keywords.words));
    for (int stage = 0; stage < kProgramStageCount; ++stage)
    {
        Program* program = m_State.GetProgram(stage);
        if (program == nullptr)
            continue;
        SubProgram* sub = program->FindBestSubProgram(keywords);
        if (sub != nullptr && sub->GetParameters() != nullptr)
            sub->GetParameters()->PrepareValues(local, &context.properties, bytes, 0, nullptr, nullptr);
    }
    return ComputeXXHash32(bytes.data(), bytes.size(), kShaderLabHashSeed);
}
} // namespace ShaderLab
