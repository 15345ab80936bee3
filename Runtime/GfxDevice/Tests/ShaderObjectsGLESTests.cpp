/*
 * Checks how pending GL errors are taken and logged, how shaders and programs are compiled, linked
 * and checked, and how they are deleted. Most tests use the real driver; where it cannot be made
 * to give the wanted answer, one entry point is swapped for a fake. Outcomes are read from log
 * entries, console lines and recorded calls. A failed check or a delete also sets the caller's
 * variable to kInvalidNameGLES, so the name cannot be used again by accident.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/GfxDevice/Testing/CallLayerFixture.h"
#include "Runtime/GfxDevice/opengles/ErrorsGLES.h"
#include "Runtime/GfxDevice/opengles/ShaderObjectsGLES.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace
{
typedef std::vector<std::string> Calls;

// The fake driver's error queue; Mesa keeps only one pending error, so long queues need the fake.
std::deque<GLenum> s_QueuedErrors;
// Hands out one pending error at a time, oldest first, and GL_NO_ERROR once the queue is empty.
// GL_APIENTRY gives it the calling convention of the slot it replaces.
GLenum GL_APIENTRY FakeGetError()
{
    if (s_QueuedErrors.empty())
        return GL_NO_ERROR;
    const GLenum error = s_QueuedErrors.front();
    s_QueuedErrors.pop_front();
    return error;
}

// A shader or program that failed without a log: every status and length answers 0.
void GL_APIENTRY FakeGetObjectivZero(GLuint, GLenum, GLint* value)
{
    *value = 0;
}

const char* const kVertexSource = "#version 300 es\n"
                                  "in vec4 position;\n"
                                  "void main() { gl_Position = position; }\n";
// The precision line is required: GLSL ES gives floats no default precision in the fragment stage.
const char* const kFragmentSource = "#version 300 es\n"
                                    "precision mediump float;\n"
                                    "out vec4 color;\n"
                                    "void main() { color = vec4(1.0); }\n";

class ErrorsAndShadersOnMesa : public CallLayerFixture
{
protected:
    void QueueErrors(std::initializer_list<GLenum> errors)
    {
        // assign() replaces the whole queue, so errors left by an earlier test vanish. The fake is
        // installed even for an empty list.
        s_QueuedErrors.assign(errors.begin(), errors.end());
        ReplaceSlots([](EntryPointsGLES& gl) { gl.glGetError = &FakeGetError; });
    }
    static bool Printed(const fstest::ConsoleCapture& console, const std::string& line)
    {
        return console.Count(line) > 0;
    }
};
} // namespace

TEST_F(ErrorsAndShadersOnMesa, TwelveErrorsLogElevenThenStopAndLeaveOneQueued)
{
    // Eleven errors are taken and logged; at the eleventh the count passes 10 and reporting stops,
    // so the twelfth stays queued. It differs from the three before it, so the final check can
    // tell which one was left.
    QueueErrors({GL_INVALID_ENUM, GL_INVALID_VALUE, GL_INVALID_OPERATION, GL_STACK_OVERFLOW_KHR,
                 GL_STACK_UNDERFLOW_KHR, GL_OUT_OF_MEMORY, GL_INVALID_FRAMEBUFFER_OPERATION, 0x1234, GL_INVALID_ENUM,
                 GL_INVALID_ENUM, GL_INVALID_ENUM, GL_INVALID_VALUE});
    LogCapture log;
    fstest::ConsoleCapture console;
    EXPECT_FALSE(CheckGLErrors(*layer, "Draw", "Runtime/GfxDevice/opengles/Here.cpp", 42));

    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 11u);
    // Only the first eight messages are compared; the last three entries repeat GL_INVALID_ENUM
    // and are covered by the loop over mode, file and line.
    const char* const expected[8] = {
        "Draw: GL_INVALID_ENUM: enum argument out of range",
        "Draw: GL_INVALID_VALUE: Numeric argument out of range",
        "Draw: GL_INVALID_OPERATION: Operation illegal in current state",
        "Draw: GL_STACK_OVERFLOW_KHR: OpenGL stack overflow",
        "Draw: GL_STACK_UNDERFLOW_KHR: OpenGL stack underflow",
        "Draw: GL_OUT_OF_MEMORY: Not enough memory left to execute command",
        "Draw: GL_INVALID_FRAMEBUFFER_OPERATION: Framebuffer is not complete or incompatible with command",
        "Draw: Unknown error"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(entries[i].message, expected[i]);
    for (const LogCapture::Entry& entry : entries)
    {
        EXPECT_EQ(entry.mode, kLogModeAssert);
        EXPECT_EQ(entry.file, "Runtime/GfxDevice/opengles/Here.cpp");
        EXPECT_EQ(entry.line, 42);
        EXPECT_EQ(entry.errorNumber, 0);
    }
    // The notice goes to the console and not to the log, which is why there are eleven entries and
    // not twelve.
    EXPECT_TRUE(Printed(console, "GLES: error count exceeds 10, stop reporting errors\n"));
    EXPECT_EQ(s_QueuedErrors, std::deque<GLenum>{GL_INVALID_VALUE});
}

TEST_F(ErrorsAndShadersOnMesa, NoErrorOrNoErrorSlotAnswersTrueSilently)
{
    fstest::ConsoleCapture quiet;
    LogCapture log;
    QueueErrors({});
    EXPECT_TRUE(CheckGLErrors(*layer, nullptr, __FILE__, __LINE__));
    // A null slot counts as no error. The next QueueErrors puts the fake back, which the last case
    // needs.
    ReplaceSlots([](EntryPointsGLES& gl) { gl.glGetError = nullptr; });
    EXPECT_TRUE(CheckGLErrors(*layer, nullptr, __FILE__, __LINE__));
    QueueErrors({GL_OUT_OF_MEMORY});
    // An empty label leaves out the prefix and its colon.
    EXPECT_FALSE(CheckGLErrors(*layer, "", __FILE__, __LINE__));
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "GL_OUT_OF_MEMORY: Not enough memory left to execute command");
}

// A real error from Mesa, reported as a native plug-in's would be.
TEST_F(ErrorsAndShadersOnMesa, RealErrorCarriesTheLabel)
{
    DrainGLErrors();
    // The call goes straight to the entry point; 0x1234 is no capability, so GL raises
    // GL_INVALID_ENUM.
    layer->GL().glEnable(0x1234);
    fstest::ConsoleCapture quiet;
    LogCapture log;
    EXPECT_FALSE(CheckGLErrors(*layer, "OPENGL NATIVE PLUG-IN ERROR", "Runtime/GfxDevice/opengles/GfxDeviceGLES", 370));
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "OPENGL NATIVE PLUG-IN ERROR: GL_INVALID_ENUM: enum argument out of range");
    EXPECT_EQ(entries[0].line, 370);
    EXPECT_TRUE(CheckGLErrors(*layer, nullptr, __FILE__, __LINE__));
}

TEST_F(ErrorsAndShadersOnMesa, GoodShadersCompileAndLink)
{
    // The stage is passed as a number: 0 is the vertex stage and 4 the fragment stage.
    uint32_t vertex = CreateShader(*layer, 0, kVertexSource);
    uint32_t fragment = CreateShader(*layer, 4, kFragmentSource);
    LogCapture log;
    ASSERT_TRUE(CheckShaderCompiled(*layer, vertex));
    ASSERT_TRUE(CheckShaderCompiled(*layer, fragment));
    recorder->Clear();
    // Stages given as 0 are skipped, hence two attach calls and not five. Linking is a separate
    // step.
    uint32_t program = CreateProgramWithShaders(*layer, vertex, 0, 0, 0, fragment);
    EXPECT_EQ(recorder->Calls(), (Calls{"glCreateProgram", "glAttachShader", "glAttachShader"}));
    LinkProgram(*layer, program);
    EXPECT_TRUE(CheckProgramLinked(*layer, program));
    // Shaders may be deleted while attached; GL keeps them until the program lets them go.
    DeleteShader(*layer, vertex);
    DeleteShader(*layer, fragment);
    EXPECT_EQ(vertex, kInvalidNameGLES);
    DeleteProgram(*layer, program);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_TRUE(CheckGLErrors(*layer, nullptr, __FILE__, __LINE__));
}

// The developer sees the failing source line by line, the stage and the compiler's log.
TEST_F(ErrorsAndShadersOnMesa, FailingShaderPrintsItsSourceAndStage)
{
    fstest::ConsoleCapture console;
    // The name undefinedThing is never declared, so compilation fails. The empty second line of
    // the source does not appear in the printed listing.
    uint32_t shader = CreateShader(*layer, 4, "#version 300 es\n\nprecision mediump float;\nvoid main() { undefinedThing = 1.0; }\n");
    recorder->Clear();
    EXPECT_FALSE(CheckShaderCompiled(*layer, shader));
    EXPECT_EQ(shader, kInvalidNameGLES);
    EXPECT_EQ(recorder->Count("glDeleteShader"), 1);

    const std::vector<std::string> lines = console.Get();
    const auto start = std::find(lines.begin(), lines.end(), "-------- Shader compilation failed\n");
    ASSERT_NE(start, lines.end());
    const std::vector<std::string> expected = {"-------- Shader compilation failed\n",
                                               "#version 300 es\n",
                                               "precision mediump float;\n",
                                               "void main() { undefinedThing = 1.0; }\n",
                                               "-------- failed compiling:\n",
                                               "fragment evaluation shader\n"};
    // Six fixed lines plus at least one from the compiler must be there, or the range and the
    // index below would run past the end.
    ASSERT_GE(lines.end() - start, static_cast<long>(expected.size()) + 1);
    EXPECT_EQ(std::vector<std::string>(start, start + expected.size()), expected);
    // The wording of the compiler's log is the driver's own, so only the offending name is looked
    // for.
    EXPECT_NE(start[expected.size()].find("undefinedThing"), std::string::npos) << start[expected.size()];

    recorder->Clear();
    DeleteShader(*layer, shader);
    EXPECT_EQ(recorder->Calls(), Calls());
}

TEST_F(ErrorsAndShadersOnMesa, ShaderFailingWithoutALogOnlyReportsThatAndIsDeleted)
{
    // The source itself is good; the status of 0 reads as GL_FALSE, and the log length of 0
    // selects the path without a log.
    ReplaceSlots([](EntryPointsGLES& gl) { gl.glGetShaderiv = &FakeGetObjectivZero; });
    uint32_t shader = CreateShader(*layer, 0, kVertexSource);
    LogCapture log;
    fstest::ConsoleCapture console;
    recorder->Clear();
    EXPECT_FALSE(CheckShaderCompiled(*layer, shader));
    // One query is for the status and one for the log length; with a length of 0 neither the log
    // nor the source is fetched.
    EXPECT_EQ(recorder->Calls(), (Calls{"glGetShaderiv", "glGetShaderiv", "glDeleteShader"}));
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "GLSL compilation failed, no infolog provided");
    EXPECT_EQ(log.Entries()[0].mode, kLogModeError);
    EXPECT_FALSE(Printed(console, "-------- Shader compilation failed\n"));
    EXPECT_EQ(shader, kInvalidNameGLES);
}

TEST_F(ErrorsAndShadersOnMesa, LinkFailuresAreLoggedAndTheProgramDeleted)
{
    uint32_t vertex = CreateShader(*layer, 0, kVertexSource);
    ASSERT_TRUE(CheckShaderCompiled(*layer, vertex));
    fstest::ConsoleCapture quiet;
    LogCapture log;
    // OpenGL ES links no program without a fragment stage.
    uint32_t program = CreateProgramWithShaders(*layer, vertex, 0, 0, 0, 0);
    LinkProgram(*layer, program);
    EXPECT_FALSE(CheckProgramLinked(*layer, program));
    EXPECT_EQ(program, kInvalidNameGLES);
    ASSERT_EQ(log.Entries().size(), 1u);
    // rfind with position 0 tests for a prefix. The driver's text in the middle is left open; only
    // the two closing newlines are fixed.
    EXPECT_EQ(log.Entries()[0].message.rfind("-------- GLSL link error: ", 0), 0u) << log.Entries()[0].message;
    EXPECT_EQ(log.Entries()[0].message.substr(log.Entries()[0].message.size() - 2), "\n\n");
    EXPECT_EQ(log.Entries()[0].mode, kLogModeError);

    log.Clear();
    ReplaceSlots([](EntryPointsGLES& gl) { gl.glGetProgramiv = &FakeGetObjectivZero; });
    // No LinkProgram is needed, since the fake reports failure anyway. The vertex shader can be
    // attached again because deleting a program does not delete its shaders.
    program = CreateProgramWithShaders(*layer, vertex, 0, 0, 0, 0);
    EXPECT_FALSE(CheckProgramLinked(*layer, program));
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "-------- GLSL link failed, no info log provided.");
    EXPECT_EQ(program, kInvalidNameGLES);
    DeleteShader(*layer, vertex);
}

// GL must never be left running a deleted program: program 0 goes in first.
TEST_F(ErrorsAndShadersOnMesa, DeletingTheCurrentProgramUsesProgramZeroFirst)
{
    uint32_t current = CreateProgram(*layer);
    uint32_t other = CreateProgram(*layer);
    // The flag marks the program as one with tessellation, so the check further down can show that
    // it is reset along with the program.
    layer->UseProgram(current, true);
    recorder->Clear();
    DeleteProgram(*layer, other);
    EXPECT_EQ(recorder->Calls(), Calls{"glDeleteProgram"});
    EXPECT_EQ(layer->GetProgram(), current);

    recorder->Clear();
    DeleteProgram(*layer, current);
    EXPECT_EQ(recorder->Calls(), (Calls{"glUseProgram", "glDeleteProgram"}));
    EXPECT_EQ(layer->GetProgram(), 0u);
    EXPECT_FALSE(layer->ProgramHasTessellation());
    EXPECT_EQ(current, kInvalidNameGLES);

    recorder->Clear();
    uint32_t zero = 0;
    // Name 0 and the already invalid name are both passed over without a GL call.
    DeleteProgram(*layer, zero);
    DeleteProgram(*layer, current);
    EXPECT_EQ(recorder->Calls(), Calls());
}
