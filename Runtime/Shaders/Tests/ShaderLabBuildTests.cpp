// Shader-lab shaders built from the stored form: passes and their states, use passes, grab passes, the
// deferred and shadow-caster rules, the default property sheet and the no-sub-shader lines.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/Serialized/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderLabTestBuilders.h"
#include "Runtime/Shaders/Tests/ShaderLabTestDevice.h"
#include "Runtime/Shaders/Tests/TestShader.h"

#include <gtest/gtest.h>

#include <optional>

using namespace shaderlabtest;
using ShaderLab::Pass;
using ShaderLab::RuntimeShader;
using ShaderLab::StateValue;

namespace
{
int32_t BuiltPropertyId(const char* name)
{
    return FastPropertyName::IDFromString(name);
}

// Type 4 is the one program type SetUp lists as supported, which lets a pass made of these
// variants be built. The code is two bytes without a closing zero.
SerializedSubProgram UsableVariant()
{
    SerializedSubProgram program;
    program.m_GpuProgramType = 4;
    const char code[] = "ok";
    program.m_Code.assign(reinterpret_cast<const uint8_t*>(code), reinterpret_cast<const uint8_t*>(code) + 2);
    return program;
}

// Mask bits 1 and 2 (value 6) match the two program lists filled here; keep them in step. The name
// and the light mode go into m_State, where a normal pass keeps them, while a grab pass has its
// own fields. Without a light mode no tag is written at all.
SerializedPass& AddPass(SerializedSubShader& subShader, const char* name, const char* lightMode = nullptr)
{
    SerializedPass& pass = *subShader.m_Passes.emplace_back();
    pass.m_State.m_Name = name;
    pass.m_ProgramMask = (1 << 1) | (1 << 2);
    pass.programs[1].m_SubPrograms.push_back(UsableVariant());
    pass.programs[2].m_SubPrograms.push_back(UsableVariant());
    if (lightMode != nullptr)
        pass.m_State.m_Tags.tags[Tag("LIGHTMODE")] = Tag(lightMode);
    return pass;
}

// Holds one stored shader that each test fills in and builds, often several times. The
// capabilities set in SetUp are the baseline: a test that changes one relies on the next SetUp to
// put it back.
class ShaderLabBuild : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scope.emplace();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.supportedGpuProgramTypes[0] = 4;
        caps.supportedGpuProgramTypeCount = 1;
        caps.activeTier = 1;
        caps.maxTexUnits = 8;
        caps.supportsDeferredShading = false;
        caps.npotRTSupport = 2;
        parsed.m_Name = "Test/Built";
    }
    void TearDown() override
    {
        // Built shaders hold device programs, so they are deleted while the device scope still
        // stands; resetting the scope first would leave them without it.
        for (RuntimeShader* runtime : built)
            PLIMO_DELETE(runtime, kMemShader);
        scope.reset();
    }

    // Returns null when no sub-shader can be used. A built shader belongs to the fixture until
    // TearDown, so tests must not delete it, and earlier results stay valid after another call.
    RuntimeShader* Build(bool baked = true)
    {
        RuntimeShader* runtime = Shader::CreateShaderLabShader(parsed, dependencies, baked, nullptr);
        if (runtime != nullptr)
            built.push_back(runtime);
        return runtime;
    }

    // Optional so that the scope begins in SetUp and ends at a chosen point in TearDown, not with
    // the fixture's own construction and destruction.
    std::optional<DeviceScope> scope;
    SerializedShader parsed;
    dynamic_array<Shader*> dependencies{kMemShader};
    std::vector<RuntimeShader*> built;
};

TEST_F(ShaderLabBuild, PassesStatesAndTags)
{
    // The same name SetUp gives the shader: a shader that falls back to itself must end up with no
    // fallback.
    parsed.m_FallbackName = "Test/Built";
    parsed.m_CustomEditorName = "Editor";
    SerializedSubShader& subShader = *parsed.m_SubShaders.emplace_back();
    subShader.m_LOD = 150;
    subShader.m_Tags.tags[Tag("RenderType")] = Tag("Opaque");
    SerializedPass& pass = AddPass(subShader, "MAIN");
    SerializedShaderState& state = pass.m_State;
    // Each state value is a number and a property id. With -1 the number is taken as a constant;
    // with a real id the property wins, so zWrite below becomes Property(_ZWrite) and its 1.0 is
    // dropped.
    state.rtBlend[0].srcBlend = {5.0f, -1};
    state.rtBlend[1].srcBlend = {3.0f, -1};
    state.zWrite = {1.0f, BuiltPropertyId("_ZWrite")};
    state.stencilOp.comp = {6.0f, -1};
    state.stencilOp.pass = {2.0f, -1};
    // Used only by the state, not by any variant, yet it has to turn up among the pass's program
    // property ids checked at the end.
    state.stencilRef = {0.0f, BuiltPropertyId("_StencilRef")};
    state.gpuProgramID = 12;
    state.lighting = true;
    pass.m_HasInstancingVariant = true;

    RuntimeShader* runtime = Build();
    ASSERT_NE(runtime, nullptr);
    EXPECT_TRUE(runtime->fallbackName.empty());
    EXPECT_EQ(runtime->customEditorName, "Editor");
    ASSERT_EQ(runtime->GetSubShaderCount(), 1);
    const ShaderLab::SubShader& built = runtime->GetSubShader(0);
    EXPECT_EQ(built.lod, 150);
    EXPECT_EQ(ShaderLab::GetTagValue(built.tags, Tag("RenderType")), Tag("Opaque"));
    ASSERT_EQ(built.GetPassCount(), 1);
    Pass& builtPass = *built.GetPass(0);
    EXPECT_EQ(builtPass.name, "MAIN");
    EXPECT_TRUE(builtPass.instancingVariant);
    // Lighting without a light mode reads as vertex lighting.
    EXPECT_EQ(ShaderLab::GetTagValue(builtPass.tags, Tag("LIGHTMODE")), Tag("Vertex"));
    const ShaderLab::PassState& passState = builtPass.GetState();
    EXPECT_EQ(passState.renderTargets[0].srcBlend, StateValue::Constant(5.0f));
    // Without separate blending only the first target is taken.
    EXPECT_EQ(passState.renderTargets[1].srcBlend, StateValue());
    EXPECT_EQ(passState.zWrite, StateValue::Property(BuiltPropertyId("_ZWrite")));
    EXPECT_EQ(passState.stencilOp.comparison, StateValue::Constant(6.0f));
    EXPECT_EQ(passState.stencilOp.pass, StateValue::Constant(2.0f));
    // State objects are expected straight after the build, before anything is drawn.
    EXPECT_NE(passState.FindStateObjects(0), nullptr);
    ASSERT_NE(passState.GetProgram(1), nullptr);
    EXPECT_EQ(passState.GetProgram(1)->gpuProgramID, 12);
    // The first variant's device program exists already.
    EXPECT_NE(passState.GetProgram(1)->GetSubProgram(0)->GetGpuProgram(), nullptr);
    const dynamic_array<int32_t>& ids = builtPass.GetProgramPropertyIDs();
    // The binary search also relies on the ids being sorted; an unsorted list could fail here
    // although the id is present.
    EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), BuiltPropertyId("_StencilRef")));
}

// Types 0 and 1 become vectors, 2 and 3 floats and 4 a texture. Type 5 is not stored: its lookup
// gives a negative index, so both sides of the comparison are false.
TEST_F(ShaderLabBuild, DefaultPropertiesByKind)
{
    const struct
    {
        const char* name;
        int32_t type;
        ShaderPropertySheet::PropertyKind kind;
    } properties[] = {
        {"_BuildColor", 0, ShaderPropertySheet::kVector}, {"_BuildVector", 1, ShaderPropertySheet::kVector},
        {"_BuildFloat", 2, ShaderPropertySheet::kFloat},  {"_BuildRange", 3, ShaderPropertySheet::kFloat},
        {"_BuildTex", 4, ShaderPropertySheet::kTexture},  {"_BuildOther", 5, ShaderPropertySheet::kFloat},
    };
    // Every row gets the number and the texture default alike; the type decides which of them
    // reaches the sheet.
    for (const auto& entry : properties)
    {
        SerializedProperty& property = *parsed.m_PropInfo.m_Props.emplace_back();
        property.m_Name = entry.name;
        property.m_Type = entry.type;
        property.m_DefValue[0] = 0.5f;
        property.m_DefTexture.m_TexDim = 3;
        property.m_DefTexture.m_DefaultName = "_BuildDefault";
    }
    // The sheet is only reachable through a built shader, and that needs at least one usable pass.
    AddPass(*parsed.m_SubShaders.emplace_back(), "MAIN");
    RuntimeShader* runtime = Build();
    ASSERT_NE(runtime, nullptr);
    const ShaderPropertySheet& sheet = *runtime->GetDefaultProperties();
    for (const auto& entry : properties)
        EXPECT_EQ(sheet.FindPropertyIndex(BuiltPropertyId(entry.name), entry.kind) >= 0, entry.type < 5)
            << entry.name;
    // Textures are read by value offset, while the float further down is read by property index;
    // the two are not interchangeable.
    const int offset = sheet.FindTextureValueOffset(BuiltPropertyId("_BuildTex"));
    const ShaderPropertySheet::TexEnv& slot = *sheet.GetValueAt<ShaderPropertySheet::TexEnv>(offset);
    EXPECT_EQ(slot.declaredDimension, 3);
    EXPECT_EQ(slot.defaultTextureName, BuiltPropertyId("_BuildDefault"));
    EXPECT_EQ(
        sheet.GetFloat(sheet.FindPropertyIndex(BuiltPropertyId("_BuildFloat"), ShaderPropertySheet::kFloat)),
        0.5f);
}

// The text after the last slash is the pass name and the text before it the shader name:
// "Other/Source/SHARED" looks for SHARED in "Other/Source". A use pass that finds nothing takes
// its whole sub-shader with it, even though that sub-shader has a working pass of its own.
TEST_F(ShaderLabBuild, UsePassesTakeEveryPassOfThatNameOrDropTheSubShader)
{
    TestShader other("Other/Source");
    RuntimeShader* source = PLIMO_NEW(RuntimeShader, kMemShader)();
    built.push_back(source);
    // SHARED sits at 0, 2 and 3 and ELSE at 1, so a search that stopped at the first match would
    // give one pass where three are expected.
    source->AddSubShader(MakeSubShader(
        {MakePass({}, "SHARED"), MakePass({}, "ELSE"), MakePass({}, "SHARED"), MakePass({}, "SHARED")}));
    other->SetShaderLabShader(source);
    dependencies.push_back(&other);

    const struct
    {
        const char* useName;
        int passes; // -1: the sub-shader is dropped
    } cases[] = {
        {"Other/Source/SHARED", 3},
        {"Other/Source/ELSE", 1},
        {"Other/Source/MISSING", -1},
        {"NoSlash", -1},
        {"/SHARED", -1},
        {"Missing/Shader/SHARED", -1},
    };
    for (const auto& c : cases)
    {
        // The stored shader outlives the round, so the sub-shaders of the previous case have to go
        // first.
        parsed.m_SubShaders.clear();
        SerializedSubShader& subShader = *parsed.m_SubShaders.emplace_back();
        // This pass takes index 0, so the used ones start at 1 and the count is one more than the
        // row says.
        AddPass(subShader, "OWN");
        SerializedPass& use = *subShader.m_Passes.emplace_back();
        use.m_Type = 1;
        use.m_UseName = c.useName;
        // A second sub-shader keeps the shader usable when the first is dropped.
        AddPass(*parsed.m_SubShaders.emplace_back(), "SECOND");
        RuntimeShader* runtime = Build();
        ASSERT_NE(runtime, nullptr) << c.useName;
        if (c.passes < 0)
        {
            EXPECT_EQ(runtime->GetSubShaderCount(), 1) << c.useName;
            EXPECT_EQ(runtime->GetSubShader(0).GetPass(0)->name, "SECOND") << c.useName;
            continue;
        }
        ASSERT_EQ(runtime->GetSubShaderCount(), 2) << c.useName;
        const ShaderLab::SubShader& first = runtime->GetSubShader(0);
        ASSERT_EQ(first.GetPassCount(), 1 + c.passes) << c.useName;
        // Compares pointers: the built sub-shader refers to the source's own pass, not to a copy.
        // The first match is at source index 1 for ELSE and 0 for SHARED.
        EXPECT_EQ(first.GetPass(1), source->GetSubShader(0).GetPass(c.passes == 1 ? 1 : 0)) << c.useName;
    }
    // The source stays in the built list, which frees it in TearDown, after this local shader is
    // gone.
    other->SetShaderLabShader(nullptr);
}

// Without support the deferred pass alone is left out and its neighbours close up: LAST moves from
// index 2 to 1. The sub-shader itself survives, unlike with a use pass that finds nothing.
TEST_F(ShaderLabBuild, DeferredPassesNeedDeferredShading)
{
    SerializedSubShader& subShader = *parsed.m_SubShaders.emplace_back();
    AddPass(subShader, "FIRST");
    AddPass(subShader, "DEFERRED", "Deferred");
    AddPass(subShader, "LAST");
    RuntimeShader* runtime = Build();
    ASSERT_EQ(runtime->GetSubShader(0).GetPassCount(), 2);
    EXPECT_EQ(runtime->GetSubShader(0).GetPass(1)->name, "LAST");

    // The same stored shader is built again, so the capability is read at each build and the
    // stored passes are left intact by the first.
    GetGraphicsCaps().supportsDeferredShading = true;
    runtime = Build();
    EXPECT_EQ(runtime->GetSubShader(0).GetPassCount(), 3);
}

// The offset is cleared only if the light mode is ShadowCaster and both values are the constant 1.
// The second row has units 2, so 1 and 2 stay; the third takes its factor from a property, so its
// units of 1 stay too; the last has another light mode.
TEST_F(ShaderLabBuild, ShadowCastersLoseAConstantOffsetOfOne)
{
    const struct
    {
        const char* lightMode;
        SerializedShaderFloatValue factor, units;
        StateValue expectedFactor, expectedUnits;
    } cases[] = {
        {"ShadowCaster", {1.0f, -1}, {1.0f, -1}, StateValue::Constant(0), StateValue::Constant(0)},
        {"ShadowCaster", {1.0f, -1}, {2.0f, -1}, StateValue::Constant(1), StateValue::Constant(2)},
        {"ShadowCaster",
         {1.0f, BuiltPropertyId("_Offset")},
         {1.0f, -1},
         StateValue::Property(BuiltPropertyId("_Offset")),
         StateValue::Constant(1)},
        {"ForwardBase", {1.0f, -1}, {1.0f, -1}, StateValue::Constant(1), StateValue::Constant(1)},
    };
    for (const auto& c : cases)
    {
        parsed.m_SubShaders.clear();
        SerializedPass& pass = AddPass(*parsed.m_SubShaders.emplace_back(), "P", c.lightMode);
        pass.m_State.offsetFactor = c.factor;
        pass.m_State.offsetUnits = c.units;
        RuntimeShader* runtime = Build();
        const ShaderLab::PassState& state = runtime->GetSubShader(0).GetPass(0)->GetState();
        // The pointer difference prints the row's index when a case fails.
        EXPECT_EQ(state.offsetFactor, c.expectedFactor) << &c - cases;
        EXPECT_EQ(state.offsetUnits, c.expectedUnits) << &c - cases;
    }
}

// Name and tags are set on the pass itself here, not in m_State as AddPass does, and the built
// pass has to take them from there. The texture name becomes a property id.
TEST_F(ShaderLabBuild, GrabPassesTakeTheirOwnNameTagsAndTexture)
{
    SerializedSubShader& subShader = *parsed.m_SubShaders.emplace_back();
    AddPass(subShader, "MAIN");
    SerializedPass& grab = *subShader.m_Passes.emplace_back();
    grab.m_Type = 2;
    grab.m_Name = "GRAB";
    grab.m_TextureName = "_Behind";
    grab.m_Tags.tags[Tag("Grabbed")] = Tag("Yes");
    RuntimeShader* runtime = Build();
    const Pass& built = *runtime->GetSubShader(0).GetPass(1);
    EXPECT_EQ(built.GetType(), ShaderLab::kPassGrab);
    EXPECT_EQ(built.name, "GRAB");
    EXPECT_EQ(built.grabTextureName, BuiltPropertyId("_Behind"));
    EXPECT_EQ(ShaderLab::GetTagValue(built.tags, Tag("Grabbed")), Tag("Yes"));
}

// Runs the same failing build with the message allowed and silenced. Both runs give null; the flag
// changes only what is printed.
TEST_F(ShaderLabBuild, NothingUsableLeavesNoShaderAndTwoLines)
{
    for (bool silenced : {false, true})
    {
        parsed.m_SubShaders.clear();
        parsed.m_DisableNoSubshadersMessage = silenced;
        // A stage whose only variant is for another tier ends with an empty list: the pass cannot run.
        SerializedPass& pass = AddPass(*parsed.m_SubShaders.emplace_back(), "P");
        // The active tier is 1, so this variant is dropped. The other stage keeps its usable
        // variant, which shows that one empty stage is enough to rule out the pass.
        pass.programs[1].m_SubPrograms[0].m_ShaderHardwareTier = 0;
        // Made before the build so that the lines printed during it are caught.
        ConsoleLines console;
        EXPECT_EQ(Build(), nullptr);
        const std::vector<std::string> lines = console.Get();
        const bool printed =
            std::find(lines.begin(), lines.end(),
                      "Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)") !=
            lines.end();
        EXPECT_EQ(printed, !silenced);
        // Lines are compared whole, including the space at the end, and the one flag has to
        // silence both.
        EXPECT_EQ(std::find(lines.begin(), lines.end(), "ERROR: Shader ") != lines.end(), !silenced);
    }
}
} // namespace
