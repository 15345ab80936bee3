#pragma once

#include "Runtime/GfxDevice/GpuPrograms/CreateGpuProgramOutput.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Testing/RecorderGLES.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class BufferGLES;
class GfxDeviceGLES;
class GlslGpuProgramGLES;

// An OpenGL ES device on Mesa (level 2 unless the case is parameterised) drawing into a 64 x 64 RGBA8
// target that stands in for the display, with the viewport on it. Programs and buffers a case makes
// through it are released before the device; the capabilities are put back afterwards.
class DrawDeviceFixture : public testing::TestWithParam<GLContextLevel>
{
public:
    static const int kSize = 64;

    // A program made from a pass text by the creation dispatch, with its creation output.
    struct Program
    {
        GlslGpuProgramGLES* program = nullptr;
        std::unique_ptr<CreateGpuProgramOutput> output;
        const GpuProgramParameters* Parameters() const { return output->parameters; }
    };

protected:
    void SetUp() override;
    void TearDown() override;

    GLContextLevel RequestedLevel() const;
    Program MakeProgram(const char* text, const char* shaderName = "Test/Shader");
    // Makes the program current with a values buffer (none: nothing uploaded).
    void Use(const Program& program, const uint8_t* values = nullptr);
    BufferGLES* MakeBuffer(bool index, const void* data, size_t size);
    void Record();

    std::array<uint8_t, 4> Pixel(int x, int y);
    // The whole target, bottom row first.
    std::vector<uint8_t> ReadTarget();
    void ClearTarget(float r, float g, float b, float a);

    GfxDeviceGLES* device = nullptr;
    std::unique_ptr<RecorderGLES> recorder;

private:
    GraphicsCaps m_SavedCaps;
    uint32_t m_Renderbuffer = 0;
    ContextNameGLES m_Framebuffer = {0, 0};
    std::vector<GlslGpuProgramGLES*> m_Programs;
    std::vector<BufferGLES*> m_Buffers;
};
