/*
 * Checks how a 2D texture's CPU pixels are read, written, resized and filled from the frame
 * buffer, and which messages refusals log. Most cases run on a recording device and compare the
 * whole log as one string, so the number, order and severity of messages count as much as their
 * text. Writes must leave data held by someone else untouched, and refused calls must leave the
 * pixels or the log as the case states. The read-back cases replace the recording device with an
 * OpenGL ES one, draw known colours into a small off-screen back buffer, and put the recording
 * device back before the base fixture ends.
 */
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Logging/LogMessageOnce.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/CreateGfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Textures/Tests/TextureDeviceFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
class Texture2DPixelsTest : public TextureDeviceFixture
{
protected:
    // The order matters: the fixture comes first, then the initialisations that make the set, and
    // only then can the set be cleared. Without the clearing, a message already logged by an
    // earlier test could be missing from a later one.
    void SetUp() override
    {
        TextureDeviceFixture::SetUp();
        // The set of messages logged once is made by the runtime initialisations.
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        ClearLogMessageOnceSet();
    }

    // Joins the captured messages, one to a line, and marks those that are not errors. One string
    // comparison then checks text, order, count and severity, and an empty string means nothing
    // was logged.
    static std::string Messages(const LogCapture& log)
    {
        std::string out;
        for (const LogCapture::Entry& entry : log.Entries())
            out += entry.message + (entry.mode == kLogModeError ? "" : " (not an error)") + "\n";
        return out;
    }
};

TEST_F(Texture2DPixelsTest, AccessWithoutPixelsIsRefusedWithOneMessagePerTexture)
{
    Texture2D* empty = Make();
    empty->SetName("empty");
    Texture2D* locked = Make();
    locked->SetName("locked");
    // This texture has no pixels either, so its message shows that readability is examined before
    // the presence of data.
    locked->SetIsReadable(false);
    Texture2D* flat = Make();
    flat->SetName("flat");
    // A zero width is accepted when the texture is set up; it is only the later pixel access that
    // is refused.
    ASSERT_TRUE(flat->InitTexture(0, 4, kTexFormatRGBA32, 0));
    struct Case
    {
        Texture2D* texture;
        const char* message;
    } cases[] = {
        {empty, "Texture 'empty' has no data"},
        {locked,
         "Texture 'locked' is not readable, the texture memory can not be accessed from scripts. You can "
         "make the texture readable in the Texture Import Settings."},
        {flat, "Texture 'flat' is degenerate (dimensions 0x4)"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        ColorRGBA colour;
        ColorRGBA8 bytes;
        // Four refused accesses follow each other on the same texture, yet the log may hold a
        // single line at the end. SetPixels returns nothing, so the log and the unchanged message
        // count are all it can be judged by.
        EXPECT_FALSE(c.texture->ValidatePixelAccess());
        EXPECT_FALSE(c.texture->GetPixels(0, 0, 1, 1, 0, &colour, 0));
        EXPECT_FALSE(c.texture->GetPixels32Rect(0, 0, 1, 1, 0, &bytes, 0));
        c.texture->SetPixels(0, 0, 1, 1, 1, &colour, 0, 0);
        EXPECT_EQ(std::string(c.message) + "\n", Messages(log));
        EXPECT_EQ(c.texture->GetInstanceID(), log.Entries()[0].instanceID);
    }
    // A zero-sized rectangle does nothing, even without pixels.
    LogCapture log;
    // The null buffer is accepted because no pixel would be touched, and the answer is true rather
    // than a refusal.
    EXPECT_TRUE(Make()->GetPixels(0, 0, 0, 4, 0, nullptr, 0));
    Make()->SetPixels(0, 0, 4, 0, 0, nullptr, 0, 0);
    EXPECT_EQ("", Messages(log));
}

TEST_F(Texture2DPixelsTest, LevelAndImageIndicesAreChecked)
{
    // An 8x8 chain has levels of 8, 4, 2 and 1 pixels, so 3 is the last valid index and 4 the
    // first refused one.
    Texture2D* texture = MakeFilled(8, 8, kTexFormatRGBA32, kTextureOptionMipMaps);
    ColorRGBA colour(1, 0, 0, 1);
    struct Case
    {
        int32_t mip, image;
        const char* getMessage;
        const char* setMessage;
    } cases[] = {
        {4, 0, "Invalid mip level", "Invalid mip level"},
        {-1, 0, "Invalid mip level", "Invalid mip level"},
        {0, 1, "GetPixels called on an undefined image (valid values are 0 - 0",
         "SetPixels called on an undefined image (valid values are 0 - 0"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, c.mip, &colour, c.image));
        texture->SetPixels(0, 0, 1, 1, 1, &colour, c.mip, c.image);
        // Unlike the missing-pixels messages, these are logged at each call, so the getter and the
        // setter give one line each.
        EXPECT_EQ(std::string(c.getMessage) + "\n" + c.setMessage + "\n", Messages(log));
    }
    // The rectangle checks report with the texture's instance id too.
    {
        LogCapture log;
        // Column 7 plus a width of 2 ends at 9, one past the 8 columns. The setter's message is
        // plain, while the getter's names the value that failed.
        texture->SetPixels(7, 0, 2, 1, 2, &colour, 0, 0);
        EXPECT_FALSE(texture->GetPixels(0, -1, 1, 1, 0, &colour, 0));
        ASSERT_EQ(2u, log.Entries().size());
        EXPECT_EQ("Texture rectangle is out of bounds", log.Entries()[0].message);
        EXPECT_EQ("Texture rectangle is out of bounds (-1 < 0)", log.Entries()[1].message);
        for (const LogCapture::Entry& entry : log.Entries())
            EXPECT_EQ(texture->GetInstanceID(), entry.instanceID);
    }
    // Level 3 is 1x1 at the end of the chain.
    ColorRGBA8 bytes;
    // The three levels before it take 256 + 64 + 16 = 336 bytes, which is the offset computed
    // below.
    ASSERT_TRUE(texture->GetPixels32Rect(0, 0, 1, 1, 3, &bytes, 0));
    const uint8_t* last =
        texture->GetTextureData()->GetData() + ComputeMipChainSize(8, 8, kTexFormatRGBA32, 3);
    EXPECT_EQ(ColorRGBA8(last[0], last[1], last[2], last[3]), bytes);
}

TEST_F(Texture2DPixelsTest, SetPixelsWritesAnUnsharedCopyOfOneLevel)
{
    Texture2D* texture = MakeFilled(4, 4, kTexFormatRGBA32, kTextureOptionMipMaps);
    SharedTextureData* shared = texture->GetTextureData();
    // The extra reference makes the data shared, as it would be while another owner still needs
    // it, so the write has to move to a copy.
    shared->AddRef();
    const std::vector<uint8_t> before(shared->GetData(), shared->GetData() + shared->GetDataSize());
    // The values are clamped and rounded on the way to bytes: 2.0 becomes 255, -1.0 becomes 0, and
    // 0.5 gives 127.5, stored as 128.
    const ColorRGBA colours[2] = {ColorRGBA(2.0f, -1.0f, 0.5f, 1.0f), ColorRGBA(0, 0, 1, 0)};
    // The rectangle starts at x 0, y 1 and is 2 wide and 1 high; after the colour count of 2 and
    // the array come level 1 and image 0.
    texture->SetPixels(0, 1, 2, 1, 2, colours, 1, 0);
    EXPECT_NE(shared, texture->GetTextureData());
    EXPECT_EQ(before, std::vector<uint8_t>(shared->GetData(), shared->GetData() + shared->GetDataSize()));
    // Gives back the reference taken above. The pointer must not be used after this, as it may
    // have been the last one.
    shared->Release();
    // Level 1 is 2x2 after the 64 bytes of level 0; its second row is written.
    const uint8_t* level1 = texture->GetTextureData()->GetData() + 64;
    const uint8_t expected[8] = {255, 0, 128, 255, 0, 0, 255, 0};
    // A row of the 2x2 level is 2 * 4 = 8 bytes, so the second row starts at byte 8.
    EXPECT_EQ(0, std::memcmp(level1 + 8, expected, 8));
    ColorRGBA back[2];
    ASSERT_TRUE(texture->GetPixels(0, 1, 2, 1, 1, back, 0));
    // The third channel comes back as 128 / 255 and not as 0.5, because the texture stores bytes.
    EXPECT_EQ(ColorRGBA(1.0f, 0.0f, 128 / 255.0f, 1.0f), back[0]);
}

TEST_F(Texture2DPixelsTest, SetPixels32AndGetPixels32CopyWholeLevels)
{
    Texture2D* texture = MakeFilled(4, 2, kTexFormatARGB32);
    std::vector<ColorRGBA8> colours(8);
    for (int32_t i = 0; i < 8; ++i)
        colours[i] = ColorRGBA8(static_cast<uint8_t>(i), 10, 20, 30);
    ASSERT_TRUE(texture->SetPixels32(0, colours.data(), 8));
    const uint8_t* data = texture->GetTextureData()->GetData();
    // ARGB32 stores alpha first. Pixel 1 starts at byte 4, so that byte is its alpha of 30 and the
    // next one its red of 1.
    EXPECT_EQ(30, data[4]);
    EXPECT_EQ(1, data[5]);
    std::vector<ColorRGBA8> back(8);
    ASSERT_TRUE(texture->GetPixels32(0, back.data(), 8));
    EXPECT_EQ(colours, back);

    LogCapture log;
    const std::vector<uint8_t> before(data, data + 32);
    // Seven colours for eight pixels are refused as a whole; the first seven pixels are not
    // written either.
    EXPECT_FALSE(texture->SetPixels32(0, colours.data(), 7));
    EXPECT_EQ(before, std::vector<uint8_t>(texture->GetTextureData()->GetData(),
                                           texture->GetTextureData()->GetData() + 32));
    EXPECT_FALSE(texture->GetPixels32(0, back.data(), 7));
    // The texture was made without mip maps, so level 1 does not exist even though the buffer is
    // large enough.
    EXPECT_FALSE(texture->GetPixels32(1, back.data(), 8));
    EXPECT_EQ("SetPixels32 called with invalid number of pixels in the array\n"
              "GetPixels32 failed: insufficent pixel buffer size (7), must be at least 4 x 2\n"
              "Invalid mip level\n",
              Messages(log));
    log.Clear();
    Texture2D* flat = Make();
    ASSERT_TRUE(flat->InitTexture(4, 0, kTexFormatRGBA32, 0));
    EXPECT_FALSE(flat->GetPixels32(0, back.data(), 8));
    // A texture without data answers false in silence, so the line expected below belongs to the
    // flat texture alone.
    EXPECT_FALSE(Make()->GetPixels32(0, back.data(), 8));
    EXPECT_EQ("GetPixels32 called on a degenerate image (dimensions 4x0)\n", Messages(log));
}

// Compressed levels decode at sizes rounded up to the format's decoding block.
TEST_F(Texture2DPixelsTest, GetPixels32DecodesCompressedLevels)
{
    // A 16x16 PVRTC 4 bpp chain: level 2 is 4x4 raised to 8x8 and needs room for 64 pixels.
    GetGraphicsCaps().formatCaps[GetGraphicsFormatFromTextureFormat(kTexFormatPVRTC_RGB4, false)] = ~0u;
    // All capability bits of the format were set above, so device support cannot be what decides
    // the result.
    Texture2D* pvrtc = Make();
    ASSERT_TRUE(pvrtc->InitTexture(16, 16, kTexFormatPVRTC_RGB4, kTextureOptionMipMaps));
    SharedTextureData* data = pvrtc->GetTextureData();
    // Each eight-byte block holds the modulation word first and the colour word after it. The
    // bound i + 8 keeps the last copy inside the data.
    for (size_t i = 0; i + 8 <= data->GetDataSize(); i += 8)
    {
        const uint32_t modulation = 0xFFFFFFFFu, colour = 0xFFFF8000u;
        std::memcpy(data->GetData() + i, &modulation, 4);
        std::memcpy(data->GetData() + i + 4, &colour, 4);
    }
    // The starting colour differs from the expected white, so a pixel the decoder missed would
    // show.
    std::vector<ColorRGBA8> pixels(64, ColorRGBA8(1, 2, 3, 4));
    LogCapture log;
    // One pixel short of 8 * 8 = 64 is refused, and the message gives the rounded size rather than
    // the level's own 4x4.
    EXPECT_FALSE(pvrtc->GetPixels32(2, pixels.data(), 63));
    EXPECT_EQ("GetPixels32 failed: insufficent pixel buffer size (63), must be at least 8 x 8\n",
              Messages(log));
    ASSERT_TRUE(pvrtc->GetPixels32(2, pixels.data(), 64));
    EXPECT_EQ(std::vector<ColorRGBA8>(64, ColorRGBA8(255, 255, 255, 255)), pixels);

    // A 10x10 ETC level is decoded as 12x12 and its 10x10 corner copied. Its stored size (half a byte a
    // pixel) ends inside the last block row, which is not read and stays cleared.
    GetGraphicsCaps().formatCaps[GetGraphicsFormatFromTextureFormat(kTexFormatETC_RGB4, false)] = ~0u;
    Texture2D* etc = Make();
    ASSERT_TRUE(etc->InitTexture(10, 10, kTexFormatETC_RGB4, 0));
    // A zeroed ETC block has a base colour of 0 and selects the smallest brightening step, 2,
    // which gives the (2, 2, 2) expected below.
    std::memset(etc->GetTextureData()->GetData(), 0, etc->GetTextureData()->GetDataSize());
    std::vector<ColorRGBA8> etcPixels(100, ColorRGBA8(1, 2, 3, 4));
    ASSERT_TRUE(etc->GetPixels32(0, etcPixels.data(), 100));
    EXPECT_EQ(ColorRGBA8(2, 2, 2, 255), etcPixels[0]);
    // The 100 pixels take 50 bytes, which hold six whole 8-byte blocks, or two rows of three.
    // Pixel rows 0 to 7 are therefore decoded, and row 7, column 9 is the last pixel of them.
    EXPECT_EQ(ColorRGBA8(2, 2, 2, 255), etcPixels[7 * 10 + 9]);
    // Pixel 99 lies in row 9, inside the third block row, so it shows the cleared value and not
    // the buffer's old (1, 2, 3, 4).
    EXPECT_EQ(ColorRGBA8(0, 0, 0, 0), etcPixels[99]);

    // A format without a decoder answers false and leaves the buffer cleared, not stale.
    GetGraphicsCaps().formatCaps[GetGraphicsFormatFromTextureFormat(kTexFormatDXT5, false)] = ~0u;
    Texture2D* dxt = Make();
    ASSERT_TRUE(dxt->InitTexture(8, 8, kTexFormatDXT5, 0));
    std::vector<ColorRGBA8> dxtPixels(64, ColorRGBA8(1, 2, 3, 4));
    EXPECT_FALSE(dxt->GetPixels32(0, dxtPixels.data(), 64));
    EXPECT_EQ(std::vector<ColorRGBA8>(64, ColorRGBA8(0, 0, 0, 0)), dxtPixels);
}

TEST_F(Texture2DPixelsTest, ResizeAndApply)
{
    Texture2D* texture = MakeFilled(4, 4, kTexFormatRGBA32);
    LogCapture log;
    // A compressed target is refused while the texture is still readable, so each of the two
    // refusals has a single cause.
    EXPECT_FALSE(texture->Resize(8, 8, kTexFormatDXT1, false));
    texture->SetIsReadable(false);
    EXPECT_FALSE(texture->Resize(8, 8, kTexFormatRGBA32, false));
    EXPECT_EQ("Can't resize to a compressed texture format\nTexture is not readable.\n", Messages(log));
    texture->SetIsReadable(true);
    ASSERT_TRUE(texture->Resize(16, 8, kTexFormatRGB24, true));
    EXPECT_EQ(16, texture->GetDataWidth());
    EXPECT_EQ(kTexFormatRGB24, texture->GetTextureFormat());
    // The longer side sets the length of the chain: 16, 8, 4, 2 and 1 make five levels.
    EXPECT_EQ(5, texture->GetMipCount());

    // Apply rebuilds the mip maps when asked, then uploads.
    std::vector<ColorRGBA> red(16 * 8, ColorRGBA(1, 0, 0, 1));
    texture->SetPixels(0, 0, 16, 8, static_cast<int64_t>(red.size()), red.data(), 0, 0);
    // Forgets earlier uploads, so that the one counted below is the one made by Apply.
    s_Device->uploads.clear();
    texture->Apply(true, false);
    ASSERT_EQ(1u, s_Device->uploads.size());
    const std::vector<uint8_t>& uploaded = s_Device->uploads[0].bytes;
    // Level 1 follows the 16 * 8 pixels of level 0 at three bytes each, at byte 384. SetPixels
    // wrote level 0 only, so a red of 255 there must come from the rebuild.
    const size_t level1 = 16 * 8 * 3;
    EXPECT_EQ(255, uploaded[level1]);
    EXPECT_TRUE(texture->IsReadable());
    // The second argument gives up readability after the upload, and with it the chance to upload
    // the texture again later.
    texture->Apply(false, true);
    EXPECT_FALSE(texture->IsReadable());
    EXPECT_FALSE(texture->IsReloadable());
}

TEST_F(Texture2DPixelsTest, ReadPixelsRefusalsAndTheirOrder)
{
    Texture2D* texture = MakeFilled(8, 8, kTexFormatRGBA32);
    Texture2D* packed = MakeFilled(8, 8, kTexFormatRGB565);
    struct Case
    {
        Texture2D* texture;
        int32_t image, x, y, width, height, destX, destY;
        const char* messages;
    } cases[] = {
        {texture, 0, 0, 0, 4, 4, -1, 0, "Trying to read pixels out of bounds\n"},
        {texture, 0, 0, 0, 4, 4, 0, 8, "Trying to read pixels out of bounds\n"},
        {texture, 0, 0, 0, -4, 4, 0, 0, "Negative read pixels rectangle width|height\n"},
        {texture, 1, 0, 0, 4, 4, 0, 0, "ReadPixels called on undefined image 1 (valid values are 0 - 0\n"},
        {packed, 0, 0, 0, 4, 4, 0, 0,
         "Unsupported texture format for ReadPixels - needs to be RGBA32, ARGB32, RGB24, RGBAFloat or "
         "RGBAHalf\n"},
    };
    // The recording device renders nowhere: inside a frame, on a target that is not the back buffer.
    s_Device->BeginFrame();
    // Being inside a frame keeps the warning about reading outside one from joining the expected
    // messages. The source rectangles are harmless; what is refused is the destination, the sign
    // of the width, the image index or the format.
    for (const Case& c : cases)
    {
        // The first 64 bytes are kept for comparison. They exist in both textures, since even the
        // 16-bit one has 8 * 8 * 2 = 128.
        const std::vector<uint8_t> before(c.texture->GetTextureData()->GetData(),
                                          c.texture->GetTextureData()->GetData() + 64);
        LogCapture log;
        c.texture->ReadPixels(c.image, c.x, c.y, c.width, c.height, c.destX, c.destY, 0);
        EXPECT_EQ(c.messages, Messages(log));
        EXPECT_EQ(before, std::vector<uint8_t>(c.texture->GetTextureData()->GetData(),
                                               c.texture->GetTextureData()->GetData() + 64));
    }
    s_Device->EndFrame();
}

// Read-back from a target Mesa has rendered: the OpenGL ES device is the engine's device for the case,
// drawing into a 16x8 RGBA8 back buffer.
class Texture2DReadPixelsOnMesa : public Texture2DPixelsTest
{
protected:
    // Replaces the recording device after the base set-up has run. A renderbuffer attached to a
    // framebuffer object then plays the part of the back buffer, and it has to be complete before
    // the engine's framebuffer state is told of it.
    void SetUp() override
    {
        Texture2DPixelsTest::SetUp();
        DestroyGfxDevice();
        // The factory decides which device CreateGfxDevice makes, so it has to be set before that
        // call. The cast below relies on it returning the GLES type.
        SetGfxDeviceFactory([](int) -> GfxDevice* { return CreateGfxDeviceGLES(kGfxRendererOpenGLES3x); });
        {
            ConsoleCapture quiet;
            m_GLES = static_cast<GfxDeviceGLES*>(CreateGfxDevice(0));
        }
        ASSERT_NE(nullptr, m_GLES);
        CallLayerGLES& layer = m_GLES->GetCallLayer();
        EntryPointsGLES& gl = layer.GL();
        gl.glGenRenderbuffers(1, &m_Renderbuffer);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffer);
        gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 16, 8);
        // The framebuffer is made through the call layer and not by a direct GL call, because the
        // engine's state takes a ContextNameGLES, not a bare GL name.
        m_Framebuffer = layer.GenFramebuffer();
        layer.BindFramebuffer(kFramebufferDraw, m_Framebuffer);
        gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                     m_Renderbuffer);
        FramebufferStateGLES& framebuffers = *m_GLES->GetFramebufferState();
        framebuffers.InitBackBuffer(m_Framebuffer);
        // The back buffer is tied to the context that is current now, the one in which the
        // framebuffer was made.
        m_GLES->SetBackBufferContext(
            reinterpret_cast<void*>(m_GLES->GetContextManager()->GetCurrentRecord()->context));
        // The size and format are entered by hand and must agree with the 16x8 RGBA8 storage
        // allocated above.
        RenderSurfaceGLES* color = framebuffers.GetBackBufferColor();
        color->width = 16;
        color->height = 8;
        color->format = kFormatR8G8B8A8_UNorm;
        framebuffers.ApplyPendingBinding();
    }

    // One frame's drawing: left half (x < 8) red, right half blue, row 0 of the right half green.
    void Render()
    {
        // The clears below are direct GL calls and land in whatever is bound, so a waiting
        // framebuffer change has to be carried out first.
        m_GLES->GetFramebufferState()->ApplyPendingBinding();
        EntryPointsGLES& gl = m_GLES->GetCallLayer().GL();
        // glClear respects the scissor box, which is how a clear can fill a rectangle. The green
        // row overlaps the blue half, so it has to be the last of the three.
        gl.glEnable(GL_SCISSOR_TEST);
        const struct
        {
            int x, y, w, h;
            float r, g, b;
        } clears[] = {{0, 0, 8, 8, 1, 0, 0}, {8, 0, 8, 8, 0, 0, 1}, {8, 0, 8, 1, 0, 1, 0}};
        for (const auto& c : clears)
        {
            gl.glScissor(c.x, c.y, c.w, c.h);
            gl.glClearColor(c.r, c.g, c.b, 1);
            gl.glClear(GL_COLOR_BUFFER_BIT);
        }
        gl.glDisable(GL_SCISSOR_TEST);
    }

    void TearDown() override
    {
        // The device is null when its creation failed in SetUp, as TearDown runs even then. There
        // is nothing to free in that case, but the recording device must still come back.
        if (m_GLES != nullptr)
        {
            m_GLES->GetCallLayer().GL().glDeleteRenderbuffers(1, &m_Renderbuffer);
            // The textures go while the device they were used with still exists. Clearing the list
            // keeps later code from meeting freed pointers.
            for (Texture* texture : m_Textures)
                Object::DestroyAndFree(texture);
            m_Textures.clear();
            DestroyGfxDevice();
        }
        // The fixture ends on its recording device again.
        SetGfxDeviceFactory(
            [](int) -> GfxDevice*
            {
                // Keeps the fixture's static pointer on the new device, since the old pointer
                // stopped being valid when SetUp destroyed that device.
                s_Device = PLIMO_NEW(TextureRecordingDevice, kMemGfxDevice)();
                return s_Device;
            });
        ASSERT_NE(nullptr, CreateGfxDevice(0));
        Texture2DPixelsTest::TearDown();
    }

    // Reads one pixel of level 0 from the CPU copy. It assumes four bytes a pixel in RGBA order
    // and does not check the coordinates.
    static ColorRGBA8 At(Texture2D* texture, int32_t x, int32_t y)
    {
        const uint8_t* p = texture->GetTextureData()->GetData() + (y * texture->GetDataWidth() + x) * 4;
        return ColorRGBA8(p[0], p[1], p[2], p[3]);
    }

    // Belongs to the engine, which frees it in DestroyGfxDevice; it stays null until SetUp has
    // made the device.
    GfxDeviceGLES* m_GLES = nullptr;
    GLuint m_Renderbuffer = 0;
    ContextNameGLES m_Framebuffer = {0, 0};
};

const ColorRGBA8 kRed(255, 0, 0, 255), kBlue(0, 0, 255, 255), kGreen(0, 255, 0, 255), kOld(7, 7, 7, 7);

TEST_F(Texture2DReadPixelsOnMesa, ReadsAClippedRectangleIntoTheCPUCopy)
{
    Texture2D* texture = Make();
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, 0));
    // Sets each byte to 7, which makes every pixel equal to kOld. A pixel that still has this
    // colour was not written.
    std::memset(texture->GetTextureData()->GetData(), 7, texture->GetTextureData()->GetDataSize());
    m_GLES->BeginFrame();
    Render();
    LogCapture log;
    // x = -5 and width 20 read 15 columns from x = 0, cut to the 6 that fit right of destination x 2.
    texture->ReadPixels(0, -5, 0, 20, 3, 2, 1, 0);
    EXPECT_EQ("", Messages(log));
    // The rectangle written covers columns 2 to 7 and rows 1 to 3. The checks take its corners and
    // the pixels just outside it.
    EXPECT_EQ(kOld, At(texture, 1, 1));
    EXPECT_EQ(kRed, At(texture, 2, 1));
    EXPECT_EQ(kRed, At(texture, 7, 1));
    EXPECT_EQ(kRed, At(texture, 2, 3));
    EXPECT_EQ(kOld, At(texture, 2, 4));
    EXPECT_EQ(kOld, At(texture, 2, 0));

    // Reading the right half with the flip option: row 0 (green) lands on the last row written.
    texture->ReadPixels(0, 8, 0, 4, 3, 0, 5, 1);
    // Source rows 0 to 2 go to destination rows 5 to 7. Flipped, row 0 lands on 7, while the blue
    // rows 1 and 2 land on 6 and 5.
    EXPECT_EQ(kBlue, At(texture, 0, 5));
    EXPECT_EQ(kBlue, At(texture, 3, 6));
    EXPECT_EQ(kGreen, At(texture, 0, 7));
    EXPECT_EQ(kOld, At(texture, 4, 7));
    m_GLES->EndFrame();
}

TEST_F(Texture2DReadPixelsOnMesa, OutsideAFrameItWarnsAndStillReadsAndCanRebuildMipMaps)
{
    Texture2D* texture = Make();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, kTextureOptionMipMaps));
    std::memset(texture->GetTextureData()->GetData(), 0, texture->GetTextureData()->GetDataSize());
    m_GLES->BeginFrame();
    Render();
    // The frame ends before the read, but the pixels stay in the renderbuffer, so the values can
    // still be checked.
    m_GLES->EndFrame();
    LogCapture log;
    // Option 0x100 asks for the mip maps to be rebuilt from what was read; the other levels would
    // otherwise keep the zeros set above.
    texture->ReadPixels(0, 6, 0, 4, 4, 0, 0, 0x100);
    EXPECT_EQ(
        "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.\n",
        Messages(log));
    // Columns 6, 7 red and 8, 9 blue (row 0 green); level 1 is rebuilt from them.
    EXPECT_EQ(kRed, At(texture, 0, 1));
    EXPECT_EQ(kBlue, At(texture, 2, 1));
    EXPECT_EQ(kGreen, At(texture, 2, 0));
    const uint8_t* level1 = texture->GetTextureData()->GetData() + 4 * 4 * 4;
    // Level 1 is 2x2, so bytes 8 and 12 start its second row. Those pixels average source rows 2
    // and 3, which are plain red and plain blue.
    EXPECT_EQ(ColorRGBA8(255, 0, 0, 255), ColorRGBA8(level1[8], level1[9], level1[10], level1[11]));
    EXPECT_EQ(ColorRGBA8(0, 0, 255, 255), ColorRGBA8(level1[12], level1[13], level1[14], level1[15]));
    // This pixel averages two green and two blue ones: 2 * 255 / 4 = 127.5, so the tolerance
    // accepts rounding in either direction.
    EXPECT_NEAR(128, level1[5], 1) << "green and blue averaged";
    EXPECT_NEAR(128, level1[6], 1);
}
} // namespace
