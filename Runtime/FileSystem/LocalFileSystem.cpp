/*
 * Implements file operations on POSIX, with C streams for open files and calls on the path for
 * most queries. Open stores a FILE* in record.file, which the transfer calls, Seek, Position and
 * Close then use. Large direct reads leave a pending stream position in record.reserved, so code
 * that depends on the position must get its stream from StreamInStep. Listing, deleting and lock
 * checks build a record per child, so the handler that owns the child does the work. The remaining
 * functions derive application and user folders, with iPhone variants built on paths from the
 * platform layer.
 */
#include "Runtime/FileSystem/LocalFileSystem.h"

#include "Platform/Sandbox/Sandbox.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/FileSystem/FileAccessor.h"
#include "Runtime/FileSystem/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio_ext.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{
// Guards s_ApplicationPath; the setter writes and the getter copies under it.
Mutex s_ApplicationPathMutex;
// Static storage starts zeroed, so the path reads as empty until it is set.
char s_ApplicationPath[kFilePathBufferSize];

// The record keeps the stream as an untyped pointer, so the cast is only valid for records this
// handler opened.
FILE* StreamOf(const FilePathRecord& record)
{
    return static_cast<FILE*>(record.file);
}

// Reads from this size on gain nothing from the stream's buffer: they go to the file directly.
constexpr uint64_t kDirectReadSize = 16 * 1024;

// A positioned read that bypassed the stream leaves where the stream is to continue in the record's
// reserved word (position + 1); the stream is moved there only when something uses its position, which
// spares the move's system calls when nothing does.
FILE* StreamInStep(FilePathRecord& record)
{
    FILE* stream = StreamOf(record);
    if (stream != nullptr && record.reserved != 0)
    {
        fseeko(stream, static_cast<off_t>(record.reserved - 1), SEEK_SET);
        // Cleared so that the move happens once; otherwise each later sequential read would jump
        // back to the same place.
        record.reserved = 0;
    }
    return stream;
}

// One positioned read of a stream opened for reading only, straight from the file: the stream's buffer
// holds nothing the file lacks. The error code, 0 on success.
int ReadDirectly(FilePathRecord& record, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    const int descriptor = fileno(StreamOf(record));
    uint8_t* at = static_cast<uint8_t*>(buffer);
    int error = 0;
    while (*bytesRead < size)
    {
        // pread does not move the descriptor's offset, so the stream's own idea of its position
        // stays valid.
        const ssize_t got = pread(descriptor, at + *bytesRead, static_cast<size_t>(size - *bytesRead),
                                  static_cast<off_t>(position + *bytesRead));
        // A signal arrived before any data did; the same request is simply repeated.
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file, not an error: the caller sees success with a smaller count.
        if (got <= 0)
        {
            error = got < 0 ? errno : 0;
            break;
        }
        *bytesRead += static_cast<uint64_t>(got);
    }
    // The added 1 keeps 0 free to mean that nothing is pending, even for position 0. Reading 20000
    // bytes at position 100 stores 20101, and the stream later moves to 20100.
    record.reserved = position + *bytesRead + 1;
    return error;
}

// A record for a path, owned by the file system's handler of it; this handler when there is no file
// system (a handler used on its own).
FilePathRecord RecordFor(const char* path, FileSystemHandler* fallback)
{
    FilePathRecord record(path);
    // The fallback steps in only when no handler was found and nothing went wrong; a record that
    // carries an error is returned as it is.
    if (record.handler == nullptr && record.error == kFileErrorNone)
        return FilePathRecord(path, fallback);
    return record;
}

bool MakeDirectoryWithParents(const char* path, mode_t mode)
{
    struct stat status;
    // Something that exists settles the answer: a folder is success, a file in its place is
    // failure.
    if (stat(path, &status) == 0)
        return S_ISDIR(status.st_mode);
    core::string parent = RemoveLastPathSegment(core::string(path, kMemTempAlloc));
    // The recursion ends at an existing folder, at a name without a parent, or at a root that is
    // its own parent.
    if (!parent.empty() && parent != path && !MakeDirectoryWithParents(parent.c_str(), mode))
        return false;
    // Another thread or process may create the folder between the stat and this call, so EEXIST is
    // accepted.
    return mkdir(path, mode) == 0 || errno == EEXIST;
}

core::string DataFolderWithParents(const char* folder)
{
    if (folder == nullptr || folder[0] == '\0')
        return core::string();
    // An empty string tells the caller that the folder could not be provided.
    if (!MakeDirectoryWithParents(folder, 0755))
        return core::string();
    return core::string(folder);
}
} // namespace

// Reduces errno to the error codes kept in records. Unlisted values become kFileErrorOther, so a
// nonzero errno does not pass for success.
uint32_t MapSystemErrorToFileError(int error)
{
    switch (error)
    {
    case 0:
        return kFileErrorNone;
    case EPERM:
    case EACCES:
        return kFileErrorAccessDenied;
    case ENOENT:
        return kFileErrorNotFound;
    // rename reports this when the two paths lie on different file systems, where the data has to
    // be copied instead.
    case EXDEV:
        return kFileErrorCrossDevice;
    default:
        return kFileErrorOther;
    }
}

LocalFileSystemPosix::LocalFileSystemPosix() : m_HomeDirectory(kMemString)
{
}

LocalFileSystemPosix::~LocalFileSystemPosix() = default;

bool LocalFileSystemPosix::Open(FilePathRecord& record, uint32_t mode, uint32_t)
{
    // Indexed by the mode, so the order must match the kFileMode values, and the range check below
    // must come before the lookup.
    static const char* const kModes[kFileModeCount] = {"rb", "wb", "r+b", "ab"};
    if (mode >= kFileModeCount)
        return false;
    FILE* stream = std::fopen(record.path, kModes[mode]);
    int error = stream != nullptr ? 0 : errno;
    // "r+b" does not create a missing file, so read-write opening falls back to "w+b", which does.
    // The error reported is then that of the second attempt.
    if (stream == nullptr && mode == kFileModeReadWrite)
    {
        stream = std::fopen(record.path, "w+b");
        error = stream != nullptr ? 0 : errno;
    }
    // Moves to the end at once, so that Position reports the current length before the first
    // write.
    if (stream != nullptr && mode == kFileModeAppend)
        fseeko(stream, 0, SEEK_END);
    AttachEntry(record);
    record.file = stream;
    // Drops a pending position left from earlier use of the record, which would otherwise move the
    // new stream.
    record.reserved = 0;
    record.error = MapSystemErrorToFileError(error);
    return record.error == kFileErrorNone;
}

bool LocalFileSystemPosix::ReadAt(FilePathRecord& record, uint64_t position, uint64_t size, void* buffer,
                                  uint64_t* bytesRead)
{
    FILE* stream = StreamOf(record);
    if (stream == nullptr)
        return false;
    *bytesRead = 0;
    // Streams that can write are excluded because their buffer may hold bytes the file does not
    // have yet, and pread would miss them. On a read-only stream 16384 bytes go directly, while
    // 16383 go through the buffer.
    if (position <= static_cast<uint64_t>(INT64_MAX) && size >= kDirectReadSize && !__fwritable(stream))
    {
        record.error = MapSystemErrorToFileError(ReadDirectly(record, position, size, buffer, bytesRead));
        return record.error == kFileErrorNone;
    }
    // The seek below sets the position itself, so a pending one is obsolete.
    record.reserved = 0;
    if (position > static_cast<uint64_t>(INT64_MAX) ||
        fseeko(stream, static_cast<off_t>(position), SEEK_SET) != 0)
    {
        record.error = MapSystemErrorToFileError(errno);
        return false;
    }
    *bytesRead = std::fread(buffer, 1, size, stream);
    record.error = kFileErrorNone;
    // A short count alone does not tell an error from the end of the file; ferror does. Reading
    // past the end therefore succeeds with fewer bytes, possibly none.
    if (std::ferror(stream))
    {
        record.error = MapSystemErrorToFileError(errno);
        // The error flag is sticky: left set, it would make the next good transfer look failed.
        std::clearerr(stream);
    }
    return record.error == kFileErrorNone;
}

bool LocalFileSystemPosix::Read(FilePathRecord& record, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    // Sequential reading continues where the last positioned read stopped, so a pending position
    // has to be applied first.
    FILE* stream = StreamInStep(record);
    if (stream == nullptr)
        return false;
    *bytesRead = std::fread(buffer, 1, size, stream);
    if (std::ferror(stream))
    {
        record.error = MapSystemErrorToFileError(errno);
        std::clearerr(stream);
        return false;
    }
    record.error = kFileErrorNone;
    // Unlike ReadAt, this returns false at the end of the file, with the record's error still
    // none, so a read loop can stop on the result.
    return *bytesRead > 0;
}

bool LocalFileSystemPosix::WriteAt(FilePathRecord& record, uint64_t position, uint64_t size, const void* data,
                                   uint64_t* bytesWritten)
{
    FILE* stream = StreamInStep(record);
    if (stream == nullptr)
        return false;
    if (position > static_cast<uint64_t>(INT64_MAX) ||
        fseeko(stream, static_cast<off_t>(position), SEEK_SET) != 0)
    {
        *bytesWritten = 0;
        record.error = MapSystemErrorToFileError(errno);
        return false;
    }
    // Write continues from the position just set and fills in the count and the error.
    return Write(record, size, data, bytesWritten);
}

bool LocalFileSystemPosix::Write(FilePathRecord& record, uint64_t size, const void* data,
                                 uint64_t* bytesWritten)
{
    FILE* stream = StreamInStep(record);
    if (stream == nullptr)
        return false;
    *bytesWritten = std::fwrite(data, 1, size, stream);
    record.error = kFileErrorNone;
    if (std::ferror(stream))
    {
        record.error = MapSystemErrorToFileError(errno);
        std::clearerr(stream);
    }
    // Success may only mean that the bytes reached the stream's buffer. A full disk can show up as
    // late as the flush in Close, so the result of Close matters after writing.
    return record.error == kFileErrorNone;
}

bool LocalFileSystemPosix::Close(FilePathRecord& record)
{
    FILE* stream = StreamOf(record);
    record.reserved = 0;
    // A record that is not open closes successfully, so a second Close is harmless.
    if (stream == nullptr)
        return true;
    // Detached before fclose, because the stream may not be used afterwards even when fclose
    // reports an error.
    record.file = nullptr;
    record.error = kFileErrorNone;
    if (std::fclose(stream) != 0)
        record.error = MapSystemErrorToFileError(errno);
    return record.error == kFileErrorNone;
}

bool LocalFileSystemPosix::Seek(FilePathRecord& record, int64_t offset, uint32_t origin)
{
    // A relative seek counts from the stream's position. With 20100 pending, an offset of -100
    // from the current position must land on 20000.
    FILE* stream = StreamInStep(record);
    if (stream == nullptr)
        return false;
    // An origin that is neither current nor end is taken as the start of the file.
    int whence = SEEK_SET;
    if (origin == kFileSeekCurrent)
        whence = SEEK_CUR;
    else if (origin == kFileSeekEnd)
        whence = SEEK_END;
    return fseeko(stream, static_cast<off_t>(offset), whence) == 0;
}

uint64_t LocalFileSystemPosix::Position(FilePathRecord& record)
{
    FILE* stream = StreamInStep(record);
    if (stream == nullptr)
        return 0;
    const off_t position = ftello(stream);
    // A failed query is reported as 0, the same as the start of the file.
    return position < 0 ? 0 : static_cast<uint64_t>(position);
}

bool LocalFileSystemPosix::SetLength(FilePathRecord& record, uint64_t length)
{
    // Buffered writes would otherwise land after the new length.
    if (FILE* stream = StreamOf(record))
        std::fflush(stream);
    // Works on the path, so the record need not be open. Lengths above INT64_MAX would turn
    // negative in off_t and are refused first.
    return length <= static_cast<uint64_t>(INT64_MAX) &&
           truncate(record.path, static_cast<off_t>(length)) == 0;
}

uint64_t LocalFileSystemPosix::Size(FilePathRecord& record)
{
    // What is still buffered must reach the file before its size is asked.
    struct stat status;
    if (FILE* stream = StreamOf(record))
    {
        std::fflush(stream);
        // Asking the descriptor measures the open file itself, even if its path has since been
        // renamed.
        if (fstat(fileno(stream), &status) != 0)
            return 0;
    }
    else if (stat(record.path, &status) != 0)
        return 0;
    return static_cast<uint64_t>(status.st_size);
}

core::string LocalFileSystemPosix::GetHomeDirectory()
{
    Mutex::AutoLock lock(m_HomeMutex);
    // Looked up once and then kept. If no home is found the string stays empty and the next call
    // tries again.
    if (m_HomeDirectory.empty())
    {
        const char* home = std::getenv("HOME");
        if (home == nullptr)
        {
            // The user database serves processes started without HOME. getpwuid returns shared
            // static storage, so the text is copied into the member while the lock is held.
            const passwd* entry = getpwuid(getuid());
            home = entry != nullptr ? entry->pw_dir : nullptr;
        }
        if (home != nullptr)
            m_HomeDirectory.assign(home);
    }
    return m_HomeDirectory;
}

core::string LocalFileSystemPosix::ToAbsolute(const char* path)
{
    if (IsAbsolute(path))
        return core::string(path);
    // The tilde gives way to the home directory: with /home/u as home, ~/x becomes /home/u/x.
    if (path != nullptr && path[0] == '~')
    {
        core::string result = GetHomeDirectory();
        result.append(path + 1);
        return result;
    }
    // Relative paths are based on the file system's current directory, which can differ from that
    // of the process.
    return AppendPathName(FileSystem::GetCurrentDirectory(), core::string(path != nullptr ? path : ""));
}

bool LocalFileSystemPosix::SplitParent(const char* path, core::string& parent)
{
    core::string copy(path, kMemTempAlloc);
    ConvertBackslashesInPlace(copy.data());
    size_t end = copy.size();
    // Trailing slashes are dropped first, so that a/b/ yields a and not a/b.
    while (end > 0 && copy[end - 1] == '/')
        --end;
    copy.resize(end);
    const size_t slash = copy.rfind('/');
    // Without a slash there is no parent, and the output is left alone. For /a the slash is at
    // index 0, so the result is true with an empty parent.
    if (slash == core::string::npos)
        return false;
    parent.assign(copy.c_str(), slash);
    return true;
}

bool LocalFileSystemPosix::IsDirectory(FilePathRecord& record)
{
    struct stat status;
    // stat follows links, so a link to a folder counts as a folder; Delete relies on
    // IsSymbolicLink to tell the two apart.
    return stat(record.path, &status) == 0 && S_ISDIR(status.st_mode);
}

bool LocalFileSystemPosix::IsSymbolicLink(FilePathRecord& record)
{
    struct stat status;
    return lstat(record.path, &status) == 0 && S_ISLNK(status.st_mode);
}

int64_t LocalFileSystemPosix::GetModificationTime(FilePathRecord& record)
{
    struct stat status;
    if (stat(record.path, &status) != 0)
        return 0;
    return UnixSecondsToFileTicks(status.st_mtime);
}

// A folder counts as locked as soon as one entry in it does. A file counts as locked when it
// cannot be opened or its lock is refused; a missing path is not locked.
bool LocalFileSystemPosix::IsLocked(FilePathRecord& record)
{
    struct stat status;
    if (stat(record.path, &status) != 0)
        return false;
    if (S_ISDIR(status.st_mode))
    {
        DirectoryEntries rows(kMemDynamicArray);
        FileSystem* fileSystem = GetFileSystem();
        if (fileSystem != nullptr)
            fileSystem->Enumerate(record.path, rows, false, 0);
        else
            EnumerateFolder(record.path, rows, false, 0);
        // Visited in the order of their names relative to the current directory; each is checked by its
        // full path, since the C calls would resolve a relative name against the process's own directory.
        core::string current = FileSystem::GetCurrentDirectory();
        // The closing slash keeps the prefix to whole names: with /work as current directory,
        // /work/a becomes a, while /workshop/a stays as it is.
        if (!current.empty() && current.back() != '/')
            current.append("/", 1);
        // Both pointers refer to text inside rows, so rows must stay unchanged while the children
        // are in use.
        struct Child
        {
            const char* name;
            const char* path;
        };
        dynamic_array<Child> children(kMemTempAlloc);
        children.reserve(rows.size());
        for (const DirectoryEntryInfo& row : rows)
        {
            const char* name = row.path;
            if (!current.empty() && std::strncmp(name, current.c_str(), current.size()) == 0)
                name += current.size();
            children.push_back(Child{name, row.path});
        }
        std::sort(children.begin(), children.end(),
                  [](const Child& a, const Child& b) { return std::strcmp(a.name, b.name) < 0; });
        for (const Child& child : children)
        {
            // Each child is asked through its own handler, so for a subfolder the check can come
            // back to this method and descend.
            FilePathRecord childRecord = RecordFor(child.path, this);
            if (childRecord.IsLocked())
                return true;
        }
        return false;
    }
    FILE* stream = std::fopen(record.path, "rb");
    if (stream == nullptr)
        return true;
    const int descriptor = fileno(stream);
    // LOCK_NB makes the probe return at once instead of waiting. flock is advisory and tied to the
    // open file, so it notices holders that use flock too, including another stream of this same
    // process.
    const bool refused = flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    if (!refused)
        flock(descriptor, LOCK_UN);
    std::fclose(stream);
    return refused;
}

bool LocalFileSystemPosix::CreateFile(FilePathRecord& record)
{
    // Mode "w" empties a file that already exists, so callers who want to keep it must check
    // first.
    FILE* stream = std::fopen(record.path, "w");
    if (stream == nullptr)
        return false;
    std::fclose(stream);
    return true;
}

bool LocalFileSystemPosix::CreateDirectory(FilePathRecord& record)
{
    // Makes one level only, and fails if the name is already taken.
    return mkdir(record.path, 0755) == 0;
}

bool LocalFileSystemPosix::Delete(FilePathRecord& record, bool recursive)
{
    if (IsDirectory(record))
    {
        // IsDirectory follows links, so this check is what keeps a recursive delete from emptying
        // the folder a link points to. The link itself is unlinked at the end.
        const bool link = IsSymbolicLink(record);
        if (recursive && !link)
        {
            DirectoryEntries rows(kMemDynamicArray);
            uint64_t reserved = 0;
            // All entries are collected before the first is removed, so the folder is not changed
            // while it is being read.
            Enumerate(record, rows, false, &reserved, 0);
            for (const DirectoryEntryInfo& row : rows)
            {
                FilePathRecord child = RecordFor(row.path, this);
                // A child that stays makes the removal below fail, which reports it.
                if (child.handler != nullptr)
                    child.handler->Delete(child, true);
            }
        }
        if (!link)
            return rmdir(record.path) == 0;
    }
    return unlink(record.path) == 0;
}

bool LocalFileSystemPosix::ResolvePath(FilePathRecord& record, FilePathRecord& resolved)
{
    // With a null buffer realpath allocates the result, which must go back through free on both
    // outcomes. It fails if part of the path does not exist.
    char* result = realpath(record.path, nullptr);
    if (result == nullptr)
        return false;
    // A longer result is refused rather than cut, since a cut path would name something else; the
    // output record is then left as it was.
    const bool fits = std::strlen(result) < 1024;
    if (fits)
        resolved.SetPath(result);
    std::free(result);
    return fits;
}

bool LocalFileSystemPosix::Lock(FilePathRecord& record, uint32_t operation)
{
    // Releasing also closes the stream, so the record is no longer open afterwards.
    if (operation == kFileLockRelease)
    {
        FILE* stream = StreamOf(record);
        if (stream == nullptr || flock(fileno(stream), LOCK_UN) != 0)
            return false;
        return Close(record);
    }
    // The lock needs an open file. Read-write mode creates a missing one, so locking can leave a
    // new empty file.
    if (StreamOf(record) == nullptr && !Open(record, kFileModeReadWrite, 1))
        return false;
    const int kind = operation == kFileLockShared ? LOCK_SH : LOCK_EX;
    // A lock held elsewhere makes this fail at once rather than wait.
    if (flock(fileno(StreamOf(record)), kind | LOCK_NB) == 0)
        return true;
    // A refused lock closes the record even if the caller had opened it beforehand.
    Close(record);
    return false;
}

bool LocalFileSystemPosix::Copy(FilePathRecord& source, FilePathRecord& target)
{
    // Copying a file onto itself would truncate it before the first read.
    struct stat sourceStatus, targetStatus;
    // Device and inode together identify the file, so two spellings of a path, or a link to the
    // source, are recognised too.
    if (stat(source.path, &sourceStatus) == 0 && stat(target.path, &targetStatus) == 0 &&
        sourceStatus.st_dev == targetStatus.st_dev && sourceStatus.st_ino == targetStatus.st_ino)
        return false;

    FileAccessor input;
    FileAccessor output;
    if (!input.Open(RecordFor(source.path, this), kFileModeRead))
        return false;
    if (!output.Open(RecordFor(target.path, this), kFileModeWrite))
        return false;
    const uint64_t size = input.Size();
    // Opening the target for writing has already created it empty, which is the complete copy.
    if (size == 0)
        return true;

    // Small files get a buffer of their own size. A file of 150000 bytes moves as 65536, 65536 and
    // 18928.
    const uint64_t bufferSize = std::min<uint64_t>(size, 65536);
    void* buffer = AllocateWithLabel(bufferSize, 16, kMemTempAlloc);
    uint64_t written = 0;
    bool success = true;
    while (written != size)
    {
        uint64_t bytesRead = 0;
        // Reading at the end of the file returns false in this handler, so a source that shrinks
        // meanwhile ends as a failure and not as an endless loop.
        if (!input.Read(std::min(bufferSize, size - written), buffer, &bytesRead))
        {
            success = false;
            break;
        }
        uint64_t bytesWritten = 0;
        if (!output.Write(bytesRead, buffer, &bytesWritten) || bytesWritten != bytesRead)
        {
            success = false;
            break;
        }
        written += bytesWritten;
    }
    FreeWithLabel(buffer, kMemTempAlloc);
    // Closed before success is judged, because the last buffered bytes are written here and may
    // still fail.
    if (!output.Close())
        success = false;
    // A partial copy is no copy: leave no target behind.
    if (!success)
    {
        FilePathRecord& partial = output.GetRecord();
        if (partial.handler != nullptr)
            partial.handler->Delete(partial, false);
    }
    return success;
}

bool LocalFileSystemPosix::Rename(FilePathRecord& source, FilePathRecord& target)
{
    // rename would resolve relative names against the directory of the process, so both are made
    // absolute first.
    const core::string from = ToAbsolute(source.path);
    const core::string to = ToAbsolute(target.path);
    // Only the source record receives the error. An existing target file is replaced, as rename
    // does.
    source.error =
        std::rename(from.c_str(), to.c_str()) == 0 ? kFileErrorNone : MapSystemErrorToFileError(errno);
    return source.error == kFileErrorNone;
}

bool LocalFileSystemPosix::ExistsForFlags(FilePathRecord& record, uint32_t flags)
{
    if (flags & 1)
        return false;
    return Exists(record);
}

bool LocalFileSystemPosix::Enumerate(FilePathRecord& record, DirectoryEntries& rows, bool recursive,
                                     uint64_t*, uint32_t filter)
{
    return EnumerateFolder(record.path, rows, recursive, filter);
}

bool LocalFileSystemPosix::EnumerateFolder(const char* path, DirectoryEntries& rows, bool recursive,
                                           uint32_t filter)
{
    DIR* directory = opendir(path);
    // In a recursive listing one folder that cannot be opened makes the whole call fail.
    if (directory == nullptr)
        return false;
    core::string prefix(path, kMemTempAlloc);
    if (prefix.empty() || prefix.back() != '/')
        prefix.append("/", 1);
    core::string entryPath(kMemTempAlloc);
    bool success = true;
    while (const dirent* entry = readdir(directory))
    {
        const char* name = entry->d_name;
        // Entering either of these would list the same folders again without end.
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        entryPath.assign(prefix);
        entryPath.append(name);
        // A cut path would name another file, so such entries are not listed.
        if (entryPath.size() > kFilePathMaxLength)
            continue;
        DirectoryEntryInfo* row = rows.emplace_back();
        if (row == nullptr)
        {
            success = false;
            break;
        }
        SetDirectoryEntryPath(*row, entryPath.c_str(), entryPath.size());
        // Defaults for an entry that lstat cannot describe, for instance one removed in the
        // meantime; it is still listed.
        row->modificationTime = 0;
        row->isDirectory = 0;
        row->isLink = 0;
        row->isHidden = name[0] == '.';
        struct stat status;
        if (lstat(row->path, &status) == 0)
        {
            row->isLink = S_ISLNK(status.st_mode);
            // For a link the second stat describes the target, so a link to a folder has both
            // flags set. A dangling link gets mode 0 and is therefore not a folder.
            if (row->isLink && stat(row->path, &status) != 0)
                status.st_mode = 0;
            row->isDirectory = S_ISDIR(status.st_mode);
            row->modificationTime = UnixSecondsToFileTicks(status.st_mtime);
        }
        // A rejected folder is not entered either, and only after acceptance is the last row sure
        // to be this entry.
        if (!ApplyEnumerationFilterToLastRow(rows, filter))
            continue;
        const DirectoryEntryInfo& kept = rows.back();
        // Linked folders are listed but not entered: a link back up would never end.
        if (recursive && kept.isDirectory && !kept.isLink)
        {
            // Copied because the recursion appends to rows, which may move them and leave kept
            // pointing at freed memory.
            core::string child(kept.path, kMemTempAlloc);
            if (!EnumerateFolder(child.c_str(), rows, recursive, filter))
            {
                success = false;
                break;
            }
        }
    }
    // The loop is left by break and not by return, so the handle is closed at each level after a
    // failure. Rows added before it stay in the list.
    closedir(directory);
    return success;
}

bool LocalFileSystemPosix::Touch(FilePathRecord& record)
{
    // A null time pointer sets both timestamps to the current time. A missing file is not created.
    return utimensat(AT_FDCWD, record.path, nullptr, 0) == 0;
}

bool LocalFileSystemPosix::Exists(FilePathRecord& record)
{
    // access follows links, so a dangling link counts as missing.
    return access(record.path, F_OK) == 0;
}

void LocalFileSystemPosix::SetApplicationContentsPath(const char* path)
{
    Mutex::AutoLock lock(s_ApplicationPathMutex);
    const size_t length = path != nullptr ? std::strlen(path) : 0;
    // A path that is too long is ignored, and the previous one stays in force.
    if (length > kFilePathMaxLength)
        return;
    std::memcpy(s_ApplicationPath, path != nullptr ? path : "", length + 1);
}

core::string LocalFileSystemPosix::GetApplicationContentsPath()
{
    Mutex::AutoLock lock(s_ApplicationPathMutex);
    return core::string(s_ApplicationPath);
}

core::string LocalFileSystemPosix::GetApplicationFolder()
{
    return RemoveLastPathSegment(GetApplicationContentsPath());
}

core::string LocalFileSystemPosix::GetManagedFolder()
{
    // The folders build on each other: contents path /opt/game/app gives application folder
    // /opt/game, data folder /opt/game/Data and this one /opt/game/Data/Managed.
    return AppendPathName(GetDataFolder(), core::string("Managed"));
}

core::string LocalFileSystemPosix::GetDataFolder()
{
    return AppendPathName(GetApplicationFolder(), core::string("Data"));
}

core::string LocalFileSystemPosix::GetApplicationPath()
{
    return GetApplicationContentsPath();
}

core::string LocalFileSystemPosix::GetCachesFolder()
{
    const core::string root = GetUserDataRoot();
    if (root.empty())
        return core::string();
    core::string caches = AppendPathName(root, core::string("Caches"));
    // One level is enough, because fetching the root has already tried to create it. An existing
    // folder is the normal case; other failures are logged and the path is still returned.
    if (mkdir(caches.c_str(), 0755) != 0 && errno != EEXIST)
        ConsolePrintf("CreateDirectory '%s' failed: %s (current dir: %s)\n", caches.c_str(),
                      std::strerror(errno), FileSystem::GetCurrentDirectory().c_str());
    return caches;
}

core::string LocalFileSystemPosix::GetUserDataRoot()
{
    return GetUserConfigFolder();
}

core::string LocalFileSystemPosix::GetUserConfigFolder()
{
    const char* home = std::getenv("HOME");
    // HOME alone counts here; the user database that GetHomeDirectory falls back on is not
    // consulted.
    if (home == nullptr || home[0] == '\0')
        return core::string();
    core::string folder = AppendPathName(core::string(home), core::string(".config/plimo3d"));
    struct stat status;
    if (stat(folder.c_str(), &status) != 0)
    {
        ConsolePrintf("Creating user config folder: %s\n", folder.c_str());
        // Mode 0700 keeps the folder private to the user. The path is returned whether or not it
        // could be created.
        MakeDirectoryWithParents(folder.c_str(), 0700);
    }
    return folder;
}

bool LocalFileSystemPosix::GetAvailableDiskSpace(const char* path, uint64_t* bytes)
{
    // f_bavail counts the blocks open to unprivileged processes, in units of f_frsize: 1000 blocks
    // of 4096 bytes make 4096000. Widening before the product avoids 32-bit overflow. On failure
    // the output is not written.
    struct statvfs status;
    if (statvfs(path, &status) != 0)
    {
        ConsolePrintf("statvfs failed with errno=%d; path was %s\n", errno, path);
        return false;
    }
    *bytes = static_cast<uint64_t>(status.f_bavail) * static_cast<uint64_t>(status.f_frsize);
    return true;
}

bool LocalFileSystemiPhone::SetAttributes(FilePathRecord& record, uint32_t mask, uint32_t value)
{
    // The leading :: selects the free function; without it the lookup would stop at names of the
    // class.
    return ::SetFileAttributes(record.path, mask, value);
}

core::string LocalFileSystemiPhone::GetApplicationContentsPath()
{
    const char* bundle = GetBundlePath();
    // A null pointer cannot initialise a string, so a missing bundle path becomes an empty one.
    return core::string(bundle != nullptr ? bundle : "");
}

core::string LocalFileSystemiPhone::GetApplicationFolder()
{
    // Here the application folder is the contents path itself, not its parent as in the POSIX
    // version.
    return GetApplicationContentsPath();
}

core::string LocalFileSystemiPhone::GetCachesFolder()
{
    const char* caches = GetCachesPath();
    return core::string(caches != nullptr ? caches : "");
}

core::string LocalFileSystemiPhone::GetUserDataRoot()
{
    const char* library = GetLibraryPath();
    return core::string(library != nullptr ? library : "");
}

core::string GetDocumentsDataFolder()
{
    // The folder is created on demand with its parents; the result is empty if there is no path or
    // creation fails.
    return DataFolderWithParents(GetDocumentsPath());
}

core::string GetCachesDataFolder()
{
    // Unlike the iPhone GetCachesFolder, which only returns the path, this makes sure that the
    // folder exists.
    return DataFolderWithParents(GetCachesPath());
}

core::string GetPersistentDataPath()
{
    return GetDocumentsDataFolder();
}

core::string GetSharedDataFolderName()
{
    return core::string("Shared");
}
