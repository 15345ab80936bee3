/*
 * Runs a script component's audio code inside the kit's mixer. The filters form one linked list,
 * so a closing kit can take back every unit and a later reload can rebuild the ones it took. Units
 * are made and released on the main thread; the mixer thread enters through ReadCallback, which
 * copies the input block into a pooled managed array, lets the script change it and copies the
 * result out. Both sides share the unit's user data, the scripting domain and the in-callback
 * flag.
 */
#include "Runtime/Audio/Filters/AudioCustomFilter.h"

#include "Runtime/Audio/Filters/ScriptAudioBufferPool.h"
#include "Runtime/Audio/Manager/AudioKitCall.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Scripting/AudioScriptCalls.h"
#include "Runtime/Audio/Source/AudioSource.h"
#include "Runtime/SceneGraph/GameObjects/Component.h"

#include <cstdio>
#include <cstring>

namespace
{
// Every filter, so that closing the kit reaches their units. Main thread only.
AudioCustomFilter* s_Filters = nullptr;
} // namespace

// The new filter becomes the list head. A null m_Previous marks the head, which is how the
// destructor knows to move s_Filters instead of a neighbour's link.
AudioCustomFilter::AudioCustomFilter(Object* scriptComponent) : m_Behaviour(scriptComponent)
{
    m_Next = s_Filters;
    if (s_Filters != nullptr)
        s_Filters->m_Previous = this;
    s_Filters = this;
}

AudioCustomFilter::~AudioCustomFilter()
{
    // The unit goes first, since its user data points at this object.
    ReleaseDSP();
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        s_Filters = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
}

void AudioCustomFilter::SaveAndReleaseAllDSPs()
{
    for (AudioCustomFilter* filter = s_Filters; filter != nullptr; filter = filter->m_Next)
    {
        if (filter->m_DSP == nullptr)
            continue;
        // If the kit can't answer, the bypass state saved earlier stays in place.
        bool bypass = false;
        if (AUDIO_KIT_CALL(filter->m_DSP->getBypass(&bypass)))
            filter->m_SavedBypassState = bypass;
        filter->ReleaseDSP();
        filter->m_ReleasedByClose = true;
    }
}

void AudioCustomFilter::RestoreAllDSPs()
{
    for (AudioCustomFilter* filter = s_Filters; filter != nullptr; filter = filter->m_Next)
    {
        if (!filter->m_ReleasedByClose)
            continue;
        // Cleared before the attempt, so a filter whose unit can't be made now is left for
        // GetOrCreateDSP to serve on demand.
        filter->m_ReleasedByClose = false;
        // A new unit starts bypassed, so the saved state has to be set over it.
        if (audiokit::DSP* dsp = filter->GetOrCreateDSP())
            AUDIO_KIT_CALL(dsp->setBypass(filter->m_SavedBypassState));
    }
}

audiokit::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP != nullptr)
        return m_DSP;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled() || manager->GetFMODSystem() == nullptr)
        return nullptr;
    audiokit::DSPDescription description = {};
    std::snprintf(description.name, sizeof(description.name), "script filter");
    description.read = &ReadCallback;
    // ReadCallback finds its filter through this pointer, so the filter must outlive the unit.
    description.userData = this;
    if (!AUDIO_KIT_CALL(manager->GetFMODSystem()->createDSP(&description, &m_DSP)))
    {
        m_DSP = nullptr;
        return nullptr;
    }
    // Until its component is enabled the unit passes its input through.
    AUDIO_KIT_CALL(m_DSP->setBypass(true));
    const AudioScriptCalls& calls = GetAudioScriptCalls();
    // ReadCallback attaches the mixer thread to this domain before it calls the script.
    m_ScriptingDomain = calls.currentDomain != nullptr ? calls.currentDomain() : nullptr;
    // The mixer thread only uses the pool; it is made here, on the main thread.
    manager->GetScriptBufferPool();
    return m_DSP;
}

audiokit::Result AudioCustomFilter::ReadCallback(audiokit::DSPState* state, float* in, float* out,
                                                 unsigned length, int inChannels, int)
{
    void* userData = nullptr;
    state->instance->getUserData(&userData);
    AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(userData);
    AudioManager* manager = GetAudioManagerPtr();
    if (filter == nullptr || manager == nullptr)
        return audiokit::kOK;
    const AudioScriptCalls& calls = GetAudioScriptCalls();
    void* attachment =
        calls.attachThread != nullptr ? calls.attachThread(filter->m_ScriptingDomain) : nullptr;
    Component* owner = static_cast<Component*>(filter->m_Behaviour);
    ScriptAudioBufferPool* pool = manager->GetScriptBufferPoolIfMade();
    if (owner != nullptr && owner->GetEnabled() && calls.filterRead != nullptr && pool != nullptr)
    {
        // Raised before the lock and dropped after it, so the flag also covers the wait for the
        // array.
        filter->m_InCallback.store(true, std::memory_order_release);
        {
            // Held until the result is copied out, as all filters share the pool's array and
            // Allocate may replace it.
            Mutex::AutoLock lock(pool->GetFilterMutex());
            // The samples are interleaved: 1024 frames in 2 channels need 2048 floats.
            const int32_t count = static_cast<int32_t>(length) * inChannels;
            if (void* array = pool->GetFilterArray(count))
            {
                float* samples = calls.floatArrayElements(array);
                std::memcpy(samples, in, sizeof(float) * static_cast<size_t>(count));
                // After a raise the block goes on unfiltered.
                const bool filtered = calls.filterRead(*owner, array, inChannels);
                std::memcpy(out, filtered ? samples : in, sizeof(float) * static_cast<size_t>(count));
            }
        }
        filter->m_InCallback.store(false, std::memory_order_release);
    }
    if (calls.detachThread != nullptr)
        calls.detachThread(attachment);
    return audiokit::kOK;
}

void AudioCustomFilter::ReleaseDSP()
{
    if (m_DSP == nullptr)
        return;
    // A source playing the unit directly stops with it.
    if (m_PlayingSource != nullptr)
        m_PlayingSource->Stop(true);
    m_Listener = nullptr;
    AUDIO_KIT_CALL(m_DSP->release());
    m_DSP = nullptr;
}
