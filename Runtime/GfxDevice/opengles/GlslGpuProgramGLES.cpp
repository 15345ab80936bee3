/*
 * Turns the GLSL text of a pass into one linked GL program and later feeds that program the values
 * of each draw. Create runs Build, which splits the text into stages, compiles and links them,
 * reads facts back from the linked program and reflects its parameters. ApplyProgram makes the
 * program current and walks the values buffer strictly in sequence: globals, constant buffers,
 * textures, buffer bindings, stage resources, each part starting where the one before ended. The
 * value cache laid out by Build and a copy of the last globals section spare repeated draws their
 * uniform uploads. All GL work goes through the device's call layer and needs its context to be
 * current.
 */
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GpuPrograms/CreateGpuProgramOutput.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GpuPrograms/ValuesBufferBlocks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslReflectionGLES.h"
#include "Runtime/GfxDevice/opengles/GlslSourcePatchGLES.h"
#include "Runtime/GfxDevice/opengles/GlslUniformsGLES.h"
#include "Runtime/GfxDevice/opengles/ShaderObjectsGLES.h"

#include <cstring>

namespace
{
// Pairs the GLSL name of an input with its vertex channel. The channel is a bit position in the
// channel mask, so channel 3 sets the value 8; it is not the attribute location.
struct AttributeName
{
    const char* name;
    int channel;
};

// Both spellings of each vertex input: the GLSL ES 1.00 texts' and the later ones'. Discovery is a
// substring search of the vertex text, in this order.
const AttributeName kAttributeNames[] = {
    {"_glesVertex", 0},         {"in_POSITION0", 0}, {"_glesInternalTessPos", 0}, {"in_INTERNALTESSPOS0", 0},
    {"_glesNormal", 1},         {"in_NORMAL0", 1},   {"_glesColor", 2},           {"in_COLOR0", 2},
    {"_glesMultiTexCoord0", 3}, {"in_TEXCOORD0", 3}, {"_glesMultiTexCoord1", 4},  {"in_TEXCOORD1", 4},
    {"_glesMultiTexCoord2", 5}, {"in_TEXCOORD2", 5}, {"_glesMultiTexCoord3", 6},  {"in_TEXCOORD3", 6},
    {"_glesTANGENT", 7},        {"in_TANGENT0", 7},
};

// The shader-object stage of each program stage index (see CreateShader).
const int kShaderObjectStage[kProgramStageCountGLES] = {-1, 0, 4, 3, 1, 2};

// A plain substring test: a match inside a longer word counts too, so "texture2D" is also found in
// "texture2DLod".
bool Contains(const core::string& text, const char* part)
{
    return text.find(part) != core::string::npos;
}

// Two values stand for no object, 0 and kInvalidNameGLES, and both must be ruled out before a name
// goes to GL.
bool IsLiveObjectName(uint32_t name)
{
    return name != 0 && name != kInvalidNameGLES;
}

// An input type without an engine counterpart, such as GL_LINES_ADJACENCY, gives -1, and
// ReadLinkedStages then refuses the program. 0 could not serve for this, as it already means
// triangles.
int TopologyOfGeometryInput(GLint type)
{
    switch (type)
    {
    case GL_POINTS:
        return kPrimitivePoints;
    case GL_LINES:
        return kPrimitiveLines;
    case GL_LINE_STRIP:
        return kPrimitiveLineStrip;
    case GL_TRIANGLES:
        return kPrimitiveTriangles;
    case GL_TRIANGLE_STRIP:
        return kPrimitiveTriangleStrip;
    default:
        return -1;
    }
}
} // namespace

GlslGpuProgramGLES::GlslGpuProgramGLES(MemLabelIdentifier label) : GpuProgram(label)
{
    m_StageKind = 6;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    // Programs go before their device; without one there is no call layer to delete through.
    GfxDeviceGLES* device = GetCurrentGfxDeviceGLES();
    if (device == nullptr)
        return;
    CallLayerGLES& layer = device->GetCallLayer();
    for (uint32_t& shader : m_Shaders)
        DeleteShader(layer, shader);
    DeleteProgram(layer, m_Program);
}

void GlslGpuProgramGLES::Create(GfxDeviceGLES& device, const core::string& source,
                                CreateGpuProgramOutput& output)
{
    // An empty text makes nothing and is not an error: the pass simply has no program here.
    if (source.empty())
        return;
    // Set before the work starts, so that each early return below leaves the program marked as not
    // supported; only the last line clears it.
    m_NotSupported = 1;
    const char* shaderName = output.shaderName != nullptr ? output.shaderName->c_str() : "<unknown>";
    if (!Build(device, source, output))
    {
        ConsolePrintf("Note: Creation of internal variant of shader '%s' failed.\n", shaderName);
        return;
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Reflection in Build fills the parameters, so this limit cannot be tested any earlier. With
    // 16 units, 16 texture parameters pass and 17 are refused, even though the program has linked.
    if (output.parameters != nullptr &&
        output.parameters->GetTextureParams().size() > static_cast<size_t>(caps.maxTexUnits))
    {
        ConsolePrintf(
            "Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
            shaderName);
        return;
    }
    m_NotSupported = 0;
}

bool GlslGpuProgramGLES::Build(GfxDeviceGLES& device, const core::string& source,
                               CreateGpuProgramOutput& output)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    GlslStageSourcesGLES stages;
    SplitGlslStages(source, stages);

    // Read from the vertex text rather than from the linked program. Without the feature the mask
    // keeps its 0, and ApplyProgram passes it on with each use.
    if (caps.gles.hasClipCullDistance)
        m_ClipDistanceMask = ReadClipDistanceMask(stages.vertex);

    const bool geometry = (caps.shaderCapsFlags & kShaderCapsGeometry) != 0;
    // Comparing with the whole constant asks for every bit of the capability, where a test against
    // 0 would be content with a part of it.
    const bool tessellation = (caps.shaderCapsFlags & kShaderCapsTessellation) == kShaderCapsTessellation;
    // A stage the device cannot run fails the build before any shader object is made. Hull and
    // domain count together: either one alone already needs tessellation.
    if ((!stages.geometry.empty() && !geometry) ||
        ((!stages.hull.empty() || !stages.domain.empty()) && !tessellation))
        return false;

    if (!CompileStages(device, stages))
        return false;
    // Starts from the caller's mask, because LinkWithAttributes leaves it alone when the text has
    // too many attributes.
    uint32_t channelMask = static_cast<uint32_t>(output.vertexChannelMask);
    if (!LinkWithAttributes(device, stages.vertex, channelMask))
        return false;
    if (!ReadLinkedStages(device, stages))
        return false;

    // Written back only now, so a build that failed in an earlier step leaves the output's mask
    // untouched and creates no parameters.
    output.vertexChannelMask = static_cast<int32_t>(channelMask);
    m_ChannelMask = channelMask;
    GpuProgramParameters* parameters = output.CreateParameters();
    // HasTessellation and the patch size are valid only after ReadLinkedStages, so this cannot
    // move further up.
    SetProgramState(device.GetDeviceState(), device.GetCallLayer(), m_Program, HasTessellation(),
                    m_PatchVertices, 0);
    ReflectGLSLProgramParameters(device.GetCallLayer(), m_Program, *parameters, output.referencedNames);
    // Announces each reflected constant buffer by name and size, with null for its data; the
    // values come when ApplyProgram walks the buffer's section.
    for (const ConstantBuffer& buffer : parameters->GetConstantBuffers())
        device.UpdateConstantBuffer(buffer.name, static_cast<size_t>(buffer.size), nullptr);
    // Has to follow reflection, which supplies the value parameters that the cache is laid out
    // from.
    BuildUniformValueCache(m_ValueCache, *parameters);
    return true;
}

bool GlslGpuProgramGLES::CompileStages(GfxDeviceGLES& device, const GlslStageSourcesGLES& stages)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    CallLayerGLES& layer = device.GetCallLayer();

    if (!stages.vertex.empty())
    {
        if (!caps.gles.hasVertexTextures &&
            (Contains(stages.vertex, "texture2D") || Contains(stages.vertex, "tex2D")))
            LogReport(kLogModeError, 0, "GLES20: vprog textures are used, but not supported.\n");
        else
        {
            // Edits a copy: the stage texts are const, and LinkWithAttributes searches the
            // unedited vertex text afterwards.
            core::string text(stages.vertex);
            // The define goes behind the preamble because GLSL wants #version before everything
            // but comments and blank space.
            if (caps.gles.isAdreno)
                InsertAfterGlslPreamble(text, "#define PLIMO_ADRENO_ES3 1\n");
            if (!caps.gles.hasVertexTextures && caps.rendererString.find("NVIDIA") != core::string::npos)
                RemoveExternalImageExtension(text);
            m_Shaders[kProgramStageVertexGLES] =
                CreateShader(layer, kShaderObjectStage[kProgramStageVertexGLES], text.c_str());
        }
    }
    if (!stages.fragment.empty())
    {
        core::string text(stages.fragment);
        // GLSL ES has no default float precision in fragment shaders, so a plain float declaration
        // would not compile without one. Desktop GLSL has no such rule, hence the test for an ES
        // context.
        if (IsContextLevelES(device.GetContextLevel()))
            AddDefaultFloatPrecision(text, caps.gles.hasHighpFragmentShaders);
        if (caps.gles.isAdreno)
            InsertAfterGlslPreamble(text, "#define PLIMO_ADRENO_ES3 1\n");
        m_Shaders[kProgramStageFragmentGLES] =
            CreateShader(layer, kShaderObjectStage[kProgramStageFragmentGLES], text.c_str());
    }
    // The order of this array mirrors stage indices 3, 4 and 5. For i = 1 the text is the hull's,
    // the stage is 4 and kShaderObjectStage[4] gives 1. Changing one order means changing the
    // others.
    const core::string* others[3] = {&stages.geometry, &stages.hull, &stages.domain};
    for (int i = 0; i < 3; ++i)
    {
        const int stage = kProgramStageGeometryGLES + i;
        if (!others[i]->empty())
            m_Shaders[stage] = CreateShader(layer, kShaderObjectStage[stage], others[i]->c_str());
    }

    // Asking for the compile status can make the driver wait, so it is asked only after every
    // stage has been submitted. Slots of absent stages hold 0 and are skipped. After a failure,
    // the shaders still in m_Shaders are left to the destructor.
    for (uint32_t& shader : m_Shaders)
    {
        if (IsLiveObjectName(shader) && !CheckShaderCompiled(layer, shader))
            return false;
    }
    return true;
}

bool GlslGpuProgramGLES::LinkWithAttributes(GfxDeviceGLES& device, const core::string& vertexSource,
                                            uint32_t& channelMask)
{
    CallLayerGLES& layer = device.GetCallLayer();
    EntryPointsGLES& gl = layer.GL();
    m_Program =
        CreateProgramWithShaders(layer, m_Shaders[kProgramStageVertexGLES], m_Shaders[kProgramStageHullGLES],
                                 m_Shaders[kProgramStageDomainGLES], m_Shaders[kProgramStageGeometryGLES],
                                 m_Shaders[kProgramStageFragmentGLES]);

    const int maxAttributes = GetGraphicsCaps().gles.maxVertexAttribs;
    uint32_t mask = 0;
    // Locations are handed out without gaps in table order and do not follow the channel numbers.
    // A text with in_POSITION0, in_COLOR0 and in_TEXCOORD0 gets locations 0, 1 and 2 and the mask
    // 1 + 4 + 8 = 13.
    GLuint location = 0;
    bool tooMany = false;
    for (const AttributeName& attribute : kAttributeNames)
    {
        if (!Contains(vertexSource, attribute.name))
            continue;
        // Tested before binding, so the highest location used is maxAttributes - 1. The names
        // bound so far stay bound, and the link below still goes ahead.
        if (static_cast<int>(location) >= maxAttributes)
        {
            LogReport(kLogModeError, 0,
                      "Shader uses too many vertex attributes for this platform (max is %i)", maxAttributes);
            tooMany = true;
            break;
        }
        gl.glBindAttribLocation(m_Program, location++, attribute.name);
        mask |= 1u << attribute.channel;
    }
    // After a break the mask lacks the channels not yet reached, so the caller's value is kept
    // rather than a partial one.
    if (!tooMany)
        channelMask = mask;

    // glBindAttribLocation takes effect only at the next link, so linking must come after the
    // loop.
    LinkProgram(layer, m_Program);
    if (!CheckProgramLinked(layer, m_Program))
    {
        m_Program = 0;
        return false;
    }
    return true;
}

bool GlslGpuProgramGLES::ReadLinkedStages(GfxDeviceGLES& device, const GlslStageSourcesGLES& stages)
{
    EntryPointsGLES& gl = device.GetCallLayer().GL();
    // Vertex and fragment are marked present for every linked program, while the other three flags
    // follow whether their text is empty.
    m_StagePresent[kProgramStageVertexGLES] = 1;
    m_StagePresent[kProgramStageFragmentGLES] = 1;
    m_StagePresent[kProgramStageGeometryGLES] = stages.geometry.empty() ? 0 : 1;
    m_StagePresent[kProgramStageHullGLES] = stages.hull.empty() ? 0 : 1;
    m_StagePresent[kProgramStageDomainGLES] = stages.domain.empty() ? 0 : 1;
    // GL reports an error for this query on a program without a tessellation control stage, so it
    // is asked only when there is a hull text. Otherwise the patch size stays 0.
    if (m_StagePresent[kProgramStageHullGLES])
        gl.glGetProgramiv(m_Program, GL_TESS_CONTROL_OUTPUT_VERTICES, &m_PatchVertices);
    if (m_StagePresent[kProgramStageGeometryGLES])
    {
        GLint type = 0;
        gl.glGetProgramiv(m_Program, GL_GEOMETRY_INPUT_TYPE, &type);
        m_GeometryInputTopology = TopologyOfGeometryInput(type);
        if (m_GeometryInputTopology < 0)
        {
            LogReport(kLogModeErrorNoStackTrace, 0,
                      "GLSL shader program has a geometry shader with unsupported primitive input type");
            // The program linked, yet it has to go: Build stops on false, and name 0 makes
            // ApplyProgram turn back at its first test. The topology returns to 0 so that -1 does
            // not stay in the field.
            DeleteProgram(device.GetCallLayer(), m_Program);
            m_Program = 0;
            m_GeometryInputTopology = 0;
            return false;
        }
    }
    return true;
}

float* GlslGpuProgramGLES::ApplyProgram(GfxDeviceGLES& device, const GpuProgramParameters& parameters,
                                        const uint8_t* values)
{
    // Without a live program nothing is bound or sent, but the caller still gets the cache's
    // address, as on every other way out.
    if (!IsLiveObjectName(m_Program))
        return m_ValueCache.values.data();
    CallLayerGLES& layer = device.GetCallLayer();
    SetProgramState(device.GetDeviceState(), layer, m_Program, HasTessellation(), m_PatchVertices,
                    m_ClipDistanceMask);
    ConstantBufferSetGLES& buffers = device.GetConstantBufferSet();
    // Stands before the null test, so a program applied without values does not keep the
    // constant-buffer bindings of the one before it.
    buffers.ResetConstantBufferBindings();
    if (values == nullptr)
        return m_ValueCache.values.data();

    // The cache was laid out for these parameters; parameters of another layout never use it.
    const bool cacheFits = m_ValueCache.offsets.size() >= parameters.GetValueParams().size();
    // Describes the globals section first, with buffer index -1 because no constant buffer is
    // involved. The loop below points the same struct at each constant buffer in turn.
    UniformSectionTargetGLES target = {&parameters.GetValueParams(), cacheFits, -1,
                                       m_ValueCache.values.data(), m_ValueCache.offsets.data(), nullptr, 0};
    const uint8_t* at = cacheFits ? ApplyGlobals(layer, buffers, target, values)
                                  : ApplyUniformSectionGLES(layer, buffers, target, values);
    // The sections follow the order of GetConstantBuffers, and the end of one is the only clue to
    // the start of the next. A null address therefore ends the whole walk, since nothing after
    // that point could be located.
    for (const ConstantBuffer& buffer : parameters.GetConstantBuffers())
    {
        if (at == nullptr)
            return m_ValueCache.values.data();
        target.parameters = &buffer.parameters;
        target.globals = false;
        target.bufferIndex = buffers.SetConstantBufferBinding(buffer.name, buffer.bindIndex, buffer.size);
        at = ApplyUniformSectionGLES(layer, buffers, target, at);
    }
    // The loop tests the address only before a section, so the result of the last one, or of the
    // globals when there are no constant buffers, is tested here.
    if (at == nullptr)
        return m_ValueCache.values.data();

    at = ApplyTextureBlock(at, device, kShaderVertex);
    // Buffer bindings: pairs of parameter position and compute-buffer handle.
    const dynamic_array<BufferParameter>& bufferParams = parameters.GetBufferParams();
    // Position 0xFFFFFFFF ends the list and has no handle after it. The pair 0, 7 binds handle 7
    // with bufferParams[0]. A handle of 0 or a position past the list is still read in full, which
    // keeps the walk in step, but binds nothing.
    for (;;)
    {
        uint32_t position;
        // Copied out bytewise because the address need not be aligned for a uint32_t.
        std::memcpy(&position, at, sizeof(position));
        at += sizeof(position);
        if (position == 0xFFFFFFFFu)
            break;
        uint32_t handle;
        std::memcpy(&handle, at, sizeof(handle));
        at += sizeof(handle);
        if (handle != 0 && position < bufferParams.size())
            device.BindProgramBuffer(handle, bufferParams[position]);
    }
    ApplyStageResourceBlock(at, device, kShaderVertex);
    return m_ValueCache.values.data();
}

const uint8_t* GlslGpuProgramGLES::ApplyGlobals(CallLayerGLES& layer, ConstantBufferSetGLES& buffers,
                                                UniformSectionTargetGLES& target, const uint8_t* values)
{
    // The same bytes as the last section applied through these parameters: every cached uniform already
    // holds its value, and only the matrices go out again.
    if (m_LastGlobalsParameters == target.parameters && IsSameUniformSectionGLES(values, m_LastGlobals, m_LastGlobalEntries))
    {
        ResendUniformMatricesGLES(layer, *target.parameters, values, m_LastGlobalEntries);
        // The stored copy is exactly as long as the section, so the next section is found without
        // walking this one.
        return values + m_LastGlobals.size();
    }
    m_LastGlobalEntries.clear();
    // The walk notes where each entry sits, which is what the comparison and the matrix resend
    // above use at the next call.
    target.entryOffsets = &m_LastGlobalEntries;
    target.entriesSeen = 0;
    const uint8_t* at = ApplyUniformSectionGLES(layer, buffers, target, values);
    // Detached again because ApplyProgram reuses the struct for the constant buffers, whose
    // entries must not join those of the globals.
    target.entryOffsets = nullptr;
    // Only a complete record may stand in for the walk.
    const bool complete = at != nullptr && m_LastGlobalEntries.size() == target.entriesSeen &&
                          m_LastGlobals.resize_uninitialized(static_cast<size_t>(at - values));
    // Fewer offsets than entries seen, or a failed resize, makes the record useless. With the
    // parameter list forgotten, the next call walks the section again; this call's result is
    // returned unchanged.
    if (!complete)
    {
        m_LastGlobals.clear();
        m_LastGlobalsParameters = nullptr;
        return at;
    }
    std::memcpy(m_LastGlobals.data(), values, m_LastGlobals.size());
    m_LastGlobalsParameters = target.parameters;
    return at;
}

bool GlslGpuProgramGLES::ChangeSentBuiltinMatrix(int slot, const float matrix[16])
{
    // The slot must lie between 0 and 5, as there are six stored matrices. Each has one bit of the
    // mask, so slot 3 uses the value 8.
    const uint8_t bit = static_cast<uint8_t>(1u << slot);
    float* sent = m_SentBuiltinMatrices[slot];
    // The mask bit tells a remembered matrix from the zeros the array starts with, so a first
    // matrix of zeros still counts as a change. The comparison is by bytes: 0.0 and -0.0 differ,
    // which costs at most one needless upload.
    if ((m_SentBuiltinMask & bit) != 0 && std::memcmp(sent, matrix, sizeof(m_SentBuiltinMatrices[slot])) == 0)
        return false;
    std::memcpy(sent, matrix, sizeof(m_SentBuiltinMatrices[slot]));
    m_SentBuiltinMask |= bit;
    return true;
}

GpuProgram* CreateGlslGpuProgramGLES(const core::string& source, CreateGpuProgramOutput& output)
{
    GfxDeviceGLES* device = GetCurrentGfxDeviceGLES();
    if (device == nullptr)
        return nullptr;
    GlslGpuProgramGLES* program = PLIMO_NEW(GlslGpuProgramGLES, kMemShader)(kMemShader);
    program->Create(*device, source, output);
    // Returned even when creation failed, so a pointer that is not null does not mean a usable
    // program; the supported state has to be asked for separately.
    return program;
}
