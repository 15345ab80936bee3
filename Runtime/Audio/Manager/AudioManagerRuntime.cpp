/*
 * Runs the manager's per-frame and event-driven work on a started kit. Update moves due sources
 * from the scheduled list to the playing list, updates the registered objects, publishes the host
 * state, runs the kit and then handles whatever was only flagged before: a reset, then the
 * configuration notice. Device changes and pauses feed this through shared members: the switch and
 * callback code sets the pending, device-changed and reset flags, and the pause code keeps the
 * paused DSP total that scheduled start times are shifted by. The rest looks up effect definitions
 * and unloads mixers together with those routed into them.
 */
#include "Runtime/Audio/Manager/AudioManager.h"

#include "Runtime/Audio/Manager/AudioHostState.h"
#include "Runtime/Audio/Manager/AudioKitCall.h"
#include "Runtime/Audio/Manager/AudioTimeSource.h"
#include "Runtime/Audio/Mixer/AudioMixer.h"
#include "Runtime/Audio/Mixer/AudioMixerGroup.h"
#include "Runtime/Audio/Scripting/AudioScriptCalls.h"
#include "Runtime/Audio/Sound/SoundManager.h"
#include "Runtime/Audio/Source/AudioSource.h"
#include "Runtime/Audio/Source/AudioSourceSupport.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Logging/LogMessage.h"

#include <cstring>

namespace
{
// The kit's code for an output that could not be initialised.
const audiokit::Result kOutputInitFailed = static_cast<audiokit::Result>(60);
// System callback types: the device list changed; the kit asks for a value of ours.
const int kSystemCallbackDeviceListChanged = 0;
const int kSystemCallbackQuery = 7;

// The first registered definition with the flags whose name is exactly the setting; never for an empty
// setting.
EffectDefinitionEntry* FindDefinition(const EffectDefinitionRegistry& registry, const core::string& name,
                                      uint64_t flags)
{
    if (name.empty())
        return nullptr;
    dynamic_array<EffectDefinitionEntry*> found(kMemTempAlloc);
    registry.GetWithFlags(flags, found);
    for (EffectDefinitionEntry* entry : found)
        if (entry->description != nullptr &&
            std::strcmp(entry->description->definition.name, name.c_str()) == 0)
            return entry;
    return nullptr;
}

// All sixteen bytes zero stands for no particular device; SetDriverByGUID treats it like a null
// pointer.
bool IsZeroGUID(const uint8_t* guid)
{
    for (int i = 0; i < 16; ++i)
        if (guid[i] != 0)
            return false;
    return true;
}
} // namespace

void AudioManager::AddAudioSource(AudioSource& source)
{
    // The list node lives in the source, one for each list, so a source can be scheduled and
    // playing at the same time.
    m_Sources.PushBack(source.m_ActiveNode);
}

void AudioManager::RemoveAudioSource(AudioSource& source)
{
    m_ScheduledSources.Remove(source.m_ScheduledNode);
    m_Sources.Remove(source.m_ActiveNode);
}

void AudioManager::ScheduleAudioSource(AudioSource& source, double time)
{
    // The sign of the value picks its meaning later, in ProcessScheduledSources; nothing is
    // converted to samples here.
    source.m_ScheduledTime = time;
    m_ScheduledSources.PushBack(source.m_ScheduledNode);
}

void AudioManager::AddAudioListener(AudioListener& listener)
{
    m_Listeners.PushBack(listener.m_ManagerNode);
}

void AudioManager::RemoveAudioListener(AudioListener& listener)
{
    m_Listeners.Remove(listener.m_ManagerNode);
}

void AudioManager::AddAudioMixer(AudioMixer& mixer)
{
    m_Mixers.PushBack(mixer.m_ManagerNode);
}

void AudioManager::AddAudioMixerFirst(AudioMixer& mixer)
{
    m_Mixers.PushFront(mixer.m_ManagerNode);
}

void AudioManager::RemoveAudioMixer(AudioMixer& mixer)
{
    m_Mixers.Remove(mixer.m_ManagerNode);
}

AudioListener* AudioManager::GetFirstListener() const
{
    // Null when no listener is registered.
    return m_Listeners.First() != nullptr ? m_Listeners.First()->GetOwner() : nullptr;
}

void AudioManager::ProcessScheduledSources()
{
    // The clock is read once for the whole pass, so sources given the same delay get the same
    // start sample.
    const uint64_t now = GetDSPClock();
    const double rate = GetOutputSampleRate();
    m_ScheduledSources.ForEach(
        [&](AudioSource& source)
        {
            // With a rate of 48000 and 24000 paused samples, a value of 2.0 starts at 96000 +
            // 24000 = 120000. A value of -0.5 with the clock at 100000 starts at 24000 + 100000 =
            // 124000. NaN is neither 0 nor above 0, so it goes the way of the delays. For 0 no
            // start is set.
            const double value = source.m_ScheduledTime;
            if (value != 0.0)
            {
                // Script values may be negative, huge or NaN: the counts saturate.
                const uint64_t start =
                    value > 0.0
                        ? audiosource::SaturatingAdd(audiosource::SecondsToSamples(value, rate),
                                                     m_PausedDSPTotal)
                        : audiosource::SaturatingAdd(audiosource::SecondsToSamples(-value, rate), now);
                source.SetScheduledStart(start);
            }
            m_ScheduledSources.Remove(source.m_ScheduledNode);
            // A source that is already playing keeps its place in the list.
            if (!source.m_ActiveNode.IsLinked())
                m_Sources.PushBack(source.m_ActiveNode);
            // A pause that began or ended while the source was only scheduled has not reached it,
            // since the manager's UpdatePauseState walks m_Sources alone.
            source.UpdatePauseState();
        });
    m_ScheduledSources.Clear();
}

void AudioManager::Update()
{
    if (m_FMODSystem == nullptr)
        return;
    // Either time function may be unset; its delta is then 0.
    const AudioTimeSource& time = GetAudioTimeSource();
    const float scaled = time.deltaTime != nullptr ? time.deltaTime() : 0.0f;
    const float unscaled = time.unscaledDeltaTime != nullptr ? time.unscaledDeltaTime() : 0.0f;
    m_Mixers.ForEach([scaled, unscaled](AudioMixer& mixer)
                     { mixer.Update(mixer.GetUpdateMode() == 0 ? scaled : unscaled); });
    // Comes before the source updates, so a source started here is already in m_Sources when that
    // list is walked below.
    ProcessScheduledSources();
    m_Listeners.ForEach([](AudioListener& listener) { listener.Update(); });
    m_Sources.ForEach([](AudioSource& source) { source.Update(); });

    AudioHostState& host = GetAudioHostState();
    int rate = 0;
    AUDIO_KIT_CALL(m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr));
    host.sampleRate.store(static_cast<uint32_t>(rate), std::memory_order_relaxed);
    // Clears the two lowest bits and keeps the others, so the paused flag does not outlast the
    // pause.
    uint32_t flags = host.flags.load(std::memory_order_relaxed) & ~3u;
    flags |= AudioHostState::kFlagManagerUpdated;
    if (IsAudioPlayerPaused())
        flags |= AudioHostState::kFlagPlayerPaused;
    host.flags.store(flags, std::memory_order_relaxed);
    if (m_SoundManager != nullptr)
        m_SoundManager->Update();
    AUDIO_KIT_CALL(m_FMODSystem->update());
    // The reload waits until the frame's last use of m_FMODSystem. The flag is cleared first, so a
    // request made during the reload stays for the next Update.
    if (m_ResetRequested)
    {
        m_ResetRequested = false;
        ReloadFMOD();
    }
    // Last, so a change flagged earlier in this frame, by the reload too, is announced without
    // waiting for another one.
    DispatchConfigurationChanged();
}

void AudioManager::FixedUpdate()
{
    if (m_FMODSystem == nullptr)
        return;
    m_Listeners.ForEach([](AudioListener& listener) { listener.FixedUpdate(); });
    m_Sources.ForEach([](AudioSource& source) { source.FixedUpdate(); });
}

void AudioManager::SetPause(bool pause)
{
    if ((m_ListenerPause != 0) == pause)
        return;
    // The flag has to be stored first: UpdatePauseState reads it through IsPaused.
    m_ListenerPause = pause ? 1 : 0;
    UpdatePauseState();
}

void AudioManager::SetSystemPause(bool pause)
{
    if ((m_SystemPause != 0) == pause)
        return;
    m_SystemPause = pause ? 1 : 0;
    UpdatePauseState();
}

bool AudioManager::IsSourcePaused(bool ignoreListenerPause) const
{
    // The system pause holds every source; a source can opt out of the listener pause only.
    return m_SystemPause != 0 || (m_ListenerPause != 0 && !ignoreListenerPause);
}

// Keeps one paused span for both pauses together, so overlapping time counts once. Listener pause
// at 1000, system pause at 3000, listener resumed at 5000, system resumed at 9000: the total grows
// by 8000 at the last step. Without a kit system the pause flags stay set, but no span is opened
// or closed.
void AudioManager::UpdatePauseState()
{
    if (m_FMODSystem == nullptr)
        return;
    const uint64_t now = GetDSPClock();
    if (IsPaused() && m_PauseStart == 0)
        m_PauseStart = now;
    else if (!IsPaused() && m_PauseStart != 0)
    {
        m_PausedDSPTotal += now - m_PauseStart;
        // Zero marks that no span is open.
        m_PauseStart = 0;
    }
    // The sources are told even when the span goes on, because those that ignore the listener
    // pause depend on which of the two is set.
    m_Sources.ForEach([](AudioSource& source) { source.UpdatePauseState(); });
}

EffectDefinitionEntry* AudioManager::GetSpatializerDefinition() const
{
    const uint64_t kSpatializerFlag = 2;
    return FindDefinition(m_EffectRegistry, m_SpatializerPlugin, kSpatializerFlag);
}

EffectDefinitionEntry* AudioManager::GetAmbisonicDecoderDefinition(uint64_t flagMask) const
{
    return FindDefinition(m_EffectRegistry, m_AmbisonicDecoderPlugin, flagMask);
}

void AudioManager::SetRequestedDriverGUID(const audiokit::Guid* guid)
{
    // Only records the wish; no driver is switched here.
    if (guid != nullptr)
        std::memcpy(m_RequestedDeviceGUID, guid, sizeof(m_RequestedDeviceGUID));
    else
        std::memset(m_RequestedDeviceGUID, 0, sizeof(m_RequestedDeviceGUID));
}

// True when the wanted device is already in use or could be switched to. Only a switch made in the
// search loop raises the notice flags here.
bool AudioManager::SetDriverByGUID(const audiokit::Guid* guid)
{
    if (m_FMODSystem == nullptr)
        return false;
    if (guid == nullptr || IsZeroGUID(reinterpret_cast<const uint8_t*>(guid)))
    {
        // The cleared record makes a later device list change come back through this branch and
        // pick driver 0 again.
        std::memset(m_CurrentDeviceGUID, 0, sizeof(m_CurrentDeviceGUID));
        return AUDIO_KIT_CALL(m_FMODSystem->setDriver(0));
    }
    int count = 0;
    int current = 0;
    if (!AUDIO_KIT_CALL(m_FMODSystem->getNumDrivers(&count)) ||
        !AUDIO_KIT_CALL(m_FMODSystem->getDriver(&current)))
        return false;
    // If the kit already uses this device, there is no switch and no notice.
    char name[64] = {};
    audiokit::Guid currentGUID = {};
    if (m_FMODSystem->getDriverInfo(current, name, sizeof(name), &currentGUID) == audiokit::kOK &&
        std::memcmp(&currentGUID, guid, sizeof(currentGUID)) == 0)
        return true;
    for (int driver = 0; driver < count; ++driver)
    {
        audiokit::Guid found = {};
        if (m_FMODSystem->getDriverInfo(driver, name, sizeof(name), &found) != audiokit::kOK ||
            std::memcmp(found.data, guid->data, sizeof(found.data)) != 0)
            continue;
        const audiokit::Result result = m_FMODSystem->setDriver(driver);
        if (result == audiokit::kOK)
        {
            m_ConfigurationChangePending = true;
            m_DeviceChanged = true;
            std::memcpy(m_CurrentDeviceGUID, guid, sizeof(m_CurrentDeviceGUID));
            return true;
        }
        // An output that fails to initialise ends the search and puts the former driver back.
        // After another error the loop goes on to the next driver with the same GUID.
        if (result == kOutputInitFailed)
        {
            AUDIO_KIT_CALL(m_FMODSystem->setDriver(current));
            return false;
        }
    }
    return false;
}

audiokit::Result AudioManager::OnSystemCallback(audiokit::System*, int type, void*, void* parameter2)
{
    if (type == kSystemCallbackQuery)
        return static_cast<audiokit::Result>(parameter2 != nullptr ? 37 : 0);
    if (type != kSystemCallbackDeviceListChanged || m_FMODSystem == nullptr)
        return audiokit::kOK;
    int count = 0;
    // With no device left there is nothing to switch to, so the current state is kept.
    if (m_FMODSystem->getNumDrivers(&count) != audiokit::kOK || count == 0)
        return audiokit::kOK;
    // A copy, because SetDriverByGUID writes to m_CurrentDeviceGUID while it still uses its
    // argument.
    audiokit::Guid current;
    std::memcpy(&current, m_CurrentDeviceGUID, sizeof(current));
    if (SetDriverByGUID(&current))
    {
        // Set here as well, since SetDriverByGUID also succeeds on paths that leave both flags
        // alone.
        m_ConfigurationChangePending = true;
        m_DeviceChanged = true;
    }
    else
    {
        LogReport(kLogModeWarning, GetInstanceID(),
                  "Default audio device was changed, but the audio system failed to initialize it (%s). "
                  "Attempting to reset sound system.",
                  audiokit::ErrorString(audiokit::kOK));
        // Only requested: the kit is still inside this callback, so Update does the reload later.
        m_ResetRequested = true;
    }
    return audiokit::kOK;
}

void AudioManager::DispatchConfigurationChanged()
{
    if (!m_ConfigurationChangePending)
        return;
    // Taken and cleared before the notice, so a device switch made by a handler is kept for the
    // next one.
    const bool deviceChanged = m_DeviceChanged;
    m_DeviceChanged = false;
    NotifyConfigurationChanged(deviceChanged);
}

void AudioManager::NotifyConfigurationChanged(bool deviceWasChanged)
{
    const int kMaxNoticeDepth = 2;
    // Cleared before the handlers run; a change they flag stays pending instead of being lost.
    m_ConfigurationChangePending = false;
    // The outer notice has depth 0 and one raised inside its handler depth 1, and both are
    // delivered. A third, at depth 2, only logs the error.
    const int depth = m_ConfigurationNoticeDepth++;
    if (depth < kMaxNoticeDepth)
    {
        EngineCallbackHub::Get().beforeAudioConfigurationChange.Invoke();
        const AudioScriptCalls& calls = GetAudioScriptCalls();
        if (calls.configurationChanged != nullptr)
            calls.configurationChanged(deviceWasChanged);
    }
    else
        LogReport(kLogModeError, GetInstanceID(),
                  "It appears that OnAudioConfigurationChanged is being called recursively and therefore the "
                  "calls have been aborted after two recursions. Use the deviceWasChanged argument to only "
                  "call AudioSettings.SetConfiguration in response to device changes.");
    --m_ConfigurationNoticeDepth;
}

void AudioManager::ReleaseMixerRuntime(AudioMixer& mixer)
{
    mixer.ReleaseRuntime();
}

void AudioManager::UnloadMixer(AudioMixer& mixer)
{
    // The mixer gives up its constant before its dependents are walked, so a route leading back to
    // it stops there. It leaves the registry last.
    ReleaseMixerRuntime(mixer);
    mixer.ReleaseConstantAndRuntime();
    UnloadMixersRoutedTo(mixer);
    RemoveAudioMixer(mixer);
}

// Works down the routing by recursion. If A and B feed each other, unloading A releases A, then B,
// and the search below B finds A without a constant and stops. The dependents released here stay
// registered.
void AudioManager::UnloadMixersRoutedTo(AudioMixer& mixer)
{
    // Only mixers that still hold a constant go on down, so a routing loop ends.
    m_Mixers.ForEach(
        [this, &mixer](AudioMixer& dependent)
        {
            const AudioMixerGroup* output = dependent.GetOutputGroup();
            // By its ID: a mixer on its way out no longer resolves.
            if (&dependent == &mixer || output == nullptr ||
                output->GetAudioMixerInstanceID() != mixer.GetInstanceID() ||
                dependent.GetMixerConstant() == nullptr)
                return;
            ReleaseMixerRuntime(dependent);
            dependent.ReleaseConstantAndRuntime();
            UnloadMixersRoutedTo(dependent);
        });
}

void AudioManager::RerouteSources(AudioMixer* mixer)
{
    // Walks playing sources only. A source without an output group is touched only when the mixer
    // is null.
    m_Sources.ForEach(
        [mixer](AudioSource& source)
        {
            const AudioMixerGroup* group = source.GetOutputAudioMixerGroup();
            if (mixer == nullptr || (group != nullptr && group->GetAudioMixer() == mixer))
                source.UpdateParentGroup();
        });
}
