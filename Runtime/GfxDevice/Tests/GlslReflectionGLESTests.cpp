// Parameter reflection of linked GLSL programs: on Mesa at levels 2 and 3, and through a scripted driver
// for the names no compiler produces.
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/Testing/DrawDeviceFixture.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GlslReflectionGLES.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace
{
// No #version line is here, because it must come first and differs by level; the test puts it in
// front. GL may report an array only up to its highest used element, so reading element 3 of World
// and indexing Bones at run time keep them at 4 and 32 vectors.
const char kReflectedSamplersAndMatrices[] =
    "#ifdef VERTEX\n"
    "in vec4 in_POSITION0;\n"
    "uniform vec4 hlslcc_mtx4x4_World[4];\n"
    "uniform vec4 hlslcc_mtx4x4_Bones[32];\n"
    "void main() { gl_Position = hlslcc_mtx4x4_World[0] * in_POSITION0.x + hlslcc_mtx4x4_World[3]\n"
    "  + hlslcc_mtx4x4_Bones[int(in_POSITION0.w)]; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "precision highp float;\n"
    "uniform sampler2D _A;\n"
    "uniform vec4 _Between;\n"
    "uniform highp sampler2DShadow hlslcc_zcmp_Shadow;\n"
    "uniform sampler2D _C;\n"
    "layout(std140) uniform PlimoInstancingProps { vec4 _Inst; };\n"
    "layout(std140) uniform plimoInstancingLower { vec4 _Low; };\n"
    "out vec4 c;\n"
    "void main() { c = texture(_A, vec2(0)) + _Between + vec4(texture(hlslcc_zcmp_Shadow, vec3(0)))\n"
    "  + texture(_C, vec2(0)) + _Inst + _Low; }\n"
    "#endif\n";

// Names are compared as FastPropertyName ids, so the lookup needs the name as the reflection
// stored it, with any stripped prefix gone. The result points into the list and holds only while
// the list is not changed; null means the name was not reflected.
const ValueParameter* ReflectedFindValue(const dynamic_array<ValueParameter>& list, const char* name)
{
    const int32_t id = FastPropertyName::IDFromString(name);
    for (const ValueParameter& parameter : list)
        if (parameter.name == id)
            return &parameter;
    return nullptr;
}

const TextureParameter* ReflectedFindTexture(const GpuProgramParameters& params, const char* name)
{
    const int32_t id = FastPropertyName::IDFromString(name);
    for (const TextureParameter& parameter : params.GetTextureParams())
        if (parameter.name == id)
            return &parameter;
    return nullptr;
}

const BufferParameter* ReflectedFindBuffer(const GpuProgramParameters& params, const char* name)
{
    const int32_t id = FastPropertyName::IDFromString(name);
    for (const BufferParameter& parameter : params.GetBufferParams())
        if (parameter.name == id)
            return &parameter;
    return nullptr;
}

class GlslReflectionOnMesa : public DrawDeviceFixture
{
protected:
    // Asks the driver itself, so an index from the reflection is checked against an independent
    // answer. It needs the name as the GLSL text spells it, prefix included; GL returns -1 for a
    // name that is not active.
    GLint Location(const Program& program, const char* name)
    {
        return device->GetCallLayer().GL().glGetUniformLocation(program.program->m_Program, name);
    }
};
// Each TEST_P of this suite runs once per level, and GetParam() tells the test which one it is in.
INSTANTIATE_TEST_SUITE_P(Levels, GlslReflectionOnMesa, testing::Values(kContextLevelES30, kContextLevelES31));
} // namespace

// Packed matrices come back as matrices (arrays of 8 from 32 vectors), the depth-compare sampler under
// its own name, samplers take units 0, 1, 2 in driver order around another uniform, and uniform blocks
// are bound i to i with the instancing one flagged by its case-sensitive prefix.
TEST_P(GlslReflectionOnMesa, MatricesSamplersAndUniformBlocks)
{
    const std::string text =
        std::string(GetParam() == kContextLevelES31 ? "#version 310 es\n" : "#version 300 es\n") +
        kReflectedSamplersAndMatrices;
    ReferencedPropertyNames names(kMemTempAlloc);
    Program made = MakeProgram(text.c_str());
    ASSERT_TRUE(made.program->IsSupported());
    const GpuProgramParameters& params = *made.Parameters();

    const ValueParameter* world = ReflectedFindValue(params.GetValueParams(), "_World");
    ASSERT_NE(world, nullptr);
    // The parameter is stored as "_World", but its index is the location of the full GLSL name.
    EXPECT_EQ(world->index, Location(made, "hlslcc_mtx4x4_World"));
    // Four vectors make one 4x4 matrix, and a single matrix is stored with array size 0, not 1.
    // The 32 vectors of the bones give 32 / 4 = 8.
    EXPECT_EQ(world->arraySize, 0);
    EXPECT_EQ(world->rowCount, 4);
    EXPECT_EQ(world->columnCount, 4);
    EXPECT_EQ(world->flags, ValueParameter::kMatrix | ValueParameter::kMatrixAsRows);
    const ValueParameter* bones = ReflectedFindValue(params.GetValueParams(), "_Bones");
    ASSERT_NE(bones, nullptr);
    EXPECT_EQ(bones->arraySize, 8);
    EXPECT_EQ(bones->flags, ValueParameter::kMatrix | ValueParameter::kMatrixAsRows);
    const ValueParameter* between = ReflectedFindValue(params.GetValueParams(), "_Between");
    ASSERT_NE(between, nullptr);
    EXPECT_EQ(between->columnCount, 4);
    EXPECT_EQ(between->flags, 0);

    // The driver is free to list the samplers in its own order, so the test does not tie a name to
    // a unit. It collects the units and compares the whole set afterwards.
    std::set<int> units;
    for (const char* name : {"_A", "_Shadow", "_C"})
    {
        const TextureParameter* texture = ReflectedFindTexture(params, name);
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_EQ(texture->samplerIndex, -1);
        EXPECT_EQ(texture->dimension, 2);
        units.insert(texture->index);
        GLint unit = -1;
        // The driver knows the depth-compare sampler only under its prefixed name; asking for
        // "_Shadow" would find no location.
        const std::string glName = std::strcmp(name, "_Shadow") == 0 ? "hlslcc_zcmp_Shadow" : name;
        // Reads the unit back from the linked program, which shows that the reflection also set
        // the sampler uniform and did not just note a number in its list. A query that wrote
        // nothing would leave -1 and fail the comparison.
        device->GetCallLayer().GL().glGetUniformiv(made.program->m_Program, Location(made, glName.c_str()),
                                                   &unit);
        EXPECT_EQ(unit, texture->index) << name;
    }
    // A set drops duplicates, so two samplers sharing a unit would leave fewer than three entries
    // and fail here.
    EXPECT_EQ(units, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(params.GetTextureParams().size(), 3u);

    const dynamic_array<ConstantBuffer>& blocks = params.GetConstantBuffers();
    ASSERT_EQ(blocks.size(), 2u);
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const ConstantBuffer& block = blocks[i];
        EXPECT_EQ(block.bindIndex, static_cast<int>(i));
        // Each block holds one vec4, which is 16 bytes in std140.
        EXPECT_EQ(block.size, 16);
        GLint binding = -1;
        // GL starts every block at binding 0, so for block 1 this passes only if the reflection
        // set the binding in the program.
        device->GetCallLayer().GL().glGetActiveUniformBlockiv(made.program->m_Program, static_cast<GLuint>(i),
                                                              GL_UNIFORM_BLOCK_BINDING, &binding);
        EXPECT_EQ(binding, static_cast<GLint>(i));
        // Block order is the driver's choice as well, so the expected kind follows from the name
        // and not from i. Were neither name to match, the loop would expect two ordinary blocks;
        // the any_of check after it rules that out.
        const bool instancing = block.name == FastPropertyName::IDFromString("PlimoInstancingProps");
        EXPECT_EQ(block.kind, instancing ? ConstantBuffer::kInstancing : ConstantBuffer::kOrdinary);
        ASSERT_EQ(block.parameters.size(), 1u);
        // A member of a uniform block has no location of its own, so this 0 is its offset within
        // the block.
        EXPECT_EQ(block.parameters[0].index, 0);
    }
    EXPECT_TRUE(std::any_of(blocks.begin(), blocks.end(),
                            [](const ConstantBuffer& b) { return b.kind == ConstantBuffer::kInstancing; }));
    // Each block is announced to the device with its size.
    for (const ConstantBuffer& block : blocks)
        EXPECT_GE(device->GetConstantBuffers().FindConstantBuffer(block.name, block.size), 0);
}

namespace
{
// Adds nothing to the fixture but a suite name of its own. Instantiation goes by suite, so the
// tests below can run at the higher level alone while the parent suite keeps both.
class GlslReflectionWithCompute : public GlslReflectionOnMesa
{
};
INSTANTIATE_TEST_SUITE_P(Level3, GlslReflectionWithCompute, testing::Values(kContextLevelES31));

// The fixed numbers differ on purpose: image unit 2, block binding 1, counter offsets 4 and 8, so
// a value taken from the wrong place shows. Both counters feed n, and n is used as an index, which
// keeps them active; a uniform nobody reads may not be reported at all.
const char kReflectedImagesAndStorage[] =
    "#version 310 es\n"
    "#ifdef VERTEX\n"
    "in vec4 in_POSITION0;\n"
    "void main() { gl_Position = in_POSITION0; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "precision highp float;\n"
    "layout(binding = 2, rgba8) uniform writeonly highp image2D _Img;\n"
    "layout(std430, binding = 1) buffer _Data { uint d[]; };\n"
    "layout(binding = 0, offset = 4) uniform atomic_uint _Data_counter;\n"
    "layout(binding = 0, offset = 8) uniform atomic_uint _Lonely_counter;\n"
    "out vec4 c;\n"
    "void main() {\n"
    "  uint n = atomicCounterIncrement(_Data_counter) + atomicCounterIncrement(_Lonely_counter);\n"
    "  d[n] = 1u;\n"
    "  imageStore(_Img, ivec2(0), vec4(1.0));\n"
    "  c = vec4(1.0);\n"
    "}\n"
    "#endif\n";
} // namespace

// Images keep the unit the shader gave them; a storage block takes the atomic counter named after it,
// and a counter without a block becomes a buffer parameter of its own.
TEST_P(GlslReflectionWithCompute, ImagesStorageBlocksAndCounters)
{
    // Without compute the reflection ignores atomic counters, so the expectations below could not
    // hold.
    if ((GetGraphicsCaps().shaderCapsFlags & kShaderCapsCompute) == 0)
        GTEST_SKIP() << "no compute at this level";
    Program made = MakeProgram(kReflectedImagesAndStorage);
    ASSERT_TRUE(made.program->IsSupported());
    const GpuProgramParameters& params = *made.Parameters();

    ASSERT_EQ(params.GetUAVParams().size(), 1u);
    EXPECT_EQ(params.GetUAVParams()[0].name, FastPropertyName::IDFromString("_Img"));
    EXPECT_EQ(params.GetUAVParams()[0].index, 2);

    // Two and not three: the counter "_Data_counter" is folded into the block "_Data", while
    // "_Lonely_counter" finds no block "_Lonely" and makes an entry.
    ASSERT_EQ(params.GetBufferParams().size(), 2u);
    const BufferParameter* data = ReflectedFindBuffer(params, "_Data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->index, 1);
    EXPECT_EQ(data->counterBinding, 0);
    EXPECT_EQ(data->counterOffset, 4);
    const BufferParameter* lonely = ReflectedFindBuffer(params, "_Lonely");
    ASSERT_NE(lonely, nullptr);
    // No storage block stands behind this entry, so it has no binding index; only the counter's
    // binding and offset are filled in.
    EXPECT_EQ(lonely->index, -1);
    EXPECT_EQ(lonely->counterBinding, 0);
    EXPECT_EQ(lonely->counterOffset, 8);
}

namespace
{
// One answer of the scripted glGetActiveUniform. The size is the element count, and the name is
// kept exactly as a driver would report it, with or without "[0]".
struct ReflectedScriptedUniform
{
    const char* name;
    GLint size;
    GLenum type;
};

// What the scripted driver reports: uniforms only, no blocks and no resources.
std::vector<ReflectedScriptedUniform> s_ReflectedUniforms;

// Any query but the uniform count gets 0, so a walk over uniform blocks or other resources finds
// nothing to ask about.
void GL_APIENTRY ScriptedGetProgramiv(GLuint, GLenum name, GLint* value)
{
    *value = name == GL_ACTIVE_UNIFORMS ? static_cast<GLint>(s_ReflectedUniforms.size()) : 0;
}

void GL_APIENTRY ScriptedGetActiveUniform(GLuint, GLuint index, GLsizei bufferSize, GLsizei* length,
                                          GLint* size, GLenum* type, GLchar* name)
{
    const ReflectedScriptedUniform& uniform = s_ReflectedUniforms[index];
    // Script names must be shorter than the caller's buffer: strncpy ends the copy with a null
    // only then, and the length reported is that of the full name.
    std::strncpy(name, uniform.name, static_cast<size_t>(bufferSize));
    *length = static_cast<GLsizei>(std::strlen(uniform.name));
    *size = uniform.size;
    *type = uniform.type;
}

// Matches on the length of the name asked for, so "_List" finds the entry "_List[0]". The first
// match wins. Locations start at 10 to keep them apart from list positions: entry 6 answers 16.
GLint GL_APIENTRY ScriptedGetUniformLocation(GLuint, const GLchar* name)
{
    for (size_t i = 0; i < s_ReflectedUniforms.size(); ++i)
        if (std::strncmp(s_ReflectedUniforms[i].name, name, std::strlen(name)) == 0)
            return static_cast<GLint>(10 + i);
    return -1;
}

// Accepts a sampler unit and drops it, so reflection can run without a GL context.
void GL_APIENTRY ScriptedUniform1i(GLint, GLint)
{
}
} // namespace

// Names no shader compiler of ours writes: an array without "[0]" is refused with the error and left
// out, a "hlslcc_mtx" name too short for its digits is taken as it is, digits out of range keep the
// vector type but lose the prefix, and counters are ignored without compute.
TEST(GlslReflectionScripted, MalformedNamesAndUnsupportedArrays)
{
    // The caps are shared by the whole process, so they are copied before the changes and put back
    // at the end of the test.
    GraphicsCaps saved = GetGraphicsCaps();
    GetGraphicsCaps().gles.hasUniformBuffers = false;
    GetGraphicsCaps().shaderCapsFlags &= ~static_cast<uint32_t>(kShaderCapsCompute);
    // Four of these eight entries become values: the two short "hlslcc_mtx" names, "_Odd" and
    // "_List". The array without "[0]", the gl_ built-in, the counter and the array shadow sampler
    // leave no parameter.
    s_ReflectedUniforms = {
        {"_Arr", 3, GL_FLOAT},
        {"hlslcc_mtx", 1, GL_FLOAT_VEC4},
        {"hlslcc_mtx4x", 1, GL_FLOAT_VEC4},
        {"hlslcc_mtx5x5_Odd", 1, GL_FLOAT_VEC4},
        {"gl_FragCoord", 1, GL_FLOAT_VEC4},
        {"_Cnt_counter", 1, GL_UNSIGNED_INT_ATOMIC_COUNTER},
        {"_List[0]", 2, GL_INT_VEC2},
        {"_Other", 1, GL_SAMPLER_2D_ARRAY_SHADOW},
    };
    CallLayerGLES layer;
    EntryPointsGLES& gl = layer.GL();
    gl.glGetProgramiv = &ScriptedGetProgramiv;
    gl.glGetActiveUniform = &ScriptedGetActiveUniform;
    gl.glGetUniformLocation = &ScriptedGetUniformLocation;
    gl.glUniform1i = &ScriptedUniform1i;

    LogCapture log;
    GpuProgramParameters params;
    // The scripted functions ignore the program name, so 1 is as good as any.
    ReflectGLSLProgramParameters(layer, 1, params, nullptr);
    EXPECT_TRUE(log.Contains("GLSL: unsupported array parameter '_Arr'", kLogModeError));
    // Only "_Arr" is reported; the other entries that are left out go without a message.
    EXPECT_EQ(log.Entries().size(), 1u);

    const dynamic_array<ValueParameter>& values = params.GetValueParams();
    EXPECT_EQ(values.size(), 4u);
    EXPECT_EQ(ReflectedFindValue(values, "_Arr"), nullptr);
    for (const char* name : {"hlslcc_mtx", "hlslcc_mtx4x", "_Odd"})
    {
        const ValueParameter* value = ReflectedFindValue(values, name);
        ASSERT_NE(value, nullptr) << name;
        EXPECT_EQ(value->columnCount, 4) << name;
        EXPECT_EQ(value->arraySize, 0) << name;
        EXPECT_EQ(value->flags, 0) << name;
    }
    const ValueParameter* list = ReflectedFindValue(values, "_List");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->arraySize, 2);
    // The integer type shows in valueType, while the two components of the ivec2 are counted in
    // columnCount as for a float vector.
    EXPECT_EQ(list->valueType, 1);
    EXPECT_EQ(list->columnCount, 2);
    EXPECT_EQ(list->index, 16);
    EXPECT_TRUE(params.GetTextureParams().empty());
    EXPECT_TRUE(params.GetBufferParams().empty());
    GetGraphicsCaps() = saved;
}
