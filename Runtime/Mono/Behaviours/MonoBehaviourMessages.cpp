/*
 * Delivers engine messages to script components. One pair of callbacks is registered for all
 * messages of the class: CanHandleMessage tells whether the script has a method for a message, and
 * DeliverMessage calls it. Both find the method through MessageMethod in the class's shared cache.
 * DeliverMessage turns the message data into a managed argument according to its type record and
 * hands a non-null result to the coroutine code.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Modules/IPhysics.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Coroutines/ScriptCoroutine.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingMethod.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"

// Engine messages sent to a game object's components reach a script through its class's method table,
// entry kScriptMessageCount + message index.

namespace
{
// Gives a null method without a cache or an instance, and for an index outside the table. The
// message entries follow the script messages: if kScriptMessageCount were 70, message 5 would be
// read from slot 75.
ScriptingMethodPtr MessageMethod(const MonoBehaviour& behaviour, int messageIndex)
{
    const MonoScriptCache* cache = behaviour.GetScriptCache();
    if (cache == nullptr || behaviour.GetInstance() == nullptr || messageIndex < 0)
        return ScriptingMethodPtr();
    const size_t slot = static_cast<size_t>(kScriptMessageCount + messageIndex);
    return slot < cache->methods.size() ? cache->methods[slot] : ScriptingMethodPtr();
}

// Null when the object fits the parameter; else the error is logged.
bool ManagedArgumentFits(const MonoBehaviour& behaviour, ScriptingMethodPtr method,
                         ScriptingObjectPtr argument)
{
    // True lets the call go ahead. With no argument, or with no parameter to receive it, there is
    // nothing to compare.
    if (argument == nullptr || ScriptingMethodGetParamCount(method) < 1)
        return true;
    const ScriptingClassPtr expected = ScriptingClassFromType(ScriptingMethodGetParamType(method, 0));
    const ScriptingClassPtr actual = ScriptingObjectGetClass(argument);
    // A parameter type that yields no class cannot be checked, so the argument is let through.
    if (expected == nullptr || ScriptingClassIsSubclassOf(actual, expected))
        return true;
    LogReport(kLogModeError, behaviour.GetInstanceID(),
              "%s couldn't be called because the expected parameter %s doesn't match %s.",
              ScriptingMethodGetName(method), ScriptingClassGetName(expected), ScriptingClassGetName(actual));
    return false;
}

void DeliverMessage(Object* receiver, int messageIndex, MessageData& data)
{
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(receiver);
    const MonoScriptCache* cache = behaviour.GetScriptCache();
    // State machine behaviours receive nothing through this path, even when their table has a
    // method for the message.
    if (cache != nullptr && cache->isStateMachineBehaviour)
        return;
    ScriptingMethodPtr method = MessageMethod(behaviour, messageIndex);
    if (!method)
        return;
    // The enabled flag matters only for messages that carry kDontSendToDisabled; the others, and
    // messages without a definition, reach disabled scripts too.
    const MessageDef* message = GetMessageHandler().GetMessageByIndex(messageIndex);
    if (message != nullptr && (message->options & kDontSendToDisabled) != 0 && !behaviour.GetEnabled())
        return;

    ManagedCall call(behaviour.GetInstance(), method);
    call.SetContextInstanceID(behaviour.GetInstanceID());
    const TypeRecord* type = data.type;
    // No type means that the message carries no data, so the call goes out without an argument.
    // The types below are compared by address, which relies on one shared record per type.
    if (type == nullptr)
    {
    }
    else if (type == &BuiltinValueTypes::Int)
        call.AddInt(data.GetInt());
    else if (type == &BuiltinValueTypes::Float)
        call.AddFloat(data.GetFloat());
    else if (type == &BuiltinValueTypes::Bool)
        call.AddBool(data.GetBool());
    else if (type == &BuiltinValueTypes::Collision)
    {
        // Without a physics module the script still gets the message, with a null collision.
        IPhysics* physics = GetIPhysics();
        call.AddObject(physics != nullptr
                           ? static_cast<ScriptingObjectPtr>(physics->MakeScriptCollision(data.GetObject()))
                           : nullptr);
    }
    else if (type == &BuiltinValueTypes::Collision2D)
    {
        // No 2-D physics module exists to make its managed collision.
        call.AddObject(nullptr);
    }
    else if (type == &BuiltinValueTypes::MonoObject)
    {
        ScriptingObjectPtr argument = static_cast<ScriptingObjectPtr>(data.managedObject);
        // The data already holds a managed object of some class, so it is checked against the
        // parameter first; a mismatch cancels the delivery.
        if (!ManagedArgumentFits(behaviour, method, argument))
            return;
        call.AddObject(argument);
    }
    else
        call.AddObject(Scripting::GetOrCreateScriptingWrapper(data.GetObject()));

    // Only tested for null: logging stays switched on for this call, so the call reports the
    // exception itself.
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectPtr result = call.Invoke(&exception);
    if (result != nullptr && exception == nullptr)
        Coroutines::StartFromMethodResult(behaviour, method, result);
}

// Looks for the method only. A disabled script can answer true here and still be passed over by
// DeliverMessage.
bool CanHandleMessage(Object* receiver, int messageIndex, MessageData&)
{
    return static_cast<bool>(MessageMethod(*static_cast<MonoBehaviour*>(receiver), messageIndex));
}
} // namespace

// Both callbacks cast the receiver to MonoBehaviour unchecked, which rests on their being
// registered for this class's type record.
void MonoBehaviour::InitializeMessageHandlers()
{
    GetMessageHandler().RegisterAllMessagesHandler(GetClassTypeRecord(), &DeliverMessage, &CanHandleMessage);
}
