#include "Platform/UserDefaults/PreferenceStore.h"

#include "Platform/Foundation/StringConversion.h"
#include "Platform/Sandbox/Sandbox.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Utilities/StlLabelAllocator.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace PlayerPrefs
{
namespace
{
struct StoredValue
{
    ValueKind kind;
    core::string text; // the value as written to the file: decimal, hexadecimal float or the string
};

struct TextLess
{
    bool operator()(const core::string& a, const core::string& b) const { return a.compare(b) < 0; }
};

typedef std::map<core::string, StoredValue, TextLess,
                 StlLabelAllocator<std::pair<const core::string, StoredValue>, kMemDefault>>
    ValueMap;

// The file: a header line, then per value its kind, the key's and the value's byte lengths and bytes.
const char kHeader[] = "PlimoPreferences 1\n";

struct Store
{
    ValueMap values;
    bool loaded = false;
    bool dirty = false;
    core::string path;
    bool pathKnown = false;
    void (*beforeRename)() = nullptr;
};

Store& GetStore()
{
    static Store* store = PLIMO_NEW(Store, kMemDefault);
    return *store;
}

int* s_FolderSyncs = nullptr;

// Every missing folder of the path, as "mkdir -p" makes them.
void MakeFolders(const core::string& path)
{
    core::string partial(kMemTempAlloc);
    for (size_t i = 0; i < path.size(); ++i)
    {
        if (path[i] == '/' && i > 0)
            mkdir(partial.c_str(), 0700);
        partial += path[i];
    }
    mkdir(partial.c_str(), 0700);
}

const char* StorePath(Store& store)
{
    if (!store.pathKnown)
    {
        store.pathKnown = true;
        if (const char* library = GetLibraryPath())
        {
            store.path = core::string(library, kMemDefault) + "/Preferences";
            MakeFolders(store.path);
            store.path += "/plimo.playerprefs";
        }
    }
    return store.path.empty() ? nullptr : store.path.c_str();
}

// Reads "<number> " at the cursor; false when the text is not that.
bool ReadLength(const char*& cursor, const char* end, size_t& length)
{
    length = 0;
    const char* start = cursor;
    while (cursor < end && *cursor >= '0' && *cursor <= '9' && cursor - start < 10)
        length = length * 10 + static_cast<size_t>(*cursor++ - '0');
    if (cursor == start || cursor >= end || *cursor != ' ')
        return false;
    ++cursor;
    return true;
}

// One record at the cursor, "<kind> <key length> <key> <value length> <value>\n", into the store; false
// (the store unchanged) when the bytes there are not a whole record.
bool ParseRecord(Store& store, const char*& cursor, const char* end)
{
    const char kind = *cursor++;
    size_t keyLength = 0, valueLength = 0;
    if ((kind != kIntValue && kind != kFloatValue && kind != kStringValue) || cursor >= end || *cursor++ != ' ' ||
        !ReadLength(cursor, end, keyLength) || keyLength > static_cast<size_t>(end - cursor))
        return false;
    const char* key = cursor;
    cursor += keyLength;
    if (cursor >= end || *cursor++ != ' ' || !ReadLength(cursor, end, valueLength) ||
        valueLength >= static_cast<size_t>(end - cursor) || cursor[valueLength] != '\n')
        return false;
    store.values[core::string(key, keyLength, kMemDefault)] =
        StoredValue{static_cast<ValueKind>(kind), core::string(cursor, valueLength, kMemDefault)};
    cursor += valueLength + 1;
    return true;
}

// A file of another kind opens as an empty store with one error. In a damaged or cut file each damaged
// record is dropped and reading goes on at the next line that is a whole record, with one error for the
// file: the file is replaced whole on every sync, so what is left is one save's values, and a damaged
// value of one save slot costs no other slot its progress. Nothing past the data is read.
void Parse(Store& store, const char* data, size_t size)
{
    const size_t headerLength = sizeof kHeader - 1;
    if (size < headerLength || std::memcmp(data, kHeader, headerLength) != 0)
    {
        LogReport(kLogModeError, 0, "Player preferences file %s is not readable; starting empty.",
                  store.path.c_str());
        return;
    }
    const char* cursor = data + headerLength;
    const char* end = data + size;
    bool damaged = false;
    while (cursor < end)
    {
        const char* record = cursor;
        if (ParseRecord(store, cursor, end))
            continue;
        damaged = true;
        const void* line = std::memchr(record, '\n', static_cast<size_t>(end - record));
        cursor = line != nullptr ? static_cast<const char*>(line) + 1 : end;
    }
    if (damaged)
        LogReport(kLogModeError, 0, "Player preferences file %s is damaged; its damaged records are dropped.",
                  store.path.c_str());
}

Store& Loaded()
{
    Store& store = GetStore();
    if (store.loaded)
        return store;
    store.loaded = true;
    const char* path = StorePath(store);
    if (path == nullptr)
        return store;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return store;
    core::string data(kMemTempAlloc);
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        data.append(buffer, got);
    std::fclose(file);
    Parse(store, data.c_str(), data.size());
    return store;
}

// Every "@" is stored as "_": the quality settings, the analytics client and scripts all come through
// here, so the two spellings name one preference for each of them.
core::string Key(const char* key)
{
    core::string text(CStringToNSString(key), kMemDefault);
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '@')
            text[i] = '_';
    return text;
}

bool Set(const char* key, ValueKind kind, const core::string& text)
{
    Store& store = Loaded();
    store.values[Key(key)] = StoredValue{kind, text};
    store.dirty = true;
    return true;
}

const StoredValue* Find(const char* key)
{
    Store& store = Loaded();
    auto found = store.values.find(Key(key));
    return found != store.values.end() ? &found->second : nullptr;
}

bool WriteAll(int descriptor, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t wrote = write(descriptor, data, size);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        data += wrote;
        size -= static_cast<size_t>(wrote);
    }
    return true;
}
bool SyncFolderOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const core::string folder = slash == nullptr
                                    ? core::string(".", kMemTempAlloc)
                                    : core::string(path, slash == path ? 1 : slash - path, kMemTempAlloc);
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    bool synced = fsync(descriptor) == 0;
    if (s_FolderSyncs != nullptr)
        ++*s_FolderSyncs;
    synced = close(descriptor) == 0 && synced;
    return synced;
}
} // namespace

const char* GetStoreFilePath()
{
    return StorePath(GetStore());
}

bool SetInt(const char* key, int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return Set(key, kIntValue, core::string(text, kMemDefault));
}

bool SetFloat(const char* key, float value)
{
    // Hexadecimal: the value reads back bit for bit.
    char text[48];
    std::snprintf(text, sizeof text, "%a", static_cast<double>(value));
    return Set(key, kFloatValue, core::string(text, kMemDefault));
}

bool SetString(const char* key, const char* value)
{
    return Set(key, kStringValue, core::string(CStringToNSString(value), kMemDefault));
}

int32_t GetInt(const char* key, int32_t defaultValue)
{
    const StoredValue* value = Find(key);
    if (value == nullptr || value->kind != kIntValue)
        return defaultValue;
    return static_cast<int32_t>(std::strtol(value->text.c_str(), nullptr, 10));
}

float GetFloat(const char* key, float defaultValue)
{
    const StoredValue* value = Find(key);
    if (value == nullptr || value->kind != kFloatValue)
        return defaultValue;
    return std::strtof(value->text.c_str(), nullptr);
}

const char* GetString(const char* key, const char* defaultValue)
{
    const StoredValue* value = Find(key);
    return value != nullptr && value->kind == kStringValue ? value->text.c_str() : defaultValue;
}

ValueKind GetKind(const char* key)
{
    const StoredValue* value = Find(key);
    return value != nullptr ? value->kind : kNoValue;
}

bool HasKey(const char* key)
{
    return Find(key) != nullptr;
}

void DeleteKey(const char* key)
{
    Store& store = Loaded();
    if (store.values.erase(Key(key)) != 0)
        store.dirty = true;
}

void DeleteAll()
{
    // Key by key, as the user defaults remove them.
    Store& store = Loaded();
    while (!store.values.empty())
        store.values.erase(store.values.begin());
    store.dirty = true;
}

bool Sync()
{
    Store& store = Loaded();
    const char* path = StorePath(store);
    if (!store.dirty || path == nullptr)
        return true;
    core::string data(kHeader, kMemTempAlloc);
    for (const auto& entry : store.values)
    {
        char lengths[32];
        std::snprintf(lengths, sizeof lengths, "%c %zu ", entry.second.kind, entry.first.size());
        data += lengths;
        data.append(entry.first.c_str(), entry.first.size());
        std::snprintf(lengths, sizeof lengths, " %zu ", entry.second.text.size());
        data += lengths;
        data.append(entry.second.text.c_str(), entry.second.text.size());
        data += "\n";
    }
    const core::string temporary = core::string(path, kMemTempAlloc) + ".tmp";
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written =
        descriptor >= 0 && WriteAll(descriptor, data.c_str(), data.size()) && fsync(descriptor) == 0;
    if (descriptor >= 0)
        written = close(descriptor) == 0 && written;
    if (written && store.beforeRename != nullptr)
        store.beforeRename();
    if (!written || std::rename(temporary.c_str(), path) != 0)
    {
        unlink(temporary.c_str());
        LogReport(kLogModeError, 0, "Player preferences could not be written to %s.", path);
        return false;
    }
    // The rename lives in the folder's entry: without syncing the folder a power cut can bring back the
    // old file after Sync answered true.
    if (!SyncFolderOf(path))
    {
        LogReport(kLogModeError, 0, "Player preferences folder of %s could not be synced.", path);
        return false;
    }
    store.dirty = false;
    return true;
}

void ReloadForTests()
{
    Store& store = GetStore();
    store.values.clear();
    store.loaded = false;
    store.dirty = false;
    store.pathKnown = false;
    store.path.clear();
}

void CountFolderSyncsForTests(int* counter)
{
    s_FolderSyncs = counter;
}

void SetBeforeRenameHookForTests(void (*hook)())
{
    GetStore().beforeRename = hook;
}
} // namespace PlayerPrefs
