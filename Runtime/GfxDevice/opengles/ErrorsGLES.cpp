/*
 * Turns GL's queued error flags into log messages. The checking function pulls errors through the
 * layer's glGetError until the queue is empty or a limit is hit, and passes each one as text to
 * the reporting function, which can also be called directly with a caller's own text.
 */
#include "Runtime/GfxDevice/opengles/ErrorsGLES.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

namespace
{
// A broken context can report errors for ever: stop after this many beyond the first.
const int kMaxReportedGLErrors = 10;

// Returns string literals, so the result needs no freeing and stays valid. Codes outside the list
// share one text, which drops their value.
const char* GLErrorText(GLenum error)
{
    switch (error)
    {
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM: enum argument out of range";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE: Numeric argument out of range";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION: Operation illegal in current state";
    case GL_STACK_OVERFLOW_KHR:
        return "GL_STACK_OVERFLOW_KHR: OpenGL stack overflow";
    case GL_STACK_UNDERFLOW_KHR:
        return "GL_STACK_UNDERFLOW_KHR: OpenGL stack underflow";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY: Not enough memory left to execute command";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "GL_INVALID_FRAMEBUFFER_OPERATION: Framebuffer is not complete or incompatible with command";
    default:
        return "Unknown error";
    }
}
} // namespace

bool CheckGLErrors(CallLayerGLES& layer, const char* label, const char* file, int line)
{
    // Without glGetError nothing can be asked, and that counts as no error.
    if (layer.GL().glGetError == nullptr)
        return true;
    int reported = 0;
    for (;;)
    {
        // Reading an error also clears it in GL, so a caller that checks later won't see it again.
        const GLenum error = layer.GL().glGetError();
        if (error == GL_NO_ERROR)
            return reported == 0;
        ReportGLError(label, GLErrorText(error), file, line);
        // The count rises after logging: errors 1 to 10 continue, and the 11th is logged, followed
        // by the notice.
        if (++reported > kMaxReportedGLErrors)
        {
            ConsolePrintf("GLES: error count exceeds %i, stop reporting errors\n", kMaxReportedGLErrors);
            return false;
        }
    }
}

void ReportGLError(const char* label, const char* errorText, const char* file, int line)
{
    core::string message(kMemGfxDevice);
    // A null or empty label adds no separator; the label "Clear" gives "Clear: " before the text.
    if (label != nullptr && label[0] != '\0')
    {
        message = label;
        message += ": ";
    }
    message += errorText;
    LogMessage(message.c_str(), 0, file, line, kLogModeAssert, 0);
}
