#pragma once

#include "Runtime/Mono/Scripting/ScriptingMethod.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"

#include <cstdint>
#include <cstring>

// Every call from engine code into managed code goes through these two records. Both live on the
// caller's stack and allocate nothing: value arguments sit inside the argument list.

// Up to twelve arguments in the form the invoker takes: values by the address of their inline copy,
// references as the object itself, structs and out parameters by the caller's address.
class ManagedCallArgs
{
public:
    enum
    {
        kMaxArguments = 12
    };
    // What each argument is; only copying a list reads them.
    enum ArgumentCode : int32_t
    {
        kArgBool = 0,
        kArgInt = 1,
        kArgFloat = 2,
        kArgValue8 = 3,
        kArgString = 4,
        kArgObject = 5,
        kArgStruct = 6,
        kArgArray = 7,
        kArgEnum = 8,
        kArgInt64 = 9,
        kArgIntPtr = 10,
        kArgValue8Other = 11,
        kArgOutParam = 12,
    };

    ManagedCallArgs() : m_Arguments{}, m_Count(0) {}
    // Value arguments are re-pointed into the copy's own inline slots; references, structs, arrays and
    // out parameters are shared.
    ManagedCallArgs(const ManagedCallArgs& other);
    ManagedCallArgs& operator=(const ManagedCallArgs& other);
    void CopyFrom(const ManagedCallArgs& other);

    // A thirteenth argument asserts in debug builds and is refused (and reported) otherwise.
    void AddBool(bool value) { AddInline(kArgBool, static_cast<uint8_t>(value ? 1 : 0)); }
    void AddInt(int32_t value) { AddInline(kArgInt, value); }
    void AddFloat(float value) { AddInline(kArgFloat, value); }
    // Converted to a new managed string.
    void AddString(const char* utf8);
    void AddManagedString(ScriptingStringPtr string) { AddPointer(kArgString, string); }
    void AddObject(ScriptingObjectPtr object) { AddPointer(kArgObject, object); }
    void AddStruct(void* value) { AddPointer(kArgStruct, value); }
    void AddArray(ScriptingArrayPtr array) { AddPointer(kArgArray, array); }
    void AddEnum(int32_t value) { AddInline(kArgEnum, value); }
    void AddInt64(int64_t value) { AddInline(kArgInt64, value); }
    void AddIntPtr(intptr_t value) { AddInline(kArgIntPtr, value); }
    // The variable receives what the method writes to its by-reference parameter.
    void AddOutParam(void* variable) { AddPointer(kArgOutParam, variable); }

    // Lowers the count to the method's parameter count when it has fewer; returns that count.
    int TrimToParameterCount(ScriptingMethodPtr method);
    bool MatchesParameterCount(ScriptingMethodPtr method) const;

    int GetCount() const { return m_Count; }
    void** GetArguments() { return m_Arguments; }
    ArgumentCode GetArgumentCode(int index) const { return static_cast<ArgumentCode>(m_Codes[index]); }

private:
    // Every call adds a few arguments: the adds are inline, the refusal is not.
    bool CanAdd()
    {
        if (m_Count < kMaxArguments) [[likely]]
            return true;
        RefuseArgument();
        return false;
    }
    void RefuseArgument();
    template <typename T>
    void AddInline(ArgumentCode code, T value)
    {
        static_assert(sizeof(T) <= sizeof(uint64_t));
        if (!CanAdd())
            return;
        m_Values[m_Count] = 0;
        std::memcpy(&m_Values[m_Count], &value, sizeof(T));
        m_Arguments[m_Count] = &m_Values[m_Count];
        m_Codes[m_Count] = code;
        ++m_Count;
    }
    void AddPointer(ArgumentCode code, void* pointer)
    {
        if (!CanAdd())
            return;
        m_Arguments[m_Count] = pointer;
        m_Codes[m_Count] = code;
        ++m_Count;
    }

    uint64_t m_Values[kMaxArguments];
    void* m_Arguments[kMaxArguments];
    int32_t m_Codes[kMaxArguments];
    int32_t m_Count;
};

// A call: the arguments, the method, its target, and what happens to an exception it throws. A record
// may be invoked again with the same arguments.
class ManagedCall : public ManagedCallArgs
{
public:
    // A static call.
    explicit ManagedCall(ScriptingMethodPtr method) : ManagedCall(nullptr, nullptr, method) {}
    ManagedCall(ScriptingObjectPtr target, ScriptingMethodPtr method) : ManagedCall(target, nullptr, method)
    {
    }
    // An instance method of a value type, called on the value at that address.
    ManagedCall(void* targetValue, ScriptingMethodPtr method) : ManagedCall(nullptr, targetValue, method) {}
    // The method of that name (any parameter count) of the target's class; null when absent.
    ManagedCall(ScriptingObjectPtr target, const char* methodName);
    // The method of a class found by assembly, namespace and name; null when either is absent, with
    // nothing logged.
    ManagedCall(const char* assembly, const char* namespaze, const char* className, const char* methodName);
    ManagedCall(ScriptingClassPtr klass, const char* methodName);

    // The engine object the call is made for, named in the log entry of an exception.
    void SetContextInstanceID(int32_t instanceID) { m_ContextInstanceID = instanceID; }
    // Off: the caller handles a thrown exception itself.
    void SetLogExceptions(bool log) { m_LogExceptions = log; }
    ScriptingMethodPtr GetMethod() const { return m_Method; }

    // Runs the call. A thrown exception is logged (unless logging is off); then, with fatal script
    // exceptions, the runtime's unhandled-exception handlers run and the process aborts; otherwise the
    // result is null and the exception is in the slot.
    ScriptingObjectPtr Invoke(ScriptingObjectPtr* exception);
    // Null without calling when the method's parameter count differs from the argument count.
    ScriptingObjectPtr InvokeIfArgumentsMatch(ScriptingObjectPtr* exception = nullptr);
    // False, or 0, when the call threw.
    bool InvokeReturningBool(ScriptingObjectPtr* exception);
    int32_t InvokeReturningInt(ScriptingObjectPtr* exception);
    void TrimArguments() { TrimToParameterCount(m_Method); }

    // Invoke of an instance method that takes no arguments, with exceptions logged under the context
    // instance ID, without a record: the per-frame script calls set up no argument list.
    static ScriptingObjectPtr InvokeWithoutArguments(ScriptingObjectPtr target, ScriptingMethodPtr method,
                                                     int32_t contextInstanceID, ScriptingObjectPtr* exception)
    {
        return InvokeWithArguments(target, method, nullptr, contextInstanceID, exception);
    }
    // The same with arguments laid out as the record lays them out (objects by pointer, values by the
    // address of the value) and a target that may be an unboxed value: calls made every frame for every
    // coroutine build no record. Without logging the caller handles the exception itself.
    static ScriptingObjectPtr InvokeWithArguments(void* target, ScriptingMethodPtr method, void** arguments,
                                                  int32_t contextInstanceID, ScriptingObjectPtr* exception,
                                                  bool logExceptions = true)
    {
        ScriptingObjectPtr result = ScriptingInvokeMethod(method, target, arguments, exception);
        if (*exception == nullptr) [[likely]]
            return result;
        HandleEscapedException(*exception, contextInstanceID, logExceptions);
        return nullptr;
    }

private:
    // Logs (when asked) an exception that escaped; with fatal script exceptions the process ends here.
    static void HandleEscapedException(ScriptingObjectPtr exception, int32_t contextInstanceID, bool log);

    ManagedCall(ScriptingObjectPtr target, void* targetValue, ScriptingMethodPtr method)
        : m_Method(method), m_Target(target), m_TargetValue(targetValue), m_ContextInstanceID(0),
          m_LogExceptions(true)
    {
    }

    ScriptingMethodPtr m_Method;
    ScriptingObjectPtr m_Target;
    void* m_TargetValue;
    int32_t m_ContextInstanceID;
    bool m_LogExceptions;
};

namespace Scripting
{
// Whether an exception escaping a managed call ends the process: fixed by the build (on in the
// player, PLIMO_FATAL_SCRIPT_EXCEPTIONS), unless a test program overrides it.
bool AreScriptExceptionsFatal();
void OverrideFatalScriptExceptions(bool fatal);
} // namespace Scripting
