#include "Runtime/Networking/CloudWebServices/CloudServiceHandler.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/FileSystem/FileAccessor.h"
#include "Runtime/FileSystem/FileUtilities.h"
#include "Runtime/FileSystem/LocalFileSystem.h"
#include "Runtime/Networking/CloudWebServices/CloudWebServicesManager.h"

#include <cstdio>
#include <cstring>

namespace PlimoEngine
{
namespace CloudWebService
{
namespace
{
const char* const kServiceTypeNames[] = {"UnknownType", "Analytics", "Editor"};

struct ReadFileRecord
{
    core::string fileName;
    CloudServiceHandler* handler;
    std::atomic<int32_t> refCount;
};
} // namespace

const char* GetCloudServiceTypeName(CloudServiceType type)
{
    return type >= 0 && type < kCloudServiceTypeCount ? kServiceTypeNames[type] : nullptr;
}

CloudServiceHandler::CloudServiceHandler(CloudServiceType type)
    : m_Type(type), m_Identifier(kMemCloudService), m_ServiceName(kMemCloudService),
      m_ServiceFolder(kMemCloudService), m_ArchiveFolder(kMemCloudService), m_Dispatcher(&m_Client),
      m_Downloads(kMemCloudService)
{
    if (const char* name = GetCloudServiceTypeName(type))
        m_ServiceName = name;
}

CloudServiceHandler::~CloudServiceHandler()
{
    if (CloudWebServicesManager* manager = GetCloudWebServicesManager())
        manager->EraseHandler(this);
}

void CloudServiceHandler::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    Shutdown();
    this->~CloudServiceHandler();
    FreeWithLabel(this, kMemCloudService);
}

core::string CloudServiceHandler::MakeServiceFolder(const core::string& persistentPath,
                                                    const core::string& temporaryPath,
                                                    const core::string& identifier,
                                                    const core::string& serviceName)
{
    const core::string& base = persistentPath.empty() ? temporaryPath : persistentPath;
    const int length = std::snprintf(nullptr, 0, "%s%c%s%c%s%c%s", base.c_str(), '/', "Plimo", '/',
                                     identifier.c_str(), '/', serviceName.c_str());
    core::string folder(kMemCloudService);
    folder.resize(size_t(length));
    std::snprintf(&folder[0], size_t(length) + 1, "%s%c%s%c%s%c%s", base.c_str(), '/', "Plimo", '/',
                  identifier.c_str(), '/', serviceName.c_str());
    return folder;
}

bool CloudServiceHandler::IsServiceFileName(const core::string& fileName)
{
    if (fileName.empty() || fileName[0] == '/')
        return false;
    size_t start = 0;
    while (start <= fileName.size())
    {
        size_t end = fileName.find('/', start);
        if (end == core::string::npos)
            end = fileName.size();
        if (end - start == 2 && fileName[start] == '.' && fileName[start + 1] == '.')
            return false;
        start = end + 1;
    }
    return true;
}

core::string CloudServiceHandler::FilePath(const core::string& fileName) const
{
    core::string path(m_ServiceFolder);
    path.append("/", 1);
    path.append(fileName);
    return path;
}

void CloudServiceHandler::SetupFolders(uint32_t flags)
{
    m_ServiceFolder =
        MakeServiceFolder(GetPersistentDataPath(), GetCachesDataFolder(), m_Identifier, m_ServiceName);
    if ((flags & kDeleteServiceFolder) != 0)
        DeleteFileOrDirectoryIfExists(m_ServiceFolder, true);
    m_ArchiveFolder = m_ServiceFolder;
    m_ArchiveFolder.append("/ArchivedEvents");
    if ((flags & kDeleteArchiveFolder) != 0)
        DeleteFileOrDirectoryIfExists(m_ArchiveFolder, true);
    if (!IsDirectoryCreated(m_ArchiveFolder))
        CreateDirectoryRecursive(m_ArchiveFolder);
}

bool CloudServiceHandler::Initialize(const core::string& identifier, uint32_t flags)
{
    if (IsInitialized())
        return false;
    m_Identifier = identifier;
    SetupFolders(flags);
    m_Scheduler.Start();
    m_ReadBuffer = static_cast<char*>(AllocateWithLabel(kReadBufferSize, 16, kMemCloudService));
    m_Producer.Init(m_ArchiveFolder, &m_Scheduler);
    m_Dispatcher.Init(m_ArchiveFolder, m_ReadBuffer, kReadBufferSize, &m_Scheduler);
    m_Producer.SetListener(&m_Dispatcher);
    if (CloudWebServicesManager* manager = GetCloudWebServicesManager())
        manager->AddToUpdateList(this);
    m_Initialized.store(true, std::memory_order_release);
    return true;
}

bool CloudServiceHandler::Shutdown()
{
    if (!IsInitialized())
        return false;
    m_Initialized.store(false, std::memory_order_release);
    if (CloudWebServicesManager* manager = GetCloudWebServicesManager())
        manager->RemoveFromUpdateList(this);
    m_Producer.Shutdown();
    m_Dispatcher.Shutdown();
    m_Scheduler.Stop();
    // A post still in flight reports into nothing.
    m_Client.Abort();
    FreeWithLabel(m_ReadBuffer, kMemCloudService);
    m_ReadBuffer = nullptr;
    for (WebRestFileDownloader* downloader : m_Downloads)
    {
        downloader->GetClient().Abort();
        DestroyDownload(downloader);
    }
    m_Downloads.clear();
    return true;
}

void CloudServiceHandler::DestroyDownload(WebRestFileDownloader* downloader)
{
    PLIMO_DELETE(downloader, kMemCloudService);
}

bool CloudServiceHandler::StartEventSession(const core::string& sessionHeader, int32_t eventsPerSession,
                                            int32_t flushIntervalSeconds)
{
    return m_Producer.Start(sessionHeader, eventsPerSession, flushIntervalSeconds);
}

bool CloudServiceHandler::StopEventSession(bool flushNow)
{
    return m_Producer.Stop(flushNow);
}

bool CloudServiceHandler::CloseEventSession()
{
    return m_Producer.Close();
}

namespace
{
bool SameDispatch(const DataDispatcherConfig& a, const DataDispatcherConfig& b)
{
    if (a.format != b.format || a.maxEventsPerRequest != b.maxEventsPerRequest ||
        a.archivedSessionExpiry != b.archivedSessionExpiry || a.maxContinuousRequests != b.maxContinuousRequests ||
        a.continuousLimitWait != b.continuousLimitWait || a.headerKey != b.headerKey || a.commonKey != b.commonKey ||
        a.eventsKey != b.eventsKey || a.url1 != b.url1 || a.url2 != b.url2 ||
        a.retryDelays.size() != b.retryDelays.size())
        return false;
    for (size_t i = 0; i < a.retryDelays.size(); ++i)
        if (a.retryDelays[i] != b.retryDelays[i])
            return false;
    return true;
}

bool SameHeaders(const WebHeaderList& applied, const WebRequestRestHeaderMap* extraHeaders)
{
    const size_t count = extraHeaders != nullptr ? extraHeaders->GetHeaders().size() : 0;
    if (applied.size() != count)
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        const WebHeaderPair& header = extraHeaders->GetHeaders()[i];
        if (applied[i].name != header.name || applied[i].value != header.value)
            return false;
    }
    return true;
}
} // namespace

bool CloudServiceHandler::SetConfig(const DataDispatcherConfig& config,
                                    const WebRequestRestHeaderMap* extraHeaders)
{
    // While the dispatcher runs, its worker reads the configuration and the client's headers: a session
    // that starts again with the same settings, the usual case, writes nothing under it.
    if (m_Dispatcher.IsRunning() && SameDispatch(m_Config, config) && SameHeaders(m_AppliedHeaders, extraHeaders))
        return true;
    m_Config.format = config.format;
    m_Config.maxEventsPerRequest = config.maxEventsPerRequest;
    m_Config.archivedSessionExpiry = config.archivedSessionExpiry;
    m_Config.maxContinuousRequests = config.maxContinuousRequests;
    m_Config.continuousLimitWait = config.continuousLimitWait;
    m_Config.headerKey = config.headerKey;
    m_Config.commonKey = config.commonKey;
    m_Config.eventsKey = config.eventsKey;
    m_Config.url1 = config.url1;
    m_Config.url2 = config.url2;
    m_Config.retryDelays = config.retryDelays;
    m_AppliedHeaders.clear();
    if (extraHeaders != nullptr)
        for (const WebHeaderPair& header : extraHeaders->GetHeaders())
        {
            m_Client.SetRequestHeader(header.name.c_str(), header.value.c_str());
            m_AppliedHeaders.push_back(header);
        }
    return m_Dispatcher.Start(&m_Config);
}

bool CloudServiceHandler::PauseDispatch()
{
    return m_Dispatcher.Pause();
}

void CloudServiceHandler::ResetRetryDelay()
{
    m_Dispatcher.ResetRetry();
}

bool CloudServiceHandler::QueueEvent(QueuedEvent* event)
{
    return m_Producer.QueueEvent(event);
}

bool CloudServiceHandler::FlushEvents()
{
    if (!IsInitialized())
        return false;
    m_Dispatcher.ScheduleDispatch();
    m_Producer.ScheduleFlush();
    return true;
}

bool CloudServiceHandler::DownloadFile(const core::string& fileName, const core::string& url,
                                       const WebRequestRestHeaderMap* headers)
{
    if (!IsInitialized() || !IsServiceFileName(fileName))
        return false;
    WebRestFileDownloader* downloader = PLIMO_NEW(WebRestFileDownloader, kMemCloudService)();
    downloader->GetClient().SetUrl(url);
    if (!downloader->PrepareNamed(fileName, FilePath(fileName)))
    {
        DestroyDownload(downloader);
        return false;
    }
    if (headers != nullptr)
        for (const WebHeaderPair& header : headers->GetHeaders())
            downloader->GetClient().SetRequestHeader(header.name.c_str(), header.value.c_str());
    m_Downloads.push_back(downloader);
    if (m_Downloads.size() == 1)
        downloader->GetClient().Get();
    return true;
}

bool CloudServiceHandler::SaveFile(const core::string& fileName, const void* bytes, size_t size)
{
    if (!IsInitialized() || !IsServiceFileName(fileName))
        return false;
    RestFileDownloader file;
    if (!file.Prepare(FilePath(fileName)))
        return false;
    const bool written = file.OnReceiveData(bytes, size) == size && !file.HasOpenFailed();
    file.OnComplete();
    return written;
}

bool CloudServiceHandler::ReadFile(const core::string& fileName, core::string& out)
{
    if (!IsInitialized() || !IsServiceFileName(fileName))
        return false;
    FileAccessor file;
    if (!file.OpenPath(FilePath(fileName).c_str(), kFileModeRead))
        return false;
    const uint64_t size = file.Size();
    bool result = false;
    if (size != 0)
    {
        out.resize(size_t(size));
        uint64_t read = 0;
        result = file.Read(size, &out[0], &read) && read == size;
    }
    file.Close();
    return result;
}

bool CloudServiceHandler::ReadFileAsync(const core::string& fileName)
{
    if (!IsInitialized())
        return false;
    ReadFileRecord* record = PLIMO_NEW(ReadFileRecord, kMemCloudService)();
    record->fileName = fileName;
    record->handler = this;
    record->refCount.store(1, std::memory_order_seq_cst);
    if (!m_Scheduler.ScheduleJob(&ReadFileJob, record))
    {
        PLIMO_DELETE(record, kMemCloudService);
        return false;
    }
    return true;
}

void CloudServiceHandler::ReadFileJob(void* data)
{
    ReadFileRecord* record = static_cast<ReadFileRecord*>(data);
    CloudServiceHandler* handler = record->handler;
    if (handler->IsInitialized())
    {
        core::string content(kMemCloudService);
        const bool result = handler->ReadFile(record->fileName, content);
        Mutex::AutoLock lock(handler->m_ListenerLock);
        if (handler->m_Listener != nullptr)
            handler->m_Listener->OnFileRead(record->fileName, content, result);
    }
    if (record->refCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        PLIMO_DELETE(record, kMemCloudService);
}

void CloudServiceHandler::ProcessDownloads()
{
    if (m_Downloads.empty())
        return;
    WebRestFileDownloader* first = m_Downloads[0];
    // The request itself must have ended too, or its answer's headers are not readable yet.
    if (!first->IsDone() || (first->GetClient().HasRequest() && !first->GetClient().IsDone()))
        return;
    first->CheckETag();
    Mutex::AutoLock lock(m_ListenerLock);
    if (m_Listener != nullptr)
        m_Listener->OnFileDownloaded(first->GetFileName(), first->GetWholeFileETag(), first->IsChanged(),
                                     first->GetClient().GetResponseCode());
    m_Downloads.erase(m_Downloads.begin());
    DestroyDownload(first);
    if (!m_Downloads.empty())
        m_Downloads[0]->GetClient().Get();
}

bool CloudServiceHandler::Update()
{
    if (!IsInitialized() || m_Type == kCloudServiceEditor)
        return true;
    ProcessDownloads();
    m_Producer.Update();
    m_Dispatcher.Update();
    return false;
}
} // namespace CloudWebService
} // namespace PlimoEngine
