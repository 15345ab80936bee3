// Program variants of a pass and ApplyPass: matching, the variant cache, unsupported variants with their
// retry limit, the error-shader fallback, lazy device programs and the order of device calls.
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderLabTestBuilders.h"
#include "Runtime/Shaders/Tests/ShaderLabTestDevice.h"
#include "Runtime/Shaders/Tests/TestShader.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using namespace shaderlabtest;
using ShaderLab::Pass;
using ShaderLab::Program;
using ShaderLab::StateValue;
using ShaderLab::SubProgram;

namespace
{
// Keyword indices used as plain bits. They stay clear of the literal indices in the tests below (1
// to 14, 100 to 149, 200, 250), so filler keywords can't match an A, B or C variant by accident.
enum
{
    kA = 40,
    kB = 41,
    kC = 42,
};

// Builds the array type the program functions take, so a test can write its keyword sets inline.
// The order is kept, which matters because the matcher answers with an index into it.
dynamic_array<ShaderKeywordSet> Sets(std::initializer_list<ShaderKeywordSet> sets)
{
    dynamic_array<ShaderKeywordSet> out(kMemShader);
    for (const ShaderKeywordSet& set : sets)
        out.push_back(set);
    return out;
}

// Table of matcher inputs with the expected index. Requesting {A, B} from {} and {A} gives 1, as
// {A} shares a keyword. Requesting {A} from {A, B} and {A} also gives 1, as an extra keyword
// counts against a variant. With {B} and {C} neither fits, and the tie goes to index 0.
TEST(ProgramVariantMatching, BestVariantByScore)
{
    struct Case
    {
        // These lists only refer to their elements. The arrays behind them live as long as `cases`
        // because the rows are brace-initialised aggregates; giving Case a constructor would leave
        // the lists dangling.
        std::initializer_list<ShaderKeywordSet> variants;
        ShaderKeywordSet requested;
        std::initializer_list<ShaderKeywordSet> unsupported;
        // Index into `variants`, or -1 when there are no variants or each one is listed as
        // unsupported.
        int best;
    };
    const Case cases[] = {
        {{Keywords({}), Keywords({kA})}, Keywords({}), {}, 0},
        {{Keywords({}), Keywords({kA})}, Keywords({kA}), {}, 1},
        {{Keywords({}), Keywords({kA})}, Keywords({kA, kB}), {}, 1},
        {{Keywords({kA, kB}), Keywords({kA})}, Keywords({kA}), {}, 1},
        {{Keywords({kB}), Keywords({kC})}, Keywords({kA}), {}, 0},
        {{Keywords({}), Keywords({kA})}, Keywords({kA}), {Keywords({kA})}, 0},
        {{Keywords({kA})}, Keywords({kA}), {Keywords({kA})}, -1},
        {{}, Keywords({kA}), {}, -1},
        // Keywords in the high words count alike.
        {{Keywords({200}), Keywords({200, 250})}, Keywords({200, 250}), {}, 1},
    };
    // The pointer difference prints the row number, since the rows have no names of their own.
    for (const Case& c : cases)
        EXPECT_EQ(Program::FindBestVariantIndex(c.requested, Sets(c.variants), Sets(c.unsupported)), c.best)
            << &c - cases;
}

class ProgramVariants : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scope.emplace();
        // Both queues are static and outlive a test. Several tests check their exact size, so
        // entries left by an earlier test would fail them.
        Shader::GetRevalidationQueue().clear();
        Shader::GetReplacementQueue().clear();
    }
    // Tests register error shaders that live on their own stack, so the global pointer must not
    // survive the test.
    void TearDown() override { Shader::SetErrorShader(nullptr); }

    // Wraps FindSubProgram for tests that don't need the matched keyword set. The result code
    // starts at -1 and is handed on only when asked for.
    SubProgram* Find(Program& program, const ShaderKeywordSet& requested, int* resultOut = nullptr)
    {
        int result = -1;
        ShaderKeywordSet matched;
        SubProgram* found = program.FindSubProgram(requested, &matched, result);
        if (resultOut != nullptr)
            *resultOut = result;
        return found;
    }

    // Another device in place of the fixture's.
    void Reinstall(GfxDeviceRenderer renderer, bool prepared)
    {
        // The old scope ends before the new one starts. A device reference taken earlier belongs
        // to the old scope, so callers fetch theirs after this call.
        scope.reset();
        scope.emplace(renderer, prepared);
    }

    // Optional so that Reinstall can end one device scope and start another within the same test.
    std::optional<DeviceScope> scope;
};

// Building a program creates nothing on the device; the first Find does. That step also drops the
// source code, fills in the channel map and appends to the property ID list given to MakeProgram.
TEST_F(ProgramVariants, FindCreatesTheDeviceProgramOnceAndCachesTheChoice)
{
    auto& device = scope->Device();
    dynamic_array<int32_t> propertyIDs(kMemShader);
    Program* program = MakeProgram(1, {Variant{Keywords({})}, Variant{Keywords({kA})}}, &propertyIDs);
    EXPECT_EQ(device.programsCreated, 0);
    SubProgram* found = Find(*program, Keywords({kA}));
    ASSERT_EQ(found, program->GetSubProgram(1));
    EXPECT_NE(found->GetGpuProgram(), nullptr);
    EXPECT_FALSE(found->HasCode());
    EXPECT_EQ(found->GetChannelSourceMap(), 0x25);
    ASSERT_EQ(propertyIDs.size(), 1u);
    EXPECT_EQ(propertyIDs[0], 77);
    EXPECT_EQ(Find(*program, Keywords({kA})), found);
    // Still one: the repeated request reuses the sub-program's device program.
    EXPECT_EQ(device.programsCreated, 1);
    // More sets than the first table holds: the cache grows and still answers every one.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(Find(*program, Keywords({100 + i})), program->GetSubProgram(0));
    EXPECT_EQ(Find(*program, Keywords({kA})), found);
    program->Release();
    // Both variants have a device program by now: {A} from the first Find and the plain one from
    // the loop, whose keywords 100 to 139 match neither variant.
    EXPECT_EQ(device.subProgramsDestroyed, 2);
    EXPECT_EQ(device.programsDestroyed, 2);
}

TEST_F(ProgramVariants, UnsupportedVariantsAreSkippedAndANullChoiceIsCachedUntilRemoval)
{
    Program* program = MakeProgram(1, {Variant{Keywords({kA}), kUnsupportedCode}, Variant{Keywords({})}});
    int result = -1;
    // The failing sub-program itself comes back, not null, so a caller has to look at the result
    // code to notice the failure. The failure is also recorded, which changes the answer to the
    // next identical request.
    SubProgram* first = Find(*program, Keywords({kA}), &result);
    EXPECT_EQ(first, program->GetSubProgram(0));
    EXPECT_EQ(result, ShaderLab::kFindSubProgramUnsupported);
    // Requested and variant sets are now known to fail: the plain variant is chosen.
    EXPECT_EQ(Find(*program, Keywords({kA}), &result), program->GetSubProgram(1));
    EXPECT_EQ(result, ShaderLab::kFindSubProgramOk);

    Program* lonely = MakeProgram(1, {Variant{Keywords({kB})}});
    // Marking only records the keyword set. The sub-program stays in the program, so HasVariantIn
    // still finds it below, while the matcher has nothing left to choose and answers null.
    lonely->MarkVariantUnsupported(Keywords({kB}));
    EXPECT_EQ(Find(*lonely, Keywords({kB})), nullptr);
    // The null stays cached even when the variant would be usable again.
    EXPECT_TRUE(lonely->HasVariantIn(Sets({Keywords({kB})})));
    EXPECT_EQ(Find(*lonely, Keywords({kB})), nullptr);
    // No variant has the set {C}, so nothing is removed: the count stays 1 and the answer for {B}
    // is still null.
    lonely->RemoveVariantsIn(Sets({Keywords({kC})}));
    EXPECT_EQ(lonely->GetSubProgramCount(), 1);
    EXPECT_EQ(Find(*lonely, Keywords({kB})), nullptr);
    program->Release();
    lonely->Release();
}

// Removal doesn't keep the order. Taking {A} out of [A, B, C] moves the last entry to index 0 and
// leaves [C, B], so an index held across a removal may name another variant.
TEST_F(ProgramVariants, RemovalMovesTheLastVariantIntoTheGap)
{
    auto& device = scope->Device();
    Program* program =
        MakeProgram(1, {Variant{Keywords({kA})}, Variant{Keywords({kB})}, Variant{Keywords({kC})}});
    EXPECT_EQ(Find(*program, Keywords({kA})), program->GetSubProgram(0));
    // The Find above cached sub-program 0 for {A}, and this call destroys it. The cache has to be
    // reset along with the removal, or it would keep a pointer to a destroyed object.
    program->RemoveVariantsIn(Sets({Keywords({kA})}));
    ASSERT_EQ(program->GetSubProgramCount(), 2);
    EXPECT_EQ(program->GetVariantKeywords()[0], Keywords({kC}));
    EXPECT_EQ(device.subProgramsDestroyed, 1);
    // The reset cache chooses again among what is left.
    EXPECT_EQ(Find(*program, Keywords({kA, kB})), program->GetSubProgram(1));
    program->Release();
}

// Runs the same build on two renderers. OpenGL ES rejects the unsupported sub-program when it is
// added, while the null renderer accepts it and finds it normally.
TEST_F(ProgramVariants, UnsupportedSubProgramsAreDestroyedAtBuildUnlessEveryProgramIsUsable)
{
    for (GfxDeviceRenderer renderer : {kGfxRendererOpenGLES3x, kGfxRendererNull})
    {
        Reinstall(renderer, false);
        auto& device = scope->Device();
        Program* program = PLIMO_NEW(Program, kMemShader)(kMemShader, 2, 1);
        SubProgram* bad = PLIMO_NEW(SubProgram, kMemShader)(
            core::string("S"), 2, core::string(kUnsupportedCode), nullptr, Keywords({kA}));
        // Creating the device program before adding makes the failure known in time for
        // AddSubProgram to act on it. On OpenGL ES that call destroys `bad`, so the pointer may be
        // used afterwards only in the null renderer branch.
        bad->EnsureGpuProgram();
        program->AddSubProgram(bad);
        if (renderer == kGfxRendererNull)
        {
            EXPECT_EQ(program->GetSubProgramCount(), 1);
            // Every program counts as usable: found and cached without a failure.
            int result = -1;
            EXPECT_EQ(Find(*program, Keywords({kA}), &result), bad);
            EXPECT_EQ(result, ShaderLab::kFindSubProgramOk);
        }
        else
        {
            EXPECT_EQ(program->GetSubProgramCount(), 0);
            EXPECT_EQ(device.subProgramsDestroyed, 1);
            EXPECT_FALSE(program->HasSubPrograms());
            dynamic_array<ShaderKeywordSet> unsupported(kMemShader);
            // The keyword set outlives the destroyed sub-program, so the program still knows which
            // combination failed.
            program->CopyUnsupportedTo(unsupported);
            ASSERT_EQ(unsupported.size(), 1u);
            EXPECT_EQ(unsupported[0], Keywords({kA}));
        }
        program->Release();
    }
}

// A pass with the given vertex variants and a plain fragment program.
Pass* PassWithVertexVariants(std::initializer_list<Variant> variants)
{
    // The caller owns the returned pass and must Release it. The fragment program has its own {A}
    // variant so that a test can see whether a vertex failure for {A} reaches the other stage.
    Pass* pass = PLIMO_NEW(Pass, kMemShader)(ShaderLab::kPassNormal);
    GiveProgram(*pass, ShaderLab::kProgramStageVertex, variants);
    GiveProgram(*pass, ShaderLab::kProgramStageFragment, {Variant{Keywords({})}, Variant{Keywords({kA})}});
    // Prepares the state objects under key 0, the entry ApplyPass also falls back to for a key
    // that has none of its own.
    pass->GetState().PrepareStateObjects(0, nullptr, nullptr);
    return pass;
}

// An error shader whose first pass has one vertex and one fragment program.
struct ErrorShader
{
    // Registers itself as the global error shader for as long as it lives, so a test only has to
    // declare one before selecting programs.
    ErrorShader() : shader("Hidden/Error")
    {
        runtime = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
        runtime->AddSubShader(MakeSubShader({MakePass({{"LIGHTMODE", "Always"}})}));
        shader->SetShaderLabShader(runtime);
        Shader::SetErrorShader(&shader);
    }
    ~ErrorShader()
    {
        // The global pointer goes first, so nothing can reach the runtime shader through it once
        // that is deleted.
        Shader::SetErrorShader(nullptr);
        PLIMO_DELETE(runtime, kMemShader);
    }
    // Takes the same stage index as the `out` arrays: 1 is vertex, 2 is fragment. The stage must
    // have a program, as nothing here checks for null.
    SubProgram* Stage(int stage) const
    {
        return runtime->GetSubShader(0).GetPass(0)->GetState().GetProgram(stage)->GetSubProgram(0);
    }
    TestShader shader;
    // Owned by this struct and deleted in its destructor; the Shader is only given the pointer.
    ShaderLab::RuntimeShader* runtime;
};

// Selection runs in rounds. The first picks vertex {A}, which fails, so {A} is removed from both
// stages; the next picks the plain variants and succeeds. Since a retry worked, the shader lands
// in neither queue.
TEST_F(ProgramVariants, AFailedVariantIsRemovedFromEveryStageOfThePass)
{
    TestShader owner("Test/Owner");
    Pass* pass = PassWithVertexVariants({Variant{Keywords({kA}), kUnsupportedCode}, Variant{Keywords({})}});
    ShaderPassContext context;
    context.keywords = Keywords({kA});
    // One slot per program stage, indexed by stage number.
    SubProgram* out[6];
    pass->GetState().SelectSubPrograms(&owner, out, context);
    const Program& vertex = *pass->GetState().GetProgram(1);
    const Program& fragment = *pass->GetState().GetProgram(2);
    // The plain variant was built at index 1 and moved to 0 when {A} was removed.
    EXPECT_EQ(out[1], vertex.GetSubProgram(0));
    EXPECT_EQ(vertex.GetSubProgramCount(), 1);
    // The fragment's {A} variant went too: the combination fails as a whole.
    ASSERT_EQ(fragment.GetSubProgramCount(), 1);
    EXPECT_EQ(fragment.GetVariantKeywords()[0], Keywords({}));
    EXPECT_EQ(out[2], fragment.GetSubProgram(0));
    EXPECT_TRUE(Shader::GetRevalidationQueue().empty());
    EXPECT_TRUE(Shader::GetReplacementQueue().empty());
    pass->Release();
}

TEST_F(ProgramVariants, ARepeatedChoiceIsRememberedUntilAVariantCacheIsReset)
{
    auto& device = scope->Device();
    Pass* pass = PassWithVertexVariants({Variant{Keywords({kA})}, Variant{Keywords({kB})}});
    ShaderPassContext context;
    context.keywords = Keywords({kA});
    SubProgram* out[6];
    pass->GetState().SelectSubPrograms(nullptr, out, context);
    Program& vertex = *pass->GetState().GetProgram(1);
    EXPECT_EQ(out[1], vertex.GetSubProgram(0));
    pass->GetState().SelectSubPrograms(nullptr, out, context);
    EXPECT_EQ(out[1], vertex.GetSubProgram(0));
    // Another keyword set is not answered from the remembered choice.
    context.keywords = Keywords({kB});
    pass->GetState().SelectSubPrograms(nullptr, out, context);
    EXPECT_EQ(out[1], vertex.GetSubProgram(1));
    // The chosen variant goes: the next choice is made afresh, never the destroyed one.
    vertex.RemoveVariantsIn(Sets({Keywords({kB})}));
    EXPECT_EQ(device.subProgramsDestroyed, 1);
    pass->GetState().SelectSubPrograms(nullptr, out, context);
    EXPECT_EQ(out[1], vertex.GetSubProgram(0));
    pass->Release();
}

// Ten of the eleven vertex variants are unsupported, enough to use up the retry limit. The pass
// then gives up although {14} is still there, and queues the shader for revalidation, not for
// replacement.
TEST_F(ProgramVariants, TenFailedRoundsUseTheErrorShaderAndRevalidateOnce)
{
    ErrorShader error;
    TestShader owner("Test/Owner");
    Pass* pass = PassWithVertexVariants(
        {Variant{Keywords({1}), kUnsupportedCode}, Variant{Keywords({2}), kUnsupportedCode},
         Variant{Keywords({3}), kUnsupportedCode}, Variant{Keywords({4}), kUnsupportedCode},
         Variant{Keywords({8}), kUnsupportedCode}, Variant{Keywords({9}), kUnsupportedCode},
         Variant{Keywords({10}), kUnsupportedCode}, Variant{Keywords({11}), kUnsupportedCode},
         Variant{Keywords({12}), kUnsupportedCode}, Variant{Keywords({13}), kUnsupportedCode},
         Variant{Keywords({14})}});
    ShaderPassContext context;
    SubProgram* out[6];
    pass->GetState().SelectSubPrograms(&owner, out, context);
    // The error shader supplies the whole set: the fragment slot changes too, although that stage
    // had nothing wrong, and a stage the error shader lacks stays null.
    EXPECT_EQ(out[1], error.Stage(1));
    EXPECT_EQ(out[2], error.Stage(2));
    EXPECT_EQ(out[0], nullptr);
    ASSERT_EQ(Shader::GetRevalidationQueue().size(), 1u);
    EXPECT_EQ(Shader::GetRevalidationQueue()[0], owner->GetInstanceID());
    EXPECT_TRUE(Shader::GetReplacementQueue().empty());
    pass->Release();
}

// With jobified rendering a failed variant is marked but stays in the program. The retry then
// skips it, so the plain variant is chosen at its original index 1 and the count stays 2.
TEST_F(ProgramVariants, JobifiedRenderingKeepsUnsupportedVariantsWithAWarning)
{
    TestShader owner("Test/Owner");
    Pass* pass = PassWithVertexVariants({Variant{Keywords({kA}), kUnsupportedCode}, Variant{Keywords({})}});
    ShaderPassContext context;
    context.keywords = Keywords({kA});
    context.jobifiedRendering = true;
    LogCapture log;
    SubProgram* out[6];
    pass->GetState().SelectSubPrograms(&owner, out, context);
    EXPECT_EQ(
        log.Count("ShaderProgram is unsupported, but because jobified rendering is enabled the ShaderProgram "
                  "can not be removed."),
        1);
    EXPECT_EQ(pass->GetState().GetProgram(1)->GetSubProgramCount(), 2);
    EXPECT_EQ(out[1], pass->GetState().GetProgram(1)->GetSubProgram(1));
    pass->Release();
}

// Covers passes that can't work as built, where retrying other variants wouldn't help. They take
// the error shader at once and queue the owner's instance ID for replacement.
TEST_F(ProgramVariants, WholePassFragmentWithoutVertexProgramIsReplaced)
{
    ErrorShader error;
    TestShader owner("Test/Owner");
    Pass* pass = PLIMO_NEW(Pass, kMemShader)(ShaderLab::kPassNormal);
    GiveProgram(*pass, ShaderLab::kProgramStageFragment, {Variant{Keywords({}), kWholePassCode}});
    ShaderPassContext context;
    SubProgram* out[6];
    pass->GetState().SelectSubPrograms(&owner, out, context);
    EXPECT_EQ(out[1], error.Stage(1));
    ASSERT_EQ(Shader::GetReplacementQueue().size(), 1u);
    EXPECT_EQ(Shader::GetReplacementQueue()[0], owner->GetInstanceID());
    pass->Release();

    // A missing program on a stage: replacement too, here with a null shader queued as 0.
    Pass* missing = PassWithVertexVariants({Variant{}});
    Program* empty = PLIMO_NEW(Program, kMemShader)(kMemShader, 0, 3);
    missing->GetState().SetProgram(3, empty);
    // Drops only the test's own reference. The pass goes on using the program, so SetProgram has
    // to hold a reference itself.
    empty->Release();
    missing->GetState().SelectSubPrograms(nullptr, out, context);
    EXPECT_EQ(out[2], error.Stage(2));
    ASSERT_EQ(Shader::GetReplacementQueue().size(), 2u);
    EXPECT_EQ(Shader::GetReplacementQueue()[1], 0);
    missing->Release();
}

// Tries both ways to lack a fallback: no error shader at all, and one without a shader-lab shader.
// ApplyPass then returns -1 and clears each slot, but still issues its device calls.
TEST_F(ProgramVariants, WithoutAnErrorShaderEveryStageIsNullAndStatesAreStillSet)
{
    auto& device = scope->Device();
    for (bool withShaderLab : {false, true})
    {
        TestShader bare("Hidden/Error");
        if (withShaderLab)
            Shader::SetErrorShader(&bare); // no shader-lab shader
        TestShader owner("Test/Owner");
        Pass* pass = PLIMO_NEW(Pass, kMemShader)(ShaderLab::kPassNormal);
        GiveProgram(*pass, ShaderLab::kProgramStageFragment, {Variant{Keywords({}), kWholePassCode}});
        pass->GetState().PrepareStateObjects(0, nullptr, nullptr);
        ShaderPassContext context;
        SubProgram* out[6];
        device.calls.clear();
        EXPECT_EQ(pass->ApplyPass(0, nullptr, context, &owner, 0, nullptr, out), -1);
        for (SubProgram* program : out)
            EXPECT_EQ(program, nullptr);
        // The same number as a normal apply: setpass, bind and four state calls, with stencil
        // last. The prefix compared below is 11 characters long.
        EXPECT_EQ(device.calls.size(), 6u);
        EXPECT_EQ(device.calls.back().compare(0, 11, "setstencil:"), 0);
        pass->Release();
        // `bare` is destroyed at the end of this round, so the global pointer to it has to be
        // cleared here.
        Shader::SetErrorShader(nullptr);
    }
    // One entry from each round. The queue holds instance IDs, so the entries remain after both
    // owners are gone.
    EXPECT_EQ(Shader::GetReplacementQueue().size(), 2u);
}

// Turns a state entry into the names the recording device logs, so that expected calls can be
// written as strings.
struct PassStateObjectsNames
{
    PassStateObjectsNames(RecordingDeviceOperations<GfxDevice>& device,
                          const ShaderLab::PassStateObjects& entry)
        : blend(device.Name(entry.blend)), depth(device.Name(entry.depth)), raster(device.Name(entry.raster)),
          stencil(device.Name(entry.stencil))
    {
    }
    std::string blend, depth, raster, stencil;
};

TEST_F(ProgramVariants, ApplyPassOrderOfDeviceCalls)
{
    auto& device = scope->Device();
    Pass* pass = PassWithVertexVariants({Variant{}});
    // The reference value isn't part of the prepared stencil object. It is read from the material
    // on apply and cut to an integer, so 3.9 is logged as 3.
    pass->GetState().stencilRef = StateValue::Property(FastPropertyName::IDFromString("_Ref"));
    ShaderPropertySheet material(kMemShader);
    material.SetFloat(FastPropertyName::IDFromString("_Ref"), 3.9f);
    ShaderPassContext context;
    SubProgram* out[6];
    device.calls.clear();
    // The return value is the channel source map of the chosen vertex sub-program.
    EXPECT_EQ(pass->ApplyPass(0, &material, context, nullptr, 0, nullptr, out), 0x25);
    const PassStateObjectsNames names{device, *pass->GetState().FindStateObjects(0)};
    std::vector<std::string> expected = {"setpass",
                                         "bind:0:1:1:0:0:0",
                                         "setblend:" + names.blend,
                                         "setdepth:" + names.depth,
                                         "setraster:" + names.raster,
                                         "setstencil:" + names.stencil + ":3"};
    EXPECT_EQ(device.calls, expected);
    EXPECT_EQ(out[1], pass->GetState().GetProgram(1)->GetSubProgram(0));

    // Render loops that own the stencil state set it themselves, with their own reference.
    context.applyStencilState = false;
    device.calls.clear();
    pass->ApplyPass(0, &material, context, nullptr, 0, nullptr, nullptr);
    // Stencil is the last call, so dropping the final entry gives the expected log. The apply
    // above also passes a null `out`, which is allowed when the caller doesn't need the programs.
    expected.pop_back();
    EXPECT_EQ(device.calls, expected);
    // Clearing `calls` empties only the log; this counter runs on across both applies.
    EXPECT_EQ(device.setPassCalls, 2);
    pass->Release();

    // A grab pass sets no programs or states.
    Pass* grab = PLIMO_NEW(Pass, kMemShader)(ShaderLab::kPassGrab);
    // Filled with non-null pointers first, so the nulls checked below prove that ApplyPass wrote
    // each slot.
    SubProgram* grabOut[6] = {out[1], out[1], out[1], out[1], out[1], out[1]};
    device.calls.clear();
    EXPECT_EQ(grab->ApplyPass(0, nullptr, context, nullptr, 0, nullptr, grabOut), -1);
    for (SubProgram* program : grabOut)
        EXPECT_EQ(program, nullptr);
    EXPECT_EQ(device.calls, std::vector<std::string>{"setpass"});
    grab->Release();
}

TEST_F(ProgramVariants, ApplyPassUsesTheMaterialEntryOrEvaluatesPerApply)
{
    auto& device = scope->Device();
    const int32_t cull = FastPropertyName::IDFromString("_Cull");
    Pass* pass = PassWithVertexVariants({Variant{}});
    pass->GetState().culling = StateValue::Property(cull);
    ShaderPropertySheet material(kMemShader);
    material.SetFloat(cull, 1);
    ShaderPropertySheet defaults(kMemShader);
    defaults.SetFloat(cull, 2);
    dynamic_array<int32_t> ids(kMemShader);
    // The defaults sheet declares _Cull, so the state can be prepared ahead of time and needs no
    // evaluation on each apply.
    pass->GetState().CollectPropertyReferences(&defaults, ids);
    ASSERT_FALSE(pass->GetState().NeedsPerApplyEvaluation());
    pass->GetState().PrepareStateObjects(5, &material, nullptr);
    ShaderPassContext context;
    const std::string entry0 = "setraster:" + device.Name(pass->GetState().FindStateObjects(0)->raster);
    const std::string entry5 = "setraster:" + device.Name(pass->GetState().FindStateObjects(5)->raster);
    ASSERT_NE(entry0, entry5);
    // The key decides, not the sheet passed along. Key 5 has its own entry, prepared with _Cull 1.
    // Key 6 has none and gets entry 0, although the same material is given.
    for (auto [key, expected] : {std::pair<uint32_t, std::string>{5, entry5}, {6, entry0}})
    {
        device.calls.clear();
        pass->ApplyPass(key, &material, context, nullptr, 0, nullptr, nullptr);
        // Index 4 is the raster call, after setpass, bind, blend and depth.
        EXPECT_EQ(device.calls[4], expected) << key;
    }

    // A state reading a property the shader does not declare is evaluated on every apply.
    ShaderPropertySheet empty(kMemShader);
    pass->GetState().CollectPropertyReferences(&empty, ids);
    ASSERT_TRUE(pass->GetState().NeedsPerApplyEvaluation());
    // With no material given, the value comes from the context's properties. _Cull is 1 here as in
    // entry 5, so the apply ends up with the same raster object.
    context.properties.SetFloat(cull, 1);
    device.calls.clear();
    pass->ApplyPass(0, nullptr, context, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(device.calls[4], entry5);
    pass->Release();
}

// On a prepared device the bind goes through a different call, but it keeps its place right after
// setpass and carries the same stage flags.
TEST_F(ProgramVariants, PreparedDevicesGetParameterBuffers)
{
    Reinstall(kGfxRendererOpenGLES3x, true);
    auto& device = scope->Prepared();
    Pass* pass = PassWithVertexVariants({Variant{}});
    ShaderPassContext context;
    EXPECT_EQ(pass->ApplyPass(0, nullptr, context, nullptr, 0, nullptr, nullptr), 0x25);
    ASSERT_GE(device.calls.size(), 2u);
    EXPECT_EQ(device.calls[1], "preparedbind:0:1:1:0:0:0");
    pass->Release();
}

// The hash is stable for equal input and changes with the keywords. It also differs between two
// passes built from identical variants, so it depends on which pass it is, not just on the
// contents.
TEST_F(ProgramVariants, ParameterValuesHashDependsOnPassAndKeywords)
{
    Pass* pass = PassWithVertexVariants({Variant{}});
    Pass* other = PassWithVertexVariants({Variant{}});
    ShaderPassContext context;
    const uint32_t hash = pass->ComputeParameterValuesHash(Keywords({}), nullptr, context);
    EXPECT_EQ(hash, pass->ComputeParameterValuesHash(Keywords({}), nullptr, context));
    EXPECT_NE(hash, pass->ComputeParameterValuesHash(Keywords({kA}), nullptr, context));
    EXPECT_NE(hash, other->ComputeParameterValuesHash(Keywords({}), nullptr, context));
    pass->Release();
    other->Release();
}

TEST_F(ProgramVariants, ConcurrentSelectionWithFailures)
{
    ErrorShader error;
    TestShader owner("Test/Owner");
    // Jobified, so variants are only marked, never removed, while both threads select.
    Pass* pass = PassWithVertexVariants({Variant{Keywords({kA}), kUnsupportedCode},
                                         Variant{Keywords({kB}), kUnsupportedCode}, Variant{Keywords({})},
                                         Variant{Keywords({kC})}});
    // One context per thread, as each thread rewrites its keywords every round. The pass and the
    // owner are what the threads share.
    ShaderPassContext contexts[2];
    for (ShaderPassContext& context : contexts)
        context.jobifiedRendering = true;
    LogCapture quiet;
    auto select = [&](int index)
    {
        for (int round = 0; round < 200; ++round)
        {
            // Mixes failing and working sets while adding new cache entries: round 0 asks for {A,
            // C}, round 1 for {B, 101}, round 2 for {A, 102}. Both threads walk the same sequence,
            // so they often want the same entry.
            contexts[index].keywords =
                Keywords({round % 2 == 0 ? kA : kB, round % 3 == 0 ? kC : 100 + round % 50});
            SubProgram* out[6];
            pass->GetState().SelectSubPrograms(&owner, out, contexts[index]);
            // Holds whichever way a round ends, since the error shader declared above provides a
            // vertex program as the fallback.
            EXPECT_NE(out[1], nullptr);
        }
    };
    std::thread first(select, 0);
    std::thread second(select, 1);
    first.join();
    second.join();
    EXPECT_EQ(pass->GetState().GetProgram(1)->GetSubProgramCount(), 4);
    pass->Release();
}

// Both threads may build a device program for the same sub-program. The first one stored is kept,
// and the loser has to destroy its own.
TEST_F(ProgramVariants, ConcurrentDeviceProgramCreationKeepsTheFirst)
{
    auto& device = scope->Device();
    // Repeated because a single round may run the two threads one after the other without any
    // overlap.
    for (int round = 0; round < 20; ++round)
    {
        Program* program = MakeProgram(1, {Variant{}});
        SubProgram* sub = program->GetSubProgram(0);
        std::thread first([&] { sub->EnsureGpuProgram(); });
        std::thread second([&] { sub->CreateGpuProgram(); });
        first.join();
        second.join();
        ASSERT_NE(sub->GetGpuProgram(), nullptr);
        program->Release();
    }
    // Every program made was destroyed, winners with their sub-programs and losers at once.
    EXPECT_EQ(device.programsCreated.load(), device.programsDestroyed.load());
}
} // namespace
