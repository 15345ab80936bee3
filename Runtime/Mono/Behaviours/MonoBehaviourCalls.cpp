/*
 * Runs script methods on a component's managed instance, either through a method handle with one
 * optional managed argument or by name without arguments. A method without parameters is invoked
 * directly; a method with one parameter gets the argument converted by the rules below, and when
 * none fits, the call goes to the managed invokeMember helper instead.
 * InvokeMethodOrStartCoroutine builds on that path: it logs the exception that the path hands back
 * and passes a non-null result on to the coroutine code.
 */
#include "Platform/Brenic/ClassRecord.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Coroutines/ScriptCoroutine.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Mono/Scripting/ScriptingMethod.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/Services/NumericConversion.h"

#include <cstring>

namespace
{
// Filter bits for ScriptingClassFindMethodFiltered; they are combined with |, so each needs a bit
// of its own.
constexpr int kInstanceMethodsOnly = 1;
constexpr int kNoParameters = 4;

// A range test: it holds only while the kinds from kTypeBoolean to kTypeR8 are numbered without
// foreign kinds in between.
bool IsPrimitiveKind(uint8_t kind)
{
    return kind >= brenic::kTypeBoolean && kind <= brenic::kTypeR8;
}

uint8_t KindOfClass(ScriptingClassPtr klass)
{
    return ScriptingTypeGetKind(ScriptingClassGetType(klass));
}

// A converted number lives here while the call runs; the invoker takes values by address.
union ConvertedNumber
{
    int32_t asInt;
    float asFloat;
    double asDouble;
};

// Adds the argument as the single parameter takes it; false when no rule fits.
bool AddConvertedArgument(ManagedCall& call, ScriptingTypePtr parameter, ScriptingObjectPtr argument,
                          ConvertedNumber& number)
{
    const uint8_t kind = ScriptingTypeGetKind(parameter);
    const ScriptingClassPtr parameterClass = ScriptingClassFromType(parameter);
    const ScriptingClassPtr argumentClass = ScriptingObjectGetClass(argument);
    const uint8_t argumentKind = KindOfClass(argumentClass);
    if (IsPrimitiveKind(kind))
    {
        void* value = ScriptingObjectUnbox(argument);
        // Equal kinds need no conversion, so the boxed value is passed by its address. A bool, for
        // example, reaches a primitive parameter only this way, since the conversions below start
        // from I4, R4 or R8 alone.
        if (argumentKind == kind)
        {
            call.AddStruct(value);
            return true;
        }
        // A double holds every int32 and float exactly, so the detour loses nothing: int 7 for a
        // float parameter becomes 7.0 here and 7.0f in number.
        double source;
        if (argumentKind == brenic::kTypeI4)
            source = *static_cast<const int32_t*>(value);
        else if (argumentKind == brenic::kTypeR4)
            source = *static_cast<const float*>(value);
        else if (argumentKind == brenic::kTypeR8)
            source = *static_cast<const double*>(value);
        else
            return false;
        if (kind == brenic::kTypeR8)
            number.asDouble = source;
        else if (kind == brenic::kTypeR4)
            number.asFloat = static_cast<float>(source);
        else if (kind == brenic::kTypeI4 && argumentKind != brenic::kTypeI4)
            number.asInt = Scripting::TruncateToInt32(source);
        else
            return false;
        call.AddStruct(&number);
        return true;
    }
    switch (kind)
    {
    case brenic::kTypeString:
        if (argumentKind != brenic::kTypeString)
            return false;
        call.AddObject(argument);
        return true;
    case brenic::kTypeObject:
        call.AddObject(argument);
        return true;
    case brenic::kTypeValueType:
        // The struct is handed over as raw memory, so only the identical class will do.
        if (argumentClass != parameterClass)
            return false;
        call.AddStruct(ScriptingObjectUnbox(argument));
        return true;
    case brenic::kTypeClass:
        if (!ScriptingClassInheritsFrom(argumentClass, parameterClass))
            return false;
        call.AddObject(argument);
        return true;
    // Kinds without a rule do not fail the call: false sends InvokeMethodWithArgument to its
    // invokeMember fallback.
    default:
        return false;
    }
}
} // namespace

// A null result can mean that the method returned nothing, that it threw, or that the call was
// refused and logged; only *exception tells a throw from the rest. If the method has no
// parameters, a given argument is dropped silently.
ScriptingObjectPtr MonoBehaviour::InvokeMethodWithArgument(ScriptingMethodPtr method,
                                                           ScriptingObjectPtr argument,
                                                           ScriptingObjectPtr* exception)
{
    *exception = nullptr;
    ScriptingObjectPtr instance = GetInstance();
    const int32_t parameterCount = ScriptingMethodGetParamCount(method);
    // Messages mostly name methods without parameters: those need no argument record.
    if (parameterCount == 0)
        return ManagedCall::InvokeWithArguments(instance, method, nullptr, GetInstanceID(), exception, false);
    ManagedCall call(instance, method);
    call.SetLogExceptions(false);
    // A null argument counts as no argument instead of being passed on as null. A non-null
    // argument for a method with 2 parameters logs "with 1 parameter but the function requires 2".
    if (argument == nullptr || parameterCount > 1)
    {
        const char* name = ScriptingMethodGetName(method);
        LogReport(
            kLogModeError, GetInstanceID(),
            argument == nullptr
                ? "Failed to call function %s of class %s\nCalling function %s with no parameters but the "
                  "function requires %d."
                : "Failed to call function %s of class %s\nCalling function %s with 1 parameter but the "
                  "function requires %d.",
            name, GetScriptClassName().c_str(), name, parameterCount);
        return nullptr;
    }
    // Must outlive call.Invoke below, because the call holds the address of the converted value.
    ConvertedNumber number;
    if (AddConvertedArgument(call, ScriptingMethodGetParamType(method, 0), argument, number))
        return call.Invoke(exception);

    // Nothing was added to call when the conversion returned false, so it is simply abandoned. The
    // helper is called without an instance of its own; the script instance travels as its first
    // argument.
    ManagedCall byName(GetCoreScriptingClasses().invokeMember);
    byName.SetLogExceptions(false);
    byName.AddObject(instance);
    byName.AddString(ScriptingMethodGetName(method));
    byName.AddObject(argument);
    return byName.Invoke(exception);
}

ScriptCoroutine* MonoBehaviour::InvokeMethodOrStartCoroutine(ScriptingMethodPtr method,
                                                             ScriptingObjectPtr argument)
{
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectPtr result = InvokeMethodWithArgument(method, argument, &exception);
    // InvokeMethodWithArgument switches off the logging of its calls, so the exception has to be
    // reported here.
    if (exception != nullptr)
    {
        Scripting::LogException(exception, GetInstanceID(), nullptr);
        return nullptr;
    }
    if (result == nullptr)
        return nullptr;
    return Coroutines::StartFromMethodResult(*this, method, result);
}

// Searches without kNoParameters, unlike InvokeMethodByName, so callers should check the parameter
// count, as InvokeMethodWithArgument does.
ScriptingMethodPtr MonoBehaviour::FindMethod(const char* name) const
{
    if (GetInstance() == nullptr || name == nullptr)
        return ScriptingMethodPtr();
    return ScriptingClassFindMethodFiltered(GetClass(), name, -1, kInstanceMethodsOnly);
}

// True means that a method was found and called, not that it finished without an exception.
bool MonoBehaviour::InvokeMethodByName(const char* name)
{
    if (GetInstance() == nullptr || name == nullptr)
        return false;
    ScriptingMethodPtr method =
        ScriptingClassFindMethodFiltered(GetClass(), name, 0, kInstanceMethodsOnly | kNoParameters);
    if (!method)
        return false;
    InvokeNoArgMethod(method);
    return true;
}
