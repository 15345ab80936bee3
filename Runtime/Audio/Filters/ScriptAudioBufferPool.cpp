/*
 * Keeps managed float arrays alive for the mixer thread, for script filters and for PCM readers,
 * so that a repeated block size needs no new allocation. Allocate makes the main array of each
 * slot under both mutexes; Get hands that one out when its length fits and otherwise keeps a spare
 * of the odd size.
 */
#include "Runtime/Audio/Filters/ScriptAudioBufferPool.h"

#include "Runtime/Audio/Manager/AudioKitCall.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Scripting/AudioScriptCalls.h"

#include <algorithm>

namespace
{
// A failed allocation leaves the handle empty, and Get then takes its own path to a new array.
void Replace(ManagedObjectHandle& handle, void* array)
{
    handle.ReleaseAndClear();
    if (array != nullptr)
        handle.AcquireStrong(array);
}
} // namespace

ScriptAudioBufferPool::ScriptAudioBufferPool()
{
    Allocate();
}

void ScriptAudioBufferPool::Allocate()
{
    AudioManager* manager = GetAudioManagerPtr();
    const AudioScriptCalls& calls = GetAudioScriptCalls();
    if (manager == nullptr || manager->IsAudioDisabled() || manager->GetFMODSystem() == nullptr ||
        calls.newFloatArray == nullptr)
        return;
    // The kit is asked before the locks: its mixer thread holds its graph lock while a filter waits for
    // the filter mutex.
    const int32_t filterLength = FilterArrayLength(*manager->GetFMODSystem());

    Mutex::AutoLock filterLock(m_FilterMutex);
    Mutex::AutoLock pcmLock(m_PCMMutex);
    Replace(m_PCM.cached, calls.newFloatArray(kPCMArrayLength));
    m_PCMArrayLength = kPCMArrayLength;
    Replace(m_Filter.cached, calls.newFloatArray(filterLength));
    m_FilterArrayLength = filterLength;
}

int32_t ScriptAudioBufferPool::FilterArrayLength(audiokit::System& system)
{
    unsigned blockLength = 0;
    int outputChannels = 0, maxInputChannels = 0;
    AUDIO_KIT_CALL(system.getDSPBufferSize(&blockLength, nullptr));
    AUDIO_KIT_CALL(
        system.getSoftwareFormat(nullptr, nullptr, &outputChannels, &maxInputChannels, nullptr, nullptr));
    // The wider side counts: 1024 frames with 2 output and 8 input channels give 1024 * 8 = 8192
    // floats.
    return static_cast<int32_t>(blockLength) * std::max(outputChannels, maxInputChannels);
}

void* ScriptAudioBufferPool::Get(Slot& slot, int32_t cachedLength, int32_t count)
{
    // A larger array won't do, as the script call gets no sample count: with 8192 cached, a
    // request for 2048 goes to the odd slot.
    if (slot.cached.HasHandle() && cachedLength == count)
        return slot.cached.GetTarget();
    const AudioScriptCalls& calls = GetAudioScriptCalls();
    if (calls.newFloatArray == nullptr)
        return nullptr;
    if (slot.odd.HasHandle() && calls.floatArrayLength(slot.odd.GetTarget()) == count)
        return slot.odd.GetTarget();
    Replace(slot.odd, calls.newFloatArray(count));
    return slot.odd.GetTarget();
}

void* ScriptAudioBufferPool::GetFilterArray(int32_t count)
{
    return Get(m_Filter, m_FilterArrayLength, count);
}

void* ScriptAudioBufferPool::GetPCMArray(int32_t count)
{
    return Get(m_PCM, m_PCMArrayLength, count);
}
