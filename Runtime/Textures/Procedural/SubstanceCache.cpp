/*
 * Saves generated texture pixels to disk and brings them back, so that a material can skip some or
 * all of its generation. LoadOutputsFromCache runs before generation: it fills the system's result
 * map and records in fromCache which outputs were found. WriteCacheFiles runs afterwards with the
 * same set and writes only the outputs that were not loaded. Both keep the folder's item list in
 * step with the files, removing a file and its entry together when it fails. Pixel buffers are
 * owned by hand: whoever drops a result entry must first release its pixels through
 * SubstanceSystem::OnFree, unless another holder has taken over the pointer.
 */
#include "Runtime/Textures/Procedural/SubstanceCache.h"

#include "Runtime/Core/Compression/Lz4Compressor.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Strings/StringArray.h"
#include "Runtime/FileSystem/Cache/LocalCache.h"
#include "Runtime/FileSystem/File.h"
#include "Runtime/FileSystem/FileSystemHandler.h"
#include "Runtime/FileSystem/FileUtilities.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialData.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
void PutU32(uint8_t* at, uint32_t value)
{
    // Lowest byte first on any platform: 0xF0000D01 is stored as 01 0D 00 F0.
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(const uint8_t* at)
{
    // Each byte is widened before the shift; a top byte such as 0xF0 would not fit a signed int
    // once shifted by 24.
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

void RemoveFirst(StringArray& list, const core::string& path)
{
    // Removing one entry is enough for paths added by WriteCacheFiles, which adds a path only when
    // it is not in the list yet.
    auto at = std::find(list.begin(), list.end(), path);
    if (at != list.end())
        list.erase(at);
}

// Results are keyed by texture while files are named by output, so the writer uses this to get
// from one to the other. Null means no output of the snapshot carries that texture id.
const SubstanceOutputInfo* FirstOutputOfTexture(const ProceduralMaterialData& data, int32_t texture)
{
    for (const SubstanceOutputInfo& output : data.outputs)
        if (output.texture == texture)
            return &output;
    return nullptr;
}
} // namespace

core::string GetCacheFolderName(const Hash128& hash)
{
    // Digits without separators may let two hashes share a folder; the file checks keep that safe.
    core::string name(kMemSubstance);
    // Room for three digits and the terminator, as a byte is at most 255. Bytes 1, 23 and bytes
    // 12, 3 both give "123", which is how two hashes can meet in one folder.
    char digits[4];
    for (uint8_t byte : hash.bytes)
    {
        std::snprintf(digits, sizeof digits, "%d", static_cast<int>(byte));
        name += digits;
    }
    return name;
}

core::string GetCacheFolder(const ProceduralMaterialData& data)
{
    LocalCache* cache = GetCurrentCache(GetLocalCacheManager());
    if (cache == nullptr)
        return core::string(kMemSubstance);
    return GetItemPath(*cache, GetCacheFolderName(data.hash), true);
}

core::string GetCacheFilePath(const core::string& folder, uint32_t stableIdentifier)
{
    // The longest name has ten digits, ".cache" and the terminator, 17 characters in all.
    char name[24];
    std::snprintf(name, sizeof name, "%u.cache", stableIdentifier);
    core::string path(folder, kMemSubstance);
    path += "/";
    path += name;
    return path;
}

uint64_t GetDescribedPixelSize(const SubstanceOutputDesc& desc)
{
    TextureFormat format;
    if (desc.width == 0 || desc.height == 0 || !GetTextureFormatOfKitFormat(desc.pixelFormat, format))
        return 0;
    const int32_t fullChain = CalculateMipMapCount3D(desc.width, desc.height, 1);
    // More levels than the size allows are refused, while 0 stands for the full chain. A 4 by 4
    // image has 3 levels (4, 2, 1), so a count of 0 or 3 gives the same size and a count of 4
    // gives 0.
    if (desc.mipmapCount > fullChain)
        return 0;
    const int32_t mips = desc.mipmapCount == 0 ? fullChain : desc.mipmapCount;
    const int64_t size = ComputeMipChainSize(desc.width, desc.height, format, mips);
    return size > 0 ? static_cast<uint64_t>(size) : 0;
}

bool ReadCacheBytes(const uint8_t* bytes, size_t size, GeneratedOutput& result)
{
    // The length test comes first because the header reads and the subtraction below depend on it;
    // a shorter size would wrap around.
    if (size < kSubstanceCacheHeaderSize || GetU32(bytes) != kSubstanceCacheMagic)
        return false;
    const uint32_t compressed = GetU32(bytes + 12);
    const uint32_t uncompressed = GetU32(bytes + 16);
    // The block must fill the rest of the file exactly: a 120-byte file has to state 100
    // compressed bytes. This rejects both truncated files and files with extra data at the end.
    if (compressed == 0 || size - kSubstanceCacheHeaderSize != compressed)
        return false;
    SubstanceOutputDesc desc;
    // Copied rather than cast, so the bytes need no particular alignment for the description.
    std::memcpy(&desc, bytes + 4, sizeof desc);
    // The upload reads the chain the description implies: a file telling another pixel size is invalid.
    if (uncompressed == 0 || uncompressed != GetDescribedPixelSize(desc) || uncompressed > Lz4Compressor::kMaxBufferSize)
        return false;
    result.desc = desc;
    // Releases what the entry already held, as when two outputs share a texture. It happens after
    // the header checks, so a rejected header leaves the old result untouched.
    SubstanceSystem::OnFree(result.pixels);
    result.pixels = static_cast<uint8_t*>(SubstanceSystem::OnMalloc(uncompressed, 16));
    if (result.pixels == nullptr)
        return false;
    // Both sizes go in as limits and may be changed by the call. The produced size is compared
    // afterwards because a block that decodes to fewer bytes would leave part of the buffer unset.
    uint64_t sourceSize = compressed;
    uint64_t produced = uncompressed;
    if (Lz4Decompressor().Decompress(bytes + kSubstanceCacheHeaderSize, &sourceSize, result.pixels, &produced) &&
        produced == uncompressed)
        return true;
    SubstanceSystem::OnFree(result.pixels);
    result.pixels = nullptr;
    return false;
}

bool ReadCacheFile(const core::string& folder, const SubstanceOutputInfo& output, GeneratedOutputMap& results)
{
    const core::string path = GetCacheFilePath(folder, output.GetStableIdentifier());
    File file;
    if (!file.Open(path, kFileModeRead))
        return false;
    // One read of the whole file; the header is checked from the bytes.
    const uint64_t length = file.GetFileLength();
    uint8_t* bytes = nullptr;
    // The upper limit keeps a damaged or foreign file from causing a huge allocation; the lower
    // one guarantees a complete header.
    bool ok = length >= kSubstanceCacheHeaderSize && length <= kSubstanceCacheHeaderSize + Lz4Compressor::kMaxBufferSize;
    if (ok)
    {
        bytes = static_cast<uint8_t*>(AllocateWithLabel(length, 16, kMemTempAlloc, kAllocateOptionMayFail));
        ok = bytes != nullptr && file.Read(0, bytes, length) == length;
    }
    file.Close();
    // The map entry is made here even if the bytes turn out to be invalid, so LoadOutputsFromCache
    // has to erase it after a failure.
    if (ok)
        ok = ReadCacheBytes(bytes, length, results[output.texture]);
    if (bytes != nullptr)
        FreeWithLabel(bytes, kMemTempAlloc);
    return ok;
}

bool WriteCacheFile(const core::string& folder, const SubstanceOutputInfo& output, const GeneratedOutput& result,
                    core::string& path)
{
    // Set before any return, because the caller uses the path to delete the file on failure or to
    // list it on success.
    path = GetCacheFilePath(folder, output.GetStableIdentifier());
    // An existing file is kept when the output's upload state is baked or generated, and it counts
    // as success without being opened.
    if (FileExists(path) &&
        (output.uploadState == kProceduralUploadBaked || output.uploadState == kProceduralUploadGenerated))
        return true;
    SubstanceOutputDesc desc = result.desc;
    const int32_t fullChain = CalculateMipMapCount3D(desc.width, desc.height, 1);
    // Here a count above the full chain is cut down: a 4 by 4 image stating 9 levels is sized for
    // 3.
    const int32_t mips = desc.mipmapCount == 0 ? fullChain : std::min<int32_t>(desc.mipmapCount, fullChain);
    const int64_t chain = ComputeMipChainSize(desc.width, desc.height, static_cast<TextureFormat>(output.textureFormat), mips);
    const uint64_t size = chain > 0 ? static_cast<uint64_t>(chain) : 0;
    File file;
    if (!file.Open(path, kFileModeWrite))
        return false;
    // Stays false in each failing branch, including the empty one where the cache cannot make
    // room. The file is already open by then, so WriteCacheFiles has to delete what is left of it.
    bool ok = false;
    // The LZ4 worst case, as data that does not compress grows slightly: 1000 bytes need up to
    // 1000 + 3 + 16 = 1019.
    const uint64_t bound = size + size / 255 + 16;
    uint8_t* buffer = size <= Lz4Compressor::kMaxInputSize
                          ? static_cast<uint8_t*>(AllocateWithLabel(kSubstanceCacheHeaderSize + bound, 16, kMemTempAlloc,
                                                                    kAllocateOptionMayFail))
                          : nullptr;
    uint64_t compressed = bound;
    if (buffer == nullptr)
    {
        LogReport(kLogModeError, 0, "Could not allocate %d bytes for cache data compression", static_cast<int>(bound));
    }
    else if (size != 0 && result.pixels != nullptr &&
             !Lz4Compressor().Compress(result.pixels, size, buffer + kSubstanceCacheHeaderSize, &compressed))
    {
        LogReport(kLogModeError, 0, "LZ4 compression failure during cache data compression");
    }
    else if (LocalCache* cache = GetCurrentCache(GetLocalCacheManager());
             cache != nullptr && !MakeRoom(*cache, static_cast<int64_t>(compressed + kSubstanceCacheHeaderSize)))
    {
    }
    else
    {
        // Without pixels the compressor was never called and compressed still holds the bound, so
        // it is zeroed. The write is then skipped and reported as an error.
        if (size == 0 || result.pixels == nullptr)
            compressed = 0;
        PutU32(buffer, kSubstanceCacheMagic);
        // The eighth description byte is stored as a fixed 0 instead of whatever the memory holds
        // there.
        std::memcpy(buffer + 4, &desc, 7);
        buffer[11] = 0;
        PutU32(buffer + 12, static_cast<uint32_t>(compressed));
        PutU32(buffer + 16, static_cast<uint32_t>(size));
        ok = compressed != 0 && size != 0 && file.Write(buffer, kSubstanceCacheHeaderSize + compressed);
        if (!ok)
            LogReport(kLogModeError, 0, "Error while writing compressed cache data");
    }
    if (buffer != nullptr)
        FreeWithLabel(buffer, kMemTempAlloc);
    file.Close();
    SetFileAttributes(path, kFileAttributeExcludeFromBackup, kFileAttributeExcludeFromBackup);
    return ok;
}

// A partial hit still counts for something: the function returns false, but the outputs it found
// are in the system's results and in fromCache, so only the others need generating.
bool LoadOutputsFromCache(SubstanceSystem& system, ProceduralMaterialData& snapshot, StableIdentifierSet& fromCache)
{
    // Once the inputs have changed since loading, neither this function nor the writer uses the
    // folder, whose name depends only on the hash.
    if (!IsCacheBehavior(snapshot.loadingBehavior) || snapshot.HasFlag(kProceduralInputsChangedSinceLoad))
        return false;
    const core::string folder = GetCacheFolder(snapshot);
    StringArray list;
    int64_t time = 0;
    if (folder.empty() || !ReadItemInfo(folder, &time, &list) || list.empty())
        return false;
    GeneratedOutputMap results;
    bool complete = true;
    for (const SubstanceOutputInfo& output : snapshot.outputs)
    {
        if (output.texture == 0)
            continue;
        if (ReadCacheFile(folder, output, results))
        {
            fromCache.insert(output.GetStableIdentifier());
            continue;
        }
        const core::string path = GetCacheFilePath(folder, output.GetStableIdentifier());
        // A file that cannot be read is deleted together with its list entry, so the next run does
        // not try it again.
        DeleteFileOrDirectoryIfExists(path, false);
        RemoveFirst(list, path);
        auto failed = results.find(output.texture);
        if (failed != results.end())
        {
            SubstanceSystem::OnFree(failed->second.pixels);
            results.erase(failed);
        }
        complete = false;
    }
    GeneratedOutputMap& target = system.GetGenerationResults();
    // Old pixels are released before the map is cleared, as clearing alone would lose their
    // pointers. The new pointers are then copied over and belong to the system's map; the local
    // map must not free them.
    for (auto& [texture, output] : target)
        SubstanceSystem::OnFree(output.pixels);
    target.clear();
    for (auto& [texture, output] : results)
        target[texture] = output;
    // With no listed file left, the folder is of no use and goes as well.
    if (list.empty())
    {
        DeleteFileOrDirectoryIfExists(folder, true);
        return false;
    }
    const int64_t now = CurrentTime();
    WriteItemInfo(folder, list, now);
    if (LocalCache* cache = GetCurrentCache(GetLocalCacheManager()))
        TouchItem(*cache, folder, now);
    return complete;
}

void WriteCacheFiles(ProceduralMaterialData& snapshot, const GeneratedOutputMap& results,
                     const StableIdentifierSet& fromCache)
{
    if (!IsCacheBehavior(snapshot.loadingBehavior) ||
        snapshot.HasFlag(kProceduralCacheWritten | kProceduralInputsChangedSinceLoad))
        return;
    const core::string folder = GetCacheFolder(snapshot);
    if (folder.empty())
        return;
    StringArray list;
    int64_t time = 0;
    // Starts from the existing list, so files written or loaded earlier stay listed when only some
    // outputs are new.
    ReadItemInfo(folder, &time, &list);
    for (const auto& [texture, result] : results)
    {
        const SubstanceOutputInfo* output = FirstOutputOfTexture(snapshot, texture);
        // Outputs just loaded from the cache already have a valid file.
        if (output == nullptr || fromCache.count(output->GetStableIdentifier()) != 0)
            continue;
        core::string path(kMemSubstance);
        if (!WriteCacheFile(folder, *output, result, path))
        {
            DeleteFileOrDirectoryIfExists(path, false);
            RemoveFirst(list, path);
        }
        else if (std::find(list.begin(), list.end(), path) == list.end())
        {
            list.push_back(path);
        }
    }
    if (list.empty())
    {
        DeleteFileOrDirectoryIfExists(folder, true);
        return;
    }
    LocalCache* cache = GetCurrentCache(GetLocalCacheManager());
    // Sizes are taken from the files themselves, after writing has closed them, and cover older
    // entries of the list too.
    if (cache != nullptr)
        for (const core::string& path : list)
            RegisterItem(*cache, path, GetFileLength(path));
    WriteItemInfo(folder, list, CurrentTime());
    // Reached only when at least one file is listed; an empty result leaves the flag unset.
    snapshot.flags |= kProceduralCacheWritten;
}
