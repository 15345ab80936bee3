// GLSL programs on Mesa: creation from pass texts, its failures, and uploading values through the
// per-program cache.
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/GfxDevice/GpuPrograms/BuiltinShaderValues.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Testing/DrawDeviceFixture.h"
#include "Runtime/GfxDevice/opengles/GLProcAddress.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GlslUniformsGLES.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{
// Fragment text without a default precision: it compiles only with the line creation inserts.
const char kProgramColorPass[] = "#version 300 es\n"
                                 "#ifdef VERTEX\n"
                                 "in vec4 in_POSITION0;\n"
                                 "in vec4 in_COLOR0;\n"
                                 "out vec4 v_Color;\n"
                                 "void main() { gl_Position = in_POSITION0; v_Color = in_COLOR0; }\n"
                                 "#endif\n"
                                 "#ifdef FRAGMENT\n"
                                 "in vec4 v_Color;\n"
                                 "out vec4 fragColor;\n"
                                 "void main() { fragColor = v_Color; }\n"
                                 "#endif\n";

// The newline at the end is part of the text, since ProgramHasLine compares whole strings and not
// fragments.
const char kProgramNoteLine[] = "Note: Creation of internal variant of shader 'Test/Shader' failed.\n";

// Looks for one exact line among those captured and ignores the rest, so a test still passes when
// a compile log or other output surrounds the note.
bool ProgramHasLine(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& candidate : lines)
        if (candidate == line)
            return true;
    return false;
}

int32_t PropertyId(const char* name)
{
    return FastPropertyName::IDFromString(name);
}

// Adds the two ends of a value test to the draw fixture: BuildValues packs a property sheet into
// the buffer that Use applies, and Read asks GL what the program then holds. Tests can so check
// both the calls that were sent and the value that arrived.
class GlslProgramOnMesa : public DrawDeviceFixture
{
protected:
    // Empties the buffer first, so a rebuild holds nothing from an earlier sheet. Nothing reaches
    // the program until the buffer is passed to Use, and a data pointer taken before a rebuild
    // must not be used after it.
    void BuildValues(const Program& program, const ShaderPropertySheet& sheet, dynamic_array<uint8_t>& values)
    {
        values.clear_dealloc();
        program.Parameters()->PrepareValues(GetBuiltinShaderValues(*device), &sheet, nullptr, values, 0,
                                            nullptr, nullptr);
    }
    // Asks the driver and not the reflected parameters, so a reading does not depend on the
    // reflection under test. GL answers -1 for a name that is not an active uniform.
    GLint Location(const Program& program, const char* name)
    {
        return device->GetCallLayer().GL().glGetUniformLocation(program.program->m_Program, name);
    }
    // T has to match the getter named in function: GLint for glGetUniformiv, GLuint for
    // glGetUniformuiv, GLfloat for glGetUniformfv. The cast hides a mismatch from the compiler. GL
    // writes every component of the uniform, so out needs room for all of them, such as nine
    // floats for a mat3.
    template <typename T>
    void Read(const char* function, const Program& program, const char* name, T* out)
    {
        typedef void(GL_APIENTRY * Getter)(GLuint, GLint, T*);
        Getter get = reinterpret_cast<Getter>(GetGLProcAddress(function));
        // A failed assertion returns from Read alone and the calling test goes on, with its output
        // variable still at the initial value.
        ASSERT_NE(get, nullptr);
        get(program.program->m_Program, Location(program, name), out);
    }
};
} // namespace

TEST(GlslUniformConversion, FloatsBecomeIntegersByTruncationWithSaturation)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A plain C++ cast of NaN or of an out-of-range float to an integer is undefined, so these
    // results need explicit handling. 3e9 tells the two conversions apart: it is above the signed
    // limit and clamps to 2147483647, but fits the unsigned range and stays 3000000000. The lowest
    // signed value is written as a subtraction because 2147483648 does not fit an int literal.
    const struct
    {
        float value;
        int32_t asInt;
        uint32_t asUnsigned;
    } cases[] = {
        {2.9f, 2, 2u},
        {-2.9f, -2, 0u},
        {-0.5f, 0, 0u},
        {nan, 0, 0u},
        {3e9f, 2147483647, 3000000000u},
        {5e9f, 2147483647, 4294967295u},
        {-3e9f, -2147483647 - 1, 0u},
        {inf, 2147483647, 4294967295u},
        {-inf, -2147483647 - 1, 0u},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ConvertUniformFloatToInt(c.value), c.asInt) << c.value;
        EXPECT_EQ(ConvertUniformFloatToUInt(c.value), c.asUnsigned) << c.value;
    }
}

// A pass text becomes a linked program of stage kind 6: the fragment stage got its default precision,
// the channels found are the output's mask and the parameters are reflected.
TEST_F(GlslProgramOnMesa, PassTextBecomesALinkedProgramWithItsChannels)
{
    fstest::ConsoleCapture console;
    const Program made = MakeProgram(kProgramColorPass);
    ASSERT_NE(made.program, nullptr);
    EXPECT_TRUE(made.program->IsSupported());
    EXPECT_NE(made.program->m_Program, 0u);
    // 6 is binary 110, with bits 1 and 2 set, the same two stages that the loop below expects to
    // be present.
    EXPECT_EQ(made.program->m_StageKind, 6);
    // 0x5 has bits 0 and 2 set. Bit 0 stands for the position, as the pass without a color input
    // further down yields 0x1, and bit 2 for the color.
    EXPECT_EQ(made.output->vertexChannelMask, 0x5);
    EXPECT_NE(made.Parameters(), nullptr);
    for (int stage = 0; stage < kProgramStageCountGLES; ++stage)
        EXPECT_EQ(made.program->IsStagePresent(stage), stage == 1 || stage == 2) << stage;
    EXPECT_TRUE(console.Get().empty());
}

TEST_F(GlslProgramOnMesa, EmptyTextMakesNoObjectAndStaysSupported)
{
    fstest::ConsoleCapture console;
    // Recording has to start before the program is made, or a glCreateProgram call during creation
    // would go uncounted.
    Record();
    const Program made = MakeProgram("");
    ASSERT_NE(made.program, nullptr);
    EXPECT_TRUE(made.program->IsSupported());
    // A zero GL program alone does not mean failure: here it goes with a supported program, while
    // a failed creation has zero and is unsupported.
    EXPECT_EQ(made.program->m_Program, 0u);
    EXPECT_EQ(recorder->Count("glCreateProgram"), 0);
    EXPECT_TRUE(console.Get().empty());
}

// Every failed creation leaves a program object that is not supported, with no GL program, and says
// so on the console.
TEST_F(GlslProgramOnMesa, FailedCreationsAreMarkedUnsupportedWithTheNote)
{
    const struct
    {
        const char* name;
        const char* text;
        // Written to the capability in every round, so a case does not inherit the value of the
        // one before it.
        bool vertexTextures;
        // False takes the geometry capability away; true leaves whatever the device reported and
        // does not grant it.
        bool geometry;
        // Null where only the console note is checked, as for compile errors, whose wording
        // belongs to the driver.
        const char* error;
    } cases[] = {
        {"no vertex block",
         "#version 300 es\n#ifdef FRAGMENT\nout vec4 c;\nvoid main(){ c = vec4(1); }\n#endif\n", true, true,
         nullptr},
        {"fragment does not compile",
         "#version 300 es\n#ifdef VERTEX\nvoid main(){ gl_Position = vec4(0); }\n#endif\n"
         "#ifdef FRAGMENT\nvoid main(){ nonsense }\n#endif\n",
         true, true, nullptr},
        {"vertex textures",
         "#version 300 es\n#ifdef VERTEX\nuniform sampler2D t;\n"
         "void main(){ gl_Position = texture2D(t, vec2(0)); }\n#endif\n"
         "#ifdef FRAGMENT\nout vec4 c;\nvoid main(){ c = vec4(1); }\n#endif\n",
         false, true, "GLES20: vprog textures are used, but not supported.\n"},
        {"geometry without the capability",
         "#version 310 es\n#ifdef VERTEX\nvoid main(){ gl_Position = vec4(0); }\n#endif\n"
         "#ifdef FRAGMENT\nout vec4 c;\nvoid main(){ c = vec4(1); }\n#endif\n#ifdef GEOMETRY\nvoid "
         "main(){}\n#endif\n",
         true, false, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GetGraphicsCaps().gles.hasVertexTextures = c.vertexTextures;
        // The bit is cleared and not put back within the loop, so a case that needs geometry
        // shaders must stand before the one that removes them. That one is last now.
        if (!c.geometry)
            GetGraphicsCaps().shaderCapsFlags &= ~static_cast<uint32_t>(kShaderCapsGeometry);
        // Both captures are new in each round, so the note or error of an earlier case cannot
        // satisfy the checks of a later one.
        LogCapture log;
        fstest::ConsoleCapture console;
        const Program made = MakeProgram(c.text);
        ASSERT_NE(made.program, nullptr);
        EXPECT_FALSE(made.program->IsSupported());
        EXPECT_EQ(made.program->m_Program, 0u);
        // The parameters are null after a failure, so code must check IsSupported before it
        // follows this pointer.
        EXPECT_EQ(made.Parameters(), nullptr);
        EXPECT_TRUE(ProgramHasLine(console.Get(), kProgramNoteLine));
        if (c.error != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.error, kLogModeError));
        }
    }
}

// Both spellings of the position bind a location each, in discovery order, for one channel bit.
TEST_F(GlslProgramOnMesa, BothPositionSpellingsBindTwoLocationsAndOneChannel)
{
    std::string text(kProgramColorPass);
    // The second spelling stands only in a GLSL comment, and the test still expects a binding for
    // it: names are found by searching the text, not by parsing declarations. The color input goes
    // from both the declaration and its use, so its bit must be missing from the mask.
    text.replace(text.find("in vec4 in_COLOR0;"), 18, "// _glesVertex\n");
    text.replace(text.find("v_Color = in_COLOR0;"), 20, "v_Color = vec4(1);");
    Record();
    const Program made = MakeProgram(text.c_str());
    ASSERT_TRUE(made.program->IsSupported());
    const std::vector<std::vector<double>> binds = recorder->Arguments("glBindAttribLocation");
    ASSERT_EQ(binds.size(), 2u);
    // Argument 1 of glBindAttribLocation is the attribute index, after the program and before the
    // name.
    EXPECT_EQ(binds[0][1], 0.0);
    EXPECT_EQ(binds[1][1], 1.0);
    // Two locations were used up but only bit 0 is set, so the number of bits in the mask can be
    // lower than the number of bindings.
    EXPECT_EQ(made.output->vertexChannelMask, 0x1);
}

// With all eighteen names and room for sixteen attributes, sixteen are bound, the error comes once and
// the mask stays as it was given.
TEST_F(GlslProgramOnMesa, EighteenNamesWithSixteenAttributesBindSixteen)
{
    // Set by hand so the limit, and the number in the expected message, do not depend on the
    // driver.
    GetGraphicsCaps().gles.maxVertexAttribs = 16;
    std::string text(kProgramColorPass);
    // The inserted comment lines hold sixteen names. With in_POSITION0 and in_COLOR0, which the
    // pass declares itself, that makes eighteen, two more than the limit.
    text.insert(text.find("in vec4 in_POSITION0;"),
                "// _glesVertex _glesInternalTessPos in_INTERNALTESSPOS0 _glesNormal in_NORMAL0 _glesColor\n"
                "// _glesMultiTexCoord0 in_TEXCOORD0 _glesMultiTexCoord1 in_TEXCOORD1 _glesMultiTexCoord2\n"
                "// in_TEXCOORD2 _glesMultiTexCoord3 in_TEXCOORD3 _glesTANGENT in_TANGENT0\n");
    LogCapture log;
    Record();
    const Program made = MakeProgram(text.c_str());
    ASSERT_TRUE(made.program->IsSupported());
    EXPECT_EQ(recorder->Count("glBindAttribLocation"), 16);
    EXPECT_EQ(log.Count("Shader uses too many vertex attributes for this platform (max is 16)"), 1);
    // -1 has all bits set. Running out of attributes does not fail the creation, but the mask is
    // not narrowed to the channels that were bound, as it is in the tests above.
    EXPECT_EQ(made.output->vertexChannelMask, -1);
}

TEST_F(GlslProgramOnMesa, MoreSamplersThanTextureUnitsMarkTheProgramUnsupported)
{
    // One unit against two samplers. Both are sampled into the output color, so the linker cannot
    // drop either as inactive and the count stays at two.
    GetGraphicsCaps().maxTexUnits = 1;
    fstest::ConsoleCapture console;
    const Program made =
        MakeProgram("#version 300 es\n#ifdef VERTEX\nin vec4 in_POSITION0;\n"
                    "void main(){ gl_Position = in_POSITION0; }\n#endif\n"
                    "#ifdef FRAGMENT\nuniform sampler2D _A;\nuniform sampler2D _B;\nout vec4 c;\n"
                    "void main(){ c = texture(_A, vec2(0)) + texture(_B, vec2(1)); }\n#endif\n");
    ASSERT_NE(made.program, nullptr);
    EXPECT_FALSE(made.program->IsSupported());
    // The program did compile and link, so its GL object exists although it is unsupported. A
    // nonzero m_Program is therefore no proof that a program may be used.
    EXPECT_NE(made.program->m_Program, 0u);
    EXPECT_TRUE(ProgramHasLine(
        console.Get(), "Warning: Shader 'Test/Shader' exceeds the number of texture image units, marking as "
                       "unsupported.\n"));
}

// Driver patches reach the compiled texts: the Adreno define after the preamble of both stages, and on
// NVIDIA GPUs without vertex textures no external-image directive in the vertex stage.
TEST_F(GlslProgramOnMesa, DriverPatchesReachTheCompiledTexts)
{
    // The capabilities must be changed before MakeProgram, because the patches are applied to the
    // texts during creation.
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.gles.isAdreno = true;
    caps.gles.hasVertexTextures = false;
    caps.rendererString = "NVIDIA Tegra";
    std::string text(kProgramColorPass);
    // The directive goes just inside the vertex block, so it belongs to that stage's text only.
    // The 14 is the length of the replaced line with its newline.
    text.replace(text.find("#ifdef VERTEX\n"), 14,
                 "#ifdef VERTEX\n#extension GL_OES_EGL_image_external : enable\n");
    const Program made = MakeProgram(text.c_str());
    ASSERT_TRUE(made.program->IsSupported());
    EntryPointsGLES& gl = device->GetCallLayer().GL();
    for (int stage : {kProgramStageVertexGLES, kProgramStageFragmentGLES})
    {
        // glGetShaderSource returns the text that was given to the shader object, which shows the
        // patches as the compiler saw them. Text beyond 2047 characters would be cut off.
        char source[2048] = {};
        gl.glGetShaderSource(made.program->m_Shaders[stage], sizeof(source), nullptr, source);
        const std::string compiled(source);
        // Position 0 matters: GLSL ES needs the version directive ahead of everything else, so a
        // define inserted before it would break the compile.
        EXPECT_EQ(compiled.find("#version 300 es\n"), 0u) << compiled;
        EXPECT_NE(compiled.find("#define PLIMO_ADRENO_ES3 1\n"), std::string::npos) << compiled;
        EXPECT_EQ(compiled.find("GL_OES_EGL_image_external"), std::string::npos) << compiled;
    }
}

namespace
{
// Every uniform feeds fragColor, because the linker may drop an unused one, which would then have
// no location and no upload. The hlslcc_mtx4x4_R array of four vectors is filled from the matrix
// property _R. In the std140 block _C takes bytes 0 to 15 and _S starts at byte 16.
const char kProgramUniformPass[] =
    "#version 300 es\n"
    "#ifdef VERTEX\n"
    "in vec4 in_POSITION0;\n"
    "void main() { gl_Position = in_POSITION0; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform float _F;\n"
    "uniform vec4 _V;\n"
    "uniform vec3 _V3;\n"
    "uniform int _I;\n"
    "uniform uint _U;\n"
    "uniform ivec2 _I2;\n"
    "uniform mat4 _M;\n"
    "uniform mat3 _M3;\n"
    "uniform vec4 hlslcc_mtx4x4_R[4];\n"
    "layout(std140) uniform Props { vec4 _C; float _S; };\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    "  fragColor = vec4(_F) + _V + vec4(_V3, 1.0) + vec4(float(_I) + float(_U))\n"
    "    + vec4(vec2(_I2), 0.0, 0.0) + _M * vec4(1.0) + vec4(_M3 * vec3(1.0), 0.0)\n"
    "    + hlslcc_mtx4x4_R[0] + hlslcc_mtx4x4_R[3] + _C + vec4(_S);\n"
    "}\n"
    "#endif\n";

// Expected number of calls to one GL entry point, first when the values are new to the program and
// then when the same buffer is set again.
struct ProgramUniformCallCounts
{
    const char* slot;
    int first;
    int repeated;
};
} // namespace

// The first values go out in full; the same values again send only the matrices, which bypass the
// cache; integers arrive converted, 3 x 3 matrices reduced and rows-flagged matrices as vectors.
TEST_F(GlslProgramOnMesa, ValuesFromPrepareValuesGoThroughTheCache)
{
    const Program made = MakeProgram(kProgramUniformPass);
    ASSERT_TRUE(made.program->IsSupported());
    ShaderPropertySheet sheet;
    const float v[4] = {1, 2, 3, 4};
    sheet.SetFloat(PropertyId("_F"), 0.5f);
    sheet.SetVector(PropertyId("_V"), v);
    sheet.SetVector(PropertyId("_V3"), v);
    // These inputs meet the edges of the integer conversion: -2.7 truncates to -2, 5e9 saturates
    // at 4294967295 and the NaN below becomes 0.
    sheet.SetFloat(PropertyId("_I"), -2.7f);
    sheet.SetFloat(PropertyId("_U"), 5e9f);
    const float i2[4] = {2.9f, std::numeric_limits<float>::quiet_NaN(), 0, 0};
    sheet.SetVector(PropertyId("_I2"), i2);
    Matrix4x4f m;
    // Sixteen different numbers make a wrong element or a swapped row and column visible when the
    // matrices are read back.
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = static_cast<float>(i + 1);
    sheet.SetMatrix(PropertyId("_M"), m);
    sheet.SetMatrix(PropertyId("_M3"), m);
    sheet.SetMatrix(PropertyId("_R"), m);
    dynamic_array<uint8_t> values(kMemTempAlloc);
    BuildValues(made, sheet, values);

    // The two first glUniform4fv calls are _V and the _R array; the repeated one is _R alone,
    // since it is a matrix and skips the cache. The members of the Props block add no calls here,
    // because they go to a constant buffer.
    const ProgramUniformCallCounts counts[] = {
        {"glUniform1fv", 1, 0},       {"glUniform4fv", 2, 1},       {"glUniform3fv", 1, 0},
        {"glUniform1iv", 1, 0},       {"glUniform1uiv", 1, 0},      {"glUniform2iv", 1, 0},
        {"glUniformMatrix4fv", 1, 1}, {"glUniformMatrix3fv", 1, 1},
    };
    Record();
    Use(made, values.data());
    for (const ProgramUniformCallCounts& c : counts)
        EXPECT_EQ(recorder->Count(c.slot), c.first) << c.slot;
    // Without clearing, the second counts would include the calls of the first upload.
    recorder->Clear();
    Use(made, values.data());
    for (const ProgramUniformCallCounts& c : counts)
        EXPECT_EQ(recorder->Count(c.slot), c.repeated) << c.slot;
    const std::vector<std::vector<double>> rows = recorder->Arguments("glUniform4fv");
    ASSERT_EQ(rows.size(), 1u);
    // Argument 1 of glUniform4fv is the element count: the whole matrix travels as four vectors in
    // a single call.
    EXPECT_EQ(rows[0][1], 4.0);

    // Read by name from GL, so these checks cover the value that reached the program and not just
    // the cached one.
    GLint integers[2] = {};
    Read("glGetUniformiv", made, "_I", integers);
    EXPECT_EQ(integers[0], -2);
    Read("glGetUniformiv", made, "_I2", integers);
    EXPECT_EQ(integers[0], 2);
    EXPECT_EQ(integers[1], 0);
    GLuint unsignedValue = 0;
    Read("glGetUniformuiv", made, "_U", &unsignedValue);
    EXPECT_EQ(unsignedValue, 4294967295u);
    float m3[9] = {};
    Read("glGetUniformfv", made, "_M3", m3);
    // From 1 to 16 in groups of four, the reduction keeps the first three of the first three
    // groups: 4, 8 and 12 fall away, and so does 13 to 16.
    const float expected3[9] = {1, 2, 3, 5, 6, 7, 9, 10, 11};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m3[i], expected3[i]) << i;
    float row[4] = {};
    Read("glGetUniformfv", made, "hlslcc_mtx4x4_R[1]", row);
    // Element 1 of the array holds the second group of four, 5 to 8, so its first and last
    // components are 5 and 8.
    EXPECT_EQ(row[0], 5.0f);
    EXPECT_EQ(row[3], 8.0f);

    // One changed value is the only one sent.
    sheet.SetFloat(PropertyId("_F"), 0.25f);
    // A change to the sheet has no effect on a buffer already built, so the values must be
    // prepared again before Use.
    BuildValues(made, sheet, values);
    recorder->Clear();
    Use(made, values.data());
    EXPECT_EQ(recorder->Count("glUniform1fv"), 1);
    EXPECT_EQ(recorder->Count("glUniform1iv"), 0);
    float f = 0;
    Read("glGetUniformfv", made, "_F", &f);
    EXPECT_EQ(f, 0.25f);
}

// Constant-buffer values land at their offsets and mark the buffer dirty only when the bytes change;
// the upload before a draw cleans it.
TEST_F(GlslProgramOnMesa, ConstantBufferBytesAreDirtyOnlyWhenTheyChange)
{
    const Program made = MakeProgram(kProgramUniformPass);
    ASSERT_TRUE(made.program->IsSupported());
    ASSERT_EQ(made.Parameters()->GetConstantBuffers().size(), 1u);
    const ConstantBuffer& props = made.Parameters()->GetConstantBuffers()[0];
    // The device finds its buffer by name and size together. A negative index means none was
    // found, so it is checked before it is used below.
    const int index = device->GetConstantBuffers().FindConstantBuffer(props.name, props.size);
    ASSERT_GE(index, 0);

    ShaderPropertySheet sheet;
    const float c[4] = {1, 2, 3, 4};
    sheet.SetVector(PropertyId("_C"), c);
    sheet.SetFloat(PropertyId("_S"), 9.0f);
    dynamic_array<uint8_t> values(kMemTempAlloc);
    BuildValues(made, sheet, values);
    Use(made, values.data());
    EXPECT_TRUE(device->GetConstantBuffers().IsDirty(index));
    EXPECT_EQ(device->GetConstantBuffers().GetBinding(index), props.bindIndex);
    // Five floats cover both members: _C fills 0 to 3 and _S is number 4, at byte 16. Hence
    // stored[2] is the third component of _C and stored[4] is _S.
    float stored[5];
    std::memcpy(stored, device->GetConstantBuffers().GetData(index), sizeof(stored));
    EXPECT_EQ(stored[2], 3.0f);
    EXPECT_EQ(stored[4], 9.0f);

    // This cleans the buffer, which is the starting point for the next two steps: the same bytes
    // must leave it clean, and 10 in place of 9 must mark it dirty again.
    device->BeforeDrawCall();
    EXPECT_FALSE(device->GetConstantBuffers().IsDirty(index));
    Use(made, values.data());
    EXPECT_FALSE(device->GetConstantBuffers().IsDirty(index));
    sheet.SetFloat(PropertyId("_S"), 10.0f);
    BuildValues(made, sheet, values);
    Use(made, values.data());
    EXPECT_TRUE(device->GetConstantBuffers().IsDirty(index));
}

// The device applies a real program's values when shaders are set, and a copied property sheet later
// changes only what it holds.
TEST_F(GlslProgramOnMesa, DeviceSetsShadersAndCopiedPropertiesOnTheProgram)
{
    const Program made = MakeProgram(kProgramUniformPass);
    ASSERT_TRUE(made.program->IsSupported());
    ShaderPropertySheet sheet;
    sheet.SetFloat(PropertyId("_F"), 1.0f);
    sheet.SetFloat(PropertyId("_I"), 7.0f);
    dynamic_array<uint8_t> values(kMemTempAlloc);
    BuildValues(made, sheet, values);
    Use(made, values.data());
    EXPECT_EQ(device->GetCurrentProgram(), made.program);
    // The device and its call layer each keep track of the current program, and the two must agree
    // after Use.
    EXPECT_EQ(device->GetCallLayer().GetProgram(), made.program->m_Program);

    // Holds _F only. _I is left out on purpose, to show below that it is neither sent again nor
    // reset from 7.
    ShaderPropertySheet copied;
    copied.SetFloat(PropertyId("_F"), 3.0f);
    // Recording starts after the first Use, so the counts cover the copied sheet alone.
    Record();
    device->SetShaderPropertiesCopied(copied);
    EXPECT_EQ(recorder->Count("glUniform1fv"), 1);
    EXPECT_EQ(recorder->Count("glUniform1iv"), 0);
    float f = 0;
    Read("glGetUniformfv", made, "_F", &f);
    EXPECT_EQ(f, 3.0f);
    GLint i = 0;
    Read("glGetUniformiv", made, "_I", &i);
    EXPECT_EQ(i, 7);

    // The values buffer set again after the copied sheet is no repeat: the value it changed goes back.
    recorder->Clear();
    // The buffer has the same address and bytes as before, yet the program now holds 3 for _F.
    // Skipping on an equal pointer would leave that 3 in place; comparing value by value sends _F
    // again and leaves out _I, which is still 7.
    Use(made, values.data());
    EXPECT_EQ(recorder->Count("glUniform1fv"), 1);
    EXPECT_EQ(recorder->Count("glUniform1iv"), 0);
    Read("glGetUniformfv", made, "_F", &f);
    EXPECT_EQ(f, 1.0f);
    // The same bytes at another address are a repeat: only the matrices go out.
    dynamic_array<uint8_t> copy(kMemTempAlloc);
    copy.assign(values.data(), values.data() + values.size());
    recorder->Clear();
    Use(made, copy.data());
    EXPECT_EQ(recorder->Count("glUniform1fv"), 0);
    EXPECT_EQ(recorder->Count("glUniform1iv"), 0);
    // The sheet sets neither _M nor _M3, but both are still sent, since matrices go out on each
    // Use whether or not they changed.
    EXPECT_EQ(recorder->Count("glUniformMatrix4fv"), 1);
    EXPECT_EQ(recorder->Count("glUniformMatrix3fv"), 1);
}

namespace
{
// Gives the geometry tests a suite of their own, so the context level below applies to them and
// not to the tests of the base fixture.
class GlslGeometryOnMesa : public GlslProgramOnMesa
{
};
INSTANTIATE_TEST_SUITE_P(ExtensionPack, GlslGeometryOnMesa, testing::Values(kContextLevelES31AEP));

// Pastes the two topologies into the layout qualifiers: "lines" and "line_strip" give
// layout(lines) in and layout(line_strip, max_vertices = 3) out. The body emits one vertex for
// each input vertex, three for triangles and two for lines, within the declared maximum.
std::string ProgramGeometryPass(const char* input, const char* output)
{
    return std::string(
               "#version 310 es\n"
               "#ifdef VERTEX\nin vec4 in_POSITION0;\nvoid main(){ gl_Position = in_POSITION0; }\n#endif\n"
               "#ifdef FRAGMENT\nout vec4 c;\nvoid main(){ c = vec4(1.0); }\n#endif\n"
               "#ifdef GEOMETRY\n#extension GL_EXT_geometry_shader : require\nlayout(") +
           input + ") in;\nlayout(" + output +
           ", max_vertices = 3) out;\n"
           "void main(){ for (int i = 0; i < gl_in.length(); ++i) { gl_Position = gl_in[i].gl_Position; "
           "EmitVertex(); } EndPrimitive(); }\n#endif\n";
}
} // namespace

// Geometry stages exist where the capabilities grant them; their input topology is kept, and one the
// engine cannot draw refuses the program.
TEST_P(GlslGeometryOnMesa, GeometryInputTopologyIsKeptOrRefused)
{
    // Without this capability creation fails, as the geometry case above shows, so the test is
    // skipped rather than failed.
    if ((GetGraphicsCaps().shaderCapsFlags & kShaderCapsGeometry) == 0)
        GTEST_SKIP() << "Mesa reports no geometry shaders here";
    const Program triangles = MakeProgram(ProgramGeometryPass("triangles", "triangle_strip").c_str());
    ASSERT_TRUE(triangles.program->IsSupported());
    EXPECT_TRUE(triangles.program->IsStagePresent(kProgramStageGeometryGLES));
    EXPECT_EQ(triangles.program->m_GeometryInputTopology, kPrimitiveTriangles);
    const Program lines = MakeProgram(ProgramGeometryPass("lines", "line_strip").c_str());
    ASSERT_TRUE(lines.program->IsSupported());
    EXPECT_EQ(lines.program->m_GeometryInputTopology, kPrimitiveLines);

    // Both captures start after the two valid programs, so the error and the note can only come
    // from the adjacency one.
    LogCapture log;
    fstest::ConsoleCapture console;
    // lines_adjacency is a valid GLSL input layout, so the refusal comes from the engine's own
    // topology check. It ends like any failed creation, with no GL program and the usual note.
    const Program adjacency = MakeProgram(ProgramGeometryPass("lines_adjacency", "line_strip").c_str());
    EXPECT_FALSE(adjacency.program->IsSupported());
    EXPECT_EQ(adjacency.program->m_Program, 0u);
    EXPECT_TRUE(
        log.Contains("GLSL shader program has a geometry shader with unsupported primitive input type",
                     kLogModeErrorNoStackTrace));
    EXPECT_TRUE(ProgramHasLine(console.Get(), kProgramNoteLine));
}
