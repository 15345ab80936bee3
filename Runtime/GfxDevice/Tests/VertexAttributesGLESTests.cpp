// Vertex channels bound to GL attributes, seen through the slot recorder.
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/GfxDevice/Testing/DrawDeviceFixture.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/VertexAttributesGLES.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace
{
// Engine vertex format 0 is 32-bit float.
const uint8_t kAttributeFloat = 0;

// Hands out one buffer for default values and notes each request.
class AttributeRecordingDefaults final : public DefaultVertexStreamsGLES
{
public:
    VertexStreamSource GetDefaultVertexStream(int kind, int vertexCount) override
    {
        kinds.push_back(kind);
        counts.push_back(vertexCount);
        return VertexStreamSource{buffer, 16};
    }

    GfxBuffer* buffer = nullptr;
    std::vector<int> kinds;
    std::vector<int> counts;
};

class VertexAttributesOnMesa : public DrawDeviceFixture
{
protected:
    void SetUp() override
    {
        DrawDeviceFixture::SetUp();
        const float data[64] = {};
        stream = MakeBuffer(false, data, sizeof(data));
        defaults.buffer = MakeBuffer(false, data, sizeof(data));
    }

    VertexDeclarationGLES Declaration(std::initializer_list<std::pair<int, ChannelInfo>> channels)
    {
        VertexChannelsInfo layout = {};
        for (const auto& channel : channels)
            layout.channels[channel.first] = channel.second;
        return VertexDeclarationGLES(layout);
    }

    void Bind(uint32_t mask, const VertexDeclarationGLES& declaration, uint32_t firstVertex, int vertexCount)
    {
        const VertexStreamSource streams[1] = {{stream, 32}};
        BindVertexAttributes(device->GetCallLayer(), mask, declaration, streams, firstVertex, 1, vertexCount,
                             &defaults);
    }

    std::vector<double> PointerIndices()
    {
        std::vector<double> indices;
        for (const std::vector<double>& call : recorder->Arguments("glVertexAttribPointer"))
            indices.push_back(call[0]);
        return indices;
    }

    BufferGLES* stream = nullptr;
    AttributeRecordingDefaults defaults;
};
} // namespace

// Position and tangent take attributes 0 and 1; the offset includes the first vertex; the unused
// attributes from 1 up are disabled once, never attribute 0, and an identical second bind issues nothing.
TEST_F(VertexAttributesOnMesa, MaskPicksChannelsInOrderAndTheCacheSkipsRepeats)
{
    const VertexDeclarationGLES declaration = Declaration({{0, ChannelInfo{0, 0, kAttributeFloat, 3}},
                                                           {1, ChannelInfo{0, 12, kAttributeFloat, 3}},
                                                           {7, ChannelInfo{0, 16, kAttributeFloat, 4}}});
    Record();
    Bind(0x81, declaration, 2, 4);
    const std::vector<std::vector<double>> pointers = recorder->Arguments("glVertexAttribPointer");
    ASSERT_EQ(pointers.size(), 2u);
    EXPECT_EQ(pointers[0], (std::vector<double>{0, 3, GL_FLOAT, GL_FALSE, 32, 0 + 2 * 32}));
    EXPECT_EQ(pointers[1], (std::vector<double>{1, 4, GL_FLOAT, GL_FALSE, 32, 16 + 2 * 32}));
    for (const std::vector<double>& call : recorder->Arguments("glDisableVertexAttribArray"))
        EXPECT_NE(call[0], 0.0);
    recorder->Clear();
    Bind(0x81, declaration, 2, 4);
    EXPECT_TRUE(recorder->Calls().empty());
}

// A channel of the stream one past the last comes from the default values, but only when the draw has
// vertices; either way it takes an attribute index.
TEST_F(VertexAttributesOnMesa, DefaultStreamFeedsChannelsOnlyWithVertices)
{
    const VertexDeclarationGLES declaration = Declaration({{0, ChannelInfo{0, 0, kAttributeFloat, 3}},
                                                           {1, ChannelInfo{1, 0, kAttributeFloat, 3}},
                                                           {2, ChannelInfo{1, 0, kAttributeFloat, 4}},
                                                           {3, ChannelInfo{0, 12, kAttributeFloat, 2}}});
    Record();
    Bind(0xF, declaration, 0, 0);
    EXPECT_EQ(PointerIndices(), (std::vector<double>{0, 3}));
    EXPECT_TRUE(defaults.kinds.empty());

    recorder->Clear();
    Bind(0xF, declaration, 0, 6);
    EXPECT_EQ(PointerIndices(), (std::vector<double>{1, 2}));
    EXPECT_EQ(defaults.kinds, (std::vector<int>{1, 0}));
    EXPECT_EQ(defaults.counts, (std::vector<int>{6, 6}));
}

// Beyond the attribute limit a used channel is reported with its index and the limit, and not bound.
TEST_F(VertexAttributesOnMesa, ChannelsPastTheLimitWarnAndAreSkipped)
{
    GetGraphicsCaps().gles.maxVertexAttribs = 2;
    const VertexDeclarationGLES declaration = Declaration({{0, ChannelInfo{0, 0, kAttributeFloat, 3}},
                                                           {1, ChannelInfo{0, 12, kAttributeFloat, 3}},
                                                           {3, ChannelInfo{0, 24, kAttributeFloat, 2}}});
    fstest::ConsoleCapture console;
    Record();
    Bind(0xB, declaration, 0, 3);
    EXPECT_EQ(PointerIndices(), (std::vector<double>{0, 1}));
    const std::vector<std::string> lines = console.Get();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "OpenGL warning: Trying to bind too many vertex attributes (got 2 max is 2).\n");
}

// A channel of zero components keeps its index unbound; the attribute a previous draw enabled there is
// disabled.
TEST_F(VertexAttributesOnMesa, ZeroComponentChannelDisablesItsAttribute)
{
    Bind(0x3,
         Declaration(
             {{0, ChannelInfo{0, 0, kAttributeFloat, 3}}, {1, ChannelInfo{0, 12, kAttributeFloat, 3}}}),
         0, 3);
    Record();
    Bind(0x3,
         Declaration(
             {{0, ChannelInfo{0, 0, kAttributeFloat, 3}}, {1, ChannelInfo{0, 12, kAttributeFloat, 0}}}),
         0, 3);
    EXPECT_EQ(recorder->Arguments("glDisableVertexAttribArray"), (std::vector<std::vector<double>>{{1}}));
    EXPECT_EQ(recorder->Count("glVertexAttribPointer"), 0);
}
