#include "Platform/UserDefaults/PreferenceStore.h"

#include "Platform/Foundation/StringConversion.h"
#include "Platform/Sandbox/Sandbox.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Core/Utilities/StlLabelAllocator.h"

#include <cerrno>
#include <cstdint>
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

// The file: a header line, then per value its kind, the key's and the value's byte lengths and bytes and
// a CRC-32 of all that, so a damaged record is told from a good one. Files of the first layout have no
// check values and still read.
const char kHeader[] = "PlimoPreferences 2\n";
const char kHeaderName[] = "PlimoPreferences ";
// Copies of files that did not read whole, newest first: "<file>.damaged-1" up to this number.
const int kKeptCopies = 3;

struct Store
{
    ValueMap values;
    bool loaded = false;
    bool dirty = false;
    core::string path;
    bool pathKnown = false;
    void (*beforeRename)() = nullptr;
    // A file that did not read whole and could not be kept yet: no sync writes over it before it is.
    bool copyPending = false;
    bool copyMovesFile = false; // unreadable: the file itself goes aside, else its bytes are copied
    core::string damagedBytes;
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

// The end of the line at the cursor ("\n", or "\r\n" of a file that went through a text conversion,
// which sets converted); false when the cursor is not there.
bool ReadLineEnd(const char*& cursor, const char* end, bool& converted)
{
    if (cursor < end && *cursor == '\r')
    {
        ++cursor;
        converted = true;
    }
    if (cursor >= end || *cursor != '\n')
        return false;
    ++cursor;
    return true;
}

// The check value written after a record's value: eight lowercase hexadecimal digits.
bool ReadCheckValue(const char*& cursor, const char* end, uint32_t& check)
{
    if (end - cursor < 9 || *cursor++ != ' ')
        return false;
    check = 0;
    for (int i = 0; i < 8; ++i)
    {
        const char c = *cursor++;
        const int digit = c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1);
        if (digit < 0)
            return false;
        check = check << 4 | static_cast<uint32_t>(digit);
    }
    return true;
}

// An integer's text as the store writes it: optional "-", then decimal digits, within 32 bits.
bool ParseInt(const char* text, size_t length, int32_t& value)
{
    size_t i = length > 0 && text[0] == '-' ? 1 : 0;
    if (i == length || length - i > 10)
        return false;
    int64_t number = 0;
    for (; i < length; ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return false;
        number = number * 10 + (text[i] - '0');
    }
    if (text[0] == '-')
        number = -number;
    if (number < INT32_MIN || number > INT32_MAX)
        return false;
    value = static_cast<int32_t>(number);
    return true;
}

// A float's text: all of it one number as strtof reads it (NaN and the infinities are values too).
bool ParseFloat(const char* text, size_t length, float& value)
{
    if (length == 0 || length > 47)
        return false;
    char copy[48];
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    char* stop = nullptr;
    value = std::strtof(copy, &stop);
    return stop == copy + length;
}

enum Layout
{
    kLayoutUnknown, // a damaged header: records of either layout are taken
    kLayoutFirst,
    kLayoutChecked,
};

// One record at the cursor, "<kind> <key length> <key> <value length> <value>[ <check>]\n", into the
// store; false (the store unchanged) when the bytes there are not a whole, good record. A number's text
// that is not one is damage too: the store never writes such a record.
bool ParseRecord(Store& store, const char*& cursor, const char* end, Layout layout, bool& converted)
{
    const char* record = cursor;
    const char kind = *cursor++;
    size_t keyLength = 0, valueLength = 0;
    if ((kind != kIntValue && kind != kFloatValue && kind != kStringValue) || cursor >= end || *cursor++ != ' ' ||
        !ReadLength(cursor, end, keyLength) || keyLength > static_cast<size_t>(end - cursor))
        return false;
    const char* key = cursor;
    cursor += keyLength;
    if (cursor >= end || *cursor++ != ' ' || !ReadLength(cursor, end, valueLength) ||
        valueLength >= static_cast<size_t>(end - cursor))
        return false;
    const char* value = cursor;
    cursor += valueLength;
    const char* checked = cursor;
    uint32_t check = 0;
    bool good = false;
    if (layout != kLayoutFirst && ReadCheckValue(cursor, end, check) && ReadLineEnd(cursor, end, converted))
        good = check == ComputeCRC32(record, static_cast<size_t>(checked - record));
    if (!good && layout != kLayoutChecked)
    {
        cursor = checked;
        good = ReadLineEnd(cursor, end, converted);
    }
    int32_t intValue = 0;
    float floatValue = 0.0f;
    if (!good || (kind == kIntValue && !ParseInt(value, valueLength, intValue)) ||
        (kind == kFloatValue && !ParseFloat(value, valueLength, floatValue)))
        return false;
    store.values[core::string(key, keyLength, kMemDefault)] =
        StoredValue{static_cast<ValueKind>(kind), core::string(value, valueLength, kMemDefault)};
    return true;
}

// The copy of a damaged file "<file>.damaged-<n>".
core::string CopyPath(const char* path, int number)
{
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".damaged-%d", number);
    return core::string(path, kMemTempAlloc) + suffix;
}

// Moves the older copies up one number, dropping the oldest, so the newest can take the first.
void MakeRoomForCopy(const char* path)
{
    unlink(CopyPath(path, kKeptCopies).c_str());
    for (int number = kKeptCopies - 1; number >= 1; --number)
        std::rename(CopyPath(path, number).c_str(), CopyPath(path, number + 1).c_str());
}

bool WriteFileAtomically(const char* path, const char* data, size_t size, void (*beforeRename)());

// Reads the records of a file's bytes into the store. A damaged header is read past: each record that is
// whole and good is taken, and reading goes on at the next line after a damaged one, so a damaged value
// of one save slot costs no other slot its progress. False when anything was not read: header, records
// or stray bytes. Line ends converted to CRLF read whole and set converted. Nothing past the data is read.
bool Parse(Store& store, const char* data, size_t size, bool& converted)
{
    const char* cursor = data;
    const char* end = data + size;
    const size_t nameLength = sizeof kHeaderName - 1;
    Layout layout = kLayoutUnknown;
    bool whole = false;
    if (size > nameLength && std::memcmp(data, kHeaderName, nameLength) == 0)
    {
        const char* version = data + nameLength;
        cursor = version + 1;
        if ((*version == '1' || *version == '2') && ReadLineEnd(cursor, end, converted))
        {
            layout = *version == '1' ? kLayoutFirst : kLayoutChecked;
            whole = true;
        }
    }
    if (layout == kLayoutUnknown)
    {
        const void* line = std::memchr(data, '\n', size);
        cursor = line != nullptr ? static_cast<const char*>(line) + 1 : end;
    }
    while (cursor < end)
    {
        const char* record = cursor;
        if (ParseRecord(store, cursor, end, layout, converted))
            continue;
        whole = false;
        const void* line = std::memchr(record, '\n', static_cast<size_t>(end - record));
        cursor = line != nullptr ? static_cast<const char*>(line) + 1 : end;
    }
    return whole;
}

// Opens the store's file for reading without blocking on a special file (a FIFO would wait for a writer
// for ever); -1 with errno, EINVAL for a file that is not a regular one.
int OpenStoreFile(const char* path)
{
    const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
    {
        close(descriptor);
        errno = EINVAL;
        return -1;
    }
    return descriptor;
}

bool ReadWhole(int descriptor, core::string& data)
{
    char buffer[4096];
    for (;;)
    {
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        data.append(buffer, static_cast<size_t>(got));
    }
}

// A file the store cannot take whole is never written over: it is kept beside the store as the newest
// copy, and the store starts from what could be read of it.
bool KeepCopy(Store& store, const char* path)
{
    MakeRoomForCopy(path);
    const core::string copy = CopyPath(path, 1);
    const bool kept = store.copyMovesFile ? std::rename(path, copy.c_str()) == 0
                                          : WriteFileAtomically(copy.c_str(), store.damagedBytes.c_str(),
                                                                store.damagedBytes.size(), nullptr);
    if (kept)
    {
        store.copyPending = false;
        store.damagedBytes.clear();
    }
    return kept;
}

void KeepDamagedFile(Store& store, const char* path, const core::string* bytes, const char* what)
{
    store.copyPending = true;
    store.copyMovesFile = bytes == nullptr;
    store.damagedBytes = bytes != nullptr ? *bytes : core::string();
    if (KeepCopy(store, path))
        LogReport(kLogModeError, 0, "Player preferences file %s %s; it is kept as %s.", path, what,
                  CopyPath(path, 1).c_str());
    else
        LogReport(kLogModeError, 0,
                  "Player preferences file %s %s, and no copy of it could be kept; it is not written over.",
                  path, what);
    // The next sync writes what was read in the store's own form.
    store.dirty = true;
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
    const int descriptor = OpenStoreFile(path);
    if (descriptor < 0)
    {
        if (errno != ENOENT)
            KeepDamagedFile(store, path, nullptr,
                            errno == EINVAL ? "is not a regular file" : "could not be read");
        return store;
    }
    core::string data(kMemTempAlloc);
    const bool read = ReadWhole(descriptor, data);
    close(descriptor);
    if (!read)
        KeepDamagedFile(store, path, nullptr, "could not be read");
    bool converted = false;
    if (read && !Parse(store, data.c_str(), data.size(), converted))
        KeepDamagedFile(store, path, &data, "is damaged; its whole records are read");
    // A file whose line ends were converted is written back in the store's own form at the next sync.
    else if (converted)
        store.dirty = true;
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

// A temporary file beside the path, synced, then renamed over it and the folder synced, so a crash or
// power cut keeps either the old or the new file. Whatever was left at the temporary name (a leftover of
// a crash, or a special file) is removed first, so opening it cannot block.
bool WriteFileAtomically(const char* path, const char* data, size_t size, void (*beforeRename)())
{
    const core::string temporary = core::string(path, kMemTempAlloc) + ".tmp";
    unlink(temporary.c_str());
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool written = descriptor >= 0 && WriteAll(descriptor, data, size) && fsync(descriptor) == 0;
    if (descriptor >= 0)
        written = close(descriptor) == 0 && written;
    if (written && beforeRename != nullptr)
        beforeRename();
    if (!written || std::rename(temporary.c_str(), path) != 0)
    {
        unlink(temporary.c_str());
        return false;
    }
    return SyncFolderOf(path);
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
    int32_t number = 0;
    if (value == nullptr || value->kind != kIntValue ||
        !ParseInt(value->text.c_str(), value->text.size(), number))
        return defaultValue;
    return number;
}

float GetFloat(const char* key, float defaultValue)
{
    const StoredValue* value = Find(key);
    float number = 0.0f;
    if (value == nullptr || value->kind != kFloatValue ||
        !ParseFloat(value->text.c_str(), value->text.size(), number))
        return defaultValue;
    return number;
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
    if (store.copyPending && !KeepCopy(store, path))
    {
        LogReport(kLogModeError, 0,
                  "Player preferences are not written over %s: no copy of it could be kept.", path);
        return false;
    }
    core::string data(kHeader, kMemTempAlloc);
    for (const auto& entry : store.values)
    {
        const size_t start = data.size();
        char lengths[32];
        std::snprintf(lengths, sizeof lengths, "%c %zu ", entry.second.kind, entry.first.size());
        data += lengths;
        data.append(entry.first.c_str(), entry.first.size());
        std::snprintf(lengths, sizeof lengths, " %zu ", entry.second.text.size());
        data += lengths;
        data.append(entry.second.text.c_str(), entry.second.text.size());
        std::snprintf(lengths, sizeof lengths, " %08x\n",
                      ComputeCRC32(data.c_str() + start, data.size() - start));
        data += lengths;
    }
    // The rename lives in the folder's entry: the write syncs the folder too, else a power cut could bring
    // back the old file after Sync answered true.
    if (!WriteFileAtomically(path, data.c_str(), data.size(), store.beforeRename))
    {
        LogReport(kLogModeError, 0, "Player preferences could not be written to %s.", path);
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
    store.copyPending = false;
    store.damagedBytes.clear();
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
