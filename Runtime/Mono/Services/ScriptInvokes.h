#pragma once

class MonoBehaviour;
class Object;

// Delayed calls of a script method by name (Invoke, InvokeRepeating), kept by the delayed-call manager
// under the component; coroutines and delayed destruction of the same component are other calls.
namespace Scripting
{
// A repeat rate of 0 makes one call; any other must be above 0.00001 or PlimoException is raised.
void InvokeDelayed(MonoBehaviour& component, const char* name, float delay, float repeatRate);
void CancelInvoke(MonoBehaviour& component, const char* name);
void CancelAllInvokes(MonoBehaviour& component);
bool IsInvoking(MonoBehaviour& component, const char* name);
bool IsInvokingAny(MonoBehaviour& component);
// The delayed call's callback: the method of that name, when the instance still lives.
int InvokeDelayedCallback(Object* component, void* name);
} // namespace Scripting
