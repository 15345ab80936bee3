/*
 * Owns the kit's system and what the engine hangs on it: the output, the channel groups, the
 * master unit, the sound manager and the script buffer pool. PostLoad starts the system through
 * InitFMOD and InitOutput, or rebuilds it through ReloadFMOD when the requested configuration
 * differs from the active one. CloseFMOD takes down the system's users before the system itself
 * closes. On the mixer thread the master unit advances the clock in the shared host state, which
 * InitFMOD has seeded.
 */
#include "Runtime/Audio/Manager/AudioManager.h"

#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Audio/Filters/AudioCustomFilter.h"
#include "Runtime/Audio/Filters/ScriptAudioBufferPool.h"
#include "Runtime/Audio/Manager/AudioHostState.h"
#include "Runtime/Audio/Manager/AudioKitCall.h"
#include "Runtime/Audio/Manager/AudioKitCallbacks.h"
#include "Runtime/Audio/Manager/AudioTimeSource.h"
#include "Runtime/Audio/Mixer/AudioMixer.h"
#include "Runtime/Audio/Scripting/AudioScriptCalls.h"
#include "Runtime/Audio/Sound/SoundChannel.h"
#include "Runtime/Audio/Sound/SoundManager.h"
#include "Runtime/Audio/Source/AudioSource.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Serialization/Settings/PlayerSettings.h"

#include <cstring>

PLIMO_REGISTER_CLASS(AudioManager, 11);

namespace
{
const unsigned kWantedDebugLevel = 0x09000000;
// Counted in bytes, as the unit passed along with it to setStreamBufferSize says.
const unsigned kStreamBufferBytes = 64000;
const unsigned kStreamBufferUnitRawBytes = 4;
// 0 until InitOutput first asks the kit. It is static, so the value outlives a reload and even the
// manager.
unsigned s_DefaultDSPBufferSize = 0;

// The master unit: counts the host DSP clock and passes its input on unchanged.
int32_t MasterDSPProcess(AudioEffectState* state, float* in, float* out, uint32_t length, int32_t inChannels,
                         int32_t)
{
    // The clock counts frames, not samples: a block of 1024 frames in 2 channels adds 1024 but
    // copies 2048 floats.
    state->host->dspClock.fetch_add(length, std::memory_order_relaxed);
    std::memcpy(out, in, sizeof(float) * length * static_cast<size_t>(inChannels));
    return 0;
}

template <typename T>
void Clamp(T& value, T minimum, T maximum)
{
    // The test is negated so that NaN, which fails every comparison, becomes the minimum instead
    // of slipping through.
    if (!(value >= minimum))
        value = minimum;
    else if (value > maximum)
        value = maximum;
}

// The iOS audio-session record the kit's init takes; this platform's kit ignores it.
struct AudioSessionRecord
{
    uint32_t category;
    uint8_t forceSpeaker;
    uint8_t mixWithOthers;
};
} // namespace

// Device-list changes and the kit's other system events reach the game's manager.
static audiokit::Result AudioManagerSystemCallback(audiokit::System* system, int type, void* parameter1,
                                                   void* parameter2);

AudioManager::AudioManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_SpatializerPlugin(label), m_AmbisonicDecoderPlugin(label),
      m_LastErrorText(label)
{
    ResetDefaults();
    // The pool's managed arrays are made anew after a script reload. The destructor unregisters
    // with the same function and pointer.
    EngineCallbackHub::Get().didReloadAllScripts.Register(&AudioManager::RefreshScriptBufferPool, this);
}

AudioManager::~AudioManager()
{
    // Comes first, so that no script reload calls into a manager that is being taken down.
    EngineCallbackHub::Get().didReloadAllScripts.Unregister(&AudioManager::RefreshScriptBufferPool, this);
    MainThreadCleanup();
}

void AudioManager::RefreshScriptBufferPool(void* manager)
{
    AudioManager& self = *static_cast<AudioManager*>(manager);
    // A new pool has just sized its arrays.
    if (self.m_ScriptBufferPool == nullptr)
        self.GetScriptBufferPool();
    else
        self.m_ScriptBufferPool->Allocate();
}

ScriptAudioBufferPool& AudioManager::GetScriptBufferPool()
{
    // The pool sizes its arrays as it is built, or stays empty while no kit runs; a later Allocate
    // then fills it.
    if (m_ScriptBufferPool == nullptr)
        m_ScriptBufferPool = PLIMO_NEW(ScriptAudioBufferPool, kMemAudio)();
    return *m_ScriptBufferPool;
}

void AudioManager::ResetDefaults()
{
    m_Volume = 1.0f;
    m_RolloffScale = 1.0f;
    m_DopplerFactor = 1.0f;
    m_RequestedConfiguration = AudioConfiguration{};
    m_SpatializerPlugin.clear();
    m_AmbisonicDecoderPlugin.clear();
    m_DisableAudio = false;
    m_VirtualizeEffects = true;
    std::memset(m_CurrentDeviceGUID, 0, sizeof(m_CurrentDeviceGUID));
    std::memset(m_RequestedDeviceGUID, 0, sizeof(m_RequestedDeviceGUID));
}

// Brings the serialized settings into range, so 192000 Hz becomes 96000. For the sample rate and
// the buffer size 0 stays legal, because InitOutput reads it as a wish for the kit's own value;
// the voice counts need at least 1.
void AudioManager::CheckConsistency()
{
    Clamp(m_Volume, 0.0f, 1.0f);
    Clamp(m_RolloffScale, 0.0f, 10.0f);
    Clamp(m_DopplerFactor, 0.0f, 10.0f);
    Clamp(m_RequestedConfiguration.speakerMode, 1, 7);
    Clamp(m_RequestedConfiguration.sampleRate, 0, 96000);
    Clamp(m_RequestedConfiguration.dspBufferSize, 0, 8192);
    Clamp(m_RequestedConfiguration.virtualVoiceCount, 1, 4095);
    Clamp(m_RequestedConfiguration.realVoiceCount, 1, 255);
}

// Unlike AUDIO_KIT_CALL, this keeps the error's text and code in the manager and logs the caller's
// message against this object. The caller decides whether false ends its work or is passed over.
bool AudioManager::CheckKitResult(audiokit::Result result, const char* message)
{
    if (result == audiokit::kOK)
        return true;
    m_LastErrorText = audiokit::ErrorString(result);
    m_LastErrorCode = result;
    LogReport(kLogModeError, GetInstanceID(), "%s%s", message, m_LastErrorText.c_str());
    return false;
}

unsigned AudioManager::GetRememberedDefaultDSPBufferSize()
{
    return s_DefaultDSPBufferSize;
}

// Works from the bottom up: memory hooks, system, file hooks and callbacks, then the output, and
// only after that the groups and units, which need an initialized system. It stops at the first
// checked step that fails. A failed output also releases the system and turns audio off.
bool AudioManager::InitFMOD()
{
    if (m_DisableAudio)
        return false;
    unsigned level = 0;
    if (audiokit::Debug_GetLevel(&level) == audiokit::kOK && level != kWantedDebugLevel &&
        audiokit::Debug_SetLevel(kWantedDebugLevel) == audiokit::kErrUnsupported)
        LogReport(kLogModeError, GetInstanceID(),
                  "This version of FMOD does not support debug output. Please rebuild Plimo with the Debug (-D "
                  "postfixed) version of the FMOD libraries, or turn off the FMOD logging switches.");

    // Skipped on a reload, which closes the system but keeps the object, so the hooks set here
    // stay in force.
    if (m_FMODSystem == nullptr)
    {
        // The hooks must be in place before the system makes its first allocation.
        audiokit::Memory_Initialize(nullptr, 0, &AudioKitAlloc, &AudioKitRealloc, &AudioKitFree);
        if (!CheckKitResult(audiokit::System_Create(&m_FMODSystem), "FMOD failed to initialize ... "))
            return false;
        AUDIO_KIT_CALL(m_FMODSystem->setFileSystem(&AudioKitFileOpen, &AudioKitFileClose, &AudioKitFileRead,
                                                   &AudioKitFileSeek, -1));
    }
    unsigned version = 0;
    AUDIO_KIT_CALL(m_FMODSystem->getVersion(&version));

    if (!CheckKitResult(m_FMODSystem->setStreamBufferSize(kStreamBufferBytes, kStreamBufferUnitRawBytes),
                        "FMOD failed to initialize ... "))
        return false;
    if (!CheckKitResult(m_FMODSystem->setCallback(&AudioManagerSystemCallback),
                        "FMOD failed to setup system callbacks ... "))
        return false;
    if (!CheckKitResult(m_FMODSystem->set3DRolloffCallback(&SoundChannelInstance::FMODRolloffCallback),
                        "FMOD failed to setup channel callbacks ... "))
        return false;

    if (!InitOutput())
    {
        CloseFMOD();
        m_FMODSystem->release();
        m_FMODSystem = nullptr;
        // With audio off, later PostLoad calls return early instead of trying the output again.
        m_DisableAudio = true;
        return false;
    }

    if (!CheckKitResult(m_FMODSystem->getMasterChannelGroup(&m_ChannelGroup_FMODMaster),
                        "FMOD failed to setup channel groups ... "))
        return false;

    AudioHostState& host = GetAudioHostState();
    int rate = 0;
    AUDIO_KIT_CALL(m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr));
    unsigned length = 0;
    AUDIO_KIT_CALL(m_FMODSystem->getDSPBufferSize(&length, nullptr));
    unsigned high = 0, low = 0;
    AUDIO_KIT_CALL(m_FMODSystem->getDSPClock(&high, &low));
    host.sampleRate.store(static_cast<uint32_t>(rate), std::memory_order_relaxed);
    host.dspBufferSize.store(length, std::memory_order_relaxed);
    // The kit hands out its 64-bit clock in halves: high 1 and low 5 make 4294967301. It is stored
    // before the master unit joins the graph, so no block that MasterDSPProcess counts is
    // overwritten.
    host.dspClock.store((static_cast<uint64_t>(high) << 32) | low, std::memory_order_relaxed);

    AudioEffectDefinition master = {};
    master.structureSize = sizeof(AudioEffectDefinition);
    master.parameterStructureSize = sizeof(AudioEffectParameterDefinition);
    std::strncpy(master.name, "MasterDSP", sizeof(master.name) - 1);
    master.process = &MasterDSPProcess;
    // The description survives a reload and only the unit is made again; MainThreadCleanup drops
    // the entry.
    if (m_MasterDSPEntry == nullptr)
        m_MasterDSPEntry = BuildEffectDescription(master);
    m_MasterDSP = CreateEffectDSP(*m_MasterDSPEntry, *m_FMODSystem, nullptr, nullptr, nullptr);
    if (m_MasterDSP == nullptr || !CheckKitResult(m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, nullptr),
                                                  "FMOD failed to setup channel groups ... "))
        return false;

    // Below the master group hang two branches, with and without effects, each an IgnoreVol group
    // with a UseVol group inside. SetVolume touches only the inner groups, so a sound placed
    // directly in an outer one keeps its level. The chain of tests stops at the first failure, so
    // no group is attached before it exists.
    const char* const kFailed = "FMOD failed to setup channel groups ... ";
    if (!CheckKitResult(m_FMODSystem->createChannelGroup("FX_IgnoreVol", &m_ChannelGroup_FX_IgnoreVolume), kFailed) ||
        !CheckKitResult(m_FMODSystem->createChannelGroup("FX_UseVol", &m_ChannelGroup_FX_UseVolume), kFailed) ||
        !CheckKitResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_FX_IgnoreVolume), kFailed) ||
        !CheckKitResult(m_ChannelGroup_FX_IgnoreVolume->addGroup(m_ChannelGroup_FX_UseVolume), kFailed) ||
        !CheckKitResult(m_FMODSystem->createChannelGroup("NoFX_IgnoreVol", &m_ChannelGroup_NoFX_IgnoreVolume),
                        kFailed) ||
        !CheckKitResult(m_FMODSystem->createChannelGroup("NoFX_UseVol", &m_ChannelGroup_NoFX_UseVolume), kFailed) ||
        !CheckKitResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_NoFX_IgnoreVolume), kFailed) ||
        !CheckKitResult(m_ChannelGroup_NoFX_IgnoreVolume->addGroup(m_ChannelGroup_NoFX_UseVolume), kFailed))
        return false;

    RerouteReverbDSPs();
    // InitOutput may have lowered the speaker mode. Making both configurations equal keeps the
    // next PostLoad from reloading the kit over that difference.
    m_ActiveConfiguration = m_RequestedConfiguration;
    m_SoundManager = PLIMO_NEW(SoundManager, kMemAudio)(*m_FMODSystem);
    return true;
}

// The kit is given a plain function, so the manager is looked up at each event; without one the
// event is answered with kOK.
static audiokit::Result AudioManagerSystemCallback(audiokit::System* system, int type, void* parameter1,
                                                   void* parameter2)
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->OnSystemCallback(system, type, parameter1, parameter2)
                              : audiokit::kOK;
}

// Speaker mode, buffers, format and voices are set before init, as the kit takes them only then.
// Most failures here are logged and passed over. The result is false only if the silent output is
// refused when no driver exists, or if init fails on the fallback output too.
bool AudioManager::InitOutput()
{
    CheckConsistency();
    int drivers = 0;
    // A count that can't be read is treated as no driver, which leads to the silent output.
    if (!CheckKitResult(m_FMODSystem->getNumDrivers(&drivers), "FMOD failed to get number of drivers ... "))
        drivers = 0;
    if (drivers == 0 || m_DisableAudio)
    {
        if (!CheckKitResult(m_FMODSystem->setOutput(audiokit::kOutputNoSound),
                            "FMOD failed to initialize nosound device ... "))
            return false;
    }
    int driver = 0;
    AUDIO_KIT_CALL(m_FMODSystem->getDriver(&driver));
    CheckKitResult(m_FMODSystem->getDriverCaps(driver, &m_DriverCaps, nullptr, nullptr, &m_DeviceSpeakerMode),
                   "FMOD failed to get driver capabilities ... ");

    m_ActiveConfiguration = m_RequestedConfiguration;
    // The lower mode wins, except that 7 is passed on as requested: a request of 6 on a device of
    // mode 2 gives 2, while 7 stays 7.
    if (m_DeviceSpeakerMode < m_RequestedConfiguration.speakerMode && m_RequestedConfiguration.speakerMode != 7)
        m_ActiveConfiguration.speakerMode = m_DeviceSpeakerMode;

    AudioSessionRecord session = {1, 0, 1};
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
    {
        // Recording outranks muting for the category: with both set it is 4, while mixWithOthers
        // follows muting alone and becomes 0.
        session.category = settings->prepareIOSForRecording ? 4u : settings->muteOtherAudioSources ? 2u : 1u;
        session.forceSpeaker = settings->forceIOSSpeakersWhenRecording ? 1 : 0;
        session.mixWithOthers = settings->muteOtherAudioSources ? 0 : 1;
    }

    audiokit::Result result = m_FMODSystem->setSpeakerMode(m_ActiveConfiguration.speakerMode);
    if (result != audiokit::kOK)
    {
        LogReport(kLogModeWarning, GetInstanceID(),
                  "FMOD could not set speaker mode to the one specified in the project settings. Falling back to "
                  "stereo.");
        // The active configuration follows the fallback, so it names the mode that the kit is
        // really asked for.
        m_ActiveConfiguration.speakerMode = 2;
        result = m_FMODSystem->setSpeakerMode(2);
    }
    CheckKitResult(result, "FMOD failed to set speaker mode ... ");

    // Has to be read before the first setDSPBufferSize below, after which the kit would report the
    // length set here.
    if (s_DefaultDSPBufferSize == 0)
        AUDIO_KIT_CALL(m_FMODSystem->getDSPBufferSize(&s_DefaultDSPBufferSize, nullptr));
    // Used only if the query fails. Otherwise the kit's own count goes back unchanged, as only the
    // length is configurable.
    int bufferCount = 4;
    unsigned currentLength = 0;
    CheckKitResult(m_FMODSystem->getDSPBufferSize(&currentLength, &bufferCount),
                   "FMOD failed to get number of DSP buffers");
    // After a run with 256, a request of 0 returns to the remembered default instead of staying at
    // 256.
    const unsigned length = m_RequestedConfiguration.dspBufferSize != 0
                                ? static_cast<unsigned>(m_RequestedConfiguration.dspBufferSize)
                                : s_DefaultDSPBufferSize;
    CheckKitResult(m_FMODSystem->setDSPBufferSize(length, bufferCount), "FMOD failed to set DSP Buffer size ... ");

    int kitRate = 0;
    audiokit::SoundFormat format = audiokit::kFormatPCMFloat;
    int resampler = 0;
    result = m_FMODSystem->getSoftwareFormat(&kitRate, &format, nullptr, nullptr, &resampler, nullptr);
    if (result == audiokit::kOK)
    {
        // A requested 0 keeps the kit's rate. If the kit rejects another rate as invalid, say
        // 96000, the second call asks for the rate it reported itself.
        const int rate = m_ActiveConfiguration.sampleRate != 0 ? m_ActiveConfiguration.sampleRate : kitRate;
        result = m_FMODSystem->setSoftwareFormat(rate, format, 0, 8, resampler);
        if (result == audiokit::kErrInvalidParam)
            result = m_FMODSystem->setSoftwareFormat(kitRate, format, 0, 8, resampler);
    }
    CheckKitResult(result, "FMOD failed to get driver capabilities ... ");

    CheckKitResult(m_FMODSystem->setSoftwareChannels(m_RequestedConfiguration.realVoiceCount),
                   "FMOD failed to set software channel count ... ");

    result = m_FMODSystem->init(m_RequestedConfiguration.virtualVoiceCount, 0, &session);
    if (result != audiokit::kOK)
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "FMOD failed to initialize the output device, attempting to initialize the null output.");
        // The null output needs no device, so a machine whose device fails can still get a
        // working, silent system.
        m_FMODSystem->setOutput(audiokit::kOutputNoSound);
        result = m_FMODSystem->init(m_RequestedConfiguration.virtualVoiceCount, 0, &session);
    }
    return CheckKitResult(result, "FMOD failed to initialize ... ");
}

// Moves the reverb units that feed the output directly to a place further up the chain. From the
// master group's head the walk goes one step on to the output and two steps back, through master
// to target. Attached to target, the reverb then runs through master and head like the rest of the
// sound. If a link is missing, the graph is left as it is.
void AudioManager::RerouteReverbDSPs()
{
    if (m_FMODSystem == nullptr || m_ChannelGroup_FMODMaster == nullptr)
        return;
    AUDIO_KIT_CALL(m_FMODSystem->update());
    audiokit::DSP* head = nullptr;
    audiokit::DSP* output = nullptr;
    audiokit::DSP* master = nullptr;
    audiokit::DSP* target = nullptr;
    if (m_ChannelGroup_FMODMaster->getDSPHead(&head) != audiokit::kOK || head == nullptr ||
        head->getOutput(0, &output, nullptr) != audiokit::kOK || output == nullptr ||
        head->getInput(0, &master, nullptr) != audiokit::kOK || master == nullptr ||
        master->getInput(0, &target, nullptr) != audiokit::kOK || target == nullptr)
        return;
    int inputs = 0;
    AUDIO_KIT_CALL(output->getNumInputs(&inputs));
    // Runs backwards because disconnecting a unit shortens this input list; going forwards would
    // skip the unit that slides into the freed index.
    for (int i = inputs - 1; i >= 0; --i)
    {
        audiokit::DSP* unit = nullptr;
        if (!AUDIO_KIT_CALL(output->getInput(i, &unit, nullptr)) || unit == nullptr)
            continue;
        char name[32] = {};
        if (!AUDIO_KIT_CALL(unit->getInfo(name, nullptr, nullptr)) || std::strcmp(name, "SFX Reverb") != 0)
            continue;
        AUDIO_KIT_CALL(unit->disconnectAll(false, true));
        AUDIO_KIT_CALL(target->addInput(unit, nullptr));
    }
}

// Releases the groups and the unit that InitFMOD made. The master group belongs to the kit, so its
// pointer is only forgotten. Null entries are skipped, which lets this run after a start that
// stopped halfway.
void AudioManager::ReleaseChannelGroups()
{
    audiokit::ChannelGroup** groups[] = {&m_ChannelGroup_FX_IgnoreVolume, &m_ChannelGroup_NoFX_IgnoreVolume,
                                         &m_ChannelGroup_FX_UseVolume, &m_ChannelGroup_NoFX_UseVolume};
    for (audiokit::ChannelGroup** group : groups)
    {
        if (*group != nullptr)
            AUDIO_KIT_CALL((*group)->release());
        *group = nullptr;
    }
    if (m_MasterDSP != nullptr)
        AUDIO_KIT_CALL(m_MasterDSP->release());
    m_MasterDSP = nullptr;
    m_ChannelGroup_FMODMaster = nullptr;
}

// Goes from the users inwards: filters, sources, mixers, groups, clip sounds, the sound manager
// and last the system. The system object itself stays, since ReloadFMOD initializes it again;
// whoever wants it gone calls release afterwards.
void AudioManager::CloseFMOD()
{
    if (m_FMODSystem == nullptr)
        return;
    // Filter units go with the system; their owners make them again on demand.
    AudioCustomFilter::SaveAndReleaseAllDSPs();
    // Sources stop first (a playing channel goes with its clip's sound) and let go of their groups, which
    // go with the system.
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindObjectsOfType(AudioSource::GetClassTypeRecord(), found);
    for (Object* source : found)
        static_cast<AudioSource*>(source)->ReleaseGroupsAndDSPs();
    // Mixer graphs hang below the volume groups; a mixer builds its graph again on its next use.
    found.clear();
    Object::FindObjectsOfType(AudioMixer::GetClassTypeRecord(), found);
    for (Object* mixer : found)
        ReleaseMixerRuntime(*static_cast<AudioMixer*>(mixer));
    ReleaseChannelGroups();
    found.clear();
    Object::FindObjectsOfType(AudioClip::GetClassTypeRecord(), found);
    for (Object* clip : found)
        static_cast<AudioClip*>(clip)->ReleaseSound();
    if (m_SoundManager != nullptr)
    {
        DeleteWithLabel(m_SoundManager, kMemAudio);
        m_SoundManager = nullptr;
    }
    AUDIO_KIT_CALL(m_FMODSystem->close());
}

// Restores in order of dependence: clips open their sounds before the sources that play them are
// set up, and the filters have their units back before the listeners put them into the new groups.
void AudioManager::ReloadFMOD()
{
    if (m_FMODSystem == nullptr)
        return;
    CloseFMOD();
    InitFMOD();
    // The old system took every sound with it: clips open theirs again, sources set themselves up again.
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindObjectsOfType(AudioClip::GetClassTypeRecord(), found);
    for (Object* clip : found)
        static_cast<AudioClip*>(clip)->OnReload();
    found.clear();
    Object::FindObjectsOfType(AudioSource::GetClassTypeRecord(), found);
    for (Object* source : found)
        source->PostLoad(kPostLoadDefault);
    AudioCustomFilter::RestoreAllDSPs();
    // The new volume groups take the listener's filters again.
    m_Listeners.ForEach([](AudioListener& listener) { listener.ApplyFilters(); });
    // Raised last, so that whoever hears of the change meets restored clips, sources and filters.
    m_ConfigurationChangePending = true;
    DispatchConfigurationChanged();
}

// The system goes first, which ends the mixer thread's use of the pool and releases the master
// unit before its description is dropped.
void AudioManager::MainThreadCleanup()
{
    if (m_FMODSystem != nullptr)
    {
        CloseFMOD();
        AUDIO_KIT_CALL(m_FMODSystem->release());
        m_FMODSystem = nullptr;
    }
    PLIMO_DELETE(m_ScriptBufferPool, kMemAudio);
    m_ScriptBufferPool = nullptr;
    m_EffectRegistry.Clear();
    ReleaseEffectDefinitionEntry(m_MasterDSPEntry);
    m_MasterDSPEntry = nullptr;
}

// Runs at the first load and again after the settings change, and starts or rebuilds the kit as
// needed. Volume and 3D settings come last, because a start or reload has made new groups that
// don't carry them.
void AudioManager::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    if (m_DisableAudio)
        return;
    if (m_FMODSystem == nullptr)
    {
        InitFMOD();
        m_ListenerPause = 0;
        if (m_FMODSystem == nullptr)
            return;
    }
    // A completed InitFMOD leaves both equal, so a fresh system is not rebuilt at once.
    if (m_ActiveConfiguration != m_RequestedConfiguration)
    {
        ReloadFMOD();
        // The reload loses the system when not even the null output can be opened.
        if (m_FMODSystem == nullptr)
            return;
    }
    SetVolume(m_Volume);
    AUDIO_KIT_CALL(m_FMODSystem->set3DSettings(0.0f, 1.0f, m_RolloffScale));
}

// The serialized m_Volume is left alone, so a change made at run time lasts until the next
// PostLoad applies the stored value again.
void AudioManager::SetVolume(float volume)
{
    if (m_FMODSystem == nullptr)
        return;
    // The groups can be null while the system exists, if InitFMOD stopped before it made them.
    if (m_ChannelGroup_FX_UseVolume != nullptr)
        AUDIO_KIT_CALL(m_ChannelGroup_FX_UseVolume->setVolume(volume));
    if (m_ChannelGroup_NoFX_UseVolume != nullptr)
        AUDIO_KIT_CALL(m_ChannelGroup_NoFX_UseVolume->setVolume(volume));
    m_CurrentVolume = volume;
}

// Asks the kit itself instead of reading the master unit's count in the host state.
uint64_t AudioManager::GetDSPClock() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    unsigned high = 0, low = 0;
    AUDIO_KIT_CALL(m_FMODSystem->getDSPClock(&high, &low));
    return (static_cast<uint64_t>(high) << 32) | low;
}

// Reports the rate the kit runs at, which can differ from the requested one after InitOutput's
// fallback.
int AudioManager::GetOutputSampleRate() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    int rate = 0;
    AUDIO_KIT_CALL(m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr));
    return rate;
}

int AudioManager::GetDSPBufferSize() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    unsigned length = 0;
    AUDIO_KIT_CALL(m_FMODSystem->getDSPBufferSize(&length, nullptr));
    return static_cast<int>(length);
}

int AudioManager::GetNumDrivers() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    int count = 0;
    AUDIO_KIT_CALL(m_FMODSystem->getNumDrivers(&count));
    return count;
}

int AudioManager::GetSpeakerModeChannels() const
{
    // Without a system stereo is assumed, so callers still get a usable channel count.
    if (m_FMODSystem == nullptr)
        return 2;
    return audiokit::SpeakerModeChannels(m_ActiveConfiguration.speakerMode);
}

AudioManager* GetAudioManagerPtr()
{
    return static_cast<AudioManager*>(GetGameManager(kAudioManager));
}

bool IsAudioDisabled()
{
    AudioManager* manager = GetAudioManagerPtr();
    // A missing manager counts as disabled, so one test is enough for callers.
    return manager == nullptr || manager->IsAudioDisabled();
}

PLIMO_IMPLEMENT_OBJECT_SERIALIZE(AudioManager)
