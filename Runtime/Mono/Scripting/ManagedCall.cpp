/*
 * Builds argument lists for managed methods, makes the calls and decides what an escaped exception
 * does. A list holds an array of pointers, some of them into its own value slots, so copying has
 * to rebuild those pointers. The named constructors look the method up and pass it to the main
 * one. Invoke and the wrappers around it then run it, and a thrown exception is logged, ends the
 * process or comes back to the caller, depending on the settings.
 */
#include "Runtime/Mono/Scripting/ManagedCall.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Mono/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Mono/Scripting/ScriptingMethod.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#ifndef PLIMO_FATAL_SCRIPT_EXCEPTIONS
#define PLIMO_FATAL_SCRIPT_EXCEPTIONS 1
#endif

namespace
{
bool s_FatalScriptExceptions = PLIMO_FATAL_SCRIPT_EXCEPTIONS != 0;

// A parameter count of -1 matches any; a null class gives a null method, so failed class lookups
// can be passed straight in.
ScriptingMethodPtr FindAnyArity(ScriptingClassPtr klass, const char* name)
{
    return klass != nullptr ? ScriptingClassFindMethod(klass, name, -1) : ScriptingMethodPtr();
}

// Tells whether an argument's value sits in the list's own slot. Unlisted codes count as inline,
// so a new code that holds a pointer must be added to the switch, or copies would take an unset
// slot for its value.
bool IsInlineCode(int32_t code)
{
    switch (code)
    {
    case ManagedCallArgs::kArgString:
    case ManagedCallArgs::kArgObject:
    case ManagedCallArgs::kArgStruct:
    case ManagedCallArgs::kArgArray:
    case ManagedCallArgs::kArgOutParam:
        return false;
    default:
        return true;
    }
}
} // namespace

namespace Scripting
{
bool AreScriptExceptionsFatal()
{
    return s_FatalScriptExceptions;
}

void OverrideFatalScriptExceptions(bool fatal)
{
    s_FatalScriptExceptions = fatal;
}
} // namespace Scripting

ManagedCallArgs::ManagedCallArgs(const ManagedCallArgs& other) : ManagedCallArgs()
{
    CopyFrom(other);
}

ManagedCallArgs& ManagedCallArgs::operator=(const ManagedCallArgs& other)
{
    CopyFrom(other);
    return *this;
}

void ManagedCallArgs::CopyFrom(const ManagedCallArgs& other)
{
    // Clearing the list below would wipe the source if it were the same object.
    if (&other == this)
        return;
    std::memset(m_Arguments, 0, sizeof m_Arguments);
    m_Count = 0;
    for (int i = 0; i < other.m_Count; ++i)
    {
        const int32_t code = other.m_Codes[i];
        if (code == kArgBool)
        {
            // Only the first byte of the slot holds the flag.
            AddBool(*reinterpret_cast<const uint8_t*>(&other.m_Values[i]) == 1);
        }
        else if (IsInlineCode(code))
        {
            // The whole 8-byte slot is copied and the pointer aimed at this list's slot, since the
            // source may be gone before the call is made.
            m_Values[m_Count] = other.m_Values[i];
            m_Arguments[m_Count] = &m_Values[m_Count];
            m_Codes[m_Count] = code;
            ++m_Count;
        }
        else
        {
            AddPointer(static_cast<ArgumentCode>(code), other.m_Arguments[i]);
        }
    }
}

void ManagedCallArgs::RefuseArgument()
{
    // With asserts compiled out the argument is dropped and the count stays at 12, so the entry
    // names argument 13.
    assert(!"a managed call takes at most twelve arguments");
    LogReport(kLogModeError, 0, "A managed call takes at most %d arguments: argument %d was refused",
              kMaxArguments, m_Count + 1);
}

void ManagedCallArgs::AddString(const char* utf8)
{
    // Checked before the conversion, so that no managed string is created for a refused argument.
    if (CanAdd())
        AddPointer(kArgString, ScriptingStringNew(utf8));
}

int ManagedCallArgs::TrimToParameterCount(ScriptingMethodPtr method)
{
    const int parameterCount = ScriptingMethodGetParamCount(method);
    // Three arguments for a one-parameter method become one; for a five-parameter method they stay
    // three and 5 is returned.
    if (parameterCount < m_Count)
        m_Count = parameterCount;
    return parameterCount;
}

bool ManagedCallArgs::MatchesParameterCount(ScriptingMethodPtr method) const
{
    return ScriptingMethodGetParamCount(method) == m_Count;
}

ManagedCall::ManagedCall(ScriptingObjectPtr target, const char* methodName)
    : ManagedCall(target, FindAnyArity(ScriptingObjectGetClass(target), methodName))
{
}

ManagedCall::ManagedCall(const char* assembly, const char* namespaze, const char* className,
                         const char* methodName)
    : ManagedCall(Scripting::FindMethodInAssembly(assembly, namespaze, className, methodName))
{
}

ManagedCall::ManagedCall(ScriptingClassPtr klass, const char* methodName)
    : ManagedCall(FindAnyArity(klass, methodName))
{
}

ScriptingObjectPtr ManagedCall::Invoke(ScriptingObjectPtr* exception)
{
    *exception = nullptr;
    // An object target wins over a value's address; for a static call both are null.
    void* target = m_Target != nullptr ? static_cast<void*>(m_Target) : m_TargetValue;
    // The argument count is not passed on, so too short a list has to be caught beforehand.
    ScriptingObjectPtr result = ScriptingInvokeMethod(m_Method, target, GetArguments(), exception);
    if (*exception == nullptr)
        return result;
    HandleEscapedException(*exception, m_ContextInstanceID, m_LogExceptions);
    return nullptr;
}

void ManagedCall::HandleEscapedException(ScriptingObjectPtr exception, int32_t contextInstanceID, bool log)
{
    if (log)
        Scripting::LogException(exception, contextInstanceID, nullptr);
    // Applies even with logging off. The log entry comes first because abort does not return.
    if (Scripting::AreScriptExceptionsFatal())
    {
        ScriptingNotifyUnhandledException(exception);
        std::abort();
    }
}

ScriptingObjectPtr ManagedCall::InvokeIfArgumentsMatch(ScriptingObjectPtr* exception)
{
    // On this path the caller's exception slot is not written.
    if (!MatchesParameterCount(m_Method))
        return nullptr;
    ScriptingObjectPtr local = nullptr;
    return Invoke(exception != nullptr ? exception : &local);
}

bool ManagedCall::InvokeReturningBool(ScriptingObjectPtr* exception)
{
    // The slot is read afterwards, so unlike above it may not be null.
    ScriptingObjectPtr result = Invoke(exception);
    if (*exception != nullptr || result == nullptr)
        return false;
    return *static_cast<const uint8_t*>(ScriptingObjectUnbox(result)) != 0;
}

int32_t ManagedCall::InvokeReturningInt(ScriptingObjectPtr* exception)
{
    ScriptingObjectPtr result = Invoke(exception);
    if (*exception != nullptr || result == nullptr)
        return 0;
    int32_t value;
    // Copies four bytes unchecked: the method must return a 32-bit value.
    std::memcpy(&value, ScriptingObjectUnbox(result), sizeof value);
    return value;
}
