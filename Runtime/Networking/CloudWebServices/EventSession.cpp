#include "Runtime/Networking/CloudWebServices/EventSession.h"

#include "Platform/Sandbox/Sandbox.h"
#include "Runtime/Core/Hash/XXHash32.h"
#include "Runtime/FileSystem/FileAccessor.h"
#include "Runtime/FileSystem/FileSystemHandler.h"
#include "Runtime/FileSystem/FileUtilities.h"
#include "Runtime/Networking/CloudWebServices/QueuedEvent.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace PlimoEngine
{
namespace CloudWebService
{
namespace
{
// Several handlers draw ids on their own workers.
std::atomic<uint16_t> s_SequenceCounter{0};

// Created when missing, marked excluded from backup, and rewritten whole.
bool WriteArchiveFile(const core::string& path, const char* data, size_t size)
{
    FileAccessor file;
    if (!file.OpenPath(path.c_str(), kFileModeWrite))
        return false;
    SetExcludedFromBackup(path.c_str(), true);
    uint64_t written = 0;
    const bool wrote = size == 0 || (file.Write(size, data, &written) && written == size);
    return file.Close() && wrote;
}
} // namespace

const char* const EventSession::kHeaderFile = "s";
const char* const EventSession::kMarkerFile = "g";
const char* const EventSession::kEventsFile = "e";
const char* const EventSession::kDeliveredFile = "d";

EventSession::EventSession()
    : m_ArchiveFolder(kMemCloudService), m_FolderName(kMemCloudService), m_Marker(kMemCloudService),
      m_Header(kMemCloudService), m_Events(kMemCloudService)
{
}

EventSession::~EventSession()
{
    Reset();
}

void EventSession::Setup(uint16_t slotIndex, DataProducer* producer, const core::string& archiveFolder)
{
    Reset();
    m_SlotIndex = slotIndex;
    m_Producer = producer;
    m_ArchiveFolder = archiveFolder;
}

uint16_t EventSession::NextSequenceNumber()
{
    return static_cast<uint16_t>(s_SequenceCounter.fetch_add(1, std::memory_order_seq_cst) + 1);
}

void EventSession::Reset()
{
    m_FolderName.clear();
    m_Header.resize(0);
    m_Marker.resize(0);
    for (QueuedEvent* event : m_Events)
        event->Release();
    m_Events.clear();
    m_PriorityEventCount = 0;
    m_InUse.store(false, std::memory_order_release);
    m_Dirty = false;
    m_HeaderDirty = false;
    m_OwnedByDispatcher.store(false, std::memory_order_release);
    m_TimerArmed.store(false, std::memory_order_release);
    m_TimerFired.store(false, std::memory_order_release);
    m_BlockId = 0;
    m_CreationTime = 0;
    m_SequenceNumber = 0;
    m_LockReport = {};
}

void EventSession::SetMarker(const core::string& marker)
{
    m_Marker = marker;
    m_HeaderDirty = true;
}

void EventSession::SetHeader(const core::string& header)
{
    m_Header = header;
    m_HeaderDirty = true;
}

void EventSession::AssignBlockId()
{
    m_CreationTime = static_cast<uint32_t>(std::time(nullptr));
    m_SequenceNumber = NextSequenceNumber();
    m_BlockId = static_cast<uint64_t>(m_CreationTime) * kBlockIdSequenceRange + m_SequenceNumber;
}

void EventSession::AddEvent(QueuedEvent* event)
{
    event->Retain();
    m_Events.push_back(event);
    if ((event->GetFlags() & QueuedEvent::kFlushAtOnce) != 0)
        ++m_PriorityEventCount;
    if (m_BlockId == 0)
        AssignBlockId();
    m_Dirty = true;
}

void EventSession::RemoveEvents(size_t count)
{
    if (m_Events.empty())
        return;
    const size_t removed = count < m_Events.size() ? count : m_Events.size();
    for (size_t i = 0; i < removed; ++i)
    {
        if ((m_Events[i]->GetFlags() & QueuedEvent::kFlushAtOnce) != 0)
            --m_PriorityEventCount;
        m_Events[i]->Release();
    }
    m_Events.erase(m_Events.begin(), m_Events.begin() + removed);
    m_Dirty = true;
}

core::string EventSession::MakeFolderName(uint64_t blockId, const core::string& header)
{
    char name[48];
    std::snprintf(name, sizeof(name), "%llu.%08x", static_cast<unsigned long long>(blockId),
                  ComputeXXHash32(header.data(), header.size(), kFolderHashSeed));
    return core::string(name, kMemCloudService);
}

bool EventSession::IsSessionFolderName(const core::string& name)
{
    if (name.empty() || name.find('/') != core::string::npos || std::memchr(name.data(), 0, name.size()) != nullptr)
        return false;
    return name.compare(".") != 0 && name.compare("..") != 0;
}

bool EventSession::ParseFolderName(const char* name, uint64_t* blockId)
{
    uint64_t value = 0;
    for (const char* p = name; *p >= '0' && *p <= '9'; ++p)
    {
        const uint64_t digit = static_cast<uint64_t>(*p - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    *blockId = value;
    return true;
}

core::string EventSession::FilePath(const core::string& folderName, const char* file) const
{
    core::string path(m_ArchiveFolder, kMemCloudService);
    path.append("/", 1);
    path.append(folderName);
    if (file != nullptr)
    {
        path.append("/", 1);
        path.append(file);
    }
    return path;
}

bool EventSession::WriteEventsFile(const core::string& folderPath) const
{
    core::string lines(kMemCloudService);
    size_t total = 0;
    for (const QueuedEvent* event : m_Events)
        total += event->GetJson().size() + 13;
    lines.reserve(total);
    for (const QueuedEvent* event : m_Events)
    {
        if (event->GetFlags() != 0)
        {
            char prefix[16];
            const int length = std::snprintf(prefix, sizeof(prefix), "(%u)", event->GetFlags());
            lines.append(prefix, static_cast<size_t>(length));
        }
        lines.append(event->GetJson());
        lines.append("\n", 1);
    }
    core::string path(folderPath, kMemCloudService);
    path.append("/", 1);
    path.append(kEventsFile);
    return WriteArchiveFile(path, lines.data(), lines.size());
}

bool EventSession::Save()
{
    if (m_FolderName.empty() && !ChooseFolderName())
        return false;
    const core::string folder = FilePath(m_FolderName, nullptr);
    if (!IsDirectoryCreated(folder) && !CreateDirectoryAtPath(folder))
        return false;

    bool headerSaved = true;
    if (m_HeaderDirty)
    {
        headerSaved = WriteArchiveFile(FilePath(m_FolderName, kHeaderFile), m_Header.data(), m_Header.size());
        if (!m_Marker.empty())
            WriteArchiveFile(FilePath(m_FolderName, kMarkerFile), m_Marker.data(), m_Marker.size());
    }
    const bool eventsSaved = WriteEventsFile(folder);
    // Each part stays dirty until its own write succeeds, so a failed part is written again at the next
    // save instead of being lost.
    if (headerSaved)
        m_HeaderDirty = false;
    if (eventsSaved)
        m_Dirty = false;
    return headerSaved && eventsSaved;
}

bool EventSession::ChooseFolderName()
{
    if (m_BlockId == 0)
        AssignBlockId();
    // The sequence restarts with each process, so a run that starts within the second the last one
    // archived a session with the same header would name that session's folder again and overwrite its
    // events. A folder already there belongs to another session: take the next number.
    for (uint64_t tries = 0; tries < kBlockIdSequenceRange; ++tries)
    {
        const core::string name = MakeFolderName(m_BlockId, m_Header);
        if (!IsDirectoryCreated(FilePath(name, nullptr)))
        {
            m_FolderName = name;
            return true;
        }
        AssignBlockId();
    }
    return false;
}

bool EventSession::SaveEvents()
{
    if (!m_Dirty)
        return true;
    if (m_FolderName.empty())
        return Save();
    if (!WriteEventsFile(FilePath(m_FolderName, nullptr)))
        return false;
    m_Dirty = false;
    return true;
}

void EventSession::AddLoadedLine(const char* line, size_t length)
{
    if (length == 0)
        return;
    uint32_t flags = 0;
    size_t jsonStart = 0;
    const char* close = length > 1 && line[0] == '(' ? static_cast<const char*>(std::memchr(line, ')', length))
                                                     : nullptr;
    if (close != nullptr && close > line + 1)
    {
        // "(digits)" only; anything else in the parentheses leaves the whole line as the JSON.
        uint64_t value = 0;
        const char* p = line + 1;
        for (; p < close && *p >= '0' && *p <= '9' && value <= UINT32_MAX; ++p)
            value = value * 10 + static_cast<uint64_t>(*p - '0');
        if (p == close && value <= UINT32_MAX)
        {
            flags = static_cast<uint32_t>(value);
            jsonStart = static_cast<size_t>(close + 1 - line);
        }
    }
    m_Events.push_back(QueuedEvent::Create(line + jsonStart, length - jsonStart, flags));
    if ((flags & QueuedEvent::kFlushAtOnce) != 0)
        ++m_PriorityEventCount;
}

bool EventSession::ReadEventsFile(const core::string& path, char* buffer, size_t bufferSize)
{
    FileAccessor file;
    if (bufferSize == 0 || !file.OpenPath(path.c_str(), kFileModeRead))
        return false;
    const uint64_t size = file.Size();
    bool success = size != 0;
    core::string carry(kMemCloudService);
    uint64_t total = 0;
    while (success && total < size)
    {
        const uint64_t want = size - total < bufferSize ? size - total : bufferSize;
        uint64_t got = 0;
        if (!file.Read(want, buffer, &got) || got == 0)
        {
            success = false;
            break;
        }
        total += got;
        size_t start = 0;
        for (size_t i = 0; i < got; ++i)
        {
            if (buffer[i] != '\n')
                continue;
            if (carry.empty())
                AddLoadedLine(buffer + start, i - start);
            else
            {
                carry.append(buffer + start, i - start);
                AddLoadedLine(carry.data(), carry.size());
                carry.resize(0);
            }
            start = i + 1;
        }
        // A piece without line feed waits for the next chunk; at the end of the file it is dropped.
        carry.append(buffer + start, got - start);
    }
    file.Close();
    return success;
}

bool EventSession::Load(const core::string& folderName, char* readBuffer, size_t readBufferSize)
{
    Reset();
    uint64_t blockId = 0;
    if (!IsSessionFolderName(folderName) || !ParseFolderName(folderName.c_str(), &blockId))
        return false;
    m_BlockId = blockId;
    m_CreationTime = static_cast<uint32_t>(blockId / kBlockIdSequenceRange);
    m_SequenceNumber = static_cast<uint16_t>(blockId % kBlockIdSequenceRange);
    m_FolderName = folderName;

    const bool eventsRead = ReadEventsFile(FilePath(folderName, kEventsFile), readBuffer, readBufferSize);
    const bool headerRead = ReadStringFromFile(&m_Header, FilePath(folderName, kHeaderFile));
    if (!ReadStringFromFile(&m_Marker, FilePath(folderName, kMarkerFile)))
        m_Marker.resize(0);
    if (!eventsRead && !headerRead)
        return false;
    m_Dirty = false;
    m_HeaderDirty = false;
    return true;
}

bool EventSession::IsDelivered(const core::string& folderName) const
{
    return IsSessionFolderName(folderName) && FileExists(FilePath(folderName, kDeliveredFile));
}

bool EventSession::MarkDelivered(const core::string& folderName) const
{
    return IsSessionFolderName(folderName) && WriteArchiveFile(FilePath(folderName, kDeliveredFile), "", 0);
}

namespace
{
// Files another process holds locked are left alone: it is still working on the session.
bool DeleteSessionFolder(const core::string& folder)
{
    for (const char* file : {EventSession::kEventsFile, EventSession::kHeaderFile})
    {
        core::string path(folder, kMemCloudService);
        path.append("/", 1);
        path.append(file);
        if (IsFileLocked(path))
            return false;
    }
    DeleteFileOrDirectoryIfExists(folder, true);
    return !IsFileOrDirectoryCreated(folder);
}
} // namespace

bool EventSession::DeleteReportingLock(const core::string& path, uint8_t* locked) const
{
    *locked = 0;
    if (!IsFileOrDirectoryCreated(path))
        return true;
    if (!IsFileLocked(path) && DeleteFileOrDirectoryIfExists(path, false))
        return true;
    *locked = IsFileLocked(path) ? 1 : 0;
    // Spoil the first record so that a later read does not send the events again.
    FileAccessor file;
    if (file.OpenPath(path.c_str(), kFileModeReadWrite))
    {
        uint64_t written = 0;
        file.WriteAt(0, 1, "\n", &written);
        file.Close();
    }
    if (*locked != 0)
        return false;
    return DeleteFileOrDirectoryIfExists(path, false) || !IsFileOrDirectoryCreated(path);
}

bool EventSession::Delete(const core::string& folderName)
{
    m_LockReport = {};
    if (!IsSessionFolderName(folderName))
        return false;
    const core::string folder = FilePath(folderName, nullptr);
    if (DeleteSessionFolder(folder) || DeleteSessionFolder(folder))
        return true;
    m_LockReport.folderLocked = IsFileLocked(folder) ? 1 : 0;
    m_LockReport.eventsFileDeleted = DeleteReportingLock(FilePath(folderName, kEventsFile), &m_LockReport.eventsFileLocked) ? 1 : 0;
    m_LockReport.headerFileDeleted = DeleteReportingLock(FilePath(folderName, kHeaderFile), &m_LockReport.headerFileLocked) ? 1 : 0;
    return DeleteSessionFolder(folder);
}
} // namespace CloudWebService
} // namespace PlimoEngine
