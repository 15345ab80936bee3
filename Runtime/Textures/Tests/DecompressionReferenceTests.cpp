/*
 * Decodes the same compressed blocks twice, once through OpenGL ES and once in software, and
 * compares the two RGBA images byte by byte. The blocks are random bytes for the ETC formats and
 * an encoded picture for ASTC. FetchOnMesa draws them one texel to one pixel with the program that
 * SetUp links, DecodeOurs calls the software decoder, and ExpectClose reports differences above
 * the tolerance its caller passes.
 */
#include "Runtime/GfxDevice/Testing/GLContextFixture.h"
#include "Runtime/Images/Decompression/TextureDecompression.h"
#include "Runtime/Images/Testing/ASTCEncoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// The software decoders against Mesa's: llvmpipe samples ETC1, ETC2, EAC alpha and ASTC LDR, so the same
// blocks fetched texel by texel and read back are the reference.

namespace
{
// Vertex IDs 0, 1 and 2 give (-1, -1), (3, -1) and (-1, 3): one triangle that covers the whole
// viewport and needs no vertex buffer.
const char* const kVertexShader =
    "#version 300 es\n"
    "void main() {\n"
    "    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID >> 1) * 4 - 1));\n"
    "    gl_Position = vec4(p, 0.0, 1.0);\n"
    "}\n";
// Fragment coordinates lie at pixel centres, 0.5, 1.5 and so on, so truncating them gives the
// texel index. texelFetch then reads that texel without filtering.
const char* const kFragmentShader =
    "#version 300 es\n"
    "precision highp float;\n"
    "uniform highp sampler2D image;\n"
    "out vec4 colour;\n"
    "void main() { colour = texelFetch(image, ivec2(gl_FragCoord.xy), 0); }\n";

class DecompressionReferenceTest : public GLContextFixture
{
protected:
    void SetUp() override
    {
        GLContextFixture::SetUp();
        EntryPointsGLES& gl = GL();
        m_Program = gl.glCreateProgram();
        for (auto [type, source] :
             {std::pair{GL_VERTEX_SHADER, kVertexShader}, std::pair{GL_FRAGMENT_SHADER, kFragmentShader}})
        {
            const GLuint shader = gl.glCreateShader(type);
            gl.glShaderSource(shader, 1, &source, nullptr);
            gl.glCompileShader(shader);
            GLint compiled = 0;
            gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
            // A failed ASSERT in SetUp makes gtest skip the test body, so nothing is drawn with a
            // broken program; TearDown still runs.
            ASSERT_TRUE(compiled);
            gl.glAttachShader(m_Program, shader);
            // An attached shader is only marked here; GL frees it together with the program.
            gl.glDeleteShader(shader);
        }
        gl.glLinkProgram(m_Program);
        GLint linked = 0;
        gl.glGetProgramiv(m_Program, GL_LINK_STATUS, &linked);
        ASSERT_TRUE(linked);
    }

    void TearDown() override
    {
        // Deleting the program needs the GL context, so it comes before the base class's
        // tear-down.
        GL().glDeleteProgram(m_Program);
        GLContextFixture::TearDown();
    }

    // Every texel of a compressed image as Mesa decodes it, RGBA8, first image row first.
    std::vector<uint8_t> FetchOnMesa(GLenum internalFormat, int32_t width, int32_t height,
                                     const std::vector<uint8_t>& blocks)
    {
        EntryPointsGLES& gl = GL();
        GLuint texture = 0, renderbuffer = 0, framebuffer = 0;
        gl.glGenTextures(1, &texture);
        gl.glBindTexture(GL_TEXTURE_2D, texture);
        gl.glCompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0,
                                  static_cast<GLsizei>(blocks.size()), blocks.data());
        // Only level 0 is uploaded. The default minifying filter expects mipmaps and would leave
        // the texture incomplete, so its texels could not be fetched.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.glGenRenderbuffers(1, &renderbuffer);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        // As large as the image, so that each pixel receives exactly one texel.
        gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        gl.glViewport(0, 0, width, height);
        gl.glUseProgram(m_Program);
        gl.glUniform1i(gl.glGetUniformLocation(m_Program, "image"), 0);
        gl.glDrawArrays(GL_TRIANGLES, 0, 3);
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // The shader fetches the texel at its own pixel position, so row 0 read back is row 0 of
        // the image and no flip is needed.
        gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Picks up an error from the calls above too, such as a format the driver refuses; the
        // format is printed in hex.
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), gl.glGetError()) << std::hex << internalFormat;
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.glDeleteFramebuffers(1, &framebuffer);
        gl.glDeleteRenderbuffers(1, &renderbuffer);
        gl.glDeleteTextures(1, &texture);
        return pixels;
    }

    // Zero until SetUp creates the program, and glDeleteProgram ignores zero.
    GLuint m_Program = 0;
};

// Any bytes are valid ETC blocks, so a long run of them covers every mode.
std::vector<uint8_t> RandomBlocks(size_t size, uint32_t seed)
{
    std::vector<uint8_t> out(size);
    for (uint8_t& b : out)
    {
        // A linear congruential step that wraps at 32 bits. The same seed gives the same bytes, so
        // a failure can be repeated. The top byte is used because the low bits of such a generator
        // repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return out;
}

void ExpectClose(const std::vector<uint8_t>& reference, const std::vector<uint8_t>& decoded, int32_t width,
                 int tolerance, const std::string& what)
{
    // Must stop here on a mismatch, because the loop below indexes both arrays by the size of the
    // first.
    ASSERT_EQ(reference.size(), decoded.size());
    int failures = 0;
    // Gives up after eight differences, so a wholly wrong image does not flood the output.
    for (size_t i = 0; i < reference.size() && failures < 8; ++i)
        if (std::abs(int(reference[i]) - int(decoded[i])) > tolerance)
        {
            ++failures;
            // Turns the byte index back into a position: with a width of 64, byte 523 is channel 3
            // of texel 130, at 2,2.
            ADD_FAILURE() << what << ": texel " << (i / 4) % width << "," << (i / 4) / width << " channel "
                          << i % 4 << " Mesa " << int(reference[i]) << ", ours " << int(decoded[i]);
        }
}

std::vector<uint8_t> DecodeOurs(TextureFormat format, int32_t width, int32_t height,
                                const std::vector<uint8_t>& blocks)
{
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
    // An EXPECT, since gtest's ASSERT cannot be used in a function that returns a value. After a
    // failure the buffer is still returned and compared.
    EXPECT_TRUE(DecompressNativeTextureFormat(format, kTexFormatRGBA32, width, height, blocks.data(),
                                              blocks.size(), width, height, out.data()));
    return out;
}

TEST_F(DecompressionReferenceTest, ETCFormatsMatchMesa)
{
    struct Case
    {
        TextureFormat format;
        GLenum glFormat;
        size_t blockBytes;
    } cases[] = {
        {kTexFormatETC_RGB4, GL_COMPRESSED_RGB8_ETC2, 8},
        {kTexFormatETC2_RGB, GL_COMPRESSED_RGB8_ETC2, 8},
        {kTexFormatETC2_RGBA1, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 8},
        {kTexFormatETC2_RGBA8, GL_COMPRESSED_RGBA8_ETC2_EAC, 16},
    };
    const int32_t width = 64, height = 64;
    for (const Case& c : cases)
    {
        // 64 x 64 texels make 16 x 16 = 256 blocks, so 2048 bytes at 8 per block and 4096 at 16.
        // The format is part of the seed, so each one gets different bytes.
        const std::vector<uint8_t> blocks =
            RandomBlocks((width / 4) * (height / 4) * c.blockBytes, 77u + c.format);
        // The tolerance is 0: ETC decoding is integer arithmetic and has to agree exactly.
        ExpectClose(FetchOnMesa(c.glFormat, width, height, blocks),
                    DecodeOurs(c.format, width, height, blocks), width, 0,
                    "format " + std::to_string(c.format));
    }
}

TEST_F(DecompressionReferenceTest, EveryASTCFootprintMatchesMesaWithinOne)
{
    // Not every footprint divides this size: 60 is no multiple of 8, and 48 none of 5 or 10. Those
    // images end in partly filled blocks, which tests the clipping at the right and bottom edges.
    const int32_t width = 60, height = 48;
    std::vector<uint8_t> picture(static_cast<size_t>(width) * height * 4);
    const std::vector<uint8_t> noise = RandomBlocks(picture.size(), 5);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t* p = &picture[(static_cast<size_t>(y) * width + x) * 4];
            const uint8_t* n = &noise[(static_cast<size_t>(y) * width + x) * 4];
            // Gradients with a little noise, kept within a byte: red reaches at most 59 * 4 + 15 =
            // 251 and green 47 * 5 + 15 = 250. Alpha is opaque on the left half and varies from
            // 128 to 191 on the right.
            p[0] = static_cast<uint8_t>(x * 4 + n[0] % 16), p[1] = static_cast<uint8_t>(y * 5 + n[1] % 16);
            p[2] = static_cast<uint8_t>((x ^ y) * 3),
            p[3] = static_cast<uint8_t>(x < 30 ? 255 : 128 + n[3] % 64);
        }
    const int32_t sides[6] = {4, 5, 6, 8, 10, 12};
    const GLenum glFormats[6] = {GL_COMPRESSED_RGBA_ASTC_4x4_KHR,   GL_COMPRESSED_RGBA_ASTC_5x5_KHR,
                                 GL_COMPRESSED_RGBA_ASTC_6x6_KHR,   GL_COMPRESSED_RGBA_ASTC_8x8_KHR,
                                 GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR};
    for (int32_t i = 0; i < 6; ++i)
    {
        const std::vector<uint8_t> blocks = EncodeASTC(picture.data(), width, height, sides[i]);
        // Relies on the six ASTC formats having consecutive enum values in the same order as
        // sides.
        const TextureFormat format = static_cast<TextureFormat>(kTexFormatASTC_RGBA_4x4 + i);
        ExpectClose(FetchOnMesa(glFormats[i], width, height, blocks),
                    DecodeOurs(format, width, height, blocks), width, 1, "ASTC " + std::to_string(sides[i]));
    }
}
} // namespace
