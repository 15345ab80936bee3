/*
 * Stands between engine code and the real device: while m_Serialize is set, an operation becomes a
 * command in the current stream; otherwise it goes to the real device at once. The current stream
 * is the main one, which the worker reads, or the recording one, whose contents EndRecording turns
 * into a display list. Where the worker must have caught up, the stream is submitted and this
 * thread waits for a signal. AcquireThreadOwnership builds on that wait to put a threaded client
 * into direct mode until the matching release. StartWorker must follow construction before there
 * is a real device to ask.
 */
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuPrograms/BuiltinShaderValues.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDynamicVBO.h"
#include "Runtime/Serialization/Settings/PlayerSettings.h"

#include <algorithm>
#include <iterator>

GfxDeviceClient::GfxDeviceClient(uint32_t flags, int mainStreamSize)
    : GfxDevice(kMemGfxDevice), m_Flags(flags), m_Threaded((flags & kGfxCreateThreaded) != 0),
      m_Serialize(m_Threaded)
{
    // The qualified call runs the base version alone; a plain call would reach this class's
    // override before the streams below exist.
    GfxDevice::InvalidateCachedState();
    m_Contexts[0].stream = PLIMO_NEW(ThreadedStreamBuffer, kMemGfxThread)();
    // Without a render thread the main stream is never written: operations go to the device or into
    // the recording stream.
    if (m_Threaded)
        m_Contexts[0].stream->Create(ThreadedStreamBuffer::kModeThreaded, mainStreamSize, kMemGfxDevice);
    // BeginRecording picks its context by depth, so index 1 is the recording one. Its stream grows
    // as needed because no reader drains it during a recording.
    m_Contexts[1].stream = PLIMO_NEW(ThreadedStreamBuffer, kMemGfxThread)();
    m_Contexts[1].stream->Create(ThreadedStreamBuffer::kModeGrowable, 0, kMemGfxThread);
    m_CurrentContext = &m_Contexts[0];
    m_CurrentStream = m_Contexts[0].stream;
    // Comes after m_CurrentStream is set, since the worker is given the main stream. A client that
    // is not threaded gets a worker too: CallDisplayList plays lists through it.
    if ((flags & (kGfxClientNoRealDevice | kGfxClientNoWorker)) == 0)
        m_Worker = PLIMO_NEW(GfxDeviceWorker, kMemGfxDevice)(kMaxDisplayListDepth, m_CurrentStream);
    m_BackBufferColorRecord = MakeSurfaceRecord(true, kMemGfxDevice);
    m_BackBufferColorRecord->description.backBuffer = 1;
    m_BackBufferDepthRecord = MakeSurfaceRecord(false, kMemGfxDevice);
    m_BackBufferDepthRecord->description.backBuffer = 1;
    m_BackBufferColor = &m_BackBufferColorRecord->description;
    m_BackBufferDepth = &m_BackBufferDepthRecord->description;
    // With no real device to ask, the renderer id and level are fixed here; otherwise
    // AttachRealDevice fills them in.
    if ((flags & kGfxClientNoRealDevice) != 0)
    {
        m_RendererId = kGfxRendererNull;
        m_RendererLevel = 1;
    }
    ThreadedVertexDeclarationCache::Acquire();
}

GfxDeviceClient::~GfxDeviceClient()
{
    ThreadedVertexDeclarationCache::Release();
    ReleaseDeviceResources();
    // After a failed StartWorker m_Real is still null, so no quit command is sent and nothing is
    // waited for.
    if (m_Threaded && m_Real != nullptr)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::Simple(out, kGfxCmd_Quit);
        SubmitAndWait();
    }
    // The worker joins the render thread and destroys the real device.
    if (m_Worker != nullptr)
        PLIMO_DELETE(m_Worker, kMemGfxDevice);
    // The streams go after the worker, which was constructed with the main one.
    for (RecordingContext& context : m_Contexts)
        PLIMO_DELETE(context.stream, kMemGfxThread);
    m_CurrentStream = nullptr;
    m_CurrentContext = nullptr;
    // The four state maps hold plain pointers, so each record is freed by hand.
    for (auto& entry : m_BlendStates)
        PLIMO_DELETE(entry.second, kMemGfxDevice);
    for (auto& entry : m_DepthStates)
        PLIMO_DELETE(entry.second, kMemGfxDevice);
    for (auto& entry : m_StencilStates)
        PLIMO_DELETE(entry.second, kMemGfxDevice);
    for (auto& entry : m_RasterStates)
        PLIMO_DELETE(entry.second, kMemGfxDevice);
    m_BackBufferColor = nullptr;
    m_BackBufferDepth = nullptr;
    PLIMO_DELETE(m_BackBufferColorRecord, kMemGfxDevice);
    PLIMO_DELETE(m_BackBufferDepthRecord, kMemGfxDevice);
}

// Uses m_Worker unchecked, so the client must have been created with neither
// kGfxClientNoRealDevice nor kGfxClientNoWorker. On failure m_Real stays null and the client is
// only fit to be deleted.
bool GfxDeviceClient::StartWorker(int rendererId, bool startThread, bool realDeviceFlag)
{
    GfxDevice* real = CreateRealGfxDevice(rendererId, realDeviceFlag);
    if (real == nullptr)
        return false;
    m_Real = real;
    SetRealGfxDevice(real);
    m_Worker->Startup(real, startThread);
    AttachRealDevice();
    // In a threaded client this returns only once the worker has answered, so the attach call
    // below runs while this thread owns the device. In a client that is not threaded, both
    // ownership calls return at once.
    AcquireThreadOwnership();
    // A render thread attaches the device itself when it starts.
    if (!startThread)
    {
        if (GfxThreadableDevice* threadable = real->GetThreadableDevice())
            threadable->OnRenderThreadAttached();
    }
    ReleaseThreadOwnership();
    return true;
}

void GfxDeviceClient::AttachRealDevice()
{
    m_RendererId = m_Real->GetRenderer();
    m_RendererLevel = m_Real->GetRendererLevel();
    m_FrameIdentifier = m_Real->GetFrameIdentifier();
    // The back buffer records were made in the constructor, before any real surface existed; from
    // here on they lead to the real device's surfaces.
    m_BackBufferColorRecord->real = m_Real->GetBackBufferColorSurface().object;
    m_BackBufferDepthRecord->real = m_Real->GetBackBufferDepthSurface().object;
}

// Called ahead of a wait on the worker, which would otherwise block on commands that no thread is
// reading. Does nothing when a render thread exists.
void GfxDeviceClient::PumpWorker()
{
    // A threaded client without its render thread runs the worker itself when it must wait for it.
    if (m_Threaded && m_Worker != nullptr && m_Worker->GetThread() == nullptr)
        m_Worker->RunPending();
}

void GfxDeviceClient::WaitForWorker()
{
    if (m_Worker == nullptr || (m_Flags & kGfxClientNoWorker) != 0)
        return;
    PumpWorker();
    m_Worker->WaitForSignal();
}

// The order matters: the worker has to see the written commands before it can give the signal
// waited for here. It submits the current stream, which is why FinishRendering leaves early during
// a recording.
void GfxDeviceClient::SubmitAndWait()
{
    m_CurrentStream->WriteSubmitData();
    WaitForWorker();
}

ThreadedRenderSurface* GfxDeviceClient::MakeSurfaceRecord(bool color, MemLabelIdentifier label)
{
    ThreadedRenderSurface* record = PLIMO_NEW(ThreadedRenderSurface, label)();
    record->description.samples = 1;
    record->description.dim = kTexDim2D;
    record->description.colorSurface = color ? 1 : 0;
    return record;
}

// Frames

void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    m_StateDirty = true;
    if (m_Serialize)
    {
        // Waits for the present of the previous frame, so this thread cannot run further and
        // further ahead of the worker. The pump comes first for a worker without a thread.
        if (m_PresentPending && m_Worker != nullptr)
        {
            PumpWorker();
            m_Worker->WaitForPresent();
        }
        m_PresentPending = false;
        GfxCommandWriter out = Out();
        GfxCommandWrite::Simple(out, kGfxCmd_BeginFrame);
    }
    else if (m_Real != nullptr)
    {
        m_Real->BeginFrame();
    }
    if (m_Real != nullptr)
        m_FrameIdentifier = m_Real->GetFrameIdentifier();
}

void GfxDeviceClient::EndFrame()
{
    // An EndFrame outside a frame is ignored, which also makes a second call in a row harmless.
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    m_StateDirty = true;
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::Simple(out, kGfxCmd_EndFrame);
    }
    else if (m_Real != nullptr)
    {
        m_Real->EndFrame();
    }
    // With graphics jobs on, the pending vertex declarations are not merged here;
    // OnEndOfFrameCallbacks has to be called separately.
    if (!AreGraphicsJobsEnabled())
        OnEndOfFrameCallbacks();
}

bool GfxDeviceClient::IsFrameStepInRender()
{
    // Missing player settings count as graphics jobs being off, so the answer is then true.
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings == nullptr || !settings->graphicsJobs;
}

void GfxDeviceClient::OnEndOfFrameCallbacks()
{
    if (ThreadedVertexDeclarationCache* cache = ThreadedVertexDeclarationCache::Get())
        cache->MergePending();
}

void GfxDeviceClient::PresentFrameWithSync(int syncInterval)
{
    m_BackBufferColorRecord->usageMark = 0;
    m_BackBufferDepthRecord->usageMark = 0;
    if (!m_Serialize)
    {
        if (m_Real != nullptr)
        {
            // The value -1 is what PresentFrame passes when no interval was asked for, so it is
            // turned back into the plain call and does not reach the real device as an interval.
            if (syncInterval == -1)
                m_Real->PresentFrame();
            else
                m_Real->PresentFrameWithSync(syncInterval);
        }
        return;
    }
    // Of two presents without a BeginFrame between them, the first is written with true and the
    // second with false. This matches BeginFrame, which waits once however many presents were
    // made.
    const bool wasPending = m_PresentPending;
    m_PresentPending = true;
    ++m_PresentCount;
    GfxCommandWriter out = Out();
    GfxCommandWrite::PresentFrame(out, !wasPending, syncInterval, static_cast<uint32_t>(m_PresentCount));
    // Submitted at once so that the worker can present without waiting for the next frame's
    // commands.
    out.Submit();
}

bool GfxDeviceClient::IsPresentAtEndOfFrame()
{
    if (m_Threaded)
        return true;
    return m_Real == nullptr || m_Real->IsPresentAtEndOfFrame();
}

bool GfxDeviceClient::IsValidState()
{
    // A client without a real device counts as valid, so HandleInvalidState returns true for it at
    // its first test.
    return m_Real == nullptr || m_Real->IsValidState();
}

int GfxDeviceClient::GetParallelJobCount(int itemCount)
{
    return m_Real != nullptr ? m_Real->GetParallelJobCount(itemCount)
                             : GfxDevice::GetParallelJobCount(itemCount);
}

int GfxDeviceClient::GetMinItemsPerJob()
{
    return m_Real != nullptr ? m_Real->GetMinItemsPerJob() : GfxDevice::GetMinItemsPerJob();
}

bool GfxDeviceClient::IsRenderTargetSizeSupported(int width, int height)
{
    return m_Real != nullptr ? m_Real->IsRenderTargetSizeSupported(width, height)
                             : GfxDevice::IsRenderTargetSizeSupported(width, height);
}

void GfxDeviceClient::OnMainThreadIdle()
{
    if (m_Real != nullptr)
        m_Real->OnMainThreadIdle();
}

RenderTextureFormat GfxDeviceClient::GetDefaultRenderTextureFormat()
{
    return m_Real != nullptr ? m_Real->GetDefaultRenderTextureFormat()
                             : GfxDevice::GetDefaultRenderTextureFormat();
}

RenderTextureFormat GfxDeviceClient::GetDefaultHDRRenderTextureFormat()
{
    return m_Real != nullptr ? m_Real->GetDefaultHDRRenderTextureFormat()
                             : GfxDevice::GetDefaultHDRRenderTextureFormat();
}

bool GfxDeviceClient::IsRenderThreadCapable()
{
    return m_Real != nullptr ? m_Real->IsRenderThreadCapable() : GfxDevice::IsRenderThreadCapable();
}

bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    // Recovery runs on the real device from this thread, outside a frame and with no job still writing.
    SyncAllGeometryJobs();
    // The frame is ended before ownership is taken, while EndFrame still goes into the stream of a
    // threaded client. The wait inside AcquireThreadOwnership then ensures that the worker has run
    // it before recovery starts.
    const bool insideFrame = IsInsideFrame();
    if (insideFrame)
        EndFrame();
    AcquireThreadOwnership();
    const bool recovered = m_Real != nullptr && m_Real->HandleInvalidState();
    ReleaseThreadOwnership();
    // After a failed recovery the frame stays closed, and a later EndFrame by the caller does
    // nothing.
    if (insideFrame && recovered)
        BeginFrame();
    return recovered;
}

void GfxDeviceClient::WakeRenderThread()
{
    // Names the main stream and not the current one, because during a recording the current stream
    // has no reader to wake.
    if (m_Threaded && m_Worker != nullptr)
        m_Contexts[0].stream->WakeReader();
}

void GfxDeviceClient::CopyStateFrom(const GfxDevice& other)
{
    GfxDevice::CopyStateFrom(other);
    // Bound targets are not taken over from the other device: the client reports none until
    // targets are set again.
    std::fill(std::begin(m_ActiveColor), std::end(m_ActiveColor), nullptr);
    m_ActiveDepth = nullptr;
    m_ActiveColorCount = 0;
    m_SRGBWrite = const_cast<GfxDevice&>(other).GetSRGBWrite();
}

// Native objects are asked of the real device while this thread owns it.

template <typename Result, typename Ask>
Result GfxDeviceClient::AskRealDeviceOwned(Ask ask)
{
    // For the pointer and integer results asked for here, Result() is null or 0.
    if (m_Real == nullptr)
        return Result();
    AcquireThreadOwnership();
    const Result answer = ask(*m_Real);
    ReleaseThreadOwnership();
    return answer;
}

void* GfxDeviceClient::GetNativeDevice()
{
    return AskRealDeviceOwned<void*>([](GfxDevice& real) { return real.GetNativeDevice(); });
}

intptr_t GfxDeviceClient::GetNativeTexturePointer(TextureID texture)
{
    return AskRealDeviceOwned<intptr_t>([&](GfxDevice& real) { return real.GetNativeTexturePointer(texture); });
}

intptr_t GfxDeviceClient::GetNativeVertexBufferPointer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return 0;
    // The handle's real buffer is read inside the lambda, after ownership was acquired. By then
    // the worker has run the commands written earlier, including one that fills in the handle of a
    // newly created buffer; read before that, the pointer could still be unset.
    return AskRealDeviceOwned<intptr_t>([&](GfxDevice& real)
                              { return real.GetNativeVertexBufferPointer(BufferHandle(buffer)->real); });
}

intptr_t GfxDeviceClient::GetNativeIndexBufferPointer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return 0;
    return AskRealDeviceOwned<intptr_t>([&](GfxDevice& real)
                              { return real.GetNativeIndexBufferPointer(BufferHandle(buffer)->real); });
}

intptr_t GfxDeviceClient::GetNativeComputeBufferPointer(ComputeBufferID buffer)
{
    if (buffer == 0)
        return 0;
    return AskRealDeviceOwned<intptr_t>([&](GfxDevice& real) { return real.GetNativeComputeBufferPointer(buffer); });
}

void GfxDeviceClient::Flush()
{
    if (!m_Serialize)
    {
        if (m_Real != nullptr)
            m_Real->Flush();
        return;
    }
    GfxCommandWriter out = Out();
    GfxCommandWrite::Simple(out, kGfxCmd_Flush);
    // Submits without waiting, unlike FinishRendering, which returns only after the worker has
    // signalled.
    out.Submit();
}

void GfxDeviceClient::FinishRendering()
{
    if (!m_Serialize)
    {
        if (m_Real != nullptr)
            m_Real->FinishRendering();
        return;
    }
    GfxCommandWriter out = Out();
    GfxCommandWrite::Simple(out, kGfxCmd_FinishRendering);
    // A recorded list waits when it is played, not now.
    if (IsRecording())
        return;
    SubmitAndWait();
}

// Fences and ownership

uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!m_Threaded)
        return 0;
    GfxCommandWriter out = Out();
    GfxCommandWrite::Simple(out, kGfxCmd_InsertCPUFence);
    out.Submit();
    // The number is worked out here and not asked of the worker. Both sides count with
    // NextCPUFence from the same start, so they agree as long as one command is written for each
    // step.
    m_LastCPUFence = GfxDeviceWorker::NextCPUFence(m_LastCPUFence);
    return m_LastCPUFence;
}

uint32_t GfxDeviceClient::GetNextCPUFence()
{
    return m_Threaded ? GfxDeviceWorker::NextCPUFence(m_LastCPUFence) : 0;
}

void GfxDeviceClient::StartCPUFencesAfter(uint32_t fence)
{
    // Both counters are set together; if they differed, a number returned by InsertCPUFence would
    // not match the fence the worker passes.
    m_LastCPUFence = fence;
    if (m_Worker != nullptr)
        m_Worker->SetFenceCounter(fence);
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded || m_Worker == nullptr)
        return;
    // The signed difference keeps the order right when the counter wraps. With the last fence at
    // 1, fence 0xFFFFFFFE gives -3, so it is older and is waited on. With the last fence at 3,
    // fence 5 gives 2: it was never inserted, and waiting for it might not end.
    if (static_cast<int32_t>(fence - m_LastCPUFence) > 0)
    {
        LogReport(kLogModeError, 0, "CPU fence is invalid or very old!");
        return;
    }
    PumpWorker();
    m_Worker->WaitOnCPUFence(fence);
}

void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded)
        return;
    // Ownership nests by count and only the outermost pair does the work: acquire, acquire,
    // release, release takes the count through 1, 2, 1, 0, and commands are written at the first
    // and last step.
    if (m_OwnershipCount++ > 0)
        return;
    GfxCommandWriter out = Out();
    GfxCommandWrite::Simple(out, kGfxCmd_AcquireThreadOwnership);
    // The wait must end before this thread takes the real device, as until then the worker may
    // still be using it.
    SubmitAndWait();
    if (m_Real != nullptr)
    {
        m_Real->AcquireThreadOwnership();
        SetRealGfxDeviceThreadOwnership();
    }
    // From here operations that test m_Serialize go straight to the real device.
    m_Serialize = false;
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded)
        return;
    if (--m_OwnershipCount > 0)
        return;
    // Mirrors the acquire in reverse: this thread lets go of the device before the command that
    // hands it back is written. Each call must pair with an earlier acquire.
    if (m_Real != nullptr)
        m_Real->ReleaseThreadOwnership();
    m_Serialize = true;
    GfxCommandWriter out = Out();
    GfxCommandWrite::Simple(out, kGfxCmd_ReleaseThreadOwnership);
    SubmitAndWait();
}

// Display lists

bool GfxDeviceClient::BeginRecording()
{
    // Two contexts: the main one and the recording one.
    if (m_RecordingDepth > 0)
    {
        LogReport(kLogModeError, 0, "Display list recording does not nest: BeginRecording ignored");
        return false;
    }
    RecordingContext& previous = *m_CurrentContext;
    ++m_RecordingDepth;
    m_RecordingNested = true;
    RecordingContext& context = m_Contexts[m_RecordingDepth];
    // The recording starts out from the stages active now. Since shaderStateCaptured is cleared, a
    // list that captures no shader state leaves the caller's stages alone when it is called.
    std::memcpy(context.stageActive, previous.stageActive, sizeof(context.stageActive));
    context.notReplayable = false;
    context.shaderStateCaptured = false;
    context.stencilRefBits = 0;
    m_CurrentContext = &context;
    m_CurrentStream = context.stream;
    // Set even in a client that is not threaded or that owns the device, since operations would
    // otherwise run at once and be missing from the list.
    m_Serialize = true;
    return true;
}

bool GfxDeviceClient::EndRecording(ThreadedDisplayList** outList, const ShaderPropertySheet* properties)
{
    // Cleared first so that the caller sees null on both failure paths.
    if (outList != nullptr)
        *outList = nullptr;
    if (m_RecordingDepth == 0)
    {
        LogReport(kLogModeError, 0, "EndRecording without BeginRecording");
        return false;
    }
    RecordingContext& context = *m_CurrentContext;
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::Simple(out, kGfxCmd_DisplayListEnd);
    }
    // Kept in a local because the context is reset for the next recording before the value is
    // tested.
    const bool notReplayable = context.notReplayable;
    ThreadedDisplayList* list = PLIMO_NEW(ThreadedDisplayList, kMemGfxDevice)(
        context.stream->GetReadBuffer(), context.stream->GetWritePosition());
    list->AdoptCalledLists(context.calledLists);
    list->AdoptPatches(context.patches);
    list->SetFinalState(context.shaderStateCaptured, context.stageActive, context.stencilRefBits);
    context.stream->ResetPositions();
    context.stencilRefBits = 0;
    context.notReplayable = false;
    // The main context must be current again before the list is called, or the call would be
    // written into the recording stream that was just reset.
    --m_RecordingDepth;
    m_RecordingNested = m_RecordingDepth > 0;
    // Returns to the mode in force before the recording: commands for a threaded client with
    // ownership count 0, direct calls for one that holds ownership or is not threaded.
    m_Serialize = m_RecordingDepth > 0 || (m_Threaded && m_OwnershipCount == 0);
    m_CurrentContext = &m_Contexts[m_RecordingDepth];
    m_CurrentStream = m_CurrentContext->stream;
    // What was recorded takes effect now.
    list->Call(*this, properties);
    // Such a list has still been run once above; only handing it out is refused. Releasing it here
    // drops the creator's reference, while a call written to the main stream keeps its own.
    if (notReplayable)
    {
        list->Release();
        return false;
    }
    // The creator's reference passes to the caller, who must release the list when done with it.
    if (outList != nullptr)
        *outList = list;
    else
        list->Release();
    return true;
}

void GfxDeviceClient::CallDisplayList(ThreadedDisplayList& list, const ShaderPropertySheet* properties)
{
    // Taken at call time, so a list recorded earlier plays with the built-in values of now.
    const BuiltinShaderValues builtins = GetBuiltinShaderValues(*this);
    if (m_Serialize)
    {
        // Into the main stream the call carries a reference until the list's end command has run; into
        // a recording the recorded list holds one, and each of its plays takes its own.
        list.AddRef();
        if (IsRecording())
            m_CurrentContext->calledLists.push_back(&list);
        GfxCommandWriter out = Out();
        out.Command(kGfxCmd_CallDisplayList);
        out.Ptr(&list);
        // The fresh values follow the list's pointer in the stream. The direct branch below has no
        // stream to carry them, so it patches the list itself, and must do so before playing it.
        list.WritePatchValues(*m_CurrentStream, properties, builtins);
    }
    else if (m_Worker != nullptr)
    {
        list.PatchInPlace(properties, builtins);
        m_Worker->PlayDisplayList(list);
    }
    // Keeps this thread's view of the active stages in step with what the list leaves behind,
    // without waiting for the worker to play it.
    if (list.HasStagesCaptured())
        std::memcpy(m_CurrentContext->stageActive, list.GetStageActive(), sizeof(m_CurrentContext->stageActive));
    SetGlobalStencilRefBits(list.GetStencilRefBits());
}

DynamicVBO* GfxDeviceClient::CreateDynamicVBO()
{
    return PLIMO_NEW(ThreadedDynamicVBO, kMemGfxDevice)(*this);
}

GfxDevice* CreateThreadedGfxDeviceClient(int rendererId, uint32_t flags)
{
    // A direct device is returned as it is, with no client or worker around it.
    if ((flags & kGfxCreateDirect) != 0)
        return CreateRealGfxDevice(rendererId, (flags & kGfxCreateRealDeviceFlag) != 0);
    const bool threaded = (flags & kGfxCreateThreaded) != 0;
    ConsolePrintf("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    SetGfxThreadingModeInEffect(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreaded);
    GfxDeviceClient* client = PLIMO_NEW(GfxDeviceClient, kMemGfxDevice)(flags, GfxDeviceClient::kMainStreamSize);
    // Must return before StartWorker, since a client with this flag has no worker to start.
    if ((flags & kGfxClientNoRealDevice) != 0)
        return client;
    // A threaded client may be asked to go without its render thread; it still writes commands,
    // and PumpWorker runs them on the calling thread.
    const bool startThread = threaded && (flags & kGfxClientNoRenderThread) == 0;
    if (!client->StartWorker(rendererId, startThread, (flags & kGfxCreateRealDeviceFlag) != 0))
    {
        // The mode was set before the real device was known to work, so a failure puts it back to
        // direct before null is returned.
        SetGfxThreadingModeInEffect(kGfxThreadingModeDirect);
        PLIMO_DELETE(client, kMemGfxDevice);
        return nullptr;
    }
    return client;
}
