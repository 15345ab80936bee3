/*
 * Compiles GLSL shaders, links them into programs and reports the logs when either step fails.
 * Creation and checking are separate calls: the caller starts the compile or link first and asks
 * for the status later, which lets a driver work on several objects in between. The check
 * functions take the name by reference, and on failure they print the log, delete the object and
 * overwrite the caller's name with the invalid marker.
 */
#include "Runtime/GfxDevice/opengles/ShaderObjectsGLES.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

namespace
{
// Must stay in the same order as kShaderStageGLES, as CheckShaderCompiled finds a name by its
// index in that table.
const char* const kStageNames[6] = {"vertex shader",
                                    "tessellation control shader",
                                    "tessellation evaluation shader",
                                    "geometry evaluation shader",
                                    "fragment evaluation shader",
                                    "compute evaluation shader"};

// A text GL writes into, sized by what GL said it needs.
class TextBuffer
{
public:
    // Lengths of zero or less become 1, and one byte more than the size is allocated. A reported
    // length of 100 gives 101 bytes, of which GL may fill 100.
    explicit TextBuffer(GLint length)
        : m_Size(length > 0 ? length : 1),
          m_Text(static_cast<char*>(AllocateWithLabel(static_cast<size_t>(m_Size) + 1, 1, kMemGfxDevice)))
    {
        // Terminating both ends keeps the text printable in either case: empty if GL writes
        // nothing, and still ended if GL fills all of Size().
        m_Text[0] = '\0';
        m_Text[m_Size] = '\0';
    }
    ~TextBuffer() { FreeWithLabel(m_Text, kMemGfxDevice); }
    // The destructor frees the text, so a copy would free it twice.
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    // Leaves out the spare last byte, so GL never overwrites the final terminator.
    GLsizei Size() const { return m_Size; }
    char* Text() { return m_Text; }

private:
    // Must be declared before m_Text: members are initialised in declaration order, and the
    // allocation reads m_Size.
    GLsizei m_Size;
    char* m_Text;
};

bool IsRealName(uint32_t name)
{
    return name != 0 && name != kInvalidNameGLES;
}
} // namespace

// The stage indexes the table unchecked, so it must be 0 to 5.
uint32_t CreateShader(CallLayerGLES& layer, int stage, const char* source)
{
    EntryPointsGLES& gl = layer.GL();
    const GLuint shader = gl.glCreateShader(kShaderStageGLES[stage]);
    // The null length array tells GL that the source ends at its terminating zero.
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    return shader;
}

// Returns true and leaves the name alone when the compile succeeded. Asking for the status may
// wait for the driver to finish compiling.
bool CheckShaderCompiled(CallLayerGLES& layer, uint32_t& shader)
{
    EntryPointsGLES& gl = layer.GL();
    GLint status = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 1)
        return true;

    GLint logLength = 0;
    gl.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength == 0)
        LogReport(kLogModeError, 0, "GLSL compilation failed, no infolog provided");
    else
    {
        // The log and source are read back from the shader object, so this has to happen before
        // the DeleteShader call below.
        TextBuffer log(logLength);
        gl.glGetShaderInfoLog(shader, log.Size(), nullptr, log.Text());
        GLint sourceLength = 0;
        gl.glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &sourceLength);
        if (sourceLength > 0)
        {
            TextBuffer source(sourceLength);
            gl.glGetShaderSource(shader, source.Size(), nullptr, source.Text());
            GLint type = 0;
            gl.glGetShaderiv(shader, GL_SHADER_TYPE, &type);
            const char* stageName = "";
            // GL reports the type as its own enum, which is matched back to a stage index; a type
            // that matches none leaves the name empty.
            for (int stage = 0; stage < 6; ++stage)
                if (kShaderStageGLES[stage] == static_cast<uint32_t>(type))
                    stageName = kStageNames[stage];
            ConsolePrintf("-------- Shader compilation failed\n");
            PrintLongTextToConsole(source.Text());
            ConsolePrintf("-------- failed compiling:\n");
            ConsolePrintf("%s\n", stageName);
        }
        ConsolePrintf("%s\n", log.Text());
    }
    DeleteShader(layer, shader);
    return false;
}

// GL merely marks a shader that is still attached to a program and frees it once it is detached,
// so shaders can be deleted after linking.
void DeleteShader(CallLayerGLES& layer, uint32_t& shader)
{
    if (!IsRealName(shader))
        return;
    layer.GL().glDeleteShader(shader);
    shader = kInvalidNameGLES;
}

uint32_t CreateProgram(CallLayerGLES& layer)
{
    return layer.GL().glCreateProgram();
}

uint32_t CreateProgramWithShaders(CallLayerGLES& layer, uint32_t vertex, uint32_t tessControl,
                                  uint32_t tessEvaluation, uint32_t geometry, uint32_t fragment)
{
    EntryPointsGLES& gl = layer.GL();
    const GLuint program = gl.glCreateProgram();
    // Zero stands for an absent stage; a plain vertex and fragment pair passes zeros for the three
    // between.
    for (uint32_t shader : {vertex, tessControl, tessEvaluation, geometry, fragment})
        if (shader != 0)
            gl.glAttachShader(program, shader);
    return program;
}

// Links at once, having a single stage, but does not read the result; CheckProgramLinked does
// that.
uint32_t CreateComputeProgramObject(CallLayerGLES& layer, uint32_t computeShader)
{
    EntryPointsGLES& gl = layer.GL();
    const GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, computeShader);
    gl.glLinkProgram(program);
    return program;
}

void LinkProgram(CallLayerGLES& layer, uint32_t program)
{
    layer.GL().glLinkProgram(program);
}

bool CheckProgramLinked(CallLayerGLES& layer, uint32_t& program)
{
    EntryPointsGLES& gl = layer.GL();
    GLint status = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 1)
        return true;

    GLint logLength = 0;
    gl.glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength != 0)
    {
        TextBuffer log(logLength);
        gl.glGetProgramInfoLog(program, log.Size(), nullptr, log.Text());
        // The driver's text is passed as an argument to "%s" and not as the format, so percent
        // signs in it are printed as they are.
        core::string message("-------- GLSL link error: ", kMemGfxDevice);
        message += log.Text();
        message += "\n\n";
        LogReport(kLogModeError, 0, "%s", message.c_str());
    }
    else
        LogReport(kLogModeError, 0, "-------- GLSL link failed, no info log provided.");
    DeleteProgram(layer, program);
    return false;
}

// Order matters: the layer must forget the program while the name still identifies it, and the
// name is overwritten last.
void DeleteProgram(CallLayerGLES& layer, uint32_t& program)
{
    if (!IsRealName(program))
        return;
    layer.ForgetProgram(program);
    layer.GL().glDeleteProgram(program);
    program = kInvalidNameGLES;
}
