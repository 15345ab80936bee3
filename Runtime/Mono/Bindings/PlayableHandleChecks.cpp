/*
 * Turns handles from scripts into native objects and maps between playable types and reflection
 * types. A handle is good when it has a nonzero version and a node whose current version equals
 * its own; each validator tests these in that order, raises an exception for the first that fails,
 * and otherwise returns the node's target. The two type functions work in opposite directions, and
 * the type test uses the lookup to confirm that a class really belongs to the engine image.
 */
#include "Runtime/Mono/Bindings/PlayableHandleChecks.h"

#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Animation/Playables/PlayableOutput.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"

namespace Scripting
{
PlayableGraph& ValidatePlayableGraph(const PlayableGraphHandle& handle)
{
    // Tested before the node, so an all-zero handle gets the message on how to create a graph and
    // not the one about null.
    if (handle.version == 0)
        RaiseInvalidOperationException("This PlayableGraph is invalid. To create a valid PlayableGraph, "
                                       "please use the CreateGraph method.");
    // This has to come before the version comparison, which reads through the node.
    if (handle.node == nullptr)
        RaiseNullReferenceException(
            "This PlayableGraph is null. Call IsValid() on PlayableGraphs to verify that "
            "they are valid before calling methods on them.");
    // A handle that kept version 12 while its node is now at 13 refers to something that is gone,
    // even though the node can still be read.
    if (handle.node->version != handle.version)
        RaiseInvalidOperationException("This PlayableGraph is invalid. It may have been deleted.");
    return *static_cast<PlayableGraph*>(handle.node->target);
}

// Runs the same three tests in the same order as for graphs, with messages that speak of outputs.
PlayableOutput& ValidatePlayableOutput(const PlayableOutputHandle& handle)
{
    if (handle.version == 0)
        RaiseInvalidOperationException(
            "This PlayableOutput is invalid. To create a valid PlayableOutput, please "
            "use the PlayableGraph.CreateOutput method.");
    if (handle.node == nullptr)
        RaiseNullReferenceException(
            "This PlayableOutput is null. Call IsValid() on PlayableOutputs to verify "
            "that they are valid before calling methods on them.");
    if (handle.node->version != handle.version)
        RaiseInvalidOperationException("This PlayableOutput is invalid. It may have been deleted.");
    return *static_cast<PlayableOutput*>(handle.node->target);
}

// The allowNull flag excuses only a missing node. With it set, a handle of no node and version 10
// gives null, but version 0 or a stale version still raises.
Playable* ValidatePlayableHandle(const PlayableHandle& handle, bool allowNull)
{
    if (handle.version == 0)
        RaiseArgumentException(
            "The playable passed as an argument is invalid. To create a valid playable, please "
            "use the appropriate Create method");
    if (handle.node == nullptr)
    {
        if (allowNull)
            return nullptr;
        RaiseArgumentNullException(
            "The playable passed as an argument is null. Call IsValid() on playables to "
            "verify that they are valid before you use them.");
    }
    if (handle.node->version != handle.version)
        RaiseInvalidOperationException(
            "The playable passed as an argument is invalid. It may have been deleted.");
    return static_cast<Playable*>(handle.node->target);
}

void SetPlayableInputCountOrRaise(Playable& playable, int32_t count)
{
    // The count is judged by SetInputCount itself; any refusal is reported to the script as a
    // negative count.
    if (!playable.SetInputCount(count))
        RaiseArgumentException("Playable Input Count cannot be a negative number.");
}

bool ConnectPlayablesOrRaise(Playable* source, Playable* destination, int32_t sourcePort, int32_t destinationPort)
{
    // Only the refusal caused by a running graph becomes an exception; every other result is
    // reduced to connected or not.
    const ConnectResult result = Playable::Connect(source, destination, sourcePort, destinationPort);
    if (result == ConnectResult::kSingleThreadedIntoRunningGraph)
        RaiseInvalidOperationException("Connecting a single-threaded Playable to a running multi-threaded "
                                       "PlayableGraph is not supported.  Stop the PlayableGraph first, then "
                                       "connect the Playable.");
    return result == ConnectResult::kConnected;
}

// Searches the engine image only, by namespace and name. Null means there is no scripting manager
// yet or no such class.
ScriptingObjectPtr GetPlayableTypeObject(const PlayableTypeName& type)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return nullptr;
    ScriptingClassPtr klass =
        ScriptingClassFromName(manager->GetCommonClasses().engineImage, type.namespaze, type.name);
    return klass != nullptr ? ScriptingClassGetSystemTypeObject(klass) : nullptr;
}

bool IsPlayableOfTypeObject(const Playable& playable, ScriptingObjectPtr typeObject)
{
    // A null type object and one without a class both end as false, without an exception.
    ScriptingClassPtr klass = typeObject != nullptr ? ScriptingClassFromSystemTypeObject(typeObject) : nullptr;
    if (klass == nullptr)
        return false;
    // The class is reduced to its names, looked up again, and the result compared with the object
    // passed in. The null tests come first because the lookup needs both names.
    const PlayableTypeName type = {ScriptingClassGetNamespace(klass), ScriptingClassGetName(klass)};
    // A class of another image with the same name is not the engine's.
    return type.namespaze != nullptr && type.name != nullptr && GetPlayableTypeObject(type) == typeObject &&
           playable.IsPlayableOfType(type);
}
} // namespace Scripting
