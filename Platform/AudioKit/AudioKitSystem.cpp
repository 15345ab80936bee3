/*
 * Creates, configures, runs and tears down an audio system, and owns the units and channel groups
 * of its graph. Settings go into a shared state struct, and the format, output and voice-count
 * setters refuse changes while the system is initialised, so init reads a fixed set. Init then
 * opens a sink or falls back to no sound, builds the path from master group to output unit, and
 * starts a mixer thread where one is needed. Blocks are mixed by that thread, or by update when
 * the sink can't report its room. Graph changes take the graph lock, while a separate pace lock
 * guards the thread's sleep and its quit flag.
 */
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/AudioKitMemory.h"
#include "Platform/AudioKit/AudioKitOutputs.h"
#include "Platform/AudioKit/AudioKitSoundData.h"
#include "Platform/AudioKit/AudioKitState.h"
#include "Platform/AudioKit/AudioKitTesting.h"
#include "Platform/Clock/PlatformClock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace audiokit
{
namespace
{
using testing::TakeFailure;

const unsigned kKitVersion = 0x00010000;
// These limits are enforced by setSoftwareFormat and reported by getDriverCaps for every driver.
// The lower one also keeps the mixer threads' divisions by the sample rate away from zero.
const int kMaxSampleRate = 192000;
const int kMinSampleRate = 8000;

// The no-sound output: one block per block period of the platform clock, on the kit's own thread.
void* NoSoundThread(void* argument)
{
    // The System pointer passed to pthread_create must outlive the thread. StopNoSoundThread joins
    // before close frees anything, which ensures that.
    System& system = *static_cast<System*>(argument);
    SystemState& state = system.State();
    uint32_t numerator = 1, denominator = 1;
    // A missing timebase is treated as one tick per nanosecond, which also avoids a division by
    // zero below.
    if (!GetPlatformTimebase(&numerator, &denominator) || numerator == 0)
        numerator = denominator = 1;
    // The timebase gives nanoseconds per tick as numerator / denominator. With 125/3 that is
    // 24,000,000 ticks a second, so 1024 frames at 48000 Hz make a period of 512,000 ticks.
    const double ticksPerSecond = 1e9 * denominator / numerator;
    const uint64_t period = static_cast<uint64_t>(ticksPerSecond * state.bufferLength / state.sampleRate);
    uint64_t next = GetPlatformTicks() + period;
    pthread_mutex_lock(&state.paceLock);
    while (!state.quit)
    {
        const uint64_t now = GetPlatformTicks();
        if (now >= next)
        {
            // The pace lock is dropped for the mix so that StopNoSoundThread can set quit
            // meanwhile; the loop test sees it once the block is done.
            pthread_mutex_unlock(&state.paceLock);
            MixBlock(system);
            // The next due time steps from the previous one, not from the end of the mix, so
            // mixing time doesn't add up as drift. With 4 buffers, a thread 3 periods late mixes
            // the missed blocks back to back, while one 5 periods late drops them and starts
            // afresh from now.
            pthread_mutex_lock(&state.paceLock);
            // A stalled thread catches up no more than a few blocks at once.
            next =
                now > next + period * static_cast<uint64_t>(state.bufferCount) ? now + period : next + period;
            continue;
        }
        const uint64_t waitNs = static_cast<uint64_t>((next - now) * (1e9 / ticksPerSecond));
        timespec deadline;
        // The deadline must use the clock that System_Create gave the condition variable.
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += static_cast<time_t>(waitNs / 1000000000u);
        deadline.tv_nsec += static_cast<long>(waitNs % 1000000000u);
        // One carry is enough: both parts are below a second, so their sum is below two.
        if (deadline.tv_nsec >= 1000000000L)
        {
            deadline.tv_nsec -= 1000000000L;
            ++deadline.tv_sec;
        }
        // The wait releases the pace lock while asleep. An early or spurious wake does no harm, as
        // the loop checks quit and the time again.
        pthread_cond_timedwait(&state.paceWake, &state.paceLock, &deadline);
    }
    pthread_mutex_unlock(&state.paceLock);
    return nullptr;
}

// A real-time sink: a block whenever the device has drained room for one, else a short nap (a quarter of
// a block's time), so that stopping never waits long.
void* RealTimeSinkThread(void* argument)
{
    System& system = *static_cast<System*>(argument);
    SystemState& state = system.State();
    // 1024 frames at 48000 Hz last about 21.3 ms, so the nap is about 5.3 ms. The longest block
    // allowed, 16384 frames at 8000 Hz, gives 512 ms, which still fits in tv_nsec before the
    // carry.
    const uint64_t napNs = static_cast<uint64_t>(250000000.0 * state.bufferLength / state.sampleRate);
    pthread_mutex_lock(&state.paceLock);
    while (!state.quit)
    {
        // hasRoom is called with the pace lock held, so a slow answer delays StopNoSoundThread as
        // well.
        if (state.sink.hasRoom(state.sink.context, state.bufferLength))
        {
            pthread_mutex_unlock(&state.paceLock);
            MixBlock(system);
            pthread_mutex_lock(&state.paceLock);
            // Room is asked for again at once, without a nap, so a drained device is refilled with
            // several blocks in a row.
            continue;
        }
        timespec deadline;
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_nsec += static_cast<long>(napNs);
        while (deadline.tv_nsec >= 1000000000L)
        {
            deadline.tv_nsec -= 1000000000L;
            ++deadline.tv_sec;
        }
        pthread_cond_timedwait(&state.paceWake, &state.paceLock, &deadline);
    }
    pthread_mutex_unlock(&state.paceLock);
    return nullptr;
}

// Starts the mixer thread for either kind of pacing; sinkRealTime must be settled before the call,
// as it picks the loop. On failure threadRunning stays false, so a later stop doesn't join a
// thread that was never made.
bool StartNoSoundThread(System& system)
{
    SystemState& state = system.State();
    // A previous close left quit set; without this reset the new thread would leave its loop at
    // once.
    state.quit = false;
    if (pthread_create(&state.thread, nullptr, state.sinkRealTime ? &RealTimeSinkThread : &NoSoundThread,
                       &system) != 0)
        return false;
    pthread_setname_np(state.thread, "AudioKitMixer");
    state.threadRunning = true;
    return true;
}

// Returns once the thread has finished its current block and exited. It must not be called from
// the mixer thread, which can't join itself, nor with the graph lock held, since the block being
// mixed needs that lock to finish.
void StopNoSoundThread(SystemState& state)
{
    if (!state.threadRunning)
        return;
    // Setting quit under the pace lock means the thread either sees it before waiting or is
    // already waiting and gets the signal, so the wake can't be lost.
    pthread_mutex_lock(&state.paceLock);
    state.quit = true;
    pthread_cond_signal(&state.paceWake);
    pthread_mutex_unlock(&state.paceLock);
    pthread_join(state.thread, nullptr);
    state.threadRunning = false;
}

// Pushes the item at the head of an intrusive list in constant time. The item must not be on the
// list already, since both its links are overwritten. Callers hold the graph lock.
template <class T>
void Link(T*& head, T* item)
{
    item->m_NextInSystem = head;
    item->m_PreviousInSystem = nullptr;
    if (head != nullptr)
        head->m_PreviousInSystem = item;
    head = item;
}

// Takes the item out in constant time; an item with no predecessor is taken to be the head. The
// item's own links are left as they were, so it must be freed or linked anew, not walked from.
template <class T>
void Unlink(T*& head, T* item)
{
    if (item->m_PreviousInSystem != nullptr)
        item->m_PreviousInSystem->m_NextInSystem = item->m_NextInSystem;
    else
        head = item->m_NextInSystem;
    if (item->m_NextInSystem != nullptr)
        item->m_NextInSystem->m_PreviousInSystem = item->m_PreviousInSystem;
}
} // namespace

// Hands out a system with default settings that still needs init. The caller's pointer is null
// after any failure past the argument check, and a half-made system is deleted here.
Result System_Create(System** system)
{
    if (system == nullptr)
        return kErrInvalidParam;
    *system = nullptr;
    if (const Result failure = TakeFailure(testing::kCallSystemCreate))
        return failure;
    System* made = KitNew<System>(kMemoryNormal);
    if (made == nullptr)
        return kErrMemory;
    made->m_State = KitNew<SystemState>(kMemoryNormal);
    if (made->m_State == nullptr)
    {
        KitDelete(made, kMemoryNormal);
        return kErrMemory;
    }
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // The mixer threads compute their deadlines from the monotonic clock. Against the default
    // real-time clock those would normally lie far in the past, and each wait would return at once
    // and spin.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&made->m_State->paceWake, &attributes);
    pthread_condattr_destroy(&attributes);
    *system = made;
    return kOK;
}

// Deletes the object itself, so the pointer is dead on return. Close goes first because it joins
// the thread that waits on paceWake and uses the state.
Result System::release()
{
    close();
    pthread_cond_destroy(&m_State->paceWake);
    KitDelete(m_State, kMemoryNormal);
    KitDelete(this, kMemoryNormal);
    return kOK;
}

Result System::setFileSystem(FileOpenCallback open, FileCloseCallback close, FileReadCallback read,
                             FileSeekCallback seek, int)
{
    m_State->fileOpen = open;
    m_State->fileClose = close;
    m_State->fileRead = read;
    m_State->fileSeek = seek;
    return kOK;
}

Result System::getVersion(unsigned* version)
{
    if (version == nullptr)
        return kErrInvalidParam;
    *version = kKitVersion;
    return kOK;
}

Result System::setStreamBufferSize(unsigned size, unsigned)
{
    return size == 0 ? kErrInvalidParam : kOK;
}

// Update calls this on its own thread when the driver list has changed; null turns the notice off.
Result System::setCallback(SystemCallback callback)
{
    m_State->callback = callback;
    return kOK;
}

Result System::set3DRolloffCallback(RolloffCallback callback)
{
    m_State->rolloff = callback;
    return kOK;
}

// Auto-detect and no-sound are the accepted choices; a registered driver is reached through
// auto-detect together with setDriver.
Result System::setOutput(OutputType output)
{
    if (m_State->initialised)
        return kErrInvalidParam;
    if (const Result failure = TakeFailure(testing::kCallSetOutput))
        return failure;
    if (output != kOutputAutoDetect && output != kOutputNoSound)
        return kErrInvalidParam;
    m_State->output = output;
    return kOK;
}

// Reports the setting, not the outcome: auto-detect stays auto-detect even when init found no
// driver and runs without sound.
Result System::getOutput(OutputType* output)
{
    if (output == nullptr)
        return kErrInvalidParam;
    *output = m_State->output;
    return kOK;
}

// No-sound reports zero drivers even when some are registered. The count is zeroed before the
// failure check, so a caller that ignores the error reads 0.
Result System::getNumDrivers(int* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    *count = 0;
    if (const Result failure = TakeFailure(testing::kCallGetNumDrivers))
        return failure;
    *count = m_State->output == kOutputNoSound ? 0 : GetOutputDriverCount();
    return kOK;
}

Result System::getDriver(int* driver)
{
    if (driver == nullptr)
        return kErrInvalidParam;
    *driver = m_State->driver;
    return kOK;
}

// A running system keeps mixing into the sink it opened; the driver chosen takes over at the next init.
Result System::setDriver(int driver)
{
    // Driver 0 is accepted even with an empty list, as it is the default; init then falls back to
    // no sound.
    if (driver < 0 || (driver > 0 && driver >= GetOutputDriverCount()))
        return kErrInvalidParam;
    m_State->driver = driver;
    return kOK;
}

Result System::getDriverInfo(int driver, char* name, int nameLength, Guid* guid)
{
    DriverRecord record;
    if (!GetOutputDriver(driver, record))
        return kErrInvalidParam;
    if (name != nullptr && nameLength > 0)
    {
        // strncpy doesn't terminate a name that fills the space, hence the explicit terminator. A
        // buffer of 8 gets at most 7 characters.
        std::strncpy(name, record.name, static_cast<size_t>(nameLength) - 1);
        name[nameLength - 1] = '\0';
    }
    if (guid != nullptr)
        *guid = record.guid;
    return kOK;
}

Result System::getDriverCaps(int driver, unsigned* caps, int* minimumRate, int* maximumRate, int* speakerMode)
{
    if (const Result failure = TakeFailure(testing::kCallGetDriverCaps))
        return failure;
    // With no-sound or an empty driver list this record is reported as it stands, so any driver
    // index succeeds with zero caps. Otherwise an unknown index is an error.
    DriverRecord record = {};
    // The no-sound output has no speakers to limit the mode.
    record.speakerMode = 6;
    if (m_State->output != kOutputNoSound && GetOutputDriverCount() > 0 && !GetOutputDriver(driver, record))
        return kErrInvalidParam;
    if (caps != nullptr)
        *caps = record.caps;
    if (minimumRate != nullptr)
        *minimumRate = kMinSampleRate;
    if (maximumRate != nullptr)
        *maximumRate = kMaxSampleRate;
    if (speakerMode != nullptr)
        *speakerMode = record.speakerMode;
    return kOK;
}

// Only the mode is stored; init turns it into a channel count, so getSoftwareFormat shows the new
// count after the next init.
Result System::setSpeakerMode(int speakerMode)
{
    if (m_State->initialised)
        return kErrInvalidParam;
    if (const Result failure = TakeFailure(testing::kCallSetSpeakerMode))
        return failure;
    if (speakerMode < 1 || speakerMode > 7)
        return kErrInvalidParam;
    m_State->speakerMode = speakerMode;
    return kOK;
}

Result System::getSpeakerMode(int* speakerMode)
{
    if (speakerMode == nullptr)
        return kErrInvalidParam;
    *speakerMode = m_State->speakerMode;
    return kOK;
}

Result System::setDSPBufferSize(unsigned length, int count)
{
    if (m_State->initialised)
        return kErrInvalidParam;
    if (const Result failure = TakeFailure(testing::kCallSetDSPBufferSize))
        return failure;
    if (length == 0 || length > 16384 || count < 2 || count > 64)
        return kErrInvalidParam;
    m_State->bufferLength = length;
    m_State->bufferCount = count;
    return kOK;
}

Result System::getDSPBufferSize(unsigned* length, int* count)
{
    if (const Result failure = TakeFailure(testing::kCallGetDSPBufferSize))
        return failure;
    if (length != nullptr)
        *length = m_State->bufferLength;
    if (count != nullptr)
        *count = m_State->bufferCount;
    return kOK;
}

// Float PCM is the one format accepted. The output channel count isn't taken from here but from
// the speaker mode.
Result System::setSoftwareFormat(int rate, SoundFormat format, int, int maxInputChannels, int resampler)
{
    if (m_State->initialised)
        return kErrInvalidParam;
    if (const Result failure = TakeFailure(testing::kCallSetSoftwareFormat))
        return failure;
    if (rate < kMinSampleRate || rate > kMaxSampleRate || format != kFormatPCMFloat || maxInputChannels < 1)
        return kErrInvalidParam;
    m_State->sampleRate = rate;
    m_State->maxInputChannels = maxInputChannels;
    m_State->resampler = resampler;
    return kOK;
}

Result System::getSoftwareFormat(int* rate, SoundFormat* format, int* outputChannels, int* maxInputChannels,
                                 int* resampler, int* bits)
{
    if (rate != nullptr)
        *rate = m_State->sampleRate;
    if (format != nullptr)
        *format = m_State->format;
    if (outputChannels != nullptr)
        *outputChannels = m_State->channels;
    if (maxInputChannels != nullptr)
        *maxInputChannels = m_State->maxInputChannels;
    if (resampler != nullptr)
        *resampler = m_State->resampler;
    if (bits != nullptr)
        *bits = 32;
    return kOK;
}

Result System::setSoftwareChannels(int count)
{
    if (m_State->initialised)
        return kErrInvalidParam;
    if (const Result failure = TakeFailure(testing::kCallSetSoftwareChannels))
        return failure;
    if (count < 0 || count > 4096)
        return kErrInvalidParam;
    m_State->softwareChannels = count;
    return kOK;
}

// Builds everything in dependency order: sink, channel pool, output unit, master group, then the
// thread. A refused sink returns before anything is allocated, while any later failure goes
// through close, which must therefore cope with a partly built system.
Result System::init(int maxChannels, unsigned, void*)
{
    SystemState& state = *m_State;
    if (state.initialised)
        return kErrInvalidParam;
    if (maxChannels < 0 || maxChannels > 4095)
        return kErrInvalidParam;
    if (const Result failure = TakeFailure(testing::kCallInit))
        return failure;
    state.channels = SpeakerModeChannels(state.speakerMode);
    state.clock.store(0, std::memory_order_relaxed);

    DriverRecord driver = {};
    // A chosen driver that can't be fetched isn't an error; the system runs on the no-sound thread
    // instead. A driver that is found but won't open does fail init.
    const bool useDriver =
        state.output != kOutputNoSound && GetOutputDriverCount() > 0 && GetOutputDriver(state.driver, driver);
    if (useDriver)
    {
        if (driver.sink.open == nullptr ||
            !driver.sink.open(driver.sink.context, state.sampleRate, state.channels))
            return kErrOutputInit;
        state.sink = driver.sink;
        state.sinkOpen = true;
        state.sinkStarted = false;
        // A sink that can report its room is fed by the mixer thread; one that can't is fed a
        // block at a time by update.
        state.sinkRealTime = driver.sink.hasRoom != nullptr;
    }
    else
    {
        // A flag left over from an earlier init would start the real-time loop, which would query
        // a sink that isn't open.
        state.sinkRealTime = false;
    }

    DSP* output = nullptr;
    Result result = AllocateChannelPool(*this, maxChannels);
    if (result == kOK)
        result = NewDSP(&output);
    if (result == kOK)
    {
        std::snprintf(output->m_Description.name, sizeof(output->m_Description.name), "Output");
        state.outputUnit = output;
        state.master = KitNew<ChannelGroup>(kMemoryNormal);
        if (state.master == nullptr)
            result = kErrMemory;
    }
    if (result == kOK)
    {
        ChannelGroup* master = state.master;
        // The master group isn't linked into the groups list, so close frees it separately and
        // after the other groups, whose channels fall back to it.
        master->m_System = this;
        std::snprintf(master->m_Name, sizeof(master->m_Name), "ChannelGroup master");
        result = NewDSP(&master->m_Head);
        if (result == kOK)
        {
            std::snprintf(master->m_Head->m_Description.name, sizeof(master->m_Head->m_Description.name),
                          "ChannelGroup master");
            master->m_Head->m_ChainOf = master;
            result = output->addInput(master->m_Head, nullptr);
        }
    }
    // Set even when a step above failed; close clears it again in that case.
    state.initialised = true;
    // Remembering the current generation keeps update from announcing driver changes that happened
    // before init.
    state.driverListGeneration = GetOutputDriverListGeneration();
    // The thread starts last because it mixes at once and needs the whole path from master to
    // output in place.
    if (result == kOK && (!useDriver || state.sinkRealTime) && !StartNoSoundThread(*this))
        result = kErrOutputInit;
    if (result != kOK)
        close();
    return result;
}

// The order matters: the mixer thread is joined first so nothing pulls blocks from what is being
// freed, then sounds, channels and groups go before the units, and the sink closes once no more
// blocks can reach it. Settings survive, so init can be called again.
Result System::close()
{
    SystemState& state = *m_State;
    StopNoSoundThread(state);
    ReleaseAllSounds(*this);
    FreeChannelPool(*this);
    // FreeGroup unlinks the head each time, so the loop ends; the units loop below works the same
    // way.
    while (state.groups != nullptr)
        FreeGroup(state.groups);
    if (state.master != nullptr)
    {
        if (state.master->m_Head != nullptr)
            FreeDSP(state.master->m_Head);
        KitDelete(state.master, kMemoryNormal);
        state.master = nullptr;
    }
    // Frees what remains, including the output unit and units that users created and didn't
    // release, whose release callbacks run here.
    while (state.dsps != nullptr)
        FreeDSP(state.dsps);
    state.outputUnit = nullptr;
    if (state.sinkOpen)
    {
        state.sinkOpen = false;
        if (state.sink.close != nullptr)
            state.sink.close(state.sink.context);
    }
    state.initialised = false;
    return kOK;
}

// Must be called regularly: it delivers END callbacks and driver changes, and for a sink without
// hasRoom it is also what produces sound, one block per call.
Result System::update()
{
    if (!m_State->initialised)
        return kErrNotReady;
    if (m_State->sinkOpen && m_State->sinkStarted && !m_State->sinkRealTime)
        MixBlock(*this);
    // With an open sink, the first call after init mixes nothing and sets this flag; the second
    // call mixes the first block. Without a sink it stays false.
    m_State->sinkStarted = m_State->sinkOpen;
    // This comes after the mix so that a channel finishing in this call's block gets its END
    // callback in the same call.
    DeliverEndedChannels(*this);
    const unsigned generation = GetOutputDriverListGeneration();
    // Comparing generations folds several list changes between two updates into one callback. The
    // generation is stored before the callback runs, so an update called from inside it doesn't
    // report the same change again.
    if (generation != m_State->driverListGeneration)
    {
        m_State->driverListGeneration = generation;
        // A chosen driver that went away leaves the default one chosen.
        if (m_State->driver >= GetOutputDriverCount())
            m_State->driver = 0;
        if (m_State->callback != nullptr)
            m_State->callback(this, 0, nullptr, nullptr);
    }
    return kOK;
}

// The master group exists from a successful init until close; outside that time the result is
// kErrNotReady and a null group.
Result System::getMasterChannelGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return kErrInvalidParam;
    *group = nullptr;
    if (const Result failure = TakeFailure(testing::kCallGetMasterChannelGroup))
        return failure;
    if (m_State->master == nullptr)
        return kErrNotReady;
    *group = m_State->master;
    return kOK;
}

Result System::createChannelGroup(const char* name, ChannelGroup** group)
{
    if (group == nullptr)
        return kErrInvalidParam;
    *group = nullptr;
    if (!m_State->initialised)
        return kErrNotReady;
    if (const Result failure = TakeFailure(testing::kCallCreateChannelGroup))
        return failure;
    ChannelGroup* made = KitNew<ChannelGroup>(kMemoryNormal);
    if (made == nullptr)
        return kErrMemory;
    made->m_System = this;
    std::snprintf(made->m_Name, sizeof(made->m_Name), "%s", name != nullptr ? name : "");
    // NewDSP takes and drops the graph lock by itself, so the head is made before the lock is
    // taken below.
    const Result result = NewDSP(&made->m_Head);
    if (result != kOK)
    {
        KitDelete(made, kMemoryNormal);
        return result;
    }
    std::snprintf(made->m_Head->m_Description.name, sizeof(made->m_Head->m_Description.name), "%s",
                  made->m_Name);
    made->m_Head->m_ChainOf = made;
    // Linking the group and attaching it to the master happen under one lock, so no block is mixed
    // between the two.
    Mutex::AutoLock lock(m_State->graphLock);
    Link(m_State->groups, made);
    // A new group plays into the master group until it is added elsewhere.
    *group = made;
    return m_State->master->addGroup(made);
}

Result System::createDSP(const DSPDescription* description, DSP** dsp)
{
    if (description == nullptr || dsp == nullptr)
        return kErrInvalidParam;
    *dsp = nullptr;
    if (const Result failure = TakeFailure(testing::kCallCreateDSP))
        return failure;
    DSP* made = nullptr;
    Result result = NewDSP(&made);
    if (result != kOK)
        return result;
    // The description struct is copied, so the caller's may be temporary. Its name array may
    // arrive full, hence the terminator on the next line.
    made->m_Description = *description;
    made->m_Description.name[sizeof(made->m_Description.name) - 1] = '\0';
    made->m_UserData = description->userData;
    // The create callback runs last, when the unit is linked and its state already points back to
    // it through instance.
    if (description->create != nullptr && (result = description->create(&made->m_State)) != kOK)
    {
        // The unit never existed for its effect: no release callback.
        made->m_Description.release = nullptr;
        FreeDSP(made);
        return result;
    }
    *dsp = made;
    return kOK;
}

Result System::createDSPByType(DSPType type, DSP** dsp)
{
    if (dsp == nullptr)
        return kErrInvalidParam;
    *dsp = nullptr;
    // The mixer is the only built-in type on offer; other effects come through createDSP with
    // callbacks.
    if (type != kDSPTypeMixer)
        return kErrUnsupported;
    if (const Result failure = TakeFailure(testing::kCallCreateDSP))
        return failure;
    DSP* made = nullptr;
    const Result result = NewDSP(&made);
    if (result != kOK)
        return result;
    std::snprintf(made->m_Description.name, sizeof(made->m_Description.name), "Mixer");
    made->m_BuiltInType = type;
    *dsp = made;
    return kOK;
}

Result System::getDSPClock(unsigned* high, unsigned* low)
{
    // One load supplies both halves, so they belong to the same moment. A clock of 4294968320
    // gives high 1 and low 1024.
    const uint64_t clock = m_State->clock.load(std::memory_order_relaxed);
    if (high != nullptr)
        *high = static_cast<unsigned>(clock >> 32);
    if (low != nullptr)
        *low = static_cast<unsigned>(clock & 0xFFFFFFFFu);
    return kOK;
}

Result System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    // Zero is allowed for the two scales but not for the distance factor.
    if (dopplerScale < 0.0f || distanceFactor <= 0.0f || rolloffScale < 0.0f)
        return kErrInvalidParam;
    m_State->dopplerScale = dopplerScale;
    m_State->distanceFactor = distanceFactor;
    m_State->rolloffScale = rolloffScale;
    return kOK;
}

Result System::get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale)
{
    if (dopplerScale != nullptr)
        *dopplerScale = m_State->dopplerScale;
    if (distanceFactor != nullptr)
        *distanceFactor = m_State->distanceFactor;
    if (rolloffScale != nullptr)
        *rolloffScale = m_State->rolloffScale;
    return kOK;
}

Result System::set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                       const Vector* forward, const Vector* up)
{
    if (listener != 0)
        return kErrInvalidParam;
    Mutex::AutoLock lock(m_State->graphLock);
    // The stored slots follow this order: position, velocity, forward, up. A null argument keeps
    // the earlier value, and the lock keeps a block from seeing half an update.
    const Vector* parts[4] = {position, velocity, forward, up};
    for (int i = 0; i < 4; ++i)
        if (parts[i] != nullptr)
            m_State->listener[i] = *parts[i];
    return kOK;
}

Result System::setUserData(void* userData)
{
    m_State->userData = userData;
    return kOK;
}

Result System::getUserData(void** userData)
{
    if (userData == nullptr)
        return kErrInvalidParam;
    *userData = m_State->userData;
    return kOK;
}

// Makes a bare unit, on the system's list but connected to nothing. Being on the list is what lets
// close find and free it if its owner doesn't. Takes the graph lock itself.
Result System::NewDSP(DSP** dsp)
{
    DSP* made = KitNew<DSP>(kMemoryNormal);
    if (made == nullptr)
        return kErrMemory;
    made->m_System = this;
    made->m_State.instance = made;
    Mutex::AutoLock lock(m_State->graphLock);
    Link(m_State->dsps, made);
    *dsp = made;
    return kOK;
}

// Takes the unit out of the graph under the lock, then frees it with the lock released. After the
// unlink no mix can reach it, so the release callback and the frees needn't hold up the mixer.
void System::FreeDSP(DSP* dsp)
{
    {
        Mutex::AutoLock lock(m_State->graphLock);
        dsp->disconnectAll(true, true);
        RemoveFromChannelChain(dsp);
        Unlink(m_State->dsps, dsp);
    }
    // The callback gets the state stored inside the unit, so it must run before the unit is
    // deleted.
    if (dsp->m_Description.release != nullptr)
        dsp->m_Description.release(&dsp->m_State);
    KitFree(dsp->m_Inputs, kMemoryNormal);
    KitFree(dsp->m_Outputs, kMemoryNormal);
    KitFree(dsp->m_Buffer, kMemoryMixBuffer);
    KitDelete(dsp, kMemoryNormal);
}

// Frees the group and its head unit but not the units or channels that used it. Not for the master
// group, which isn't on the list that Unlink edits.
void System::FreeGroup(ChannelGroup* group)
{
    {
        Mutex::AutoLock lock(m_State->graphLock);
        // Units added to the group stay with their owner; they leave the chain.
        for (DSP* unit = m_State->dsps; unit != nullptr; unit = unit->m_NextInSystem)
            if (unit->m_ChainOf == group && unit != group->m_Head)
            {
                unit->disconnectAll(true, true);
                unit->m_ChainOf = nullptr;
            }
        Unlink(m_State->groups, group);
        // Channels still playing in the group move to the master, so none keeps a pointer to the
        // deleted group.
        for (int i = 0; i < m_State->channelPoolSize; ++i)
            if (m_State->channelPool[i].m_Data->group == group)
                m_State->channelPool[i].m_Data->group = m_State->master;
    }
    FreeDSP(group->m_Head);
    KitDelete(group, kMemoryNormal);
}
} // namespace audiokit
