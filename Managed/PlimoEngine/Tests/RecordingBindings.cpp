#include "Managed/PlimoEngine/Tests/RecordingBindings.h"

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/YieldInstructions.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/InternalCalls.h"

#include <cstdio>

namespace PlimoEngineTesting
{
namespace
{
Recorded s_Recorded;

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
    s_Recorded.releasedRecords.push_back(coroutine->m_Record);
    if (s_Recorded.releaseRaises)
        brenic::RaiseNew(brenic::ClassOf<System::InvalidOperationException>(), "release failed");
}

int32_t InstanceIDOffset()
{
    return 8;
}

void CreateScriptableObject(System::Object*)
{
    ++s_Recorded.scriptableObjectsBound;
}

System::Object* CreateInstanceFromType(System::Type*)
{
    return s_Recorded.createdInstance;
}

void InvokeRepeating(System::Object*, System::String* name, float time, float rate)
{
    char text[128];
    std::snprintf(text, sizeof text, "InvokeRepeating %s %g %g", TextOf(name).c_str(), time, rate);
    s_Recorded.behaviourCalls.push_back(text);
}

System::Object* StartCoroutineByName(System::Object*, System::String* name, System::Object* value)
{
    s_Recorded.behaviourCalls.push_back("StartCoroutine " + TextOf(name) +
                                        (value == nullptr ? " null" : " value"));
    return nullptr;
}

void CancelInvokeAll(System::Object*)
{
    s_Recorded.behaviourCalls.push_back("CancelInvokeAll");
}
} // namespace

Recorded& GetRecorded()
{
    return s_Recorded;
}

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
    brenic::AddInternalCall("PlimoEngine.ScriptableObject::Internal_CreateScriptableObject",
                            &CreateScriptableObject);
    brenic::AddInternalCall("PlimoEngine.ScriptableObject::CreateInstanceFromType", &CreateInstanceFromType);
    brenic::AddInternalCall("PlimoEngine.MonoBehaviour::InvokeRepeating", &InvokeRepeating);
    brenic::AddInternalCall("PlimoEngine.MonoBehaviour::StartCoroutine(System.String,System.Object)",
                            &StartCoroutineByName);
    brenic::AddInternalCall("PlimoEngine.MonoBehaviour::Internal_CancelInvokeAll", &CancelInvokeAll);
}
} // namespace PlimoEngineTesting
