#pragma once

#include "Runtime/Animation/Playables/HandleNode.h"
#include "Runtime/Animation/Playables/Playable.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"

class Playable;
class PlayableGraph;
class PlayableOutput;

// The checks every internal call taking a playable, graph or output handle runs first: each raises the
// managed exception that names what is wrong with the handle, and otherwise gives its target.
namespace Scripting
{
PlayableGraph& ValidatePlayableGraph(const PlayableGraphHandle& handle);
PlayableOutput& ValidatePlayableOutput(const PlayableOutputHandle& handle);
// Null only when allowNull is set and the handle has no node.
Playable* ValidatePlayableHandle(const PlayableHandle& handle, bool allowNull);
// Parameter setters run many times a frame: a valid handle costs three compares inline.
inline Playable& RequirePlayable(const PlayableHandle& handle)
{
    if (handle.version != 0 && handle.node != nullptr && handle.node->version == handle.version)
        return *static_cast<Playable*>(handle.node->target);
    return *ValidatePlayableHandle(handle, false);
}
template <typename T>
T& RequirePlayable(const PlayableHandle& handle)
{
    return static_cast<T&>(RequirePlayable(handle));
}
template <typename T>
T& RequireOutput(const PlayableOutputHandle& handle)
{
    return static_cast<T&>(ValidatePlayableOutput(handle));
}

// A negative count raises, after whatever the caller already made.
void SetPlayableInputCountOrRaise(Playable& playable, int32_t count);
// Playable::Connect for script calls: a single-threaded source into a running multithreaded graph
// raises; other refusals were logged and answer false.
bool ConnectPlayablesOrRaise(Playable* source, Playable* destination, int32_t sourcePort, int32_t destinationPort);
// The reflection type object of a playable's or output's managed value type.
ScriptingObjectPtr GetPlayableTypeObject(const PlayableTypeName& type);
// Whether the playable answers to the class of the reflection type object (a class of the engine's
// managed image; any other answers false).
bool IsPlayableOfTypeObject(const Playable& playable, ScriptingObjectPtr typeObject);
} // namespace Scripting
