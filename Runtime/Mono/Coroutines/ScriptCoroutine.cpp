/*
 * Runs script coroutines. Each step calls MoveNext on a managed enumerator, reads Current and
 * decides from the yielded object what resumes the record: a delayed call, the end of another
 * coroutine or the completion of an asynchronous operation. Such a pending resumption owns one
 * reference to the record. When the last reference goes, the record leaves its component's list
 * and is freed, unless a managed Coroutine object still refers to it; then that object's finaliser
 * frees it. Stopping first cancels delayed calls, whose clean-up drops their references, and then
 * releases a record that waits in another way. Counts and links are plain fields without locks.
 */
#include "Runtime/Mono/Coroutines/ScriptCoroutine.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingMethod.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/Serialization/Async/AsyncOperation.h"

#include <cmath>
#include <cstring>

namespace Coroutines
{
// Release once the count reached 0.
int ReleaseLastReference(ScriptCoroutine& record);
} // namespace Coroutines

namespace
{
// The first field of a managed object sits right after its 16-byte header: a WaitForSeconds' duration,
// a Coroutine's record, an AsyncOperation's native operation.
constexpr size_t kFirstFieldOffset = 16;

// Per-frame passes from the next frame on; the fixed-rate passes; the end-of-frame pass.
constexpr uint32_t kNextFrameMode = kRunDynamicFrameRate | kWaitForNextFrame;
constexpr uint32_t kFixedStepMode = kRunFixedFrameRate;
constexpr uint32_t kEndOfFrameMode = kEndOfFrame;

// T has to be exactly the type of the managed field, since its size decides how many bytes are
// read. Copying the bytes avoids reading the object through a pointer of an unrelated type.
template <typename T>
T ReadFirstField(ScriptingObjectPtr object)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const char*>(object) + kFirstFieldOffset, sizeof(T));
    return value;
}

// A stopped record has no owner and answers 0, although its ownerID field keeps the old number.
int32_t OwnerID(const ScriptCoroutine& record)
{
    return record.owner != nullptr ? record.ownerID : 0;
}

// The strong handle's object is read directly because this runs on each step. Any other handle
// state, such as the one after the record has let go of its enumerator, goes through GetTarget.
ScriptingObjectPtr EnumeratorOf(const ScriptCoroutine& record)
{
    const ManagedObjectHandle& handle = record.enumerator;
    // A started coroutine holds its enumerator strongly.
    if (handle.handleType == ManagedObjectHandle::kStrong) [[likely]]
        return static_cast<ScriptingObjectPtr>(handle.object);
    return static_cast<ScriptingObjectPtr>(handle.GetTarget());
}

// Valid only for nodes that are part of a record. The list's head is a bare node, so Front and
// Next test for it before they cast.
ScriptCoroutine* AsRecord(CoroutineListNode* node)
{
    return static_cast<ScriptCoroutine*>(node);
}

// Every step and every resumption drops a reference: only the last one does more than count down.
inline int DropReference(ScriptCoroutine& record)
{
    // The result is 1 while the record still exists and 0 once it was freed. After a 0 the caller
    // may not touch it.
    if (--record.refCount > 0) [[likely]]
        return 1;
    return Coroutines::ReleaseLastReference(record);
}

// The clean-up given to delayed calls and to completion callbacks. It returns the reference that
// the resumption owned, whether the resumption ran or was cancelled.
void ReleaseCleanup(void* record)
{
    DropReference(*static_cast<ScriptCoroutine*>(record));
}

// Who runs a step: a caller that keeps its own reference over it, or the delayed call that resumes it,
// whose reference a step yielding null hands on to the next listing instead of taking a new one.
enum class StepCaller
{
    kHolder,
    kResumption,
};

// One copy per caller: the resumption's, run every frame for every coroutine, tests nothing of the
// holder's case.
template <StepCaller caller>
int StepFor(ScriptCoroutine& record, bool* thrown);
int Step(ScriptCoroutine& record, bool* thrown)
{
    return StepFor<StepCaller::kHolder>(record, thrown);
}
// Resumes the record for its owner; the delayed call's callback passes its own reference on.
template <StepCaller caller>
int ContinueStep(Object* object, ScriptCoroutine& record);

void OperationCompleted(Object* target, void* record)
{
    // The operation's clean-up drops its reference whatever the step does.
    ContinueStep<StepCaller::kHolder>(target, *static_cast<ScriptCoroutine*>(record));
}

// The reference for this resumption was taken by the caller.
void Schedule(ScriptCoroutine& record, uint32_t mode, float delay)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    // Without a manager no clean-up will ever run, so the reference taken for this resumption is
    // given back at once. That may end the record.
    if (manager == nullptr)
    {
        Coroutines::Release(record);
        return;
    }
    // The call is filed under the owner's instance ID and the address of Continue. CancelPending
    // searches by the same two, so they have to stay in step.
    manager->ScheduleCall(&Coroutines::Continue, OwnerID(record), &record, &ReleaseCleanup, mode, delay,
                          0.0f);
}

// A class that was not found is null and matches nothing, so a missing core class only switches
// off its own kind of wait.
bool IsInstanceOf(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return base != nullptr && ScriptingClassIsSubclassOf(klass, base);
}

void WaitForCoroutine(ScriptCoroutine& record, ScriptCoroutine& awaited)
{
    // An awaited coroutine that has already ended will wake nobody, so the waiting one takes its
    // next step right here, within the same frame and without a new reference.
    if (awaited.done != 0)
    {
        ContinueStep<StepCaller::kHolder>(record.owner, record);
        return;
    }
    // There is room for one waiter. The refused record takes no reference and schedules nothing,
    // so it ends when the caller of the running step drops its own.
    if (awaited.waiter != nullptr)
    {
        LogReport(
            kLogModeLog, OwnerID(record), "%s",
            "Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can "
            "wait for another coroutine!");
        return;
    }
    // This reference stands for the wait itself. ResumeWaiter gives it back when the awaited
    // coroutine finishes; StopOne or the awaited record's last release does so otherwise.
    ++record.refCount;
    awaited.waiter = &record;
    record.waitingFor = &awaited;
}

void WaitForOperation(ScriptCoroutine& record, AsyncOperation& operation)
{
    // One reference serves all the ways out below: the delayed call's clean-up or the completion
    // callback's clean-up returns it.
    ++record.refCount;
    if (operation.IsDone())
    {
        Schedule(record, kNextFrameMode, 0.0f);
        return;
    }
    // An operation has a single completion callback. Setting a second one would lose the first
    // coroutine's resumption, so this record merely goes on in the next frame.
    if (operation.HasCompletionCallback())
    {
        LogReport(
            kLogModeError, 0, "%s",
            "This asynchronous operation is already being yielded from another coroutine. An asynchronous "
            "operation can only be yielded once.");
        Schedule(record, kNextFrameMode, 0.0f);
        return;
    }
    operation.GetCompletionCallback().Set(&OperationCompleted, record.owner, &record, &ReleaseCleanup);
    // Taken before the old one goes: yielding the same operation again must not free it.
    operation.Retain();
    if (record.operation != nullptr)
        record.operation->Release();
    record.operation = &operation;
}

// Starts a yielded enumerator as a coroutine of the same component and makes the record wait for
// it. The reference taken first covers the wait, whichever of the three outcomes follows.
void WaitForNested(ScriptCoroutine& record, ScriptingObjectPtr enumerator)
{
    ++record.refCount;
    ScriptCoroutine* nested = nullptr;
    if (!Coroutines::CreateAndStart(*record.owner, enumerator, ScriptingMethodPtr(), &nested))
    {
        // Nothing will resume it; it stays listed until stopped, which then drops this reference.
        record.stranded = 1;
        return;
    }
    // The nested coroutine already ran to its end in its first step, so there is nothing to wait
    // for and the reference moves to a delayed call.
    if (nested == nullptr)
    {
        Schedule(record, kNextFrameMode, 0.0f);
        return;
    }
    // Both records are marked, and the nested one points back to its waiter. The stop functions
    // use this to reach the nested coroutine's delayed call when given the outer enumerator or
    // record.
    nested->nested = record.nested = 1;
    nested->waiter = &record;
    record.waitingFor = nested;
}

// Out of line, as are the other rare turns of a step: the step that yields null stays short.
[[gnu::noinline]] void WaitForYielded(ScriptCoroutine& record, ScriptingObjectPtr yielded)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    const ScriptingClassPtr klass = ScriptingObjectGetClass(yielded);
    if (IsInstanceOf(klass, core.waitForSeconds))
    {
        // Taken for the delayed call. For a yielded wait of 1.5 seconds, a count of 1 held by the
        // step's caller becomes 2, and 1 is left for the delayed call once the caller lets go.
        ++record.refCount;
        const float seconds = ReadFirstField<float>(yielded);
        if (std::isnan(seconds))
            LogReport(
                kLogModeError, 0, "%s",
                "float.NaN has been passed into WaitForSeconds which will result in an infinite wait time.");
        Schedule(record, kNextFrameMode, seconds);
        return;
    }
    if (IsInstanceOf(klass, core.waitForFixedUpdate))
    {
        ++record.refCount;
        Schedule(record, kFixedStepMode, 0.0f);
        return;
    }
    if (IsInstanceOf(klass, core.waitForEndOfFrame))
    {
        ++record.refCount;
        Schedule(record, kEndOfFrameMode, -1.0f);
        return;
    }
    const ScriptingManager* manager = GetScriptingManagerPtr();
    // Tested before the Coroutine and AsyncOperation classes, so an object that is also an
    // enumerator is run as a nested coroutine.
    if (manager != nullptr && IsInstanceOf(klass, manager->GetCommonClasses().iEnumerator))
    {
        WaitForNested(record, yielded);
        return;
    }
    if (IsInstanceOf(klass, core.coroutine))
    {
        // A Coroutine made by script code refers to no record: it resumes like any other value.
        if (ScriptCoroutine* awaited = ReadFirstField<ScriptCoroutine*>(yielded))
        {
            WaitForCoroutine(record, *awaited);
            return;
        }
    }
    else if (IsInstanceOf(klass, core.asyncOperation))
    {
        if (AsyncOperation* operation = ReadFirstField<AsyncOperation*>(yielded))
        {
            WaitForOperation(record, *operation);
            return;
        }
    }
    // Any other value, such as a boxed number, means the same as null: go on in the next frame.
    ++record.refCount;
    Schedule(record, kNextFrameMode, 0.0f);
}

// kDelayedCallAgainNextFrame when the caller's resumption reference goes on to the next listing (its
// clean-up must not run). Called while the record has its owner, with the enumerator the step moved: a
// record that still has references holds that one.
template <StepCaller caller>
int HandleCurrent(ScriptCoroutine& record, ScriptingObjectPtr enumerator)
{
    ScriptingObjectPtr exception = nullptr;
    // A method of a value type expects the address of the data inside the box, while a class
    // method takes the object itself.
    void* target = record.valueType != 0 ? ScriptingObjectUnbox(enumerator) : static_cast<void*>(enumerator);
    ScriptingObjectPtr yielded =
        ManagedCall::InvokeWithArguments(target, record.current, nullptr, record.ownerID, &exception);
    // Nothing is scheduled after an exception in Current, so the record ends with the reference
    // its caller holds.
    if (exception != nullptr)
        return 1;
    if (yielded != nullptr)
    {
        WaitForYielded(record, yielded);
        return 1;
    }
    if constexpr (caller == StepCaller::kResumption)
    {
        // The count stays as it is: the running resumption's reference now belongs to the next one, which
        // the pass lists on the running call's own record (mode 10, no delay, as Schedule would).
        static_assert(kNextFrameMode == (kRunDynamicFrameRate | kWaitForNextFrame));
        return kDelayedCallAgainNextFrame;
    }
    ++record.refCount;
    Schedule(record, kNextFrameMode, 0.0f);
    return 1;
}

// Steps the coroutine that waited for this one, in the same frame in which this one finished. Both
// links are cut before the step, because the waiter may at once begin a new wait and set them
// again.
[[gnu::noinline]] void ResumeWaiter(ScriptCoroutine& record)
{
    if (ScriptCoroutine* waiter = record.waiter)
    {
        waiter->waitingFor = nullptr;
        record.waiter = nullptr;
        // A waiter stopped in the meantime has no owner and is not stepped, but its waiting
        // reference is still returned below.
        if (waiter->owner != nullptr)
        {
            // Set before the waiter runs, so that a second yield on this same coroutine finds it
            // finished and does not wait for it again.
            record.done = 1;
            Step(*waiter, nullptr);
        }
        Coroutines::Release(*waiter);
    }
}

template <StepCaller caller>
int StepFor(ScriptCoroutine& record, bool* thrown)
{
    // Keeps the record alive while script code runs, as that code may stop this very coroutine. A
    // resumption that yields null goes from 1 to 2 here, back to 1 after MoveNext, and leaves that
    // 1 to the next frame's listing.
    ++record.refCount;
    uint8_t more = 0;
    ScriptingObjectPtr exception = nullptr;
    // The enumerator, and the address of the flag MoveNext's answer goes to, passed as a native int.
    intptr_t moreAddress = reinterpret_cast<intptr_t>(&more);
    const ScriptingObjectPtr enumerator = EnumeratorOf(record);
    void* arguments[] = {enumerator, &moreAddress};
    // A resumption runs only once its caller found the record's owner alive.
    const int32_t ownerID = caller == StepCaller::kResumption ? record.ownerID : OwnerID(record);
    ManagedCall::InvokeWithArguments(nullptr, record.invokeMoveNext, arguments, ownerID, &exception);
    const bool stepped = exception == nullptr && more != 0;

    // A count of 1 means this release frees the record: nothing of it may be touched afterwards.
    const int32_t count = record.refCount;
    DropReference(record);
    if (count == 1)
        return 0;
    if (thrown != nullptr)
        *thrown = exception != nullptr;
    // A coroutine that threw does not resume its waiter. Its last release drops the waiter's
    // reference instead, so a waiter with no other reference ends as well.
    if (exception != nullptr)
        return 1;
    if (!stepped)
    {
        ResumeWaiter(record);
        return 1;
    }
    // MoveNext may have stopped the coroutine, which clears the owner. Current is then not read
    // and nothing is scheduled.
    if (record.owner != nullptr)
        return HandleCurrent<caller>(record, enumerator);
    return 1;
}

template <StepCaller caller>
int ContinueStep(Object* object, ScriptCoroutine& record)
{
    // The object must still be the record's owner. On a mismatch the step is skipped, and the
    // caller's clean-up still returns the reference.
    if (object == nullptr || object != static_cast<Object*>(record.owner))
    {
        LogReport(kLogModeError, 0, "%s", "Coroutine continue failure");
        return 1;
    }
    return StepFor<caller>(record, nullptr);
}

// Takes the record out of its list and away from its owner before any release, since a release may
// free it. Delayed calls have to be cancelled beforehand, because their references are not handled
// here.
void StopOne(ScriptCoroutine& record)
{
    record.Unlink();
    record.owner = nullptr;
    if (ScriptCoroutine* awaited = record.waitingFor)
    {
        // The awaited coroutine goes on running, but must no longer point to a record that may be
        // gone after the release.
        awaited->waiter = nullptr;
        record.waitingFor = nullptr;
        Coroutines::Release(record);
    }
    else if (record.operation != nullptr)
    {
        Coroutines::Release(record);
    }
    else if (record.stranded != 0)
    {
        record.stranded = 0;
        Coroutines::Release(record);
    }
}

void CancelPending(MonoBehaviour& behaviour, DelayedCallMatch match, void* argument)
{
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->CancelCalls(behaviour.GetInstanceID(), &Coroutines::Continue, match, argument);
}

// Coroutines started from an enumerator have no method and therefore never match a name.
int MatchesName(void* record, void* name)
{
    const ScriptCoroutine& coroutine = *static_cast<const ScriptCoroutine*>(record);
    return coroutine.method &&
           std::strcmp(ScriptingMethodGetName(coroutine.method), static_cast<const char*>(name)) == 0;
}

int MatchesEnumerator(void* record, void* enumerator)
{
    const ScriptCoroutine& coroutine = *static_cast<const ScriptCoroutine*>(record);
    if (EnumeratorOf(coroutine) == enumerator)
        return 1;
    // Also matches a coroutine directly nested in the given one. Say the outer record holds 1
    // reference for its wait and the nested one 1 for its delayed call: cancelling that call takes
    // the nested count to 0, whose last release takes the outer count to 0 too.
    return coroutine.nested != 0 && coroutine.waiter != nullptr &&
           EnumeratorOf(*coroutine.waiter) == enumerator;
}

int MatchesRecord(void* record, void* given)
{
    const ScriptCoroutine& coroutine = *static_cast<const ScriptCoroutine*>(record);
    return &coroutine == given || (coroutine.nested != 0 && coroutine.waiter == given);
}

// Counts records from creation to deletion, including those that have ended and are kept only for
// a managed Coroutine object.
int32_t s_LiveRecords = 0;

// The memory label has to be the one the record was created with.
void FreeRecord(ScriptCoroutine& record)
{
    --s_LiveRecords;
    PLIMO_DELETE(&record, kMemMono);
}
} // namespace

ScriptCoroutine* CoroutineList::Front() const
{
    return IsEmpty() ? nullptr : AsRecord(m_Head.next);
}

// The record must still be linked: after Unlink its next is null and not the head. Walks that stop
// a record therefore end there or begin again at the front.
ScriptCoroutine* CoroutineList::Next(const ScriptCoroutine& record) const
{
    return record.next == &m_Head ? nullptr : AsRecord(record.next);
}

namespace Coroutines
{
// Creates the record and runs its first step at once. Pending receives the record only if
// something will still resume it. False means that the object is no usable enumerator or that the
// first step threw with nothing left pending; a coroutine that simply finished gives true and a
// null pending.
bool CreateAndStart(MonoBehaviour& behaviour, ScriptingObjectPtr enumerator, ScriptingMethodPtr method,
                    ScriptCoroutine** pending)
{
    *pending = nullptr;
    const ScriptingManager* manager = GetScriptingManagerPtr();
    ScriptingMethodPtr moveNext;
    ScriptingMethodPtr current;
    if (manager != nullptr && enumerator != nullptr &&
        IsInstanceOf(ScriptingObjectGetClass(enumerator), manager->GetCommonClasses().iEnumerator))
    {
        // The methods are resolved on the object's own class once, so later steps need no lookup.
        moveNext =
            ScriptingObjectGetVirtualMethod(enumerator, manager->GetCommonClasses().iEnumeratorMoveNext);
        current = ScriptingObjectGetVirtualMethod(enumerator, manager->GetCommonClasses().iEnumeratorCurrent);
    }
    if (!moveNext || !current)
    {
        if (method)
            LogReport(kLogModeLog, behaviour.GetInstanceID(), "Coroutine '%s' couldn't be started!",
                      ScriptingMethodGetName(method));
        else
            LogReport(kLogModeLog, behaviour.GetInstanceID(), "%s", "Coroutine couldn't be started!");
        return false;
    }

    ScriptCoroutine* record = PLIMO_NEW(ScriptCoroutine, kMemMono)();
    ++s_LiveRecords;
    record->enumerator.AcquireStrong(enumerator);
    record->method = method;
    record->moveNext = moveNext;
    record->current = current;
    record->invokeMoveNext = GetCoreScriptingClasses().invokeMoveNext;
    record->owner = &behaviour;
    record->ownerID = behaviour.GetInstanceID();
    record->refCount = 1;
    record->managedReference = 0;
    record->done = record->nested = record->stranded = 0;
    record->valueType = ScriptingClassIsValueType(ScriptingObjectGetClass(enumerator)) ? 1 : 0;
    record->waiter = record->waitingFor = nullptr;
    record->operation = nullptr;
    // Listed before the first step, so that script code running in that step can already find and
    // stop it.
    behaviour.GetActiveCoroutines().PushBack(*record);

    bool thrown = false;
    Step(*record, &thrown);
    // Read before this function's own reference goes. A first step that yields null leaves 2, one
    // for this function and one for the delayed call; a finished coroutine leaves 1, and the
    // release below ends it.
    const int32_t count = record->refCount;
    Release(*record);
    if (count > 1)
    {
        *pending = record;
        return true;
    }
    return !thrown;
}

ScriptCoroutine* StartFromMethodResult(MonoBehaviour& behaviour, ScriptingMethodPtr method,
                                       ScriptingObjectPtr result)
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    // The declared return type has to be IEnumerator itself. A method declared to return object is
    // not started, even if the object it gives back is an enumerator.
    if (manager == nullptr || result == nullptr ||
        ScriptingClassFromType(ScriptingMethodGetReturnType(method)) !=
            manager->GetCommonClasses().iEnumerator)
        return nullptr;
    ScriptCoroutine* pending = nullptr;
    CreateAndStart(behaviour, result, method, &pending);
    return pending;
}

ScriptingObjectPtr StartByName(MonoBehaviour& behaviour, const char* name, ScriptingObjectPtr argument)
{
    GameObject* gameObject = behaviour.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
    {
        LogReport(kLogModeError, 0,
                  "Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name,
                  behaviour.GetName());
        return nullptr;
    }
    ScriptingMethodPtr method = behaviour.FindMethod(name);
    if (!method)
    {
        LogReport(kLogModeError, behaviour.GetInstanceID(), "Coroutine '%s' couldn't be started!", name);
        return nullptr;
    }
    // The result is null when the method started no coroutine or the coroutine ended in its first
    // step, and Wrap passes that null on.
    return Wrap(behaviour.InvokeMethodOrStartCoroutine(method, argument));
}

ScriptingObjectPtr StartWithEnumerator(MonoBehaviour& behaviour, ScriptingObjectPtr enumerator)
{
    GameObject* gameObject = behaviour.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
    {
        LogReport(kLogModeError, 0,
                  "Coroutine couldn't be started because the the game object '%s' is inactive!",
                  behaviour.GetName());
        return nullptr;
    }
    // Stays null both when the start failed and when the coroutine finished at once, so the
    // managed caller gets null in either case.
    ScriptCoroutine* pending = nullptr;
    CreateAndStart(behaviour, enumerator, ScriptingMethodPtr(), &pending);
    return Wrap(pending);
}

ScriptingObjectPtr Wrap(ScriptCoroutine* record)
{
    if (record == nullptr)
        return nullptr;
    ScriptingObjectPtr coroutine = ScriptingObjectNew(GetCoreScriptingClasses().coroutine);
    if (coroutine == nullptr)
        return nullptr;
    // Set only once the object exists; otherwise a failed allocation would leave the record
    // waiting for a finaliser that never comes. It is a flag and not a count, so a record may be
    // wrapped once.
    record->managedReference = 1;
    std::memcpy(reinterpret_cast<char*>(coroutine) + kFirstFieldOffset, &record, sizeof(record));
    return coroutine;
}

ScriptCoroutine* RecordOf(ScriptingObjectPtr coroutine)
{
    return coroutine != nullptr ? ReadFirstField<ScriptCoroutine*>(coroutine) : nullptr;
}

int Continue(Object* object, void* data)
{
    return ContinueStep<StepCaller::kResumption>(object, *static_cast<ScriptCoroutine*>(data));
}

int Release(ScriptCoroutine& record)
{
    return DropReference(record);
}

// Ends the record: detaches it from waiter, awaited coroutine, list and operation, then frees it
// or leaves it to its managed object. It returns 0 only when the record was freed.
int ReleaseLastReference(ScriptCoroutine& record)
{
    record.done = 1;
    // A waiter still set here means that this coroutine ended without finishing normally, since
    // ResumeWaiter clears the link otherwise. The waiter is released but not stepped.
    if (ScriptCoroutine* waiter = record.waiter)
    {
        record.waiter = nullptr;
        DropReference(*waiter);
    }
    if (ScriptCoroutine* awaited = record.waitingFor)
    {
        awaited->waiter = nullptr;
        record.waitingFor = nullptr;
    }
    record.Unlink();
    if (AsyncOperation* operation = record.operation)
    {
        // Only the callback is dropped: its clean-up is this release, already running.
        CompletionCallback& callback = operation->GetCompletionCallback();
        callback.callback = nullptr;
        callback.cleanup = nullptr;
        callback.userData = nullptr;
        record.operation = nullptr;
        operation->Release();
    }
    // Done even if the record stays, so a Coroutine object kept by script code does not keep the
    // enumerator alive.
    record.enumerator.ReleaseAndClear();
    if (record.managedReference != 0)
        return 1;
    FreeRecord(record);
    return 0;
}

void ReleaseFromManaged(ScriptCoroutine* record)
{
    if (record == nullptr || record->managedReference == 0)
        return;
    // The two sides may let go in either order. With no references left the record was only kept
    // for this object and is freed now; otherwise clearing the flag lets the last release free it.
    if (record->refCount == 0)
    {
        if (record->IsLinked())
            LogReport(kLogModeError, 0, "%s", "coroutine->IsInList()");
        FreeRecord(*record);
        return;
    }
    record->managedReference = 0;
}

void StopByName(MonoBehaviour& behaviour, const char* name)
{
    if (name == nullptr)
        return;
    // Cancelling comes first: a record whose only reference belonged to a delayed call has then
    // already left the list, and the walk finds only those held in another way.
    CancelPending(behaviour, &MatchesName, const_cast<char*>(name));
    CoroutineList& list = behaviour.GetActiveCoroutines();
    for (ScriptCoroutine* record = list.Front(); record != nullptr; record = list.Next(*record))
    {
        if (MatchesName(record, const_cast<char*>(name)))
        {
            StopOne(*record);
            // The walk has to end here, because StopOne may have freed the record that Next would
            // read.
            return;
        }
    }
}

void StopByEnumerator(MonoBehaviour& behaviour, ScriptingObjectPtr enumerator)
{
    if (enumerator == nullptr)
        return;
    CancelPending(behaviour, &MatchesEnumerator, enumerator);
    CoroutineList& list = behaviour.GetActiveCoroutines();
    for (ScriptCoroutine* record = list.Front(); record != nullptr; record = list.Next(*record))
    {
        if (EnumeratorOf(*record) == enumerator)
        {
            StopOne(*record);
            return;
        }
    }
}

void StopCoroutine(MonoBehaviour& behaviour, ScriptCoroutine* record)
{
    if (record == nullptr)
        return;
    // Goes first so that the count tested below no longer includes the delayed call's reference.
    CancelPending(behaviour, &MatchesRecord, record);
    // A record already stopped, or only kept by its managed Coroutine, holds nothing more to release.
    if (record->refCount > 0 && record->owner != nullptr)
        StopOne(*record);
}

void StopAll(MonoBehaviour& behaviour)
{
    CoroutineList& list = behaviour.GetActiveCoroutines();
    if (list.IsEmpty())
        return;
    CancelPending(behaviour, nullptr, nullptr);
    // Begins again at the front each time, because stopping a record may free it. StopOne unlinks
    // it first, so the loop comes to an end.
    while (ScriptCoroutine* record = list.Front())
        StopOne(*record);
}

int32_t GetLiveRecordCount()
{
    return s_LiveRecords;
}

// Reports the enumerators of the listed coroutines as roots to the liveness search, so objects
// reachable only through a running coroutine are found. The list is only read, despite the cast.
void MarkEnumerators(const MonoBehaviour& behaviour, ScriptingLivenessState* liveness)
{
    const CoroutineList& list = const_cast<MonoBehaviour&>(behaviour).GetActiveCoroutines();
    for (ScriptCoroutine* record = list.Front(); record != nullptr; record = list.Next(*record))
        if (ScriptingObjectPtr enumerator = EnumeratorOf(*record))
            ScriptingLivenessFromRoot(enumerator, liveness);
}
} // namespace Coroutines
