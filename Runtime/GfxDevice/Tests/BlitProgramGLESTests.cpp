/*
 * Tests the program that draws a texture into the current framebuffer, first as generated shader
 * text and then by drawing on a real context and reading pixels back. The text tests need no
 * context and look for key lines by context level, alpha mode and sRGB flag. The drawing tests
 * share one fixture, which makes a back buffer and a source texture, builds the program, draws,
 * and binds the back buffer for reading before pixels are fetched. Results are compared with
 * golden images and also with values computed from the source texels.
 */
#include "Runtime/GfxDevice/Testing/GLESPixelsFixture.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/ShaderObjectsGLES.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
const TextureID kBlitSourceId = 7101;

// 64 × 64: red across, green up, blue fixed, alpha along the diagonal.
std::vector<uint8_t> BlitGradient(int size)
{
    std::vector<uint8_t> texels(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            uint8_t* texel = &texels[(static_cast<size_t>(y) * size + x) * 4];
            // Integer scaling reaches both ends of the byte range: for size 64, x = 0 gives 0, x =
            // 1 gives 4 and x = 63 gives 255. The size must be at least 2, or the divisor is zero.
            texel[0] = static_cast<uint8_t>(x * 255 / (size - 1));
            texel[1] = static_cast<uint8_t>(y * 255 / (size - 1));
            texel[2] = 64;
            texel[3] = static_cast<uint8_t>((x + y) * 255 / (2 * size - 2));
        }
    }
    return texels;
}

class BlitProgramOnMesa : public GLESPixelsFixture
{
protected:
    void TearDown() override
    {
        // The blit's GL objects are released through the layer, so this comes before the base
        // class tears down. Without a device there is nothing to release them through.
        if (device != nullptr)
            ReleaseBlitProgram(Layer(), blit);
        GLESPixelsFixture::TearDown();
    }

    // The texture blitted over the whole 64 × 64 back buffer, read back top-down.
    std::vector<uint8_t> BlitGradientFull(BlitAlphaModeGLES alpha, bool sRGB)
    {
        MakeBackBuffer(64, 64);
        const std::vector<uint8_t> texels = BlitGradient(64);
        MakeTexture2D(kBlitSourceId, 64, 64, texels.data());
        EXPECT_TRUE(InitBlitProgram(*device, blit, alpha, sRGB));
        DrawBlitFull(blit, *device, kBlitSourceId);
        // ReadCurrentPixels takes no framebuffer argument, so the read binding has to point at the
        // back buffer first.
        Layer().BindFramebuffer(kFramebufferRead, backBuffer);
        std::vector<uint8_t> pixels = ReadCurrentPixels(0, 0, 64, 64);
        // GL returns the bottom row first; after the flip, row 0 of the result is the top of the
        // picture.
        FlipRows(pixels.data(), 64, 64);
        return pixels;
    }

    // Filled by InitBlitProgram and kept for the length of one test, so a test can initialise,
    // draw and release it several times.
    BlitProgramGLES blit;
};

// The reference for the shader's curve, on bytes: a straight segment near black, then a power of
// about 1/2.4. Only byte 0 falls on the straight part, as 1 / 255 = 0.0039 is already above
// 0.00313; byte 1 becomes 13 and byte 64 becomes 137.
uint8_t ToSRGB(uint8_t linear)
{
    const double c = linear / 255.0;
    const double s = c < 0.00313 ? c * 12.92 : std::pow(c, 0.41666) * 1.055 - 0.055;
    return static_cast<uint8_t>(std::lround(s * 255.0));
}
} // namespace

TEST(BlitProgramSources, VersionLineAndOutputFollowTheLevel)
{
    struct Case
    {
        GLContextLevel level;
        const char* vertexStart;
        const char* output;
    };
    const Case cases[] = {
        {kContextLevelES20, "\n#define ATTRIBUTE_IN attribute\n", "#define FRAG_COLOR gl_FragColor\n"},
        {kContextLevelES30, "#version 300 es\n#define ATTRIBUTE_IN in\n", "#define FRAG_COLOR fragColor\n"},
        {kContextLevelES31AEP, "#version 300 es\n", "#define DECLARE_FRAG_COLOR out vec4 fragColor\n"},
        {kContextLevelGL40, "#version 150\n", "#define FRAG_COLOR fragColor\n"},
    };
    for (const Case& c : cases)
    {
        core::string vertex;
        core::string fragment;
        MakeBlitShaderSources(c.level, kBlitAlphaKeep, false, vertex, fragment);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. It matters for the version line, which GLSL requires ahead of everything
        // but white space and comments; the ES 2.0 text starts with a line break and has no such
        // line.
        EXPECT_EQ(std::string(vertex.c_str()).rfind(c.vertexStart, 0), 0u) << c.level;
        EXPECT_NE(std::string(fragment.c_str()).find(c.output), std::string::npos) << c.level;
    }

    // The colour expression by sRGB flag and alpha mode.
    const struct
    {
        bool sRGB;
        BlitAlphaModeGLES alpha;
        const char* expression;
    } colors[] = {
        {false, kBlitAlphaOpaque, "FRAG_COLOR = vec4(c.rgb, 1.0);"},
        {false, kBlitAlphaKeep, "FRAG_COLOR = c;"},
        {true, kBlitAlphaOpaque, "FRAG_COLOR = vec4(LinearToSRGB(c.rgb), 1.0);"},
        {true, kBlitAlphaKeep, "FRAG_COLOR = vec4(LinearToSRGB(c.rgb), c.a);"},
    };
    for (const auto& c : colors)
    {
        core::string vertex;
        core::string fragment;
        MakeBlitShaderSources(kContextLevelES30, c.alpha, c.sRGB, vertex, fragment);
        const std::string text = fragment.c_str();
        EXPECT_NE(text.find(c.expression), std::string::npos) << c.expression;
        // The conversion function must be present exactly when the flag is set, so the variants
        // without it carry no unused code.
        EXPECT_EQ(text.find("vec3 LinearToSRGB(vec3 c)") != std::string::npos, c.sRGB);
    }
}

// The program's own path reads no status: every OpenGL ES variant is checked here.
TEST_F(BlitProgramOnMesa, EveryVariantCompilesAndLinks)
{
    for (GLContextLevel level : {kContextLevelES20, kContextLevelES30})
    {
        for (BlitAlphaModeGLES alpha : {kBlitAlphaOpaque, kBlitAlphaKeep})
        {
            for (bool sRGB : {false, true})
            {
                SCOPED_TRACE(testing::Message()
                             << "level " << level << " alpha " << alpha << " sRGB " << sRGB);
                core::string vertexSource;
                core::string fragmentSource;
                MakeBlitShaderSources(level, alpha, sRGB, vertexSource, fragmentSource);
                uint32_t vertex = CreateShader(Layer(), 0, vertexSource.c_str());
                uint32_t fragment = CreateShader(Layer(), 4, fragmentSource.c_str());
                EXPECT_TRUE(CheckShaderCompiled(Layer(), vertex));
                EXPECT_TRUE(CheckShaderCompiled(Layer(), fragment));
                uint32_t program = CreateProgramWithShaders(Layer(), vertex, 0, 0, 0, fragment);
                // An attribute location takes effect at the next link, so it has to be set before
                // LinkProgram.
                GL().glBindAttribLocation(program, 0, "vertex");
                LinkProgram(Layer(), program);
                EXPECT_TRUE(CheckProgramLinked(Layer(), program));
                DeleteShader(Layer(), vertex);
                DeleteShader(Layer(), fragment);
                DeleteProgram(Layer(), program);
            }
        }
    }
}

TEST_F(BlitProgramOnMesa, KeptAlphaMatchesTheGoldenImage)
{
    const std::vector<uint8_t> image = BlitGradientFull(kBlitAlphaKeep, false);
    EXPECT_TRUE(MatchesGoldenImage("BlitAlphaKept", image.data(), 64, 64));
    // Rows come out top-down: the top row is the texture's last.
    const std::vector<uint8_t> texels = BlitGradient(64);
    // Source and target are both 64 × 64, so each pixel centre falls on a texel centre and the
    // bytes can be compared exactly, with no tolerance.
    EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 64 * 4),
              std::vector<uint8_t>(texels.end() - 64 * 4, texels.end()));
}

TEST_F(BlitProgramOnMesa, ForcedOpaqueAlphaMatchesTheGoldenImage)
{
    const std::vector<uint8_t> image = BlitGradientFull(kBlitAlphaOpaque, false);
    EXPECT_TRUE(MatchesGoldenImage("BlitAlphaOpaque", image.data(), 64, 64));
    // Starts at the first alpha byte and steps one pixel at a time; the message gives the pixel's
    // index. The assertion ends the test at the first wrong pixel instead of reporting up to 4096
    // of them.
    for (size_t i = 3; i < image.size(); i += 4)
        ASSERT_EQ(image[i], 255) << i / 4;
}

TEST_F(BlitProgramOnMesa, LinearToSRGBMatchesTheGoldenImageAndTheCurve)
{
    const std::vector<uint8_t> image = BlitGradientFull(kBlitAlphaKeep, true);
    EXPECT_TRUE(MatchesGoldenImage("BlitLinearToSRGB", image.data(), 64, 64));
    const std::vector<uint8_t> texels = BlitGradient(64);
    // Known points of the curve, within the comparison's tolerance: linear 0 stays 0, 1 stays 255, a mid grey
    // brightens, and alpha is left linear.
    for (int x : {0, 1, 16, 32, 63})
    {
        // The image is top-down and the texels are bottom-up, so image row 0 is compared with
        // texel row 63. Alpha there runs from 127 at x = 0 to 255 at x = 63, which would show a
        // curve applied to it by mistake.
        const uint8_t* texel = &texels[(static_cast<size_t>(63) * 64 + x) * 4];
        const uint8_t* pixel = &image[static_cast<size_t>(x) * 4];
        EXPECT_NEAR(pixel[0], ToSRGB(texel[0]), 2) << x;
        EXPECT_NEAR(pixel[2], ToSRGB(64), 2);
        EXPECT_NEAR(pixel[3], texel[3], 1);
    }
    // Checks the reference function itself against a known value, so that the comparisons above do
    // not rest on it alone.
    EXPECT_NEAR(ToSRGB(128), 188, 1);
}

// Built first to force opaque alpha, the instance keeps doing so when asked again to keep it.
TEST_F(BlitProgramOnMesa, FirstInitialisationsModesStay)
{
    MakeBackBuffer(4, 4);
    const std::vector<uint8_t> texels(4 * 4 * 4, 100);
    MakeTexture2D(kBlitSourceId, 4, 4, texels.data());
    ASSERT_TRUE(InitBlitProgram(*device, blit, kBlitAlphaOpaque, false));
    const uint32_t program = blit.program;
    ASSERT_TRUE(InitBlitProgram(*device, blit, kBlitAlphaKeep, false));
    // The second call succeeds but keeps the existing program. The pixel confirms it: the texel's
    // alpha is 100, yet 255 is read.
    EXPECT_EQ(blit.program, program);
    DrawBlitFull(blit, *device, kBlitSourceId);
    Layer().BindFramebuffer(kFramebufferRead, backBuffer);
    EXPECT_EQ(ReadCurrentPixels(1, 1, 1, 1), (std::vector<uint8_t>{100, 100, 100, 255}));

    // Released, every name is 0 and the next initialisation builds anew.
    ReleaseBlitProgram(Layer(), blit);
    EXPECT_EQ(blit.program, 0u);
    EXPECT_EQ(blit.vertexBuffer, 0u);
    EXPECT_EQ(blit.indexBuffer, 0u);
    ASSERT_TRUE(InitBlitProgram(*device, blit, kBlitAlphaKeep, false));
    DrawBlitFull(blit, *device, kBlitSourceId);
    // Rebuilt after the release, the program follows the new mode and alpha 100 comes through. The
    // read relies on the read binding made before the first one.
    EXPECT_EQ(ReadCurrentPixels(1, 1, 1, 1), (std::vector<uint8_t>{100, 100, 100, 100}));
}

TEST_F(BlitProgramOnMesa, RegionBlitScalesCoordinatesAndRestoresViewportAndScissor)
{
    MakeBackBuffer(128, 128);
    std::vector<uint8_t> texels(128 * 128 * 4);
    for (size_t i = 0; i < texels.size(); i += 4)
    {
        // Red holds the column and green the row, so a pixel read back tells which texel it came
        // from. Both stay below 128 and fit a byte without scaling.
        texels[i] = static_cast<uint8_t>((i / 4) % 128);
        texels[i + 1] = static_cast<uint8_t>((i / 4) / 128);
        texels[i + 3] = 255;
    }
    MakeTexture2D(kBlitSourceId, 128, 128, texels.data());
    ASSERT_TRUE(InitBlitProgram(*device, blit, kBlitAlphaKeep, false));
    const RectInt viewport = {0, 0, 128, 128};
    // This scissor covers x 1 to 3 and y 2 to 5, wholly outside the destination that starts at (8,
    // 8). If the blit left it on while drawing, no pixel would arrive.
    const RectInt scissor = {1, 2, 3, 4};
    device->SetViewport(viewport);
    device->SetScissorRect(scissor);

    DrawBlitRegion(blit, *device, 128, 128, kBlitSourceId, {16, 32, 64, 64}, {8, 8, 64, 64});

    // The device's recorded state and GL's own are both checked: if they differed, a later change
    // could be skipped as already made.
    EXPECT_EQ(device->GetViewport(), viewport);
    EXPECT_TRUE(device->IsScissorEnabled());
    EXPECT_EQ(device->GetScissorRect(), scissor);
    GLint glViewport[4] = {};
    GL().glGetIntegerv(GL_VIEWPORT, glViewport);
    EXPECT_EQ(std::vector<GLint>(glViewport, glViewport + 4), (std::vector<GLint>{0, 0, 128, 128}));
    GLint glScissor[4] = {};
    GL().glGetIntegerv(GL_SCISSOR_BOX, glScissor);
    EXPECT_EQ(std::vector<GLint>(glScissor, glScissor + 4), (std::vector<GLint>{1, 2, 3, 4}));

    // Offset (0.125, 0.25) and scale (0.5, 0.5): the destination's corners hold the source rectangle's
    // corner texels, and outside it nothing was drawn.
    Layer().BindFramebuffer(kFramebufferRead, backBuffer);
    // The destination starts at (8, 8) and the source at (16, 32). Pixel (71, 71) is 63 further on
    // in both directions, so it holds texel (16 + 63, 32 + 63) = (79, 95). Pixel (7, 7) lies just
    // outside the rectangle.
    EXPECT_EQ(ReadCurrentPixels(8, 8, 1, 1), (std::vector<uint8_t>{16, 32, 0, 255}));
    EXPECT_EQ(ReadCurrentPixels(71, 71, 1, 1), (std::vector<uint8_t>{79, 95, 0, 255}));
    EXPECT_EQ(ReadCurrentPixels(7, 7, 1, 1)[3], 0);
}
