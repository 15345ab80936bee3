/*
 * Runs one playback of a sound on the kit. A SoundChannel is a counted handle to a weak block; the
 * SoundChannelInstance behind it lives until Stop or the kit's END callback deletes it, after
 * which the handles read null. Parameters set before SetFMODChannel wait in the ParameterBuffer,
 * which that call flushes; later ones go straight to the kit. Volume, pitch and pause are kept in
 * the instance and sent after the buffer. A seek the kit is not ready for stays marked until
 * Update gets it through. Setters, getters and the destructor check for the main thread.
 */
#include "Runtime/Audio/Sound/SoundChannel.h"

#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Audio/Effects/EffectHost.h"
#include "Runtime/Audio/Manager/AudioKitCall.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Sound/SoundManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <algorithm>

// The specialization stands ahead of the code that makes and reads this class's user data, since
// C++ wants it declared before its first use. The text is a literal, so it stays the same
// whichever compiler builds it.
template <>
struct SoundUserDataType<SoundChannelInstance>
{
    static constexpr const char* kText =
        "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]";
};

// Failures are reported under the channel's own source name and call texts, whatever our folders.
#define CHANNEL_CALL(expression, text)                                                                       \
    LogAudioKitFailure((expression), "Runtime/Audio/sound/SoundChannel", __LINE__, text)

// The handle adds its own reference to the block, and the caller keeps the one it has. A null
// block makes an empty handle.
SoundChannel::SoundChannel(SharedData* block) : m_Block(block)
{
    if (m_Block != nullptr)
        m_Block->AddRef();
}

SoundChannel::SoundChannel(const SoundChannel& other) : m_Block(other.m_Block)
{
    if (m_Block != nullptr)
        m_Block->AddRef();
}

SoundChannel& SoundChannel::operator=(const SoundChannel& other)
{
    // Covers self-assignment as well as two handles to the same instance: the count is already
    // right for both.
    if (other.m_Block == m_Block)
        return *this;
    SharedData* previous = m_Block;
    m_Block = other.m_Block;
    if (m_Block != nullptr)
        m_Block->AddRef();
    DropWeakReference(previous);
    return *this;
}

SoundChannel::~SoundChannel()
{
    DropWeakReference(m_Block);
}

// Gives up this handle only; the instance plays on. The pointer is cleared because the destructor
// would otherwise drop the same reference a second time.
void SoundChannel::Release()
{
    DropWeakReference(m_Block);
    m_Block = nullptr;
}

// The instance belongs to no handle: dropping the returned one does not delete it. It starts
// without a kit channel, so what is set on it waits until SetFMODChannel.
SoundChannel SoundChannel::Create(const SoundHandle& sound, bool paused)
{
    SoundChannelInstance* instance = PLIMO_NEW(SoundChannelInstance, kMemAudio)(sound, paused);
    return SoundChannel(instance->m_Block);
}

// Adds only the thread check to GetInstance, so the result is null once the instance is gone. A
// sound can end by itself between two uses, so callers must test the handle before going through
// it.
SoundChannelInstance* SoundChannel::operator->() const
{
    CheckMainThread("SoundChannelInstance *SoundChannel::operator->() const");
    return GetInstance();
}

SoundChannelInstance* SoundChannel::GetInstance() const
{
    return m_Block != nullptr ? m_Block->Target() : nullptr;
}

// Empties the shared block, so every handle to this instance reads null at once. The instance
// itself is not deleted.
void SoundChannel::ClearInstance()
{
    if (m_Block != nullptr)
        m_Block->ClearTarget();
}

// Sends each marked value to the new kit channel and clears the marks. A refused value is logged
// and does not stop the ones after it.
void SoundChannelInstance::ParameterBuffer::Apply(audiokit::Channel* channel)
{
    if (!pending)
        return;
    if (IsDirty(kMute))
        CHANNEL_CALL(channel->setMute(mute), "channel->setMute(mute)");
    if (IsDirty(kLoop))
        channel->setMode(loop ? audiokit::kModeLoopNormal : audiokit::kModeLoopOff);
    if (IsDirty(kPosition))
        CHANNEL_CALL(channel->setPosition(position, audiokit::kTimeUnitPCM),
                     "channel->setPosition(position_pcm, FMOD_TIMEUNIT_PCM)");
    if (IsDirty(kChannelGroup))
        CHANNEL_CALL(channel->setChannelGroup(group), "channel->setChannelGroup(group)");
    if (IsDirty(kPriority))
        CHANNEL_CALL(channel->setPriority(priority), "channel->setPriority(priority)");
    if (IsDirty(kReverb))
        CHANNEL_CALL(channel->setReverbProperties(&reverb),
                     "channel->setReverbProperties(&reverbproperties)");
    // Indexed by delay type, so the order must follow the enum. The first slot stays null because
    // the loop below starts past it.
    static const char* const kDelayTexts[audiokit::kDelayTypeCount] = {
        nullptr,
        "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, delayhi[FMOD_DELAYTYPE_DSPCLOCK_START], "
        "delaylo[FMOD_DELAYTYPE_DSPCLOCK_START])",
        "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, delayhi[FMOD_DELAYTYPE_DSPCLOCK_END], "
        "delaylo[FMOD_DELAYTYPE_DSPCLOCK_END])",
        "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, delayhi[FMOD_DELAYTYPE_DSPCLOCK_PAUSE], "
        "delaylo[FMOD_DELAYTYPE_DSPCLOCK_PAUSE])"};
    // The type that delays by milliseconds is kept but never sent from here.
    for (int type = audiokit::kDelayDSPClockStart; type < audiokit::kDelayTypeCount; ++type)
    {
        // The high flag speaks for both halves, as setDelay sets and clears the two flags
        // together.
        if (delayHighDirty[type])
            CHANNEL_CALL(
                channel->setDelay(static_cast<audiokit::DelayType>(type), delayHigh[type], delayLow[type]),
                kDelayTexts[type]);
        delayHighDirty[type] = delayLowDirty[type] = false;
    }
    if (IsDirty(kPan))
        CHANNEL_CALL(channel->setPan(pan), "channel->setPan(pan)");
    if (IsDirty(k3DAttributes))
        CHANNEL_CALL(channel->set3DAttributes(&position3D, &velocity3D),
                     "channel->set3DAttributes(&pos, &vel)");
    if (IsDirty(kDopplerLevel))
        CHANNEL_CALL(channel->set3DDopplerLevel(dopplerLevel), "channel->set3DDopplerLevel(dopplerlevel)");
    if (IsDirty(kMinMaxDistance))
        CHANNEL_CALL(channel->set3DMinMaxDistance(minDistance, maxDistance),
                     "channel->set3DMinMaxDistance(minDist, maxDist)");
    if (IsDirty(kPanLevel))
        CHANNEL_CALL(channel->set3DPanLevel(panLevel), "channel->set3DPanLevel(panlevel)");
    if (IsDirty(kSpread))
        CHANNEL_CALL(channel->set3DSpread(spread), "channel->set3DSpread(spread)");
    dirty = 0;
    pending = false;
}

// The instance holds one reference to its block for as long as it lives, next to those of the
// handles. With no sound manager it still works but is not registered.
SoundChannelInstance::SoundChannelInstance(const SoundHandle& sound, bool paused)
    : m_UserData(MakeSoundUserData(this)), m_Sound(sound), m_SoundNode(this), m_PendingNode(this),
      m_ManagerNode(this), m_Paused(paused), m_Block(NewWeakBlock(this))
{
    if (SoundManager* manager = GetSoundManager())
        manager->RegisterChannel(m_ManagerNode);
}

// Lets go of everything but the kit channel, which is not stopped here: Stop or the END callback
// deals with that first.
SoundChannelInstance::~SoundChannelInstance()
{
    CheckMainThread("SoundChannelInstance::~SoundChannelInstance()");
    if (m_AmbisonicDecoder != nullptr)
    {
        CHANNEL_CALL(m_AmbisonicDecoder->release(), "m_AmbisonicDecoder->release()");
        m_AmbisonicDecoder = nullptr;
    }
    // The nodes are unlinked before anything else goes, so that no list can lead to a
    // half-destroyed instance.
    m_SoundNode.RemoveFromList();
    m_PendingNode.RemoveFromList();
    m_ManagerNode.RemoveFromList();
    // A stream exists once per playback: its clip lets go of it with its last channel.
    if (SoundHandle::Instance* sound = m_Sound.GetInstance())
        if ((sound->m_Mode & audiokit::kModeCreateStream) && sound->GetClip() != nullptr)
            sound->GetClip()->ReleaseSoundIfSame(m_Sound);
    // The target is cleared before the reference is dropped, because handles may keep the block
    // alive and must then read null.
    m_Block->ClearTarget();
    DropWeakReference(m_Block);
    m_Block = nullptr;
    // The sound goes last, since the stream check above still needs it to find the clip and to
    // compare handles.
    m_Sound.Release();
}

// Binds the instance to a kit channel, or unbinds it with null, in which case nothing is sent.
void SoundChannelInstance::SetFMODChannel(audiokit::Channel* channel)
{
    CheckMainThread("void SoundChannelInstance::SetFMODChannel(FMOD::Channel *)");
    // The held bits mark parameters that have a value set on the current channel or waiting for
    // it. If mute and pan were held but only pan is still dirty, only pan stays held.
    m_FMODChannel = channel;
    // A new kit channel has only what is still waiting in the buffer.
    m_Buffer.held &= m_Buffer.dirty;
    if (channel == nullptr)
        return;
    audiokit::Channel* fmodchannel = channel;
    if (m_AmbisonicDecoder != nullptr)
        CHANNEL_CALL(fmodchannel->addDSP(m_AmbisonicDecoder, nullptr),
                     "fmodchannel->addDSP(m_AmbisonicDecoder, NULL)");
    // The user data is set before the callback, so an END callback can find the instance it must
    // delete.
    CHANNEL_CALL(fmodchannel->setUserData(&m_UserData), "fmodchannel->setUserData(&m_UserData)");
    CHANNEL_CALL(fmodchannel->setCallback(&FMODChannelCallback),
                 "fmodchannel->setCallback(FMODChannelCallback)");
    // Must be read before the buffer is applied: UpdatePitch multiplies by this frequency.
    CHANNEL_CALL(fmodchannel->getFrequency(&m_BaseFrequency), "fmodchannel->getFrequency(&m_BaseFrequency)");
    ApplyBufferedParameters();
}

// Volume, pitch and pause have no mark in the buffer and are sent on each call. The pause state
// goes last, so a channel that starts running here already has its other values.
void SoundChannelInstance::ApplyBufferedParameters()
{
    CheckMainThread("void SoundChannelInstance::ApplyBufferedParameters()");
    if (m_FMODChannel == nullptr)
        return;
    m_Buffer.Apply(m_FMODChannel);
    UpdateVolume();
    UpdatePitch();
    UpdatePauseState();
}

// Each setter keeps the value; without a kit channel it waits in the buffer, with one it is sent now.
// A value the kit refused is not held.
#define BUFFERED_SET(parameter, assign, call, text)                                                          \
    assign;                                                                                                  \
    if (m_FMODChannel == nullptr)                                                                            \
    {                                                                                                        \
        m_Buffer.Set(ParameterBuffer::parameter);                                                            \
        m_Buffer.held |= 1u << ParameterBuffer::parameter;                                                   \
        return audiokit::kOK;                                                                                \
    }                                                                                                        \
    m_Buffer.Clear(ParameterBuffer::parameter);                                                              \
    const audiokit::Result result = (call);                                                                  \
    if (CHANNEL_CALL(result, text))                                                                          \
        m_Buffer.held |= 1u << ParameterBuffer::parameter;                                                   \
    else                                                                                                     \
        m_Buffer.held &= ~(1u << ParameterBuffer::parameter);                                                \
    return result

audiokit::Result SoundChannelInstance::setMute(bool mute)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::setMute(bool)");
    // The macro returns from the function on both paths, so it has to be the last statement of a
    // setter. Without a kit channel the last value set wins and the answer is kOK; with one, the
    // caller gets the kit's own result.
    BUFFERED_SET(kMute, m_Buffer.mute = mute, m_FMODChannel->setMute(mute), "m_FMODChannel->setMute(mute)");
}

audiokit::Result SoundChannelInstance::SetLoop(bool loop)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::SetLoop(bool)");
    BUFFERED_SET(kLoop, m_Buffer.loop = loop,
                 m_FMODChannel->setMode(loop ? audiokit::kModeLoopNormal : audiokit::kModeLoopOff),
                 "m_FMODChannel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF)");
}

// Written out instead of using the macro, because a seek can be put off. The caller gets kOK in
// every case; a failure other than not being ready is only logged.
audiokit::Result SoundChannelInstance::SetPositionPCM(uint32_t position)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::SetPositionPCM(UInt32)");
    // Stored even when it is sent at once, since Update takes the value from here for a retry.
    m_Buffer.position = position;
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.Set(ParameterBuffer::kPosition);
        return audiokit::kOK;
    }
    m_Buffer.Clear(ParameterBuffer::kPosition);
    const audiokit::Result result = m_FMODChannel->setPosition(position, audiokit::kTimeUnitPCM);
    // The kit not being ready is no error: Update retries.
    if (result == audiokit::kErrNotReady)
        m_Buffer.Set(ParameterBuffer::kPosition);
    else
        CHANNEL_CALL(result, "result");
    return audiokit::kOK;
}

audiokit::Result SoundChannelInstance::setChannelGroup(audiokit::ChannelGroup* group)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::setChannelGroup(FMOD::ChannelGroup *)");
    // The buffer keeps the bare pointer, so a group set before there is a kit channel must still
    // be alive when the buffer is applied.
    BUFFERED_SET(kChannelGroup, m_Buffer.group = group, m_FMODChannel->setChannelGroup(group),
                 "m_FMODChannel->setChannelGroup(group)");
}

audiokit::Result SoundChannelInstance::setPriority(int priority)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::setPriority(int)");
    BUFFERED_SET(kPriority, m_Buffer.priority = priority, m_FMODChannel->setPriority(priority),
                 "m_FMODChannel->setPriority(priority)");
}

audiokit::Result
SoundChannelInstance::setReverbProperties(const audiokit::ReverbChannelProperties& properties)
{
    CheckMainThread(
        "FMOD_RESULT SoundChannelInstance::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES *)");
    // The properties are copied into the buffer, so the caller's struct need not outlive the call.
    BUFFERED_SET(kReverb, m_Buffer.reverb = properties, m_FMODChannel->setReverbProperties(&properties),
                 "m_FMODChannel->setReverbProperties(reverbproperties)");
}

// Each delay type has its own slot of two 32-bit halves, so setting one type leaves the others
// alone. The values are kept even if the kit refuses them.
audiokit::Result SoundChannelInstance::setDelay(audiokit::DelayType type, uint32_t high, uint32_t low)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::setDelay(FMOD_DELAYTYPE, unsigned int, unsigned int)");
    // The type indexes the buffer arrays, so it is checked before any write.
    if (type < 0 || type >= audiokit::kDelayTypeCount)
        return audiokit::kErrInvalidParam;
    m_Buffer.delayHigh[type] = high;
    m_Buffer.delayLow[type] = low;
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.delayHighDirty[type] = m_Buffer.delayLowDirty[type] = true;
        // Delays have their own flags instead of a dirty bit, so pending is set by hand; without
        // it Apply would return before it reached them.
        m_Buffer.pending = true;
        return audiokit::kOK;
    }
    m_Buffer.delayHighDirty[type] = m_Buffer.delayLowDirty[type] = false;
    const audiokit::Result result = m_FMODChannel->setDelay(type, high, low);
    CHANNEL_CALL(result, "m_FMODChannel->setDelay(delaytype, delayhi, delaylo)");
    return result;
}

audiokit::Result SoundChannelInstance::setPan(float pan)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::setPan(float)");
    BUFFERED_SET(kPan, m_Buffer.pan = pan, m_FMODChannel->setPan(pan), "m_FMODChannel->setPan(pan)");
}

audiokit::Result SoundChannelInstance::set3DAttributes(const audiokit::Vector& position,
                                                       const audiokit::Vector& velocity)
{
    CheckMainThread(
        "FMOD_RESULT SoundChannelInstance::set3DAttributes(const FMOD_VECTOR *, const FMOD_VECTOR *)");
    // The comma expression stores both vectors under one mark, so they are always sent as a pair.
    BUFFERED_SET(k3DAttributes, (m_Buffer.position3D = position, m_Buffer.velocity3D = velocity),
                 m_FMODChannel->set3DAttributes(&position, &velocity),
                 "m_FMODChannel->set3DAttributes(pos, vel)");
}

audiokit::Result SoundChannelInstance::set3DDopplerLevel(float level)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::set3DDopplerLevel(float)");
    BUFFERED_SET(kDopplerLevel, m_Buffer.dopplerLevel = level, m_FMODChannel->set3DDopplerLevel(level),
                 "m_FMODChannel->set3DDopplerLevel(dopplerlevel)");
}

audiokit::Result SoundChannelInstance::set3DMinMaxDistance(float minimum, float maximum)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::set3DMinMaxDistance(float, float)");
    // The direct call gets a range that is never negative or reversed: -1 and 10 become 0 and 10,
    // while 5 and 3 become 5 and 5. A NaN minimum fails the comparison and becomes 0.
    const float low = minimum > 0.0f ? minimum : 0.0f;
    BUFFERED_SET(kMinMaxDistance, (m_Buffer.minDistance = minimum, m_Buffer.maxDistance = maximum),
                 m_FMODChannel->set3DMinMaxDistance(low, std::max(maximum, low)),
                 "m_FMODChannel->set3DMinMaxDistance(minDist, maxDist)");
}

audiokit::Result SoundChannelInstance::set3DPanLevel(float level)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::set3DPanLevel(float)");
    // The direct call is clamped, so a level of 1.4 reaches the kit as 1.
    BUFFERED_SET(kPanLevel, m_Buffer.panLevel = level,
                 m_FMODChannel->set3DPanLevel(std::clamp(level, 0.0f, 1.0f)),
                 "m_FMODChannel->set3DPanLevel(panlevel)");
}

audiokit::Result SoundChannelInstance::set3DSpread(float spread)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::set3DSpread(float)");
    // The direct call is clamped to a full circle, so 400 reaches the kit as 360.
    BUFFERED_SET(kSpread, m_Buffer.spread = spread,
                 m_FMODChannel->set3DSpread(std::clamp(spread, 0.0f, 360.0f)),
                 "m_FMODChannel->set3DSpread(spread)");
}
#undef BUFFERED_SET

// Answers from the buffer, never from the kit, so it works without a channel and gives back what
// setDelay last stored. Either pointer may be null when only one half is wanted.
audiokit::Result SoundChannelInstance::getDelay(audiokit::DelayType type, uint32_t* high, uint32_t* low) const
{
    CheckMainThread(
        "FMOD_RESULT SoundChannelInstance::getDelay(FMOD_DELAYTYPE, unsigned int *, unsigned int *) const");
    if (type < 0 || type >= audiokit::kDelayTypeCount)
        return audiokit::kErrInvalidParam;
    if (high != nullptr)
        *high = m_Buffer.delayHigh[type];
    if (low != nullptr)
        *low = m_Buffer.delayLow[type];
    return audiokit::kOK;
}

// The pointer must not be null. It is filled from the buffer first, which is the whole answer when
// there is no kit channel; with one, the kit is asked as well.
audiokit::Result
SoundChannelInstance::getReverbProperties(audiokit::ReverbChannelProperties* properties) const
{
    CheckMainThread(
        "FMOD_RESULT SoundChannelInstance::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES *) const");
    *properties = m_Buffer.reverb;
    if (m_FMODChannel == nullptr)
        return audiokit::kOK;
    const audiokit::Result result = m_FMODChannel->getReverbProperties(properties);
    CHANNEL_CALL(result, "m_FMODChannel->getReverbProperties(reverbproperties)");
    return result;
}

// Without a kit channel the answer is false, even for an instance that is still waiting to get
// one.
bool SoundChannelInstance::isPlaying() const
{
    CheckMainThread("bool SoundChannelInstance::isPlaying() const");
    bool playing = false;
    if (m_FMODChannel != nullptr)
        CHANNEL_CALL(m_FMODChannel->isPlaying(&playing), "m_FMODChannel->isPlaying(playing)");
    return playing;
}

bool SoundChannelInstance::isVirtual() const
{
    CheckMainThread("bool SoundChannelInstance::isVirtual() const");
    // An instance without a kit channel counts as virtual, since nothing of it can be heard.
    bool isVirtual = true;
    if (m_FMODChannel != nullptr)
        CHANNEL_CALL(m_FMODChannel->isVirtual(&isVirtual), "m_FMODChannel->isVirtual(isVirtual)");
    return isVirtual;
}

// Gives 0 both without a kit channel and when the kit refuses, so 0 does not prove that the sound
// is at its start.
uint32_t SoundChannelInstance::GetPositionMS() const
{
    CheckMainThread("UInt32 SoundChannelInstance::GetPositionMS() const");
    unsigned position = 0;
    if (m_FMODChannel != nullptr &&
        !CHANNEL_CALL(m_FMODChannel->getPosition(&position, audiokit::kTimeUnitMS),
                      "m_FMODChannel->getPosition(position_ms, FMOD_TIMEUNIT_MS)"))
        position = 0;
    return position;
}

// The kit gets one product: a volume of 0.5 at a mix weight of 0.5 is sent as 0.25. Without a
// channel nothing is lost, as ApplyBufferedParameters calls this again.
void SoundChannelInstance::UpdateVolume()
{
    if (m_FMODChannel != nullptr)
        CHANNEL_CALL(m_FMODChannel->setVolume(m_Volume * m_MixWeight), "m_FMODChannel->setVolume(mixVolume)");
}

// The factors scale the frequency read when the channel was bound: pitch 2 with a Doppler pitch of
// 0.5 on a 48000 Hz sound sends 48000. The base is not overwritten, so repeated calls do not add
// up.
void SoundChannelInstance::UpdatePitch()
{
    if (m_FMODChannel != nullptr)
        CHANNEL_CALL(m_FMODChannel->setFrequency(m_Pitch * m_DopplerPitch * m_BaseFrequency),
                     "m_FMODChannel->setFrequency(m_Pitch * m_DopplerPitch * m_BaseFrequency)");
}

void SoundChannelInstance::UpdatePauseState()
{
    if (m_FMODChannel != nullptr)
        CHANNEL_CALL(m_FMODChannel->setPaused(m_Paused), "m_FMODChannel->setPaused(paused)");
}

// On a new revision the cone orientation is read and written back unchanged, so the kit gets a set
// call without any value being altered. Without a channel only the number is kept.
void SoundChannelInstance::SetSpatializationRevision(int revision)
{
    CheckMainThread("void SoundChannelInstance::SetSpatializationRevision(int)");
    if (revision != m_SpatializationRevision && m_FMODChannel != nullptr)
    {
        audiokit::Vector vec = {};
        CHANNEL_CALL(m_FMODChannel->get3DConeOrientation(&vec), "m_FMODChannel->get3DConeOrientation(&vec)");
        CHANNEL_CALL(m_FMODChannel->set3DConeOrientation(&vec), "m_FMODChannel->set3DConeOrientation(&vec)");
    }
    m_SpatializationRevision = revision;
}

// Ends the playback and deletes the instance on every path, so neither this object nor a pointer
// to it may be used afterwards. Handles stay valid and read null.
void SoundChannelInstance::Stop()
{
    CheckMainThread("void SoundChannelInstance::Stop()");
    if (m_AmbisonicDecoder != nullptr)
    {
        CHANNEL_CALL(m_AmbisonicDecoder->release(), "m_AmbisonicDecoder->release()");
        // The destructor also releases a decoder it finds, so the pointer is cleared to keep that
        // from happening twice.
        m_AmbisonicDecoder = nullptr;
    }
    if (m_FMODChannel != nullptr)
    {
        // The END callback destroys this instance before stop returns.
        audiokit::Channel* channel = m_FMODChannel;
        // When stop fails the callback is not counted on, and the instance is deleted here.
        if (!CHANNEL_CALL(channel->stop(), "m_FMODChannel->stop()"))
            DeleteWithLabel(this, kMemAudio);
        // Leaves without touching a member, and keeps the delete below, meant for an instance that
        // never had a channel, from running a second time.
        return;
    }
    DeleteWithLabel(this, kMemAudio);
}

// Tries a put-off seek again. A failure is not logged and leaves the mark, so the next call makes
// another attempt with the newest position.
void SoundChannelInstance::Update()
{
    if (m_FMODChannel == nullptr || !m_Buffer.IsDirty(ParameterBuffer::kPosition))
        return;
    if (m_FMODChannel->setPosition(m_Buffer.position, audiokit::kTimeUnitPCM) == audiokit::kOK)
        m_Buffer.Clear(ParameterBuffer::kPosition);
}

// Acts on END only and answers kOK to everything, even when the user data cannot be read. The
// instance is deleted from inside the kit's call, so the destructor's main thread check applies to
// the thread that raises END.
audiokit::Result SoundChannelInstance::FMODChannelCallback(audiokit::Channel* channel,
                                                           audiokit::ChannelCallbackType type, void*, void*)
{
    audiokit::Channel* fmodchannel = channel;
    void* userData = nullptr;
    if (!CHANNEL_CALL(fmodchannel->getUserData(&userData), "fmodchannel->getUserData((void**)&userData)"))
        return audiokit::kOK;
    SoundChannelInstance* instance = ReadSoundUserData<SoundChannelInstance>(userData);
    if (instance == nullptr || type != audiokit::kChannelCallbackEnd)
        return audiokit::kOK;
    // The kit channel forgets the instance before it is deleted, so a later callback on this
    // channel finds no dangling pointer.
    CHANNEL_CALL(fmodchannel->setUserData(nullptr), "fmodchannel->setUserData(NULL)");
    instance->m_FMODChannel = nullptr;
    DeleteWithLabel(instance, kMemAudio);
    return audiokit::kOK;
}

// Ignores the distance it is given and returns the attenuation stored in the instance. Without a
// channel or an instance it returns 1, which leaves the volume as it is.
float SoundChannelInstance::FMODRolloffCallback(void* channel, float)
{
    void* userData = nullptr;
    if (channel == nullptr ||
        static_cast<audiokit::Channel*>(channel)->getUserData(&userData) != audiokit::kOK)
        return 1.0f;
    const SoundChannelInstance* instance = ReadSoundUserData<SoundChannelInstance>(userData);
    // One float is read and no other data depends on it, so an atomic load with relaxed order is
    // enough.
    return instance != nullptr ? instance->m_RolloffAttenuation.load(std::memory_order_relaxed) : 1.0f;
}

// The mask and the plugin data matter only when no decoder exists yet; later calls return the same
// one until Stop or the destructor releases it. The result is null without a manager, a kit system
// or a matching definition.
audiokit::DSP* SoundChannelInstance::GetOrCreateAmbisonicDecoder(uint64_t kindMask, void* pluginData)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (m_AmbisonicDecoder == nullptr && manager != nullptr && manager->GetFMODSystem() != nullptr)
        if (EffectDefinitionEntry* definition = manager->GetAmbisonicDecoderDefinition(kindMask))
            m_AmbisonicDecoder =
                CreateEffectDSP(*definition, *manager->GetFMODSystem(), nullptr, nullptr, pluginData);
    // Without a kit channel the decoder just waits in the instance, and SetFMODChannel adds it
    // when one is bound.
    if (m_AmbisonicDecoder != nullptr && m_FMODChannel != nullptr)
        CHANNEL_CALL(m_FMODChannel->addDSP(m_AmbisonicDecoder, nullptr),
                     "m_FMODChannel->addDSP(m_AmbisonicDecoder, NULL)");
    return m_AmbisonicDecoder;
}
