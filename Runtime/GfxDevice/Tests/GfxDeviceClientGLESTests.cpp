/*
 * Renders one scripted frame through CreateGfxDeviceClient under four sets of flags and compares
 * the resulting PNG files byte by byte, with the plain device's picture as the reference.
 * DrawFrame issues the calls and waits for them; DrawAndPresent makes the device, takes the
 * presented frame from the sink, writes it to a file and tears the device down. The sink, the
 * display size, the present hook and the device factory are process-wide, so SetUp puts them in
 * place before a device is made.
 */
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/GfxDevice/GpuPrograms/CreateGpuProgramOutput.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Testing/DisplayDeviceGLES.h"
#include "Runtime/GfxDevice/Tests/TexturedQuadBuffers.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/VertexChannelsInfo.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The same frame drawn by the OpenGL ES device itself, through a client whose worker runs on a render
// thread, and through a client without one, reaches the display as the same picture.

namespace
{
const int kDisplaySize = 64;
const TextureID kTexture = 4001;

// State objects, viewport and scissor, clears, a texture upload, a program with values and a texture, two
// draws, a render-texture target, present.
void DrawFrame(GfxDevice& device)
{
    device.BeginFrame();
    GfxBlendState blend{};
    device.SetBlendState(device.CreateBlendState(blend));
    GfxDepthState depth{};
    device.SetDepthState(device.CreateDepthState(depth));
    GfxRasterState raster{};
    device.SetRasterState(device.CreateRasterState(raster));

    device.SetViewport(RectInt{0, 0, kDisplaySize, kDisplaySize});
    device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBA(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);

    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    device.UploadTexture2D(kTexture, kTexDim2D, texels, sizeof(texels), 2, 2, kFormatR8G8B8A8_UNorm, 1, 0,
                           static_cast<TextureUsageMode>(0), static_cast<TextureColorSpace>(0));
    GfxTextureParams params{};
    device.SetTextureParams(kTexture, params);

    CreateGpuProgramOutput output;
    const core::string name("Test/Tinted");
    output.shaderName = &name;
    GpuProgram* program = device.CreateGpuProgram(GetGraphicsCaps().supportedGpuProgramTypes[0],
                                                  core::string(kTintedTexturePass), output);
    // The output only borrows the name, and name is declared later and so destroyed first.
    // Clearing the pointer keeps the output from holding the address of a dead string.
    output.shaderName = nullptr;
    ASSERT_NE(program, nullptr);
    ASSERT_NE(output.parameters, nullptr);

    TexturedQuadBuffers quad(device);

    ShaderPropertySheet material;
    material.SetTextureByID(FastPropertyName::IDFromString("_MainTex"), static_cast<int32_t>(kTexture), 2, 0);
    material.SetVector(FastPropertyName::IDFromString("_Tint"), Vector4f(1, 1, 1, 1));
    device.SetScissorRect(RectInt{8, 8, 40, 40});
    BindProgramWithValues(device, program, output.parameters, material);
    device.DrawBuffers(quad.indexBuffer, quad.streams, 1, &quad.range, 1,
                       device.GetVertexDeclaration(quad.layout),
                       static_cast<uint32_t>(output.vertexChannelMask));
    // The second quad covers 40 to 63 in both directions, while the scissor ends before 48. Left
    // on, it would cut away most of that quad.
    device.DisableScissor();
    material.SetVector(FastPropertyName::IDFromString("_Tint"), Vector4f(0.5f, 0.5f, 0.5f, 1));
    device.SetViewport(RectInt{40, 40, 24, 24});
    BindProgramWithValues(device, program, output.parameters, material);
    device.DrawBuffers(quad.indexBuffer, quad.streams, 1, &quad.range, 1,
                       device.GetVertexDeclaration(quad.layout),
                       static_cast<uint32_t>(output.vertexChannelMask));

    // Last, so that the back buffer, which the device gives no handle for, stays bound until then.
    RenderSurfaceBase* target = device.AllocRenderSurface(true);
    target->width = target->height = 16;
    device.CreateColorRenderSurfacePlatform(target, kFormatR8G8B8A8_UNorm);
    GfxRenderTargetSetup offscreen;
    offscreen.color[0] = RenderSurfaceHandle(target);
    offscreen.colorCount = 1;
    device.SetRenderTargets(offscreen);
    device.SetViewport(RectInt{0, 0, 16, 16});
    device.Clear(kGfxClearColor, ColorRGBA(1, 0, 0, 1), 1.0f, 0);

    device.EndFrame();
    device.PresentFrame();

    quad.Delete(device);
    device.DestroyGpuProgram(program);
    device.DeleteTexture(kTexture);
    device.DestroyRenderSurfacePlatform(target);
    device.DeallocRenderSurface(target);
    // The recorded draws read the program's parameters, which go with the output.
    device.FinishRendering();
}

std::vector<uint8_t> FrameRgbaAt(const EAGLFrame& frame, int x, int y)
{
    // Four bytes per pixel, rows stored without padding: x = 0, y = 63 at a width of 64 starts at
    // byte 16128. The coordinates are not checked, so they must lie within the frame.
    const uint8_t* p = frame.rgba + (static_cast<size_t>(y) * frame.width + x) * 4;
    return std::vector<uint8_t>(p, p + 4);
}

class GfxDeviceClientOnMesa : public testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedCaps = GetGraphicsCaps();
        TextureIdMap::Create();
        EAGLFrameSinkReset();
        SetDisplayDeviceSize(kDisplaySize);
        InstallDisplayPresentHook();
        SetGfxDeviceFactory(&MakeDisplayDeviceGLES);
    }
    void TearDown() override
    {
        SetGfxDeviceFactory(nullptr);
        RemoveDisplayPresentHook();
        EAGLFrameSinkReset();
        TextureIdMap::Destroy();
        GetGraphicsCaps() = m_SavedCaps;
    }

    // The presented frame as PNG bytes.
    std::string DrawAndPresent(uint32_t flags, const char* name)
    {
        GfxDevice* device = nullptr;
        {
            fstest::ConsoleCapture quiet; // the context's start-up lines
            device = CreateGfxDeviceClient(kGfxRendererOpenGLES3x, flags);
        }
        EXPECT_NE(device, nullptr);
        // ASSERT cannot be used in a function that returns a value, so the failure is noted above
        // and an empty string is returned.
        if (device == nullptr)
            return std::string();
        GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(device);
        // Only the direct flag yields the bare device. Each other combination, 0 included, must
        // give a client.
        EXPECT_EQ(client != nullptr, (flags & kGfxCreateDirect) == 0);
        // The device programs are made for, as start-up registers it.
        if (client == nullptr)
            SetRealGfxDevice(device);
        DrawFrame(*device);
        if (client != nullptr)
        {
            // The present may still be waiting in the recorded commands; without this wait the
            // sink could be read before the frame has arrived.
            client->FinishRendering();
            // The context comes back to this thread, where the display and then the device go.
            client->AcquireThreadOwnership();
        }
        const EAGLFrame frame = EAGLGetLastFrame();
        // The sink is reset before each run, so a number of 1 means that this run presented
        // exactly once.
        EXPECT_EQ(frame.number, 1u);
        // The clear shows at the corner, the scissored quad inside it.
        const std::vector<uint8_t> clearColor = {51, 102, 153, 255};
        // The clear color in bytes is 255 times 0.2, 0.4 and 0.6: 51, 102 and 153.
        EXPECT_EQ(FrameRgbaAt(frame, 0, kDisplaySize - 1), clearColor);
        // Row 43 lies 20 above the last row, within the 8 to 47 that the scissor leaves open, and
        // x = 20 is left of the second quad, which starts at 40.
        EXPECT_NE(FrameRgbaAt(frame, 20, kDisplaySize - 1 - 20), clearColor);
        std::string error;
        const std::string path = m_Folder / (std::string(name) + ".png");
        EXPECT_TRUE(EAGLWritePNG(path.c_str(), frame.rgba, frame.width, frame.height, error)) << error;
        ReleaseDisplayDeviceGLES();
        PLIMO_DELETE(device, kMemGfxDevice);
        SetRealGfxDevice(nullptr);
        // Done only after the PNG has been written, since frame.rgba points to pixels this
        // function does not own.
        EAGLFrameSinkReset();
        return fstest::ReadFile(path);
    }

private:
    GraphicsCaps m_SavedCaps;
    fstest::TemporaryFolder m_Folder;
};
} // namespace

TEST_F(GfxDeviceClientOnMesa, AScriptedFrameGivesTheSamePictureDirectThreadedAndWithoutARenderThread)
{
    const std::string direct = DrawAndPresent(kGfxCreateDirect, "direct");
    // A run that gets no device returns an empty string. Without this stop, several such runs
    // would compare as equal pictures.
    ASSERT_FALSE(direct.empty());
    EXPECT_EQ(DrawAndPresent(kGfxCreateThreaded, "threaded"), direct);
    EXPECT_EQ(DrawAndPresent(kGfxCreateThreaded | kGfxClientNoRenderThread, "threaded-without-thread"),
              direct);
    EXPECT_EQ(DrawAndPresent(0, "not-threaded"), direct);
}
