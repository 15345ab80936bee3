/*
 * Keeps cached item folders under one root, limits them by age and size, and holds lock files for
 * folders in use. The manager adds a cache, which reads its info file and starts a thread that
 * walks the folders into an index sorted by last use. Registering, touching and evicting then work
 * on that index. m_Lock guards the index, the byte count and the held locks; nested calls take it
 * again, so it must allow re-entry by its owner. m_IndexReady announces the end of a scan and also
 * stops one that is still running.
 */
#include "Runtime/FileSystem/Cache/LocalCache.h"

#include "Platform/Sandbox/Sandbox.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/FileSystem/Cache/LocalCacheInfo.h"
#include "Runtime/FileSystem/File.h"
#include "Runtime/FileSystem/FileAccessor.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/FileSystem/FileUtilities.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace
{
const char kInfoFileName[] = "__info";
const char kLockFileName[] = "__lock";
// An "__info" is a few lines; anything larger is damaged and not read into memory.
const uint64_t kMaximumInfoFileSize = 1024 * 1024;
// Item folders nest a few levels at most; deeper trees are not scanned.
const int kMaximumScanDepth = 32;

// Source of the cache indexes: the first cache constructed gets 1, and numbers are not reused
// after a cache is destroyed.
std::atomic<int32_t> s_CacheCounter{0};
Mutex s_DirectoryMutex;
Mutex s_ManagerMutex;
LocalCacheManager* s_CacheManager = nullptr;

// The message goes through "%s" because it can contain paths and names, in which a percent sign
// would otherwise be read as a format directive.
void Report(const core::string& message, int mode)
{
    LogReport(mode, 0, "%s", message.c_str());
}

bool IsSymbolicLink(const core::string& path)
{
    FilePathRecord record(PathToAbsolutePath(path));
    return record.handler != nullptr && record.handler->IsSymbolicLink(record);
}

// A folder that is really there, not a link to one elsewhere.
bool IsRealDirectory(const core::string& path)
{
    return IsDirectoryCreated(path) && !IsSymbolicLink(path);
}

// False means the rows cannot be relied on, which callers must keep apart from an empty folder.
bool EnumerateFolder(const core::string& folder, DirectoryEntries& rows, uint32_t filter)
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr &&
           fileSystem->Enumerate(PathToAbsolutePath(folder).c_str(), rows, false, filter);
}

// Whether any file of the folder (or the file itself) is held under an exclusive lock. Links are not
// followed: what lies behind them is not the cache's.
bool IsInUse(const core::string& path, int depth)
{
    // Doubt counts as in use: a tree nested too deeply or a folder that cannot be listed returns
    // true. Callers delete on false, so the opposite answer would remove files whose locks were
    // never looked at.
    if (IsSymbolicLink(path))
        return false;
    if (!IsDirectoryCreated(path))
        return IsFileLocked(PathToAbsolutePath(path));
    if (depth > kMaximumScanDepth)
        return true;
    DirectoryEntries rows(kMemTempAlloc);
    if (!EnumerateFolder(path, rows, 0))
        return true;
    for (const DirectoryEntryInfo& row : rows)
    {
        if (row.isLink)
            continue;
        const core::string child(row.path, kMemTempAlloc);
        if (row.isDirectory ? IsInUse(child, depth + 1) : IsFileLocked(child))
            return true;
    }
    return false;
}

// Close is called before the write result is looked at, so the file is closed even after a failed
// write, and a failure to close also makes the result false.
bool WriteTextFile(const core::string& path, const core::string& text)
{
    File file;
    if (!file.Open(path, kFileModeWrite))
        return false;
    SetFileAttributes(path, kFileAttributeExcludeFromBackup, kFileAttributeExcludeFromBackup);
    const bool written = file.Write(text.c_str(), text.size());
    return file.Close() && written;
}

bool ReadSmallTextFile(const core::string& path, core::string& text)
{
    if (!FileExists(path) || GetFileLength(path) > kMaximumInfoFileSize)
        return false;
    return ReadStringFromFile(&text, path);
}

// The number after the last '@' of the folder name: "tree@12" gives 12. A name without '@',
// without digits after it or with a value outside 32 bits gives 0, so 0 also stands for no
// version.
int32_t VersionOfItem(const core::string& path)
{
    const core::string name = GetLastPathNameComponent(path);
    const size_t at = name.rfind('@');
    int64_t version = 0;
    if (at == core::string::npos || !ParseInfoNumber(name.substr(at + 1), &version) || version > INT32_MAX ||
        version < INT32_MIN)
        return 0;
    return static_cast<int32_t>(version);
}

// One mutex for all caches, so two threads that need the same missing parent folders do not create
// them at the same time.
bool CreateFolderSerialised(const core::string& path)
{
    Mutex::AutoLock lock(s_DirectoryMutex);
    return CreateDirectoryRecursive(path);
}
} // namespace

// A comparison of text alone: links are not resolved and both paths must be written in the same
// form. The folder itself does not count as inside, and an empty folder contains nothing.
bool PathLiesInsideFolder(const core::string& path, const core::string& folder)
{
    if (folder.empty())
        return false;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == core::string::npos)
            end = path.size();
        if (end - start == 2 && path[start] == '.' && path[start + 1] == '.')
            return false;
        start = end + 1;
    }
    // Trailing slashes are dropped so that "/a/Cache/" and "/a/Cache" behave alike, but a lone "/"
    // keeps its one character.
    size_t length = folder.size();
    while (length > 1 && folder[length - 1] == '/')
        --length;
    if (path.size() <= length || std::strncmp(path.c_str(), folder.c_str(), length) != 0)
        return false;
    // The character after the prefix must be a separator. For folder "/a/Cache" (length 8),
    // "/a/Cache/x" passes and "/a/Cache2/x" fails on the '2'. For the folder "/" the slash is
    // already part of the prefix, hence the second test.
    return path[length] == '/' || folder[length - 1] == '/';
}

int64_t CurrentTime()
{
    return static_cast<int64_t>(std::time(nullptr));
}

core::string GetLocalCacheRoot()
{
    const char* library = GetLibraryPath();
    if (library == nullptr)
        return core::string(kMemFile);
    return AppendPathName(core::string(library), core::string("PlimoCache"));
}

// An empty name stands for the root, which is created as well when create is set. An empty result
// means that the name leads out of the root or that the folder could not be created.
core::string GetCachePath(const core::string& name, bool create)
{
    const core::string root = GetLocalCacheRoot();
    if (name.empty() && !create)
        return root;
    const core::string path = AppendPathName(root, name);
    if (!name.empty() && !root.empty() && !PathLiesInsideFolder(path, root))
        return core::string(kMemFile);
    if (create && !CreateFolderSerialised(path))
        return core::string(kMemFile);
    return path;
}

// Since a folder does not lie inside itself, an empty name is refused here, unlike in
// GetCachePath.
core::string GetItemPath(LocalCache& cache, const core::string& name, bool create)
{
    const core::string path = AppendPathName(cache.GetFolder(), name);
    if (!PathLiesInsideFolder(path, cache.GetFolder()))
        return core::string(kMemFile);
    if (create && !CreateFolderSerialised(path))
        return core::string(kMemFile);
    return path;
}

bool ReadItemInfo(const core::string& itemFolder, int64_t* time, StringArray* names)
{
    core::string text(kMemFile);
    if (!ReadSmallTextFile(AppendPathName(itemFolder, core::string(kInfoFileName)), text))
        return false;
    return ParseItemInfo(text.c_str(), text.size(), time, names);
}

bool WriteItemInfo(const core::string& itemFolder, const StringArray& names, int64_t time)
{
    core::string text(kMemFile);
    if (!FormatItemInfo(names, time, text))
        return false;
    return WriteTextFile(AppendPathName(itemFolder, core::string(kInfoFileName)), text);
}

bool WriteItemInfo(const core::string& itemFolder, const StringArray& names)
{
    return WriteItemInfo(itemFolder, names, CurrentTime());
}

void CleanCacheTempFolder()
{
    const core::string root = GetLocalCacheRoot();
    if (root.empty())
        return;
    const core::string temp = AppendPathName(root, core::string("Temp"));
    // A linked "Temp" would make us delete whatever it points at.
    if (!IsRealDirectory(temp))
        return;
    DirectoryEntries rows(kMemTempAlloc);
    if (!EnumerateFolder(temp, rows, kEnumerateSkipVisibleFiles | kEnumerateSkipHiddenFiles))
        return;
    // IsInUse answers true when it cannot tell, so a folder that has a lock file and cannot be
    // examined stays until a later start.
    for (const DirectoryEntryInfo& row : rows)
    {
        if (row.isLink || !row.isDirectory)
            continue;
        const core::string folder(row.path, kMemFile);
        const core::string lockFile = AppendPathName(folder, core::string(kLockFileName));
        if (!FileExists(lockFile) || !IsInUse(folder, 0))
            DeleteFileOrDirectoryIfExists(folder, true);
    }
}

// The count starts at 1, which is the creator's reference. The label must match the one the
// storage was allocated with in AddCache, since Release frees the memory with it.
LocalCache::LocalCache()
    : m_Label(kMemDefault), m_ReferenceCount(1), m_Index(s_CacheCounter.fetch_add(1) + 1), m_ReadOnly(false),
      m_ExpiryTime(kNoExpiry), m_UsedBytes(0), m_MaximumBytes(kUnlimitedBytes),
      m_ExpirationDelay(kDefaultExpirationDelay), m_ThreadStarted(false), m_IndexReady(true)
{
    m_IndexThread.SetName("ReadCacheIndex");
}

LocalCache::~LocalCache()
{
    // Setting the flag makes the scan loop stop at its next item. The thread must have ended
    // before the members it uses are torn down.
    m_IndexReady.store(true, std::memory_order_release);
    if (m_ThreadStarted)
        m_IndexThread.WaitForExit(true);
    UnlockAll();
    Mutex::AutoLock lock(m_Lock);
    m_Items.clear();
}

void LocalCache::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The label is a member, so it is copied out before the destructor ends the object's life.
    // Storage and object were made separately in AddCache and are undone separately here.
    const MemLabelIdentifier label = m_Label;
    this->~LocalCache();
    FreeWithLabel(this, label);
}

void LocalCache::SetName(const core::string& name, const core::string& folder)
{
    m_Name = name;
    m_Folder = folder;
}

void LocalCache::SetMaximumBytes(int64_t bytes)
{
    Mutex::AutoLock lock(m_Lock);
    m_MaximumBytes = bytes;
}

int64_t LocalCache::GetUsedBytes()
{
    Mutex::AutoLock lock(m_Lock);
    return m_UsedBytes;
}

// The expiry falls back to now plus the delay when the info file is missing, too large or
// unreadable. Name and folder must be set before this call, because the scan thread reads them.
void LocalCache::ReadIndex(bool startThread)
{
    m_ExpiryTime = CurrentTime() + m_ExpirationDelay;
    core::string text(kMemFile);
    int64_t expiry = 0;
    if (ReadSmallTextFile(AppendPathName(m_Folder, core::string(kInfoFileName)), text) &&
        ParseCacheInfo(text.c_str(), text.size(), &expiry))
        m_ExpiryTime = expiry;

    if (!startThread || m_ThreadStarted)
    {
        m_IndexReady.store(true, std::memory_order_release);
        return;
    }
    // Cleared before the thread starts, because Scan takes a set flag as the order to stop and
    // would register nothing.
    m_IndexReady.store(false, std::memory_order_release);
    {
        Mutex::AutoLock lock(m_Lock);
        m_UsedBytes = 0;
        m_Items.clear();
    }
    m_ThreadStarted = m_IndexThread.Run(&ScanEntry, this);
    // Without a thread nobody else would set the flag, and code waiting for the index would wait
    // forever.
    if (!m_ThreadStarted)
        m_IndexReady.store(true, std::memory_order_release);
}

void LocalCache::WaitForIndex()
{
    if (m_ThreadStarted)
    {
        m_IndexThread.WaitForExit(false);
        m_ThreadStarted = false;
    }
}

void* LocalCache::ScanEntry(void* self)
{
    static_cast<LocalCache*>(self)->Scan();
    return nullptr;
}

// Each folder is measured by its direct files and becomes an entry of its own. If "a" holds files
// of 10 and 20 bytes and a subfolder "b" with 5, the result is "a/b" with 5 and "a" with 30.
// Folders whose own files add up to zero are left out, and so is the top folder.
void LocalCache::CollectItemFolders(const core::string& folder, bool topLevel,
                                    dynamic_array<LocalCacheEntry>& found, int depth)
{
    if (depth > kMaximumScanDepth)
        return;
    DirectoryEntries rows(kMemTempAlloc);
    const uint32_t filter = topLevel ? kEnumerateSkipVisibleFiles | kEnumerateSkipHiddenFiles : 0;
    if (!EnumerateFolder(folder, rows, filter))
        return;
    uint64_t total = 0;
    for (const DirectoryEntryInfo& row : rows)
    {
        // Never follow a link: expiry and eviction would then delete outside the cache.
        if (row.isLink)
            continue;
        const core::string child(row.path, kMemFile);
        if (row.isDirectory)
            CollectItemFolders(child, false, found, depth + 1);
        else
            total += GetFileLength(child);
    }
    if (!topLevel && total > 0)
    {
        LocalCacheEntry* entry = found.emplace_back();
        entry->path = folder;
        entry->size = total;
    }
}

void LocalCache::Scan()
{
    dynamic_array<LocalCacheEntry> found(kMemFile);
    if (IsRealDirectory(m_Folder))
        CollectItemFolders(m_Folder, true, found, 0);
    // Items with equal times stay in the order they are inserted, so sorting by path makes their
    // eviction order independent of how the file system lists them.
    std::sort(found.begin(), found.end(),
              [](const LocalCacheEntry& a, const LocalCacheEntry& b)
              { return std::strcmp(a.path.c_str(), b.path.c_str()) < 0; });
    for (const LocalCacheEntry& entry : found)
    {
        if (IsIndexReady() || m_IndexThread.IsQuitSignaled())
            break;
        RegisterItem(entry.path, entry.size);
    }
    // The info file is written before the flag is set, so whoever sees the index ready also finds
    // the file step done.
    Mutex::AutoLock lock(m_Lock);
    WriteCacheInfo(false);
    m_IndexReady.store(true, std::memory_order_release);
}

void LocalCache::RegisterItem(const core::string& path, uint64_t size)
{
    if (!PathLiesInsideFolder(path, m_Folder))
    {
        Report(Format("Cache item %s lies outside the cache %s", path.c_str(), m_Folder.c_str()),
               kLogModeWarning);
        return;
    }
    // An item without a readable time gets 0. It is then exempt from expiry but sorts as the
    // oldest, so eviction tries it first.
    int64_t lastUsed = 0;
    if (!ReadItemInfo(path, &lastUsed, nullptr))
        lastUsed = 0;
    // With the default delay and a current time of 1700000000 the limit is 1687040000; an item
    // last used before that is deleted instead of indexed.
    if (lastUsed > 0 && lastUsed < CurrentTime() - m_ExpirationDelay)
    {
        if (!IsSymbolicLink(path))
            DeleteFileOrDirectoryIfExists(path, true);
        return;
    }
    LocalCacheEntry entry;
    entry.path = path;
    entry.size = size;
    entry.version = VersionOfItem(path);
    entry.lastUsed = lastUsed;
    // Taken only for the insertion, so reading the info file and deleting an expired folder do not
    // hold up other users of the index.
    Mutex::AutoLock lock(m_Lock);
    m_UsedBytes += static_cast<int64_t>(size);
    m_Items.insert(entry);
}

// The index is sorted by time, so finding a path takes a walk through it. An unknown path changes
// nothing.
void LocalCache::TouchItem(const core::string& path, int64_t time)
{
    Mutex::AutoLock lock(m_Lock);
    for (Items::iterator it = m_Items.begin(); it != m_Items.end(); ++it)
    {
        if (it->path == path)
        {
            // The time is the sort key and cannot be changed in place. The entry is copied first
            // because erasing destroys the original.
            LocalCacheEntry entry = *it;
            m_Items.erase(it);
            entry.lastUsed = time;
            m_Items.insert(entry);
            return;
        }
    }
}

bool LocalCache::MakeRoom(int64_t bytes)
{
    Mutex::AutoLock lock(m_Lock);
    // One walk from the oldest item: an item that cannot go now will not go on a second look, so
    // walking again would never end.
    Items::iterator it = m_Items.begin();
    // Free space is found by subtraction, since adding bytes to the used count could overflow
    // under the unlimited maximum. With a maximum of 100, 90 used and 30 wanted, evicting items of
    // 15 and 10 raises the free space from 10 to 25 to 35, and the loop ends.
    while (m_MaximumBytes - m_UsedBytes < bytes && it != m_Items.end())
    {
        const LocalCacheEntry& entry = *it;
        // The deletion comes last in the chain, so it runs only for a real folder that this cache
        // has not locked and that holds no file in use. An item that is a plain file is passed
        // over.
        const bool evicted = IsRealDirectory(entry.path) &&
                             m_LockedFolders.find(entry.path) == m_LockedFolders.end() &&
                             !IsInUse(entry.path, 0) && DeleteFileOrDirectoryIfExists(entry.path, true);
        if (!evicted)
        {
            ++it;
            continue;
        }
        // The size is read before the erase, which ends the life of the entry that the reference
        // points to.
        m_UsedBytes -= static_cast<int64_t>(entry.size);
        it = m_Items.erase(it);
    }
    const bool enough = m_MaximumBytes - m_UsedBytes >= bytes;
    if (!enough)
        Report(Format("Cache %s cannot make room for %lld bytes: no more items can be evicted",
                      m_Name.c_str(), static_cast<long long>(bytes)),
               kLogModeWarning);
    return enough;
}

void LocalCache::WriteCacheInfo(bool moveExpiry)
{
    Mutex::AutoLock lock(m_Lock);
    if (m_ReadOnly || !IsDirectoryCreated(m_Folder))
        return;
    if (moveExpiry)
        m_ExpiryTime = CurrentTime() + m_ExpirationDelay;
    // The first item is the oldest because of the sort order; 0 is written for an empty index.
    const int64_t oldest = m_Items.empty() ? 0 : m_Items.begin()->lastUsed;
    WriteTextFile(AppendPathName(m_Folder, core::string(kInfoFileName)),
                  FormatCacheInfo(m_ExpiryTime, oldest));
}

// Locks are not counted: locking a held folder again returns true, and a single UnlockFolder gives
// it up. The map owns the accessor from a successful lock until then.
bool LocalCache::LockFolder(const core::string& folder)
{
    if (!PathLiesInsideFolder(folder, GetLocalCacheRoot()) || !IsRealDirectory(folder))
        return false;
    Mutex::AutoLock lock(m_Lock);
    if (m_LockedFolders.find(folder) != m_LockedFolders.end())
        return true;
    FilePathRecord record(PathToAbsolutePath(AppendPathName(folder, core::string(kLockFileName))));
    FileAccessor* accessor = PLIMO_NEW(FileAccessor, kMemFile)();
    if (!record.Lock(kFileLockExclusive, accessor))
    {
        PLIMO_DELETE(accessor, kMemFile);
        return false;
    }
    m_LockedFolders.insert(std::make_pair(folder, accessor));
    return true;
}

bool LocalCache::UnlockFolder(const core::string& folder)
{
    Mutex::AutoLock lock(m_Lock);
    auto it = m_LockedFolders.find(folder);
    if (it == m_LockedFolders.end())
        return false;
    FileAccessor* accessor = it->second;
    accessor->Close();
    PLIMO_DELETE(accessor, kMemFile);
    DeleteFileOrDirectoryIfExists(AppendPathName(folder, core::string(kLockFileName)), false);
    m_LockedFolders.erase(it);
    return true;
}

void LocalCache::UnlockAll()
{
    Mutex::AutoLock lock(m_Lock);
    while (!m_LockedFolders.empty())
    {
        // A copy, because UnlockFolder erases the map entry, and a reference to its key would
        // dangle.
        const core::string folder = m_LockedFolders.begin()->first;
        UnlockFolder(folder);
    }
}

dynamic_array<LocalCacheEntry> LocalCache::GetItems()
{
    dynamic_array<LocalCacheEntry> items(kMemFile);
    Mutex::AutoLock lock(m_Lock);
    items.reserve(m_Items.size());
    for (const LocalCacheEntry& entry : m_Items)
        items.push_back(entry);
    return items;
}

LocalCacheManager::LocalCacheManager() : m_CurrentCache(nullptr), m_Ready(false)
{
}

LocalCacheManager::~LocalCacheManager()
{
    ReleaseAll();
}

// Drops the manager's own references. A cache that someone else has retained lives on, but it is
// no longer listed here.
void LocalCacheManager::ReleaseAll()
{
    for (LocalCache* cache : m_Caches)
        cache->Release();
    m_Caches.clear();
    m_CurrentCache = nullptr;
}

void LocalCacheManager::Initialize()
{
    ReleaseAll();
    AddCache(core::string("Shared"), LocalCache::kUnlimitedBytes);
    CleanCacheTempFolder();
    m_Ready = true;
}

LocalCache* LocalCacheManager::AddCache(const core::string& name, int64_t maximumBytes)
{
    void* storage = AllocateWithLabel(sizeof(LocalCache), alignof(LocalCache), kMemDefault);
    LocalCache* cache = new (storage) LocalCache();
    m_Caches.push_back(cache);
    // Folder and limit are set before ReadIndex starts the scan thread, which reads the folder.
    // The returned pointer carries no reference of its own: a caller that keeps it beyond the
    // manager's life must call Retain.
    cache->SetName(name, AppendPathName(GetLocalCacheRoot(), name));
    cache->SetMaximumBytes(maximumBytes);
    cache->ReadIndex(true);
    m_CurrentCache = cache;
    return cache;
}

LocalCacheManager& GetLocalCacheManager()
{
    // Held through Initialize as well, so a second thread cannot receive a manager whose first
    // cache is not yet added.
    Mutex::AutoLock lock(s_ManagerMutex);
    if (s_CacheManager == nullptr)
    {
        s_CacheManager = PLIMO_NEW(LocalCacheManager, kMemFile)();
        s_CacheManager->Initialize();
    }
    return *s_CacheManager;
}

void DestroyLocalCacheManager()
{
    Mutex::AutoLock lock(s_ManagerMutex);
    PLIMO_DELETE(s_CacheManager, kMemFile);
    s_CacheManager = nullptr;
}

LocalCache* GetCurrentCache(LocalCacheManager& manager)
{
    return manager.GetCurrentCache();
}

void RegisterItem(LocalCache& cache, const core::string& path, uint64_t size)
{
    cache.RegisterItem(path, size);
}

void TouchItem(LocalCache& cache, const core::string& path, int64_t time)
{
    cache.TouchItem(path, time);
}

bool MakeRoom(LocalCache& cache, int64_t bytes)
{
    return cache.MakeRoom(bytes);
}
