#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/Testing/MetalDeviceFixture.h"
#include "Runtime/GfxDevice/VertexChannelsInfo.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/PipelinesMetal.h"
#include "Runtime/Images/GraphicsFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
const char* kDrawSource = "#include <metal_stdlib>\n"
                          "struct V { float4 pos [[position]]; };\n"
                          "vertex V vdraw(uint id [[vertex_id]]) { V v; return v; }\n"
                          "fragment half4 fdraw(V in [[stage_in]]) { return half4(1); }\n";

// The draw-related lines of the log: what a pass, its pipeline, buffers and draws issued.
std::vector<std::string> DrawLog(const std::vector<std::string>& log)
{
    std::vector<std::string> lines;
    for (const std::string& line : log)
        if (line.find("SamplerState ") == std::string::npos && line.rfind("setViewport", 0) != 0 &&
            line.rfind("renderCommandEncoder", 0) != 0)
            lines.push_back(line);
    return lines;
}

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
        for (int i = 0; i < 2; ++i)
        {
            const std::vector<uint8_t> blob = MetalProgramBlob(i == 0 ? "vdraw" : "fdraw", kDrawSource);
            programs[i] = CreateGpuProgramMetal(23 + i, blob.data(), blob.size());
        }
        programs[1]->SetName("Draw");
        programs[0]->SetVertexInputIndex(0, 0);
        programs[0]->SetVertexInputIndex(3, 1);
        const GpuProgram* bound[kShaderTypeCount] = {};
        bound[kShaderVertex] = programs[0];
        bound[kShaderFragment] = programs[1];
        device.SetShadersThreadable(bound, nullptr, nullptr);

        VertexChannelsInfo channels;
        std::memset(&channels, 0, sizeof(channels));
        channels.channels[0] = ChannelInfo{0, 0, 0, 3};
        declaration = device.GetVertexDeclaration(channels);
        mtl::Buffer* metal = Layer().newBufferWithLength(2048, 0);
        metal->setLabel("Vertices");
        GfxBufferDesc desc;
        desc.size = 2048;
        vertices = PLIMO_NEW(BufferMetal, kMemGfxDevice)(desc, metal, 0);
        metal->release();
        stream.buffer = vertices;
        stream.stride = 12;
        Layer().ClearCommandLog();
    }
    void TearDown() override
    {
        GfxDeviceMetal& device = Device();
        device.FinishRendering();
        device.SetShadersThreadable(nullptr, nullptr, nullptr);
        device.DestroyRenderSurface(target);
        PLIMO_DELETE(vertices, kMemGfxDevice);
        for (GpuProgramMetal* program : programs)
        {
            if (program == nullptr)
                continue;
            device.GetPipelines().ForgetProgram(program);
            PLIMO_DELETE(program, kMemGfxDevice);
        }
        MetalDeviceTest::TearDown();
    }
    void Draw(const std::vector<DrawBuffersRange>& ranges, uint32_t mask = 1)
    {
        Device().DrawBuffers(nullptr, &stream, 1, ranges.data(), int(ranges.size()), declaration, mask);
    }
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
    GpuProgramMetal* programs[2] = {};
    VertexDeclaration* declaration = nullptr;
    BufferMetal* vertices = nullptr;
    VertexStreamSource stream;
};
} // namespace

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

TEST_F(MetalDrawTest, StreamsBindPerBaseVertexAndMissingChannelsReadTheOnesStream)
{
    // Channel 3 is read but the layout lacks it.
    Draw({Range(kPrimitiveTriangles, 3, 0), Range(kPrimitiveTriangles, 3, 0),
          Range(kPrimitiveTriangles, 3, 100)},
         (1u << 0) | (1u << 3));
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
    for (int i = 0; formats.Count() < 256; ++i)
    {
        MetalRenderTargetFormatKey key;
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
    EXPECT_EQ("Metal: too many render target configurations (256); draws into new ones are skipped\n",
              console.Get());
    EXPECT_EQ(0u, Device().GetPipelines().RenderPipelines().LiveCount());
}

TEST_F(MetalDrawTest, IdenticalTargetsChangeNothingAndDestroyedProgramsTakeTheirPipelines)
{
    Draw({Range(kPrimitiveTriangles, 3)});
    const int formatId = Device().GetCurrentFormatId();
    ASSERT_EQ(0, formatId);
    const int changes = Device().GetFrameStats().GetDraw().renderTextureChanges;
    GfxRenderTargetSetup setup;
    setup.color[0] = target;
    setup.colorCount = 1;
    Device().SetRenderTargets(setup);
    EXPECT_EQ(formatId, Device().GetCurrentFormatId());
    EXPECT_EQ(changes, Device().GetFrameStats().GetDraw().renderTextureChanges);
    EXPECT_TRUE(Device().IsRenderPassOpen());

    // Another face of the same surface is a change.
    setup.cubemapFace = 1;
    Device().SetRenderTargets(setup);
    EXPECT_EQ(-1, Device().GetCurrentFormatId());
    EXPECT_EQ(changes + 1, Device().GetFrameStats().GetDraw().renderTextureChanges);

    ASSERT_EQ(1u, Device().GetPipelines().RenderPipelines().LiveCount());
    Device().DestroyGpuProgram(programs[1]);
    programs[1] = nullptr;
    EXPECT_EQ(0u, Device().GetPipelines().RenderPipelines().LiveCount());
}
