/*
 * Creates sounds, loads their data and tears them down. createSound settles the mode flags, copies
 * what it needs from the caller and runs OpenSoundData, either directly or on a thread of its own.
 * That opens a byte source and ends in one of three forms: decoded frames, encoded bytes kept in
 * memory, or a running stream decoder; a bank repeats this for each member. Top-level sounds hang
 * in a list under the graph lock. The atomic openState tells other threads when a sound's data may
 * be read, and release undoes the steps in a fixed order.
 */
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/AudioKitDecoders.h"
#include "Platform/AudioKit/AudioKitMemory.h"
#include "Platform/AudioKit/AudioKitSoundData.h"
#include "Platform/AudioKit/AudioKitState.h"
#include "Platform/AudioKit/AudioKitTesting.h"

#include <cstring>

// Sounds: opening their data (by name through the file callbacks or from memory), banks and their
// members, and the file thread of non-blocking opens.
namespace audiokit
{
namespace
{
// A sample larger than this is refused rather than allocated (a damaged length cannot ask for more).
const uint64_t kMaxSampleBytes = 1ull << 30;

// Opens a reader over part of the sound's data, with offset counted from where that data begins.
// For a file the sound's own offset is added: a bank at byte 1000 with a member at 200 reads from
// 1200. A null return comes with the reason in result.
ByteSource* OpenWindow(Sound::Data& data, unsigned offset, unsigned length, Result* result)
{
    if (data.memory != nullptr)
    {
        ByteSource* source =
            OpenMemorySource(static_cast<const uint8_t*>(data.memory) + offset, length, false);
        *result = source != nullptr ? kOK : kErrMemory;
        return source;
    }
    return OpenFileSource(data.system->State(), data.files, data.name, data.offset + offset, length, result);
}

// Decodes everything into data.pcm, growing as frames arrive: the header's length is not trusted.
Result DecodeAll(Sound::Data& data, Decoder& decoder)
{
    // Room for a whole chunk is made before each read. Capacity starts at 16384 frames, which
    // holds four reads; the fifth would end at 20480, so it doubles to 32768. A read shorter than
    // a chunk marks the end.
    const unsigned chunk = 4096;
    uint64_t capacity = 0;
    uint64_t frames = 0;
    for (;;)
    {
        if (frames + chunk > capacity)
        {
            capacity = capacity == 0 ? chunk * 4 : capacity * 2;
            const uint64_t bytes = capacity * static_cast<uint64_t>(decoder.channels) * sizeof(float);
            // The limit applies to the doubled capacity, not to the frames in use. In stereo, at 8
            // bytes a frame, 134217728 frames are just allowed and the next doubling is refused.
            if (bytes > kMaxSampleBytes)
                return kErrMemory;
            void* grown = KitRealloc(data.pcm, static_cast<size_t>(bytes), kMemoryNormal);
            // The frames decoded so far stay in data.pcm, and FreeSoundData releases them.
            if (grown == nullptr)
                return kErrMemory;
            data.pcm = static_cast<float*>(grown);
        }
        const unsigned got = decoder.Read(data.pcm + frames * decoder.channels, chunk);
        frames += got;
        if (got < chunk)
            break;
    }
    data.lengthFrames = frames;
    return kOK;
}

// What a sound reports of its frames is what its decoder found.
void TakeDecodedFormat(Sound::Data& data, const Decoder& decoder)
{
    data.format = decoder.format;
    data.channels = decoder.channels;
    data.rate = decoder.rate;
    data.bits = decoder.bits;
    data.lengthFrames = decoder.lengthFrames;
}

// Takes over source: the early failures close it here, and after that OpenDecoder has it. A second
// reader, kept, stays with the sound for streams and compressed samples; a plain sample needs
// none, as its frames are decoded before the return.
Result OpenSingle(Sound::Data& data, ByteSource* source, SoundType hint)
{
    ByteSource* kept = nullptr;
    if (data.mode & kModeCreateCompressedSample)
    {
        // The encoded bytes move into memory; every channel decodes its own copy of the reader.
        void* bytes = KitAlloc(source->Size() == 0 ? 1 : source->Size(), kMemoryNormal);
        unsigned got = 0;
        // A short read counts as a bad file, because the sound must hold the whole of it once the
        // source is closed.
        if (bytes == nullptr || source->Seek(0) != kOK || source->Read(bytes, source->Size(), &got) != kOK ||
            got != source->Size())
        {
            KitFree(bytes, kMemoryNormal);
            CloseSource(source);
            return bytes == nullptr ? kErrMemory : kErrFileBad;
        }
        kept = OpenMemorySource(bytes, got, true);
        // The local buffer goes at once, so the reader made above must hold the bytes itself.
        KitFree(bytes, kMemoryNormal);
        CloseSource(source);
        if (kept == nullptr)
            return kErrMemory;
        source = kept->Clone();
        if (source == nullptr)
        {
            CloseSource(kept);
            return kErrMemory;
        }
    }
    else if (data.mode & kModeCreateStream)
    {
        // Cloned before the decoder gets source, so the sound keeps a reader that the decoder's
        // reading does not move.
        kept = source->Clone();
        if (kept == nullptr)
        {
            CloseSource(source);
            return kErrMemory;
        }
    }
    Decoder* decoder = nullptr;
    Result result = OpenDecoder(source, hint, data.system->State().sampleRate, &decoder);
    if (result != kOK)
    {
        CloseSource(kept);
        return result;
    }
    data.type = decoder->type;
    TakeDecodedFormat(data, *decoder);
    if (data.mode & kModeCreateStream)
    {
        data.encoded = kept;
        data.streamDecoder = decoder;
    }
    else if (data.mode & kModeCreateCompressedSample)
    {
        // The decoder was needed only for the format and length; playing starts from the kept
        // bytes.
        data.encoded = kept;
        CloseDecoder(decoder);
    }
    else
    {
        result = DecodeAll(data, *decoder);
        CloseDecoder(decoder);
    }
    // The loop end is the last frame itself, not the one after it: 1000 frames loop from 0 to 999.
    // An empty sound gets 0 and 0.
    data.loopStart = 0;
    data.loopEnd = data.lengthFrames > 0 ? static_cast<unsigned>(data.lengthFrames - 1) : 0;
    return result;
}

// Allocates the handle and its data as a pair, so no caller meets a sound with one half. The sound
// is not yet in the system's list.
Sound* NewSound(System* system, unsigned mode)
{
    Sound* sound = KitNew<Sound>(kMemoryNormal);
    if (sound == nullptr)
        return nullptr;
    sound->m_Data = KitNew<Sound::Data>(kMemoryNormal);
    if (sound->m_Data == nullptr)
    {
        KitDelete(sound, kMemoryNormal);
        return nullptr;
    }
    sound->m_Data->system = system;
    sound->m_Data->self = sound;
    sound->m_Data->mode = mode;
    return sound;
}

// Frees members first, then the data, then the handle. It neither waits for the file thread nor
// stops channels nor unlinks; the caller must have done so if any of that applies.
void FreeSoundData(Sound* sound)
{
    Sound::Data& data = *sound->m_Data;
    for (int i = 0; i < data.subsoundCount; ++i)
    {
        FreeSoundData(data.subsounds[i]);
    }
    KitFree(data.subsounds, kMemoryNormal);
    CloseDecoder(data.streamDecoder);
    CloseSource(data.encoded);
    KitFree(data.pcm, kMemoryNormal);
    KitFree(data.name, kMemoryNormal);
    // Freed after the decoder and source, which may still refer to these bytes. Only memoryCopy is
    // owned; members borrow the bank's bytes through memory, which is therefore not freed.
    KitFree(data.memoryCopy, kMemoryNormal);
    KitDelete(sound->m_Data, kMemoryNormal);
    KitDelete(sound, kMemoryNormal);
}

// A bank's members become subsounds, each opened as a file of the other types.
Result OpenBank(Sound::Data& data, ByteSource* source)
{
    BankMember* members =
        static_cast<BankMember*>(KitAlloc(sizeof(BankMember) * kBankMaxMembers, kMemoryNormal));
    if (members == nullptr)
    {
        CloseSource(source);
        return kErrMemory;
    }
    unsigned count = 0;
    Result result = ReadBankTable(*source, members, kBankMaxMembers, &count);
    // The table is all that is needed from this reader; each member gets a window of its own.
    CloseSource(source);
    if (result == kOK)
    {
        data.subsounds = static_cast<Sound**>(KitAlloc(sizeof(Sound*) * count, kMemoryNormal));
        result = data.subsounds != nullptr ? kOK : kErrMemory;
    }
    for (unsigned i = 0; result == kOK && i < count; ++i)
    {
        Sound* member = NewSound(data.system, data.mode);
        if (member == nullptr)
        {
            result = kErrMemory;
            break;
        }
        member->m_Data->parent = data.self;
        // Stored and counted before it is filled, so that after a failure further down
        // FreeSoundData finds exactly the members made so far.
        data.subsounds[data.subsoundCount++] = member;
        Sound::Data& memberData = *member->m_Data;
        // Members share the bank's bytes but get their own copy of the name, because each one
        // frees its name.
        memberData.memory = data.memory;
        memberData.offset = data.offset;
        memberData.files = data.files;
        if (data.name != nullptr)
        {
            const size_t length = std::strlen(data.name) + 1;
            memberData.name = static_cast<char*>(KitAlloc(length, kMemoryNormal));
            if (memberData.name == nullptr)
            {
                result = kErrMemory;
                break;
            }
            std::memcpy(memberData.name, data.name, length);
        }
        // On failure OpenWindow sets result, which ends the loop; one bad member thus fails the
        // whole bank.
        ByteSource* window = OpenWindow(data, members[i].offset, members[i].size, &result);
        if (window != nullptr)
            result = OpenSingle(memberData, window, kSoundTypeUnknown);
        // A member that is itself a bank is refused by the decoders (25).
    }
    KitFree(members, kMemoryNormal);
    return result;
}

// Every mode but a stream takes the frames at open; a stream asks for them while it plays.
Result OpenUser(Sound::Data& data)
{
    // Both forms use the same decoder over the caller's callbacks: a stream keeps it for playing,
    // while the others drain it here and close it.
    Decoder* decoder = nullptr;
    Result result = OpenUserDecoder(data.self, data.user, &decoder);
    if (result != kOK)
        return result;
    TakeDecodedFormat(data, *decoder);
    if (data.mode & kModeCreateStream)
        data.streamDecoder = decoder;
    else
    {
        result = DecodeAll(data, *decoder);
        CloseDecoder(decoder);
    }
    data.loopStart = 0;
    data.loopEnd = data.lengthFrames > 0 ? static_cast<unsigned>(data.lengthFrames - 1) : 0;
    return result;
}

Result OpenSoundData(Sound::Data& data)
{
    if (data.mode & kModeOpenUser)
        return OpenUser(data);
    Result result = kOK;
    ByteSource* source = OpenWindow(data, 0, data.length, &result);
    if (source == nullptr)
        return result;
    // A bank is what the hint asks for, or what the bytes say when there is no hint.
    uint8_t magic[4] = {};
    unsigned got = 0;
    const bool bankMagic =
        source->Read(magic, 4, &got) == kOK && got == 4 && std::memcmp(magic, "PLSB", 4) == 0;
    // An explicit hint wins over the bytes: data that starts with PLSB but is hinted as another
    // type goes to OpenSingle.
    if (data.hint == kSoundTypeSampleBank || (data.hint == kSoundTypeUnknown && bankMagic))
        return OpenBank(data, source);
    return OpenSingle(data, source, data.hint);
}

// Runs the same open as a blocking call. The data must stay alive until this thread is joined,
// which release sees to.
void* FileThread(void* argument)
{
    Sound::Data& data = *static_cast<Sound::Data*>(argument);
    data.openResult = OpenSoundData(data);
    // Members are marked before the bank, so whoever sees the bank ready finds its members ready
    // too.
    for (int i = 0; i < data.subsoundCount; ++i)
        data.subsounds[i]->m_Data->openState.store(data.openResult == kOK ? kOpenStateReady
                                                                          : kOpenStateError);
    // The release store comes last and publishes openResult and the loaded data; the acquire load
    // in ReadyForUse is its counterpart.
    data.openState.store(data.openResult == kOK ? kOpenStateReady : kOpenStateError,
                         std::memory_order_release);
    return nullptr;
}

// A thread may be joined only once, so the flag makes repeated calls harmless: getOpenState may
// have joined before release does.
void JoinFileThread(Sound::Data& data)
{
    if (!data.threadRunning)
        return;
    pthread_join(data.thread, nullptr);
    data.threadRunning = false;
}

// Sounds are made on the engine's loading thread too: the list changes under the graph lock.
void LinkSound(SystemState& state, Sound* sound)
{
    // New sounds go to the front, so nothing has to walk the list.
    Mutex::AutoLock lock(state.graphLock);
    sound->m_Data->nextInSystem = state.sounds;
    if (state.sounds != nullptr)
        state.sounds->m_Data->previousInSystem = sound;
    state.sounds = sound;
}

void UnlinkSound(SystemState& state, Sound* sound)
{
    Mutex::AutoLock lock(state.graphLock);
    Sound::Data& data = *sound->m_Data;
    if (data.previousInSystem != nullptr)
        data.previousInSystem->m_Data->nextInSystem = data.nextInSystem;
    else if (state.sounds == sound)
        state.sounds = data.nextInSystem;
    if (data.nextInSystem != nullptr)
        data.nextInSystem->m_Data->previousInSystem = data.previousInSystem;
}

void StopChannelsOf(System& system, Sound* sound)
{
    SystemState& state = system.State();
    for (int i = 0; i < state.channelPoolSize; ++i)
    {
        Channel::Data& channel = *state.channelPool[i].m_Data;
        if (!channel.inUse || channel.sound == nullptr)
            continue;
        // Channels playing a member stop as well, since releasing a bank frees its members with
        // it.
        if (channel.sound == sound || channel.sound->m_Data->parent == sound)
            EndChannel(&state.channelPool[i]);
    }
}
} // namespace

// The gate that the getters pass before reading loaded data. A failed background open answers with
// the error it met, so the caller learns the reason on any later call.
Result ReadyForUse(const Sound* sound)
{
    if (sound == nullptr || sound->m_Data == nullptr)
        return kErrInvalidHandle;
    const int state = sound->m_Data->openState.load(std::memory_order_acquire);
    if (state == kOpenStateLoading)
        return kErrNotReady;
    return state == kOpenStateError ? sound->m_Data->openResult : kOK;
}

// Takes the front sound each time until the list is empty. The lock is dropped before release,
// which takes it again to unlink. Members are not in the list, so release always removes the sound
// it is given and the loop ends.
void ReleaseAllSounds(System& system)
{
    SystemState& state = system.State();
    for (;;)
    {
        Sound* first = nullptr;
        {
            Mutex::AutoLock lock(state.graphLock);
            first = state.sounds;
        }
        if (first == nullptr)
            return;
        first->release();
    }
}

Result System::createStream(const char* nameOrData, unsigned mode, CreateSoundExInfo* info, Sound** sound)
{
    return createSound(nameOrData, mode | kModeCreateStream, info, sound);
}

// Checks the arguments, reduces the mode flags to one consistent choice, then builds the sound.
// The output pointer is cleared first, so a failure after that leaves null. With kModeNonBlocking,
// kOK only means that loading has begun; its outcome shows in getOpenState.
Result System::createSound(const char* nameOrData, unsigned mode, CreateSoundExInfo* info, Sound** sound)
{
    if (sound == nullptr)
        return kErrInvalidParam;
    *sound = nullptr;
    if (!m_State->initialised)
        return kErrNotReady;
    if (info != nullptr && info->cbsize != static_cast<int>(sizeof(CreateSoundExInfo)))
        return kErrInvalidParam;
    if (nameOrData == nullptr && !(mode & kModeOpenUser))
        return kErrInvalidParam;
    // Raw memory and user callbacks carry no size of their own, so the length must come from info.
    if ((mode & (kModeOpenMemory | kModeOpenUser)) && (info == nullptr || info->length == 0))
        return kErrInvalidParam;
    if (mode & kModeOpenUser)
        mode &= ~(kModeOpenMemory | kModeCreateCompressedSample);
    // Lets tests force a failure: a nonzero code is returned after the argument checks and before
    // anything is allocated.
    if (const Result failure = testing::TakeFailure(testing::kCallCreateSound))
        return failure;
    // One way of keeping the data: a stream, else a compressed sample, else a sample.
    if (mode & kModeCreateStream)
        mode &= ~(kModeCreateSample | kModeCreateCompressedSample);
    else if (mode & kModeCreateCompressedSample)
        mode &= ~kModeCreateSample;
    else
        mode |= kModeCreateSample;
    if (mode & kModeLoopNormal)
        mode &= ~kModeLoopOff;
    else
        mode |= kModeLoopOff;
    Sound* made = NewSound(this, mode);
    if (made == nullptr)
        return kErrMemory;
    Sound::Data& data = *made->m_Data;
    if (info != nullptr)
    {
        data.length = info->length;
        // The file offset does not apply to memory, where the data starts at the caller's pointer.
        data.offset = (mode & kModeOpenMemory) ? 0 : info->fileOffset;
        data.hint = info->suggestedSoundType;
        data.userData = info->userData;
        data.files = {info->userOpen, info->userClose, info->userRead, info->userSeek};
        if (mode & kModeOpenUser)
            data.user = *info;
    }
    if (mode & kModeOpenMemory)
    {
        // Copied: the caller's bytes need not outlive the call, also for streams and background opens.
        data.memoryCopy = KitAlloc(data.length, kMemoryNormal);
        if (data.memoryCopy == nullptr)
        {
            FreeSoundData(made);
            return kErrMemory;
        }
        std::memcpy(data.memoryCopy, nameOrData, data.length);
        data.memory = data.memoryCopy;
    }
    else if (!(mode & kModeOpenUser))
    {
        const size_t length = std::strlen(nameOrData) + 1;
        data.name = static_cast<char*>(KitAlloc(length, kMemoryNormal));
        if (data.name == nullptr)
        {
            FreeSoundData(made);
            return kErrMemory;
        }
        std::memcpy(data.name, nameOrData, length);
    }
    if (mode & kModeNonBlocking)
    {
        // Set before the thread starts; set afterwards, it could overwrite the ready state of a
        // quick open and leave the sound loading for good.
        data.openState.store(kOpenStateLoading);
        if (pthread_create(&data.thread, nullptr, &FileThread, &data) != 0)
        {
            // The thread never ran, so nothing else uses the sound and it can be freed here.
            FreeSoundData(made);
            return kErrInternal;
        }
        pthread_setname_np(data.thread, "AudioKitFile");
        data.threadRunning = true;
    }
    else
    {
        const Result result = OpenSoundData(data);
        if (result != kOK)
        {
            FreeSoundData(made);
            return result;
        }
    }
    // Linked only once nothing can fail any more, which is why the failure paths above free the
    // sound without unlinking it.
    LinkSound(*m_State, made);
    *sound = made;
    return kOK;
}

// The order matters: the thread must be done before its data goes, channels must stop reading, and
// the sound must leave the list before it is freed. A sound still loading makes this call wait for
// the open to end.
Result Sound::release()
{
    if (m_Data == nullptr)
        return kErrInvalidHandle;
    // A member belongs to its bank, so releasing it does nothing and still succeeds; it goes when
    // the bank does.
    if (m_Data->parent != nullptr)
        return kOK;
    System& system = *m_Data->system;
    JoinFileThread(*m_Data);
    StopChannelsOf(system, this);
    UnlinkSound(system.State(), this);
    FreeSoundData(this);
    return kOK;
}

// Works while loading, unlike the getters behind ReadyForUse. There is no progress in between: the
// percentage is 100 when ready and 0 otherwise, and starving is always false.
Result Sound::getOpenState(OpenState* state, unsigned* percentBuffered, bool* starving)
{
    if (m_Data == nullptr)
        return kErrInvalidHandle;
    const int open = m_Data->openState.load(std::memory_order_acquire);
    // The open has ended, so this join hardly waits. A member has no thread of its own, so its
    // bank's is joined.
    if (open != kOpenStateLoading)
        JoinFileThread(m_Data->parent != nullptr ? *m_Data->parent->m_Data : *m_Data);
    if (state != nullptr)
        *state = static_cast<OpenState>(open);
    if (percentBuffered != nullptr)
        *percentBuffered = open == kOpenStateReady ? 100u : 0u;
    if (starving != nullptr)
        *starving = false;
    return kOK;
}

Result Sound::getNumSubSounds(int* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    *count = 0;
    if (const Result ready = ReadyForUse(this))
        return ready;
    *count = m_Data->subsoundCount;
    return kOK;
}

// The bank keeps ownership of the member; the pointer is good until the bank is released.
Result Sound::getSubSound(int index, Sound** subsound)
{
    if (subsound == nullptr)
        return kErrInvalidParam;
    *subsound = nullptr;
    if (const Result ready = ReadyForUse(this))
        return ready;
    if (index < 0 || index >= m_Data->subsoundCount)
        return kErrInvalidParam;
    *subsound = m_Data->subsounds[index];
    return kOK;
}

// Milliseconds are rounded down: 44100 frames at 48000 Hz are 918.75 ms and give 918. A rate of
// zero gives 0 instead of a division by zero.
Result Sound::getLength(unsigned* length, TimeUnit unit)
{
    if (length == nullptr)
        return kErrInvalidParam;
    *length = 0;
    if (const Result ready = ReadyForUse(this))
        return ready;
    if (unit == kTimeUnitPCM)
        *length = static_cast<unsigned>(m_Data->lengthFrames);
    else if (unit == kTimeUnitMS)
        *length =
            m_Data->rate > 0
                ? static_cast<unsigned>(m_Data->lengthFrames * 1000 / static_cast<unsigned>(m_Data->rate))
                : 0;
    else
        return kErrInvalidParam;
    return kOK;
}

// Only the frequency comes from the data; full volume, centre pan and priority 128 are the same
// for every sound.
Result Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    if (const Result ready = ReadyForUse(this))
        return ready;
    if (frequency != nullptr)
        *frequency = static_cast<float>(m_Data->rate);
    if (volume != nullptr)
        *volume = 1.0f;
    if (pan != nullptr)
        *pan = 0.0f;
    if (priority != nullptr)
        *priority = 128;
    return kOK;
}

Result Sound::getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits)
{
    if (const Result ready = ReadyForUse(this))
        return ready;
    // Having members is what makes a sound a bank here. The other values come from the bank's own
    // record, which OpenBank does not fill, so ask a member for real ones.
    if (type != nullptr)
        *type = m_Data->subsoundCount > 0 ? kSoundTypeSampleBank : m_Data->type;
    if (format != nullptr)
        *format = m_Data->format;
    if (channels != nullptr)
        *channels = m_Data->channels;
    if (bits != nullptr)
        *bits = m_Data->bits;
    return kOK;
}

// Gives the flags as createSound settled them, not as passed: a mode of 0 comes back as
// kModeCreateSample with kModeLoopOff. It answers while loading too.
Result Sound::getMode(unsigned* mode)
{
    if (mode == nullptr || m_Data == nullptr)
        return kErrInvalidParam;
    *mode = m_Data->mode;
    return kOK;
}

Result Sound::setLoopPoints(unsigned start, TimeUnit startUnit, unsigned end, TimeUnit endUnit)
{
    if (const Result ready = ReadyForUse(this))
        return ready;
    // Positions are PCM frames only, and the end must lie after the start, so a loop of a single
    // frame is refused.
    if (startUnit != kTimeUnitPCM || endUnit != kTimeUnitPCM || start >= end)
        return kErrInvalidParam;
    m_Data->loopStart = start;
    m_Data->loopEnd = end;
    // A bank's loop points are its members'.
    for (int i = 0; i < m_Data->subsoundCount; ++i)
        m_Data->subsounds[i]->setLoopPoints(start, startUnit, end, endUnit);
    return kOK;
}

// The units are ignored: the answer is in PCM frames, the one unit that setLoopPoints accepts.
Result Sound::getLoopPoints(unsigned* start, TimeUnit, unsigned* end, TimeUnit)
{
    if (const Result ready = ReadyForUse(this))
        return ready;
    if (start != nullptr)
        *start = m_Data->loopStart;
    if (end != nullptr)
        *end = m_Data->loopEnd;
    return kOK;
}

// Needs no loaded data, so it works during a background open. The pointer is only stored and stays
// the caller's to free.
Result Sound::setUserData(void* userData)
{
    if (m_Data == nullptr)
        return kErrInvalidHandle;
    m_Data->userData = userData;
    return kOK;
}

Result Sound::getUserData(void** userData)
{
    if (m_Data == nullptr || userData == nullptr)
        return kErrInvalidParam;
    *userData = m_Data->userData;
    return kOK;
}
} // namespace audiokit
