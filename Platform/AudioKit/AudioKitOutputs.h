#pragma once

#include "Platform/AudioKit/AudioKit.h"

#include <cstddef>

// The output drivers the platform offers the kit. None is registered by default, so a system starts on
// the no-sound output, whose mixer thread keeps real time. A registered driver is a non-real-time sink
// (the first System::update after init starts it, every later one mixes exactly one block into it), or a
// real-time one, which a sound device drains at its own pace: the kit's mixer thread mixes a block
// whenever the sink has room for one.
namespace audiokit
{
struct OutputSink
{
    // Called by init with the mixing format; false refuses the output (init answers 60).
    bool (*open)(void* context, int sampleRate, int channels);
    void (*write)(void* context, const float* samples, unsigned frames, int channels);
    // Called by close; false when what was written could not be kept.
    bool (*close)(void* context);
    void* context;
    // Set for a real-time sink: whether it has room for a block of that many frames now (mixer thread).
    bool (*hasRoom)(void* context, unsigned frames) = nullptr;
};

struct DriverRecord
{
    char name[64];
    Guid guid;
    int speakerMode;
    unsigned caps;
    OutputSink sink;
};

// Drivers come and go; a system sees the list as it stands when it asks. Returns the driver's id, or -1
// when the list is full.
int RegisterOutputDriver(const DriverRecord& driver);
void UnregisterOutputDriver(int id);
void UnregisterAllOutputDrivers();
int GetOutputDriverCount();
// Changes whenever a driver comes or goes; a running system's update then calls its system callback
// with type 0.
unsigned GetOutputDriverListGeneration();
bool GetOutputDriver(int index, DriverRecord& driver);

// A driver that writes what is mixed to a WAV file of 32-bit float samples, finished when the system
// closes. False when the path does not fit or the list is full.
bool RegisterWavFileDriver(const char* path, int speakerMode = 2);

// Sound that reaches the output device besides the kit's mix (a media player's own output), one plane
// per channel at its own rate: queued (at most two seconds; the excess is dropped) and added, brought to
// the device's rate, into the blocks every output driver takes. Any thread.
void QueueDeviceSound(const float* const* planes, long frames, unsigned channels, double sampleRate);
// The block with the queued sound added, brought to the device's rate (a copy the next call reuses), or the
// block itself when nothing is queued. The mixer hands every output its block through here, so the queued
// sound reaches the sound device as it reaches the WAV file.
const float* WithDeviceSound(const float* samples, unsigned frames, int channels, int deviceRate);
// Drops what is queued (a test that queued sound without a driver to take it).
void ClearDeviceSound();

// Keeps every mixed frame in memory, for tests of the graph.
class MemorySink
{
public:
    MemorySink() = default;
    ~MemorySink();
    MemorySink(const MemorySink&) = delete;
    MemorySink& operator=(const MemorySink&) = delete;

    OutputSink Sink();
    void Clear();

    const float* Samples() const { return m_Samples; }
    size_t FrameCount() const { return m_Frames; }
    int Channels() const { return m_Channels; }
    int SampleRate() const { return m_Rate; }
    bool IsOpen() const { return m_Open; }
    int OpenCount() const { return m_OpenCount; }

private:
    static bool Open(void* context, int sampleRate, int channels);
    static void Write(void* context, const float* samples, unsigned frames, int channels);
    static bool Close(void* context);

    float* m_Samples = nullptr;
    size_t m_Frames = 0;
    size_t m_Capacity = 0;
    int m_Channels = 0;
    int m_Rate = 0;
    bool m_Open = false;
    int m_OpenCount = 0;
};
} // namespace audiokit
