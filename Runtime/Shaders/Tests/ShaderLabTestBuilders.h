/*
 * Builds small shader-lab trees in memory for tests, from the bottom up: variants become the
 * sub-programs of a program, programs go onto the stages of a pass, and passes go into a
 * sub-shader. Tags are written as plain text and turned into registry IDs on the way. Passes and
 * programs are reference counted, so a caller of MakePass or MakeProgram holds one reference and
 * must release it or, for a pass, hand it to a sub-shader. A sub-shader is deleted directly with
 * kMemShader or goes with the shader it was added to.
 */
#pragma once

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/ShaderProperties/ShaderTagRegistry.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/Program.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/SubProgram.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"

#include <initializer_list>
#include <utility>

namespace shaderlabtest
{
inline ShaderTagID Tag(const char* text)
{
    return ShaderTagRegistry::GetOrCreateID(core::string(text));
}

inline ShaderKeywordSet Keywords(std::initializer_list<int> indices)
{
    ShaderKeywordSet set;
    for (int index : indices)
        set.Enable(index);
    return set;
}

// The defaults give a variant without keywords whose code the recording device accepts, so
// Variant{} stands for a program that can run.
struct Variant
{
    ShaderKeywordSet keywords;
    const char* code = "ok";
};

// A stage list as the build makes it; the caller owns the one reference.
inline ShaderLab::Program* MakeProgram(int stage, std::initializer_list<Variant> variants,
                                       dynamic_array<int32_t>* propertyIDs = nullptr)
{
    ShaderLab::Program* program =
        PLIMO_NEW(ShaderLab::Program, kMemShader)(kMemShader, static_cast<int>(variants.size()), stage);
    for (const Variant& variant : variants)
        program->AddSubProgram(PLIMO_NEW(ShaderLab::SubProgram, kMemShader)(
            core::string("Test/Shader"), 2, core::string(variant.code), propertyIDs, variant.keywords));
    return program;
}

// Gives the pass a list on a stage and drops the builder's reference.
inline void GiveProgram(ShaderLab::Pass& pass, int stage, std::initializer_list<Variant> variants)
{
    ShaderLab::Program* program = MakeProgram(stage, variants, &pass.GetProgramPropertyIDs());
    pass.GetState().SetProgram(stage, program);
    program->Release();
}

// A normal pass with a vertex and a fragment program, tagged as given.
inline ShaderLab::Pass* MakePass(std::initializer_list<std::pair<const char*, const char*>> tags = {},
                                 const char* name = "")
{
    ShaderLab::Pass* pass = PLIMO_NEW(ShaderLab::Pass, kMemShader)(ShaderLab::kPassNormal);
    pass->name = name;
    for (const auto& [tagName, value] : tags)
        pass->tags[Tag(tagName)] = Tag(value);
    // Both stages are filled because a normal pass that lacks either one counts as unsupported and
    // would be removed.
    GiveProgram(*pass, ShaderLab::kProgramStageVertex, {Variant{}});
    GiveProgram(*pass, ShaderLab::kProgramStageFragment, {Variant{}});
    return pass;
}

inline ShaderLab::Pass* LightModePass(const char* lightMode)
{
    return MakePass({{"LIGHTMODE", lightMode}});
}

inline ShaderLab::SubShader*
MakeSubShader(std::initializer_list<ShaderLab::Pass*> passes, int lod = 0,
              std::initializer_list<std::pair<const char*, const char*>> tags = {})
{
    ShaderLab::SubShader* subShader = PLIMO_NEW(ShaderLab::SubShader, kMemShader)();
    subShader->lod = lod;
    // AddPass takes over the caller's reference instead of adding one, so the caller must not
    // release a pass given here.
    for (ShaderLab::Pass* pass : passes)
        subShader->AddPass(pass);
    for (const auto& [tagName, value] : tags)
        subShader->tags[Tag(tagName)] = Tag(value);
    return subShader;
}
} // namespace shaderlabtest
