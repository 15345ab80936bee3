/*
 * Schedules, cancels and queries named calls on a script component through the delayed-call
 * manager. Each scheduled call carries the component's instance ID, InvokeDelayedCallback and a
 * heap copy of the method name. Cancelling and querying pass the same ID and callback, with
 * MatchesName when one name is meant and no matcher otherwise. Without a manager, nothing is
 * scheduled or cancelled and the queries answer false.
 */
#include "Runtime/Mono/Services/ScriptInvokes.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingExceptions.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"

#include <cstring>

namespace
{
// Per-frame and fixed-rate passes.
constexpr uint32_t kInvokeMode = kRunFixedFrameRate | kRunDynamicFrameRate;
constexpr float kMinimumRepeatRate = 0.00001f;

char* CopyInvokeName(const char* name)
{
    const size_t length = std::strlen(name) + 1;
    char* copy = static_cast<char*>(AllocateWithLabel(length, 1, kMemMono));
    std::memcpy(copy, name, length);
    return copy;
}

void FreeName(void* name)
{
    FreeWithLabel(name, kMemMono);
}

// Compares text, not pointers, since the scheduled name is a private copy. Returns 1 on a match.
int MatchesName(void* name, void* wanted)
{
    return std::strcmp(static_cast<const char*>(name), static_cast<const char*>(wanted)) == 0 ? 1 : 0;
}
} // namespace

namespace Scripting
{
int InvokeDelayedCallback(Object* component, void* name)
{
    // The cast holds because InvokeDelayed schedules this callback under a MonoBehaviour's ID.
    MonoBehaviour& script = *static_cast<MonoBehaviour*>(component);
    if (script.GetInstance() != nullptr)
        script.InvokeMethodByName(static_cast<const char*>(name));
    return 1;
}

void InvokeDelayed(MonoBehaviour& component, const char* name, float delay, float repeatRate)
{
    // The negated form also catches NaN, along with negative rates and 0.00001 itself.
    if (!(repeatRate == 0.0f || repeatRate > kMinimumRepeatRate))
        RaisePlimoException("Invoke repeat rate has to be larger than 0.00001F)");
    DelayedCallManager* manager = GetDelayedCallManager();
    if (manager == nullptr || name == nullptr)
        return;
    // The copy outlives the caller's string; FreeName goes along so that the manager can release
    // it with the matching label.
    manager->ScheduleCall(&InvokeDelayedCallback, component.GetInstanceID(), CopyInvokeName(name), &FreeName,
                          kInvokeMode, delay, repeatRate);
}

void CancelInvoke(MonoBehaviour& component, const char* name)
{
    if (DelayedCallManager* manager = GetDelayedCallManager(); manager != nullptr && name != nullptr)
        manager->CancelCalls(component.GetInstanceID(), &InvokeDelayedCallback, &MatchesName,
                             const_cast<char*>(name));
}

void CancelAllInvokes(MonoBehaviour& component)
{
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->CancelCalls(component.GetInstanceID(), &InvokeDelayedCallback, nullptr, nullptr);
}

bool IsInvoking(MonoBehaviour& component, const char* name)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    return manager != nullptr && name != nullptr &&
           manager->HasScheduledCall(component.GetInstanceID(), &InvokeDelayedCallback, &MatchesName,
                                     const_cast<char*>(name));
}

bool IsInvokingAny(MonoBehaviour& component)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    return manager != nullptr &&
           manager->HasScheduledCall(component.GetInstanceID(), &InvokeDelayedCallback, nullptr, nullptr);
}
} // namespace Scripting
