#pragma once

#include "Platform/Brenic/ClassLibrary/Reflection.h"

namespace brenic
{
struct ManagedFrame;
}

// System.Diagnostics.StackTrace and StackFrame over the runtime's frames: the described methods on the
// calling thread's stack, innermost first. Frames carry no file or line information.

namespace System::Diagnostics
{
class StackFrame : public Object
{
    PLIMO_CLASS(StackFrame, Object)
public:
    brenic::Ref<Reflection::MethodBase> GetMethod() { return methodBase; }
    brenic::Ref<String> GetFileName() { return fileName; }
    int32_t GetFileLineNumber() { return lineNumber; }
    int32_t GetFileColumnNumber() { return columnNumber; }

    brenic::Ref<Reflection::MethodBase> methodBase;
    brenic::Ref<String> fileName;
    int32_t lineNumber;
    int32_t columnNumber;
};

class StackTrace : public Object
{
    PLIMO_CLASS(StackTrace, Object)
public:
    void Ctor() { CtorSkip(0, false); }
    // The caller's frames without the first skipFrames of them; the file flag is taken and has nothing
    // to add.
    void CtorSkip(int32_t skipFrames, bool fNeedFileInfo);
    // The frames a raise of the exception captured.
    void CtorException(brenic::Ref<Exception> exception, bool fNeedFileInfo);
    static brenic::Ref<StackTrace> New(int32_t skipFrames, bool fNeedFileInfo);
    static brenic::Ref<StackTrace> FromFrames(brenic::Ref<brenic::Array<brenic::Ref<StackFrame>>> frames);

    int32_t get_FrameCount() { return frames ? frames->GetLength() : 0; }
    // Null outside the frames.
    brenic::Ref<StackFrame> GetFrame(int32_t index);

    brenic::Ref<brenic::Array<brenic::Ref<StackFrame>>> frames;

private:
    void FillFrom(const brenic::ManagedFrame* captured, int count, int32_t skipFrames);
};
} // namespace System::Diagnostics
