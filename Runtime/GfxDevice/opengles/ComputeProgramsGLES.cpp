/*
 * Builds a GL program from compute source, fills a kernel's tables from the linked program's
 * reflection, and writes loose uniforms into that program. Creation yields the GL name that the
 * other two entry points take. Resolving reflects the program into a temporary parameter set, then
 * copies from it into the kernel and into the constant buffer layouts the caller passes in. The
 * uniform records made there carry the location, shape and type by which the setter later picks
 * its GL call, so both sides must agree on what rowCount and colCount mean.
 */
#include "Runtime/GfxDevice/opengles/ComputeProgramsGLES.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/GlslReflectionGLES.h"
#include "Runtime/GfxDevice/opengles/ShaderObjectsGLES.h"

#include <algorithm>

namespace
{
const int kComputeStage = 5;

// The reflection's value types (0 float, 1 int, 2 bool, 5 unsigned) as uniform types.
int32_t UniformType(int32_t valueType)
{
    // Bools share type 1 with signed integers and so go through the signed integer setters; any
    // value not listed, float included, becomes 0.
    switch (valueType)
    {
    case 1:
    case 2:
        return 1;
    case 5:
        return 2;
    default:
        return 0;
    }
}

ComputeShaderParam ToComputeParam(const ValueParameter& value)
{
    ComputeShaderParam param;
    param.nameId = value.name;
    // For a loose uniform this is the GL location, which SetComputeUniformGLES passes on
    // unchanged.
    param.offset = value.index;
    param.arraySize = std::max(value.arraySize, 1);
    // Vectors (matrix columns) first, then components per vector.
    param.rowCount = (value.flags & ValueParameter::kMatrix) != 0 ? value.columnCount : value.rowCount;
    // A matrix of 3 columns and 4 rows gives rowCount 3 and colCount 4; a four-component vector
    // held as one row gives 1 and 4.
    param.colCount = (value.flags & ValueParameter::kMatrix) != 0 ? value.rowCount : value.columnCount;
    param.type = UniformType(value.valueType);
    return param;
}

// Returns the first entry with that name, or null. The pointer leads into the list itself, so it
// must not be used after the list grows or shrinks.
ComputeShaderResource* FindByName(dynamic_array<ComputeShaderResource>& list, int32_t nameId)
{
    for (ComputeShaderResource& entry : list)
    {
        if (entry.nameId == nameId)
            return &entry;
    }
    return nullptr;
}

void ResolveConstantBuffers(const GpuProgramParameters& params, ComputeShaderKernel& kernel,
                            ComputeShaderCB* constantBuffers, unsigned count)
{
    kernel.cbBindPoints.clear();
    // cbBindPoints runs parallel to constantBuffers. Starting from -1 marks each layout this
    // program does not use and lets no bind point survive from an earlier resolve.
    kernel.cbBindPoints.resize_initialized(count, -1);
    for (const ConstantBuffer& reflected : params.GetConstantBuffers())
    {
        // The variant's layouts are a fixed list: a block it does not declare has nothing to feed it.
        for (unsigned i = 0; i < count; ++i)
        {
            ComputeShaderCB& layout = constantBuffers[i];
            if (layout.nameId != reflected.name)
                continue;
            // Members are copied only into a layout that has none, so one that is already filled
            // keeps its offsets when another kernel resolves against it.
            if (layout.params.empty())
            {
                for (const ValueParameter& value : reflected.parameters)
                    layout.params.push_back(ToComputeParam(value));
                if (layout.byteSize == 0)
                    layout.byteSize = static_cast<uint32_t>(reflected.size);
            }
            kernel.cbBindPoints[i] = reflected.bindIndex;
            break;
        }
    }
}

// Each texture gives one entry in textures and one in samplers under the same name;
// UpdateResources relies on that shared name to find a texture's sampler.
void RebuildResources(const GpuProgramParameters& params, ComputeShaderKernel& kernel)
{
    kernel.textures.clear();
    kernel.samplers.clear();
    kernel.buffers.clear();
    kernel.randomWriteTargets.clear();
    for (const TextureParameter& texture : params.GetTextureParams())
    {
        kernel.textures.push_back(ComputeShaderResource{texture.name, texture.index});
        kernel.samplers.push_back(ComputeShaderResource{texture.name, texture.index});
    }
    for (const BufferParameter& buffer : params.GetBufferParams())
        kernel.buffers.push_back(
            ComputeShaderResource{buffer.name, buffer.index, buffer.counterBinding, buffer.counterOffset});
    for (const UAVParameter& image : params.GetUAVParams())
        kernel.randomWriteTargets.push_back(ComputeShaderResource{image.name, image.index});
}

// Adds nothing: a reflected resource without an entry in the kernel is skipped. Buffers and images
// the program no longer reports stay listed with their old bind points; only textures and their
// samplers are removed.
void UpdateResources(const GpuProgramParameters& params, ComputeShaderKernel& kernel)
{
    for (const BufferParameter& buffer : params.GetBufferParams())
    {
        // A storage buffer can be listed for reading or as a random-write target, so the second
        // list is tried when the first has no match.
        ComputeShaderResource* entry = FindByName(kernel.buffers, buffer.name);
        if (entry == nullptr)
            entry = FindByName(kernel.randomWriteTargets, buffer.name);
        if (entry == nullptr)
            continue;
        entry->bindPoint = buffer.index;
        entry->counterBinding = buffer.counterBinding;
        // Without a counter binding the offset has no meaning, so it is reset to -1.
        entry->counterOffset = buffer.counterBinding >= 0 ? buffer.counterOffset : -1;
    }
    for (const UAVParameter& image : params.GetUAVParams())
    {
        if (ComputeShaderResource* entry = FindByName(kernel.randomWriteTargets, image.name))
            entry->bindPoint = image.index;
    }
    const dynamic_array<TextureParameter>& reflected = params.GetTextureParams();
    // Walking backwards keeps the loop index valid across the erase below, since removing an entry
    // moves only those already visited.
    for (size_t i = kernel.textures.size(); i-- > 0;)
    {
        ComputeShaderResource& texture = kernel.textures[i];
        const TextureParameter* found = nullptr;
        // The search does not stop at a match, so for a repeated name the last reflected entry
        // counts.
        for (const TextureParameter& candidate : reflected)
        {
            if (candidate.name == texture.nameId)
                found = &candidate;
        }
        ComputeShaderResource* sampler = FindByName(kernel.samplers, texture.nameId);
        if (found != nullptr)
        {
            // Only the low 16 bits hold the unit; the high half of the texture's bind point is
            // preserved. With a bind point of 0x00030002 and a reflected index of 5, the texture
            // gets 0x00030005 and its sampler plain 5.
            const int32_t unit = found->index & 0xFFFF;
            texture.bindPoint = static_cast<int32_t>(
                (static_cast<uint32_t>(texture.bindPoint) & 0xFFFF0000u) | static_cast<uint32_t>(unit));
            if (sampler != nullptr)
                sampler->bindPoint = unit;
            continue;
        }
        if (sampler != nullptr)
            kernel.samplers.erase(kernel.samplers.begin() + (sampler - kernel.samplers.begin()));
        kernel.textures.erase(kernel.textures.begin() + i);
    }
}
} // namespace

uint32_t CreateComputeProgramGLES(CallLayerGLES& layer, const char* source)
{
    uint32_t shader = CreateShader(layer, kComputeStage, source);
    if (!CheckShaderCompiled(layer, shader))
        return 0;
    EntryPointsGLES& gl = layer.GL();
    const GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, shader);
    gl.glLinkProgram(program);
    // The program keeps what it needs of the shader.
    DeleteShader(layer, shader);
    // Starting from 0 means a query that writes nothing counts as a failed link.
    GLint status = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == GL_TRUE)
        return program;
    LogReport(kLogModeError, 0, "ERROR: Unable to link compute shader!");
    uint32_t failed = program;
    DeleteProgram(layer, failed);
    return 0;
}

void ResolveComputeProgramResourcesGLES(CallLayerGLES& layer, uint32_t program, ComputeShaderKernel& kernel,
                                        ComputeShaderCB* constantBuffers, unsigned constantBufferCount,
                                        bool update)
{
    GpuProgramParameters params;
    ReflectGLSLProgramParameters(layer, program, params, nullptr);

    // Uniforms are rebuilt even when updating, because a newly linked program may assign other
    // locations.
    kernel.uniforms.clear();
    for (const ValueParameter& value : params.GetValueParams())
        kernel.uniforms.push_back(ToComputeParam(value));
    ResolveConstantBuffers(params, kernel, constantBuffers, constantBufferCount);
    if (update)
        UpdateResources(params, kernel);
    else
        RebuildResources(params, kernel);
    // Runs last, when the resource lists and bind points have their final contents.
    kernel.ResizeBindings();
}

// The GL calls used here name the program explicitly, so it need not be current. The call is
// chosen by type, then by vector count, then by components per vector.
void SetComputeUniformGLES(CallLayerGLES& layer, uint32_t program, const ComputeShaderParam& param,
                           size_t byteSize, const void* data)
{
    const int arrayCount = std::max(param.arraySize, 1);
    const int vectors = param.rowCount;
    const int components = param.colCount;
    // An array of two 4x4 matrices expects 2 * 4 * 4 = 32 values, which is 128 bytes.
    const long long expected = static_cast<long long>(arrayCount) * components * vectors;
    // Values are 4 bytes each and a partial one is not counted: 18 bytes make 4 values.
    const long long received = static_cast<long long>(byteSize / 4);
    // A surplus is harmless to the upload, since GL reads only as many values as count and the
    // setter imply.
    if (received > expected)
        LogReport(kLogModeWarning, 0,
                  "ComputeShader: Trying to set uniform with %i elements whereas only %i were expected. The "
                  "excess data is being discarded.",
                  static_cast<int>(received), static_cast<int>(expected));
    else if (received < expected)
    {
        LogReport(kLogModeError, 0,
                  "ComputeShader: Trying to set uniform with %i elements whereas %i were expected. Could not "
                  "set uniform.",
                  static_cast<int>(received), static_cast<int>(expected));
        // Going on would let GL read past the end of data.
        return;
    }
    // These ranges keep the setter table indices below within bounds.
    if (components < 1 || components > 4 || vectors < 1 || vectors > 4)
        return;

    EntryPointsGLES& gl = layer.GL();
    const GLint location = param.offset;
    const GLsizei count = arrayCount;
    if (param.type == 1 || param.type == 2)
    {
        // Integer values are vectors only.
        if (vectors != 1)
            return;
        const GLint* ints = static_cast<const GLint*>(data);
        const GLuint* uints = static_cast<const GLuint*>(data);
        typedef void(GL_APIENTRY * IntSetter)(GLuint, GLint, GLsizei, const GLint*);
        typedef void(GL_APIENTRY * UintSetter)(GLuint, GLint, GLsizei, const GLuint*);
        if (param.type == 1)
        {
            // Indexed by components less one, so three components pick glProgramUniform3iv.
            const IntSetter setters[4] = {gl.glProgramUniform1iv, gl.glProgramUniform2iv,
                                          gl.glProgramUniform3iv, gl.glProgramUniform4iv};
            setters[components - 1](program, location, count, ints);
        }
        else
        {
            const UintSetter setters[4] = {gl.glProgramUniform1uiv, gl.glProgramUniform2uiv,
                                           gl.glProgramUniform3uiv, gl.glProgramUniform4uiv};
            setters[components - 1](program, location, count, uints);
        }
        return;
    }
    const GLfloat* floats = static_cast<const GLfloat*>(data);
    if (vectors == 1)
    {
        typedef void(GL_APIENTRY * VectorSetter)(GLuint, GLint, GLsizei, const GLfloat*);
        const VectorSetter setters[4] = {gl.glProgramUniform1fv, gl.glProgramUniform2fv,
                                         gl.glProgramUniform3fv, gl.glProgramUniform4fv};
        setters[components - 1](program, location, count, floats);
        return;
    }
    typedef void(GL_APIENTRY * MatrixSetter)(GLuint, GLint, GLsizei, GLboolean, const GLfloat*);
    // By vectors (matrix columns), then components: a one-component matrix has no GL call.
    const MatrixSetter setters[3][3] = {
        {gl.glProgramUniformMatrix2fv, gl.glProgramUniformMatrix2x3fv, gl.glProgramUniformMatrix2x4fv},
        {gl.glProgramUniformMatrix3x2fv, gl.glProgramUniformMatrix3fv, gl.glProgramUniformMatrix3x4fv},
        {gl.glProgramUniformMatrix4x2fv, gl.glProgramUniformMatrix4x3fv, gl.glProgramUniformMatrix4fv},
    };
    // Vectors are at least 2 here, so this check leaves both table indices between 0 and 2.
    if (components < 2)
        return;
    // Three columns of four components index [1][2], the 3x4 setter. GL_FALSE means data is
    // already laid out column by column.
    setters[vectors - 2][components - 2](program, location, count, GL_FALSE, floats);
}
