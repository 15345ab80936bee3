// Draws through the OpenGL ES device on Mesa: frames read back and compared by region, the statistics,
// the geometry topology check and the geometry-less draws.
#include "Runtime/Core/Logging/LogMessageOnce.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GpuPrograms/BuiltinShaderValues.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Testing/DrawDeviceFixture.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{
// Both stages share one source and are picked by the VERTEX and FRAGMENT defines. The step per
// instance is added after the matrices: 0.5 of a clip range 2 wide is a quarter of the target.
// gl_InstanceID is 0 in a draw without instancing, so the same program serves both kinds.
const char kDrawColorPass[] = "#version 300 es\n"
                              "#ifdef VERTEX\n"
                              "in vec4 in_POSITION0;\n"
                              "in vec4 in_COLOR0;\n"
                              "uniform mat4 plimo_ObjectToWorld;\n"
                              "uniform mat4 plimo_MatrixVP;\n"
                              "out vec4 v_Color;\n"
                              "void main() {\n"
                              "  gl_Position = plimo_MatrixVP * (plimo_ObjectToWorld * in_POSITION0);\n"
                              "  gl_Position.x += float(gl_InstanceID) * 0.5;\n"
                              "  v_Color = in_COLOR0;\n"
                              "}\n"
                              "#endif\n"
                              "#ifdef FRAGMENT\n"
                              "in vec4 v_Color;\n"
                              "out vec4 fragColor;\n"
                              "void main() { fragColor = v_Color; }\n"
                              "#endif\n";

// Seven floats, 28 bytes, with the colour at byte 12. DrawColorLayout repeats these offsets by
// hand, so a change here has to be made there too.
struct DrawVertex
{
    float x, y, z;
    float r, g, b, a;
};

typedef std::array<uint8_t, 4> DrawRgba;
// Equals the clear colour 0, 0, 0, 1, so it marks pixels that no draw touched.
const DrawRgba kDrawBlack = {0, 0, 0, 255};
const DrawRgba kDrawRed = {255, 0, 0, 255};
const DrawRgba kDrawGreen = {0, 255, 0, 255};
const DrawRgba kDrawBlue = {0, 0, 255, 255};

// A quad over [x0, x1] and the whole height, in one colour.
void DrawAddQuad(std::vector<DrawVertex>& vertices, float x0, float x1, const DrawRgba& color)
{
    // 255 becomes exactly 1.0 and 0 stays 0, so the colours read back without rounding. Alpha is
    // not taken from the colour but fixed at 1.
    const float r = color[0] / 255.0f, g = color[1] / 255.0f, b = color[2] / 255.0f;
    // Runs round the quad from the lower left corner; kDrawQuadIndices depends on this order.
    // Since quads are appended, the second one in a list begins at vertex 4.
    const float corners[4][2] = {{x0, -1}, {x1, -1}, {x1, 1}, {x0, 1}};
    for (const auto& corner : corners)
        vertices.push_back(DrawVertex{corner[0], corner[1], 0.0f, r, g, b, 1.0f});
}

// Two triangles that share the diagonal from corner 0 to corner 2. The 16-bit type is what the
// factor 2 in DrawIndexedRange stands for.
const uint16_t kDrawQuadIndices[6] = {0, 1, 2, 0, 2, 3};

VertexChannelsInfo DrawColorLayout()
{
    VertexChannelsInfo layout = {};
    // Channel 0 is the position, three floats at byte 0; GL fills the fourth component of
    // in_POSITION0 with 1. Channel 2 is the colour, four floats at byte 12.
    layout.channels[0] = ChannelInfo{0, 0, 0, 3};
    layout.channels[2] = ChannelInfo{0, 12, 0, 4};
    return layout;
}

// vertexCount does not choose how much is drawn, which is up to count; it is the number that the
// vertex statistic adds for the range.
DrawBuffersRange DrawIndexedRange(uint32_t firstIndex, uint32_t count, uint32_t baseVertex,
                                  uint32_t vertexCount, uint32_t instances = 1,
                                  GfxPrimitiveType topology = kPrimitiveTriangles)
{
    DrawBuffersRange range;
    range.topology = topology;
    // The range wants bytes: with 16-bit indices, first index 2 becomes byte 4.
    range.firstIndexByte = firstIndex * 2;
    range.indexCount = count;
    range.baseVertex = baseVertex;
    range.vertexCount = vertexCount;
    range.instanceCount = instances;
    return range;
}

class DrawOnMesa : public DrawDeviceFixture
{
protected:
    void SetUp() override
    {
        DrawDeviceFixture::SetUp();
        // With identity matrices, positions in the vertices are clip coordinates, so x from -1 to
        // 0 is the left half of the target.
        Matrix4x4f identity;
        identity.SetIdentity();
        device->SetProjectionMatrix(identity);
        device->SetViewMatrix(identity);
        device->SetWorldMatrix(identity);
        // The cases draw in both windings.
        const GfxRasterState noCulling = {0, 0, 0.0f};
        device->SetRasterState(device->CreateRasterState(noCulling));
        ClearTarget(0, 0, 0, 1);
    }

    // Makes the colour program current with its values from the device's built-ins.
    void UseColorProgram()
    {
        // The program is made on first use and kept, so calling this again within a test only sets
        // it again with fresh values.
        if (m_Color.program == nullptr)
            m_Color = MakeProgram(kDrawColorPass);
        // A failed ASSERT leaves this helper before an unsupported program is set.
        ASSERT_TRUE(m_Color.program->IsSupported());
        UseWithBuiltins(m_Color);
    }

    // Takes the built-in values as the device holds them at this moment. A matrix set on the
    // device later reaches the program through the next draw instead.
    void UseWithBuiltins(const Program& program)
    {
        // The buffer is a member because its data pointer is handed to Use. It is emptied first so
        // that values from an earlier program do not stay in front of the new ones.
        m_Values.clear_dealloc();
        program.Parameters()->PrepareValues(GetBuiltinShaderValues(*device), nullptr, nullptr, m_Values, 0,
                                            nullptr, nullptr);
        Use(program, m_Values.data());
        // The values just set already contain the current matrices. With the flags left standing,
        // the next draw would count them as changed, and the tests that count matrix uploads would
        // see extra calls.
        device->ClearMatrixChangeFlags();
    }

    void Draw(BufferGLES* indices, BufferGLES* vertices, const std::vector<DrawBuffersRange>& ranges,
              uint32_t stride = sizeof(DrawVertex), const VertexChannelsInfo& layout = DrawColorLayout())
    {
        const VertexStreamSource streams[1] = {{vertices, stride}};
        // The channel mask is that of m_Color, so a test drawing with a program held elsewhere
        // calls DrawBuffers itself. Without an output the mask is 0x5, bits 0 and 2, the two
        // channels that DrawColorLayout fills.
        device->DrawBuffers(
            indices, streams, 1, ranges.data(), static_cast<int>(ranges.size()),
            device->GetVertexDeclaration(layout),
            static_cast<uint32_t>(m_Color.output != nullptr ? m_Color.output->vertexChannelMask : 0x5));
    }

    // MakeBuffer takes false for vertex data and true for indices, and a size in bytes.
    BufferGLES* Vertices(const std::vector<DrawVertex>& vertices)
    {
        return MakeBuffer(false, vertices.data(), vertices.size() * sizeof(DrawVertex));
    }

    // The whole target against its golden image.
    testing::AssertionResult MatchesGolden(const char* name)
    {
        std::vector<uint8_t> frame = ReadTarget();
        // The golden images hold their rows in the opposite order to ReadTarget, so the frame is
        // turned over before the comparison.
        FlipRows(frame.data(), kSize, kSize);
        return MatchesGoldenImage(name, frame.data(), kSize, kSize);
    }

    // The colour at the middle row of each eighth of the width.
    std::vector<DrawRgba> Strip()
    {
        std::vector<DrawRgba> colors;
        // The 4 moves from the left edge of an eighth to its middle when an eighth is 8 pixels
        // wide: on a width of 64, i = 3 samples column 28. Sampling away from the edges keeps
        // rasterisation at quad borders out of the result.
        for (int i = 0; i < 8; ++i)
            colors.push_back(Pixel(i * kSize / 8 + 4, kSize / 2));
        return colors;
    }

    // Empty until a test makes a program. Tests with their own shader store it here when they want
    // Draw to use its channel mask.
    Program m_Color;
    dynamic_array<uint8_t> m_Values = dynamic_array<uint8_t>(kMemTempAlloc);
};
} // namespace

// An indexed quad on the left half and a non-indexed one on the right.
TEST_F(DrawOnMesa, IndexedAndNonIndexedDrawsFillTheirHalves)
{
    UseColorProgram();
    std::vector<DrawVertex> quad;
    DrawAddQuad(quad, -1, 0, kDrawRed);
    Draw(MakeBuffer(true, kDrawQuadIndices, sizeof(kDrawQuadIndices)), Vertices(quad),
         {DrawIndexedRange(0, 6, 0, 4)});

    std::vector<DrawVertex> triangles;
    DrawAddQuad(triangles, 0, 1, kDrawGreen);
    // The same two triangles as kDrawQuadIndices, written out vertex by vertex, since a draw
    // without indices cannot reuse corners.
    const DrawVertex listed[6] = {triangles[0], triangles[1], triangles[2],
                                  triangles[0], triangles[2], triangles[3]};
    // The topology keeps its default, which the count of 4 triangles below requires to be
    // triangles.
    DrawBuffersRange arrays;
    arrays.vertexCount = 6;
    arrays.instanceCount = 1;
    // The null index buffer is what selects the non-indexed draw.
    Draw(nullptr, Vertices(std::vector<DrawVertex>(listed, listed + 6)), {arrays});

    EXPECT_EQ(Strip(), (std::vector<DrawRgba>{kDrawRed, kDrawRed, kDrawRed, kDrawRed, kDrawGreen, kDrawGreen,
                                              kDrawGreen, kDrawGreen}));
    EXPECT_TRUE(MatchesGolden("DrawIndexedAndArrays"));
    const GfxDeviceStats::DrawStats& stats = device->GetFrameStats().GetDraw();
    EXPECT_EQ(stats.calls, 2);
    // Each Draw is one DrawBuffers call and so one batch. Triangles are 2 + 2; vertices are 4 from
    // the indexed range's vertexCount plus 6 listed ones, making 10.
    EXPECT_EQ(stats.batches, 2);
    EXPECT_EQ(stats.triangles, 4);
    EXPECT_EQ(stats.vertices, 10);
}

// Two ranges sharing their indices but not their base vertex draw the same frame with base-vertex
// draws and without: then the attribute pointers carry the base vertex, and are set again only when
// it changes.
TEST_F(DrawOnMesa, BaseVerticesWithAndWithoutBaseVertexDraws)
{
    UseColorProgram();
    std::vector<DrawVertex> quads;
    DrawAddQuad(quads, -1, 0, kDrawRed);
    // Red takes vertices 0 to 3 and blue 4 to 7, so the same six indices give the blue quad once
    // the base vertex is 4.
    DrawAddQuad(quads, 0, 1, kDrawBlue);
    BufferGLES* vertices = Vertices(quads);
    BufferGLES* indices = MakeBuffer(true, kDrawQuadIndices, sizeof(kDrawQuadIndices));
    const std::vector<DrawRgba> expected = {kDrawRed,  kDrawRed,  kDrawRed,  kDrawRed,
                                            kDrawBlue, kDrawBlue, kDrawBlue, kDrawBlue};

    // Without the capability the first half would take the same path as the second and the
    // comparison would prove nothing.
    ASSERT_TRUE(GetGraphicsCaps().gles.hasDrawBaseVertex);
    Record();
    Draw(indices, vertices, {DrawIndexedRange(0, 6, 0, 4), DrawIndexedRange(0, 6, 4, 4)});
    EXPECT_EQ(Strip(), expected);
    EXPECT_TRUE(MatchesGolden("DrawTwoBaseVertices"));
    const std::vector<uint8_t> withBaseVertex = ReadTarget();
    // Only the range with base vertex 4 needs the base-vertex call; the one with base 0 goes out
    // as a plain glDrawElements.
    EXPECT_EQ(recorder->Count("glDrawElementsBaseVertex"), 1);
    EXPECT_EQ(recorder->Count("glDrawElements"), 1);

    GetGraphicsCaps().gles.hasDrawBaseVertex = false;
    // The old frame must go first, or the comparison would pass even if the second pair of draws
    // did nothing.
    ClearTarget(0, 0, 0, 1);
    recorder->Clear();
    Draw(indices, vertices, {DrawIndexedRange(0, 6, 0, 4), DrawIndexedRange(0, 6, 4, 4)});
    // Compares every byte of the two frames, not only the eight sampled colours.
    EXPECT_EQ(ReadTarget(), withBaseVertex);
    EXPECT_TRUE(MatchesGolden("DrawTwoBaseVertices"));
    EXPECT_EQ(recorder->Count("glDrawElementsBaseVertex"), 0);
    EXPECT_EQ(recorder->Count("glDrawElements"), 2);
    // The first range's pointers are those already set; the second's carry its base vertex.
    const std::vector<std::vector<double>> pointers = recorder->Arguments("glVertexAttribPointer");
    ASSERT_EQ(pointers.size(), 2u);
    // Argument 5 is the offset into the buffer. Four vertices of 28 bytes give 112 for the
    // position, and the colour 12 bytes further on gives 124.
    EXPECT_EQ(pointers[0][5], 4.0 * sizeof(DrawVertex));
    EXPECT_EQ(pointers[1][5], 4.0 * sizeof(DrawVertex) + 12);

    // Equal base vertices in a row specify the input once.
    recorder->Clear();
    // Base vertex 2 differs from the 4 set last, so the first range sets two pointers, position
    // and colour. The second range has the same base and adds none, although its index count
    // differs.
    Draw(indices, vertices, {DrawIndexedRange(0, 6, 2, 4), DrawIndexedRange(0, 3, 2, 4)});
    EXPECT_EQ(recorder->Count("glVertexAttribPointer"), 2);
}

// Instances step right by a quarter of the target each; an instance count of 0 draws once, without
// the instanced call, and counts once.
TEST_F(DrawOnMesa, InstancedDrawsAndInstanceCountZero)
{
    UseColorProgram();
    std::vector<DrawVertex> quad;
    // A quarter of the width, two of the eight sampled columns, so that an instance step of a
    // quarter puts the copies edge to edge.
    DrawAddQuad(quad, -1, -0.5f, kDrawGreen);
    BufferGLES* vertices = Vertices(quad);
    BufferGLES* indices = MakeBuffer(true, kDrawQuadIndices, sizeof(kDrawQuadIndices));

    Record();
    // Three instances fill 3 x 2 = 6 columns and leave the last two black.
    Draw(indices, vertices, {DrawIndexedRange(0, 6, 0, 4, 3)});
    EXPECT_EQ(Strip(), (std::vector<DrawRgba>{kDrawGreen, kDrawGreen, kDrawGreen, kDrawGreen, kDrawGreen,
                                              kDrawGreen, kDrawBlack, kDrawBlack}));
    EXPECT_TRUE(MatchesGolden("DrawInstanced"));
    EXPECT_EQ(recorder->Count("glDrawElementsInstanced"), 1);
    // 2 triangles x 3 instances make 6, and 4 vertices x 3 make 12.
    EXPECT_EQ(device->GetFrameStats().GetDraw().triangles, 6);
    EXPECT_EQ(device->GetFrameStats().GetDraw().vertices, 12);

    ClearTarget(0, 0, 0, 1);
    // The statistics add up over draws, so they start again from 0 before the second count.
    device->GetFrameStats().ResetFrame();
    recorder->Clear();
    // Count 0 is treated as 1 for the picture and the statistics alike: 2 triangles and 4
    // vertices, not 0.
    Draw(indices, vertices, {DrawIndexedRange(0, 6, 0, 4, 0)});
    EXPECT_EQ(Strip(), (std::vector<DrawRgba>{kDrawGreen, kDrawGreen, kDrawBlack, kDrawBlack, kDrawBlack,
                                              kDrawBlack, kDrawBlack, kDrawBlack}));
    EXPECT_TRUE(MatchesGolden("DrawInstanceCountZero"));
    EXPECT_EQ(recorder->Count("glDrawElementsInstanced"), 0);
    EXPECT_EQ(recorder->Count("glDrawElements"), 1);
    EXPECT_EQ(device->GetFrameStats().GetDraw().calls, 1);
    EXPECT_EQ(device->GetFrameStats().GetDraw().triangles, 2);
    EXPECT_EQ(device->GetFrameStats().GetDraw().vertices, 4);
}

namespace
{
// Element 12 begins the fourth column of a column-major matrix, so the result moves points along
// x.
Matrix4x4f DrawTranslation(float x)
{
    Matrix4x4f m;
    m.SetIdentity();
    m.m_Data[12] = x;
    return m;
}
} // namespace

// The world matrix goes out before the draw that follows a change; the view-projection when the view
// changed; an unchanged frame sends neither again.
TEST_F(DrawOnMesa, BuiltinMatricesSetThroughTheDevice)
{
    UseColorProgram();
    std::vector<DrawVertex> quad;
    DrawAddQuad(quad, -1, -0.5f, kDrawBlue);
    BufferGLES* vertices = Vertices(quad);
    BufferGLES* indices = MakeBuffer(true, kDrawQuadIndices, sizeof(kDrawQuadIndices));

    // Set after the program took its values, so the draw itself has to send the new matrix.
    device->SetWorldMatrix(DrawTranslation(1.0f));
    Draw(indices, vertices, {DrawIndexedRange(0, 6, 0, 4)});
    // The quad from -1 to -0.5 moves by 1 to the range 0 to 0.5, which is columns 4 and 5.
    EXPECT_EQ(Strip(), (std::vector<DrawRgba>{kDrawBlack, kDrawBlack, kDrawBlack, kDrawBlack, kDrawBlue,
                                              kDrawBlue, kDrawBlack, kDrawBlack}));

    ClearTarget(0, 0, 0, 1);
    // View and world shifts add up: 0.5 + 1 takes the quad to the range 0.5 to 1, the last two
    // columns.
    device->SetViewMatrix(DrawTranslation(0.5f));
    device->SetWorldMatrix(DrawTranslation(1.0f));
    Record();
    Draw(indices, vertices, {DrawIndexedRange(0, 6, 0, 4)});
    EXPECT_EQ(Strip(), (std::vector<DrawRgba>{kDrawBlack, kDrawBlack, kDrawBlack, kDrawBlack, kDrawBlack,
                                              kDrawBlack, kDrawBlue, kDrawBlue}));
    EXPECT_TRUE(MatchesGolden("DrawBuiltinMatrices"));
    // The world matrix is the one the program already holds: only the view-projection goes out.
    EXPECT_EQ(recorder->Count("glUniformMatrix4fv"), 1);

    recorder->Clear();
    Draw(indices, vertices, {DrawIndexedRange(0, 6, 0, 4)});
    EXPECT_EQ(recorder->Count("glUniformMatrix4fv"), 0);

    // After the program is set again, a draw with the world matrix it already holds sends none; a new
    // one goes out once.
    UseColorProgram();
    // Setting the program sends its values, matrices included; these calls are dropped so that
    // only the draws count.
    recorder->Clear();
    device->SetWorldMatrix(DrawTranslation(1.0f));
    Draw(indices, vertices, {DrawIndexedRange(0, 6, 0, 4)});
    EXPECT_EQ(recorder->Count("glUniformMatrix4fv"), 0);
    // Unlike the 1.0 above, 0.5 differs from what the program holds, so one upload follows.
    device->SetWorldMatrix(DrawTranslation(0.5f));
    Draw(indices, vertices, {DrawIndexedRange(0, 6, 0, 4)});
    EXPECT_EQ(recorder->Count("glUniformMatrix4fv"), 1);
}

namespace
{
// Uses no matrices: positions pass straight through as clip coordinates, and the texture
// coordinates arrive as channel 3.
const char kDrawTexturedPass[] = "#version 300 es\n"
                                 "#ifdef VERTEX\n"
                                 "in vec4 in_POSITION0;\n"
                                 "in vec2 in_TEXCOORD0;\n"
                                 "out vec2 v_UV;\n"
                                 "void main() { gl_Position = in_POSITION0; v_UV = in_TEXCOORD0; }\n"
                                 "#endif\n"
                                 "#ifdef FRAGMENT\n"
                                 "uniform sampler2D _MainTex;\n"
                                 "in vec2 v_UV;\n"
                                 "out vec4 fragColor;\n"
                                 "void main() { fragColor = texture(_MainTex, v_UV); }\n"
                                 "#endif\n";
} // namespace

// A quad sampling a 2 x 2 texture on the unit reflection gave its sampler shows each texel in its
// quarter.
TEST_F(DrawOnMesa, TexturedQuadShowsEachTexelInItsQuarter)
{
    // Kept in a local and not in m_Color, so the draw below passes this program's channel mask
    // itself.
    const Program textured = MakeProgram(kDrawTexturedPass);
    ASSERT_TRUE(textured.program->IsSupported());
    // Must hold before element 0 is read on the next line.
    ASSERT_EQ(textured.Parameters()->GetTextureParams().size(), 1u);
    const int unit = textured.Parameters()->GetTextureParams()[0].index;
    UseWithBuiltins(textured);

    // GL takes the first row as the bottom one: red and green below, blue and white above.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    CallLayerGLES& layer = device->GetCallLayer();
    EntryPointsGLES& gl = layer.GL();
    GLuint texture = 0;
    gl.glGenTextures(1, &texture);
    // The texture has to be bound before the upload and the parameters, which act on the current
    // binding. The unit is the one the sampler reads from.
    layer.BindTexture(unit, texture, GL_TEXTURE_2D);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // The default minifying filter wants mipmaps, and a texture with only level 0 would then be
    // incomplete and not sample its texels.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // Nearest sampling keeps each quarter one pure colour; a linear filter would blend neighbours
    // across it.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // Five floats per vertex, x, y, z, u, v, which makes the stride 20 bytes and puts the texture
    // coordinates at byte 12.
    const float vertices[20] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, 1, 1, 0, 1, 1, -1, 1, 0, 0, 1};
    VertexChannelsInfo layout = {};
    layout.channels[0] = ChannelInfo{0, 0, 0, 3};
    layout.channels[3] = ChannelInfo{0, 12, 0, 2};
    const VertexStreamSource streams[1] = {{MakeBuffer(false, vertices, sizeof(vertices)), 20}};
    const DrawBuffersRange range = DrawIndexedRange(0, 6, 0, 4);
    device->DrawBuffers(MakeBuffer(true, kDrawQuadIndices, sizeof(kDrawQuadIndices)), streams, 1, &range, 1,
                        device->GetVertexDeclaration(layout),
                        static_cast<uint32_t>(textured.output->vertexChannelMask));

    // Row 16 lies in the lower half, so it shows the first texel row.
    EXPECT_EQ(Pixel(16, 16), kDrawRed);
    EXPECT_EQ(Pixel(48, 16), kDrawGreen);
    EXPECT_EQ(Pixel(16, 48), kDrawBlue);
    EXPECT_EQ(Pixel(48, 48), (DrawRgba{255, 255, 255, 255}));
    EXPECT_TRUE(MatchesGolden("DrawTexturedQuad"));
    // The texture came from a direct GL call, so the test deletes it itself.
    gl.glDeleteTextures(1, &texture);
}

// Per range one draw call, primitives by topology times instances (0 counting as 1), vertices times
// instances; one batch per call.
TEST_F(DrawOnMesa, StatisticsFollowTheTopologyTable)
{
    UseColorProgram();
    // Every vertex sits at the same point, so the triangles have no area. Only the counting
    // matters here.
    std::vector<DrawVertex> many(16, DrawVertex{0, 0, 0, 0, 0, 0, 1});
    BufferGLES* vertices = Vertices(many);
    const uint16_t zeros[16] = {};
    BufferGLES* indices = MakeBuffer(true, zeros, sizeof(zeros));
    // Leftover indices make no primitive: 7 as triangles give 2, and 5 as lines give 2, doubled to
    // 4 by two instances. A strip of 5 gives 3 triangles, and one of a single index gives 0, not a
    // negative number. Quads count as two triangles each, so 9 indices are 2 quads and 4
    // triangles. The line strip of 4 with instance count 0 gives 3, as if drawn once.
    const struct
    {
        GfxPrimitiveType topology;
        uint32_t indexCount;
        uint32_t instances;
        int primitives;
    } table[] = {
        {kPrimitiveTriangles, 7, 1, 2},     {kPrimitiveTriangleStrip, 5, 1, 3}, {kPrimitiveQuads, 9, 1, 4},
        {kPrimitiveLines, 5, 2, 4},         {kPrimitiveLineStrip, 4, 0, 3},     {kPrimitivePoints, 3, 1, 3},
        {kPrimitiveTriangleStrip, 1, 1, 0},
    };
    std::vector<DrawBuffersRange> ranges;
    int primitives = 0;
    int vertexTotal = 0;
    for (const auto& row : table)
    {
        ranges.push_back(DrawIndexedRange(0, row.indexCount, 0, 10, row.instances, row.topology));
        primitives += row.primitives;
        // Seven rows of 10 vertices, one of them with two instances, add up to 80.
        vertexTotal += 10 * (row.instances == 0 ? 1 : static_cast<int>(row.instances));
    }
    device->GetFrameStats().ResetFrame();
    // All the rows go into one DrawBuffers call, which is why seven draw calls make one batch.
    Draw(indices, vertices, ranges);
    const GfxDeviceStats::DrawStats& stats = device->GetFrameStats().GetDraw();
    EXPECT_EQ(stats.calls, 7);
    EXPECT_EQ(stats.batches, 1);
    // This counter takes lines and points as well as triangles; the rows add up to 2 + 3 + 4 + 4 +
    // 3 + 3 + 0 = 19.
    EXPECT_EQ(stats.triangles, primitives);
    EXPECT_EQ(stats.vertices, vertexTotal);

    // Non-indexed ranges count their vertex count.
    device->GetFrameStats().ResetFrame();
    DrawBuffersRange arrays;
    // 7 vertices make two whole triangles, and the last vertex is left over.
    arrays.vertexCount = 7;
    arrays.instanceCount = 1;
    Draw(nullptr, vertices, {arrays});
    EXPECT_EQ(device->GetFrameStats().GetDraw().triangles, 2);
}

namespace
{
// The corner comes from the vertex id alone: 0 gives (-1, -1), 1 gives (3, -1) and 2 gives (-1,
// 3). This one oversized triangle covers the whole target without a vertex buffer.
const char kDrawFullScreenPass[] =
    "#version 300 es\n"
    "#ifdef VERTEX\n"
    "void main() {\n"
    "  vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));\n"
    "  gl_Position = vec4(corner, 0.0, 1.0);\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n"
    "#endif\n";
} // namespace

// Geometry-less draws: vertices from their ids, indexed ones from a start index, nothing without an
// index buffer, a declaration or a known argument buffer.
TEST_F(DrawOnMesa, NullGeometryDraws)
{
    const Program fullScreen = MakeProgram(kDrawFullScreenPass);
    ASSERT_TRUE(fullScreen.program->IsSupported());
    UseWithBuiltins(fullScreen);
    Record();
    device->DrawNullGeometry(kPrimitiveTriangles, 3, 1);
    // Two points near opposite corners are enough to show that the triangle reaches across the
    // target.
    EXPECT_EQ(Pixel(8, 8), kDrawGreen);
    EXPECT_EQ(Pixel(60, 60), kDrawGreen);
    EXPECT_EQ(recorder->Arguments("glDrawArrays"), (std::vector<std::vector<double>>{{GL_TRIANGLES, 0, 3}}));
    // One instance goes out as the plain call above; only a higher count takes the instanced one.
    device->DrawNullGeometry(kPrimitiveTriangles, 3, 2);
    EXPECT_EQ(recorder->Count("glDrawArraysInstanced"), 1);

    // The two leading 7s are skipped by start index 2; the three after them are the ids that the
    // shader turns into the full-screen triangle.
    const uint16_t indices[5] = {7, 7, 0, 1, 2};
    recorder->Clear();
    device->DrawIndexedNullGeometry(kPrimitiveTriangles, MakeBuffer(true, indices, sizeof(indices)), 3, 1, 2);
    const std::vector<std::vector<double>> elements = recorder->Arguments("glDrawElements");
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0][0], GL_TRIANGLES);
    EXPECT_EQ(elements[0][1], 3.0);
    // The start index arrives as a byte offset: 2 indices x 2 bytes = 4.
    EXPECT_EQ(elements[0][3], 4.0);

    recorder->Clear();
    // From here on each call lacks something it needs, first the index buffer. The 5 in the
    // indirect calls names an argument buffer that this test never created.
    device->DrawIndexedNullGeometry(kPrimitiveTriangles, nullptr, 3, 1, 0);
    device->DrawNullGeometryIndirect(kPrimitiveTriangles, 5, 0);
    device->DrawIndexedNullGeometryIndirect(kPrimitiveTriangles, MakeBuffer(true, indices, sizeof(indices)),
                                            5, 0);
    const VertexStreamSource streams[1] = {};
    const DrawBuffersRange range = DrawIndexedRange(0, 3, 0, 3);
    // Here the vertex declaration is null; the indirect call after it has one but names the
    // unknown argument buffer.
    device->DrawBuffers(nullptr, streams, 1, &range, 1, nullptr, 0);
    device->DrawBuffersIndirect(nullptr, streams, 1, device->GetVertexDeclaration(DrawColorLayout()),
                                kPrimitiveTriangles, 5, 0);
    // The prefix covers every kind of draw call, and other calls are allowed. A failure prints the
    // name of the call that got out.
    for (const std::string& call : recorder->Calls())
        EXPECT_EQ(call.find("glDraw"), std::string::npos) << call;
}

namespace
{
// The two vectors come from a property sheet and are not built-ins, so the repeated draw below
// also covers ordinary uniforms.
const char kDrawTintedPass[] =
    "#version 300 es\n"
    "#ifdef VERTEX\n"
    "in vec4 in_POSITION0;\n"
    "uniform mat4 plimo_ObjectToWorld;\n"
    "uniform mat4 plimo_MatrixVP;\n"
    "uniform vec4 _Offset;\n"
    "void main() { gl_Position = plimo_MatrixVP * (plimo_ObjectToWorld * in_POSITION0) + _Offset; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform vec4 _Tint;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = _Tint; }\n"
    "#endif\n";
} // namespace

// A draw repeated with the same program, values, world matrix, buffers and layout issues only its draw
// calls and the values buffer's matrix: the program, bindings, attributes and other uniforms are in place.
TEST_F(DrawOnMesa, RepeatedDrawIssuesOnlyItsDraws)
{
    const Program tinted = MakeProgram(kDrawTintedPass);
    ASSERT_TRUE(tinted.program->IsSupported());
    ShaderPropertySheet sheet;
    const float tint[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const float offset[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    sheet.SetVector(FastPropertyName::IDFromString("_Tint"), tint);
    sheet.SetVector(FastPropertyName::IDFromString("_Offset"), offset);
    // The values are prepared once and the same buffer serves both draws, so the second use brings
    // nothing new.
    m_Values.clear_dealloc();
    tinted.Parameters()->PrepareValues(GetBuiltinShaderValues(*device), &sheet, nullptr, m_Values, 0, nullptr,
                                       nullptr);
    std::vector<DrawVertex> quads;
    DrawAddQuad(quads, -1, -0.5f, kDrawGreen);
    DrawAddQuad(quads, 0.5f, 1, kDrawGreen);
    BufferGLES* vertices = Vertices(quads);
    BufferGLES* indices = MakeBuffer(true, kDrawQuadIndices, sizeof(kDrawQuadIndices));
    // The shader reads only positions, so the colour channel is left out while the stride stays
    // that of a full DrawVertex.
    VertexChannelsInfo positions = {};
    positions.channels[0] = ChannelInfo{0, 0, 0, 3};
    const VertexStreamSource streams[1] = {{vertices, sizeof(DrawVertex)}};
    const DrawBuffersRange ranges[2] = {DrawIndexedRange(0, 6, 0, 4), DrawIndexedRange(0, 6, 4, 4)};
    const Matrix4x4f world = DrawTranslation(0.0f);
    // Goes through the whole sequence each time, program, world matrix and draw, so that any
    // saving has to come from the device and not from the test skipping a step.
    auto draw = [&]
    {
        Use(tinted, m_Values.data());
        device->SetWorldMatrix(world);
        device->DrawBuffers(indices, streams, 1, ranges, 2, device->GetVertexDeclaration(positions),
                            tinted.output->vertexChannelMask);
    };
    // The first run puts everything in place and is not recorded; only the second one is measured.
    draw();
    Record();
    draw();
    const std::vector<std::string> calls = recorder->Calls();
    // Joined into one line for the failure message.
    std::string issued;
    for (const std::string& call : calls)
        issued += call + " ";
    // The view-projection matrix of the values buffer goes out again: matrices bypass the value cache.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"glUniformMatrix4fv", "glDrawElements", "glDrawElementsBaseVertex"}))
        << issued;
    EXPECT_EQ(Strip(), (std::vector<DrawRgba>{kDrawGreen, kDrawGreen, kDrawBlack, kDrawBlack, kDrawBlack,
                                              kDrawBlack, kDrawGreen, kDrawGreen}));
}

namespace
{
// A suite of its own, so that only the tests written for it run at the extension-pack context
// level.
class DrawWithExtensionPackOnMesa : public DrawOnMesa
{
};
INSTANTIATE_TEST_SUITE_P(ExtensionPack, DrawWithExtensionPackOnMesa, testing::Values(kContextLevelES31AEP));

// The geometry stage hands each triangle on unchanged, with the colour renamed from v_Color to
// g_Color on the way. Its triangles input layout is what the topology of a draw is checked
// against.
const char kDrawGeometryPass[] =
    "#version 310 es\n"
    "#ifdef VERTEX\nin vec4 in_POSITION0;\nin vec4 in_COLOR0;\nout vec4 v_Color;\n"
    "void main(){ gl_Position = in_POSITION0; v_Color = in_COLOR0; }\n#endif\n"
    "#ifdef GEOMETRY\n#extension GL_EXT_geometry_shader : require\n"
    "layout(triangles) in;\nlayout(triangle_strip, max_vertices = 3) out;\n"
    "in vec4 v_Color[];\nout vec4 g_Color;\n"
    "void main(){ for (int i = 0; i < 3; ++i) { gl_Position = gl_in[i].gl_Position; "
    "g_Color = v_Color[i]; EmitVertex(); } EndPrimitive(); }\n#endif\n"
    "#ifdef FRAGMENT\nin vec4 g_Color;\nout vec4 c;\nvoid main(){ c = g_Color; }\n#endif\n";
} // namespace

// Lines into a program whose geometry stage takes triangles: the message once, and the draws still go out.
TEST_P(DrawWithExtensionPackOnMesa, TopologyMismatchIsLoggedOnceAndStillDraws)
{
    if ((GetGraphicsCaps().shaderCapsFlags & kShaderCapsGeometry) == 0)
        GTEST_SKIP() << "Mesa reports no geometry shaders here";
    // Stored in m_Color so that Draw passes this program's channel mask.
    m_Color = MakeProgram(kDrawGeometryPass);
    ASSERT_TRUE(m_Color.program->IsSupported());
    UseWithBuiltins(m_Color);
    std::vector<DrawVertex> quad;
    DrawAddQuad(quad, -1, 0, kDrawRed);
    BufferGLES* vertices = Vertices(quad);
    BufferGLES* indices = MakeBuffer(true, kDrawQuadIndices, sizeof(kDrawQuadIndices));

    // Messages already logged once are remembered across tests; without emptying the set, an
    // earlier one could keep this message from appearing.
    ClearLogMessageOnceSet();
    LogCapture log;
    Record();
    // Triangles match the geometry stage, so this draw has to leave the log empty before the
    // mismatching ones begin.
    Draw(indices, vertices, {DrawIndexedRange(0, 6, 0, 4)});
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(Pixel(16, 32), kDrawRed);
    // Two mismatching ranges in one call, then a third in a call of its own: the message must not
    // repeat within a call or across calls.
    Draw(
        indices, vertices,
        {DrawIndexedRange(0, 6, 0, 4, 1, kPrimitiveLines), DrawIndexedRange(0, 4, 0, 4, 1, kPrimitiveLines)});
    Draw(indices, vertices, {DrawIndexedRange(0, 6, 0, 4, 1, kPrimitiveLines)});
    EXPECT_EQ(
        log.Count(
            "The given primitive topology does not match with the topology expected by the geometry shader"),
        1);
    // One matching draw, two ranges and one more make 4, so no mismatching draw was held back.
    EXPECT_EQ(recorder->Count("glDrawElements"), 4);
    // GL rejects a draw whose mode does not fit the geometry stage and records an error, which is
    // cleared here so it does not outlive the test. glGetError hands out one error at a time,
    // hence the loop.
    while (device->GetCallLayer().GL().glGetError() != GL_NO_ERROR)
    {
    }
}

namespace
{
// All levels are 1, so each patch of three points comes out as one triangle with the same corners.
// The fragment colour is a constant blue, whatever the vertices hold.
const char kDrawTessellationPass[] =
    "#version 310 es\n"
    "#ifdef VERTEX\nin vec4 in_POSITION0;\nvoid main(){ gl_Position = in_POSITION0; }\n#endif\n"
    "#ifdef HULL\n#extension GL_EXT_tessellation_shader : require\nlayout(vertices = 3) out;\n"
    "void main(){ gl_out[gl_InvocationID].gl_Position = gl_in[gl_InvocationID].gl_Position;\n"
    "  gl_TessLevelInner[0] = 1.0; gl_TessLevelOuter[0] = 1.0; gl_TessLevelOuter[1] = 1.0;\n"
    "  gl_TessLevelOuter[2] = 1.0; }\n#endif\n"
    "#ifdef DOMAIN\n#extension GL_EXT_tessellation_shader : require\nlayout(triangles) in;\n"
    "void main(){ gl_Position = gl_TessCoord.x * gl_in[0].gl_Position + gl_TessCoord.y * "
    "gl_in[1].gl_Position\n"
    "  + gl_TessCoord.z * gl_in[2].gl_Position; }\n#endif\n"
    "#ifdef FRAGMENT\nout vec4 c;\nvoid main(){ c = vec4(0.0, 0.0, 1.0, 1.0); }\n#endif\n";
} // namespace

// Hull and domain stages where the capabilities grant them: the patch size comes from the hull stage
// and every draw goes out as patches of it.
TEST_P(DrawWithExtensionPackOnMesa, TessellatedProgramsDrawPatches)
{
    // The capability may consist of several bits, so it is compared as a whole: having just some
    // of them also skips the test.
    if ((GetGraphicsCaps().shaderCapsFlags & kShaderCapsTessellation) != kShaderCapsTessellation)
        GTEST_SKIP() << "Mesa reports no tessellation here";
    m_Color = MakeProgram(kDrawTessellationPass);
    ASSERT_TRUE(m_Color.program->IsSupported());
    EXPECT_TRUE(m_Color.program->IsStagePresent(kProgramStageHullGLES));
    EXPECT_TRUE(m_Color.program->IsStagePresent(kProgramStageDomainGLES));
    // The 3 comes from layout(vertices = 3) in the hull stage.
    EXPECT_EQ(m_Color.program->m_PatchVertices, 3);
    UseWithBuiltins(m_Color);
    std::vector<DrawVertex> quad;
    DrawAddQuad(quad, -1, 0, kDrawRed);
    Record();
    Draw(MakeBuffer(true, kDrawQuadIndices, sizeof(kDrawQuadIndices)), Vertices(quad),
         {DrawIndexedRange(0, 6, 0, 4)});
    const std::vector<std::vector<double>> draws = recorder->Arguments("glDrawElements");
    ASSERT_EQ(draws.size(), 1u);
    // The range asks for triangles, but with a hull stage present the mode becomes patches; the 6
    // indices form two patches of 3.
    EXPECT_EQ(draws[0][0], GL_PATCHES);
    // The vertices are red, so blue proves that the pixel came through this program.
    EXPECT_EQ(Pixel(16, 32), kDrawBlue);
    EXPECT_EQ(Pixel(48, 32), kDrawBlack);
}
