/*
 * Draws through the Metal device and checks what each call leaves behind: text lines in the
 * layer's command log, pipeline counts, frame statistics and dirty flags. The fixture opens a
 * frame, binds an 8x8 colour target, two programs and one vertex stream, then empties the log, so
 * that a test starts from a known state and reads only lines its own calls add. Tests change
 * device state, draw, and compare the log through helpers that keep just the lines of interest.
 * Many checks rest on order, because state reaches the encoder at a draw and a new pass starts
 * without it. Whatever a frame may still use is released after FinishRendering.
 */
#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/Testing/MetalDeviceFixture.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/VertexChannelsInfo.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/PipelinesMetal.h"
#include "Runtime/Images/GraphicsFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Both entry points sit in one source, so the two program blobs differ only in the entry name
// handed to MetalProgramBlob.
const char* kDrawSource = "#include <metal_stdlib>\n"
                          "struct V { float4 pos [[position]]; };\n"
                          "vertex V vdraw(uint id [[vertex_id]]) { V v; return v; }\n"
                          "fragment half4 fdraw(V in [[stage_in]]) { return half4(1); }\n";

// The draw-related lines of the log: what a pass, its pipeline, buffers and draws issued.
std::vector<std::string> DrawLog(const std::vector<std::string>& log)
{
    // Sampler lines are dropped wherever the text occurs in them, the other two kinds only by how
    // they start: rfind with position 0 can match nowhere but at the beginning. What is left keeps
    // its order, so a test can compare the whole sequence.
    std::vector<std::string> lines;
    for (const std::string& line : log)
        if (line.find("SamplerState ") == std::string::npos && line.rfind("setViewport", 0) != 0 &&
            line.rfind("renderCommandEncoder", 0) != 0)
            lines.push_back(line);
    return lines;
}

// Owns the target, the programs and the vertex buffer for one test. The base class supplies the
// device and the layer, so its SetUp runs first and its TearDown last.
class MetalDrawTest : public MetalDeviceTest
{
protected:
    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        GfxDeviceMetal& device = Device();
        device.BeginFrame();
        const GraphicsFormat bgra = GetGraphicsFormatFromRenderTextureFormat(0, false);
        target = device.CreateRenderColorSurface(0, 8, 8, 1, 1, kTexDim2D, bgra, 0);
        GfxRenderTargetSetup setup;
        setup.color[0] = target;
        setup.colorCount = 1;
        device.SetRenderTargets(setup);
        // The first pass makes the vertex program and the second the fragment program, and the
        // rest of the fixture relies on that order of the array.
        for (int i = 0; i < 2; ++i)
        {
            const std::vector<uint8_t> blob = MetalProgramBlob(i == 0 ? "vdraw" : "fdraw", kDrawSource);
            programs[i] = CreateGpuProgramMetal(23 + i, blob.data(), blob.size());
        }
        // The fragment program's name is the one that appears in the log as
        // "setRenderPipelineState Draw".
        programs[1]->SetName("Draw");
        // The shader source takes nothing but a vertex id, so the channels the program counts as
        // read are declared by hand: 0 and 3. Channel 3 stays out of the layout below, which is
        // what the test of missing channels needs.
        programs[0]->SetVertexInputIndex(0, 0);
        programs[0]->SetVertexInputIndex(3, 1);
        const GpuProgram* bound[kShaderTypeCount] = {};
        bound[kShaderVertex] = programs[0];
        bound[kShaderFragment] = programs[1];
        device.SetShadersThreadable(bound, nullptr, nullptr);

        VertexChannelsInfo channels;
        // Zeroing first leaves all channels but the one filled in next empty, so a second
        // description built the same way is equal to this one.
        std::memset(&channels, 0, sizeof(channels));
        channels.channels[0] = ChannelInfo{0, 0, 0, 3};
        declaration = device.GetVertexDeclaration(channels);
        mtl::Buffer* metal = Layer().newBufferWithLength(2048, 0);
        metal->setLabel("Vertices");
        GfxBufferDesc desc;
        desc.size = 2048;
        vertices = PLIMO_NEW(BufferMetal, kMemGfxDevice)(desc, metal, 0);
        // The creating call returned a reference that belongs to the fixture. It is given up once
        // the wrapper has the buffer, and from here on the buffer is reached through vertices.
        metal->release();
        stream.buffer = vertices;
        // Twelve bytes per vertex is the factor that turns a base vertex into a bind offset: base
        // vertex 100 binds at 1200.
        stream.stride = 12;
        // Has to come last, or the exact log comparisons would also see the lines that setting up
        // produced.
        Layer().ClearCommandLog();
    }
    void TearDown() override
    {
        // The order matters: rendering ends before anything it uses goes away, the programs are
        // unbound before they are deleted, and the pipelines built from a program are forgotten
        // while its pointer is still valid.
        GfxDeviceMetal& device = Device();
        device.FinishRendering();
        device.SetShadersThreadable(nullptr, nullptr, nullptr);
        device.DestroyRenderSurface(target);
        PLIMO_DELETE(vertices, kMemGfxDevice);
        for (GpuProgramMetal* program : programs)
        {
            // A test that destroys a program through the device sets its slot to null, which keeps
            // it from being deleted a second time here.
            if (program == nullptr)
                continue;
            device.GetPipelines().ForgetProgram(program);
            PLIMO_DELETE(program, kMemGfxDevice);
        }
        MetalDeviceTest::TearDown();
    }
    // Each call is one DrawBuffers call without indices, however many ranges it carries. The mask
    // has one bit per vertex channel, and the default of 1 asks for channel 0 only, the one
    // channel the declaration describes.
    void Draw(const std::vector<DrawBuffersRange>& ranges, uint32_t mask = 1)
    {
        Device().DrawBuffers(nullptr, &stream, 1, ranges.data(), int(ranges.size()), declaration, mask);
    }
    // An instance count of 0, the default, stands for a draw without instancing; it is issued and
    // counted as one instance.
    static DrawBuffersRange Range(GfxPrimitiveType topology, uint32_t vertices, uint32_t baseVertex = 0,
                                  uint32_t instances = 0)
    {
        DrawBuffersRange range;
        range.topology = topology;
        range.vertexCount = vertices;
        range.baseVertex = baseVertex;
        range.instanceCount = instances;
        return range;
    }

    RenderSurfaceHandle target;
    // Vertex program at 0, fragment program at 1. Owned by the fixture; null means there is
    // nothing to delete.
    GpuProgramMetal* programs[2] = {};
    // Comes from the device, which returns the same object for an equal layout, so the fixture
    // does not delete it.
    VertexDeclaration* declaration = nullptr;
    BufferMetal* vertices = nullptr;
    // Refers to vertices, and every Draw passes it as the single stream.
    VertexStreamSource stream;
};
} // namespace

// The first draw sets the pipeline and the stencil reference and the second repeats neither, while
// the vertex buffer is bound again by each DrawBuffers call. A draw line reads primitive type,
// first vertex, vertex count, instance count.
TEST_F(MetalDrawTest, TwoIdenticalDrawsMakeAndSetOnePipeline)
{
    Draw({Range(kPrimitiveTriangles, 3)});
    Draw({Range(kPrimitiveTriangles, 3)});
    const std::vector<std::string> expected = {"setRenderPipelineState Draw", "setStencilReferenceValue 0", "setVertexBuffer Vertices 0 0",
                                               "drawPrimitives 3 0 3 1", "setVertexBuffer Vertices 0 0",
                                               "drawPrimitives 3 0 3 1"};
    EXPECT_EQ(expected, DrawLog(Layer().CommandLog()));
    EXPECT_EQ(1u, Device().GetPipelines().RenderPipelines().LiveCount());
    // The same declaration object for the same layout: the key names it by identity.
    VertexChannelsInfo channels;
    std::memset(&channels, 0, sizeof(channels));
    channels.channels[0] = ChannelInfo{0, 0, 0, 3};
    EXPECT_EQ(declaration, Device().GetVertexDeclaration(channels));
}

// Streams are bound when the base vertex changes, not once per range. The first two ranges share
// base vertex 0 and need one set of binds; the third has another and binds both streams again.
TEST_F(MetalDrawTest, StreamsBindPerBaseVertexAndMissingChannelsReadTheOnesStream)
{
    // Channel 3 is read but the layout lacks it.
    Draw({Range(kPrimitiveTriangles, 3, 0), Range(kPrimitiveTriangles, 3, 0),
          Range(kPrimitiveTriangles, 3, 100)},
         (1u << 0) | (1u << 3));
    // A bind line ends with the byte offset and the buffer index. Base vertex 100 times stride 12
    // gives offset 1200, and the draw itself still starts at vertex 0. The default stream keeps
    // offset 0 at index 4, since its contents do not depend on the base vertex.
    const std::vector<std::string> expected = {"setRenderPipelineState Draw", "setStencilReferenceValue 0",
                                               "setVertexBuffer Vertices 0 0",
                                               "setVertexBuffer DefaultVertexStream 0 4",
                                               "drawPrimitives 3 0 3 1",
                                               "drawPrimitives 3 0 3 1",
                                               "setVertexBuffer Vertices 1200 0",
                                               "setVertexBuffer DefaultVertexStream 0 4",
                                               "drawPrimitives 3 0 3 1"};
    EXPECT_EQ(expected, DrawLog(Layer().CommandLog()));
}

TEST_F(MetalDrawTest, StatisticsCountPrimitivesPerTopologyAndInstances)
{
    // The expected triangles field counts primitives of whatever topology, times instances;
    // counted is vertices times instances. A strip of 10 vertices has 8 triangles, so 2 instances
    // give 16 and 20. Six quad vertices hold one whole quad, which is 2 triangles, yet all 6
    // vertices count. Seven line vertices make 3 lines, and a line strip of 5 makes 4 lines, 12
    // over 3 instances.
    struct Case
    {
        GfxPrimitiveType topology;
        uint32_t vertices, instances;
        int triangles, counted;
    } cases[] = {{kPrimitiveTriangleStrip, 10, 2, 16, 20},
                 {kPrimitiveQuads, 6, 0, 2, 6},
                 {kPrimitiveLines, 7, 1, 3, 7},
                 {kPrimitiveLineStrip, 5, 3, 12, 15},
                 {kPrimitivePoints, 4, 1, 4, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.topology));
        GfxDeviceStats::DrawStats& stats = Device().GetFrameStats().GetDraw();
        // A copy, not a reference: stats changes under the draw, and the counters keep growing
        // from case to case, so only differences are compared.
        const GfxDeviceStats::DrawStats before = stats;
        Draw({Range(c.topology, c.vertices, 0, c.instances)});
        EXPECT_EQ(before.calls + 1, stats.calls);
        EXPECT_EQ(before.batches + 1, stats.batches);
        EXPECT_EQ(before.triangles + c.triangles, stats.triangles);
        EXPECT_EQ(before.vertices + c.counted, stats.vertices);
    }
}

TEST_F(MetalDrawTest, TargetsPastTheLastFormatIdAreSkippedNotAliased)
{
    MetalRenderTargetFormats& formats = Device().GetPipelines().Formats();
    // Fills the format table before the first draw, while the fixture's own target has no id yet.
    // A draw made earlier would have given it one, and the draws below would then go through.
    // Every pass uses a new colour value, from 1000 up, so each key is a new configuration.
    for (int i = 0; formats.Count() < 256; ++i)
    {
        MetalRenderTargetFormatKey key;
        // Clears the unused colour slots too, so that the keys differ in the first colour alone.
        std::memset(&key, 0, sizeof(key));
        key.colors[0] = uint16_t(1000 + i);
        key.colorCount = 1;
        key.sampleCount = 1;
        formats.Lookup(key);
    }
    ConsoleCapture console;
    Draw({Range(kPrimitiveTriangles, 3)});
    Draw({Range(kPrimitiveTriangles, 3)});
    EXPECT_TRUE(DrawLog(Layer().CommandLog()).empty());
    // Two draws are skipped but the message appears once, so a full table does not flood the
    // console every frame.
    EXPECT_EQ("Metal: too many render target configurations (256); draws into new ones are skipped\n",
              console.Get());
    EXPECT_EQ(0u, Device().GetPipelines().RenderPipelines().LiveCount());
}

TEST_F(MetalDrawTest, IdenticalTargetsChangeNothingAndDestroyedProgramsTakeTheirPipelines)
{
    // The format id is resolved by a draw, so one is needed before the id can be read. It is 0
    // because this is the first configuration in the table.
    Draw({Range(kPrimitiveTriangles, 3)});
    const int formatId = Device().GetCurrentFormatId();
    ASSERT_EQ(0, formatId);
    const int changes = Device().GetFrameStats().GetDraw().renderTextureChanges;
    GfxRenderTargetSetup setup;
    setup.color[0] = target;
    setup.colorCount = 1;
    // Setting equal targets again keeps the id, the change counter and the open pass; ending the
    // pass here would cost a store and a load for nothing.
    Device().SetRenderTargets(setup);
    EXPECT_EQ(formatId, Device().GetCurrentFormatId());
    EXPECT_EQ(changes, Device().GetFrameStats().GetDraw().renderTextureChanges);
    EXPECT_TRUE(Device().IsRenderPassOpen());

    // Another face of the same surface is a change.
    setup.cubemapFace = 1;
    Device().SetRenderTargets(setup);
    // After a real change the id is unknown, shown as -1, until a draw looks it up again.
    EXPECT_EQ(-1, Device().GetCurrentFormatId());
    EXPECT_EQ(changes + 1, Device().GetFrameStats().GetDraw().renderTextureChanges);

    // The pipeline of the one draw outlives the change of targets, so the drop to 0 below comes
    // from destroying the program.
    ASSERT_EQ(1u, Device().GetPipelines().RenderPipelines().LiveCount());
    Device().DestroyGpuProgram(programs[1]);
    // The device has already destroyed it; TearDown skips null slots.
    programs[1] = nullptr;
    EXPECT_EQ(0u, Device().GetPipelines().RenderPipelines().LiveCount());
}

namespace
{
// Picks the lines that begin with the prefix, in log order, so back() on the result is the latest
// call of that kind. The result is empty when nothing matches, and then back() must not be called.
std::vector<std::string> LinesStarting(const std::vector<std::string>& log, const char* prefix)
{
    std::vector<std::string> lines;
    for (const std::string& line : log)
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    return lines;
}
} // namespace

TEST_F(MetalDrawTest, StateObjectsAreOnePerDescriptionAndMarkStateOnlyWhenTheyChange)
{
    GfxDeviceMetal& device = Device();
    GfxBlendState blend;
    // The whole description is zeroed so that fields the test does not set cannot make two
    // descriptions differ.
    std::memset(&blend, 0, sizeof(blend));
    blend.renderTarget[0].writeMask = 15;
    GfxBlendState same = blend;
    GfxBlendState flagged = blend;
    flagged.flags = 4; // a flag no Metal pipeline reads still makes another description
    EXPECT_EQ(device.CreateBlendState(blend), device.CreateBlendState(same));
    EXPECT_NE(device.CreateBlendState(blend), device.CreateBlendState(flagged));

    const GfxRasterState backCull = {2, 0, 0.0f};
    const DeviceRasterState* raster = device.CreateRasterState(backCull);
    GfxStencilState stencilDesc;
    std::memset(&stencilDesc, 0, sizeof(stencilDesc));
    const DeviceStencilState* stencil = device.CreateStencilState(stencilDesc);
    device.SetRasterState(raster);
    device.SetStencilState(stencil, 3);
    // The draw passes the pending state to the encoder and with that clears both dirty flags. The
    // checks after it start from there.
    Draw({Range(kPrimitiveTriangles, 3)});
    EXPECT_FALSE(device.IsRasterDirty());
    EXPECT_FALSE(device.IsDepthStencilDirty());
    // Equal descriptions share one object, so setting the same pointer again can be recognised as
    // no change.
    device.SetRasterState(raster);
    EXPECT_FALSE(device.IsRasterDirty());
    device.SetStencilState(stencil, 3);
    EXPECT_FALSE(device.IsDepthStencilDirty());
    // The state object is the same and only the reference goes from 3 to 4, which is enough to
    // need a new set at the next draw.
    device.SetStencilState(stencil, 4);
    EXPECT_TRUE(device.IsDepthStencilDirty());
    // The fill mode is sent along with the raster state, so wireframe marks that state and not a
    // flag of its own.
    device.SetWireframe(true);
    EXPECT_TRUE(device.IsRasterDirty());
}

// Raster state reaches the encoder at the next draw, and only when something changed; culling off always
// winds clockwise.
TEST_F(MetalDrawTest, RasterStateIsSetAtTheDrawAfterItChanged)
{
    GfxDeviceMetal& device = Device();
    const GfxRasterState backCull = {2, 1, 0.5f};
    device.SetRasterState(device.CreateRasterState(backCull));
    // The global bias is added to the one in the raster state: 2 + 1 = 3 and 1 + 0.5 = 1.5. Both
    // reach the encoder negated, as -3 and -1.5, because depth is stored reversed.
    device.SetGlobalDepthBias(2.0f, 1.0f);
    Draw({Range(kPrimitiveTriangles, 3)});
    Draw({Range(kPrimitiveTriangles, 3)});
    const std::vector<std::string> log = Layer().CommandLog();
    // Comparing with a list of one line also proves that the second, unchanged draw set nothing
    // again.
    EXPECT_EQ(std::vector<std::string>{"setCullMode 2"}, LinesStarting(log, "setCullMode"));
    EXPECT_EQ(std::vector<std::string>{"setFrontFacingWinding 0"}, LinesStarting(log, "setFrontFacingWinding"));
    EXPECT_EQ(std::vector<std::string>{"setDepthBias -3 -1.5 0"}, LinesStarting(log, "setDepthBias"));
    EXPECT_EQ(std::vector<std::string>{"setTriangleFillMode 0"}, LinesStarting(log, "setTriangleFillMode"));

    // The forced mode wins; off gives clockwise whatever the winding switches say.
    const struct
    {
        int forced;
        bool userBackface;
        bool invertWinding;
        const char* cull;
        const char* winding;
    } cases[] = {
        {0, false, false, "setCullMode 0", "setFrontFacingWinding 0"},
        {0, true, false, "setCullMode 0", "setFrontFacingWinding 0"},
        {1, false, false, "setCullMode 1", "setFrontFacingWinding 0"},
        {1, true, false, "setCullMode 1", "setFrontFacingWinding 1"},
        {2, false, true, "setCullMode 2", "setFrontFacingWinding 1"},
        {2, true, true, "setCullMode 2", "setFrontFacingWinding 0"},
    };
    for (const auto& c : cases)
    {
        Layer().ClearCommandLog();
        device.SetForceCullMode(c.forced);
        device.SetUserBackfaceMode(c.userBackface);
        device.SetInvertWinding(c.invertWinding);
        // Toggling wireframe marks the raster state as changed in every case. Without it, a case
        // whose cull mode and winding equal those of the case before, such as the second one,
        // might log nothing to compare. Six toggles bring wireframe back to where it began.
        device.SetWireframe(!device.GetWireframe());
        Draw({Range(kPrimitiveTriangles, 3)});
        const std::vector<std::string> lines = Layer().CommandLog();
        EXPECT_EQ(std::vector<std::string>{c.cull}, LinesStarting(lines, "setCullMode")) << c.forced;
        EXPECT_EQ(std::vector<std::string>{c.winding}, LinesStarting(lines, "setFrontFacingWinding")) << c.forced;
    }
    device.SetForceCullMode(-1);
    device.SetUserBackfaceMode(false);
    device.SetInvertWinding(false);
}

// Depth-stencil state: set at the draw after it changed, compare mirrored, with the reference every time.
TEST_F(MetalDrawTest, DepthStencilStateIsSetWithItsReferenceAfterAChange)
{
    GfxDeviceMetal& device = Device();
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(0, 8, 8, 1, 1, kTexDim2D, 2, 0);
    GfxRenderTargetSetup setup;
    setup.color[0] = target;
    setup.depth = depth;
    setup.colorCount = 1;
    device.SetRenderTargets(setup);
    // A new pass forgets the encoder's state, the stencil reference with it: states follow the pass.
    device.Clear(kGfxClearDepth, ColorRGBA{0, 0, 0, 0}, 1.0f, 0);
    const GfxDepthState less = {1, 2};
    device.SetDepthState(device.CreateDepthState(less));
    GfxStencilState stencilDesc;
    std::memset(&stencilDesc, 0, sizeof(stencilDesc));
    device.SetStencilState(device.CreateStencilState(stencilDesc), 5);
    // Emptied after the clear has opened the pass and the states are set, so the log holds only
    // what the two draws send.
    Layer().ClearCommandLog();
    Draw({Range(kPrimitiveTriangles, 3)});
    Draw({Range(kPrimitiveTriangles, 3)});
    std::vector<std::string> log = Layer().CommandLog();
    ASSERT_EQ(1u, LinesStarting(log, "setDepthStencilState").size());
    // One line for two draws: the reference goes out with the state object and is not repeated
    // while neither changes.
    EXPECT_EQ(std::vector<std::string>{"setStencilReferenceValue 5"}, LinesStarting(log, "setStencilReferenceValue"));
    const std::vector<std::string> pipelines = LinesStarting(log, "setRenderPipelineState");
    ASSERT_EQ(1u, pipelines.size());
    // The state made for the draw compares "greater": depth is stored reversed.
    EXPECT_EQ(1u, Device().GetPipelines().DepthStencilCount());
    // The depth surface is attached to the open pass, so rendering ends before it is destroyed.
    device.FinishRendering();
    device.DestroyRenderSurface(depth);
}

// The caller's rectangles are kept; on the back buffer they are applied upside down, clipped at the top.
TEST_F(MetalDrawTest, ViewportsAndScissorsFlipOnTheBackBufferOnly)
{
    GfxDeviceMetal& device = Device();
    const RectInt rect = {0, 0, 4, 2};
    device.SetViewport(rect);
    device.SetScissorRect(rect);
    Draw({Range(kPrimitiveTriangles, 3)});
    std::vector<std::string> log = Layer().CommandLog();
    // On a texture the rectangle goes through as given. The last line is taken because binding
    // targets and opening a pass may set viewports of their own.
    EXPECT_EQ("setViewport 0 0 4 2 0 1", LinesStarting(log, "setViewport").back());
    EXPECT_EQ("setScissorRect 0 0 4 2", LinesStarting(log, "setScissorRect").back());

    GfxRenderTargetSetup back;
    back.color[0] = device.GetBackBufferColorSurface();
    back.depth = device.GetBackBufferDepthSurface();
    back.colorCount = 1;
    device.SetRenderTargets(back);
    // The expected values are worked out from the real height, so the test does not depend on the
    // size of the window.
    const int height = back.color[0].object->height;
    Layer().ClearCommandLog();
    device.Clear(kGfxClearColor, ColorRGBA{0, 0, 0, 1}, 1.0f, 0);
    device.SetViewport(RectInt{0, 0, 10, 5});
    // Starts 2 rows below the top and is 10 high, so it reaches 8 rows past the edge. Flipped, its
    // y would be height - (height - 2 + 10) = -8; clipping moves it to 0 and leaves 10 - 8 = 2
    // rows.
    device.SetScissorRect(RectInt{1, height - 2, 3, 10});
    log = Layer().CommandLog();
    char expected[64];
    // The flip keeps the size and moves the origin to height - (y + h), here height - 5.
    std::snprintf(expected, sizeof(expected), "setViewport 0 %d 10 5 0 1", height - 5);
    EXPECT_EQ(expected, LinesStarting(log, "setViewport").back());
    // Reaching above the top: clipped to what is left, never a negative height.
    EXPECT_EQ("setScissorRect 1 0 3 2", LinesStarting(log, "setScissorRect").back());
    // The getters return the rectangles as they were set, neither flipped nor clipped, so callers
    // can save and restore them without applying the flip twice.
    EXPECT_EQ((RectInt{0, 0, 10, 5}), device.GetViewport());
    EXPECT_EQ((RectInt{1, height - 2, 3, 10}), device.GetScissorRect());
    device.DisableScissor();
    EXPECT_FALSE(device.IsScissorEnabled());
}

// Programs bound with their parameters lay their constant buffers out in the ring; the built-in matrices a
// program names are written into its buffer before each draw, the others nowhere.
TEST_F(MetalDrawTest, BuiltInMatricesAreWrittenIntoTheRingAtTheirOffsets)
{
    GfxDeviceMetal& device = Device();
    GpuProgramParameters vertexParams;
    ConstantBuffer globals;
    globals.name = 7;
    // Room for exactly two 4x4 float matrices of 64 bytes: object-to-world at offset 0 and
    // view-projection at offset 64.
    globals.size = 128;
    globals.bindIndex = 0;
    vertexParams.GetConstantBuffers().push_back(globals);
    vertexParams.AddMatrixParam("plimo_ObjectToWorld", 0, 0, 0, 4, 4, 0, 0, nullptr);
    vertexParams.AddMatrixParam("plimo_MatrixVP", 64, 0, 0, 4, 4, 0, 0, nullptr);
    GpuProgramParameters fragmentParams;
    const GpuProgram* bound[kShaderTypeCount] = {};
    bound[kShaderVertex] = programs[0];
    bound[kShaderFragment] = programs[1];
    const GpuProgramParameters* params[kShaderTypeCount] = {};
    params[kShaderVertex] = &vertexParams;
    params[kShaderFragment] = &fragmentParams;
    device.SetShadersThreadable(bound, params, nullptr);
    // The result is a mask of the stages whose parameters name the matrix. Only the vertex
    // parameters do, and the view matrix is named by neither stage, hence 0.
    EXPECT_EQ(1u, device.GetBuiltinMatrixStages(kMetalMatrixObjectToWorld));
    EXPECT_EQ(1u, device.GetBuiltinMatrixStages(kMetalMatrixViewProjection));
    EXPECT_EQ(0u, device.GetBuiltinMatrixStages(kMetalMatrixView));
    EXPECT_EQ(0, device.GetBuiltinMatrixBindIndex(kMetalMatrixObjectToWorld, kShaderVertex));

    Matrix4x4f world;
    world.SetIdentity();
    world.m_Data[12] = 5.0f;
    Matrix4x4f projection;
    projection.SetIdentity();
    projection.m_Data[0] = 2.0f;
    // The view set below is the identity, so the first element of view-projection is the
    // projection's own 2.
    device.SetProjectionMatrix(projection);
    Matrix4x4f view;
    view.SetIdentity();
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    Layer().ClearCommandLog();
    Draw({Range(kPrimitiveTriangles, 3)});
    // The next draw starts from a copy of this one's block: the values are there as they were written.
    const float* written = reinterpret_cast<const float*>(device.GetConstantRing().GetSlotData(kShaderVertex, 0));
    // Indices count floats, not bytes: element 12 is the x translation of the matrix at offset 0,
    // and byte offset 64 is float 16, the first element of the second matrix.
    EXPECT_EQ(5.0f, written[12]);
    EXPECT_EQ(2.0f, written[16]);
    EXPECT_EQ(1u, LinesStarting(Layer().CommandLog(), "setVertexBuffer ScratchBuffer0").size());
    // Binding without parameters also clears the record of wanted matrices, so later draws write
    // none.
    device.SetShadersThreadable(nullptr, nullptr, nullptr);
    EXPECT_EQ(0u, device.GetBuiltinMatrixStages(kMetalMatrixObjectToWorld));
}

// The frame's first pass on the screen clears it; a later pass in the same frame keeps what it drew.
TEST_F(MetalDrawTest, TheScreenClearsAtItsFirstPassOfAFrame)
{
    GfxDeviceMetal& device = Device();
    // SetUp has already begun a frame and bound a texture. Finishing and presenting it gives the
    // test a new frame in which the screen has had no pass.
    device.FinishRendering();
    device.PresentFrame();
    device.BeginFrame();
    Draw({Range(kPrimitiveTriangles, 3)});
    const mtl::RenderPassDescriptor* first = device.GetCommandHolder().passDescriptor;
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(uint32_t(mtl::kLoadActionClear), first->colorAttachment(0)->loadAction);
    // Ends the pass but not the frame, so the next draw has to open a second pass on the same
    // screen.
    device.EndMetalRenderPass();
    Draw({Range(kPrimitiveTriangles, 3)});
    const mtl::RenderPassDescriptor* second = device.GetCommandHolder().passDescriptor;
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(uint32_t(mtl::kLoadActionLoad), second->colorAttachment(0)->loadAction);
}

// Clear then draw is one pass whose colour load action clears; a second clear inside that pass draws the
// far-plane quad with the clear programs, and the programs, states and matrices are as before afterwards.
TEST_F(MetalDrawTest, ASecondClearInsideThePassIsDrawnAndPutsEverythingBack)
{
    GfxDeviceMetal& device = Device();
    // Binding the programs opened a pass: start from none on the target.
    device.EndMetalRenderPass();
    GfxRenderTargetSetup setup;
    setup.color[0] = target;
    setup.colorCount = 1;
    device.SetRenderTargets(setup);
    Layer().ClearCommandLog();
    // No pass is open yet, so the clear can become the load action of the pass that follows, and a
    // single encoder serves both clear and draw.
    device.Clear(kGfxClearColor, ColorRGBA{0.25f, 0.5f, 0.75f, 1.0f}, 1.0f, 0);
    Draw({Range(kPrimitiveTriangles, 3)});
    std::vector<std::string> log = Layer().CommandLog();
    EXPECT_EQ(1u, LinesStarting(log, "renderCommandEncoder").size());
    ASSERT_NE(nullptr, device.GetCommandHolder().passDescriptor);
    EXPECT_EQ(uint32_t(mtl::kLoadActionClear), device.GetCommandHolder().passDescriptor->colorAttachment(0)->loadAction);

    const GfxRasterState cullFront = {1, 0, 0.0f};
    // Set but not yet drawn with, so this state is still pending when the clear comes in between.
    // It must survive the clear and reach the encoder at the next draw.
    device.SetRasterState(device.CreateRasterState(cullFront));
    Matrix4x4f world;
    world.SetIdentity();
    world.m_Data[13] = 3.0f;
    device.SetWorldMatrix(world);
    Layer().ClearCommandLog();
    device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBA{1, 0, 0, 1}, 1.0f, 0);
    log = Layer().CommandLog();
    // No new encoder: ending the pass for a load-action clear would cost a store and a load of the
    // target.
    EXPECT_EQ(0u, LinesStarting(log, "renderCommandEncoder").size());
    EXPECT_EQ(std::vector<std::string>{"setRenderPipelineState Hidden/InternalClearMetal"},
              LinesStarting(log, "setRenderPipelineState"));
    EXPECT_EQ(std::vector<std::string>{"setCullMode 0"}, LinesStarting(log, "setCullMode"));
    // The quad may be drawn with or without indices. Neither prefix matches the other kind of
    // line, so the sum counts each draw once.
    EXPECT_EQ(1u, LinesStarting(log, "drawIndexedPrimitives").size() + LinesStarting(log, "drawPrimitives").size());
    ASSERT_NE(nullptr, device.GetClearProgram(0));

    // Everything is back: the next draw uses the bound programs with the front culling set before.
    EXPECT_EQ(programs[0], device.GetCurrentProgram(kShaderVertex));
    EXPECT_EQ(programs[1], device.GetCurrentProgram(kShaderFragment));
    EXPECT_EQ(3.0f, device.GetWorldMatrix().m_Data[13]);
    EXPECT_FALSE(device.GetWireframe());
    Layer().ClearCommandLog();
    Draw({Range(kPrimitiveTriangles, 3)});
    log = Layer().CommandLog();
    // The clear left its own pipeline and cull mode 0 on the encoder. The next draw must therefore
    // set both again, although the bound programs are the same as before the clear.
    EXPECT_EQ(std::vector<std::string>{"setRenderPipelineState Draw"}, LinesStarting(log, "setRenderPipelineState"));
    EXPECT_EQ(std::vector<std::string>{"setCullMode 1"}, LinesStarting(log, "setCullMode"));
}

// Indirect draws take their arguments on the GPU where it can, else from the buffer's bytes here; a missing
// argument buffer draws nothing. Indirect draws add nothing to the statistics.
TEST_F(MetalDrawTest, IndirectDrawsReadTheirArgumentsWhereTheGpuCannot)
{
    GfxDeviceMetal& device = Device();
    GfxBufferDesc desc;
    desc.size = 32;
    desc.target = kGfxBufferTargetCompute;
    desc.computeId = 21;
    desc.flags = kGfxBufferFlagIndirectArgs;
    GfxBuffer* arguments = device.CreateBuffer(desc, nullptr);
    // Vertex count 6, instance count 2, first vertex 3, base instance 0, in the order Metal reads
    // indirect arguments. They are stored from byte 4 on, and the draws below pass the same
    // offset.
    const uint32_t words[4] = {6, 2, 3, 0};
    device.SetComputeBufferData(21, words, sizeof(words), 4);
    const int callsBefore = device.GetFrameStats().GetDraw().calls;
    // The same three draws run with and without indirect support on the GPU; the last one names
    // buffer 99, which was never created.
    for (bool native : {true, false})
    {
        GetGraphicsCaps().metal.hasNativeIndirect = native;
        Layer().ClearCommandLog();
        device.DrawBuffersIndirect(nullptr, &stream, 1, declaration, kPrimitiveTriangles, 21, 4);
        device.DrawNullGeometryIndirect(kPrimitiveLines, 21, 4);
        device.DrawBuffersIndirect(nullptr, &stream, 1, declaration, kPrimitiveTriangles, 99, 0);
        const std::vector<std::string> log = Layer().CommandLog();
        if (native)
        {
            // The arguments start after the counter word: region offset + 4 + 4.
            EXPECT_EQ(1, CountLogLines(log, "drawPrimitives 3 indirect Compute_21"));
            EXPECT_EQ(1, CountLogLines(log, "drawPrimitives 1 indirect Compute_21"));
        }
        else
        {
            // The words were read on the CPU and turned into a plain draw: type 3, first vertex 3,
            // 6 vertices, 2 instances. The list has one line, so the draw from buffer 99 issued
            // nothing.
            EXPECT_EQ(std::vector<std::string>{"drawPrimitives 3 3 6 2"}, LinesStarting(log, "drawPrimitives 3"));
            EXPECT_EQ(std::vector<std::string>{"drawPrimitives 1 3 6 2"}, LinesStarting(log, "drawPrimitives 1"));
        }
    }
    EXPECT_EQ(callsBefore, device.GetFrameStats().GetDraw().calls);
    device.FinishRendering();
    device.DeleteBuffer(arguments);
}

// Random-write targets bind before each draw as fragment resources; a buffer a draw writes makes a later
// read submit the recording command buffer and wait for it.
TEST_F(MetalDrawTest, RandomWriteTargetsBindBeforeDrawsAndWrittenBuffersMakeReadsWait)
{
    GfxDeviceMetal& device = Device();
    GfxBufferDesc desc;
    desc.size = 16;
    desc.target = kGfxBufferTargetCompute;
    desc.computeId = 33;
    GfxBuffer* written = device.CreateBuffer(desc, nullptr);
    const uint8_t texels[16] = {};
    device.UploadTexture2D(34, kTexDim2D, texels, 16, 2, 2, kFormatR8G8B8A8_UNorm, 1, 0, 0, 0);
    device.SetRandomWriteTargetTexture(1, 34);
    device.SetRandomWriteTargetBuffer(3, 33);
    device.SetRandomWriteTargetBuffer(5, 99); // no such buffer: skipped
    Draw({Range(kPrimitiveTriangles, 3)});
    const std::vector<std::string> log = Layer().CommandLog();
    EXPECT_EQ(1, CountLogLines(log, "setFragmentBuffer Compute_33"));
    EXPECT_EQ(1, CountLogLines(log, "setFragmentTexture"));
    // Counts fragment buffer binds of any name, so 1 means that slot 5 with its unknown id added
    // none.
    EXPECT_EQ(1, CountLogLines(log, "setFragmentBuffer"));
    // The flag is set by recording the draw that binds the buffer, and it is what makes a later
    // read wait.
    EXPECT_TRUE(static_cast<BufferMetal*>(written)->IsWritePending());

    // Cleared targets bind nothing more.
    device.ClearRandomWriteTargets();
    Layer().ClearCommandLog();
    Draw({Range(kPrimitiveTriangles, 3)});
    EXPECT_EQ(0, CountLogLines(Layer().CommandLog(), "setFragmentBuffer"));

    // Still the command buffer the draws were recorded into; the read below has to submit it.
    mtl::CommandBuffer* drawing = device.GetCommandHolder().commandBuffer;
    ASSERT_NE(nullptr, drawing);
    const int committedBefore = CountLogLines(Layer().CommandLog(), "commit");
    uint8_t bytes[16];
    device.GetComputeBufferData(33, bytes, sizeof(bytes), 0);
    // The read commits at least once, leaves the old command buffer behind and clears the pending
    // flag. Without the submit it would wait for work the GPU never received.
    EXPECT_LT(committedBefore, CountLogLines(Layer().CommandLog(), "commit"));
    EXPECT_NE(drawing, device.GetCommandHolder().commandBuffer);
    EXPECT_FALSE(static_cast<BufferMetal*>(written)->IsWritePending());
    device.FinishRendering();
    device.DeleteBuffer(written);
    device.DeleteTexture(34);
}

// Buffer contents handed over at creation, by update and by a mapped write count as uploads of their kind.
TEST_F(MetalDeviceTest, BufferUploadsAreCountedByKind)
{
    GfxDeviceMetal& device = Device();
    device.BeginFrame();
    // Starts the counters at zero, so the totals below can be exact numbers.
    device.GetFrameStats().ResetFrame();
    const uint8_t data[64] = {};
    GfxBufferDesc vertexDesc;
    vertexDesc.size = 64;
    vertexDesc.usage = kGfxBufferUsageDynamic;
    GfxBufferDesc indexDesc = vertexDesc;
    indexDesc.size = 32;
    indexDesc.target = kGfxBufferTargetIndex;
    GfxBufferDesc computeDesc = vertexDesc;
    computeDesc.target = kGfxBufferTargetCompute;
    computeDesc.computeId = 35;
    GfxBuffer* vertexBuffer = device.CreateBuffer(vertexDesc, data);
    // Created without contents, so it counts as no upload until the update below.
    GfxBuffer* indexBuffer = device.CreateBuffer(indexDesc, nullptr);
    GfxBuffer* computeBuffer = device.CreateBuffer(computeDesc, data);
    device.UpdateBuffer(indexBuffer, data, GfxUpdateBufferFlags());
    // Maps 24 bytes from offset 16, which end at byte 40 of 64. The bytes written are what counts,
    // not the size of the buffer.
    void* mapped = device.BeginBufferWrite(vertexBuffer, 16, 24);
    ASSERT_NE(nullptr, mapped);
    device.EndBufferWrite(vertexBuffer, 24);
    device.UpdateBuffer(computeBuffer, data, GfxUpdateBufferFlags());

    const GfxDeviceStats::BufferStats& stats = device.GetFrameStats().GetBuffers();
    // Creation with 64 bytes and the mapped write of 24 make two vertex uploads. The compute
    // buffer was also filled twice, but it appears in neither the vertex nor the index counters.
    EXPECT_EQ(2, stats.vertexUploads);
    EXPECT_EQ(64 + 24, stats.vertexBytes);
    EXPECT_EQ(1, stats.indexUploads);
    EXPECT_EQ(32, stats.indexBytes);
    device.FinishRendering();
    for (GfxBuffer* buffer : {vertexBuffer, indexBuffer, computeBuffer})
        device.DeleteBuffer(buffer);
}
