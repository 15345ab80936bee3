#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Networking/CloudWebServices/DataProducer.h"
#include "Runtime/Networking/CloudWebServices/EventSession.h"
#include "Runtime/Networking/CloudWebServices/RestDownloader.h"

#include <atomic>
#include <cstdint>
#include <set>

namespace PlimoEngine
{
namespace CloudWebService
{
class ICloudJobScheduler;
class IRestClient;

// How a service's sessions are posted.
struct DataDispatcherConfig
{
    DataDispatcherConfig();

    uint32_t format = 1;                      // 1 JSON object to URL 1; any other value lines to URL 2
    uint32_t maxEventsPerRequest = 1;         // 0 = no limit
    uint32_t archivedSessionExpiry = 2592000; // seconds; 0 = never
    uint32_t maxContinuousRequests = 20;      // 0 = no limit
    uint32_t continuousLimitWait = 60;        // seconds; 0 = no wait
    core::string headerKey;
    core::string commonKey;
    core::string eventsKey;
    core::string url1;
    core::string url2;
    dynamic_array<uint32_t> retryDelays; // seconds
};

// The dispatcher's two clocks: whole seconds since start (waits) and the wall clock (session expiry).
class IDispatcherClock
{
public:
    virtual uint32_t SecondsSinceStart() = 0;
    virtual uint64_t Now() = 0;
    virtual ~IDispatcherClock() = default;
};

// The time manager's real time since start and time().
IDispatcherClock& GetEngineDispatcherClock();

// Posts the producer's sessions and those left in the archive, a bounded batch at a time, retrying
// failed posts with back-off. Its jobs run on the service's single worker.
class DataDispatcher : public IDataProducerListener, public IRestDownloaderListener
{
public:
    enum State : uint32_t
    {
        kStopped = 0,
        kRunning = 1,
        kIdle = 3,
    };

    static constexpr uint32_t kDefaultRetryDelay = 60;

    explicit DataDispatcher(IRestClient* client);
    ~DataDispatcher() override;
    DataDispatcher(const DataDispatcher&) = delete;
    DataDispatcher& operator=(const DataDispatcher&) = delete;

    bool Init(const core::string& archiveFolder, char* readBuffer, size_t readBufferSize,
              ICloudJobScheduler* scheduler);
    bool Start(const DataDispatcherConfig* config);
    bool Pause();
    bool Shutdown();
    bool ScheduleDispatch();
    void ResetRetry();
    // Main thread, once per frame while running.
    void Update();

    void OnSessionStarted(EventSession& session) override;
    void OnSessionReady(EventSession& session) override;
    void OnDownloadDone(RestDownloader& downloader) override;

    // "data_block_id": the 128-bit SpookyHash of the body, both seeds 0, as 32 lower-case hex digits.
    static void MakeBlockId(const void* body, size_t size, char (&blockId)[33]);

    void SetClock(IDispatcherClock* clock) { m_Clock = clock; }
    uint32_t GetState() const { return m_State.load(std::memory_order_acquire); }
    // Running, or delivering a batch.
    bool IsRunning() const
    {
        const uint32_t state = GetState();
        return state == kRunning || state == 2;
    }
    bool IsIdle() const { return m_Idle.load(std::memory_order_acquire); }
    uint32_t GetWaitLength() const { return m_WaitLength.load(std::memory_order_acquire); }
    uint32_t GetWaitStart() const { return m_WaitStart.load(std::memory_order_acquire); }
    bool HasCurrentSession() const { return m_Current.load(std::memory_order_acquire) != nullptr; }
    const core::string& GetRequestBody() const { return m_Body; }

private:
    typedef std::set<core::string, std::less<core::string>, stl_allocator<core::string, kMemCloudService>>
        FolderSet;

    bool Schedule(void (*job)(void*));
    static void DispatchNextJob(void* dispatcher);
    static void BatchDeliveredJob(void* dispatcher);
    static void RetryAfterWaitJob(void* dispatcher);

    void DispatchNext();
    void OnBatchDelivered();
    void RetryAfterWait();
    bool TakeSession(EventSession& session);
    size_t SendBatch();
    void Send();
    void SetRequestHeaders();
    bool FinishSession(EventSession& session);
    void StopSession(EventSession& session);
    void ReportDeleteError(EventSession& session);
    void ReleaseSession(EventSession& session);
    EventSession* FindNextArchivedSession();
    bool HasExpired(uint64_t creationTime, uint64_t now) const;
    uint32_t SessionFormat(const EventSession& session) const;
    void BuildObjectBody(const EventSession& session, size_t count, const char* eventsArray);
    void BuildLinesBody(const EventSession& session, size_t count, const char* errorEvent);

    std::atomic<uint32_t> m_State{kStopped};
    const DataDispatcherConfig* m_Config = nullptr;
    core::string m_ArchiveFolder;
    // A finished download schedules from a web request's thread while the owner may shut down.
    std::atomic<ICloudJobScheduler*> m_Scheduler{nullptr};
    core::string m_ProducerSession;
    std::atomic<bool> m_Idle{true};
    char* m_ReadBuffer = nullptr;
    size_t m_ReadBufferSize = 0;
    uint64_t m_EventsInRequest = 0;
    uint64_t m_SkippedInRequest = 0;
    uint64_t m_Attempt = 0;
    std::atomic<uint64_t> m_RetryIndex{0};
    std::atomic<uint32_t> m_WaitStart{0};
    std::atomic<uint32_t> m_WaitLength{0};
    uint32_t m_ContinuousRequests = 0;
    uint32_t m_ExpiredDropped = 0;
    IRestClient* m_Client;
    RestDownloader m_Sink;
    core::string m_Body;
    std::atomic<EventSession*> m_Current{nullptr};
    EventSession m_Own;
    FolderSet m_FailedDeletions;
    IDispatcherClock* m_Clock;
};
} // namespace CloudWebService
} // namespace PlimoEngine
