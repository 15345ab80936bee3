/*
 * Keeps the list of output drivers and supplies two sinks of its own, one that writes a WAV file
 * and one that collects frames in memory. A sink is a set of function pointers plus a context,
 * called in the order open, write for each block, close. Separately, QueueDeviceSound fills a
 * queue of foreign stereo sound, and WithDeviceSound resamples it into a copy of the mixed block.
 * The driver list and the sound queue have a lock each, so neither waits for the other.
 */
#include "Platform/AudioKit/AudioKitOutputs.h"
#include "Platform/AudioKit/AudioKitMemory.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace audiokit
{
namespace
{
const int kMaxDrivers = 8;

struct DriverSlot
{
    bool used;
    int id;
    DriverRecord record;
};
// Guards the slots, the id counter and the used flags of s_WavFiles. It is not recursive, so code
// holding it must not call the public driver functions.
std::mutex s_DriverLock;
DriverSlot s_Drivers[kMaxDrivers];
int s_NextDriverId = 1;
// Counts every change of the list, for systems that tell their owner.
std::atomic<unsigned> s_DriverListGeneration{0};

// The WAV file driver: 32-bit float samples, sizes patched in when the output closes.
struct WavFile
{
    bool used;
    char path[PATH_MAX];
    FILE* file;
    uint64_t frames;
    int channels;
    int rate;
};

// Stores the low 16 bits with the low byte first, as WAV wants on whatever machine runs this:
// 0x1234 becomes 34 12.
void PutU16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(uint8_t* at, uint32_t value)
{
    PutU16(at, value & 0xFFFFu);
    PutU16(at + 2, value >> 16);
}

const size_t kWavHeaderSize = 44;

// Runs twice per file: WavOpen writes it with zero frames to reserve the 44 bytes, and WavClose
// writes it again once the frame count is known.
void FillWavHeader(uint8_t (&header)[kWavHeaderSize], const WavFile& wav)
{
    // Counted in 64 bits and then capped, because the header's size fields hold 32. Stereo at
    // 48000 Hz makes 384000 bytes a second, so the cap is reached after about 3.1 hours; the 36
    // taken off keeps the RIFF size below from wrapping.
    const uint64_t dataBytes64 = wav.frames * static_cast<uint64_t>(wav.channels) * 4u;
    const uint32_t dataBytes =
        dataBytes64 > 0xFFFFFFFFu - 36u ? 0xFFFFFFFFu - 36u : static_cast<uint32_t>(dataBytes64);
    std::memcpy(header, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 header bytes plus the samples.
    PutU32(header + 4, 36u + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutU32(header + 16, 16);
    PutU16(header + 20, 3); // IEEE float
    PutU16(header + 22, static_cast<uint32_t>(wav.channels));
    PutU32(header + 24, static_cast<uint32_t>(wav.rate));
    PutU32(header + 28, static_cast<uint32_t>(wav.rate * wav.channels * 4));
    PutU16(header + 32, static_cast<uint32_t>(wav.channels * 4));
    PutU16(header + 34, 32);
    std::memcpy(header + 36, "data", 4);
    PutU32(header + 40, dataBytes);
}

// Records live here, not on the heap: a driver may be registered before the engine's memory is.
WavFile s_WavFiles[kMaxDrivers];

// A record serves one open at a time: a second open is refused while the file is still there. When
// the header cannot be written the file is closed and the pointer cleared, so a later open can try
// again.
bool WavOpen(void* context, int sampleRate, int channels)
{
    WavFile& wav = *static_cast<WavFile*>(context);
    if (wav.file != nullptr)
        return false;
    wav.file = std::fopen(wav.path, "wb");
    if (wav.file == nullptr)
        return false;
    wav.frames = 0;
    wav.channels = channels;
    wav.rate = sampleRate;
    uint8_t header[kWavHeaderSize];
    FillWavHeader(header, wav);
    if (std::fwrite(header, 1, sizeof(header), wav.file) != sizeof(header))
    {
        std::fclose(wav.file);
        wav.file = nullptr;
        return false;
    }
    return true;
}

// The device's other sound: stereo frames at their own rate, and where the next block takes up.
struct DeviceSound
{
    std::mutex lock;
    std::deque<float> left, right;
    double rate = 0;
    double phase = 0;
    std::vector<float> block;
};

// Made on first use and never deleted, so no static destructor can take it from a thread that is
// still mixing at exit.
DeviceSound& TheDeviceSound()
{
    static DeviceSound* sound = new DeviceSound;
    return *sound;
}

} // namespace

// Resamples by linear interpolation: phase is the position between the first two queued frames,
// and step is how many queued frames pass per device frame. A 24000 Hz queue on a 48000 Hz device
// has step 0.5, so phase runs 0, 0.5, then reaches 1.0, which drops a frame and returns it to 0.
// Phase stays in the shared record, so the next block continues where this one ended.
const float* WithDeviceSound(const float* samples, unsigned frames, int channels, int deviceRate)
{
    DeviceSound& sound = TheDeviceSound();
    std::lock_guard<std::mutex> lock(sound.lock);
    // Interpolation needs two frames, so a last single frame waits in the queue until more arrive.
    if (sound.left.size() < 2 || deviceRate <= 0 || channels <= 0)
        return samples;
    sound.block.assign(samples, samples + static_cast<size_t>(frames) * static_cast<size_t>(channels));
    const double step = sound.rate / deviceRate;
    for (unsigned f = 0; f < frames && sound.left.size() >= 2; ++f)
    {
        const float t = static_cast<float>(sound.phase);
        const float l = sound.left[0] + (sound.left[1] - sound.left[0]) * t;
        const float r = sound.right[0] + (sound.right[1] - sound.right[0]) * t;
        float* out = &sound.block[static_cast<size_t>(f) * static_cast<size_t>(channels)];
        out[0] += l;
        // The left sound goes to channel 0 and the right to channel 1. A mono block gets the left
        // side alone, and channels past the second stay as mixed.
        if (channels > 1)
            out[1] += r;
        sound.phase += step;
        // A loop, since a step above 1 can pass several queued frames at once: 96000 Hz into 48000
        // Hz drops two each time.
        while (sound.phase >= 1.0 && !sound.left.empty())
        {
            sound.left.pop_front();
            sound.right.pop_front();
            sound.phase -= 1.0;
        }
    }
    return sound.block.data();
}

namespace
{
void WavWrite(void* context, const float* samples, unsigned frames, int channels)
{
    WavFile& wav = *static_cast<WavFile*>(context);
    if (wav.file == nullptr)
        return;
    const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(channels);
    // Little-endian floats, as the machine holds them.
    if (std::fwrite(samples, sizeof(float), count, wav.file) == count)
        wav.frames += frames;
}

// Rewrites the header at the start of the file with the final sizes. False means that the header
// or the last buffered samples did not reach the file.
bool WavClose(void* context)
{
    WavFile& wav = *static_cast<WavFile*>(context);
    if (wav.file == nullptr)
        return false;
    uint8_t header[kWavHeaderSize];
    FillWavHeader(header, wav);
    bool written = std::fseek(wav.file, 0, SEEK_SET) == 0 &&
                   std::fwrite(header, 1, sizeof(header), wav.file) == sizeof(header);
    // fclose stands first in the condition so that it runs even when the header failed; it also
    // flushes, so its own failure counts.
    written = std::fclose(wav.file) == 0 && written;
    wav.file = nullptr;
    return written;
}
} // namespace

// Takes the first free slot. Ids count upwards and are not handed out again when a slot is reused,
// so an old id cannot remove a newer driver. The name is cut at its last byte in case the caller
// left it unterminated.
int RegisterOutputDriver(const DriverRecord& driver)
{
    std::lock_guard<std::mutex> lock(s_DriverLock);
    for (DriverSlot& slot : s_Drivers)
    {
        if (slot.used)
            continue;
        slot.used = true;
        slot.id = s_NextDriverId++;
        slot.record = driver;
        slot.record.name[sizeof(slot.record.name) - 1] = '\0';
        s_DriverListGeneration.fetch_add(1, std::memory_order_relaxed);
        return slot.id;
    }
    return -1;
}

// An unknown id changes nothing. Freeing a slot keeps its record readable, which the check for the
// WAV driver below relies on.
void UnregisterOutputDriver(int id)
{
    std::lock_guard<std::mutex> lock(s_DriverLock);
    for (DriverSlot& slot : s_Drivers)
    {
        if (!slot.used || slot.id != id)
            continue;
        slot.used = false;
        s_DriverListGeneration.fetch_add(1, std::memory_order_relaxed);
        // The WAV driver's file record is the kit's own.
        if (slot.record.sink.open == &WavOpen)
            static_cast<WavFile*>(slot.record.sink.context)->used = false;
    }
}

// Collects the ids first and lets go of the lock, because UnregisterOutputDriver takes it again. A
// driver registered between the two steps stays.
void UnregisterAllOutputDrivers()
{
    int ids[kMaxDrivers];
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(s_DriverLock);
        for (const DriverSlot& slot : s_Drivers)
            if (slot.used)
                ids[count++] = slot.id;
    }
    for (int i = 0; i < count; ++i)
        UnregisterOutputDriver(ids[i]);
}

unsigned GetOutputDriverListGeneration()
{
    return s_DriverListGeneration.load(std::memory_order_relaxed);
}

int GetOutputDriverCount()
{
    std::lock_guard<std::mutex> lock(s_DriverLock);
    int count = 0;
    for (const DriverSlot& slot : s_Drivers)
        count += slot.used ? 1 : 0;
    return count;
}

// The index counts used slots only: with slots 0 and 2 taken, index 1 is slot 2. The record is
// copied out under the lock, so the caller's copy outlasts an unregister.
bool GetOutputDriver(int index, DriverRecord& driver)
{
    std::lock_guard<std::mutex> lock(s_DriverLock);
    for (const DriverSlot& slot : s_Drivers)
    {
        if (!slot.used)
            continue;
        if (index-- == 0)
        {
            driver = slot.record;
            return true;
        }
    }
    return false;
}

bool RegisterWavFileDriver(const char* path, int speakerMode)
{
    if (path == nullptr || std::strlen(path) >= PATH_MAX)
        return false;
    WavFile* wav = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_DriverLock);
        for (WavFile& file : s_WavFiles)
            if (!file.used)
            {
                wav = &file;
                break;
            }
        if (wav == nullptr)
            return false;
        // Claimed while the lock is held, so two callers cannot pick the same record. The lock
        // ends before RegisterOutputDriver, which takes it itself; if the list is full, the claim
        // is given back.
        std::memset(wav, 0, sizeof(*wav));
        wav->used = true;
    }
    std::snprintf(wav->path, sizeof(wav->path), "%s", path);
    DriverRecord record = {};
    std::snprintf(record.name, sizeof(record.name), "WAV file");
    record.guid = Guid{{0x57415646u, 0x494c4500u, 0u, 1u}};
    record.speakerMode = speakerMode;
    record.sink = OutputSink{&WavOpen, &WavWrite, &WavClose, wav};
    if (RegisterOutputDriver(record) < 0)
    {
        std::lock_guard<std::mutex> lock(s_DriverLock);
        wav->used = false;
        return false;
    }
    return true;
}

// A mono source fills both sides from plane 0, and planes after the second are ignored. A new rate
// empties the queue, since one rate and phase apply to everything in it.
void QueueDeviceSound(const float* const* planes, long frames, unsigned channels, double sampleRate)
{
    if (planes == nullptr || frames <= 0 || channels == 0 || sampleRate <= 0)
        return;
    DeviceSound& sound = TheDeviceSound();
    std::lock_guard<std::mutex> lock(sound.lock);
    if (sound.rate != sampleRate)
    {
        sound.left.clear();
        sound.right.clear();
        sound.phase = 0;
        sound.rate = sampleRate;
    }
    // Two seconds of frames: 96000 at 48000 Hz. A full queue drops the newest frames and keeps the
    // old.
    const size_t room = static_cast<size_t>(2 * sampleRate);
    for (long f = 0; f < frames && sound.left.size() < room; ++f)
    {
        sound.left.push_back(planes[0][f]);
        sound.right.push_back(planes[channels > 1 ? 1 : 0][f]);
    }
}

void ClearDeviceSound()
{
    DeviceSound& sound = TheDeviceSound();
    std::lock_guard<std::mutex> lock(sound.lock);
    sound.left.clear();
    sound.right.clear();
    sound.phase = 0;
}

MemorySink::~MemorySink()
{
    KitFree(m_Samples, kMemoryMixBuffer);
}

// The sink points back at this object, which must therefore outlive the driver registered with it.
OutputSink MemorySink::Sink()
{
    return OutputSink{&MemorySink::Open, &MemorySink::Write, &MemorySink::Close, this};
}

void MemorySink::Clear()
{
    m_Frames = 0;
}

bool MemorySink::Open(void* context, int sampleRate, int channels)
{
    MemorySink& sink = *static_cast<MemorySink*>(context);
    sink.m_Rate = sampleRate;
    sink.m_Channels = channels;
    sink.m_Frames = 0;
    sink.m_Open = true;
    ++sink.m_OpenCount;
    return true;
}

void MemorySink::Write(void* context, const float* samples, unsigned frames, int channels)
{
    MemorySink& sink = *static_cast<MemorySink*>(context);
    // Capacity counts floats, not frames, and grows to twice the need. For stereo blocks of 512
    // frames the first asks for 1024 and gets 2048, the second fits, and the third needs 3072 and
    // gets 6144.
    const size_t needed = (sink.m_Frames + frames) * static_cast<size_t>(channels);
    if (needed > sink.m_Capacity)
    {
        const size_t capacity = needed * 2;
        void* grown = KitRealloc(sink.m_Samples, capacity * sizeof(float), kMemoryMixBuffer);
        // Without memory this block is dropped; the pointer and the frames kept so far are left as
        // they were.
        if (grown == nullptr)
            return;
        sink.m_Samples = static_cast<float*>(grown);
        sink.m_Capacity = capacity;
    }
    std::memcpy(sink.m_Samples + sink.m_Frames * static_cast<size_t>(channels), samples,
                sizeof(float) * frames * static_cast<size_t>(channels));
    sink.m_Frames += frames;
}

bool MemorySink::Close(void* context)
{
    static_cast<MemorySink*>(context)->m_Open = false;
    return true;
}
} // namespace audiokit
