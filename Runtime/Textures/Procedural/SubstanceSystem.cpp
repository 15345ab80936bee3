/*
 * Runs procedural materials through linking, generation and upload, shared between the main thread
 * and one processing thread. Requests enter the front queue as snapshots, and Update swaps that
 * queue with the back queue when the processing thread is idle. The thread answers through the
 * report queue, which a small lock guards, and Update dispatches those answers on the main thread.
 * A linked snapshot is integrated into its material, which may then queue generation, and received
 * pixels wait per material until they are uploaded. Atomic counters of messages, link requests,
 * outputs and fences tell WaitForAll when nothing is left.
 */
#include "Runtime/Textures/Procedural/SubstanceSystem.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralObjects.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Procedural/SubstanceLinkedHandle.h"
#include "Runtime/Textures/Procedural/SubstanceOutputMemory.h"

#include <algorithm>
#include <cstring>

namespace
{
// Loading threads ask for it as they start their step.
std::atomic<SubstanceSystem*> s_System{nullptr};

// Results uploaded per main-thread step.
const size_t kUploadsPerStep = 40;
// A queue that held more gives its storage back after dispatch.
const size_t kQueueKeepCapacity = 32;


// True only for the caller that made the change, so it serves as a try-lock, as the claim on the
// idle thread and as the test of the waiter flag. The strong form does not fail while the value
// equals the expected one.
bool ExchangeIfEqual(std::atomic<int32_t>& value, int32_t expected, int32_t desired)
{
    return value.compare_exchange_strong(expected, desired);
}
} // namespace

void SubstanceMessageQueue::Swap(SubstanceMessageQueue& other)
{
    std::swap(data, other.data);
    // The label travels with the storage, because Free and Post must use the label the storage was
    // allocated with.
    std::swap(label, other.label);
    std::swap(size, other.size);
    std::swap(capacity, other.capacity);
}

void SubstanceMessageQueue::Free()
{
    if (data != nullptr)
        FreeWithLabel(data, label);
    // The label stays, so the queue can be used again: with capacity 0 the next Post allocates
    // anew.
    data = nullptr;
    size = 0;
    capacity = 0;
}

SubstanceSystem* GetSubstanceSystem()
{
    return s_System.load();
}

SubstanceSystem::SubstanceSystem() : m_Animated(kMemSubstance) {}

SubstanceSystem* SubstanceSystem::Create(TimeSource currentTime)
{
    if (s_System.load() != nullptr)
        return nullptr;
    SubstanceSystem* system = PLIMO_NEW(SubstanceSystem, kMemSubstance)();
    system->m_CurrentTime = currentTime;
    // The system is passed as user data, which is how the static OnKitOutput finds its tables
    // again.
    const SubstanceContextCallbacks callbacks = {&OnKitOutput, &OnKitImageInput, &OnMalloc, &OnFree, system};
    if (substanceContextInit(&system->m_KitContext, &callbacks) != 0)
    {
        LogReport(kLogModeError, 0, "Failed to initialize substance context");
        PLIMO_DELETE(system, kMemSubstance);
        return nullptr;
    }
    // Published only after the context exists, so GetSubstanceSystem does not return a system
    // whose initialization failed.
    s_System.store(system);
    return system;
}

void SubstanceSystem::Destroy()
{
    SubstanceSystem* system = s_System.load();
    if (system == nullptr)
        return;
    // The thread dispatches the back queue and uses the system's members, so it must have ended
    // before they are destroyed.
    system->StopProcessingThread();
    PLIMO_DELETE(system, kMemSubstance);
    s_System.store(nullptr);
    // Comes after the delete, because the destructor frees pixels and those blocks may land among
    // the recycled ones.
    ReleaseRecycledOutputPixels();
}

SubstanceSystem::~SubstanceSystem()
{
    // Messages own snapshots, kit handles or pixels through plain pointers, so each one left over
    // is freed before the storage of its queue.
    for (SubstanceMessageQueue* queue : {&m_FrontQueue, &m_BackQueue, &m_ReportQueue})
    {
        for (size_t i = 0; i < queue->size; ++i)
            FreeMessage(queue->data[i]);
        queue->Free();
    }
    for (ProceduralMaterialData* snapshot : m_LinkList)
        DeleteSnapshot(snapshot);
    for (auto& [texture, output] : m_GenerationResults)
        OnFree(output.pixels);
    for (auto& [material, results] : m_ReceivedResults)
        for (auto& [texture, output] : results)
            OnFree(output.pixels);
    // The context goes last, after the kit handles that leftover messages carried. It is null when
    // initialization failed before setting it.
    if (m_KitContext != nullptr)
        substanceContextRelease(m_KitContext);
}

// What a message that is never handled still owns.
void SubstanceSystem::FreeMessage(const SubstanceMessage& message)
{
    switch (message.kind)
    {
    case kSubstanceMessageReleaseSnapshot:
    case kSubstanceMessageGenerate:
    case kSubstanceMessageLink:
    case kSubstanceMessageIntegrateAndQueue:
    case kSubstanceMessageIntegrate:
        DeleteSnapshot(static_cast<ProceduralMaterialData*>(message.pointer));
        break;
    case kSubstanceMessageReleaseKitHandle:
        substanceHandleRelease(static_cast<SubstanceHandle*>(message.pointer));
        break;
    case kSubstanceMessageResult:
        OnFree(message.output.pixels);
        break;
    default:
        break;
    }
}

bool SubstanceSystem::StartProcessingThread()
{
    m_Stopping.store(false);
    m_Thread.SetName("Substance");
    return m_Thread.Run(&ProcessingThreadMain, this);
}

void SubstanceSystem::StopProcessingThread()
{
    if (!m_Thread.IsRunning())
        return;
    // Set before the signal, so the thread sees the flag when it wakes and leaves its loop. A
    // dispatch already running is finished first, and messages still queued are left to the
    // destructor.
    m_Stopping.store(true);
    m_WakeSemaphore.Signal();
    m_Thread.WaitForExit(false);
}

void* SubstanceSystem::ProcessingThreadMain(void* userData)
{
    SubstanceSystem& system = *static_cast<SubstanceSystem*>(userData);
    for (;;)
    {
        system.m_WakeSemaphore.WaitForSignal();
        if (system.m_Stopping.load())
            break;
        // A wake-up without a claimed back queue has nothing to dispatch.
        if (system.m_Busy.load() == 0)
            continue;
        system.Dispatch(system.m_BackQueue);
        // Gives the back queue back to the main thread. Cleared any earlier, Update could swap the
        // queue while it is still being dispatched.
        system.m_Busy.store(0);
    }
    return nullptr;
}

void SubstanceSystem::Post(SubstanceMessageQueue& queue, const SubstanceMessage& message)
{
    if (queue.size == queue.capacity)
    {
        // Doubles from 1, so capacities run 1, 2, 4, 8 and so on; the 33rd message grows the
        // storage from 32 to 64.
        const size_t capacity = queue.capacity == 0 ? 1 : queue.capacity * 2;
        queue.data = static_cast<SubstanceMessage*>(
            ReallocateWithLabel(queue.data, capacity * sizeof(SubstanceMessage), 16, queue.label));
        queue.capacity = capacity;
    }
    queue.data[queue.size++] = message;
}

void SubstanceSystem::PostFront(const SubstanceMessage& message)
{
    // Counted before it is queued, so IsProcessing cannot miss it. No lock is taken here, so calls
    // must not overlap each other or the swap in Update.
    m_PendingMessages.fetch_add(1);
    Post(m_FrontQueue, message);
}

void SubstanceSystem::LockReports()
{
    for (;;)
    {
        if (ExchangeIfEqual(m_ReportLock, 0, 1))
            return;
        // The flag asks Update to signal after it lets go of the lock. If the second try succeeds,
        // the flag stays set and a later signal finds nobody waiting; the next wait then returns
        // at once, and the loop simply tries the lock again.
        m_LockWaiter.store(1);
        // One more try: the main thread may have let go before it could see the waiter flag.
        if (ExchangeIfEqual(m_ReportLock, 0, 1))
            return;
        m_ReportSemaphore.WaitForSignal();
    }
}

void SubstanceSystem::UnlockReports()
{
    m_ReportLock.store(0);
}

void SubstanceSystem::Report(const SubstanceMessage& message)
{
    LockReports();
    m_PendingMessages.fetch_add(1);
    Post(m_ReportQueue, message);
    UnlockReports();
}

void SubstanceSystem::ReportError(int32_t material, uint32_t code, const char* text)
{
    SubstanceMessage message;
    message.kind = kSubstanceMessageError;
    message.ids.id = material;
    message.ids.value = static_cast<int32_t>(code);
    // Only the pointer is stored, so the text must stay valid until the main thread dispatches the
    // message; a string literal does.
    message.text = text;
    Report(message);
}

// Handles the messages in the order they were posted, for the back queue on the processing thread
// and for the report queue on the main thread. Handlers may post to another queue, but the one
// being walked must not be changed by them.
void SubstanceSystem::Dispatch(SubstanceMessageQueue& queue)
{
    for (size_t i = 0; i < queue.size; ++i)
    {
        const SubstanceMessage message = queue.data[i];
        switch (message.kind)
        {
        case kSubstanceMessageAddHandleUser:
        {
            auto* handle = static_cast<SubstanceLinkedHandle*>(message.pointer);
            // The instance ID selects the action: a nonzero one is added as a user of the handle,
            // while 0 forgets the handle.
            if (message.instanceID != 0)
                AddHandleUser(handle, message.instanceID);
            else
                ForgetHandle(handle);
            break;
        }
        case kSubstanceMessageReleaseSnapshot:
            ReleaseSnapshot(static_cast<ProceduralMaterialData*>(message.pointer));
            break;
        case kSubstanceMessageError:
        {
            // Materials are named by instance ID, since one may be destroyed while its message is
            // under way. The error is then logged with INVALID as the name.
            ProceduralMaterial* material = ResolveProceduralObject<ProceduralMaterial>(message.ids.id);
            LogReport(kLogModeError, material != nullptr ? message.ids.id : 0, "%s Material(%s) Error Code (%u)",
                      message.text, material != nullptr ? material->GetName() : "INVALID",
                      static_cast<uint32_t>(message.ids.value));
            break;
        }
        case kSubstanceMessageLinkWaiting:
            LinkWaiting();
            break;
        case kSubstanceMessageReady:
            m_Ready.store(1);
            break;
        case kSubstanceMessageGenerate:
            GenerateSnapshot(static_cast<ProceduralMaterialData*>(message.pointer));
            break;
        case kSubstanceMessageRelease:
            if (ProceduralMaterial* material = ResolveProceduralObject<ProceduralMaterial>(message.ids.id))
                QueueSubstance(*this, *material, true);
            break;
        case kSubstanceMessageLink:
            // Only collects the snapshot; the link-waiting message queued behind it processes the
            // whole list at once.
            m_LinkList.push_back(static_cast<ProceduralMaterialData*>(message.pointer));
            break;
        case kSubstanceMessageIntegrateAndQueue:
            IntegrateSnapshot(static_cast<ProceduralMaterialData*>(message.pointer), true);
            break;
        case kSubstanceMessageReleaseKitHandle:
            substanceHandleRelease(static_cast<SubstanceHandle*>(message.pointer));
            break;
        case kSubstanceMessageIntegrate:
            IntegrateSnapshot(static_cast<ProceduralMaterialData*>(message.pointer), false);
            break;
        case kSubstanceMessageResult:
            m_ReceivedResults[message.ids.id].emplace_back(message.ids.value, message.output);
            // Raised before the pending message count drops below, so the work stays visible to
            // IsProcessing on its way from message to upload.
            m_OutputsAwaitingUpload.fetch_add(1);
            break;
        case kSubstanceMessageWaitFence:
            if (GfxDevice* device = GetUncheckedGfxDevice())
                device->WaitOnCPUFence(static_cast<uint32_t>(message.fence));
            m_FencesAwaiting.fetch_sub(1);
            break;
        case kSubstanceMessageNoResult:
            if (ProceduralMaterial* material = ResolveProceduralObject<ProceduralMaterial>(message.ids.id))
                material->AddPending(-1);
            break;
        default:
            break;
        }
        // Lowered after the handling, so whatever the handler posted is already counted and the
        // total does not touch 0 in between.
        m_PendingMessages.fetch_sub(1);
    }
    // A queue of 33 messages or more returns its storage after a burst, while one of 32 or fewer
    // keeps it for the next step.
    if (queue.size > kQueueKeepCapacity)
        queue.Free();
    else
        queue.size = 0;
}

void SubstanceSystem::Update(bool preloadManager)
{
    // 1. Link requests of the last step go over as one message.
    int32_t requests = m_LinkRequests.load();
    // Takes the count and sets it to 0 in one step. A failed exchange reloads requests, so one
    // added meanwhile is not lost.
    while (!m_LinkRequests.compare_exchange_weak(requests, 0))
    {
    }
    if (requests > 0)
    {
        SubstanceMessage link;
        link.kind = kSubstanceMessageLinkWaiting;
        // Lands behind the link messages already in the front queue, so their snapshots are in the
        // list when it is handled. Three requests, for example, give three link messages and one
        // of these.
        PostFront(link);
    }
    // 2. Reports, only when the lock is free at once.
    if (ExchangeIfEqual(m_ReportLock, 0, 1))
    {
        Dispatch(m_ReportQueue);
        // Unlocked before the waiter is signalled, so the woken thread can find the lock free.
        UnlockReports();
        if (ExchangeIfEqual(m_LockWaiter, 1, 0))
            m_ReportSemaphore.Signal();
    }
    // 3. The front queue goes to the processing thread when it is idle.
    if (!m_FrontQueue.empty() && ExchangeIfEqual(m_Busy, 0, 1))
    {
        // The back queue was emptied by its last dispatch, so the swap hands over the waiting
        // messages and gives the front queue reusable storage.
        m_FrontQueue.Swap(m_BackQueue);
        m_WakeSemaphore.Signal();
    }
    // 4.
    DecodeTextureInput();
    // 5. Animated materials follow the game time, but not while everything is awaited.
    if (!m_Waiting && !preloadManager && IsPlayModeActive() && m_CurrentTime != nullptr)
    {
        const float time = static_cast<float>(m_CurrentTime());
        for (size_t i = 0; i < m_Animated.size();)
        {
            ProceduralMaterial* material = ResolveProceduralObject<ProceduralMaterial>(m_Animated[i]);
            if (material == nullptr)
            {
                // The index is not advanced, because the next entry has moved into this place.
                m_Animated.erase(m_Animated.begin() + i);
                continue;
            }
            material->UpdateAnimatedTime(time);
            ++i;
        }
    }
    // 6. and 7.
    UploadReceivedResults();
}

void SubstanceSystem::UploadReceivedResults()
{
    // The limit counts materials, not outputs. With 45 materials waiting, 40 are handled now with
    // all their outputs and 5 remain for the next step.
    const size_t count = std::min(m_ReceivedResults.size(), kUploadsPerStep);
    for (size_t n = 0; n < count; ++n)
    {
        auto entry = m_ReceivedResults.begin();
        ResultList& results = entry->second;
        ProceduralMaterial* material = ResolveProceduralObject<ProceduralMaterial>(entry->first);
        if (material != nullptr)
        {
            Map<int32_t, GeneratedOutput> uploaded;
            for (auto& [textureID, output] : results)
            {
                ProceduralTexture* texture = ResolveProceduralObject<ProceduralTexture>(textureID);
                if (texture != nullptr)
                {
                    // Uploaded pixels are held until the whole material is done. If texture 7
                    // comes twice, both are uploaded in order, the first pixels are freed at the
                    // second, and the second ones after the loop.
                    texture->UploadGenerated(output);
                    // A later output of the same texture replaces the earlier, whose pixels go now.
                    auto [at, inserted] = uploaded.try_emplace(textureID, output);
                    if (!inserted)
                    {
                        OnFree(at->second.pixels);
                        at->second = output;
                    }
                }
                else
                {
                    OnFree(output.pixels);
                }
                m_OutputsAwaitingUpload.fetch_sub(1);
            }
            // The first results of a material also end its share in the usersPending count of the
            // linked handle, and clearing the flag makes that happen once.
            if (material->HasFlag(kProceduralFirstResultsPending))
            {
                material->SetFlag(kProceduralFirstResultsPending, false);
                if (material->GetData().linkedHandle != nullptr)
                    material->GetData().linkedHandle->usersPending.fetch_sub(1);
            }
            material->AddPending(-1);
            for (auto& [textureID, output] : uploaded)
                OnFree(output.pixels);
        }
        else
        {
            // The material is gone, so its pixels are freed without upload, and the output count
            // drops by the same number as if they had been uploaded.
            for (auto& [textureID, output] : results)
                OnFree(output.pixels);
            m_OutputsAwaitingUpload.fetch_sub(static_cast<int32_t>(results.size()));
        }
        m_ReceivedResults.erase(entry);
    }
    // One fence follows the uploads once no output is left waiting. It is counted before it is
    // posted, and the processing thread waits on it, so the main thread does not block.
    if (count >= 1 && m_OutputsAwaitingUpload.load() == 0)
    {
        GfxDevice* device = GetUncheckedGfxDevice();
        m_FencesAwaiting.fetch_add(1);
        SubstanceMessage fence;
        fence.kind = kSubstanceMessageWaitFence;
        fence.fence = device != nullptr ? device->InsertCPUFence() : 0;
        PostFront(fence);
    }
}

bool SubstanceSystem::IsProcessing() const
{
    // A link request that the next step turns into a link message is work too: a material queued for linking
    // again while reports are dispatched would otherwise let a wait end before it is linked.
    return m_PendingMessages.load() > 0 || m_LinkRequests.load() > 0 || m_OutputsAwaitingUpload.load() > 0 ||
           m_FencesAwaiting.load() > 0;
}

void SubstanceSystem::WaitForAll()
{
    m_Waiting = true;
    while (IsProcessing())
    {
        // The main thread must drive Update itself, or reports and uploads would stand still.
        // Another thread only sleeps and relies on the main thread's steps.
        if (Thread::CurrentThreadIsMainThread())
            Update(false);
        Thread::Sleep(0.001);
    }
    m_Waiting = false;
}

void SubstanceSystem::AddAnimated(int32_t material)
{
    // An ID is listed once, so a material is not updated twice in a step and a single removal is
    // enough.
    if (std::find(m_Animated.begin(), m_Animated.end(), material) == m_Animated.end())
        m_Animated.push_back(material);
}

void SubstanceSystem::RemoveAnimated(int32_t material)
{
    auto at = std::find(m_Animated.begin(), m_Animated.end(), material);
    if (at != m_Animated.end())
        m_Animated.erase(at);
}

void SubstanceSystem::LinkWaiting()
{
    if (!m_LinkList.empty())
        PackSubstances(*this, m_LinkList);
    bool generateAny = false;
    int32_t last = 0;
    const bool playing = IsPlayModeActive();
    for (ProceduralMaterialData* snapshot : m_LinkList)
    {
        SubstanceMessage message;
        message.pointer = snapshot;
        last = snapshot->materialInstanceID;
        const bool onDemand = IsOnDemandBehavior(snapshot->loadingBehavior);
        // Broken snapshots are integrated without generation, and so are on-demand ones that
        // nobody requested while playing. An on-demand material outside play mode, or one already
        // requested, goes on to generation.
        if (snapshot->HasFlag(kProceduralBroken) || (!snapshot->HasFlag(kProceduralRequested) && playing && onDemand))
        {
            message.kind = kSubstanceMessageIntegrate;
        }
        else
        {
            message.kind = kSubstanceMessageIntegrateAndQueue;
            generateAny = generateAny || !onDemand;
        }
        Report(message);
    }
    // Posted after the snapshots, so the main thread has integrated them and queued their
    // generation before it queues the release for the last material. On-demand snapshots alone do
    // not cause it.
    if (generateAny)
    {
        SubstanceMessage release;
        release.kind = kSubstanceMessageRelease;
        release.ids.id = last;
        Report(release);
    }
    // The snapshots now belong to the reported messages, so the list is cleared without deleting
    // them.
    m_LinkList.clear();
}

void SubstanceSystem::IntegrateSnapshot(ProceduralMaterialData* snapshot, bool queueGeneration)
{
    ProceduralMaterial* material = ResolveProceduralObject<ProceduralMaterial>(snapshot->materialInstanceID);
    // Must precede QueueSubstance, which reads the material's own data to choose between
    // generating and linking. If the material no longer exists, the snapshot is just deleted.
    if (material != nullptr)
        material->TakeSnapshot(*snapshot);
    DeleteSnapshot(snapshot);
    if (queueGeneration && material != nullptr)
        QueueSubstance(*this, *material, false);
}

void SubstanceSystem::ReleaseSnapshot(ProceduralMaterialData* snapshot)
{
    if (snapshot->linkedHandle != nullptr && snapshot->linkedHandle->kitHandle != nullptr)
        SetMemoryBudget(snapshot->linkedHandle, false);
    DeleteSnapshot(snapshot);
}

// True means a link message for this material was already waiting, which the caller uses to
// correct the pending count. False covers both a newly queued snapshot and a material that needs
// no linking.
bool SubstanceSystem::QueueForLinking(ProceduralMaterial& material)
{
    const ProceduralMaterialData& data = material.GetData();
    if (data.HasFlag(kProceduralBroken) || data.GetKitHandle() != nullptr)
        return false;
    // Only the front queue is searched, since the back queue belongs to the processing thread
    // while it is busy.
    for (size_t i = 0; i < m_FrontQueue.size; ++i)
    {
        const SubstanceMessage& message = m_FrontQueue.data[i];
        if (message.kind == kSubstanceMessageLink &&
            static_cast<ProceduralMaterialData*>(message.pointer)->materialInstanceID == material.GetInstanceID())
            return true;
    }
    ProceduralMaterialData* snapshot = NewSnapshot(ProceduralMaterialData());
    material.FillSnapshot(*snapshot);
    SubstanceMessage message;
    message.kind = kSubstanceMessageLink;
    message.pointer = snapshot;
    PostFront(message);
    // Counted after the message is queued, so the link-waiting message made from this count comes
    // behind it.
    m_LinkRequests.fetch_add(1);
    return false;
}

void QueueSubstance(SubstanceSystem& system, ProceduralMaterial& material, bool release)
{
    if (material.HasFlag(kProceduralBroken))
        return;
    if (material.HasFlag(kProceduralFrozen))
    {
        LogReport(kLogModeError, material.GetInstanceID(),
                  "ProceduralMaterial %s has been frozen with FreezeAndReleaseSourceData() and %s() cannot be used "
                  "anymore.",
                  material.GetName(), "QueueSubstance");
        return;
    }
    ProceduralMaterialData& data = material.GetData();
    SubstanceMessageQueue& front = system.GetFrontQueue();
    // A material with a kit handle can generate or release right away; one without has to be
    // linked first.
    if (data.GetKitHandle() != nullptr)
    {
        const int32_t kind = release ? kSubstanceMessageReleaseSnapshot : kSubstanceMessageGenerate;
        if (release)
            system.ReleaseInputImages(data.linkedHandle);
        for (size_t i = 0; i < front.size; ++i)
        {
            if (front.data[i].kind != kind)
                continue;
            auto* queued = static_cast<ProceduralMaterialData*>(front.data[i].pointer);
            // One waiting release per linked handle is enough, even if another material asked for
            // it, because the release acts on the handle. Generation is matched by material
            // instead.
            if (release && queued->linkedHandle == data.linkedHandle)
                return;
            if (!release && queued->materialInstanceID == material.GetInstanceID())
            {
                // The request merges into the one still waiting.
                material.FillSnapshot(*queued);
                // Two requests now end in one result, and a result takes only one off the pending
                // count, so the surplus is removed here.
                material.AddPending(-1);
                return;
            }
        }
        ProceduralMaterialData* snapshot = NewSnapshot(ProceduralMaterialData());
        material.FillSnapshot(*snapshot);
        SubstanceMessage message;
        message.kind = kind;
        message.pointer = snapshot;
        system.PostFront(message);
        return;
    }
    const bool playing = IsPlayModeActive();
    // LinkWaiting tests this flag; without it an on-demand material would be linked in play mode
    // but not generated.
    if (playing && IsOnDemandBehavior(data.loadingBehavior))
        data.flags |= kProceduralRequested;
    // A request that joins a waiting link gives up its own pending count, except for
    // bake-and-discard materials in play mode, which keep it.
    if (system.QueueForLinking(material) && !(playing && data.loadingBehavior == kProceduralBakeAndDiscard))
        material.AddPending(-1);
}

void* SubstanceSystem::OnMalloc(size_t size, size_t alignment)
{
    // At least 16-byte alignment is requested. An alignment above 32 yields null from
    // AllocateOutputPixels and is logged like a failed allocation.
    void* memory = AllocateOutputPixels(size, std::max<size_t>(alignment, 16));
    if (memory == nullptr)
        LogReport(kLogModeError, 0, "Could not allocate %d bytes in OnMalloc (SubstanceSystem)", static_cast<int>(size));
    return memory;
}

void SubstanceSystem::OnFree(void* memory)
{
    FreeOutputPixels(memory);
}

void SubstanceSystem::OnKitOutput(void* userData, SubstanceHandle*, uint32_t outputIdentifier, void* pixels,
                                  const SubstanceOutputDesc* desc)
{
    SubstanceSystem& system = *static_cast<SubstanceSystem*>(userData);
    auto info = system.m_OutputTable.find(outputIdentifier);
    if (info == system.m_OutputTable.end())
    {
        // The callback owns the pixels it is given, so those of an output missing from the table
        // must be freed here.
        OnFree(pixels);
        return;
    }
    GeneratedOutput& result = system.m_GenerationResults[info->second.texture];
    // A new record has null pixels, which OnFree accepts. If an earlier output for the same
    // texture is still held, its pixels are freed before the newer ones replace them.
    OnFree(result.pixels);
    result.pixels = static_cast<uint8_t*>(pixels);
    result.desc = *desc;
}
