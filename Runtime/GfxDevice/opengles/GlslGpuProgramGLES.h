#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GpuPrograms/UniformValueCache.h"

#include <cstdint>

class CallLayerGLES;
class ConstantBufferSetGLES;
class GfxDeviceGLES;
class GpuProgramParameters;
struct UniformSectionTargetGLES;
struct CreateGpuProgramOutput;
struct GlslStageSourcesGLES;

// Shader stages by the index programs use: 1 vertex, 2 fragment, 3 geometry, 4 hull, 5 domain.
enum
{
    kProgramStageCountGLES = 6,
    kProgramStageVertexGLES = 1,
    kProgramStageFragmentGLES = 2,
    kProgramStageGeometryGLES = 3,
    kProgramStageHullGLES = 4,
    kProgramStageDomainGLES = 5,
};

// The OpenGL ES device's GPU program: one GL program object holding every stage of a pass, which is
// why its stage kind is always 6. Built from one text with each stage in an "#ifdef" block; uniform
// uploads go through a cache of the last values sent, so unchanged uniforms cost no GL call.
class GlslGpuProgramGLES : public GpuProgram
{
public:
    explicit GlslGpuProgramGLES(MemLabelIdentifier label);
    ~GlslGpuProgramGLES() override;

    // Compiles and links the pass text on the device's context and fills the output's channel mask and
    // reflected parameters. A failure leaves the program not supported, with program name 0.
    void Create(GfxDeviceGLES& device, const core::string& source, CreateGpuProgramOutput& output);

    // Makes the program current and uploads what the values buffer holds; answers the value cache.
    float* ApplyProgram(GfxDeviceGLES& device, const GpuProgramParameters& parameters, const uint8_t* values);

    // Whether a per-draw matrix differs from what this program last received for that built-in slot;
    // remembers it. GL keeps uniform values per program, so an unchanged matrix need not be sent again.
    bool ChangeSentBuiltinMatrix(int slot, const float matrix[16]);

    bool IsStagePresent(int stage) const
    {
        return stage >= 0 && stage < kProgramStageCountGLES && m_StagePresent[stage] != 0;
    }
    bool HasTessellation() const
    {
        return m_StagePresent[kProgramStageHullGLES] != 0 || m_StagePresent[kProgramStageDomainGLES] != 0;
    }

    uint32_t m_Shaders[kProgramStageCountGLES] = {};
    uint8_t m_StagePresent[kProgramStageCountGLES] = {};
    uint32_t m_Program = 0;
    // The engine topology the geometry stage takes (0 triangles ... 5 points).
    int32_t m_GeometryInputTopology = 0;
    int32_t m_PatchVertices = 0;
    uint32_t m_ClipDistanceMask = 0;
    // The vertex channels the program reads, as creation reported them.
    uint32_t m_ChannelMask = 0xFFFFFFFFu;
    UniformValueCache m_ValueCache;

private:
    float m_SentBuiltinMatrices[6][16] = {};
    uint8_t m_SentBuiltinMask = 0;
    // The globals section of the last values buffer applied, the parameter list it was read with and
    // where its entries sit: a draw repeated with the same values then skips the cache walk.
    dynamic_array<uint8_t> m_LastGlobals = dynamic_array<uint8_t>(kMemShader);
    dynamic_array<uint32_t> m_LastGlobalEntries = dynamic_array<uint32_t>(kMemShader);
    const dynamic_array<ValueParameter>* m_LastGlobalsParameters = nullptr;

    // Uploads the globals section through the value cache; answers the address after its end marker,
    // null when the section cannot be trusted.
    const uint8_t* ApplyGlobals(CallLayerGLES& layer, ConstantBufferSetGLES& buffers,
                                UniformSectionTargetGLES& target, const uint8_t* values);

    bool Build(GfxDeviceGLES& device, const core::string& source, CreateGpuProgramOutput& output);
    bool CompileStages(GfxDeviceGLES& device, const GlslStageSourcesGLES& stages);
    bool LinkWithAttributes(GfxDeviceGLES& device, const core::string& vertexSource, uint32_t& channelMask);
    bool ReadLinkedStages(GfxDeviceGLES& device, const GlslStageSourcesGLES& stages);
};

// The creation dispatch's entry for GLSL program types on the OpenGL ES device; null when no such
// device is running.
GpuProgram* CreateGlslGpuProgramGLES(const core::string& source, CreateGpuProgramOutput& output);
