/*
 * Replays a stream of graphics commands on the real device, either in a loop on its own render
 * thread or in bursts through RunPending(). Each command's id is read first and handed to one of
 * eight handler families, and the family that answered is remembered for that id. Display lists
 * are nested streams: entering one points m_CurrentStream at the reader for that level, and
 * leaving it returns to the level below or to the main stream. Results reach other threads through
 * semaphores, atomics and a stats copy under a mutex.
 */
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

#include "Platform/Metal/MetalObject.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/AtomicQueue.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandPayloads.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/Threaded/ThreadedResources.h"

#include <cstring>

namespace
{
// The platform's pool for objects the commands create. Pushing and popping one around every command
// took a third of the replay of small commands: a pool holds a batch of commands, up to a frame's end.
struct PlatformAutoreleasePool
{
    PlatformAutoreleasePool() { mtl::AutoreleasePoolPush(); }
    ~PlatformAutoreleasePool() { mtl::AutoreleasePoolPop(); }
    // Ends the current batch and opens the next. The push after the pop keeps exactly one pool
    // open, so the destructor's pop stays balanced.
    void Drain()
    {
        mtl::AutoreleasePoolPop();
        mtl::AutoreleasePoolPush();
    }
    // A copy would pop the same pool a second time on destruction.
    PlatformAutoreleasePool(const PlatformAutoreleasePool&) = delete;
    PlatformAutoreleasePool& operator=(const PlatformAutoreleasePool&) = delete;
};

// A frame's drawable and what it presents go back before the next frame asks for one.
bool EndsAPoolBatch(uint32_t id)
{
    return id == kGfxCmd_PresentFrame || id == kGfxCmd_EndFrame;
}
} // namespace

GfxDeviceWorker::GfxDeviceWorker(int maxDisplayListDepth, ThreadedStreamBuffer* mainStream)
    : m_TemporaryBytes(kMemDynamicArray), m_DynamicChunks(kMemGfxThread), m_DrawStreams(kMemGfxThread),
      m_GeometryJobs(kMemGfxThread), m_ComputeKernel(kMemGfxThread), m_StatsCopy(),
      m_CurrentStream(mainStream), m_MainStream(mainStream), m_MaxListDepth(maxDisplayListDepth)
{
    m_ListReaders = static_cast<ThreadedStreamBuffer**>(AllocateWithLabel(
        sizeof(ThreadedStreamBuffer*) * maxDisplayListDepth, alignof(void*), kMemGfxThread));
    m_Lists = static_cast<ThreadedDisplayList**>(
        AllocateWithLabel(sizeof(void*) * maxDisplayListDepth, alignof(void*), kMemGfxThread));
    // Readers are made up front, one per nesting level, so entering a list only has to point an
    // existing reader at its data.
    for (int i = 0; i < maxDisplayListDepth; ++i)
    {
        m_ListReaders[i] = PLIMO_NEW(ThreadedStreamBuffer, kMemGfxThread)();
        m_Lists[i] = nullptr;
    }
    m_RequestQueue = CreateAtomicQueue(kMemThread);
    // memset writes bytes, which fits because each entry is one byte; ExecuteCommand relies on the
    // same fact when it uses sizeof as the entry count.
    std::memset(m_CommandFamilies, kUnknownFamily, sizeof(m_CommandFamilies));
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    // The thread has to be gone before the device and readers it uses are destroyed. Run() leaves
    // its loop only once m_Quit is set, which the Quit command does, so that command has to reach
    // the worker for this wait to end. A worker started without a thread skips this step.
    if (m_Thread != nullptr)
    {
        m_Thread->WaitForExit(true);
        PLIMO_DELETE(m_Thread, kMemGfxThread);
        m_Thread = nullptr;
    }
    if (m_Device != nullptr)
    {
        SetRealGfxDeviceThreadOwnership();
        // If the global real device is this one, it is destroyed through the global function, so
        // that no global pointer to a deleted device is left behind. Any other device is deleted
        // directly with its own memory label.
        if (GetUncheckedRealGfxDevice() == m_Device)
            DestroyRealGfxDevice();
        else
            PLIMO_DELETE(m_Device, m_Device->GetMemoryLabel());
        m_Device = nullptr;
    }
    for (int i = 0; i < m_MaxListDepth; ++i)
        PLIMO_DELETE(m_ListReaders[i], kMemGfxThread);
    FreeWithLabel(m_ListReaders, kMemGfxThread);
    FreeWithLabel(m_Lists, kMemGfxThread);
    DestroyAtomicQueue(m_RequestQueue, kMemThread);
}

// Without threading only the device is stored and the caller keeps ownership of it; commands then
// run on whichever thread calls RunPending().
void GfxDeviceWorker::Startup(GfxDevice* device, bool threaded)
{
    m_Device = device;
    if (!threaded)
        return;
    // The context can be current on one thread only: the main thread lets go before the render thread
    // takes it.
    device->ReleaseThreadOwnership();
    m_Thread = PLIMO_NEW(Thread, kMemGfxThread)();
    m_Thread->SetName(kThreadName);
    m_Thread->SetTempBlockSize(kThreadTempBlockSize);
    m_Thread->SetPriority(GetThreadPriority());
    // Started last: the new thread reads m_Device straight away, and the main thread must already
    // have released the device.
    m_Thread->Run(&ThreadEntry, this, 0, GetThreadProcessor());
}

void* GfxDeviceWorker::ThreadEntry(void* userData)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(userData);
    // Ownership is taken here, on the render thread itself, before any command can touch the
    // device.
    worker->m_Device->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    if (GfxThreadableDevice* threadable = worker->m_Device->GetThreadableDevice())
        threadable->OnRenderThreadAttached();
    worker->Run();
    return nullptr;
}

// Logs and lets replay go on. The previous id is printed because an id that makes no sense can
// come from the command before it reading more or less than was written.
void GfxDeviceWorker::ReportUnhandledCommand(uint32_t lastCommand, uint32_t command,
                                             ThreadedStreamBuffer& stream)
{
    (void)stream;
    LogReport(kLogModeError, 0, "Gfx command not handled: %d (Last command: %d)", static_cast<int>(command),
              static_cast<int>(lastCommand));
}

void GfxDeviceWorker::Run()
{
    // A growable or read-only main stream has no writer waiting for space.
    const bool ring = m_MainStream->GetMode() == ThreadedStreamBuffer::kModeThreaded;
    int commandCount = 0;
    PlatformAutoreleasePool pool;
    while (!m_Quit)
    {
        // m_CurrentStream is looked up again for every command, since the one just executed may
        // have entered or left a display list.
        ExecuteCommand(*m_CurrentStream);
        // The main stream's space goes back to the writer also while a list is being played: a run of
        // list commands must not hold back the ring the main thread is waiting on.
        if (++commandCount == kCommandsPerReadRelease || EndsAPoolBatch(m_LastCommand))
        {
            pool.Drain();
            if (ring)
                m_MainStream->ReadReleaseData();
            commandCount = 0;
        }
    }
}

// Executes what has been written so far and returns, where Run() keeps going until it is told to
// quit.
void GfxDeviceWorker::RunPending()
{
    // Equal positions on the main stream are not enough to stop: if its last command called a
    // display list, the list's commands are still to be played from another stream.
    while (!m_Quit && (m_CurrentStream != m_MainStream ||
                       m_MainStream->GetReadPosition() != m_MainStream->GetWritePosition()))
    {
        PlatformAutoreleasePool pool;
        ExecuteCommand(*m_CurrentStream);
    }
    m_MainStream->ReadReleaseData();
}

// A position in this table is the family index stored in m_CommandFamilies, so the number of
// entries has to agree with kFamilyCount. The indices are learned at run time; reordering changes
// only the order in which families are asked.
const GfxDeviceWorker::CommandFamily GfxDeviceWorker::kFamilies[] = {
    &GfxDeviceWorker::ExecuteStateCommand,    &GfxDeviceWorker::ExecuteFrameCommand,
    &GfxDeviceWorker::ExecuteResourceCommand, &GfxDeviceWorker::ExecuteTextureCommand,
    &GfxDeviceWorker::ExecuteBufferCommand,   &GfxDeviceWorker::ExecuteComputeCommand,
    &GfxDeviceWorker::ExecutePlatformCommand, &GfxDeviceWorker::ExecuteDynamicVBOCommand};

void GfxDeviceWorker::ExecuteCommand(ThreadedStreamBuffer& stream)
{
    // Built in place: as a call it was a twentieth of a small command's replay.
    GfxCommandReader in(stream, m_TemporaryBytes, &stream != m_MainStream);
    const uint32_t id = in.U32();
    // Each family answers only its own ids without reading: the first command of an id finds its family
    // by asking each in turn, the later ones go to it directly. Only assigned ids get a family, so a
    // known one needs no further check.
    const uint32_t index = id - kGfxCmdFirst;
    // The index is unsigned, so one comparison rejects ids on both sides of the range: an id one
    // below kGfxCmdFirst wraps to 4294967295 and counts as unknown instead of reading outside the
    // table.
    const uint8_t family = index < sizeof(m_CommandFamilies) ? m_CommandFamilies[index] : kUnknownFamily;
    const bool handled =
        family != kUnknownFamily ? (this->*kFamilies[family])(id, in) : ExecuteFirstOfId(id, in);
    // A known family can refuse as well: a DisplayListEnd met with no list open returns false and
    // is reported here.
    if (!handled) [[unlikely]]
        ReportUnhandledCommand(m_LastCommand, id, stream);
    // Updated after the report, so that the message names the command before the failing one.
    m_LastCommand = id;
}

// Out of line, so that replaying an id already seen keeps a small frame.
bool GfxDeviceWorker::ExecuteFirstOfId(uint32_t id, GfxCommandReader& in)
{
    // kUnknownFamily shares the byte with real indices, so each real index has to stay below it.
    static_assert(kFamilyCount < kUnknownFamily, "family index too small");
    if (!IsAssignedGfxCommand(id))
        return false;
    for (uint8_t f = 0; f < kFamilyCount; ++f)
        if ((this->*kFamilies[f])(id, in))
        {
            // Remembered only after a family accepts the command; a refused one leaves the entry
            // unknown and all families are asked again next time.
            m_CommandFamilies[id - kGfxCmdFirst] = f;
            return true;
        }
    return false;
}

// Makes a list the current stream without playing it. On success the level takes over the caller's
// reference to list, which may be null for raw data; on false the caller still holds it. With a
// limit of 2, levels 0 and 1 can be entered and a third list is refused.
bool GfxDeviceWorker::EnterDisplayList(const void* data, int size, ThreadedDisplayList* list)
{
    if (m_ListDepth >= m_MaxListDepth)
    {
        LogReport(kLogModeError, 0, "Display lists nested deeper than %d levels are not played",
                  m_MaxListDepth);
        return false;
    }
    const int level = m_ListDepth;
    ThreadedStreamBuffer* reader = m_ListReaders[level];
    reader->CreateReadOnly(data, size);
    m_Lists[level] = list;
    m_ListDepth = level + 1;
    m_CurrentStream = reader;
    return true;
}

// Pops the innermost level; m_ListDepth must be above zero.
void GfxDeviceWorker::LeaveDisplayList()
{
    const int level = --m_ListDepth;
    ThreadedDisplayList* list = m_Lists[level];
    m_Lists[level] = nullptr;
    // level is already the reduced depth: going from depth 2 gives level 1 and resumes reader 0,
    // going from depth 1 gives level 0 and resumes the main stream.
    m_CurrentStream = level > 0 ? m_ListReaders[level - 1] : m_MainStream;
    // Released last, after the current stream has moved off the list's reader, because dropping
    // the final reference may free the data being read.
    if (list != nullptr)
        list->Release();
}

void GfxDeviceWorker::RunDisplayListLevel(int level, int size)
{
    ThreadedStreamBuffer* reader = m_ListReaders[level];
    // The list's closing command pops the level; a list without one stops at its end.
    while (m_ListDepth > level && !m_Quit && reader->GetReadPosition() < size)
        ExecuteCommand(*m_CurrentStream);
    // Reached with the level still open when the loop stopped at the end of the data or on Quit;
    // the pop then happens here, so the list's reference is released.
    if (m_ListDepth > level)
        LeaveDisplayList();
}

void GfxDeviceWorker::PlayDisplayList(const void* data, int size)
{
    // Saved before entering, since EnterDisplayList raises m_ListDepth and the loop needs the
    // value from before.
    const int level = m_ListDepth;
    if (EnterDisplayList(data, size, nullptr))
        RunDisplayListLevel(level, size);
}

void GfxDeviceWorker::PlayDisplayList(ThreadedDisplayList& list)
{
    const int level = m_ListDepth;
    // This reference belongs to the level and is dropped by LeaveDisplayList; if the list cannot
    // be entered, the else branch drops it, so the count balances either way.
    list.AddRef();
    if (EnterDisplayList(list.GetData(), list.GetSize(), &list))
        RunDisplayListLevel(level, list.GetSize());
    else
        list.Release();
}

// Only the pointer is queued, so the request, its result and its output must stay alive until done
// is signalled. A CreateGpuProgram command makes the worker pick it up.
void GfxDeviceWorker::EnqueueGpuProgramRequest(GfxGpuProgramRequest* request)
{
    AtomicQueueNode* node =
        static_cast<AtomicQueueNode*>(AllocateWithLabel(sizeof(AtomicQueueNode), 16, kMemThread));
    node->_next = nullptr;
    node->SetData(0, request);
    m_RequestQueue->Enqueue(node);
}

// Empties the whole queue, so requests and commands need not pair up: with two requests queued
// before two commands, the first command may serve both and the second finds nothing to do.
void GfxDeviceWorker::DrainGpuProgramRequests()
{
    while (AtomicQueueNode* node = m_RequestQueue->Dequeue())
    {
        GfxGpuProgramRequest* request = static_cast<GfxGpuProgramRequest*>(node->GetData(0));
        FreeWithLabel(node, kMemThread);
        *request->result =
            m_Device->CreateGpuProgram(request->programType, request->source, *request->output);
        // Signalled last, after the result is written: the waiting thread may discard the request
        // as soon as it wakes, so nothing here touches it afterwards.
        request->done.Signal();
    }
}

void GfxDeviceWorker::WaitOnCPUFence(uint32_t fence)
{
    // The signed difference survives wraparound of the counter: with fence 2 and counter
    // 4294967295 it is 3, so the wait goes on; with fence 4294967295 and counter 2 it is -3, so it
    // ends. A wake-up may belong to an earlier fence, hence the loop.
    while (static_cast<int32_t>(fence - GetFenceCounter()) > 0)
        m_FenceSemaphore.WaitForSignal();
}

void GfxDeviceWorker::InsertCPUFence(GfxCommandReader& in)
{
    in.Release();
    // The counter is stored before the signal, so a woken waiter can see the new value; the other
    // order could send it back to sleep with no signal left to come.
    m_FenceCounter.store(NextCPUFence(GetFenceCounter()), std::memory_order_release);
    m_FenceSemaphore.Signal();
}

// Returns the copy made by the last SynchronizeStats command, not live numbers; the lock keeps a
// copy in progress from being read half written.
void GfxDeviceWorker::GetLastFrameStats(GfxDeviceStats& out)
{
    Mutex::AutoLock lock(m_StatsMutex);
    out = m_StatsCopy;
}

void GfxDeviceWorker::ReleaseTemporaryBytes()
{
    // Every command reader is handed this buffer, so it must not be freed while a command is still
    // using data in it.
    m_TemporaryBytes.clear_dealloc();
}

// True means refused, so a caller has to stop on true. Zero entries pass; a negative count is
// caught by the lower bound, as the value is signed.
bool GfxDeviceWorker::RefuseComputeCount(uint32_t id, int32_t count)
{
    if (count >= 0 && count <= kMaxComputeEntries)
        return false;
    LogReport(kLogModeError, 0, "Gfx command %d refused: %d entries, at most %d are supported",
              static_cast<int>(id), static_cast<int>(count), kMaxComputeEntries);
    return true;
}

bool GfxDeviceWorker::ExecuteFrameCommand(uint32_t id, GfxCommandReader& in)
{
    GfxDevice& device = *m_Device;
    switch (id)
    {
    case kGfxCmd_BeginFrame:
        device.BeginFrame();
        return true;
    case kGfxCmd_EndFrame:
        device.EndFrame();
        return true;
    case kGfxCmd_PresentFrame:
    {
        const GfxPresentFramePayload present = in.Record<GfxPresentFramePayload>();
        // An interval of -1 stands for presenting without an explicit one.
        if (present.syncInterval == -1)
            device.PresentFrame();
        else
            device.PresentFrameWithSync(present.syncInterval);
        // Only bit 0 asks for the signal: 1 and 3 signal, 0 and 2 do not.
        if ((present.signalPresent & 1) != 0)
            m_PresentSemaphore.Signal();
        m_LastPresentedCount.store(present.presentCount, std::memory_order_seq_cst);
        in.Release();
        return true;
    }
    case kGfxCmd_Flush:
        device.Flush();
        in.Release();
        return true;
    case kGfxCmd_FinishRendering:
        device.FinishRendering();
        m_DoneSemaphore.Signal();
        return true;
    case kGfxCmd_InsertCPUFence:
        InsertCPUFence(in);
        return true;
    case kGfxCmd_ResetFrameStats:
        device.ResetFrameStats();
        return true;
    case kGfxCmd_BeginFrameStats:
        device.BeginFrameStats();
        // Starts the wait-time count afresh, so that EndFrameStats subtracts only waits that fell
        // within this frame.
        in.GetStream().ResetReadWaitTime();
        return true;
    case kGfxCmd_EndFrameStats:
        // The render thread's frame time counts its work, not its waits for the main thread.
        device.EndFrameStats();
        device.GetFrameStats().SubtractAccumulatedTime(static_cast<float>(in.GetStream().GetReadWaitTime()));
        return true;
    case kGfxCmd_SaveStats:
        device.SaveStats();
        return true;
    case kGfxCmd_RestoreStats:
        device.RestoreStats();
        return true;
    case kGfxCmd_SynchronizeStats:
    {
        // GetLastFrameStats reads the copy from another thread under the same mutex.
        Mutex::AutoLock lock(m_StatsMutex);
        m_StatsCopy = device.GetFrameStats();
        return true;
    }
    case kGfxCmd_ReleaseThreadOwnership:
        // The main thread gives the device back.
        device.AcquireThreadOwnership();
        SetRealGfxDeviceThreadOwnership();
        // The flag is set before the signal, so the thread waiting for the handover finds it up to
        // date when it wakes.
        m_OwnsDevice.store(true, std::memory_order_release);
        m_DoneSemaphore.Signal();
        return true;
    case kGfxCmd_AcquireThreadOwnership:
        // The command is named from the main thread's side: when that thread acquires, the worker
        // lets go. It does so before signalling, because the context can be current on only one
        // thread.
        device.ReleaseThreadOwnership();
        m_OwnsDevice.store(false, std::memory_order_release);
        m_DoneSemaphore.Signal();
        return true;
    case kGfxCmd_Quit:
        // Both run loops test this flag before each command, so anything recorded after Quit is
        // not executed.
        m_Quit = true;
        m_DoneSemaphore.Signal();
        return true;
    case kGfxCmd_ImmediateVertex:
    case kGfxCmd_ImmediateNormal:
    case kGfxCmd_ImmediateTexCoordAll:
    {
        // Separate declarators are evaluated left to right, which matches the order in the stream.
        // As arguments of one call, the three reads would have no fixed order and could swap
        // coordinates.
        const float x = in.F32(), y = in.F32(), z = in.F32();
        if (id == kGfxCmd_ImmediateVertex)
            device.ImmediateVertex(x, y, z);
        else if (id == kGfxCmd_ImmediateNormal)
            device.ImmediateNormal(x, y, z);
        else
            device.ImmediateTexCoordAll(x, y, z);
        in.Release();
        return true;
    }
    case kGfxCmd_ImmediateColor:
    {
        const float r = in.F32(), g = in.F32(), b = in.F32(), a = in.F32();
        device.ImmediateColor(r, g, b, a);
        in.Release();
        return true;
    }
    case kGfxCmd_ImmediateTexCoord:
    {
        const int unit = static_cast<int>(in.U32());
        const float x = in.F32(), y = in.F32(), z = in.F32();
        device.ImmediateTexCoord(unit, x, y, z);
        in.Release();
        return true;
    }
    case kGfxCmd_ImmediateBegin:
    {
        // Read in its own statement so that the topology surely leaves the stream before the
        // second value.
        const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(in.U32());
        device.ImmediateBegin(topology, static_cast<int>(in.U32()));
        return true;
    }
    case kGfxCmd_ImmediateEnd:
        device.ImmediateEnd();
        in.Release();
        return true;
    case kGfxCmd_CaptureScreenshot:
    {
        // The payload holds pointers into the requesting thread's memory. The result and pixels
        // are written before the signal, so that thread has to wait for it before reading them or
        // freeing the destination.
        const GfxCaptureScreenshotPayload capture = in.Record<GfxCaptureScreenshotPayload>();
        *capture.result =
            device.CaptureScreenshot(static_cast<int>(capture.left), static_cast<int>(capture.bottom),
                                     static_cast<int>(capture.width), static_cast<int>(capture.height),
                                     reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(capture.destination)));
        in.Release();
        m_DoneSemaphore.Signal();
        return true;
    }
    case kGfxCmd_ReadbackImage:
    {
        const GfxReadbackImagePayload readback = in.Record<GfxReadbackImagePayload>();
        *readback.result = device.ReadbackImage(
            *readback.image, static_cast<int>(readback.left), static_cast<int>(readback.bottom),
            static_cast<int>(readback.width), static_cast<int>(readback.height),
            static_cast<int>(readback.destX), static_cast<int>(readback.destY));
        m_DoneSemaphore.Signal();
        return true;
    }
    case kGfxCmd_GrabIntoRenderTexture:
    {
        const GfxGrabIntoRenderTexturePayload grab = in.Record<GfxGrabIntoRenderTexturePayload>();
        // The recorded surfaces are the client's; RealRenderSurface turns them into the ones the
        // device works with.
        device.GrabIntoRenderTexture(RenderSurfaceHandle(RealRenderSurface(grab.color)),
                                     RenderSurfaceHandle(RealRenderSurface(grab.depth)),
                                     static_cast<int>(grab.x), static_cast<int>(grab.y),
                                     static_cast<int>(grab.width), static_cast<int>(grab.height));
        in.Release();
        return true;
    }
    case kGfxCmd_HandleDynamicVBOFrame:
        device.HandleDynamicVBOFrame(in.U32());
        in.Release();
        return true;
    case kGfxCmd_CreateGpuProgram:
        // The command is only a wake-up: the requests themselves come from the queue, not from the
        // stream.
        DrainGpuProgramRequests();
        return true;
    case kGfxCmd_DisplayListEnd:
        if (m_ListDepth == 0)
            return false;
        LeaveDisplayList();
        return true;
    case kGfxCmd_CallDisplayList:
    {
        // The level holds a reference: from the main stream the call's own, from inside a list a new one
        // (the calling list keeps its own). It is dropped here when the list cannot be entered.
        ThreadedDisplayList* list = in.Ptr<ThreadedDisplayList>();
        if (list == nullptr)
            return true;
        // At the nesting limit the call's values are still read, so the stream stays on the next command.
        list->ReadPatchValues(in.GetStream(), m_ListDepth < m_MaxListDepth);
        if (&in.GetStream() != m_MainStream)
            list->AddRef();
        if (!EnterDisplayList(list->GetData(), list->GetSize(), list))
            list->Release();
        // Only the current stream was switched. The loop that called ExecuteCommand plays the
        // list's commands next, so a call inside a list adds no native recursion.
        return true;
    }
    default:
        return false;
    }
}
