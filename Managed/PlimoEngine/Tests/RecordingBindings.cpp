/*
 * Stands in for the engine's native side: each function takes the arguments of one internal call,
 * writes what matters into the single s_Recorded, and answers from values a test put there
 * beforehand. RegisterRecordingBindings ties the functions to their managed names, and GetRecorded
 * hands out the same object for setting answers and reading results. Clear resets the answers
 * along with the lists, so a test calls it before it sets cloneAnswer, storeRefuses and the like,
 * not after.
 */
#include "Managed/PlimoEngine/Tests/RecordingBindings.h"

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Core/YieldInstructions.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdio>
#include <mutex>

namespace PlimoEngineTesting
{
namespace
{
Recorded s_Recorded;

// Null becomes a marker of its own, which keeps it apart from an empty string. The temporary
// behind c_str() lives until the returned std::string has copied it; text after an embedded zero
// character is dropped.
std::string TextOf(System::String* text)
{
    return text == nullptr ? "<null>" : brenic::Strings::ToUtf8(brenic::Ref<System::String>(text)).c_str();
}

void WriteStringToPlimoLog(System::String* text)
{
    s_Recorded.logPieces.push_back(TextOf(text));
}

void NativeUnhandledExceptionHandler(System::String* type, System::String* message, System::String* trace)
{
    s_Recorded.unhandled.push_back(TextOf(type) + "|" + TextOf(message) + "|" + TextOf(trace));
}

void InternalLogException(System::Exception* exception, System::Object*)
{
    s_Recorded.loggedExceptions.push_back(exception);
}

void InternalLog(int32_t type, System::String* text, System::Object*)
{
    s_Recorded.logged.push_back(std::to_string(type) + ":" + TextOf(text));
}

void ReleaseCoroutine(System::Object* object)
{
    PlimoEngine::Coroutine* coroutine = static_cast<PlimoEngine::Coroutine*>(object);
    // The record goes on the list before the raise, so a test with releaseRaises set still sees
    // which one was released. m_Record is read and not cleared, so releasing the same coroutine
    // twice gives two entries.
    s_Recorded.releasedRecords.push_back(coroutine->m_Record);
    if (s_Recorded.releaseRaises)
        brenic::RaiseNew(brenic::ClassOf<System::InvalidOperationException>(), "release failed");
}

int32_t InstanceIDOffset()
{
    // First readers on several threads may all ask.
    static std::mutex s_AskedLock;
    std::lock_guard<std::mutex> lock(s_AskedLock);
    ++s_Recorded.instanceIDOffsetAsked;
    return 8;
}

// Like the engine: a call that needs the native object raises for a null or destroyed handle.
void* NativeOf(System::Object* object)
{
    // A null reference and a handle whose m_NativeObject is null end in the same exception. The
    // cast is unchecked, so the argument has to be a PlimoEngine::Object.
    void* native = object != nullptr ? static_cast<PlimoEngine::Object*>(object)->m_NativeObject : nullptr;
    if (native == nullptr)
        brenic::RaiseNew(brenic::ClassOf<System::NullReferenceException>(), "");
    return native;
}

// Reports a null or destroyed handle as text instead of raising, which the optional parent needs.
// For a source it gives "live" each time, since the callers run NativeOf on it first.
const char* Described(System::Object* object)
{
    if (object == nullptr)
        return "null";
    return static_cast<PlimoEngine::Object*>(object)->m_NativeObject != nullptr ? "live" : "destroyed";
}

System::Object* CloneSingle(System::Object* source)
{
    // Runs before the entry is written, so a call with a null or destroyed source raises and
    // leaves no trace in objectCalls.
    NativeOf(source);
    s_Recorded.objectCalls.push_back(std::string("CloneSingle ") + Described(source));
    return s_Recorded.cloneAnswer;
}

System::Object* CloneSingleWithParent(System::Object* source, System::Object* parent, bool worldStays)
{
    NativeOf(source);
    s_Recorded.objectCalls.push_back(std::string("CloneSingleWithParent ") + Described(source) + " " +
                                     Described(parent) + (worldStays ? " world" : " local"));
    return s_Recorded.cloneAnswer;
}

// The engine's records of position and rotation, as the real bindings take them.
System::Object* InstantiateSingle(System::Object* source, Vector3f*, Quaternionf*)
{
    // Position and rotation are there to match the call's signature; they are neither read nor
    // recorded.
    NativeOf(source);
    s_Recorded.objectCalls.push_back(std::string("InstantiateSingle ") + Described(source));
    return s_Recorded.cloneAnswer;
}

System::Object* InstantiateSingleWithParent(System::Object* source, System::Object* parent, Vector3f*,
                                            Quaternionf*)
{
    NativeOf(source);
    s_Recorded.objectCalls.push_back(std::string("InstantiateSingleWithParent ") + Described(source) + " " +
                                     Described(parent));
    return s_Recorded.cloneAnswer;
}

bool TrySetInt(System::String* key, int32_t value)
{
    // A refusal returns false and leaves the list untouched; otherwise key "score" with value 5 is
    // stored as "score=5". The other two TrySet functions keep the same rule.
    if (!s_Recorded.storeRefuses)
        s_Recorded.stored.push_back(TextOf(key) + "=" + std::to_string(value));
    return !s_Recorded.storeRefuses;
}

bool TrySetFloat(System::String* key, float)
{
    if (!s_Recorded.storeRefuses)
        s_Recorded.stored.push_back(TextOf(key) + "=float");
    return !s_Recorded.storeRefuses;
}

bool TrySetString(System::String* key, System::String* value)
{
    if (!s_Recorded.storeRefuses)
        s_Recorded.stored.push_back(TextOf(key) + "=" + TextOf(value));
    return !s_Recorded.storeRefuses;
}

System::Array* FindObjectsOfType(System::Type*)
{
    // The downcast is unchecked, so foundObjects has to hold an array or null.
    return static_cast<System::Array*>(s_Recorded.foundObjects);
}

System::String* ObjectToString(System::Object* object)
{
    PlimoEngine::Object* handle = static_cast<PlimoEngine::Object*>(object);
    // A destroyed object gives the text "null" and does not raise, unlike ObjectName below. The
    // handle itself is dereferenced, so it must not be null.
    return brenic::Strings::FromUtf8(handle->m_NativeObject == nullptr ? "null"
                                                                       : "Thing (PlimoEngine.Object)")
        .Get();
}

System::String* ObjectName(System::Object* object)
{
    NativeOf(object);
    return brenic::Strings::FromUtf8("Thing").Get();
}

void CreateScriptableObject(System::Object*)
{
    ++s_Recorded.scriptableObjectsBound;
}

System::Object* CreateInstanceFromType(System::Type*)
{
    return s_Recorded.createdInstance;
}

void SetHideFlags(System::Object*, int32_t flags)
{
    s_Recorded.objectCalls.push_back("set_hideFlags " + std::to_string(flags));
}

void InvokeRepeating(System::Object*, System::String* name, float time, float rate)
{
    char text[128];
    // The size limit cuts the entry at 127 characters, so a very long method name can push out the
    // two numbers. %g drops trailing zeros: "Tick", 2.0 and 0.5 give "InvokeRepeating Tick 2 0.5".
    std::snprintf(text, sizeof text, "InvokeRepeating %s %g %g", TextOf(name).c_str(), time, rate);
    s_Recorded.behaviourCalls.push_back(text);
}

System::Object* StartCoroutineByName(System::Object*, System::String* name, System::Object* value)
{
    s_Recorded.behaviourCalls.push_back("StartCoroutine " + TextOf(name) +
                                        (value == nullptr ? " null" : " value"));
    // No coroutine is started, so the caller gets null back; the entry tells only whether a value
    // came along.
    return nullptr;
}

void CancelInvokeAll(System::Object*)
{
    s_Recorded.behaviourCalls.push_back("CancelInvokeAll");
}
} // namespace

Recorded& GetRecorded()
{
    // A reference and not a copy: an answer set through it takes effect at the next call.
    return s_Recorded;
}

// Binding goes by text, so a name changed here no longer ties the function to its managed method.
// Entries with a parameter list, such as the StartCoroutine one, spell out a signature; the others
// give the method name alone. The functions keep parameters they don't use, because the call sites
// pass them.
void RegisterRecordingBindings()
{
    brenic::AddInternalCall("PlimoEngine.PlimoLogWriter::WriteStringToPlimoLog", &WriteStringToPlimoLog);
    brenic::AddInternalCall("PlimoEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler",
                            &NativeUnhandledExceptionHandler);
    brenic::AddInternalCall("PlimoEngine.DebugLogHandler::Internal_LogException", &InternalLogException);
    brenic::AddInternalCall("PlimoEngine.DebugLogHandler::Internal_Log", &InternalLog);
    brenic::AddInternalCall("PlimoEngine.Coroutine::ReleaseCoroutine", &ReleaseCoroutine);
    brenic::AddInternalCall("PlimoEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()",
                            &InstanceIDOffset);
    brenic::AddInternalCall("PlimoEngine.Object::Internal_CloneSingle", &CloneSingle);
    brenic::AddInternalCall("PlimoEngine.Object::Internal_CloneSingleWithParent", &CloneSingleWithParent);
    brenic::AddInternalCall("PlimoEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
                            &InstantiateSingle);
    brenic::AddInternalCall("PlimoEngine.Object::INTERNAL_CALL_Internal_InstantiateSingleWithParent",
                            &InstantiateSingleWithParent);
    brenic::AddInternalCall("PlimoEngine.Object::FindObjectsOfType", &FindObjectsOfType);
    brenic::AddInternalCall("PlimoEngine.PlayerPrefs::TrySetInt", &TrySetInt);
    brenic::AddInternalCall("PlimoEngine.PlayerPrefs::TrySetFloat", &TrySetFloat);
    brenic::AddInternalCall("PlimoEngine.PlayerPrefs::TrySetSetString", &TrySetString);
    brenic::AddInternalCall("PlimoEngine.Object::ToString()", &ObjectToString);
    brenic::AddInternalCall("PlimoEngine.Object::get_name()", &ObjectName);
    brenic::AddInternalCall("PlimoEngine.ScriptableObject::Internal_CreateScriptableObject",
                            &CreateScriptableObject);
    brenic::AddInternalCall("PlimoEngine.ScriptableObject::CreateInstanceFromType", &CreateInstanceFromType);
    brenic::AddInternalCall("PlimoEngine.MonoBehaviour::InvokeRepeating", &InvokeRepeating);
    brenic::AddInternalCall("PlimoEngine.Object::set_hideFlags", &SetHideFlags);
    brenic::AddInternalCall("PlimoEngine.MonoBehaviour::StartCoroutine(System.String,System.Object)",
                            &StartCoroutineByName);
    brenic::AddInternalCall("PlimoEngine.MonoBehaviour::Internal_CancelInvokeAll", &CancelInvokeAll);
}
} // namespace PlimoEngineTesting
