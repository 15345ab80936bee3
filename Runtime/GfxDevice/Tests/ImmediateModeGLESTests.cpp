// Immediate-mode primitives drawn by the OpenGL ES device on Mesa through its dynamic VBO.
#include "Runtime/GfxDevice/GpuPrograms/BuiltinShaderValues.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Testing/DrawDeviceFixture.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
// Positions as given, vertex colours.
const char kImmediatePass[] = "#version 300 es\n"
                              "#ifdef VERTEX\n"
                              "in vec4 in_POSITION0;\n"
                              "in vec4 in_COLOR0;\n"
                              "out vec4 v_Color;\n"
                              "void main() { gl_Position = in_POSITION0; v_Color = in_COLOR0; }\n"
                              "#endif\n"
                              "#ifdef FRAGMENT\n"
                              "in vec4 v_Color;\n"
                              "out vec4 fragColor;\n"
                              "void main() { fragColor = v_Color; }\n"
                              "#endif\n";

typedef std::array<uint8_t, 4> Rgba;
const Rgba kBlack = {0, 0, 0, 255};
const Rgba kRed = {255, 0, 0, 255};
const Rgba kGreen = {0, 255, 0, 255};

class ImmediateModeOnMesa : public DrawDeviceFixture
{
protected:
    void SetUp() override
    {
        DrawDeviceFixture::SetUp();
        const GfxRasterState noCulling = {0, 0, 0.0f};
        device->SetRasterState(device->CreateRasterState(noCulling));
        ClearTarget(0, 0, 0, 1);
        m_Program = MakeProgram(kImmediatePass);
        ASSERT_TRUE(m_Program.program->IsSupported());
        Use(m_Program);
    }

    // The device binds attributes in the order of the channels asked for, so a primitive asks for the
    // program's own.
    int Channels() const { return int(m_Program.output->vertexChannelMask); }

    Program m_Program;
};

// Quads on the left half, two triangles on the right.
TEST_F(ImmediateModeOnMesa, QuadsAndTrianglesFillTheirHalves)
{
    device->ImmediateBegin(kPrimitiveQuads, Channels());
    device->ImmediateColor(1, 0, 0, 1);
    const float quad[4][2] = {{-1, -1}, {0, -1}, {0, 1}, {-1, 1}};
    for (const auto& corner : quad)
        device->ImmediateVertex(corner[0], corner[1], 0);
    device->ImmediateEnd();

    device->ImmediateBegin(kPrimitiveTriangles, Channels());
    device->ImmediateColor(0, 1, 0, 1);
    const float triangles[6][2] = {{0, -1}, {1, -1}, {1, 1}, {0, -1}, {1, 1}, {0, 1}};
    for (const auto& corner : triangles)
        device->ImmediateVertex(corner[0], corner[1], 0);
    device->ImmediateEnd();

    EXPECT_EQ(kRed, Pixel(8, 32));
    EXPECT_EQ(kRed, Pixel(28, 60));
    EXPECT_EQ(kGreen, Pixel(40, 4));
    EXPECT_EQ(kGreen, Pixel(60, 32));
}

// A band drawn as one strip of 1,000 vertices spans two chunks. The first chunk's 384 vertex pairs crowd
// into the left quarter and the rest into the right quarter, so the middle half is only covered by the
// segment that joins the chunks.
TEST_F(ImmediateModeOnMesa, AStripLongerThanAChunkStaysUnbroken)
{
    const int pairs = 500;
    device->ImmediateBegin(kPrimitiveTriangleStrip, Channels());
    device->ImmediateColor(0, 1, 0, 1);
    for (int i = 0; i < 2 * pairs; ++i)
    {
        const int pair = i / 2;
        const float x = pair < 384 ? -1.0f + 0.5f * float(pair) / 383.0f
                                   : 0.5f + 0.5f * float(pair - 384) / float(pairs - 1 - 384);
        device->ImmediateVertex(x, i % 2 == 0 ? -0.5f : 0.5f, 0);
    }
    device->ImmediateEnd();

    for (int x = 0; x < kSize; ++x)
    {
        SCOPED_TRACE(x);
        EXPECT_EQ(kGreen, Pixel(x, 32));
    }
    EXPECT_EQ(kBlack, Pixel(32, 4));
    EXPECT_EQ(kBlack, Pixel(32, 60));
}
} // namespace
