#pragma once

#include "Runtime/Mono/Coroutines/CoroutineList.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"
#include "Runtime/SceneGraph/Objects/ManagedObjectHandle.h"

#include <cstdint>

class AsyncOperation;
class MonoBehaviour;
class Object;
struct ScriptingLivenessState;

// One running coroutine: a managed enumerator a script component steps, each step's yielded value
// deciding when the next one runs. Owned by its reference count: the creator during the first step,
// each pending resumption (a delayed call, an awaited coroutine or operation) and each running step
// hold one; a managed Coroutine that refers to it keeps it past the last release.
struct ScriptCoroutine : CoroutineListNode
{
    ManagedObjectHandle enumerator;
    // The method that made the enumerator; null when started from an enumerator. Stopping by name reads it.
    ScriptingMethodPtr method;
    ScriptingMethodPtr moveNext;
    ScriptingMethodPtr current;
    // The engine image's entry that steps the enumerator, looked up once when the coroutine starts.
    ScriptingMethodPtr invokeMoveNext;
    // Null once stopped.
    MonoBehaviour* owner;
    // The owner's instance ID, meaningful while there is an owner: a step need not read the behaviour.
    int32_t ownerID;
    int32_t refCount;
    int32_t managedReference;
    uint8_t done;
    uint8_t nested;
    // Its wait can never be resumed (a nested enumerator that would not start): stopping releases it.
    uint8_t stranded;
    // The enumerator is a boxed value: its Current is read on the unboxed value.
    uint8_t valueType;
    ScriptCoroutine* waiter;
    ScriptCoroutine* waitingFor;
    AsyncOperation* operation;
};

namespace Coroutines
{
// Steps the enumerator once as a new coroutine of the behaviour. False when it could not start (not an
// enumerator) or its first step threw; the record comes back only while it is still pending.
bool CreateAndStart(MonoBehaviour& behaviour, ScriptingObjectPtr enumerator, ScriptingMethodPtr method,
                    ScriptCoroutine** pending);
// The coroutine of a method's result, when the method is declared to return IEnumerator; null otherwise
// and once it finished.
ScriptCoroutine* StartFromMethodResult(MonoBehaviour& behaviour, ScriptingMethodPtr method,
                                       ScriptingObjectPtr result);

// The scripts' StartCoroutine: by method name with an argument (or null), and from an enumerator.
ScriptingObjectPtr StartByName(MonoBehaviour& behaviour, const char* name, ScriptingObjectPtr argument);
ScriptingObjectPtr StartWithEnumerator(MonoBehaviour& behaviour, ScriptingObjectPtr enumerator);
// A managed Coroutine referring to the record; null for null.
ScriptingObjectPtr Wrap(ScriptCoroutine* record);
// The record a managed Coroutine refers to; null for null.
ScriptCoroutine* RecordOf(ScriptingObjectPtr coroutine);

void StopByName(MonoBehaviour& behaviour, const char* name);
void StopByEnumerator(MonoBehaviour& behaviour, ScriptingObjectPtr enumerator);
void StopCoroutine(MonoBehaviour& behaviour, ScriptCoroutine* record);
void StopAll(MonoBehaviour& behaviour);

// The managed Coroutine's finaliser: the record goes with its last reference.
void ReleaseFromManaged(ScriptCoroutine* record);

// The delayed-call callback, and the clean-up both run; exposed for the engine's checks. A step that
// yields null answers kDelayedCallAgainNextFrame: the pass lists the same record for the next frame.
int Continue(Object* object, void* record);
int Release(ScriptCoroutine& record);

// Records allocated and not yet freed.
int32_t GetLiveRecordCount();

// Every running coroutine's enumerator is reachable from its behaviour.
void MarkEnumerators(const MonoBehaviour& behaviour, ScriptingLivenessState* liveness);
} // namespace Coroutines
