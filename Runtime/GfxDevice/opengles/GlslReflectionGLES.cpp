/*
 * Fills a GpuProgramParameters object from what the GL driver reports about a linked program.
 * Uniform blocks come first, then the bindings of atomic counter buffers, then one pass over the
 * active uniforms that sorts them by GL type into values, matrices, counters, textures, buffers
 * and images. Counters are held back and joined by name to the storage blocks, so the block pass
 * must follow the uniform pass. All steps share one name buffer that the next query overwrites.
 * The walk also changes GL state: it sets uniform block bindings and sampler units.
 */
#include "Runtime/GfxDevice/opengles/GlslReflectionGLES.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/GpuPrograms/ShaderSourceBlocks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

#include <cstring>

namespace
{
const int kNameBufferSize = 1024;
const char kMatrixPrefix[] = "hlslcc_mtx";
const size_t kMatrixPrefixLength = 10;
// "hlslcc_mtx" and its "RxC" digits.
const size_t kMatrixNameSkip = 13;
const char kDepthCompareSamplerPrefix[] = "hlslcc_zcmp";
const size_t kDepthCompareSamplerPrefixLength = 11;
const char kCounterSuffix[] = "_counter";
const size_t kCounterSuffixLength = 8;

// An atomic counter waiting for its storage block: the property id of its name without the suffix,
// the binding of its counter buffer (-1 when unknown) and its byte offset in that buffer.
struct CounterRecord
{
    int32_t name;
    int32_t binding;
    int32_t offset;
};

// A slot of the table indexed by binding point. A name of -1 marks a binding no block uses; a
// counterBinding of -1 means the block has no counter.
struct StorageBlockRecord
{
    int32_t name = -1;
    int32_t binding = -1;
    int32_t counterBinding = -1;
    int32_t counterOffset = -1;
};

bool StartsWith(const char* text, const char* prefix, size_t length)
{
    return std::strncmp(text, prefix, length) == 0;
}

// Value types: base type code and components; 0 components when the type is not a value.
struct ValueTypeInfo
{
    int baseType;
    int components;
};

// Codes are 0 for float, 1 for int, 2 for bool and 5 for unsigned. The upload code in
// GlslUniformsGLES.cpp tests for 0 and 5 and sends the rest as signed integers, so both places
// must agree.
ValueTypeInfo GetValueType(uint32_t type)
{
    switch (type)
    {
    case GL_FLOAT:
        return {0, 1};
    case GL_FLOAT_VEC2:
        return {0, 2};
    case GL_FLOAT_VEC3:
        return {0, 3};
    case GL_FLOAT_VEC4:
        return {0, 4};
    case GL_INT:
        return {1, 1};
    case GL_INT_VEC2:
        return {1, 2};
    case GL_INT_VEC3:
        return {1, 3};
    case GL_INT_VEC4:
        return {1, 4};
    case GL_UNSIGNED_INT:
        return {5, 1};
    case GL_UNSIGNED_INT_VEC2:
        return {5, 2};
    case GL_UNSIGNED_INT_VEC3:
        return {5, 3};
    case GL_UNSIGNED_INT_VEC4:
        return {5, 4};
    case GL_BOOL:
        return {2, 1};
    case GL_BOOL_VEC2:
        return {2, 2};
    case GL_BOOL_VEC3:
        return {2, 3};
    case GL_BOOL_VEC4:
        return {2, 4};
    default:
        return {0, 0};
    }
}

// GL matrix types are named by columns, then rows.
const uint32_t kMatrixTypes[3][3] = {
    {GL_FLOAT_MAT2, GL_FLOAT_MAT2x3, GL_FLOAT_MAT2x4},
    {GL_FLOAT_MAT3x2, GL_FLOAT_MAT3, GL_FLOAT_MAT3x4},
    {GL_FLOAT_MAT4x2, GL_FLOAT_MAT4x3, GL_FLOAT_MAT4},
};

// Finds the type in the table and turns its position into a shape: GL_FLOAT_MAT4x3 sits at [2][1],
// which gives 4 columns and 3 rows. On false the outputs are left untouched.
bool GetMatrixShape(uint32_t type, int& rows, int& columns)
{
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
        {
            if (kMatrixTypes[c][r] == type)
            {
                rows = r + 2;
                columns = c + 2;
                return true;
            }
        }
    }
    return false;
}

// Sets isBuffer only when it returns true.
bool IsImageType(uint32_t type, bool& isBuffer)
{
    switch (type)
    {
    case GL_IMAGE_BUFFER:
    case GL_INT_IMAGE_BUFFER:
    case GL_UNSIGNED_INT_IMAGE_BUFFER:
        isBuffer = true;
        return true;
    case GL_IMAGE_2D:
    case GL_IMAGE_3D:
    case GL_IMAGE_CUBE:
    case GL_IMAGE_2D_ARRAY:
    case GL_INT_IMAGE_2D:
    case GL_INT_IMAGE_3D:
    case GL_INT_IMAGE_CUBE:
    case GL_INT_IMAGE_2D_ARRAY:
    case GL_UNSIGNED_INT_IMAGE_2D:
    case GL_UNSIGNED_INT_IMAGE_3D:
    case GL_UNSIGNED_INT_IMAGE_CUBE:
    case GL_UNSIGNED_INT_IMAGE_2D_ARRAY:
        isBuffer = false;
        return true;
    default:
        return false;
    }
}

// Reads one integer property. The value starts at -1, so a query that writes nothing reads as
// "none" to the callers, which test for negative results.
GLint GetResourceInteger(EntryPointsGLES& gl, uint32_t program, GLenum interface, GLuint index,
                         GLenum property)
{
    GLint value = -1;
    gl.glGetProgramResourceiv(program, interface, index, 1, &property, 1, nullptr, &value);
    return value;
}

GLint GetActiveResourceCount(EntryPointsGLES& gl, uint32_t program, GLenum interface)
{
    GLint count = 0;
    gl.glGetProgramInterfaceiv(program, interface, GL_ACTIVE_RESOURCES, &count);
    return count;
}

// Lists the blocks in driver order, so a block's index is also its position in the list. The
// caller lends its name buffer, which must hold kNameBufferSize characters.
void ReflectUniformBlocks(EntryPointsGLES& gl, uint32_t program, GpuProgramParameters& params, char* name)
{
    dynamic_array<ConstantBuffer>& buffers = params.GetConstantBuffers();
    // Emptied before the count is tested, so a program without blocks does not keep an earlier
    // list.
    buffers.clear_dealloc();
    GLint count = 0;
    gl.glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &count);
    if (count <= 0)
        return;
    buffers.reserve(static_cast<size_t>(count));
    for (GLint i = 0; i < count; ++i)
    {
        name[0] = '\0';
        gl.glGetActiveUniformBlockName(program, i, kNameBufferSize, nullptr, name);
        GLint size = 0;
        gl.glGetActiveUniformBlockiv(program, i, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        ConstantBuffer buffer;
        buffer.name = FastPropertyName::IDFromString(name);
        buffer.size = size;
        buffer.bindIndex = i;
        buffer.kind =
            ConstantBuffer::IsInstancingName(name) ? ConstantBuffer::kInstancing : ConstantBuffer::kOrdinary;
        buffers.push_back(buffer);
        // The block index doubles as the binding point, matching the bindIndex stored above: block
        // 2 reads from binding 2.
        gl.glUniformBlockBinding(program, i, i);
    }
}

// Cuts a name at a position, keeping the buffer's terminator.
void CutAt(char* name, size_t& length, size_t at)
{
    name[at] = '\0';
    length = at;
}
} // namespace

// Shadow, integer and multisample variants share the dimension of their plain type. The reflection
// pass takes -1 as the cue to try the image types next.
int GetSamplerDimensionGLES(uint32_t glType)
{
    switch (glType)
    {
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW:
    case GL_SAMPLER_2D_MULTISAMPLE:
    case GL_INT_SAMPLER_2D:
    case GL_INT_SAMPLER_2D_MULTISAMPLE:
    case GL_UNSIGNED_INT_SAMPLER_2D:
    case GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE:
        return 2;
    case GL_SAMPLER_3D:
    case GL_INT_SAMPLER_3D:
    case GL_UNSIGNED_INT_SAMPLER_3D:
        return 3;
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_CUBE_SHADOW:
    case GL_INT_SAMPLER_CUBE:
    case GL_UNSIGNED_INT_SAMPLER_CUBE:
        return 4;
    case GL_SAMPLER_2D_ARRAY:
        return 5;
    case GL_SAMPLER_CUBE_MAP_ARRAY:
        return 6;
    case GL_SAMPLER_BUFFER:
    case GL_INT_SAMPLER_BUFFER:
    case GL_UNSIGNED_INT_SAMPLER_BUFFER:
        return 7;
    default:
        return -1;
    }
}

// Without uniform buffer support the block list is not touched and block members are not looked
// up; without compute support counters and storage blocks are skipped.
void ReflectGLSLProgramParameters(CallLayerGLES& layer, uint32_t program, GpuProgramParameters& params,
                                  ReferencedPropertyNames* names)
{
    EntryPointsGLES& gl = layer.GL();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool uniformBuffers = caps.gles.hasUniformBuffers;
    const bool compute = (caps.shaderCapsFlags & kShaderCapsCompute) != 0;
    char name[kNameBufferSize];

    if (uniformBuffers)
        ReflectUniformBlocks(gl, program, params, name);

    // Indexed by atomic counter buffer index, the number that GL_ATOMIC_COUNTER_BUFFER_INDEX gives
    // for a counter uniform further down.
    dynamic_array<int32_t> counterBindings(kMemTempAlloc);
    if (compute)
    {
        const GLint count = GetActiveResourceCount(gl, program, GL_ATOMIC_COUNTER_BUFFER);
        for (GLint i = 0; i < count; ++i)
            counterBindings.push_back(
                GetResourceInteger(gl, program, GL_ATOMIC_COUNTER_BUFFER, i, GL_BUFFER_BINDING));
    }

    dynamic_array<CounterRecord> counters(kMemTempAlloc);
    // Units are handed out in the order samplers turn up; uniforms of other types use none.
    int nextTextureUnit = 0;
    GLint uniformCount = 0;
    gl.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniformCount);
    for (GLint i = 0; i < uniformCount; ++i)
    {
        GLsizei written = 0;
        GLint arraySize = 0;
        GLenum type = 0;
        name[0] = '\0';
        gl.glGetActiveUniform(program, i, kNameBufferSize, &written, &arraySize, &type, name);
        name[kNameBufferSize - 1] = '\0';
        // Built-in uniforms belong to GL and match no shader property.
        if (StartsWith(name, "gl_", 3))
            continue;

        GLint location = gl.glGetUniformLocation(program, name);
        GLint blockIndex = -1;
        // A block member has no location, so the same variable takes its byte offset inside the
        // block instead. A blockIndex that stays -1 marks a plain global, and tells later code how
        // to read the number.
        if (location == -1 && uniformBuffers)
        {
            const GLuint index = static_cast<GLuint>(i);
            gl.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &location);
            gl.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &blockIndex);
            // Atomic counters have neither a location nor a uniform block, so for them the index
            // becomes that of their counter buffer.
            if (blockIndex < 0 && compute)
                blockIndex =
                    GetResourceInteger(gl, program, GL_UNIFORM, index, GL_ATOMIC_COUNTER_BUFFER_INDEX);
        }

        char* shortName = name;
        size_t length = std::strlen(name);
        int flags = ValueParameter::kMatrix;
        // A name too short to hold the digits is taken as it is.
        if (length >= kMatrixNameSkip && StartsWith(name, kMatrixPrefix, kMatrixPrefixLength))
        {
            // The matrix arrives as an array of vectors, its shape spelled in the name.
            // "hlslcc_mtx4x4_World[0]" with array size 4 has '4' at positions 10 and 12, becomes
            // GL_FLOAT_MAT4 and, divided by 4 columns, one matrix. With array size 12 it would be
            // an array of three.
            const int rows = name[10] - '0';
            const int columns = name[12] - '0';
            if (rows >= 2 && rows <= 4 && columns >= 2 && columns <= 4)
            {
                type = kMatrixTypes[columns - 2][rows - 2];
                arraySize /= columns;
            }
            // The prefix is dropped even when the digits are out of range; type and array size
            // then stay as the driver gave them.
            shortName = name + kMatrixNameSkip;
            length -= kMatrixNameSkip;
            // A single matrix still carries the "[0]" of its vector array; cutting it here keeps
            // "_World" from being taken for an array below. Real matrix arrays keep it for the
            // array test.
            if (length >= 4 && arraySize == 1 && shortName[length - 3] == '[')
                CutAt(shortName, length, length - 3);
            // Tells the upload code that GLSL holds vectors here, so it must use glUniform4fv or
            // glUniform3fv and not the matrix calls.
            flags = ValueParameter::kMatrix | ValueParameter::kMatrixAsRows;
        }

        bool endsWithIndex = false;
        if (IsArrayUniformName(shortName, static_cast<int>(length), arraySize, &endsWithIndex))
        {
            // Only names ending in an index can be cut back to the property name; others are
            // logged and left out.
            if (!endsWithIndex)
            {
                LogReport(kLogModeError, 0, "GLSL: unsupported array parameter '%s'", shortName);
                continue;
            }
            CutAt(shortName, length, length - 3);
        }
        else
        {
            // Zero, not the driver's 1, stands for a parameter that is no array.
            arraySize = 0;
            if (StartsWith(shortName, kDepthCompareSamplerPrefix, kDepthCompareSamplerPrefixLength))
            {
                shortName += kDepthCompareSamplerPrefixLength;
                length -= kDepthCompareSamplerPrefixLength;
            }
        }

        const ValueTypeInfo value = GetValueType(type);
        int rows = 0;
        int columns = 0;
        if (value.components != 0)
        {
            params.AddValueParam(shortName, location, arraySize, value.baseType, value.components, blockIndex,
                                 names);
            continue;
        }
        if (GetMatrixShape(type, rows, columns))
        {
            params.AddMatrixParam(shortName, location, arraySize, 0, rows, columns, blockIndex, flags, names);
            continue;
        }
        if (type == GL_UNSIGNED_INT_ATOMIC_COUNTER)
        {
            // A counter belongs to a buffer only through its name, so "hits_counter" is kept as
            // "hits" and a bare "_counter", which would leave an empty name, is skipped.
            if (!compute || length < kCounterSuffixLength + 1 ||
                std::strcmp(shortName + length - kCounterSuffixLength, kCounterSuffix) != 0)
                continue;
            CutAt(shortName, length, length - kCounterSuffixLength);
            // The range check also covers a blockIndex of -1, which must not be used as an index.
            const int32_t binding =
                blockIndex >= 0 && static_cast<size_t>(blockIndex) < counterBindings.size()
                    ? counterBindings[blockIndex]
                    : -1;
            counters.push_back(CounterRecord{FastPropertyName::IDFromString(shortName), binding, location});
            continue;
        }
        const int dimension = GetSamplerDimensionGLES(type);
        if (dimension != -1)
        {
            const int unit = nextTextureUnit++;
            gl.glUniform1i(location, unit);
            // The top bit tells a texture buffer's unit from a storage buffer's binding, since
            // both go through AddBufferParam: unit 3 becomes 0x80000003.
            if (dimension == 7)
                params.AddBufferParam(shortName, static_cast<int>(static_cast<uint32_t>(unit) | 0x80000000u),
                                      names, -1, -1);
            else
                params.AddTextureParam(shortName, unit, -1, dimension, names);
            continue;
        }
        bool bufferImage = false;
        if (IsImageType(type, bufferImage))
        {
            GLint unit = 0;
            // Image units are read back from the program, not assigned as for samplers. Buffer
            // images are then marked with bit 0x40000000.
            gl.glGetUniformiv(program, location, &unit);
            if (bufferImage)
                unit = static_cast<GLint>(static_cast<uint32_t>(unit) | 0x40000000u);
            params.AddUAVParam(shortName, unit, unit, names);
        }
    }

    if (compute)
    {
        // Indexed by binding point, so blocks are added in binding order.
        dynamic_array<StorageBlockRecord> blocks(kMemTempAlloc);
        const GLint count = GetActiveResourceCount(gl, program, GL_SHADER_STORAGE_BLOCK);
        for (GLint i = 0; i < count; ++i)
        {
            name[0] = '\0';
            gl.glGetProgramResourceName(program, GL_SHADER_STORAGE_BLOCK, i, kNameBufferSize, nullptr, name);
            name[kNameBufferSize - 1] = '\0';
            const GLint binding =
                GetResourceInteger(gl, program, GL_SHADER_STORAGE_BLOCK, i, GL_BUFFER_BINDING);
            // Also turns away the -1 of a failed query, which must not become an index or a table
            // size.
            if (binding < 0 || binding >= kMaxStorageBufferBindingsGLES)
                continue;
            StorageBlockRecord record;
            record.name = FastPropertyName::IDFromString(name);
            record.binding = binding;
            for (size_t c = 0; c < counters.size(); ++c)
            {
                // Each counter is used once: it is erased when its block claims it, so the final
                // loop sees just the unclaimed ones. The break is needed because erasing shifts
                // the later entries.
                if (counters[c].name == record.name)
                {
                    record.counterBinding = counters[c].binding;
                    record.counterOffset = counters[c].offset;
                    counters.erase(counters.begin() + c);
                    break;
                }
            }
            // Grows the table just far enough. Bindings 0 and 3 give four slots, of which 1 and 2
            // keep the name -1 and are passed over below.
            if (blocks.size() < static_cast<size_t>(binding) + 1)
                blocks.resize_initialized(static_cast<size_t>(binding) + 1, StorageBlockRecord());
            blocks[binding] = record;
        }
        for (const StorageBlockRecord& block : blocks)
        {
            if (block.name != -1)
                params.AddBufferParam(FastPropertyName::GetName(block.name), block.binding, names,
                                      block.counterBinding, block.counterOffset);
        }
        // Counters that no block claimed are still recorded, with -1 as the buffer binding.
        for (const CounterRecord& counter : counters)
            params.AddBufferParam(FastPropertyName::GetName(counter.name), -1, names, counter.binding,
                                  counter.offset);
    }

    params.Finalize();
}
