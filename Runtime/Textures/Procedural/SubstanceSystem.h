#pragma once

#include "Platform/Substance/SubstanceKit.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialData.h"
#include "Runtime/Textures/Procedural/SubstanceMessage.h"

#include <atomic>
#include <map>
#include <set>
#include <utility>
#include <vector>

class Image;
class ProceduralMaterial;
struct SubstanceLinkedHandle;

// Moves procedural-material work between the main thread and one processing thread: the main thread
// queues linking and generation, the processing thread drives the kit and reports back, and the main
// thread uploads the results. At most one exists; the player makes none.
class SubstanceSystem
{
public:
    template <typename Key, typename Value>
    using Map = std::map<Key, Value, std::less<Key>, stl_allocator<std::pair<const Key, Value>, kMemSubstance>>;
    typedef std::set<int32_t, std::less<int32_t>, stl_allocator<int32_t, kMemSubstance>> IDSet;
    typedef std::vector<std::pair<int32_t, GeneratedOutput>, stl_allocator<std::pair<int32_t, GeneratedOutput>, kMemSubstance>>
        ResultList;
    typedef std::vector<ProceduralMaterialData*, stl_allocator<ProceduralMaterialData*, kMemSubstance>> SnapshotList;

    // The game time animated materials follow; the creator passes the clock it runs on.
    typedef double (*TimeSource)();

    // Makes the system with a kit context of its own (the engine's callbacks) and makes it the one
    // GetSubstanceSystem answers. Null when the kit refuses the context or a system exists.
    static SubstanceSystem* Create(TimeSource currentTime);
    // Stops the processing thread, releases what is queued and forgets the system.
    static void Destroy();

    bool StartProcessingThread();
    void StopProcessingThread();

    // The main-thread step; preloadManager tells the preload manager's call apart.
    void Update(bool preloadManager);
    bool IsProcessing() const;
    void WaitForAll();
    // True when a link request for the material is already queued.
    bool QueueForLinking(ProceduralMaterial& material);

    void Post(SubstanceMessageQueue& queue, const SubstanceMessage& message);
    // Raises pending messages, then posts to the front queue (main thread).
    void PostFront(const SubstanceMessage& message);
    // From the processing thread, under the report lock.
    void Report(const SubstanceMessage& message);
    void ReportError(int32_t material, uint32_t code, const char* text);
    void LockReports();
    void UnlockReports();
    void Dispatch(SubstanceMessageQueue& queue);

    void LinkWaiting();
    void IntegrateSnapshot(ProceduralMaterialData* snapshot, bool queueGeneration);
    void ReleaseSnapshot(ProceduralMaterialData* snapshot);
    void GenerateSnapshot(ProceduralMaterialData* snapshot);

    void SetMemoryBudget(SubstanceLinkedHandle* handle, bool active);
    void ActivateHandle(SubstanceLinkedHandle* handle);
    void ReleaseInputImages(SubstanceLinkedHandle* handle);
    void DecodeTextureInput();
    // The handle's users change on the main thread only; from the processing thread through a report.
    void AddHandleUser(SubstanceLinkedHandle* handle, int32_t material);
    void RemoveHandleUser(SubstanceLinkedHandle* handle, int32_t material);
    void ForgetHandle(SubstanceLinkedHandle* handle);
    const IDSet* GetHandleUsers(SubstanceLinkedHandle* handle) const;

    // The loading code raises it from loading threads.
    void AddLoad() { m_LoadCounter.fetch_add(1); }
    int32_t GetLoadCounter() const { return m_LoadCounter.load(); }
    void AddAnimated(int32_t material);
    void RemoveAnimated(int32_t material);
    const dynamic_array<int32_t>& GetAnimated() const { return m_Animated; }
    void SetProcessorUsage(int32_t usage) { m_ProcessorUsage = usage; }
    int32_t GetProcessorUsage() const { return m_ProcessorUsage; }
    // For the budget's processor table; the machine's count unless set.
    void SetProcessorCount(int32_t count) { m_ProcessorCount = count; }

    SubstanceContext* GetKitContext() const { return m_KitContext; }
    SubstanceMessageQueue& GetFrontQueue() { return m_FrontQueue; }
    int32_t GetPendingMessages() const { return m_PendingMessages.load(); }
    int32_t GetOutputsAwaitingUpload() const { return m_OutputsAwaitingUpload.load(); }
    int32_t GetFencesAwaiting() const { return m_FencesAwaiting.load(); }
    size_t GetReceivedResultCount() const { return m_ReceivedResults.size(); }
    SubstanceLinkedHandle* GetActiveHandle() const { return m_ActiveHandle.load(); }
    bool IsProcessingThreadBusy() const { return m_Busy.load() > 0; }
    bool IsReady() const { return m_Ready.load() > 0; }
    void SetCurrentSnapshot(ProceduralMaterialData* snapshot) { m_CurrentSnapshot = snapshot; }

    // Processing thread: what generation and linking share with the system.
    Map<uint32_t, SubstanceOutputInfo>& GetOutputTable() { return m_OutputTable; }
    Map<int32_t, GeneratedOutput>& GetGenerationResults() { return m_GenerationResults; }
    SnapshotList& GetLinkList() { return m_LinkList; }
    // The kit's image-input request, served on the main thread.
    void RequestTextureInput(int32_t material, int32_t texture, Image* destination);

    // The kit's allocator: substance label, allowed to fail.
    static void* OnMalloc(size_t size, size_t alignment);
    static void OnFree(void* memory);

    ~SubstanceSystem();

private:
    SubstanceSystem();
    static void* ProcessingThreadMain(void* system);
    static void OnKitOutput(void* userData, SubstanceHandle* handle, uint32_t outputIdentifier, void* pixels,
                            const SubstanceOutputDesc* desc);
    static void OnKitImageInput(void* userData, SubstanceHandle* handle, SubstanceKitImageInput* input);
    void UploadReceivedResults();
    void FreeMessage(const SubstanceMessage& message);
    bool ExchangeRequestFlag()
    {
        int32_t expected = 1;
        return m_InputRequestFlag.compare_exchange_strong(expected, 0);
    }

    SubstanceContext* m_KitContext = nullptr;
    std::atomic<int32_t> m_LoadCounter{0};
    Map<uint32_t, SubstanceOutputInfo> m_OutputTable;
    Semaphore m_WakeSemaphore;
    Semaphore m_ReportSemaphore;
    std::atomic<int32_t> m_PendingMessages{0};
    std::atomic<int32_t> m_Busy{0};
    SubstanceMessageQueue m_FrontQueue;
    SubstanceMessageQueue m_BackQueue;
    SubstanceMessageQueue m_ReportQueue;
    std::atomic<int32_t> m_ReportLock{0};
    std::atomic<int32_t> m_LockWaiter{0};
    std::atomic<int32_t> m_LinkRequests{0};
    SnapshotList m_LinkList;
    ProceduralMaterialData* m_CurrentSnapshot = nullptr;
    Map<int32_t, GeneratedOutput> m_GenerationResults;
    Map<int32_t, ResultList> m_ReceivedResults;
    std::atomic<int32_t> m_OutputsAwaitingUpload{0};
    std::atomic<int32_t> m_FencesAwaiting{0};
    std::atomic<int32_t> m_Ready{0};
    int32_t m_InputRequestMaterial = 0;
    int32_t m_InputRequestTexture = 0;
    Image* m_InputRequestImage = nullptr;
    std::atomic<int32_t> m_InputRequestFlag{0};
    dynamic_array<int32_t> m_Animated;
    std::atomic<SubstanceLinkedHandle*> m_ActiveHandle{nullptr};
    int32_t m_ProcessorUsage = 0;
    int32_t m_ProcessorCount = 0;
    bool m_Waiting = false;
    TimeSource m_CurrentTime = nullptr;
    std::atomic<int32_t> m_InputRequestDone{0};
    Map<SubstanceLinkedHandle*, IDSet> m_HandleUsers;
    Thread m_Thread;
    std::atomic<bool> m_Stopping{false};
};

SubstanceSystem* GetSubstanceSystem();
// Queues generation of the material, or with release the release of its handle's input images.
void QueueSubstance(SubstanceSystem& system, ProceduralMaterial& material, bool release);
// On the main thread while the processing thread holds the back queue, deferred to it; else at once.
void ReleaseKitHandle(SubstanceSystem& system, SubstanceHandle* kitHandle);

// Linking and generation on the processing thread.
void PackSubstances(SubstanceSystem& system, SubstanceSystem::SnapshotList& snapshots);
bool GenerateProceduralMaterial(SubstanceSystem& system, ProceduralMaterialData& snapshot);
