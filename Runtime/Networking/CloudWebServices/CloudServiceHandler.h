#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Networking/CloudWebServices/CloudJobScheduler.h"
#include "Runtime/Networking/CloudWebServices/DataDispatcher.h"
#include "Runtime/Networking/CloudWebServices/DataProducer.h"
#include "Runtime/Networking/CloudWebServices/RestDownloader.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace PlimoEngine
{
namespace CloudWebService
{
class QueuedEvent;

enum CloudServiceType : int32_t
{
    kCloudServiceUnknown = 0,
    kCloudServiceAnalytics = 1,
    kCloudServiceEditor = 2,
    kCloudServiceTypeCount = 3,
};

// "UnknownType", "Analytics", "Editor"; null for other values.
const char* GetCloudServiceTypeName(CloudServiceType type);

class ICloudServiceHandlerListener
{
public:
    virtual void OnFileDownloaded(const core::string& fileName, const core::string& etag, bool changed,
                                  int32_t responseCode) = 0;
    virtual void OnFileRead(const core::string& fileName, const core::string& content, bool success) = 0;
    virtual ~ICloudServiceHandlerListener() = default;
};

// Everything one cloud service needs: its worker, producer, dispatcher, REST client, its folder and a
// first-in first-out queue of file downloads into that folder.
class CloudServiceHandler
{
public:
    enum SetupFlags : uint32_t
    {
        kDeleteArchiveFolder = 1u << 0,
        kDeleteServiceFolder = 1u << 1,
    };

    static constexpr size_t kReadBufferSize = 2048;

    CloudServiceHandler(CloudServiceType type);
    CloudServiceHandler(const CloudServiceHandler&) = delete;
    CloudServiceHandler& operator=(const CloudServiceHandler&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    // The last one shuts the handler down and frees it.
    void Release();

    // A read job may be calling the listener on a worker: the change waits for that call to end, so a
    // listener cleared here is never called again.
    void SetListener(ICloudServiceHandlerListener* listener)
    {
        Mutex::AutoLock lock(m_ListenerLock);
        m_Listener = listener;
    }
    bool Initialize(const core::string& identifier, uint32_t flags);
    bool Shutdown();
    bool StartEventSession(const core::string& sessionHeader, int32_t eventsPerSession,
                           int32_t flushIntervalSeconds);
    bool StopEventSession(bool flushNow);
    bool CloseEventSession();
    bool SetConfig(const DataDispatcherConfig& config, const WebRequestRestHeaderMap* extraHeaders);
    bool PauseDispatch();
    void ResetRetryDelay();
    bool QueueEvent(QueuedEvent* event);
    bool FlushEvents();

    // A name stays inside the service folder: no ".." part, no leading "/".
    bool DownloadFile(const core::string& fileName, const core::string& url,
                      const WebRequestRestHeaderMap* headers);
    bool SaveFile(const core::string& fileName, const void* bytes, size_t size);
    bool SaveFile(const core::string& fileName, const core::string& bytes)
    {
        return SaveFile(fileName, bytes.data(), bytes.size());
    }
    bool ReadFile(const core::string& fileName, core::string& out);
    bool ReadFileAsync(const core::string& fileName);

    // The manager's frame step; true when the handler leaves the update list.
    bool Update();

    CloudServiceType GetType() const { return m_Type; }
    const core::string& GetServiceName() const { return m_ServiceName; }
    const core::string& GetServiceFolder() const { return m_ServiceFolder; }
    const core::string& GetArchiveFolder() const { return m_ArchiveFolder; }
    bool IsInitialized() const { return m_Initialized.load(std::memory_order_acquire); }
    size_t GetQueuedDownloadCount() const { return m_Downloads.size(); }
    WebRestFileDownloader* GetQueuedDownload(size_t index) const { return m_Downloads[index]; }
    DataDispatcher& GetDispatcher() { return m_Dispatcher; }
    DataProducer& GetProducer() { return m_Producer; }
    CloudJobScheduler& GetScheduler() { return m_Scheduler; }
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_seq_cst); }

    // base/Plimo/identifier/service, base the persistent path or, when that is empty, the temporary one.
    static core::string MakeServiceFolder(const core::string& persistentPath,
                                          const core::string& temporaryPath, const core::string& identifier,
                                          const core::string& serviceName);
    static bool IsServiceFileName(const core::string& fileName);

private:
    ~CloudServiceHandler();

    void SetupFolders(uint32_t flags);
    void ProcessDownloads();
    void DestroyDownload(WebRestFileDownloader* downloader);
    core::string FilePath(const core::string& fileName) const;
    static void ReadFileJob(void* record);

    CloudServiceType m_Type;
    core::string m_Identifier;
    core::string m_ServiceName;
    core::string m_ServiceFolder;
    core::string m_ArchiveFolder;
    DataDispatcherConfig m_Config;
    // The extra headers the last configuration set on the client, read on the main thread only.
    WebHeaderList m_AppliedHeaders;
    CloudJobScheduler m_Scheduler;
    DataProducer m_Producer;
    WebRequestRestClient m_Client;
    DataDispatcher m_Dispatcher;
    char* m_ReadBuffer = nullptr;
    std::atomic<bool> m_Initialized{false};
    std::atomic<int32_t> m_RefCount{1};
    dynamic_array<WebRestFileDownloader*> m_Downloads;
    Mutex m_ListenerLock;
    ICloudServiceHandlerListener* m_Listener = nullptr;
};
} // namespace CloudWebService
} // namespace PlimoEngine
