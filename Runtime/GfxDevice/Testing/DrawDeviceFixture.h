#pragma once

#include "Runtime/GfxDevice/GpuPrograms/CreateGpuProgramOutput.h"
#include "Runtime/GfxDevice/Testing/GLESDeviceFixture.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class BufferGLES;
class GlslGpuProgramGLES;

// The device of GLESDeviceFixture drawing into a 64 x 64 RGBA8 back buffer with the viewport on it.
// Programs and buffers a case makes through it are released before the device.
class DrawDeviceFixture : public GLESDeviceFixture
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

    Program MakeProgram(const char* text, const char* shaderName = "Test/Shader");
    // Makes the program current with a values buffer (none: nothing uploaded).
    void Use(const Program& program, const uint8_t* values = nullptr);
    BufferGLES* MakeBuffer(bool index, const void* data, size_t size);
    // One recorder at a time: the table gets its functions back before the next wraps them.
    void Record();

    std::array<uint8_t, 4> Pixel(int x, int y);
    // The whole target, bottom row first.
    std::vector<uint8_t> ReadTarget();
    void ClearTarget(float r, float g, float b, float a);

private:
    ContextNameGLES m_Target = {0, 0};
    std::vector<GlslGpuProgramGLES*> m_Programs;
    std::vector<BufferGLES*> m_Buffers;
};
