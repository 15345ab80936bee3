/*
 * Carries the audio system's requests to managed code: filling a clip's samples, moving its
 * position, announcing a device change and running a script's audio filter. The two clip calls
 * share one path: get the method, make sure a scripting domain exists, attach the thread for the
 * scope, fetch the clip's managed object and invoke. The filter hooks are finer grained, so their
 * caller makes the array and attaches and detaches the thread itself. The only state kept here is
 * the handle of the sample array that ReadSamples reuses.
 */
#include "Runtime/Mono/Services/AudioScriptCallbacks.h"

#include "Platform/Brenic/Handles.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/ScriptingManager/ModuleScriptingClasses.h"

#include <cstring>

namespace
{
// The sample array handed to readers, kept between calls; only used under the clip's buffer lock.
uint32_t s_SampleArrayHandle = brenic::kNoHandle;

// Attaches a thread that has never run managed code for one call, and detaches it after.
class CallAttachment
{
public:
    // The member stays null when the thread is already known to the runtime, so the destructor
    // detaches only what this object attached. A thread that was attached by someone else stays
    // attached.
    CallAttachment() : m_Thread(nullptr)
    {
        if (ScriptingThreadGetCurrent() == nullptr)
            m_Thread = ScriptingThreadAttach(ScriptingGetCurrentDomain());
    }
    ~CallAttachment()
    {
        if (m_Thread != nullptr)
            ScriptingThreadDetach(m_Thread);
    }
    // A copy would detach the same thread a second time.
    CallAttachment(const CallAttachment&) = delete;
    CallAttachment& operator=(const CallAttachment&) = delete;

private:
    ScriptingThreadPtr m_Thread;
};

// The clip's bound managed object; none is made here, off the main thread.
ScriptingObjectPtr ManagedClip(AudioClip& clip)
{
    return static_cast<ScriptingObjectPtr>(clip.GetManagedObjectHandle().object);
}

ScriptingArrayPtr SampleArray(uint32_t count)
{
    ScriptingArrayPtr array = static_cast<ScriptingArrayPtr>(brenic::GetHandleTarget(s_SampleArrayHandle));
    // The length must be equal, not just large enough: the reader gets the array without a
    // separate count, so its length is what says how many samples to make. Requests for 1024, 1024
    // and 512 samples allocate twice.
    if (array != nullptr && static_cast<uint32_t>(array->GetLength()) == count)
        return array;
    // Released before the new array is made, so the old one can be collected. On the first call
    // this is still kNoHandle.
    brenic::FreeHandle(s_SampleArrayHandle);
    array = brenic::NewArray(brenic::ClassOf<float>(), static_cast<int32_t>(count));
    // Nothing else refers to the array between calls; the strong handle keeps it from being
    // collected.
    s_SampleArrayHandle = brenic::NewStrongHandle(array);
    return array;
}

// A raise is handled as every escaping one is (logged against the clip, fatal where the build makes it
// so); the caller then copies nothing.
bool InvokeForClip(ManagedCall& call, AudioClip& clip)
{
    call.SetContextInstanceID(clip.GetInstanceID());
    ScriptingObjectPtr exception = nullptr;
    call.Invoke(&exception);
    return exception == nullptr;
}

// Count is in floats, so destination needs count * sizeof(float) bytes, 4096 for 1024 samples. On
// false nothing has been written to it.
bool ReadSamples(AudioClip& clip, void* destination, uint32_t count)
{
    ScriptingMethodPtr method = GetAudioScriptingClasses().invokePCMReaderCallbackInternal;
    // The domain test has to come before the attachment, which attaches to that very domain.
    if (method == nullptr || ScriptingGetCurrentDomain() == nullptr)
        return false;
    // Must stand before the first use of managed objects, and lives until the function returns, so
    // the copy out of the array still happens on an attached thread.
    CallAttachment attachment;
    ScriptingObjectPtr target = ManagedClip(clip);
    if (target == nullptr)
        return false;
    ScriptingArrayPtr samples = SampleArray(count);
    ManagedCall call(target, method);
    call.AddArray(samples);
    if (!InvokeForClip(call, clip))
        return false;
    std::memcpy(destination, samples->GetElements(), count * sizeof(float));
    return true;
}

void SetPosition(AudioClip& clip, int32_t position)
{
    ScriptingMethodPtr method = GetAudioScriptingClasses().invokePCMSetPositionCallbackInternal;
    if (method == nullptr || ScriptingGetCurrentDomain() == nullptr)
        return;
    CallAttachment attachment;
    ScriptingObjectPtr target = ManagedClip(clip);
    if (target == nullptr)
        return;
    ManagedCall call(target, method);
    call.AddInt(position);
    // The outcome is ignored: a raise leaves the caller with nothing to undo.
    InvokeForClip(call, clip);
}
// Configuration changes are noticed on the main thread; a raise is handled as every escaping one is.
void ConfigurationChanged(bool deviceWasChanged)
{
    ScriptingMethodPtr method = GetAudioScriptingClasses().invokeOnAudioConfigurationChanged;
    if (method == nullptr || ScriptingGetCurrentDomain() == nullptr)
        return;
    // No target object is passed and no thread attached, since this runs on the main thread.
    ManagedCall call(method);
    call.AddBool(deviceWasChanged);
    ScriptingObjectPtr exception = nullptr;
    call.Invoke(&exception);
}

// With create false this only reports an existing DSP, so null can mean that none has been made
// yet as well as that the component cannot filter.
audiokit::DSP* ComponentFilterDSP(Object& component, bool create)
{
    // The type test is what makes the unchecked cast after it valid.
    if (!component.Is<MonoBehaviour>())
        return nullptr;
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
    if (!behaviour.CanFilterAudio())
        return nullptr;
    return static_cast<audiokit::DSP*>(create ? behaviour.GetOrCreateAudioFilterDSP()
                                              : behaviour.GetAudioFilterDSP());
}
// No handle is taken here, unlike in SampleArray; keeping the array alive is up to the caller.
void* NewFloatArray(int32_t length)
{
    return brenic::NewArray(brenic::ClassOf<float>(), length);
}

float* FloatArrayElements(void* array)
{
    return static_cast<float*>(static_cast<ScriptingArrayPtr>(array)->GetElements());
}

int32_t FloatArrayLength(void* array)
{
    return static_cast<int32_t>(static_cast<ScriptingArrayPtr>(array)->GetLength());
}

bool FilterRead(Object& component, void* array, int32_t channels)
{
    if (!component.Is<MonoBehaviour>())
        return false;
    return static_cast<MonoBehaviour&>(component).CallAudioFilterRead(static_cast<ScriptingArrayPtr>(array),
                                                                      channels);
}

void* CurrentDomain()
{
    return ScriptingGetCurrentDomain();
}

// A null answer means there is nothing to undo, either because no domain exists or because the
// thread was already attached. Callers hand the answer to DetachThread unchanged, which ignores
// null.
void* AttachThread(void* domain)
{
    if (domain == nullptr || ScriptingThreadGetCurrent() != nullptr)
        return nullptr;
    return ScriptingThreadAttach(static_cast<ScriptingDomainPtr>(domain));
}

void DetachThread(void* attachment)
{
    if (attachment != nullptr)
        ScriptingThreadDetach(static_cast<ScriptingThreadPtr>(attachment));
}
} // namespace

namespace Scripting
{
AudioScriptCalls MakeAudioScriptCalls()
{
    AudioScriptCalls calls;
    calls.readSamples = &ReadSamples;
    calls.setPosition = &SetPosition;
    calls.configurationChanged = &ConfigurationChanged;
    calls.componentFilterDSP = &ComponentFilterDSP;
    calls.newFloatArray = &NewFloatArray;
    calls.floatArrayElements = &FloatArrayElements;
    calls.floatArrayLength = &FloatArrayLength;
    calls.filterRead = &FilterRead;
    calls.currentDomain = &CurrentDomain;
    calls.attachThread = &AttachThread;
    calls.detachThread = &DetachThread;
    return calls;
}
} // namespace Scripting
