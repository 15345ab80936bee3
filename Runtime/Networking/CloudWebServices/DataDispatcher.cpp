/*
 * Delivers event sessions over HTTP, one request at a time per held session, taking them from the
 * producer or from folders in the archive. Init must come before Start, which schedules a job that
 * looks for a session, builds a body from its first events and posts it. The download callback
 * then either schedules the job that removes the sent events and goes on, or arms a wait that
 * Update turns into a retry job. m_Current marks the session being delivered, and a nonzero
 * m_WaitLength marks a pending wait.
 */
#include "Runtime/Networking/CloudWebServices/DataDispatcher.h"

#include "Runtime/Core/Hash/SpookyHash.h"
#include "Runtime/Core/Strings/ChunkedStringBuilder.h"
#include "Runtime/FileSystem/FileSystemHandler.h"
#include "Runtime/FileSystem/FileUtilities.h"
#include "Runtime/Networking/CloudWebServices/CloudJobScheduler.h"
#include "Runtime/Networking/CloudWebServices/DataErrorEvent.h"
#include "Runtime/Networking/CloudWebServices/QueuedEvent.h"
#include "Runtime/PlayerLoop/Time/TimeManager.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace PlimoEngine
{
namespace CloudWebService
{
namespace
{
const size_t kBodyBlockSize = 512;

// Reads zero seconds while there is no time manager; the cast drops fractions of a second.
class EngineDispatcherClock : public IDispatcherClock
{
public:
    uint32_t SecondsSinceStart() override
    {
        const TimeManager* time = FindTimeManager();
        return time != nullptr ? static_cast<uint32_t>(time->GetRealtimeSinceStartup()) : 0;
    }
    uint64_t Now() override { return static_cast<uint64_t>(std::time(nullptr)); }
};

// Checks only the outer braces and does not parse. A lone "{" fails because it is also the last
// character.
bool IsValidEvent(const core::string& json)
{
    return !json.empty() && json[0] == '{' && json[json.size() - 1] == '}';
}

void AppendKey(ChunkedStringBuilder& builder, const core::string& key)
{
    builder.Append("\"", 1);
    builder.Append(key.data(), key.size());
    builder.Append("\":", 2);
}

// 24 characters are enough: the largest 64-bit value has 20 digits, plus the terminator.
void AppendDecimal(char (&text)[24], uint64_t value)
{
    std::snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(value));
}

// The URL of a raw session's marker: the text after its first "|", or the whole marker.
core::string RawUrlOf(const core::string& marker)
{
    const size_t bar = marker.find('|');
    if (bar == core::string::npos || bar + 1 >= marker.size())
        return marker;
    return marker.substr(bar + 1);
}
} // namespace

IDispatcherClock& GetEngineDispatcherClock()
{
    static EngineDispatcherClock clock;
    return clock;
}

DataDispatcherConfig::DataDispatcherConfig()
    : headerKey("header", kMemCloudService), commonKey("common", kMemCloudService),
      eventsKey("events", kMemCloudService), url1(kMemCloudService), url2(kMemCloudService),
      retryDelays(kMemDynamicArray)
{
}

DataDispatcher::DataDispatcher(IRestClient* client)
    : m_ArchiveFolder(kMemCloudService), m_ProducerSession(kMemCloudService), m_Client(client), m_Sink(this),
      m_Body(kMemCloudService), m_Clock(&GetEngineDispatcherClock())
{
}

DataDispatcher::~DataDispatcher()
{
    m_Own.Reset();
}

bool DataDispatcher::Init(const core::string& archiveFolder, char* readBuffer, size_t readBufferSize,
                          ICloudJobScheduler* scheduler)
{
    // A dispatcher that is idle or running must go through Shutdown before it can be initialised
    // again.
    if (GetState() != kStopped)
        return false;
    m_ArchiveFolder = archiveFolder;
    m_ReadBuffer = readBuffer;
    m_ReadBufferSize = readBufferSize;
    m_Scheduler.store(scheduler, std::memory_order_release);
    m_Current.store(nullptr, std::memory_order_release);
    m_Own.Reset();
    m_Own.Setup(DataProducer::kSessionCount, nullptr, archiveFolder);
    m_ProducerSession.clear();
    // A handler initialised again starts a new run: nothing carries over from the last one.
    m_FailedDeletions.clear();
    m_RetryIndex.store(0, std::memory_order_release);
    m_WaitLength.store(0, std::memory_order_release);
    m_ContinuousRequests = 0;
    m_ExpiredDropped = 0;
    m_Idle.store(true, std::memory_order_release);
    m_Client->SetListener(&m_Sink);
    // Stored last, so a thread that reads kIdle through GetState also sees the fields set above.
    m_State.store(kIdle, std::memory_order_release);
    return true;
}

bool DataDispatcher::Start(const DataDispatcherConfig* config)
{
    const uint32_t state = GetState();
    if (state == kStopped)
        return false;
    // A call while running succeeds but keeps the config already in use.
    if (IsRunning())
        return true;
    // Only the pointer is kept, so the config must outlive its use here. It is set before the
    // state, as jobs read it once they see the dispatcher running.
    m_Config = config;
    m_State.store(kRunning, std::memory_order_release);
    // With a session already held, DispatchNext would leave its loop at once, so no job is needed.
    if (!HasCurrentSession())
        Schedule(&DispatchNextJob);
    return true;
}

bool DataDispatcher::Pause()
{
    uint32_t expected = kRunning;
    // Only running changes to idle; a plain store could bring a stopped dispatcher back to idle.
    return m_State.compare_exchange_strong(expected, kIdle, std::memory_order_acq_rel);
}

bool DataDispatcher::Shutdown()
{
    // The exchange lets one caller win: a second Shutdown finds kStopped and returns false.
    if (m_State.exchange(kStopped, std::memory_order_acq_rel) == kStopped)
        return false;
    m_Scheduler.store(nullptr, std::memory_order_release);
    return true;
}

bool DataDispatcher::Schedule(void (*job)(void*))
{
    // Loaded once, because a second load after the test could see the null that Shutdown stores.
    ICloudJobScheduler* scheduler = m_Scheduler.load(std::memory_order_acquire);
    return scheduler != nullptr && scheduler->ScheduleJob(job, this);
}

bool DataDispatcher::ScheduleDispatch()
{
    if (GetState() == kStopped)
        return false;
    return Schedule(&DispatchNextJob);
}

// Goes back to the first delay without cancelling a wait under way. The start time stays: if a 60
// second wait began at second 100 and the first delay is 10, the retry becomes due at second 110,
// or on the next Update if that has passed.
void DataDispatcher::ResetRetry()
{
    m_RetryIndex.store(0, std::memory_order_release);
    if (m_WaitLength.load(std::memory_order_acquire) == 0)
        return;
    const DataDispatcherConfig* config = m_Config;
    const uint32_t first =
        config != nullptr && !config->retryDelays.empty() ? config->retryDelays[0] : kDefaultRetryDelay;
    // Zero means that no wait is pending, so a zero delay is stored as 1 to keep the retry alive.
    m_WaitLength.store(first != 0 ? first : 1, std::memory_order_release);
}

void DataDispatcher::Update()
{
    if (!IsRunning())
        return;
    if (m_Client->NeedsPoll())
        m_Client->Poll();
    const uint32_t length = m_WaitLength.load(std::memory_order_acquire);
    if (length == 0)
        return;
    const uint32_t elapsed = m_Clock->SecondsSinceStart() - m_WaitStart.load(std::memory_order_acquire);
    // Compared as signed because another thread may store a start later than the clock value read
    // here. 99 - 100 then gives -1, which is below a length of 60, instead of a huge unsigned
    // number that would end the wait at once.
    if (static_cast<int32_t>(elapsed) < static_cast<int32_t>(length))
        return;
    uint32_t expected = length;
    // Clears the wait only if its length is unchanged, so a value stored meanwhile by another
    // thread is kept for a later frame.
    if (m_WaitLength.compare_exchange_strong(expected, 0, std::memory_order_acq_rel))
        Schedule(&RetryAfterWaitJob);
}

void DataDispatcher::OnSessionStarted(EventSession& session)
{
    // Remembers the folder still being written, so that the archive scan stops when it reaches it.
    m_ProducerSession = session.GetFolderName();
}

void DataDispatcher::OnSessionReady(EventSession& session)
{
    // With the name cleared, an archive scan may take this folder. The session is taken directly
    // only if nothing else is being delivered.
    m_ProducerSession.clear();
    if (IsIdle())
        TakeSession(session);
}

void DataDispatcher::OnDownloadDone(RestDownloader& downloader)
{
    if (!IsRunning())
        return;
    const int32_t code = m_Client->GetResponseCode();
    // A failure with a 4xx code goes the same way as a success, so its batch is removed and not
    // repeated: 404 moves on, while 503 arms a wait.
    if (downloader.IsFailed() && !(code >= 400 && code <= 499))
    {
        const DataDispatcherConfig* config = m_Config;
        uint64_t index = m_RetryIndex.load(std::memory_order_acquire);
        uint32_t length = kDefaultRetryDelay;
        if (config != nullptr)
        {
            const size_t count = config->retryDelays.size();
            // The index moves before the delay is read. With delays of 10, 30 and 60, failures in
            // a row wait 30, 60 and then 60 again. A single entry is used every time, and an empty
            // list leaves the default.
            if (count >= 2 && index + 1 < count)
                ++index;
            // The index may come from a longer list if Start has since supplied another config.
            if (count >= 2 && index >= count)
                index = count - 1;
            m_RetryIndex.store(index, std::memory_order_release);
            if (count != 0)
                length = config->retryDelays[index < count ? index : 0];
        }
        // The start goes in before the length, since Update reads the length first and must then
        // find the matching start.
        m_WaitStart.store(m_Clock->SecondsSinceStart(), std::memory_order_release);
        // A zero delay still has to come round through Update.
        m_WaitLength.store(length != 0 ? length : 1, std::memory_order_release);
        return;
    }
    m_WaitLength.store(0, std::memory_order_release);
    m_RetryIndex.store(0, std::memory_order_release);
    // Scheduled instead of called, because this callback can arrive on a web request's thread
    // while session work belongs to the worker.
    Schedule(&BatchDeliveredJob);
}

void DataDispatcher::DispatchNextJob(void* dispatcher)
{
    static_cast<DataDispatcher*>(dispatcher)->DispatchNext();
}

void DataDispatcher::BatchDeliveredJob(void* dispatcher)
{
    static_cast<DataDispatcher*>(dispatcher)->OnBatchDelivered();
}

void DataDispatcher::RetryAfterWaitJob(void* dispatcher)
{
    static_cast<DataDispatcher*>(dispatcher)->RetryAfterWait();
}

// Returns true once a request is posted or held back by a wait. If SendBatch finds nothing to
// send, the session's folder is deleted and the dispatcher is idle again.
bool DataDispatcher::TakeSession(EventSession& session)
{
    if (!IsRunning())
        return false;
    m_Idle.store(false, std::memory_order_release);
    session.SetInUse(true);
    session.SetOwnedByDispatcher(true);
    m_Current.store(&session, std::memory_order_release);
    if (SendBatch() != 0)
        return true;
    session.Delete(session.GetFolderName());
    ReleaseSession(session);
    return false;
}

void DataDispatcher::ReleaseSession(EventSession& session)
{
    // Reset comes before the session stops being current, and idle is raised last because
    // OnSessionReady may take a new session as soon as it sees that flag.
    session.Reset();
    m_Current.store(nullptr, std::memory_order_release);
    m_Idle.store(true, std::memory_order_release);
}

// The marker's leading number wins over the config, so an archived session keeps the format it was
// stored with. Parsing stops at the first non-digit: "1|abc" gives 1.
uint32_t DataDispatcher::SessionFormat(const EventSession& session) const
{
    if (session.GetMarker().empty())
        return m_Config->format;
    return static_cast<uint32_t>(std::strtoul(session.GetMarker().c_str(), nullptr, 10));
}

// For header H and events A and B, the default keys give {"header":H,"events":[A,B]}. Header and
// events are already JSON and go in unquoted. A given eventsArray replaces the session's events,
// and count is then unused.
void DataDispatcher::BuildObjectBody(const EventSession& session, size_t count, const char* eventsArray)
{
    ChunkedStringBuilder builder(kBodyBlockSize, kMemTempAlloc);
    builder.Append("{", 1);
    const core::string& header = session.GetHeader();
    if (!header.empty())
    {
        AppendKey(builder, m_Config->headerKey);
        builder.Append(header.data(), header.size());
        builder.Append(",", 1);
    }
    AppendKey(builder, m_Config->eventsKey);
    if (eventsArray != nullptr)
        builder.Append(eventsArray);
    else
    {
        builder.Append("[", 1);
        bool first = true;
        for (size_t i = 0; i < count; ++i)
        {
            const core::string& json = session.GetEvents()[i]->GetJson();
            if (!IsValidEvent(json))
                continue;
            // Follows what was written, not the index, so a skipped first event leaves no stray
            // comma.
            if (!first)
                builder.Append(",", 1);
            builder.Append(json.data(), json.size());
            first = false;
        }
        builder.Append("]", 1);
    }
    builder.Append("}", 1);
    m_Body = builder.Join();
}

// Puts the header, wrapped under the common key, on the first line and then one event per line. A
// given errorEvent takes the place of the events.
void DataDispatcher::BuildLinesBody(const EventSession& session, size_t count, const char* errorEvent)
{
    ChunkedStringBuilder builder(kBodyBlockSize, kMemTempAlloc);
    const core::string& header = session.GetHeader();
    if (!header.empty())
    {
        builder.Append("{", 1);
        AppendKey(builder, m_Config->commonKey);
        builder.Append(header.data(), header.size());
        builder.Append("}\n", 2);
    }
    if (errorEvent != nullptr)
        builder.Append(errorEvent);
    else
    {
        for (size_t i = 0; i < count; ++i)
        {
            const core::string& json = session.GetEvents()[i]->GetJson();
            if (!IsValidEvent(json))
                continue;
            builder.Append(json.data(), json.size());
            builder.Append("\n", 1);
        }
    }
    m_Body = builder.Join();
}

// Prepares the next request from the front of the current session and returns its event count.
// Zero means nothing was left to send; a nonzero result can also mean that the post is waiting for
// the continuous limit.
size_t DataDispatcher::SendBatch()
{
    EventSession* session = m_Current.load(std::memory_order_acquire);
    if (session == nullptr || m_Config == nullptr)
        return 0;
    for (;;)
    {
        size_t n = session->GetEventCount();
        if (m_Config->maxEventsPerRequest != 0 && n > m_Config->maxEventsPerRequest)
            n = m_Config->maxEventsPerRequest;
        if (n == 0)
            return 0;
        const uint32_t format = SessionFormat(*session);
        // A raw session sends one event per request, unchanged and without the brace check, to the
        // URL in its marker.
        if (format == QueuedEvent::kFormatRawPost)
        {
            m_Client->SetUrl(RawUrlOf(session->GetMarker()));
            m_Body = session->GetEvents()[0]->GetJson();
            m_EventsInRequest = 1;
            m_SkippedInRequest = 0;
            break;
        }
        size_t valid = 0;
        for (size_t i = 0; i < n; ++i)
            valid += IsValidEvent(session->GetEvents()[i]->GetJson()) ? 1 : 0;
        // A batch without a usable event would make an empty request, so it is dropped and the
        // loop tries the events behind it.
        if (valid == 0)
        {
            session->RemoveEvents(n);
            continue;
        }
        if (format == 1)
        {
            m_Client->SetUrl(m_Config->url1);
            BuildObjectBody(*session, n, nullptr);
        }
        else
        {
            m_Client->SetUrl(m_Config->url2);
            BuildLinesBody(*session, n, nullptr);
        }
        // Both counts are needed later: with 5 events of which 2 are malformed, the request
        // reports 3 but OnBatchDelivered removes all 5.
        m_EventsInRequest = valid;
        m_SkippedInRequest = n - valid;
        break;
    }
    SetRequestHeaders();
    ++m_ContinuousRequests;
    // With a limit of 20, the 21st request in a row is built but not posted. RetryAfterWait sends
    // it when the wait ends, counted as number 1 of a new run.
    if (m_Config->maxContinuousRequests != 0 && m_ContinuousRequests > m_Config->maxContinuousRequests &&
        m_Config->continuousLimitWait != 0)
    {
        m_WaitStart.store(m_Clock->SecondsSinceStart(), std::memory_order_release);
        m_WaitLength.store(m_Config->continuousLimitWait, std::memory_order_release);
        m_ContinuousRequests = 1;
        return size_t(m_EventsInRequest);
    }
    Send();
    return size_t(m_EventsInRequest);
}

// Needs m_Body and m_EventsInRequest to be set already. It runs once per body; a retry calls Send
// alone, so the block id stays the same and only the attempt number grows.
void DataDispatcher::SetRequestHeaders()
{
    char number[24];
    m_Client->SetRequestHeader("Accept", "*/*");
    m_Client->SetRequestHeader("Content-Type", "application/json");
    AppendDecimal(number, m_EventsInRequest);
    m_Client->SetRequestHeader("event_count", number);
    m_Client->SetBody(m_Body.data(), m_Body.size());
    char blockId[33];
    MakeBlockId(m_Body.data(), m_Body.size(), blockId);
    m_Client->SetRequestHeader("data_block_id", blockId);
    AppendDecimal(number, m_ExpiredDropped);
    m_Client->SetRequestHeader("expired_session_dropped", number);
    // This request now carries the count, so the next one starts from zero.
    m_ExpiredDropped = 0;
    m_Attempt = 0;
}

void DataDispatcher::MakeBlockId(const void* body, size_t size, char (&blockId)[33])
{
    uint64_t hash1 = 0;
    uint64_t hash2 = 0;
    SpookyHash::Hash128(body, size, &hash1, &hash2);
    // Each word's bytes in little-endian order, the first word first.
    for (int i = 0; i < 16; ++i)
    {
        const uint64_t word = i < 8 ? hash1 : hash2;
        // Each call writes two digits and a terminator that the next one overwrites; the last
        // lands at index 32. A word 0x0123456789abcdef starts as "efcdab".
        std::snprintf(blockId + i * 2, 3, "%02hhx", static_cast<unsigned char>(word >> ((i % 8) * 8)));
    }
}

void DataDispatcher::Send()
{
    char number[24];
    AppendDecimal(number, ++m_Attempt);
    m_Client->SetRequestHeader("data_retry_count", number);
    AppendDecimal(number, m_ContinuousRequests);
    m_Client->SetRequestHeader("continuous_request", number);
    m_Sink.Reset();
    m_Client->Post();
}

// A creation time of 0 means unknown and does not expire, nor does one in the future, which would
// also wrap the subtraction. With an expiry of 2592000, a session created at 1000 expires at
// 2593000.
bool DataDispatcher::HasExpired(uint64_t creationTime, uint64_t now) const
{
    const uint32_t expiry = m_Config != nullptr ? m_Config->archivedSessionExpiry : 0;
    return creationTime > 0 && creationTime <= now && expiry != 0 && now - creationTime >= expiry;
}

void DataDispatcher::RetryAfterWait()
{
    EventSession* session = m_Current.load(std::memory_order_acquire);
    if (session == nullptr || !IsRunning())
        return;
    // The wait may have outlasted the session, so its age is checked again before the prepared
    // body is posted.
    if (HasExpired(session->GetCreationTime(), m_Clock->Now()))
    {
        ++m_ExpiredDropped;
        // False means an error report has just been posted, and the search goes on when that
        // completes.
        if (FinishSession(*session))
            DispatchNext();
        return;
    }
    Send();
}

void DataDispatcher::OnBatchDelivered()
{
    // There is no current session after an error report, because it was released before posting;
    // only the search for the next one remains.
    if (EventSession* session = m_Current.load(std::memory_order_acquire))
    {
        session->RemoveEvents(size_t(m_EventsInRequest + m_SkippedInRequest));
        // Checked after the removal, so delivered events are not among those saved for later.
        if (!IsRunning())
        {
            StopSession(*session);
            return;
        }
        if (SendBatch() != 0)
            return;
        if (!FinishSession(*session))
            return;
    }
    DispatchNext();
}

// Returns true when the caller may look for another session, false when a deletion report now
// occupies the client.
bool DataDispatcher::FinishSession(EventSession& session)
{
    const core::string folder = session.GetFolderName();
    if (session.Delete(folder))
    {
        m_FailedDeletions.erase(folder);
        ReleaseSession(session);
        return true;
    }
    // IsDelivered looks for this mark in a later scan, which then deletes the folder without
    // loading it.
    session.MarkDelivered(folder);
    if (SessionFormat(session) == QueuedEvent::kFormatRawPost)
    {
        // A raw session has no body to carry a report: the marker alone keeps it from being sent again.
        m_FailedDeletions.insert(folder);
        ReleaseSession(session);
        return true;
    }
    ReportDeleteError(session);
    return false;
}

void DataDispatcher::StopSession(EventSession& session)
{
    // Unsaved changes mean the folder no longer matches memory: it is deleted if no events remain,
    // otherwise rewritten with the rest.
    if (session.IsDirty())
    {
        if (session.GetEventCount() == 0)
            session.Delete(session.GetFolderName());
        else
            session.SaveEvents();
    }
    ReleaseSession(session);
}

// Posts the report in the session's own format and with its header, so the body must be built
// before ReleaseSession resets them.
void DataDispatcher::ReportDeleteError(EventSession& session)
{
    const core::string folder = session.GetFolderName();
    m_FailedDeletions.insert(folder);
    DataErrorEvent error;
    error.path = m_ArchiveFolder;
    error.folder = folder;
    const EventSession::LockReport& report = session.GetLockReport();
    error.files[DataErrorEvent::kEventsFile].result = report.eventsFileDeleted;
    error.files[DataErrorEvent::kEventsFile].locked = report.eventsFileLocked;
    error.files[DataErrorEvent::kHeaderFile].result = report.headerFileDeleted;
    error.files[DataErrorEvent::kHeaderFile].locked = report.headerFileLocked;
    // The clock gives seconds; the event takes milliseconds.
    error.SetTimeStamp(m_Clock->Now() * 1000);
    core::string json(kMemCloudService);
    ToJson(error, json, 0, nullptr);

    if (SessionFormat(session) == 1)
    {
        m_Client->SetUrl(m_Config->url1);
        core::string array(kMemCloudService);
        array.reserve(json.size() + 2);
        // The object body expects an array, so the single report is wrapped in brackets.
        array.append("[", 1);
        array.append(json);
        array.append("]", 1);
        BuildObjectBody(session, 0, array.c_str());
    }
    else
    {
        m_Client->SetUrl(m_Config->url2);
        BuildLinesBody(session, 0, json.c_str());
    }
    m_EventsInRequest = 1;
    m_SkippedInRequest = 0;
    ReleaseSession(session);
    SetRequestHeaders();
    Send();
}

// Loops because TakeSession may discard a session with nothing to send. Running out of sessions
// ends the run of continuous requests.
void DataDispatcher::DispatchNext()
{
    while (!HasCurrentSession())
    {
        EventSession* found = IsRunning() ? FindNextArchivedSession() : nullptr;
        if (found == nullptr)
        {
            m_Idle.store(true, std::memory_order_release);
            m_ContinuousRequests = 0;
            return;
        }
        TakeSession(*found);
    }
}

// Loads the first deliverable folder into m_Own and returns it, deleting expired, delivered and
// unloadable folders on the way.
EventSession* DataDispatcher::FindNextArchivedSession()
{
    typedef dynamic_array<core::string> Names;
    const uint64_t now = m_Clock->Now();
    const uint32_t foldersOnly = kEnumerateSkipHiddenFiles | kEnumerateSkipVisibleFiles;
    Names names(kMemCloudService);
    auto list = [&]()
    {
        FolderContents contents;
        GetFolderContentsAtPath(m_ArchiveFolder, foldersOnly, contents, kFolderContentsFullPath);
        for (const core::string& path : contents)
        {
            // Load, Delete and m_FailedDeletions work with bare names, so "/a/b/12" becomes "12".
            const size_t slash = path.rfind('/');
            names.push_back(slash == core::string::npos ? path : path.substr(slash + 1));
        }
    };
    list();
    if (names.empty())
        return nullptr;
    bool listedAgain = false;
    for (size_t i = 0; i < names.size() && IsRunning();)
    {
        const core::string& name = names[i];
        // The folder being written ends the scan; names listed after it are not examined.
        if (!m_ProducerSession.empty() && name == m_ProducerSession)
            return nullptr;
        // A folder that could not be deleted before is not loaded again; only its deletion is
        // retried.
        if (m_FailedDeletions.find(name) == m_FailedDeletions.end())
        {
            uint64_t blockId = 0;
            const bool parsed = EventSession::ParseFolderName(name.c_str(), &blockId);
            // Dividing drops the sequence part and leaves the creation time. A name that does not
            // parse gives 0, which HasExpired treats as unknown.
            const uint64_t created = parsed ? blockId / EventSession::kBlockIdSequenceRange : 0;
            if (HasExpired(created, now))
                ++m_ExpiredDropped;
            else if (!m_Own.IsDelivered(name) && m_Own.Load(name, m_ReadBuffer, m_ReadBufferSize))
                return &m_Own;
            m_Own.Reset();
        }
        if (m_Own.Delete(name))
            m_FailedDeletions.erase(name);
        else
            m_FailedDeletions.insert(name);
        ++i;
        // One more listing finds folders that appeared during the pass. The flag limits it to one,
        // so undeletable folders cannot keep the scan going.
        if (i == names.size() && !listedAgain)
        {
            listedAgain = true;
            list();
            i = 0;
        }
    }
    return nullptr;
}
} // namespace CloudWebService
} // namespace PlimoEngine
