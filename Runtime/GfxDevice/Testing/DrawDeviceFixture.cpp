/*
 * Gives a test case a device that draws into a kSize by kSize back buffer, with helpers to make
 * programs and buffers, draw with them and read the result. What the helpers create is noted in
 * m_Programs and m_Buffers, and TearDown releases it before the base fixture's own teardown. Pixel
 * and ReadTarget read m_Target, which SetUp registers, so they need a SetUp that ran to its end.
 */
#include "Runtime/GfxDevice/Testing/DrawDeviceFixture.h"

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include <cstring>

void DrawDeviceFixture::SetUp()
{
    GLESDeviceFixture::SetUp();
    // A fatal failure in the base SetUp ends only that function, so it is asked about here before
    // the device is used.
    if (HasFatalFailure())
        return;
    m_Target = RegisterBackBuffer(kSize, kSize);
    device->SetViewport(RectInt{0, 0, kSize, kSize});
}

void DrawDeviceFixture::TearDown()
{
    // The recorder goes first, so the table has its own functions back when the programs and
    // buffers are deleted.
    recorder.reset();
    if (device != nullptr)
    {
        for (GlslGpuProgramGLES* program : m_Programs)
            device->DestroyGpuProgram(program);
        for (BufferGLES* buffer : m_Buffers)
            PLIMO_DELETE(buffer, kMemGfxDevice);
    }
    m_Programs.clear();
    m_Buffers.clear();
    GLESDeviceFixture::TearDown();
}

DrawDeviceFixture::Program DrawDeviceFixture::MakeProgram(const char* text, const char* shaderName)
{
    Program made;
    made.output = std::make_unique<CreateGpuProgramOutput>();
    const core::string name(shaderName);
    made.output->shaderName = &name;
    made.program =
        static_cast<GlslGpuProgramGLES*>(CreateGlslGpuProgramGLES(core::string(text), *made.output));
    // The output lives on in the returned Program while name dies here, so the pointer to it must
    // not stay.
    made.output->shaderName = nullptr;
    // A failed creation is returned with a null program and is not listed for TearDown.
    if (made.program != nullptr)
        m_Programs.push_back(made.program);
    return made;
}

void DrawDeviceFixture::Use(const Program& program, const uint8_t* values)
{
    // Entry 1 takes the program; entry 0 and the entries after 1 are null.
    const GpuProgram* programs[kShaderTypeCount] = {nullptr, program.program};
    const GpuProgramParameters* params[kShaderTypeCount] = {nullptr, program.Parameters()};
    const uint8_t* buffers[kShaderTypeCount] = {nullptr, values};
    device->SetShadersThreadable(programs, params, buffers);
}

BufferGLES* DrawDeviceFixture::MakeBuffer(bool index, const void* data, size_t size)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = index ? kGfxBufferTargetIndex : kGfxBufferTargetVertex;
    BufferGLES* buffer = PLIMO_NEW(BufferGLES, kMemGfxDevice)(desc, data);
    m_Buffers.push_back(buffer);
    return buffer;
}

void DrawDeviceFixture::Record()
{
    recorder.reset();
    GLESDeviceFixture::Record();
}

std::vector<uint8_t> DrawDeviceFixture::ReadTarget()
{
    return ReadPixels(m_Target, 0, 0, kSize, kSize);
}

std::array<uint8_t, 4> DrawDeviceFixture::Pixel(int x, int y)
{
    const std::vector<uint8_t> pixels = ReadPixels(m_Target, x, y, 1, 1);
    std::array<uint8_t, 4> pixel;
    std::memcpy(pixel.data(), pixels.data(), 4);
    return pixel;
}

void DrawDeviceFixture::ClearTarget(float r, float g, float b, float a)
{
    device->Clear(kGfxClearAll, ColorRGBA(r, g, b, a), 1.0f, 0);
}
