#pragma once

// The device of the Metal-shaped layer: what the hardware answers comes from per-test settings, and its
// GPU clock either runs on a handler thread of its own or advances when a test says so.

#include "Platform/Metal/MetalCommands.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mtl
{
enum GpuClock : uint32_t
{
    // Committed command buffers complete in order on the device's handler thread.
    kGpuClockHandlerThread = 0,
    // Committed command buffers wait until CompleteCommandBuffers is called (or they are waited for).
    kGpuClockManual = 1,
};

struct DeviceSettings
{
    std::string name = "Plimo Stand-in GPU";
    // Bit n: feature set n is supported.
    uint64_t featureSets = ~0ull;
    // Whether the device answers supportsTextureSampleCount:, and the counts it supports (bit n = n).
    bool respondsToSampleCountQuery = true;
    uint64_t sampleCounts = (1ull << 1) | (1ull << 2) | (1ull << 4);
    size_t maxTotalThreadsPerThreadgroup = 512;
    GpuClock clock = kGpuClockHandlerThread;
    // Library compilation fails with this description and reason; with compileWarning it still gives a
    // library but reports the error as a warning.
    bool failCompilation = false;
    bool compileWarning = false;
    std::string compileErrorDescription = "Compilation failed";
    std::string compileErrorReason;
    // Buffers and textures larger than this are not made (null comes back).
    size_t maxAllocationSize = size_t(1) << 32;
    // Told of every draw, on the encoding thread, with what the encoder has bound (a frame capture).
    std::function<void(const DrawSnapshot&)> drawObserver;
};

class Device : public Object
{
public:
    explicit Device(const DeviceSettings& settings);
    ~Device() override;

    // Owned by the device.
    String* name() const { return m_Name; }
    bool supportsFeatureSet(uint32_t featureSet) const;
    bool supportsTextureSampleCount(size_t count) const;
    bool respondsToSelector(const char* selector) const;
    size_t maxTotalThreadsPerThreadgroup() const { return m_Settings.maxTotalThreadsPerThreadgroup; }

    // New (+1) objects; null when the device cannot make them.
    Buffer* newBufferWithLength(size_t length, uint32_t options);
    Buffer* newBufferWithBytes(const void* bytes, size_t length, uint32_t options);
    Texture* newTextureWithDescriptor(const TextureDescriptor* descriptor);
    SamplerState* newSamplerStateWithDescriptor(const SamplerDescriptor* descriptor);
    CommandQueue* newCommandQueue();
    // The error, when there is one, is autoreleased.
    Library* newLibraryWithSource(const String* source, const CompileOptions* options, Error** error);
    RenderPipelineState* newRenderPipelineStateWithDescriptor(const RenderPipelineDescriptor* descriptor,
                                                              Error** error);
    ComputePipelineState* newComputePipelineStateWithFunction(Function* function, Error** error);
    // The descriptor form; no reflection is produced (reflection must be null).
    ComputePipelineState* newComputePipelineStateWithDescriptor(const ComputePipelineDescriptor* descriptor,
                                                                uint32_t options, void* reflection, Error** error);
    DepthStencilState* newDepthStencilStateWithDescriptor(const DepthStencilDescriptor* descriptor);

    DeviceSettings& settings() { return m_Settings; }

    // The GPU clock. With the manual clock, completes up to count committed buffers in commit order on the
    // calling thread (their handlers run there) and returns how many.
    size_t CompleteCommandBuffers(size_t count);
    size_t PendingCommandBufferCount() const;
    // Blocks until the buffer has completed; completes it first with the manual clock.
    void WaitForCompletion(CommandBuffer* buffer);
    void Commit(CommandBuffer* buffer);
    uint64_t CommittedCount() const { return m_Committed.load(std::memory_order_acquire); }
    uint64_t CompletedCount() const { return m_Completed.load(std::memory_order_acquire); }

    // Every encoder call, in order, as text.
    void AppendLog(const std::string& line);
    std::vector<std::string> CommandLog() const;
    void ClearCommandLog();

    const char* kindName() const override { return "Device"; }

private:
    void HandlerThread();
    bool CompleteFront(std::unique_lock<std::mutex>& lock);

    DeviceSettings m_Settings;
    String* m_Name;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Done;
    std::deque<CommandBuffer*> m_Pending;
    bool m_Completing = false;
    bool m_Quit = false;
    std::thread m_Handler;
    std::atomic<uint64_t> m_Committed{0};
    std::atomic<uint64_t> m_Completed{0};
    mutable std::mutex m_LogMutex;
    std::vector<std::string> m_Log;
};

// The platform's device (+1), made with the system settings; null when they say there is none.
Device* CreateSystemDefaultDevice();
// Settings for the system device; null: the system has no Metal device. A copy is kept.
void SetSystemDeviceSettings(const DeviceSettings* settings);
} // namespace mtl
