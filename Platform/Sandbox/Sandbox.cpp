/*
 * Works out the bundle folder and the per-user data folders, and keeps a file's backup exclusion
 * in an extended attribute. The paths sit in one process-wide record behind a mutex: setters
 * change it, and getters fill it on first use. Getters return pointers into the record's strings,
 * so a pointer holds only until that string is set or computed anew. The backup functions share no
 * state and go straight to the file system.
 */
#include "Platform/Sandbox/Sandbox.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
// Linux keeps attributes of unprivileged programs in the "user." namespace.
const char kBackupAttributeName[] = "user.com.apple.MobileBackup";

struct SandboxFolders
{
    std::mutex mutex;
    std::string bundlePath;
    bool bundleKnown = false;
    std::string rootOverride;
    bool hasOverride = false;
    bool computed = false;
    bool haveRoot = false;
    std::string documents;
    std::string library;
    std::string caches;
};

// Created on first use and never destroyed, so paths handed out stay valid even while static
// objects are torn down at exit.
SandboxFolders& Folders()
{
    static SandboxFolders* folders = new SandboxFolders();
    return *folders;
}

// readlink writes no terminator, so the string is built from the returned length.
// "/opt/game/player" gives "/opt/game", and "/player" gives "/" rather than an empty string, which
// means failure here.
std::string FolderOfRunningProgram()
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::string();
    std::string path(buffer, static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string JoinPath(const std::string& a, const char* b)
{
    if (!a.empty() && a.back() == '/')
        return a + b;
    return a + "/" + b;
}

// The caller must hold the mutex. An override is used as it stands, without the added "plimo3d";
// with HOME as "/home/me" and no other setting, the root is "/home/me/.local/share/plimo3d".
void ComputeFolders(SandboxFolders& folders)
{
    if (folders.computed)
        return;
    std::string root;
    if (folders.hasOverride)
        root = folders.rootOverride;
    else
    {
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        // A relative XDG_DATA_HOME is invalid and ignored.
        if (dataHome != nullptr && dataHome[0] == '/')
            root = JoinPath(dataHome, "plimo3d");
        else if (home != nullptr && home[0] != '\0')
            root = JoinPath(JoinPath(home, ".local/share"), "plimo3d");
    }
    folders.haveRoot = !root.empty();
    if (folders.haveRoot)
    {
        folders.documents = JoinPath(root, "Documents");
        folders.library = JoinPath(root, "Library");
        folders.caches = JoinPath(folders.library, "Caches");
    }
    // A failed look-up is tried again next time.
    folders.computed = folders.haveRoot;
}

// The member pointer picks the string, so the three getters share one locked look-up.
const char* Folder(std::string SandboxFolders::*member)
{
    SandboxFolders& folders = Folders();
    std::lock_guard<std::mutex> lock(folders.mutex);
    ComputeFolders(folders);
    if (!folders.haveRoot)
        return nullptr;
    return (folders.*member).c_str();
}
} // namespace

const char* GetBundlePath()
{
    SandboxFolders& folders = Folders();
    std::lock_guard<std::mutex> lock(folders.mutex);
    if (!folders.bundleKnown)
    {
        folders.bundlePath = FolderOfRunningProgram();
        folders.bundleKnown = !folders.bundlePath.empty();
    }
    return folders.bundlePath.empty() ? nullptr : folders.bundlePath.c_str();
}

void SetBundlePath(const char* path)
{
    SandboxFolders& folders = Folders();
    std::lock_guard<std::mutex> lock(folders.mutex);
    folders.bundlePath = path != nullptr ? path : "";
    // Null makes the next GetBundlePath look up the program's folder again.
    folders.bundleKnown = path != nullptr;
}

const char* GetDocumentsPath()
{
    return Folder(&SandboxFolders::documents);
}

const char* GetLibraryPath()
{
    return Folder(&SandboxFolders::library);
}

const char* GetCachesPath()
{
    return Folder(&SandboxFolders::caches);
}

void SetSandboxDataRootOverride(const char* root)
{
    SandboxFolders& folders = Folders();
    std::lock_guard<std::mutex> lock(folders.mutex);
    folders.hasOverride = root != nullptr;
    folders.rootOverride = root != nullptr ? root : "";
    // Only marks the folders as stale; the next getter rebuilds the strings.
    folders.computed = false;
}

bool SetExcludedFromBackup(const char* path, bool exclude)
{
    if (path == nullptr)
        return false;
    if (exclude)
    {
        const unsigned char one = 1;
        // With flags 0 the attribute is created or replaced, so marking a path twice succeeds.
        return setxattr(path, kBackupAttributeName, &one, 1, 0) == 0;
    }
    // Removing an attribute that is not there fails, so unmarking an unmarked path returns false.
    return removexattr(path, kBackupAttributeName) == 0;
}

bool IsExcludedFromBackup(const char* path)
{
    unsigned char value = 0;
    return path != nullptr && getxattr(path, kBackupAttributeName, &value, 1) == 1 && value == 1;
}

bool SetFileAttributes(const char* path, uint32_t mask, uint32_t value)
{
    const uint32_t kBackupBits = 0x1 | 0x8;
    // Mask 0x2 succeeds without touching the file. Mask 0x1 with value 0 leaves an existing mark
    // alone, while mask 0x8 with value 0 removes it.
    if ((mask & kBackupBits) == 0 || ((mask & kBackupBits) == 0x1 && (value & kBackupBits) == 0))
        return true;
    return SetExcludedFromBackup(path, (value & kBackupBits) != 0);
}
