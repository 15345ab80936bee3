// The shader-lab tree: light modes, the choice of sub-shaders, queues, tags, fallbacks and the removal of
// passes a device cannot run.
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabRuntime.h"
#include "Runtime/Shaders/Tests/ShaderLabTestBuilders.h"
#include "Runtime/Shaders/Tests/ShaderLabTestDevice.h"
#include "Runtime/Shaders/Tests/TestShader.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace shaderlabtest;
using ShaderLab::Pass;
using ShaderLab::RuntimeShader;
using ShaderLab::SubShader;

namespace
{
// Each test gets a fresh fixture, and with it a new recording device and restored capabilities.
// The maximum LOD is global and outlives the device, so it is reset before and after each test;
// otherwise the limits set by ActiveAndBestSubShaders would reach the tests that follow.
class ShaderLabTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShaderLab::ResetGlobalMaximumLOD();
        ShaderLab::InitGlobalMaximumLOD();
    }
    void TearDown() override { ShaderLab::ResetGlobalMaximumLOD(); }
    DeviceScope scope;
};

// Names match without regard to case, so "forwardadd" gives 5. A missing LIGHTMODE and "Always"
// both give 0, while an unknown name gives 13, the same as "NeverExecuted". The flags are bits, 1
// from REQUIREOPTIONS and 2 from PASSFLAGS, so both together give 3; the option is also found
// inside a longer text.
TEST_F(ShaderLabTree, LightModeAndFlagsComeFromTheTags)
{
    struct Case
    {
        std::initializer_list<std::pair<const char*, const char*>> tags;
        int lightMode;
        int flags;
    };
    const Case cases[] = {
        {{}, 0, 0},
        {{{"LIGHTMODE", "Always"}}, 0, 0},
        {{{"LIGHTMODE", "ForwardBase"}}, 4, 0},
        {{{"LIGHTMODE", "forwardadd"}}, 5, 0},
        {{{"LIGHTMODE", "ShadowCaster"}}, 8, 0},
        {{{"LIGHTMODE", "MotionVectors"}}, 12, 0},
        {{{"LIGHTMODE", "NeverExecuted"}}, 13, 0},
        {{{"LIGHTMODE", "SomethingElse"}}, 13, 0},
        {{{"REQUIREOPTIONS", "softvegetation"}}, 0, 1},
        {{{"PASSFLAGS", "OnlyDirectional"}}, 0, 2},
        {{{"REQUIREOPTIONS", "x SoftVegetation y"}, {"PASSFLAGS", "onlydirectional"}}, 0, 3},
        // Each flag is read from its own tag only.
        {{{"REQUIREOPTIONS", "OnlyDirectional"}, {"PASSFLAGS", "SoftVegetation"}}, 0, 0},
    };
    for (const Case& c : cases)
    {
        Pass* pass = MakePass(c.tags);
        pass->ComputeLightModeAndFlags();
        // The streamed index tells which row failed, as the rows carry no names.
        EXPECT_EQ(pass->GetLightMode(), c.lightMode) << &c - cases;
        EXPECT_EQ(pass->GetFlags(), c.flags) << &c - cases;
        pass->Release();
    }
}

// The mask has one bit per category, and the bit number is the index GetBestSubShaderIndex takes:
// Vertex sets 1 << 0, ForwardBase 1 << 2, Deferred 1 << 4. A sub-shader of Always passes alone
// gets 1 | 4 = 5, but next to MotionVectors an Always pass adds nothing and the mask is 32.
// ShadowCaster, Meta and ShadowCollector set no bit.
TEST_F(ShaderLabTree, CategoryMaskAndLitPathOfSubShaders)
{
    struct Case
    {
        std::vector<const char*> lightModes;
        int mask;
        bool litPath;
        bool forwardAdd;
    };
    const Case cases[] = {
        {{"Always"}, 5, false, false},
        {{"Always", "Always"}, 5, false, false},
        {{"ShadowCaster"}, 0, false, false},
        {{"Vertex"}, 1, true, false},
        {{"VertexLM"}, 2, false, false},
        {{"ForwardBase", "ForwardAdd"}, 4, true, true},
        {{"PrePassBase", "Deferred"}, 8 | 16, true, false},
        {{"MotionVectors", "Always"}, 32, false, false},
        {{"Meta", "ShadowCollector"}, 0, false, false},
    };
    for (const Case& c : cases)
    {
        SubShader* subShader = MakeSubShader({});
        for (const char* mode : c.lightModes)
            subShader->AddPass(LightModePass(mode));
        // Unsupported passes are removed first, so PostLoad sums up only those that stay.
        ASSERT_TRUE(subShader->RemoveUnsupportedPasses("S"));
        subShader->PostLoad(nullptr);
        EXPECT_EQ(subShader->GetCategoryMask(), c.mask) << &c - cases;
        EXPECT_EQ(subShader->HasLitPath(), c.litPath) << &c - cases;
        EXPECT_EQ(subShader->HasForwardAddPass(), c.forwardAdd) << &c - cases;
        PLIMO_DELETE(subShader, kMemShader);
    }
}

TEST_F(ShaderLabTree, ForwardFlagsAndShadowCasterOfSubShaders)
{
    Pass* base = MakePass({{"LIGHTMODE", "ForwardBase"}, {"PASSFLAGS", "OnlyDirectional"}});
    // Even an arbitrary value counts, so the presence of SHADOWSUPPORT matters and not its text.
    Pass* add = MakePass({{"LIGHTMODE", "ForwardAdd"}, {"SHADOWSUPPORT", "whatever"}});
    Pass* caster = LightModePass("ShadowCaster");
    SubShader* subShader = MakeSubShader({base, add, caster}, 0, {{"FORCENOSHADOWCASTING", "True"}});
    ASSERT_TRUE(subShader->RemoveUnsupportedPasses("S"));
    subShader->PostLoad(nullptr);
    EXPECT_TRUE(subShader->IsForwardBaseOnlyDirectional());
    EXPECT_TRUE(subShader->ForwardAddSupportsShadows());
    // The caster was added third, so its index is 2. The index is kept even though the
    // sub-shader's tag turns shadow casting off.
    EXPECT_EQ(subShader->GetShadowCasterPassIndex(), 2);
    EXPECT_FALSE(subShader->CastsShadows());
    PLIMO_DELETE(subShader, kMemShader);

    // A forward-add pass with a shadow-keyword variant (keyword 6) supports shadows without the tag.
    Pass* keyworded = LightModePass("ForwardAdd");
    GiveProgram(*keyworded, 3, {Variant{Keywords({6})}});
    SubShader* second = MakeSubShader({keyworded});
    ASSERT_TRUE(second->RemoveUnsupportedPasses("S"));
    second->PostLoad(nullptr);
    EXPECT_TRUE(second->ForwardAddSupportsShadows());
    EXPECT_TRUE(second->CastsShadows());
    // No caster pass gives -1, yet CastsShadows is true above: it tells that casting is not forced
    // off, not that a caster exists.
    EXPECT_EQ(second->GetShadowCasterPassIndex(), -1);
    PLIMO_DELETE(second, kMemShader);
}

// Sub-shader recipe: light modes of its passes, LOD, RenderPipeline tag.
struct SubShaderRecipe
{
    std::vector<const char*> lightModes;
    int lod = 0;
    const char* pipeline = nullptr;
};

// Turns recipes into a tree that is neither pruned nor loaded, so callers can still set tags or a
// fallback before they run the removal step and PostLoad. The caller owns the shader and deletes
// it with kMemShader, which also drops the references to its passes. An empty list gives a shader
// without sub-shaders.
RuntimeShader* BuildShader(const std::vector<SubShaderRecipe>& recipes)
{
    RuntimeShader* shader = PLIMO_NEW(RuntimeShader, kMemShader)();
    for (const SubShaderRecipe& recipe : recipes)
    {
        SubShader* subShader = MakeSubShader({}, recipe.lod);
        if (recipe.pipeline != nullptr)
            subShader->tags[Tag("RenderPipeline")] = Tag(recipe.pipeline);
        for (const char* mode : recipe.lightModes)
            subShader->AddPass(LightModePass(mode));
        shader->AddSubShader(subShader);
    }
    return shader;
}

// The active sub-shader is the first eligible one, or 0 when none is. An earlier sub-shader can
// shut out a category that only a later one serves: with Vertex at 0 and ForwardBase first at 1,
// forward becomes -1. The rule is not symmetric: Deferred at 0 and ForwardBase at 1 keeps both,
// while the reverse order drops deferred.
TEST_F(ShaderLabTree, ActiveAndBestSubShaders)
{
    struct Case
    {
        const char* what;
        std::vector<SubShaderRecipe> subShaders;
        int maximumLOD;
        int active;
        // Indexed by category, with 0 for vertex-lit, 2 for forward and 4 for deferred; -1 means
        // that no sub-shader serves it.
        std::vector<int> best;
    };
    const Case cases[] = {
        {"vertex-lit first drops forward of a later one",
         {{{"Vertex"}}, {{"Vertex", "ForwardBase"}}},
         INT_MAX,
         0,
         {0, -1, -1, -1, -1, -1}},
        {"an equal index keeps the category",
         {{{"Vertex", "ForwardBase"}}},
         INT_MAX,
         0,
         {0, -1, 0, -1, -1, -1}},
        {"always-only serves vertex-lit and forward", {{{"Always"}}}, INT_MAX, 0, {0, -1, 0, -1, -1, -1}},
        {"no lit pass: active but never best", {{{"ShadowCaster"}}}, INT_MAX, 0, {-1, -1, -1, -1, -1, -1}},
        {"LOD skips the first",
         {{{"ForwardBase"}, 300}, {{"Deferred"}, 100}},
         200,
         1,
         {-1, -1, -1, -1, 1, -1}},
        {"every sub-shader above the LOD",
         {{{"ForwardBase"}, 300}, {{"Vertex"}, 250}},
         200,
         0,
         {-1, -1, -1, -1, -1, -1}},
        {"pipeline-tagged is not eligible without a pipeline",
         {{{"ForwardBase"}, 0, "Custom"}, {{"Deferred"}}},
         INT_MAX,
         1,
         {-1, -1, -1, -1, 1, -1}},
        {"later deferred dropped by an earlier forward",
         {{{"ForwardBase"}}, {{"Deferred"}}},
         INT_MAX,
         0,
         {-1, -1, 0, -1, -1, -1}},
        {"earlier deferred keeps a later forward",
         {{{"Deferred"}}, {{"ForwardBase"}}},
         INT_MAX,
         0,
         {-1, -1, 1, -1, 0, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The limit must be in place before the steps below choose; INT_MAX shuts nothing out.
        ShaderLab::SetGlobalMaximumLOD(c.maximumLOD);
        RuntimeShader* shader = BuildShader(c.subShaders);
        shader->RemoveUnsupportedSubShaders();
        shader->PostLoad(nullptr);
        EXPECT_EQ(shader->GetActiveSubShaderIndex(), c.active);
        for (int category = 0; category < 6; ++category)
            EXPECT_EQ(shader->GetBestSubShaderIndex(category), c.best[category]) << category;
        PLIMO_DELETE(shader, kMemShader);
    }
}

// The text is a base name in any case plus an optional offset: Transparent is 3000, so
// "Transparent-100" gives 2900. After a space the sign may be missing, and text after the digits
// is ignored, so "Overlay 5x" gives 4005. A shortened name, a name with letters attached, a sign
// without digits and a bare number all fail. An offset too large for an int ends at INT_MAX
// instead of wrapping.
TEST_F(ShaderLabTree, RenderQueueTexts)
{
    struct Case
    {
        const char* text;
        bool ok;
        int queue;
    };
    const Case cases[] = {
        {"Geometry", true, 2000},
        {"geometry", true, 2000},
        {"geometry+1", true, 2001},
        {"Transparent-100", true, 2900},
        {"AlphaTest-50", true, 2450 - 50},
        {"Overlay 5x", true, 4005},
        {"Overlay", true, 4000},
        {"Background +7", true, 1007},
        {"BACKGROUND", true, 1000},
        {"", false, 0},
        {"Back", false, 0},
        {"Geometryfoo", false, 0},
        {"Geometry+", false, 0},
        {"2000", false, 0},
        {"Transparent+99999999999", true, INT_MAX},
    };
    for (const Case& c : cases)
    {
        // No row expects -7 from a successful parse, so finding it afterwards shows that a failed
        // parse leaves the output untouched.
        int queue = -7;
        EXPECT_EQ(ShaderLab::ParseRenderQueue(core::string(c.text), queue), c.ok) << c.text;
        EXPECT_EQ(queue, c.ok ? c.queue : -7) << c.text;
    }
}

// Tags must be written before PostLoad, which turns them into the values read below. The shader
// answers with the values of sub-shader 0 because that one is active, while GetSubShaderQueue
// gives each sub-shader its own: 3000 + 1 and 2450.
TEST_F(ShaderLabTree, QueueAndTagFlagsComeFromTheActiveSubShader)
{
    TestShader owner("Test/Queued");
    RuntimeShader* shader = BuildShader({{{"ForwardBase"}}, {{"Always"}}});
    SubShader& first = shader->GetSubShader(0);
    first.tags[Tag("Queue")] = Tag("Transparent+1");
    first.tags[Tag("IgnoreProjector")] = Tag("TRUE");
    first.tags[Tag("DisableBatching")] = Tag("LodFading");
    shader->GetSubShader(1).tags[Tag("Queue")] = Tag("AlphaTest");
    shader->RemoveUnsupportedSubShaders();
    shader->PostLoad(&owner);
    EXPECT_EQ(shader->GetQueue(), 3001);
    EXPECT_EQ(shader->GetSubShaderQueue(0), 3001);
    EXPECT_EQ(shader->GetSubShaderQueue(1), 2450);
    EXPECT_TRUE(shader->IgnoresProjector());
    // The setting has more than two values: LodFading gives 2, and plain true gives 1 further
    // down.
    EXPECT_EQ(shader->GetDisableBatching(), 2);
    EXPECT_EQ(shader->GetTag(Tag("Queue"), true), Tag("Transparent+1"));
    EXPECT_EQ(shader->GetTag(Tag("RenderType"), true), 0);
    PLIMO_DELETE(shader, kMemShader);

    // An invalid queue: reported by the sub-shader step and again by the shader step.
    LogCapture log;
    RuntimeShader* invalid = BuildShader({{{"Always"}}});
    invalid->GetSubShader(0).tags[Tag("Queue")] = Tag("Nowhere");
    invalid->GetSubShader(0).tags[Tag("DisableBatching")] = Tag("true");
    invalid->RemoveUnsupportedSubShaders();
    invalid->PostLoad(&owner);
    // Both shader-level queries fall back to 2000, the value of Geometry, while the sub-shader
    // itself keeps -1 to mark that it has no valid queue.
    EXPECT_EQ(invalid->GetQueue(), 2000);
    EXPECT_EQ(invalid->GetSubShaderQueue(0), 2000);
    EXPECT_EQ(invalid->GetSubShader(0).GetQueue(), -1);
    EXPECT_EQ(invalid->GetDisableBatching(), 1);
    EXPECT_FALSE(invalid->IgnoresProjector());
    EXPECT_EQ(log.Count("Shader Test/Queued uses undefined Queue: 'Nowhere'"), 2);
    // The loop covers all captured entries, so a message of another type or for another object
    // fails the test as well.
    for (const LogCapture::Entry& entry : log.Entries())
    {
        EXPECT_EQ(entry.logType, kLogTypeError);
        EXPECT_EQ(entry.instanceID, owner->GetInstanceID());
    }
    PLIMO_DELETE(invalid, kMemShader);

    LogCapture unnamed;
    SubShader* loose = MakeSubShader({LightModePass("Always")}, 0, {{"Queue", "Later"}});
    // Without an owner there is no name to print, so the message says Unknown.
    loose->PostLoad(nullptr);
    EXPECT_TRUE(unnamed.Contains("Shader Unknown uses undefined Queue: 'Later'"));
    PLIMO_DELETE(loose, kMemShader);
}

// Sub-shader 0 is active and has no RenderType. A search through all of them gives Opaque from
// index 1, not Cutout from the later index 2; a search limited to the active one gives 0, the
// answer for a missing tag.
TEST_F(ShaderLabTree, FirstSubShaderWithTheTagAnswersUnlessActiveOnly)
{
    RuntimeShader* shader = BuildShader({{{"Always"}}, {{"Always"}}, {{"Always"}}});
    shader->GetSubShader(1).tags[Tag("RenderType")] = Tag("Opaque");
    shader->GetSubShader(2).tags[Tag("RenderType")] = Tag("Cutout");
    shader->RemoveUnsupportedSubShaders();
    shader->PostLoad(nullptr);
    EXPECT_EQ(shader->GetTag(Tag("RenderType"), false), Tag("Opaque"));
    EXPECT_EQ(shader->GetTag(Tag("RenderType"), true), 0);
    PLIMO_DELETE(shader, kMemShader);
}

// ResolveFallback finds the other shader by name and appends copies of its sub-shaders after the
// shader's own, so fallback sub-shader 0 becomes index 1 here. The copies hold references to the
// same pass objects, which lets either shader be deleted first.
TEST_F(ShaderLabTree, FallbackClonesShareThePassesOfTheFallback)
{
    TestShader fallbackOwner("Test/Fallback");
    RuntimeShader* fallback = BuildShader({{{"ForwardBase"}}, {{"Vertex"}}});
    // A shader that is found by name but has no tree cannot serve as a fallback, so the tree is
    // set before anything resolves to it.
    fallbackOwner->SetShaderLabShader(fallback);
    Pass* shared = &fallback->GetSubShader(0).GetPass(0)[0];

    RuntimeShader* shader = BuildShader({{{"Deferred"}}});
    shader->fallbackName = "Test/Fallback";
    ConsoleLines console;
    shader->ResolveFallback("Test/Main", NoDependencies(), false);
    ASSERT_EQ(shader->GetSubShaderCount(), 3);
    EXPECT_EQ(shader->GetSubShader(1).GetPass(0), shared);
    EXPECT_EQ(shared->GetRefCount(), 2);
    shader->ResolveDependencies("Test/Main", NoDependencies(), false);
    shader->PostLoad(nullptr);
    EXPECT_EQ(shader->GetBestSubShaderIndex(4), 0);
    EXPECT_TRUE(console.Get().empty());

    // Destroying the copying shader leaves the fallback's passes alive.
    PLIMO_DELETE(shader, kMemShader);
    EXPECT_EQ(shared->GetRefCount(), 1);
    fallback->PostLoad(nullptr);
    EXPECT_EQ(fallback->GetBestSubShaderIndex(2), 0);

    // A shader falling back to one whose own fallback was resolved copies those copies too.
    RuntimeShader* chained = BuildShader({});
    chained->fallbackName = "Test/Middle";
    TestShader middleOwner("Test/Middle");
    RuntimeShader* middle = BuildShader({{{"Always"}}});
    middle->fallbackName = "Test/Fallback";
    // Middle is resolved before chained copies it, so it already holds 1 + 2 = 3 sub-shaders, and
    // chained, with none of its own, also ends at 3.
    middle->ResolveFallback("Test/Middle", NoDependencies(), false);
    middleOwner->SetShaderLabShader(middle);
    chained->ResolveFallback("Test/Chained", NoDependencies(), false);
    EXPECT_EQ(chained->GetSubShaderCount(), 3);
    // One reference each for fallback, middle and chained.
    EXPECT_EQ(shared->GetRefCount(), 3);
    PLIMO_DELETE(chained, kMemShader);
    PLIMO_DELETE(middle, kMemShader);
    PLIMO_DELETE(fallback, kMemShader);
}

// Two failures are told apart: no shader of that name, and a shader that exists but holds no tree.
// Neither changes the sub-shaders, so the count stays at 1 and the same shader can try the second
// name. A dependency that is found prints nothing.
TEST_F(ShaderLabTree, MissingFallbackAndDependenciesArePrinted)
{
    TestShader empty("Test/Empty");
    TestShader present("Test/Present");
    RuntimeShader* shader = BuildShader({{{"Always"}}});
    shader->dependencies.push_back(
        ShaderLab::ShaderDependency{core::string("AddPassShader"), core::string("Test/Gone")});
    shader->dependencies.push_back(
        ShaderLab::ShaderDependency{core::string("BillboardShader"), core::string("Test/Present")});
    ConsoleLines console;
    for (const char* name : {"Test/Nowhere", "Test/Empty"})
    {
        shader->fallbackName = name;
        shader->ResolveFallback("Test/Main", NoDependencies(), false);
    }
    shader->ResolveDependencies("Test/Main", NoDependencies(), false);
    const std::vector<std::string> expected = {
        "Shader 'Test/Main': fallback shader 'Test/Nowhere' not found\n",
        "Shader 'Test/Main': failed to set fallback shader 'Test/Empty'\n",
        "Shader 'Test/Main': dependency 'AddPassShader' shader 'Test/Gone' not found\n"};
    EXPECT_EQ(console.Get(), expected);
    EXPECT_EQ(shader->GetSubShaderCount(), 1);
    ASSERT_NE(shader->FindDependency("BillboardShader"), nullptr);
    EXPECT_EQ(*shader->FindDependency("BillboardShader"), core::string("Test/Present"));
    // Dependency names are matched with case, unlike light modes and queue names.
    EXPECT_EQ(shader->FindDependency("billboardshader"), nullptr);
    PLIMO_DELETE(shader, kMemShader);
}

// A pass whose programs cannot run: a fragment stage without any sub-program.
Pass* UnsupportedPass(const char* lightMode)
{
    Pass* pass = PLIMO_NEW(Pass, kMemShader)(ShaderLab::kPassNormal);
    // Null leaves the tag out, which removal treats differently from Always although both compute
    // light mode 0.
    if (lightMode != nullptr)
        pass->tags[Tag("LIGHTMODE")] = Tag(lightMode);
    GiveProgram(*pass, ShaderLab::kProgramStageVertex, {Variant{}});
    // The stage is set but its program holds no sub-programs, and that counts as missing: the
    // console says that the pass has no fragment shader.
    ShaderLab::Program* empty = PLIMO_NEW(ShaderLab::Program, kMemShader)(kMemShader, 0, 2);
    pass->GetState().SetProgram(ShaderLab::kProgramStageFragment, empty);
    empty->Release();
    return pass;
}

// An unsupported pass can take others with it. ForwardBase removes both ForwardAdd passes and
// leaves one of four; Always removes the other Always pass and leaves two of four. VertexLM or an
// untagged pass drops the whole sub-shader, and PrePassBase takes PrePassFinal along, which leaves
// nothing. The return value tells whether the sub-shader is kept.
TEST_F(ShaderLabTree, UnsupportedPassesGoWithTheirCategoryAndLightMode)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> supported;
        const char* unsupported;
        // Compared with the pass count only for kept sub-shaders; dropped ones have 0, which the
        // console check relies on.
        int remaining;
        bool kept;
    };
    const Case cases[] = {
        {"forward base takes forward add along",
         {"ForwardAdd", "ShadowCaster", "ForwardAdd"},
         "ForwardBase",
         1,
         true},
        {"always takes only other always passes",
         {"Always", "ForwardBase", "ShadowCaster"},
         "Always",
         2,
         true},
        {"vertex-lit drops the sub-shader", {"ForwardBase"}, "VertexLM", 0, false},
        {"no light mode drops the sub-shader", {"ForwardBase"}, nullptr, 0, false},
        {"nothing left", {"PrePassFinal"}, "PrePassBase", 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SubShader* subShader = MakeSubShader({UnsupportedPass(c.unsupported)});
        for (const char* mode : c.supported)
            subShader->AddPass(LightModePass(mode));
        ConsoleLines console;
        EXPECT_EQ(subShader->RemoveUnsupportedPasses("Test/S"), c.kept);
        if (c.kept)
        {
            EXPECT_EQ(subShader->GetPassCount(), c.remaining);
        }
        // The pass's own line only: a vertex-lit or untagged pass drops the sub-shader silently.
        const std::vector<std::string> passLines = {
            "WARNING: Shader ", "Unsupported: 'Test/S' - Pass '' has no fragment shader\n"};
        // The last case is left out by its text, so changing that label would put it under this
        // check.
        if (!c.kept && c.remaining == 0 && std::string(c.what) != "nothing left")
        {
            EXPECT_EQ(console.Get(), passLines);
        }
        PLIMO_DELETE(subShader, kMemShader);
    }
}

// Sub-shaders are handled from last to first, but passes within one from first to last. So the
// empty sub-shader 1 reports first, then P1 and P2 of sub-shader 0, then that sub-shader itself.
// Each message reaches the handler in two calls, which makes eight entries of four messages.
TEST_F(ShaderLabTree, ConsoleLinesOfRemovedPassesAndSubShaders)
{
    // This pass has no programs at all, yet only the vertex stage is reported: one line per pass,
    // for the first stage found missing.
    Pass* noVertex = PLIMO_NEW(Pass, kMemShader)(ShaderLab::kPassNormal);
    noVertex->name = "P1";
    noVertex->tags[Tag("LIGHTMODE")] = Tag("ForwardBase");
    Pass* noFragment = PLIMO_NEW(Pass, kMemShader)(ShaderLab::kPassNormal);
    noFragment->name = "P2";
    // Removing an unsupported ForwardBase pass does not take a Deferred one along, so P2 stays to
    // report its own line.
    noFragment->tags[Tag("LIGHTMODE")] = Tag("Deferred");
    GiveProgram(*noFragment, ShaderLab::kProgramStageVertex, {Variant{}});
    RuntimeShader* shader = PLIMO_NEW(RuntimeShader, kMemShader)();
    shader->name = "Test/Lines";
    shader->AddSubShader(MakeSubShader({noVertex, noFragment}));
    shader->AddSubShader(MakeSubShader({}));
    shader->AddSubShader(MakeSubShader({LightModePass("Always")}));
    ConsoleLines console;
    shader->RemoveUnsupportedSubShaders();
    const std::vector<std::string> expected = {
        "WARNING: Shader ", "Unsupported: 'Test/Lines' - All passes removed\n",
        "WARNING: Shader ", "Unsupported: 'Test/Lines' - Pass 'P1' has no vertex shader\n",
        "WARNING: Shader ", "Unsupported: 'Test/Lines' - Pass 'P2' has no fragment shader\n",
        "WARNING: Shader ", "Unsupported: 'Test/Lines' - All passes removed\n"};
    EXPECT_EQ(console.Get(), expected);
    EXPECT_EQ(shader->GetSubShaderCount(), 1);
    // This step does not add to the removed count, unlike PruneSubShaders, which counts its
    // removals.
    EXPECT_EQ(shader->GetRemovedSubShaderCount(), 0);
    PLIMO_DELETE(shader, kMemShader);
}

// Neither pass has programs here: a use pass is refused outright, and the answer for a grab pass
// follows npotRTSupport. The capabilities are read at each call, so changing them in between
// changes the answer; the fixture's DeviceScope puts them back.
TEST_F(ShaderLabTree, UsePassesNeverRunAndGrabPassesNeedNonPowerOfTwoTargets)
{
    Pass* use = PLIMO_NEW(Pass, kMemShader)(ShaderLab::kPassUse);
    Pass* grab = PLIMO_NEW(Pass, kMemShader)(ShaderLab::kPassGrab);
    EXPECT_FALSE(use->IsSupported("S"));
    GetGraphicsCaps().npotRTSupport = 0;
    EXPECT_FALSE(grab->IsSupported("S"));
    GetGraphicsCaps().npotRTSupport = 1;
    EXPECT_TRUE(grab->IsSupported("S"));
    use->Release();
    grab->Release();
}

// Matching passes are appended to the target as shared references, and names are matched with
// case: "Base" adds two passes, at indices 0 and 2 of the source, and "base" adds none.
TEST_F(ShaderLabTree, UsePassesShareNamedPassesAndShadowCasterIndexFollowsRemoval)
{
    SubShader* source = MakeSubShader({MakePass({}, "Base"), MakePass({}, "Other"), MakePass({}, "Base")});
    SubShader* target = MakeSubShader({});
    source->FindPassesNamed("Base", *target);
    source->FindPassesNamed("base", *target);
    ASSERT_EQ(target->GetPassCount(), 2);
    EXPECT_EQ(target->GetPass(1), source->GetPass(2));
    EXPECT_EQ(source->GetPass(0)->GetRefCount(), 2);
    PLIMO_DELETE(target, kMemShader);
    EXPECT_EQ(source->GetPass(0)->GetRefCount(), 1);
    PLIMO_DELETE(source, kMemShader);

    SubShader* withCaster = MakeSubShader(
        {UnsupportedPass("ForwardBase"), LightModePass("Always"), LightModePass("ShadowCaster")});
    // PostLoad runs before the removal here, so the caster index 2 is already stored when pass 0
    // goes. The removal must lower it to 1, or it would point past the two passes left.
    withCaster->PostLoad(nullptr);
    EXPECT_EQ(withCaster->GetShadowCasterPassIndex(), 2);
    EXPECT_TRUE(withCaster->RemoveUnsupportedPasses("S"));
    EXPECT_EQ(withCaster->GetShadowCasterPassIndex(), 1);
    PLIMO_DELETE(withCaster, kMemShader);
}

// Before pruning, Vertex at 0 keeps deferred from being chosen, so category 4 is -1. Once
// sub-shader 0 is gone the others move down by one, Deferred to 0 and ForwardBase to 1, and both
// are chosen. Indices kept from before would be off by one, so the choice has to be made again.
TEST_F(ShaderLabTree, RevalidationPruneChoosesAgainWithoutStaleIndices)
{
    RuntimeShader* shader = BuildShader({{{"Vertex"}}, {{"Deferred"}}, {{"ForwardBase"}}});
    shader->RemoveUnsupportedSubShaders();
    shader->PostLoad(nullptr);
    EXPECT_EQ(shader->GetBestSubShaderIndex(4), -1);
    EXPECT_EQ(shader->GetBestSubShaderIndex(0), 0);

    // The first sub-shader's programs turn out unusable on revalidation.
    Pass& vertexPass = *shader->GetSubShader(0).GetPass(0);
    // An empty program takes the place of the fragment program from MakePass. That makes the only
    // pass unsupported, so its sub-shader goes.
    ShaderLab::Program* empty = PLIMO_NEW(ShaderLab::Program, kMemShader)(kMemShader, 0, 2);
    vertexPass.GetState().SetProgram(ShaderLab::kProgramStageFragment, empty);
    empty->Release();
    ConsoleLines quiet;
    EXPECT_TRUE(shader->PruneSubShaders(nullptr));
    ASSERT_EQ(shader->GetSubShaderCount(), 2);
    EXPECT_EQ(shader->GetRemovedSubShaderCount(), 1);
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 0);
    const int expected[6] = {-1, -1, 1, -1, 0, -1};
    for (int category = 0; category < 6; ++category)
    {
        EXPECT_EQ(shader->GetBestSubShaderIndex(category), expected[category]) << category;
        EXPECT_LT(shader->GetBestSubShaderIndex(category), shader->GetSubShaderCount());
    }
    PLIMO_DELETE(shader, kMemShader);
}
} // namespace

namespace
{
// SetDefaultProperties adds a reference of the shader's own, so the sheet has two holders until
// the shader is deleted. The count of 1 after that belongs to the test, which must release it.
TEST_F(ShaderLabTree, DefaultPropertiesAreSharedAndReleasedWithTheShader)
{
    ShaderPropertySheet* defaults = PLIMO_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    defaults->SetFloat(FastPropertyName::IDFromString("_Cull"), 2);
    RuntimeShader* shader = BuildShader({{{"Always"}}});
    shader->SetDefaultProperties(defaults);
    EXPECT_EQ(defaults->GetRefCount(), 2);
    // Reads of a declared property need no evaluation per apply; an undeclared one does.
    Pass& pass = *shader->GetSubShader(0).GetPass(0);
    // Set before ResolveDependencies, with the default sheet already in place. The ID comes from
    // the same text the default was stored under, so the property counts as declared.
    pass.GetState().culling = ShaderLab::StateValue::Property(FastPropertyName::IDFromString("_Cull"));
    shader->ResolveDependencies("S", NoDependencies(), false);
    EXPECT_FALSE(pass.GetState().NeedsPerApplyEvaluation());
    PLIMO_DELETE(shader, kMemShader);
    EXPECT_EQ(defaults->GetRefCount(), 1);
    defaults->Release();
}
} // namespace
