/*
 * Builds the runtime shader objects from a parsed, serialized shader. CreateShaderLabShader drives
 * the work: it fills in names and default properties, builds each sub-shader with its passes,
 * state and stage programs, and then resolves fallbacks and dependencies. One entry record is
 * passed down through all levels as scratch storage for reading variants. Each pass owns a
 * property list that its state conversion and its sub-programs both add to. A part that cannot be
 * built is reported upwards as null, and the level above decides whether to skip it or give up.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/Serialized/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/DefaultTextureDesc.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/Program.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/SubProgram.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"

using ShaderLab::StateValue;

namespace
{
// The first five are values of a serialized property's m_Type. The last is a bit tested in its
// m_Flags, so it is not compared with them.
enum
{
    kPropertyColor = 0,
    kPropertyVector = 1,
    kPropertyFloat = 2,
    kPropertyRange = 3,
    kPropertyTexture = 4,
    kPropertyFlagGamma = 0x20,
};

// A name of -1 means a literal: {name -1, val 2} becomes the constant 2, while {name 57, val 2}
// reads property 57 and ignores the 2.
StateValue Convert(const SerializedShaderFloatValue& value)
{
    return value.name == -1 ? StateValue::Constant(value.val) : StateValue::Property(value.name);
}

void ConvertBlend(const SerializedShaderRTBlendState& serialized, ShaderLab::RenderTargetBlend& target)
{
    target.srcBlend = Convert(serialized.srcBlend);
    target.destBlend = Convert(serialized.destBlend);
    target.srcBlendAlpha = Convert(serialized.srcBlendAlpha);
    target.destBlendAlpha = Convert(serialized.destBlendAlpha);
    target.blendOp = Convert(serialized.blendOp);
    target.blendOpAlpha = Convert(serialized.blendOpAlpha);
    target.colMask = Convert(serialized.colMask);
}

ShaderLab::StencilGroup ConvertStencilOps(const SerializedStencilOp& serialized)
{
    ShaderLab::StencilGroup group;
    group.comparison = Convert(serialized.comp);
    group.pass = Convert(serialized.pass);
    group.fail = Convert(serialized.fail);
    group.zFail = Convert(serialized.zFail);
    return group;
}

bool HasLightMode(const ShaderLab::TagMap& tags, const char* mode)
{
    const ShaderTagID lightMode = ShaderLab::BuiltinTag(kShaderTagLightMode);
    return ShaderLab::HasTag(tags, lightMode) &&
           ShaderLab::GetTagValue(tags, lightMode) == ShaderTagRegistry::GetOrCreateID(core::string(mode));
}

// A value driven by a property never counts, whatever its stored number is. The exact float
// comparison is fine because 1.0 is represented exactly.
bool IsConstantOne(const SerializedShaderFloatValue& value)
{
    return value.name == -1 && value.val == 1.0f;
}

// The caller receives a reference to the new sheet and must release it.
ShaderPropertySheet* BuildDefaultProperties(const SerializedProperties& properties)
{
    ShaderPropertySheet* sheet = PLIMO_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    for (const SerializedProperty& property : properties.m_Props)
    {
        const int32_t name = FastPropertyName::IDFromString(property.m_Name.c_str());
        const int gamma =
            (property.m_Flags & kPropertyFlagGamma) != 0 ? ShaderPropertySheet::kOptionGamma : 0;
        switch (property.m_Type)
        {
        case kPropertyColor:
            // Colours are marked as gamma whatever their flags say; vectors, floats and ranges
            // only when the flag bit is set.
            sheet->SetVector(name, property.m_DefValue, ShaderPropertySheet::kOptionGamma);
            break;
        case kPropertyVector:
            sheet->SetVector(name, property.m_DefValue, gamma);
            break;
        // A float or range keeps its default in the first component of the four-part default
        // value.
        case kPropertyFloat:
        case kPropertyRange:
            sheet->SetFloat(name, property.m_DefValue[0], gamma);
            break;
        case kPropertyTexture:
        {
            const ShaderPropertySheet::TextureDefault textureDefault =
                ShaderLab::DefaultTextureDesc(property.m_DefTexture).ToTextureDefault();
            sheet->AddTexture(ShaderPropertySheet::TexturePropertyNames(name), &textureDefault);
            break;
        }
        default:
            break;
        }
    }
    return sheet;
}

// A use pass's "shader/pass": the passes of that name in the named shader's first sub-shader.
bool AddUsedPasses(const core::string& useName, dynamic_array<Shader*>& dependencies, bool baked,
                   ShaderLab::SubShader& target)
{
    size_t slash = core::string::npos;
    for (size_t i = 0; i < useName.size(); ++i)
    {
        // The last slash wins because shader names contain slashes themselves. "Legacy
        // Shaders/Diffuse/FORWARD" splits at index 22 into the shader "Legacy Shaders/Diffuse" and
        // the pass "FORWARD".
        if (useName[i] == '/')
            slash = i;
    }
    // Without a slash, or with only a leading one, there is no shader name to look up.
    if (slash == core::string::npos || slash == 0)
        return false;
    const core::string shaderName = useName.substr(0, slash);
    const core::string passName = useName.substr(slash + 1);
    Shader* shader = Shader::FindDependencyShader(shaderName, dependencies, baked);
    const ShaderLab::RuntimeShader* runtime = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return false;
    // FindPassesNamed returns nothing, so a changed pass count is the sign that at least one pass
    // matched.
    const int before = target.GetPassCount();
    runtime->GetSubShader(0).FindPassesNamed(passName, target);
    return target.GetPassCount() != before;
}
} // namespace

// Copies the render state value by value, keeping references to properties unresolved. It may also
// add the stencil reference's property to the pass's list.
void Shader::ConvertPassState(const SerializedShaderState& serialized, ShaderLab::PassState& state,
                              dynamic_array<int32_t>& passProgramPropertyIDs)
{
    state.rtSeparateBlend = serialized.rtSeparateBlend;
    // Without separate blending only target 0 is converted, and the other entries keep what the
    // state was constructed with.
    const int targets = serialized.rtSeparateBlend ? 8 : 1;
    for (int i = 0; i < targets; ++i)
        ConvertBlend(serialized.rtBlend[i], state.renderTargets[i]);
    state.zTest = Convert(serialized.zTest);
    state.zWrite = Convert(serialized.zWrite);
    state.culling = Convert(serialized.culling);
    state.offsetFactor = Convert(serialized.offsetFactor);
    state.offsetUnits = Convert(serialized.offsetUnits);
    state.alphaToMask = Convert(serialized.alphaToMask);
    state.stencilOp = ConvertStencilOps(serialized.stencilOp);
    state.stencilOpFront = ConvertStencilOps(serialized.stencilOpFront);
    state.stencilOpBack = ConvertStencilOps(serialized.stencilOpBack);
    state.stencilReadMask = Convert(serialized.stencilReadMask);
    state.stencilWriteMask = Convert(serialized.stencilWriteMask);
    state.stencilRef = Convert(serialized.stencilRef);
    // The reference is set with the programs, so the pass reads its property like theirs.
    if (state.stencilRef.name != -1 && state.stencilRef.IsPlainProperty())
    {
        // Goes through AddReferencedNames so that the list stays sorted and free of duplicates.
        dynamic_array<int32_t> reference(kMemTempAlloc);
        reference.push_back(state.stencilRef.name);
        ShaderLab::SubProgram::AddReferencedNames(passProgramPropertyIDs, reference);
    }
}

// Returns a program whose reference belongs to the caller. Variants that CreateSubProgram cannot
// provide are left out, so the program may hold fewer than it was sized for, or none.
ShaderLab::Program* Shader::BuildStageProgramList(const SerializedProgram& serialized, int stage,
                                                  int32_t gpuProgramID,
                                                  dynamic_array<int32_t>* passProgramPropertyIDs,
                                                  Shader* owner, SerializedSubProgram& entryStorage)
{
    const dynamic_array<SerializedSubProgram>& subPrograms = serialized.m_SubPrograms;
    ShaderLab::Program* program =
        PLIMO_NEW(ShaderLab::Program, kMemShader)(kMemShader, static_cast<int>(subPrograms.size()), stage);
    program->gpuProgramID = gpuProgramID;
    bool first = true;
    for (const SerializedSubProgram& variant : subPrograms)
    {
        ShaderLab::SubProgram* subProgram =
            CreateSubProgram(variant, passProgramPropertyIDs, owner, &entryStorage);
        if (subProgram == nullptr)
            continue;
        // The first variant's device program is made now; the others when a draw needs them.
        if (first)
            subProgram->EnsureGpuProgram();
        // Cleared only after a variant was really created. If variant 0 comes back null, variant 1
        // is the one compiled at load.
        first = false;
        program->AddSubProgram(subProgram);
    }
    return program;
}

// Returns null for a deferred pass on hardware without deferred shading; the caller then leaves
// that pass out and goes on.
ShaderLab::Pass* Shader::BuildPass(const SerializedPass& serialized, Shader* owner,
                                   SerializedSubProgram& entryStorage)
{
    const SerializedShaderState& state = serialized.m_State;
    if (!GetGraphicsCaps().supportsDeferredShading && HasLightMode(state.m_Tags.tags, "DEFERRED"))
        return nullptr;
    ShaderLab::Pass* pass = PLIMO_NEW(ShaderLab::Pass, kMemShader)(ShaderLab::kPassNormal);
    ShaderLab::PassState& passState = pass->GetState();
    ConvertPassState(state, passState, pass->GetProgramPropertyIDs());
    // Shadow casters declared with a constant offset of 1, 1 render without one.
    if (!state.m_Tags.tags.empty() && HasLightMode(state.m_Tags.tags, "SHADOWCASTER") &&
        IsConstantOne(state.offsetFactor) && IsConstantOne(state.offsetUnits))
    {
        passState.offsetFactor = StateValue::Constant(0.0f);
        passState.offsetUnits = StateValue::Constant(0.0f);
    }
    const ShaderPassContext* context = GetDefaultPassContext();
    // Runs after the shadow-caster offset was zeroed, so the prepared state is based on the final
    // values. There may be no default context, in which case null properties are passed.
    passState.PrepareStateObjects(0, nullptr, context != nullptr ? &context->properties : nullptr);

    pass->tags = state.m_Tags.tags;
    const ShaderTagID lightMode = ShaderLab::BuiltinTag(kShaderTagLightMode);
    // A pass with lighting switched on but no LightMode tag is treated as vertex-lit. An explicit
    // tag is left alone.
    if (state.lighting && !ShaderLab::HasTag(pass->tags, lightMode))
        pass->tags[lightMode] = ShaderTagRegistry::GetOrCreateID(core::string("Vertex"));
    pass->instancingVariant = serialized.m_HasInstancingVariant;
    pass->name = state.m_Name;

    for (int stage = 0; stage < SerializedPass::kProgramSlotCount; ++stage)
    {
        // Bit n of the mask stands for stage n: a mask of 3 builds stages 0 and 1 and leaves the
        // others without a program.
        if ((serialized.m_ProgramMask & (1u << stage)) == 0)
            continue;
        ShaderLab::Program* program =
            BuildStageProgramList(serialized.programs[stage], stage, state.gpuProgramID,
                                  &pass->GetProgramPropertyIDs(), owner, entryStorage);
        passState.SetProgram(stage, program);
        // The pass state holds the program from here on, so the builder gives up its own
        // reference.
        program->Release();
    }
    // Comes last because the light mode depends on the tags, which may just have gained "Vertex".
    pass->ComputeLightModeAndFlags();
    return pass;
}

// A grab pass has no state or programs. Its name and tags come from the serialized pass itself,
// where a normal pass takes them from its state.
ShaderLab::Pass* Shader::BuildGrabPass(const SerializedPass& serialized)
{
    ShaderLab::Pass* pass = PLIMO_NEW(ShaderLab::Pass, kMemShader)(ShaderLab::kPassGrab);
    pass->name = serialized.m_Name;
    pass->tags = serialized.m_Tags.tags;
    // With no texture name given, the pass keeps its default grabTextureName.
    if (!serialized.m_TextureName.empty())
        pass->grabTextureName = FastPropertyName::IDFromString(serialized.m_TextureName.c_str());
    pass->ComputeLightModeAndFlags();
    return pass;
}

// Returns null if a use pass cannot be resolved, since the sub-shader would otherwise lack a pass
// it was written to need. A normal pass that was left out does not have this effect.
ShaderLab::SubShader* Shader::BuildSubShader(const SerializedSubShader& serialized,
                                             dynamic_array<Shader*>& dependencies, bool baked, Shader* owner,
                                             SerializedSubProgram& entryStorage)
{
    ShaderLab::SubShader* subShader = PLIMO_NEW(ShaderLab::SubShader, kMemShader)();
    for (const SerializedPass& serializedPass : serialized.m_Passes)
    {
        switch (serializedPass.m_Type)
        {
        case ShaderLab::kPassNormal:
            if (ShaderLab::Pass* pass = BuildPass(serializedPass, owner, entryStorage))
                subShader->AddPass(pass);
            break;
        case ShaderLab::kPassUse:
            if (!AddUsedPasses(serializedPass.m_UseName, dependencies, baked, *subShader))
            {
                // The destructor releases the passes added so far, including those shared with
                // another shader.
                PLIMO_DELETE(subShader, kMemShader);
                return nullptr;
            }
            break;
        case ShaderLab::kPassGrab:
            subShader->AddPass(BuildGrabPass(serializedPass));
            break;
        default:
            break;
        }
    }
    subShader->tags = serialized.m_Tags.tags;
    subShader->lod = serialized.m_LOD;
    return subShader;
}

// Returns a new runtime shader that the caller owns, or null when no sub-shader is left after
// fallbacks. The dependencies list is filled or used along the way by use passes, the fallback and
// the named dependencies.
ShaderLab::RuntimeShader* Shader::CreateShaderLabShader(const SerializedShader& parsed,
                                                        dynamic_array<Shader*>& dependencies, bool baked,
                                                        Shader* owner)
{
    // A baked shader comes with its dependency list ready, so that list is kept; otherwise it is
    // collected afresh during this build.
    if (!baked)
        dependencies.clear();
    ShaderLab::RuntimeShader* runtime = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
    // A shader never falls back to itself.
    if (!(parsed.m_FallbackName == parsed.m_Name))
        runtime->fallbackName = parsed.m_FallbackName;
    runtime->name = parsed.m_Name;
    runtime->customEditorName = parsed.m_CustomEditorName;
    for (const SerializedShaderDependency& dependency : parsed.m_Dependencies)
    {
        ShaderLab::ShaderDependency& named = *runtime->dependencies.emplace_back();
        named.name = dependency.from;
        named.shaderName = dependency.to;
    }
    ShaderPropertySheet* defaults = BuildDefaultProperties(parsed.m_PropInfo);
    runtime->SetDefaultProperties(defaults);
    // The runtime shader keeps the sheet through SetDefaultProperties, so the reference from
    // BuildDefaultProperties is dropped here.
    defaults->Release();

    // Blob entries are read into one record for the whole shader, which keeps its lists' storage.
    SerializedSubProgram entryStorage;
    for (const SerializedSubShader& serialized : parsed.m_SubShaders)
    {
        // A sub-shader that fails to build is skipped, and the remaining ones still get their
        // chance.
        if (ShaderLab::SubShader* subShader =
                BuildSubShader(serialized, dependencies, baked, owner, entryStorage))
            runtime->AddSubShader(subShader);
    }
    // Has to come before the count is tested: a shader whose own sub-shaders were all dropped can
    // still be usable through its fallback.
    runtime->ResolveFallback(parsed.m_Name, dependencies, baked);
    runtime->ResolveDependencies(parsed.m_Name, dependencies, baked);
    if (runtime->GetSubShaderCount() != 0)
        return runtime;
    // The flag silences only the message; the result is null either way.
    if (!parsed.m_DisableNoSubshadersMessage)
    {
        ConsolePrintf("ERROR: Shader ");
        ConsolePrintf("Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)");
    }
    PLIMO_DELETE(runtime, kMemShader);
    return nullptr;
}
