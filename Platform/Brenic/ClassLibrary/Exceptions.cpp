/*
 * Renders exceptions as text and describes the exception classes to the runtime. ToString writes
 * the class name and message, recurses into the inner exception and ends with get_StackTrace,
 * which turns the frames captured at the raise into lines. Neither keeps its result, so each call
 * builds the text anew unless a trace string is already stored. The describe blocks at the end
 * register the classes under their managed names.
 */
#include "Platform/Brenic/ClassLibrary/Exceptions.h"

#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/ClassLibrary/StringBuilder.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/StackTrace.h"

#include <cstdlib>

using brenic::Ref;

using brenic::kCorlibImage;
using brenic::kFieldPrivate;

namespace
{
// Upper limit on the frames one trace text shows, as it sizes the stack buffer they are copied
// into.
constexpr int kMaxTraceFrames = 96;
}

// A stored trace string wins over the captured frames. Otherwise a method M of class N.C with
// parameter types P and Q gives the line "  at N.C.M (P, Q)".
Ref<System::String> System::Exception::get_StackTrace()
{
    if (_stackTraceString)
        return _stackTraceString;
    if (!_traceFrames)
        return nullptr;
    brenic::ManagedFrame frames[kMaxTraceFrames];
    const int count = brenic::CopyCapturedFrames(this, frames, kMaxTraceFrames);
    Ref<Text::StringBuilder> text = Text::StringBuilder::New(256);
    for (int i = 0; i < count; ++i)
    {
        const brenic::MethodRecord* method = frames[i].method;
        // A frame without a method record has nothing to name and leaves no line.
        if (method == nullptr)
            continue;
        // Tests the text and not i, because a skipped first frame would otherwise leave an empty
        // first line.
        if (text->get_Length() > 0)
            text->Append(u'\n');
        text->AppendUtf8("  at ");
        char* type = brenic::GetTypeName(&method->declaringClass->ownType);
        text->AppendUtf8(type);
        // The name is a heap string this caller owns, so it is freed as soon as it has been
        // appended.
        std::free(type);
        text->Append(u'.');
        text->AppendUtf8(method->name);
        text->AppendUtf8(" (");
        for (int32_t p = 0; p < method->parameterCount; ++p)
        {
            char* parameter = brenic::GetTypeName(method->parameterTypes[p]);
            text->AppendUtf8(p > 0 ? ", " : "");
            text->AppendUtf8(parameter);
            std::free(parameter);
        }
        text->Append(u')');
    }
    return text->ToString();
}

Ref<System::String> System::Exception::ToString()
{
    Ref<Text::StringBuilder> text = Text::StringBuilder::New(256);
    // The class comes from the object itself, so a derived exception shows its own name.
    char* type = brenic::GetTypeName(&GetClass()->ownType);
    text->AppendUtf8(type);
    std::free(type);
    if (_message && _message->GetLength() > 0)
    {
        text->AppendUtf8(": ");
        text->Append(_message);
    }
    // The inner text brings its own inner exceptions and trace, so causes nest between the outer
    // message and the outer trace, closed by the marker line. A with message m around B with
    // message n starts as "A: m ---> B: n".
    if (_innerException)
    {
        text->AppendUtf8(" ---> ");
        text->Append(_innerException->ToString());
        text->AppendUtf8("\n  --- End of inner exception stack trace ---");
    }
    Ref<String> trace = get_StackTrace();
    // With no stored or captured trace the text ends here, without a trailing line break.
    if (trace)
    {
        text->Append(u'\n');
        text->Append(trace);
    }
    return text->ToString();
}

PLIMO_DESCRIBE(System::Exception, kCorlibImage, "System", "Exception")
{
    d.Method(".ctor", &System::Exception::CtorMessage);
    d.Method(".ctor", &System::Exception::CtorMessageInner);
    d.Method("get_Message", &System::Exception::get_Message);
    d.Method("get_InnerException", &System::Exception::get_InnerException);
    d.Method("get_StackTrace", &System::Exception::get_StackTrace);
    d.Method("ToString", &System::Exception::ToString);
    d.Field("_message", &System::Exception::_message);
    d.Field("_innerException", &System::Exception::_innerException);
    d.Field("_stackTraceString", &System::Exception::_stackTraceString);
    d.Field("_traceFrames", &System::Exception::_traceFrames);
    d.Field("_HResult", &System::Exception::_HResult);
    d.Method("get_HResult", &System::Exception::get_HResult);
}

// Described apart from the plain classes because it has a field of its own.
PLIMO_DESCRIBE(System::ArgumentException, kCorlibImage, "System", "ArgumentException")
{
    d.Field("_paramName", &System::ArgumentException::_paramName);
}

// For classes that add no members: the empty body registers just the name and the class, and the
// members come from the described bases.
#define PLIMO_DESCRIBE_EXCEPTION(Class, Namespace, Name)                                                   \
    PLIMO_DESCRIBE(Class, kCorlibImage, Namespace, Name) {}

PLIMO_DESCRIBE_EXCEPTION(System::SystemException, "System", "SystemException")
PLIMO_DESCRIBE_EXCEPTION(System::NullReferenceException, "System", "NullReferenceException")
PLIMO_DESCRIBE_EXCEPTION(System::IndexOutOfRangeException, "System", "IndexOutOfRangeException")
PLIMO_DESCRIBE_EXCEPTION(System::InvalidCastException, "System", "InvalidCastException")
PLIMO_DESCRIBE_EXCEPTION(System::ArithmeticException, "System", "ArithmeticException")
PLIMO_DESCRIBE_EXCEPTION(System::OverflowException, "System", "OverflowException")
PLIMO_DESCRIBE_EXCEPTION(System::InvalidOperationException, "System", "InvalidOperationException")
PLIMO_DESCRIBE_EXCEPTION(System::NotSupportedException, "System", "NotSupportedException")
PLIMO_DESCRIBE_EXCEPTION(System::FormatException, "System", "FormatException")
PLIMO_DESCRIBE_EXCEPTION(System::OutOfMemoryException, "System", "OutOfMemoryException")
PLIMO_DESCRIBE_EXCEPTION(System::ExecutionEngineException, "System", "ExecutionEngineException")
PLIMO_DESCRIBE_EXCEPTION(System::MemberAccessException, "System", "MemberAccessException")
PLIMO_DESCRIBE_EXCEPTION(System::MissingMemberException, "System", "MissingMemberException")
PLIMO_DESCRIBE_EXCEPTION(System::MissingMethodException, "System", "MissingMethodException")
PLIMO_DESCRIBE_EXCEPTION(System::TypeInitializationException, "System", "TypeInitializationException")
PLIMO_DESCRIBE_EXCEPTION(System::ApplicationException, "System", "ApplicationException")
PLIMO_DESCRIBE_EXCEPTION(System::UriFormatException, "System", "UriFormatException")
PLIMO_DESCRIBE_EXCEPTION(System::Threading::SynchronizationLockException, "System.Threading",
                         "SynchronizationLockException")
PLIMO_DESCRIBE_EXCEPTION(System::ArgumentNullException, "System", "ArgumentNullException")
PLIMO_DESCRIBE_EXCEPTION(System::ArgumentOutOfRangeException, "System", "ArgumentOutOfRangeException")
PLIMO_DESCRIBE_EXCEPTION(System::Collections::Generic::KeyNotFoundException, "System.Collections.Generic",
                         "KeyNotFoundException")
