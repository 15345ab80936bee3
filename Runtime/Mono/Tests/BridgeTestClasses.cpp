/*
 * Supplies the managed classes that the bridge's tests call and registers the engine classes they
 * wrap. The bodies read and write two process-wide records: the control record decides whether a
 * StackTraceUtility method raises or answers, and the Mixed record keeps what a call received. The
 * PLIMO_DESCRIBE blocks attach each class to its image and publish members by name, which is how
 * the tests and the bridge reach them. A case that changes the control record puts a StandInGuard
 * around itself, since the record outlives the case.
 */
#include "Runtime/Mono/Tests/BridgeTestClasses.h"

#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/Brenic/StackTrace.h"
#include "Runtime/Mono/Scripting/ScriptingExceptions.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Tests/ScriptingTestClasses.h"

const brenic::ImageRecord kEngineStandInImage = {"PlimoEngine.dll"};

// Built on the first call and handed out by reference, so a flag set by a test is seen by the next
// managed call.
StandInControl& GetStandInControl()
{
    static StandInControl control;
    return control;
}

namespace PlimoEngineStandIn
{
void StackTraceUtility::ExtractStringFromExceptionInternal(brenic::Ref<System::Object> exception,
                                                           brenic::Ref<System::String>& message,
                                                           brenic::Ref<System::String>& stackTrace)
{
    // The raise comes before either out reference is written, so a failing call leaves message and
    // stackTrace as the caller had them.
    if (GetStandInControl().extractStringThrows)
        brenic::RaiseNew(brenic::ClassOf<System::FormatException>(), "cannot extract");
    char text[256];
    brenic::GetExceptionMessage(exception.GetObject(), text, sizeof text);
    // Joins class name and message, so an InvalidOperationException raised with "boom" gives
    // "InvalidOperationException: boom".
    const std::string joined = std::string(exception->GetClass()->name) + ": " + text;
    message = brenic::NewString(joined.c_str());
    stackTrace = brenic::NewString(brenic::GetStackTrace(exception.GetObject()).c_str());
}

brenic::Ref<System::String> StackTraceUtility::PostprocessStacktrace(brenic::Ref<System::String> trace, bool)
{
    if (GetStandInControl().postprocessThrows)
        brenic::RaiseNew(brenic::ClassOf<System::FormatException>(), "cannot postprocess");
    const std::string raw = ScriptingStringToCpp(trace.Get()).c_str();
    // An empty trace stays empty instead of becoming a bare "processed:", so a caller can still
    // tell that there was none.
    const std::string processed = raw.empty() ? raw : "processed:" + raw;
    return brenic::NewString(processed.c_str());
}

void StackTraceUtility::SetProjectFolder(brenic::Ref<System::String> folder)
{
    ++GetStandInControl().projectFolderCalls;
    GetStandInControl().projectFolder = ScriptingStringToCpp(folder.Get()).c_str();
}

brenic::Ref<System::String> StackTraceUtility::ExtractStackTrace()
{
    if (GetStandInControl().extractStackTraceThrows)
        brenic::RaiseNew(brenic::ClassOf<System::FormatException>(), "cannot extract");
    return brenic::NewString(GetStandInControl().stackTraceText.c_str());
}
} // namespace PlimoEngineStandIn

PLIMO_DESCRIBE(PlimoEngineStandIn::Object, kEngineStandInImage, "PlimoEngine", "Object")
{
    d.Field("m_CachedPtr", &PlimoEngineStandIn::Object::m_CachedPtr);
}
PLIMO_DESCRIBE(PlimoEngineStandIn::WrapTestAsset, kEngineStandInImage, "PlimoEngine", "WrapTestAsset")
{
}
PLIMO_DESCRIBE(PlimoEngineStandIn::WrapTestIgnored, kEngineStandInImage, "PlimoEngine", "WrapTestIgnored")
{
}
PLIMO_DESCRIBE(PlimoEngineStandIn::PlimoException, kEngineStandInImage, "PlimoEngine", "PlimoException")
{
}
PLIMO_DESCRIBE(PlimoEngineStandIn::StackTraceUtility, kEngineStandInImage, "PlimoEngine", "StackTraceUtility")
{
    using U = PlimoEngineStandIn::StackTraceUtility;
    d.Method("ExtractStringFromExceptionInternal", &U::ExtractStringFromExceptionInternal);
    d.Method("PostprocessStacktrace", &U::PostprocessStacktrace);
    d.Method("SetProjectFolder", &U::SetProjectFolder);
    d.Method("ExtractStackTrace", &U::ExtractStackTrace);
}

namespace ScriptingTests
{
MixedCall& LastMixedCall()
{
    static MixedCall call;
    return call;
}

void CallTarget::Mixed(bool flag, int32_t number, float fraction, brenic::Ref<System::String> text,
                       int32_t& doubled)
{
    // The text is copied into a native string, so the record stays readable whatever becomes of
    // the managed string.
    LastMixedCall() = MixedCall{flag, number, fraction, ScriptingStringToCpp(text.Get()).c_str()};
    doubled = number * 2;
}

int32_t CallTarget::Combine(int32_t number, float fraction, brenic::Ref<System::Object> other)
{
    // The cast drops the fraction toward zero and a non-null object adds one: Combine(3, 2.9f,
    // object) is 3 + 2 + 1 = 6.
    return number + static_cast<int32_t>(fraction) + (other ? 1 : 0);
}

bool CallTarget::FailingBool()
{
    // The raise leaves the method, so there is no return value; a caller gets its result from how
    // the bridge treats a throw.
    brenic::RaiseNew(brenic::ClassOf<System::InvalidOperationException>(), "no bool");
}

int32_t CallTarget::FailingInt()
{
    brenic::RaiseNew(brenic::ClassOf<System::InvalidOperationException>(), "no int");
}

void CallTarget::Fail()
{
    brenic::RaiseNew(brenic::ClassOf<System::InvalidOperationException>(), "boom");
}

namespace
{
// Kept out of line, like EngineFrameOne, so that each has a native frame of its own between the
// managed method and the raise. ThroughEngine passes 1 and EngineFrameOne adds one, so the message
// reads "deep 2".
__attribute__((noinline)) void EngineFrameTwo(int depth)
{
    Scripting::RaiseArgumentException("deep %d", depth);
}

__attribute__((noinline)) void EngineFrameOne(int depth)
{
    EngineFrameTwo(depth + 1);
}
} // namespace

void CallTarget::ThroughEngine()
{
    EngineFrameOne(1);
}
} // namespace ScriptingTests

// The tests look methods up by these strings, so renaming one here makes their lookups fail.
PLIMO_DESCRIBE(ScriptingTests::CallTarget, kScriptingTestImage, "ScriptingTests", "CallTarget")
{
    using C = ScriptingTests::CallTarget;
    d.Method("Mixed", &C::Mixed);
    d.Method("Combine", &C::Combine);
    d.Method("One", &C::One);
    d.Method("MoodValue", &C::MoodValue);
    d.Method("Yes", &C::Yes);
    d.Method("FortyTwo", &C::FortyTwo);
    d.Method("FailingBool", &C::FailingBool);
    d.Method("FailingInt", &C::FailingInt);
    d.Method("Fail", &C::Fail);
    d.Method("ThroughEngine", &C::ThroughEngine);
}

// These are the engine-side types from the global namespace, not the managed classes of the same
// names described above. WrapTestDerivedAsset and WrapTestScript have no managed class described
// here.
PLIMO_REGISTER_CLASS(WrapTestAsset, 900280);
PLIMO_REGISTER_CLASS(WrapTestDerivedAsset, 900281);
PLIMO_REGISTER_CLASS(WrapTestIgnored, 900282);
PLIMO_REGISTER_CLASS(WrapTestScript, 900283);
