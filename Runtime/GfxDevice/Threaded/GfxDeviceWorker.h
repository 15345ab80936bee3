#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/GfxDevice/ComputeTypes.h"
#include "Runtime/GfxDevice/GeometryJobs/GeometryJobTypes.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"

#include <atomic>
#include <cstdint>

class AtomicQueue;
class GfxDevice;
class Thread;
class ThreadedDisplayList;
class ThreadedStreamBuffer;

// A request to make a GPU program on the render thread, from any thread; the requester waits on done
// and then frees the request.
struct GfxGpuProgramRequest
{
    ShaderGpuProgramType programType = 0;
    core::string source;
    CreateGpuProgramOutput* output = nullptr;
    GpuProgram** result = nullptr;
    Semaphore done;
};

// The render-thread half of the threaded device: reads the command stream and performs each command on
// the real device, and gives the main thread what it waits on (the done signal of synchronous commands,
// the present signal, CPU fences, device ownership, a copy of the frame statistics). Without a render
// thread the same worker replays display lists on the calling thread.
class GfxDeviceWorker
{
public:
    static constexpr const char* kThreadName = "PlimoGfxDeviceWorker";
    static constexpr size_t kThreadTempBlockSize = 0x40000;
    static constexpr int kCommandsPerReadRelease = 128;
    static constexpr int kMaxComputeEntries = 16;

    GfxDeviceWorker(int maxDisplayListDepth, ThreadedStreamBuffer* mainStream);
    // Joins the render thread, then destroys the real device on the calling thread.
    virtual ~GfxDeviceWorker();

    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Gives the worker the real device, which it destroys with itself (a null device detaches the one it
    // had: the caller keeps it). Threaded, hands the device's context over and starts the render thread.
    void Startup(GfxDevice* device, bool threaded);

    virtual void ReportUnhandledCommand(uint32_t lastCommand, uint32_t command, ThreadedStreamBuffer& stream);
    virtual int GetThreadProcessor() { return -1; }
    virtual int GetThreadPriority() { return 2; }
    // The command loop; returns after kGfxCmd_Quit.
    virtual void Run();
    // Without a render thread: runs what the main stream holds, on the calling thread.
    void RunPending();

    // Decodes one command from the stream and performs it.
    void ExecuteCommand(ThreadedStreamBuffer& stream);
    // Replays recorded commands on the calling thread, up to the kGfxCmd_DisplayListEnd that closes them.
    void PlayDisplayList(const void* data, int size);
    // The same for a list of the client: the level holds one reference, dropped at the list's end.
    void PlayDisplayList(ThreadedDisplayList& list);

    // Any thread: queues a program for the next kGfxCmd_CreateGpuProgram.
    void EnqueueGpuProgramRequest(GfxGpuProgramRequest* request);

    // What the main thread waits on.
    void WaitForSignal() { m_DoneSemaphore.WaitForSignal(); }
    void WaitForPresent() { m_PresentSemaphore.WaitForSignal(); }
    // The fence after a given one: fences count up and skip 0, which means "no fence".
    static uint32_t NextCPUFence(uint32_t fence) { return fence + 1 != 0 ? fence + 1 : 1; }
    // Waits until fence is reached (signed difference, so the counter may wrap).
    void WaitOnCPUFence(uint32_t fence);
    uint32_t GetFenceCounter() const { return m_FenceCounter.load(std::memory_order_acquire); }
    // Only while no fence is in flight.
    void SetFenceCounter(uint32_t fence) { m_FenceCounter.store(fence, std::memory_order_release); }
    uint32_t GetLastPresentedCount() const { return m_LastPresentedCount.load(std::memory_order_acquire); }
    // The statistics as of the last kGfxCmd_SynchronizeStats, copied under the statistics mutex.
    void GetLastFrameStats(GfxDeviceStats& out);

    GfxDevice* GetDevice() const { return m_Device; }
    Thread* GetThread() const { return m_Thread; }
    bool OwnsDevice() const { return m_OwnsDevice.load(std::memory_order_acquire); }
    uint32_t GetLastCommand() const { return m_LastCommand; }
    int GetDisplayListDepth() const { return m_ListDepth; }

private:
    static void* ThreadEntry(void* userData);

    // One per group of commands; each returns false for an id it does not handle.
    bool ExecuteStateCommand(uint32_t id, GfxCommandReader& in);
    bool ExecuteFrameCommand(uint32_t id, GfxCommandReader& in);
    bool ExecuteResourceCommand(uint32_t id, GfxCommandReader& in);
    bool ExecuteTextureCommand(uint32_t id, GfxCommandReader& in);
    bool ExecuteBufferCommand(uint32_t id, GfxCommandReader& in);
    bool ExecuteComputeCommand(uint32_t id, GfxCommandReader& in);
    bool ExecutePlatformCommand(uint32_t id, GfxCommandReader& in);
    bool ExecuteDynamicVBOCommand(uint32_t id, GfxCommandReader& in);
    // The state commands that read records or payloads.
    [[gnu::noinline]] bool ExecuteStateRecordCommand(uint32_t id, GfxCommandReader& in);
    [[gnu::noinline]] bool ExecuteFirstOfId(uint32_t id, GfxCommandReader& in);

    void InsertCPUFence(GfxCommandReader& in);
    // Makes a list the stream commands come from, one level deeper; false at the nesting limit.
    bool EnterDisplayList(const void* data, int size, ThreadedDisplayList* list);
    void LeaveDisplayList();
    // Runs the commands of the level just entered, up to its end command, on the calling thread.
    void RunDisplayListLevel(int level, int size);
    // A draw's stream entries with each handle replaced by its real buffer, into m_DrawStreams.
    void ReadDrawStreams(GfxCommandReader& in, int32_t count);
    void ReadComputeResources(GfxCommandReader& in);
    void DrainGpuProgramRequests();
    void ReleaseTemporaryBytes();
    // Reports a compute command whose entry count the worker cannot hold.
    bool RefuseComputeCount(uint32_t id, int32_t count);

    // A chunk of the main thread's dynamic VBO and the real device's chunk its bytes went into.
    struct DynamicChunk
    {
        uint32_t id;
        uint32_t stamp;
        DynamicVBOChunkHandle real;
    };
    DynamicChunk* FindDynamicChunk(const DynamicVBOChunkHandle& chunk);
    // Remembers the real chunk behind a main-thread chunk, forgetting those of earlier frames.
    void RememberDynamicChunk(const DynamicVBOChunkHandle& chunk, const DynamicVBOChunkHandle& real);

    dynamic_array<uint8_t> m_TemporaryBytes;
    // The chunks released in the main thread's current frame.
    dynamic_array<DynamicChunk> m_DynamicChunks;
    // Rebuilt per command without new allocations once grown: draw streams and a compute kernel's bindings.
    dynamic_array<VertexStreamSource> m_DrawStreams;
    dynamic_array<GeometryJobInstruction> m_GeometryJobs;
    ComputeShaderKernel m_ComputeKernel;
    Semaphore m_PresentSemaphore;
    Semaphore m_FenceSemaphore;
    Semaphore m_DoneSemaphore;
    Mutex m_StatsMutex;
    GfxDeviceStats m_StatsCopy;
    uint32_t m_LastCommand = 0;
    // The family of commands each id belongs to, learnt from its first command.
    using CommandFamily = bool (GfxDeviceWorker::*)(uint32_t, GfxCommandReader&);
    static constexpr uint8_t kFamilyCount = 8;
    static const CommandFamily kFamilies[kFamilyCount];
    static constexpr uint8_t kUnknownFamily = 0xff;
    uint8_t m_CommandFamilies[kGfxCmdLast - kGfxCmdFirst + 1];
    GfxDevice* m_Device = nullptr;
    Thread* m_Thread = nullptr;
    ThreadedStreamBuffer* m_CurrentStream;
    ThreadedStreamBuffer* m_MainStream;
    ThreadedStreamBuffer** m_ListReaders = nullptr;
    ThreadedDisplayList** m_Lists = nullptr;
    int m_ListDepth = 0;
    int m_MaxListDepth;
    std::atomic<uint32_t> m_FenceCounter{0};
    std::atomic<uint32_t> m_LastPresentedCount{0};
    std::atomic<bool> m_OwnsDevice{true};
    bool m_Quit = false;
    AtomicQueue* m_RequestQueue;
};
