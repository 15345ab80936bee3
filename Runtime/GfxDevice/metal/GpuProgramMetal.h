#pragma once

#include "Runtime/GfxDevice/GpuProgram.h"

#include <cstddef>
#include <cstdint>

namespace mtl
{
class Function;
class Library;
class String;
} // namespace mtl
class GfxDeviceMetal;
class GpuProgramParameters;

// A shader-lab program on Metal: the entry point of a library compiled from the program's source.
class GpuProgramMetal : public GpuProgram
{
public:
    GpuProgramMetal();
    ~GpuProgramMetal() override;

    mtl::Function* GetFunction() const { return m_Function; }
    mtl::String* GetName() const { return m_Name; }
    int GetStage() const { return m_Stage; }
    void SetName(const char* name);
    // The Metal vertex attribute reading each vertex channel, -1 when the program does not read it: the
    // base's channel map, which the program factory fills from the stored program.
    int GetVertexInputIndex(int channel) const
    {
        return channel >= 0 && channel < 8 ? m_ChannelMap[channel] : -1;
    }
    void SetVertexInputIndex(int channel, int attribute)
    {
        if (channel >= 0 && channel < 8)
            m_ChannelMap[channel] = attribute;
    }

    // Compiles the source and takes the entry point; false (and not supported) when either fails.
    bool CreateFromSourceWithStage(int stage, const char* source, size_t sourceLength,
                                   const char* entryPoint);

private:
    mtl::String* m_Name = nullptr;
    mtl::Function* m_Function = nullptr;
    int m_Stage = 0;
};

// For program types 23 (vertex) and 24 (fragment): always a program, marked not supported when it failed.
GpuProgramMetal* CreateGpuProgramMetal(int programType, const uint8_t* blob, size_t blobLength);
// A new (+1) library, or null; prints the compiler's report and the source when it has one.
mtl::Library* CompileMetalLibrary(const char* source, size_t length, bool fastMath);

// Writes a program's values from its prepared values buffer into the constant ring's slots of the
// program's stage and binds its textures; returns the end of the buffer's part for the program.
const uint8_t* WriteProgramConstants(GfxDeviceMetal& device, const GpuProgramMetal& program,
                                     const GpuProgramParameters& parameters, const uint8_t* values);
// The float-to-int rule of the constants: truncation toward zero, NaN to 0, saturation at the limits.
int32_t ConvertFloatToInt(float value);
