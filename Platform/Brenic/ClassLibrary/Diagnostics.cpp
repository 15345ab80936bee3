/*
 * Turns raw captured frames into the stack trace objects that managed code can read. Both
 * constructors fill a fixed buffer on the native stack, one from the running thread and one from
 * an exception's captured frames, and hand it to FillFrom, which filters it and builds the frames
 * array. New wraps the first path, while FromFrames captures nothing and takes an array its caller
 * built. Readers go through GetFrame, which relies on get_FrameCount for its bounds.
 */
#include "Platform/Brenic/ClassLibrary/Diagnostics.h"

#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/StackTrace.h"

using brenic::Array;
using brenic::ClassOf;
using brenic::Ref;
using System::Diagnostics::StackFrame;
using System::Diagnostics::StackTrace;

namespace
{
constexpr int kMaxFrames = 128;
}

// Filters first and allocates after, as the array's length is known only once null methods,
// StackTrace's own methods and the skipped frames are gone. With the constructor, A, B and C
// captured and skipFrames 1, the array holds B and C.
void StackTrace::FillFrom(const brenic::ManagedFrame* captured, int count, int32_t skipFrames)
{
    const brenic::MethodRecord* methods[kMaxFrames];
    int32_t kept = 0;
    for (int i = 0; i < count && i < kMaxFrames; ++i)
    {
        const brenic::MethodRecord* method = captured[i].method;
        // The stack trace's own constructors are no frames of the caller.
        if (method == nullptr || method->declaringClass == ClassOf<StackTrace>())
            continue;
        // Only frames that passed the filter use up the skip count; a zero or negative count skips
        // nothing.
        if (skipFrames > 0)
        {
            --skipFrames;
            continue;
        }
        methods[kept++] = method;
    }
    frames = brenic::NewArrayOf<Ref<StackFrame>>(kept);
    for (int32_t i = 0; i < kept; ++i)
    {
        Ref<StackFrame> frame = Ref<StackFrame>::FromObject(brenic::NewObject(ClassOf<StackFrame>()));
        frame->methodBase = brenic::NewMethodInfo(methods[i]);
        frames->Data()[i] = frame;
    }
}

__attribute__((noinline)) void StackTrace::CtorSkip(int32_t skipFrames, bool)
{
    brenic::ManagedFrame captured[kMaxFrames];
    FillFrom(captured, brenic::CaptureManagedFrames(captured, kMaxFrames), skipFrames);
}

void StackTrace::CtorException(Ref<Exception> exception, bool)
{
    brenic::ManagedFrame captured[kMaxFrames];
    FillFrom(captured, brenic::CopyCapturedFrames(exception.GetObject(), captured, kMaxFrames), 0);
}

__attribute__((noinline)) Ref<StackTrace> StackTrace::New(int32_t skipFrames, bool fNeedFileInfo)
{
    Ref<StackTrace> trace = Ref<StackTrace>::FromObject(brenic::NewObject(ClassOf<StackTrace>()));
    trace->CtorSkip(skipFrames, fNeedFileInfo);
    return trace;
}

Ref<StackTrace> StackTrace::FromFrames(Ref<brenic::Array<Ref<StackFrame>>> frames)
{
    Ref<StackTrace> trace = Ref<StackTrace>::FromObject(brenic::NewObject(ClassOf<StackTrace>()));
    trace->frames = frames;
    return trace;
}

Ref<StackFrame> StackTrace::GetFrame(int32_t index)
{
    // A trace that was never filled has a count of zero, so the null array is not touched.
    if (index < 0 || index >= get_FrameCount())
        return nullptr;
    return frames->Data()[index];
}

PLIMO_DESCRIBE(StackFrame, brenic::kCorlibImage, "System.Diagnostics", "StackFrame")
{
    d.Field("methodBase", &StackFrame::methodBase);
    d.Field("fileName", &StackFrame::fileName);
    d.Field("lineNumber", &StackFrame::lineNumber);
    d.Field("columnNumber", &StackFrame::columnNumber);
    d.Method("GetMethod", &StackFrame::GetMethod);
    d.Method("GetFileName", &StackFrame::GetFileName);
    d.Method("GetFileLineNumber", &StackFrame::GetFileLineNumber);
}

PLIMO_DESCRIBE(StackTrace, brenic::kCorlibImage, "System.Diagnostics", "StackTrace")
{
    d.Field("frames", &StackTrace::frames);
    d.Method(".ctor", &StackTrace::CtorSkip);
    d.Method(".ctor", &StackTrace::CtorException);
    d.Method("get_FrameCount", &StackTrace::get_FrameCount);
    d.Method("GetFrame", &StackTrace::GetFrame);
}
