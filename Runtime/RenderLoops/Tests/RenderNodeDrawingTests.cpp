// Drawing sorted (node, material, pass) items through a RenderNodeBatcher on the recording device, with
// the per-node built-in values and the probe values set between them.
#include "Runtime/Cameras/Renderers/BaseRenderer.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Testing/DrawRecordingDevice.h"
#include "Runtime/RenderLoops/Drawing/PerNodeShaderValues.h"
#include "Runtime/RenderLoops/Drawing/ProbeShaderValues.h"
#include "Runtime/RenderLoops/Drawing/RenderNodeBatcher.h"
#include "Runtime/RenderLoops/Lighting/LightProbeData.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderLabTestBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
DrawRecordingDevice* s_DrawingDevice = nullptr;
std::vector<std::string> s_Drawn;

void DrawOne(const RenderNodeQueue&, int nodeIndex, uint32_t, int)
{
    s_Drawn.push_back("one:" + std::to_string(nodeIndex));
}

void DrawMany(RenderNodeQueue&, const BatchRun& batch, uint32_t)
{
    std::string text = std::string(batch.instancing != nullptr ? "instanced:" : "many:");
    for (size_t i = 0; i < batch.count; ++i)
        text += (i != 0 ? "," : "") + std::to_string(batch.items[i].nodeIndex);
    s_Drawn.push_back(text);
}

// A shader of three passes on the recording device: one reading positions, one that fails to apply (it
// has no vertex program), and an instanced one whose vertex program keeps a per-instance colour array.
class NodeDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDeviceFactory(
            [](int) -> GfxDevice*
            {
                s_DrawingDevice = PLIMO_NEW(DrawRecordingDevice, kMemGfxDevice)();
                return s_DrawingDevice;
            });
        SetSelectedRenderingAPI(3);
        // The device frees the shader's programs as the player's start-up has it do.
        GfxDeviceNeighbourHooks hooks = GetGfxDeviceNeighbourHooks();
        hooks.destroySubProgram = &ShaderLab::SubProgram::Destroy;
        SetGfxDeviceNeighbourHooks(hooks);
        CreateGfxDevice(0);
        s_Drawn.clear();
        using namespace shaderlabtest;
        ShaderLab::Pass* positions = MakePass();
        VertexProgram(*positions).SetChannelSourceMap(0x3);
        ShaderLab::Pass* failing = PLIMO_NEW(ShaderLab::Pass, kMemShader)(ShaderLab::kPassNormal);
        ShaderLab::Pass* instanced = MakePass();
        instanced->instancingVariant = true;
        ShaderLab::SubProgram& vertex = VertexProgram(*instanced);
        vertex.SetChannelSourceMap(0x3);
        GpuProgramParameters* parameters = PLIMO_NEW(GpuProgramParameters, kMemGfxDevice)();
        auto& buffers = parameters->GetConstantBuffers();
        buffers.resize_initialized(1);
        buffers[0].name = FastPropertyName::IDFromString("PlimoInstancing_Props");
        buffers[0].kind = ConstantBuffer::kInstancing;
        parameters->AddValueParam("_Color", 0, 500, 0, 4, 0, nullptr);
        vertex.SetParameters(parameters);
        runtime = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
        runtime->AddSubShader(MakeSubShader({positions, failing, instanced}));
        shader = Shader::CreateFromCode("Test/NodeDrawing");
        shader->SetShaderLabShader(runtime);
        runtime->PostLoad(shader);
        material = Material::CreateMaterial(shader, 0);
        shared = material->AcquireSharedMaterialData();
        shared->SetFlag(SharedMaterialData::kEnableInstancing, true);
    }
    void TearDown() override
    {
        shared->Release();
        Object::DestroyAndFree(material);
        shader->SetShaderLabShader(nullptr);
        PLIMO_DELETE(runtime, kMemShader);
        Object::DestroyAndFree(shader);
        DestroyGfxDevice();
        SetGfxDeviceNeighbourHooks(GfxDeviceNeighbourHooks());
        s_DrawingDevice = nullptr;
        SetGfxDeviceFactory(nullptr);
        SetSelectedRenderingAPI(0);
    }
    static ShaderLab::SubProgram& VertexProgram(ShaderLab::Pass& pass)
    {
        return *pass.GetState().GetProgram(ShaderLab::kProgramStageVertex)->GetSubProgram(0);
    }
    ShaderLab::Pass& PassAt(int index) { return *runtime->GetSubShader(0).GetPass(index); }
    void SetDisableBatching(ShaderTagID mode)
    {
        runtime->GetSubShader(0).tags[ShaderTagRegistry::GetBuiltinTag(kShaderTagDisableBatching)] = mode;
        runtime->PostLoad(shader);
    }
    // Nodes drawn by the logging callbacks, batchable unless told otherwise.
    void AddNodes(int count, uint32_t batchKind = kRenderNodeBatchable)
    {
        for (int i = 0; i < count; ++i)
        {
            RenderNode& node = *queue.nodes.emplace_back();
            node.drawCallback = &DrawOne;
            node.drawManyCallback = &DrawMany;
            node.batchKind = batchKind;
        }
    }
    void Apply(RenderNodeBatcher& batcher, int pass, uint32_t instancing = 0)
    {
        batcher.ApplyPass(context, *shared, shader, PassAt(pass), pass, instancing, false, nullptr);
    }
    DrawRecordingDevice& Device() { return *s_DrawingDevice; }
    Vector4f Block(int index) const
    {
        const BuiltinVector& v = s_DrawingDevice->GetBuiltinVector(index);
        return Vector4f(v.x, v.y, v.z, v.w);
    }

    ShaderLab::RuntimeShader* runtime = nullptr;
    Shader* shader = nullptr;
    Material* material = nullptr;
    SharedMaterialData* shared = nullptr;
    ShaderPassContext context;
    RenderNodeQueue queue;
};

int VectorCount(const ShaderPropertySheet& sheet, int builtinIndex)
{
    int count = 0;
    for (int i = sheet.GetRangeStart(ShaderPropertySheet::kVector); i < sheet.GetRangeEnd(ShaderPropertySheet::kVector); ++i)
        count += uint32_t(sheet.GetName(i)) == (kBuiltinVectorTag | uint32_t(builtinIndex)) ? 1 : 0;
    return count;
}

int CopiedVectorCount(const DrawRecordingDevice& device, int builtinIndex)
{
    int count = 0;
    for (const ShaderPropertySheet& sheet : device.copiedSheets)
        count += VectorCount(sheet, builtinIndex);
    return count;
}

const int kLODFade = 63;
const int kLightmapST = 64;
const int kDynamicLightmapST = 65;
const int kProbesOcclusion = 46;
} // namespace

// Neighbours with equal callbacks batch into one draw-many under a pass that reads positions; the shader's
// "DisableBatching" draws them one by one (mode 2 only those that fade); a node that cannot batch is
// drawn alone between the batches around it.
TEST_F(NodeDrawing, BatchingFollowsTheNodesAndTheShadersDisableBatching)
{
    AddNodes(4);
    queue.nodes[2].batchKind = 0;
    queue.nodes[1].lodFade = 0.5f;
    struct Case
    {
        ShaderTagID disableBatching;
        int expectedMode;
        std::vector<std::string> drawn;
    };
    const Case cases[] = {
        {shaderlabtest::Tag("False"), 0, {"many:0,1", "one:2", "one:3"}},
        {ShaderTagRegistry::GetBuiltinTag(kShaderTagTrue), 1, {"one:0", "one:1", "one:2", "one:3"}},
        {ShaderTagRegistry::GetBuiltinTag(kShaderTagLodFading), 2, {"one:0", "one:1", "one:2", "one:3"}},
    };
    for (const Case& c : cases)
    {
        SetDisableBatching(c.disableBatching);
        ASSERT_EQ(runtime->GetDisableBatching(), c.expectedMode) << c.disableBatching;
        s_Drawn.clear();
        {
            RenderNodeBatcher batcher(queue, true, false);
            Apply(batcher, 0);
            EXPECT_EQ(batcher.GetChannels(), 0x3);
            EXPECT_EQ(batcher.GetPassFlags() >> RenderNodeBatcher::kDisableBatchingShift, c.expectedMode);
            for (int i = 0; i < 4; ++i)
                batcher.AddNode(BatchItem{i, 0});
            batcher.Flush();
        }
        EXPECT_EQ(s_Drawn, c.drawn) << c.disableBatching;
    }
    // With LOD fading only the nodes that fade are drawn alone; those that do not still batch.
    queue.nodes[2].batchKind = kRenderNodeBatchable;
    queue.nodes[0].lodFade = 0.25f;
    s_Drawn.clear();
    {
        RenderNodeBatcher batcher(queue, true, false);
        Apply(batcher, 0);
        for (int i = 0; i < 4; ++i)
            batcher.AddNode(BatchItem{i, 0});
        batcher.Flush();
    }
    EXPECT_EQ(s_Drawn, (std::vector<std::string>{"one:0", "one:1", "many:2,3"}));
}

// A pass that fails to apply draws none of the nodes after it, and the per-draw values set meanwhile are
// thrown away; the next pass that applies draws again. A node drawn alone gets its world matrix first.
TEST_F(NodeDrawing, AFailedPassDropsItsNodesAndEmptiesTheSheet)
{
    AddNodes(2);
    queue.nodes[0].worldMatrix.SetTranslate(Vector3f(1, 2, 3));
    RenderNodeBatcher batcher(queue, true, false);
    Apply(batcher, 1);
    EXPECT_EQ(batcher.GetChannels(), -1);
    batcher.SetBuiltinVector(kLODFade, Vector4f(1, 0, 0, 0));
    batcher.AddNode(BatchItem{0, 0});
    batcher.AddNode(BatchItem{1, 0});
    batcher.Flush();
    EXPECT_TRUE(s_Drawn.empty());
    EXPECT_FALSE(batcher.GetSheet().HasProperties());
    EXPECT_TRUE(Device().copiedSheets.empty());

    Apply(batcher, 0);
    batcher.SetBuiltinVector(kLODFade, Vector4f(0.5f, 0.5f, 0, 0));
    batcher.DrawBatch(std::vector<BatchItem>{{0, 0}}.data(), 1, batcher.GetChannels());
    EXPECT_EQ(s_Drawn, std::vector<std::string>{"one:0"});
    ASSERT_FALSE(Device().worldMatrices.empty());
    EXPECT_EQ(Device().worldMatrices.back().GetPosition(), Vector3f(1, 2, 3));
    batcher.AddNode(BatchItem{1, 0});
    ASSERT_EQ(Device().copiedSheets.size(), 1u) << "the values go to the device with the next node";
    EXPECT_EQ(VectorCount(Device().copiedSheets[0], kLODFade), 1);
    EXPECT_FALSE(batcher.GetSheet().HasProperties());
}

// With instancing active even one pending node is drawn through draw-many, with the pass's layout; a
// node asking for another instancing mode needs the pass applied again.
TEST_F(NodeDrawing, AnInstancedPassDrawsEvenOneNodeThroughDrawMany)
{
    AddNodes(2, kRenderNodeBatchable | 1u << 1);
    RenderNodeBatcher batcher(queue, true, true);
    Apply(batcher, 2, 1u << 1);
    ASSERT_TRUE(context.keywords.IsEnabled(25)) << "INSTANCING_ON";
    ASSERT_TRUE(batcher.IsInstancingActive());
    EXPECT_NE(batcher.GetInstancing().FindProperty(FastPropertyName::IDFromString("_Color")), nullptr);
    batcher.AddNode(BatchItem{0, 0});
    batcher.Flush();
    EXPECT_EQ(s_Drawn, std::vector<std::string>{"instanced:0"});
    EXPECT_FALSE(batcher.NodeNeedsNewPass(queue.nodes[1], queue.nodes[1].batchKind));
    EXPECT_TRUE(batcher.NodeNeedsNewPass(queue.nodes[1], kRenderNodeBatchable));

    // The same pass without instancing asked for: the layout is gone and single nodes draw alone.
    Apply(batcher, 2, 0);
    EXPECT_FALSE(context.keywords.IsEnabled(25));
    EXPECT_FALSE(batcher.IsInstancingActive());
    s_Drawn.clear();
    batcher.AddNode(BatchItem{1, 0});
    batcher.Flush();
    EXPECT_EQ(s_Drawn, std::vector<std::string>{"one:1"});
}

// A colour given with the colour flag is stored linear in a linear colour space: x, y and z by the sRGB
// curve below 1, exactly 1 at 1 and by the 2.2 power above; w unchanged. In gamma space it stays.
TEST_F(NodeDrawing, ColourVectorsAreStoredLinearInALinearColourSpace)
{
    for (int space : {0, 1})
    {
        static int s_Space;
        s_Space = space;
        SetActiveColorSpaceQuery([] { return s_Space; });
        DynamicPropertySheet sheet;
        sheet.SetVector(100, Vector4f(0.5f, 1.0f, 2.0f, 0.5f), DynamicPropertySheet::kColor | DynamicPropertySheet::kAppend);
        const int index = sheet.GetRangeStart(ShaderPropertySheet::kVector);
        Vector4f stored;
        std::memcpy(&stored, sheet.GetValueAt<float>(sheet.GetValueOffset(index)), sizeof(stored));
        if (space == 1)
        {
            EXPECT_FLOAT_EQ(stored.x, std::pow(0.555f / 1.055f, 2.4f));
            EXPECT_FLOAT_EQ(stored.y, 1.0f);
            EXPECT_FLOAT_EQ(stored.z, std::pow(2.0f, 2.2f));
        }
        else
            EXPECT_EQ(stored, Vector4f(0.5f, 1.0f, 2.0f, 0.5f));
        EXPECT_EQ(stored.w, 0.5f);
        EXPECT_NE(sheet.GetDescriptor(sheet.GetRangeStart(ShaderPropertySheet::kVector)) & ShaderPropertySheet::kGammaBit, 0u);
    }
    SetActiveColorSpaceQuery(nullptr);
}

// LOD fades compare by sixteenths when positive, by a small difference when negative: 0.50 and 0.52 set
// the value once, 0.50 and 0.57 twice; the batch is drawn before each change.
TEST_F(NodeDrawing, LodFadeIsSetOnlyWhenItsValueChanges)
{
    struct Case
    {
        std::vector<float> fades;
        int sets;
    };
    const Case cases[] = {
        {{0.50f, 0.52f}, 1},
        {{0.50f, 0.57f}, 2},
        {{0.0f, -0.0f}, 0},
        {{-0.5f, -0.5000005f}, 1},
        {{-0.5f, -0.502f}, 2},
        {{0.25f, -0.25f}, 2},
    };
    AddNodes(2);
    for (const Case& c : cases)
    {
        RenderNodeBatcher batcher(queue, true, false);
        Apply(batcher, 0);
        LodFadeSetter setter(batcher);
        EXPECT_EQ(Block(kLODFade), Vector4f(0, 0, 0, 0));
        for (float fade : c.fades)
            setter.Set(fade);
        EXPECT_EQ(VectorCount(batcher.GetSheet(), kLODFade), c.sets) << c.fades[0] << " " << c.fades[1];
        if (c.sets != 0)
        {
            const float last = std::fabs(c.fades[c.sets == 1 ? 0 : 1]);
            EXPECT_EQ(Block(kLODFade), Vector4f(last, std::floor(last * 16) / 16, 0, 0));
        }
    }
    // A change flushes what is queued: the first node is drawn before the second's value.
    RenderNodeBatcher batcher(queue, true, false);
    Apply(batcher, 0);
    LodFadeSetter setter(batcher);
    setter.Set(0.5f);
    batcher.AddNode(BatchItem{0, 0});
    setter.Set(0.75f);
    EXPECT_EQ(s_Drawn, std::vector<std::string>{"one:0"});
}

// Statically batched nodes and nodes without lightmap share the default scale-offsets, set once, and keep
// batching; lightmapped nodes set theirs every time and break the batch.
TEST_F(NodeDrawing, LightmapScaleOffsetsDefaultOnceAndBreakBatchesWhenLightmapped)
{
    AddNodes(4);
    queue.nodes[0].staticBatchSubMeshCount = 2;
    queue.nodes[0].lightmapIndex = 3;
    queue.nodes[1].staticBatchSubMeshCount = 2;
    for (int i : {2, 3})
    {
        queue.nodes[size_t(i)].lightmapIndex = 1;
        queue.nodes[size_t(i)].lightmapST = Vector4f(0.5f, 0.5f, float(i), 0);
    }
    {
        RenderNodeBatcher batcher(queue, true, false);
        Apply(batcher, 0);
        LightmapSTSetter setter(batcher);
        for (int i = 0; i < 4; ++i)
        {
            setter.Set(queue.nodes[size_t(i)]);
            batcher.AddNode(BatchItem{i, 0});
        }
        batcher.Flush();
        EXPECT_EQ(Block(kLightmapST), Vector4f(0.5f, 0.5f, 3, 0));
    }
    EXPECT_EQ(s_Drawn, (std::vector<std::string>{"many:0,1", "one:2", "one:3"}));
    EXPECT_EQ(CopiedVectorCount(Device(), kLightmapST), 3);
    EXPECT_EQ(CopiedVectorCount(Device(), kDynamicLightmapST), 3);

    Matrix4x4f vertexLit;
    SetVertexLitLightmapMatrix(queue.nodes[2], Device());
    vertexLit = Device().GetBuiltinMatrix(10);
    EXPECT_EQ(vertexLit.Get(0, 0), 0.5f);
    EXPECT_EQ(vertexLit.Get(0, 3), 2.0f);
    SetVertexLitLightmapMatrix(queue.nodes[0], Device());
    EXPECT_EQ(Device().GetBuiltinMatrix(10).Get(0, 0), 1.0f);
}

// Probe occlusion: (1, 1, 1, 1) without data, the weighted masked channels inside a cell (1 for channels
// no probe masks), the sums of one fixed probe's entries.
TEST_F(NodeDrawing, ProbeOcclusionIsOneWithoutDataAndWeightedOverTheMaskedChannels)
{
    LightProbeData probes;
    probes.tetrahedra.push_back(LightProbeTetrahedron{{0, 1, 2, -1}});
    probes.occlusion.push_back(LightProbeOcclusion{{0, 1, -1, -1}, {0.5f, 0.25f, 1, 1}, {0, 2, -1, -1}});
    probes.occlusion.push_back(LightProbeOcclusion{{0, -1, -1, -1}, {1.0f, 1, 1, 1}, {0, -1, -1, -1}});
    probes.occlusion.push_back(LightProbeOcclusion{{-1, -1, -1, -1}, {1, 1, 1, 1}, {-1, -1, -1, -1}});
    AddNodes(1);
    RenderNode& node = queue.nodes[0];
    struct Case
    {
        const LightProbeData* data;
        bool useProbes;
        bool fixedProbe;
        int32_t index;
        Vector4f expected;
    };
    const LightProbeData none;
    const Case cases[] = {
        {&none, true, false, 0, Vector4f(1, 1, 1, 1)},
        {&probes, false, false, 0, Vector4f(1, 1, 1, 1)},
        {&probes, true, false, 0, Vector4f(0.5f * 0.5f + 0.25f * 1.0f, 1, 0.5f * 0.25f, 1)},
        {&probes, true, false, 5, Vector4f(1, 1, 1, 1)},
        {&probes, true, true, 0, Vector4f(0.5f, 0, 0.25f, 0)},
        {&probes, true, true, 7, Vector4f(1, 1, 1, 1)},
    };
    node.probeInterpolation.weights[0] = 0.5f;
    node.probeInterpolation.weights[1] = 0.25f;
    node.probeInterpolation.weights[2] = 0.25f;
    for (const Case& c : cases)
    {
        RenderNodeBatcher batcher(queue, true, false);
        Apply(batcher, 0);
        ProbeOcclusionSetter setter(batcher);
        node.rendererFlags = c.fixedProbe ? uint32_t(BaseRenderer::kFixedLightProbeBit) : 0u;
        node.probeInterpolation.tetrahedronIndex = c.index;
        setter.Set(c.data, node, c.useProbes);
        EXPECT_EQ(Block(kProbesOcclusion), c.expected) << c.index << " " << c.fixedProbe;
        setter.Set(c.data, node, c.useProbes);
        EXPECT_EQ(VectorCount(batcher.GetSheet(), kProbesOcclusion), 1) << "an equal value is not set again";
    }
}

// Probe coefficients: one probe's baked values plus its weighted realtime ones (zeros past the baked set),
// a cell's probes weighted, the ambient ones without probes; handed on only when they change.
TEST_F(NodeDrawing, ShadingCoefficientsFollowTheProbesAndAreSetWhenTheyChange)
{
    LightProbeData probes;
    probes.bakedCoefficients.resize_initialized(27 * 2, 0.0f);
    probes.bakedCoefficients[0] = 1.0f;
    probes.bakedCoefficients[27] = 3.0f;
    probes.realtimeCoefficients.resize_initialized(27 * 3, 0.0f);
    probes.realtimeCoefficients[2 * 27] = 10.0f;
    probes.realtimeWeight = 0.5f;
    probes.ambient[0] = 7.0f;
    probes.tetrahedra.push_back(LightProbeTetrahedron{{0, 1, 2, -1}});
    float out[27];
    EvaluateProbe(probes, 2, out);
    EXPECT_EQ(out[0], 5.0f) << "past the baked set: zeros plus the realtime part";
    RenderNodeProbeInterpolation cell;
    cell.tetrahedronIndex = 0;
    cell.weights[0] = 0.5f;
    cell.weights[1] = 0.25f;
    cell.weights[2] = 0.25f;
    InterpolateProbes(probes, cell, out);
    EXPECT_FLOAT_EQ(out[0], 0.5f + 0.75f + 1.25f);

    AddNodes(1);
    RenderNode& node = queue.nodes[0];
    node.probeInterpolation = cell;
    RenderNodeBatcher batcher(queue, true, false);
    Apply(batcher, 0);
    ShadingCoefficientSetter target;
    ResetShadingCoefficientValues(target, Device());
    EXPECT_EQ(Block(72), Vector4f(0, 0, 0, 1));
    ShadingCoefficientsSetter setter(batcher, target);
    setter.Set(probes, node, true);
    EXPECT_FLOAT_EQ(Block(66).w, 2.5f);
    setter.Set(probes, node, true);
    EXPECT_EQ(VectorCount(batcher.GetSheet(), 66), 1);
    setter.Set(probes, node, false);
    EXPECT_FLOAT_EQ(Block(66).w, 7.0f);
    EXPECT_EQ(VectorCount(batcher.GetSheet(), 66), 2);
}

// The packed vectors: zero coefficients give (0, 0, 0, 1) for SHC and zeros elsewhere; c[6] = 1 in red
// alone gives SHAr (0, 0, 0, -1) and SHBr (0, 0, 3, 0).
TEST_F(NodeDrawing, ShadingCoefficientsPackIntoTheSevenVectors)
{
    float coefficients[27] = {};
    CopyShadingCoefficientsToBlock(Device(), coefficients);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Block(66 + i), Vector4f(0, 0, 0, 0)) << i;
    EXPECT_EQ(Block(72), Vector4f(0, 0, 0, 1));
    coefficients[6] = 1.0f;
    AddNodes(1);
    RenderNodeBatcher batcher(queue, true, false);
    Apply(batcher, 0);
    batcher.AddNode(BatchItem{0, 0});
    SetShadingCoefficientValues(batcher, coefficients);
    EXPECT_EQ(s_Drawn, std::vector<std::string>{"one:0"}) << "the pending draw goes first";
    EXPECT_EQ(Block(66), Vector4f(0, 0, 0, -1));
    EXPECT_EQ(Block(69), Vector4f(0, 0, 3, 0));
    EXPECT_EQ(Block(67), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(batcher.GetSheet().GetPropertyCount(), 7);
}

// Reflection probes: reset writes the empty pair (box maxima and the second minimum with w 1, the first
// minimum with w 0, no cube maps); a pair with no second probe still writes the second probe's vectors.
TEST_F(NodeDrawing, ReflectionProbeValuesWriteBothProbesAndTheirCubeMaps)
{
    ReflectionProbeSetter record;
    ResetReflectionProbeValues(record, Device());
    EXPECT_EQ(Block(98), Vector4f(0, 0, 0, 1));
    EXPECT_EQ(Block(99), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(Block(102), Vector4f(0, 0, 0, 1));
    EXPECT_EQ(Block(103), Vector4f(0, 0, 0, 1));
    EXPECT_EQ(Device().GetBuiltinTexture(20).textureID, 0u);

    ReflectionProbePairValues values;
    values.probes[0].boxCentre = Vector3f(1, 2, 3);
    values.probes[0].boxExtent = Vector3f(1, 1, 1);
    values.probes[0].texture = 42;
    values.probes[0].decodeValues = Vector4f(2, 1, 0, 0);
    values.blend = 0.25f;
    AddNodes(1);
    RenderNodeBatcher batcher(queue, true, false);
    Apply(batcher, 0);
    SetReflectionProbeValues(batcher, values);
    EXPECT_EQ(Block(97), Vector4f(2, 1, 0, 0));
    EXPECT_EQ(Block(98), Vector4f(2, 3, 4, 1));
    EXPECT_EQ(Block(99), Vector4f(0, 1, 2, 0.25f));
    EXPECT_EQ(Block(102), Vector4f(0, 0, 0, 1));
    EXPECT_EQ(Block(103), Vector4f(0, 0, 0, 1));
    EXPECT_EQ(Device().GetBuiltinTexture(20).textureID, 42u);
    EXPECT_EQ(Device().GetBuiltinTexture(20).words[0], int32_t(kTexDimCUBE));
    const ShaderPropertySheet& sheet = batcher.GetSheet();
    EXPECT_EQ(sheet.GetRangeEnd(ShaderPropertySheet::kVector) - sheet.GetRangeStart(ShaderPropertySheet::kVector), 8);
    EXPECT_EQ(sheet.GetRangeEnd(ShaderPropertySheet::kTexture) - sheet.GetRangeStart(ShaderPropertySheet::kTexture), 2);
}

// Proxy volumes: the setter starts with the no-volume values on the device and applies a node's volume
// when its index changes.
TEST_F(NodeDrawing, ProxyVolumeValuesFollowTheNodesVolume)
{
    ProbeVolumeValues volume;
    volume.centre = Vector3f(1, 1, 1);
    volume.extent = Vector3f(2, 4, 8);
    volume.texture = 9;
    volume.modeFlag = false;
    volume.textureParam = 0.5f;
    AddNodes(2);
    queue.nodes[0].lightProbeProxyVolumeIndex = 0;
    queue.nodes[1].lightProbeProxyVolumeIndex = 0;
    RenderNodeBatcher batcher(queue, true, false);
    Apply(batcher, 0);
    ProbeVolumeSetter setter(batcher, &volume, 1);
    EXPECT_EQ(Block(109), Vector4f(1, 1, 1, 0));
    EXPECT_EQ(Block(110), Vector4f(0, 1, 1, 0));
    setter.Set(queue.nodes[0]);
    setter.Set(queue.nodes[1]);
    EXPECT_EQ(Block(108), Vector4f(-1, -3, -7, 0));
    EXPECT_EQ(Block(109), Vector4f(0.25f, 0.125f, 0.0625f, 0));
    EXPECT_EQ(Block(110), Vector4f(1, 0, 0.5f, 0));
    EXPECT_EQ(Device().GetBuiltinTexture(22).textureID, 9u);
    EXPECT_EQ(VectorCount(batcher.GetSheet(), 108), 1);
    ProbeVolumeValues none;
    LookUpProbeVolume(&volume, 1, -1, none);
    EXPECT_EQ(none.texture, 0u);
    EXPECT_TRUE(std::isinf(none.extent.x));
}
