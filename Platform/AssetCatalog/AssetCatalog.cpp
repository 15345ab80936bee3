/*
 * Serves named data assets as reference-counted open files. Creation resolves the catalog folder,
 * opens the file and records its length; reads then go through the kept descriptor until the last
 * release closes it. The folder override is shared state behind a mutex and affects only assets
 * created later.
 */
#include "Platform/AssetCatalog/AssetCatalog.h"

#include "Platform/Sandbox/Sandbox.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

struct DataAsset
{
    std::atomic<int> references;
    int descriptor;
    uint64_t length;
};

namespace
{
std::mutex s_FolderMutex;
std::string s_Folder;
bool s_HasFolder = false;

std::string CatalogFolder()
{
    // Returns a copy, so callers use the path after the lock is gone.
    std::lock_guard<std::mutex> lock(s_FolderMutex);
    if (s_HasFolder)
        return s_Folder;
    const char* bundle = GetBundlePath();
    if (bundle == nullptr)
        return std::string();
    std::string folder(bundle);
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + "AssetCatalog";
}

bool IsAcceptableName(const char* name)
{
    // Any ".." is refused, even inside a name such as "a..b".
    return name != nullptr && name[0] != '\0' && std::strchr(name, '/') == nullptr &&
           std::strstr(name, "..") == nullptr;
}
} // namespace

void SetAssetCatalogFolder(const char* folder)
{
    std::lock_guard<std::mutex> lock(s_FolderMutex);
    s_HasFolder = folder != nullptr;
    s_Folder = folder != nullptr ? folder : "";
}

bool AssetCatalogIsAvailable()
{
    return true;
}

DataAsset* DataAssetCreate(const char* name)
{
    if (!IsAcceptableName(name))
        return nullptr;
    const std::string folder = CatalogFolder();
    if (folder.empty())
        return nullptr;
    const std::string path = folder + "/" + name;
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    struct stat status;
    // Checking the open descriptor, not the path, ties the type and length to the very file that
    // will be read. A directory can be opened read-only and is turned away here.
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
    {
        close(descriptor);
        return nullptr;
    }
    DataAsset* asset = new DataAsset;
    asset->references.store(1, std::memory_order_relaxed);
    asset->descriptor = descriptor;
    asset->length = static_cast<uint64_t>(status.st_size);
    return asset;
}

void DataAssetRetain(DataAsset* asset)
{
    if (asset != nullptr)
        asset->references.fetch_add(1, std::memory_order_relaxed);
}

void DataAssetRelease(DataAsset* asset)
{
    // fetch_sub gives the count before the decrement, so 1 means this was the last reference.
    // Acquire-release ordering makes other threads' earlier use of the asset happen before the
    // delete.
    if (asset == nullptr || asset->references.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    close(asset->descriptor);
    delete asset;
}

uint64_t DataAssetGetLength(const DataAsset* asset)
{
    return asset != nullptr ? asset->length : 0;
}

bool DataAssetGetBytes(const DataAsset* asset, void* destination, uint64_t offset, uint64_t length)
{
    // Subtracting avoids the overflow that offset + length could have. With 100 bytes, offset 90
    // and length 20 fail as 20 > 10; offset 100 with length 0 succeeds without reading.
    if (asset == nullptr || offset > asset->length || length > asset->length - offset)
        return false;
    char* out = static_cast<char*>(destination);
    while (length > 0)
    {
        // pread leaves the shared file position alone, so concurrent reads don't disturb each
        // other; short reads continue in the loop.
        const ssize_t got = pread(asset->descriptor, out, length, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        // The file shrank under us: the asset's data is fixed, so this is a failed read.
        if (got <= 0)
            return false;
        out += got;
        offset += static_cast<uint64_t>(got);
        length -= static_cast<uint64_t>(got);
    }
    return true;
}
