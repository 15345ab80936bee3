#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace PlimoEngine
{
namespace CloudWebService
{
class DataProducer;
class QueuedEvent;

// One session container: the events of one session and its folder in the archive. A session folder
// holds "s" (the session header), "g" (the format marker, when there is one), "e" (the events, one line
// each, "(flags)" before the JSON when the flags are not zero) and "d" (delivered, folder not deleted).
class EventSession
{
public:
    // The seed of the header hash in folder names.
    static constexpr uint32_t kFolderHashSeed = 0x8f37154bu;
    static constexpr uint64_t kBlockIdSequenceRange = 100000;

    struct LockReport
    {
        uint8_t folderLocked;
        uint8_t eventsFileDeleted;
        uint8_t eventsFileLocked;
        uint8_t headerFileDeleted;
        uint8_t headerFileLocked;
    };

    EventSession();
    ~EventSession();
    EventSession(const EventSession&) = delete;
    EventSession& operator=(const EventSession&) = delete;

    void Setup(uint16_t slotIndex, DataProducer* producer, const core::string& archiveFolder);

    void Reset();
    void AddEvent(QueuedEvent* event);
    void RemoveEvents(size_t count);
    bool Save();
    bool SaveEvents();
    // Reads a session folder of the archive through a caller's buffer; true when its events or its
    // header could be read. A folder name whose number does not fit 64 bits is refused as damaged.
    bool Load(const core::string& folderName, char* readBuffer, size_t readBufferSize);

    bool IsDelivered(const core::string& folderName) const;
    bool MarkDelivered(const core::string& folderName) const;
    // True when the folder is gone; otherwise the lock report says which files stayed and why.
    bool Delete(const core::string& folderName);

    // A name that stays one level inside the archive: not empty, not "." or "..", without '/'. Every
    // operation on a named folder refuses other names.
    static bool IsSessionFolderName(const core::string& name);
    // The block id and creation time a session folder's name starts with; false for a name of more
    // than 64 bits' worth of digits. A name without a leading number gives 0.
    static bool ParseFolderName(const char* name, uint64_t* blockId);
    // The folder name of a block id and a session header.
    static core::string MakeFolderName(uint64_t blockId, const core::string& header);

    // The archive's file names.
    static const char* const kHeaderFile;
    static const char* const kMarkerFile;
    static const char* const kEventsFile;
    static const char* const kDeliveredFile;

    const core::string& GetArchiveFolder() const { return m_ArchiveFolder; }
    const core::string& GetFolderName() const { return m_FolderName; }
    DataProducer* GetProducer() const { return m_Producer; }
    const core::string& GetMarker() const { return m_Marker; }
    void SetMarker(const core::string& marker);
    const core::string& GetHeader() const { return m_Header; }
    void SetHeader(const core::string& header);
    const dynamic_array<QueuedEvent*>& GetEvents() const { return m_Events; }
    size_t GetEventCount() const { return m_Events.size(); }
    uint64_t GetPriorityEventCount() const { return m_PriorityEventCount; }
    uint64_t GetBlockId() const { return m_BlockId; }
    uint16_t GetSlotIndex() const { return m_SlotIndex; }
    uint32_t GetCreationTime() const { return m_CreationTime; }
    uint16_t GetSequenceNumber() const { return m_SequenceNumber; }
    const LockReport& GetLockReport() const { return m_LockReport; }

    bool IsInUse() const { return m_InUse.load(std::memory_order_acquire); }
    void SetInUse(bool inUse) { m_InUse.store(inUse, std::memory_order_release); }
    bool IsDirty() const { return m_Dirty; }
    bool IsHeaderDirty() const { return m_HeaderDirty; }
    bool IsOwnedByDispatcher() const { return m_OwnedByDispatcher.load(std::memory_order_acquire); }
    void SetOwnedByDispatcher(bool owned) { m_OwnedByDispatcher.store(owned, std::memory_order_release); }
    bool IsTimerArmed() const { return m_TimerArmed.load(std::memory_order_acquire); }
    void SetTimerArmed(bool armed) { m_TimerArmed.store(armed, std::memory_order_release); }
    bool HasTimerFired() const { return m_TimerFired.load(std::memory_order_acquire); }
    void SetTimerFired(bool fired) { m_TimerFired.store(fired, std::memory_order_release); }

    // The next number of the process-wide 16-bit sequence.
    static uint16_t NextSequenceNumber();

private:
    void AssignBlockId();
    bool ChooseFolderName();
    core::string FilePath(const core::string& folderName, const char* file) const;
    bool WriteEventsFile(const core::string& folderPath) const;
    bool ReadEventsFile(const core::string& path, char* buffer, size_t bufferSize);
    void AddLoadedLine(const char* line, size_t length);
    // Deletes one file for the lock report; true when it is gone.
    bool DeleteReportingLock(const core::string& path, uint8_t* locked) const;

    core::string m_ArchiveFolder;
    core::string m_FolderName;
    DataProducer* m_Producer = nullptr;
    core::string m_Marker;
    core::string m_Header;
    dynamic_array<QueuedEvent*> m_Events;
    uint64_t m_PriorityEventCount = 0;
    std::atomic<bool> m_InUse{false};
    bool m_Dirty = false;
    bool m_HeaderDirty = false;
    std::atomic<bool> m_OwnedByDispatcher{false};
    // Read by the flush timer on the main thread, and set by it.
    std::atomic<bool> m_TimerArmed{false};
    std::atomic<bool> m_TimerFired{false};
    uint64_t m_BlockId = 0;
    uint16_t m_SlotIndex = 0;
    uint32_t m_CreationTime = 0;
    uint16_t m_SequenceNumber = 0;
    LockReport m_LockReport = {};
};
} // namespace CloudWebService
} // namespace PlimoEngine
