#include "Runtime/FileSystem/AssetCatalogFileSystemHandler.h"

#include "Platform/AssetCatalog/AssetCatalog.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <algorithm>
#include <cstring>

namespace
{
// What an open asset keeps in the record.
struct AssetRecord
{
    DataAsset* asset;
    uint64_t length;
    uint64_t position;
};

AssetRecord* AssetOf(FilePathRecord& record)
{
    return static_cast<AssetRecord*>(record.file);
}

DataAsset* LookUpAsset(const char* name)
{
    if (!AssetCatalogIsAvailable())
    {
        ConsolePrintf("Asset catalog file system is since iOS9 (path: \"%s\")", name);
        return nullptr;
    }
    return DataAssetCreate(name);
}
} // namespace

AssetCatalogFileSystemHandler::AssetCatalogFileSystemHandler(const char* prefix)
    : m_Prefix(prefix != nullptr ? prefix : "", kMemPermanent)
{
}

const char* AssetCatalogFileSystemHandler::AssetNameOf(const char* path) const
{
    const char* p = path;
    const char* q = m_Prefix.c_str();
    while (*p != '\0' && *p == *q)
    {
        ++p;
        ++q;
    }
    while (*p == '/')
        ++p;
    return p;
}

bool AssetCatalogFileSystemHandler::Open(FilePathRecord& record, uint32_t mode, uint32_t)
{
    if (mode != kFileModeRead)
        return false;
    DataAsset* asset = LookUpAsset(AssetNameOf(record.path));
    if (asset == nullptr)
        return false;
    AssetRecord* open = PLIMO_NEW(AssetRecord, kMemFile);
    open->asset = asset;
    open->length = DataAssetGetLength(asset);
    open->position = 0;
    AttachEntry(record);
    record.file = open;
    return true;
}

bool AssetCatalogFileSystemHandler::ReadAt(FilePathRecord& record, uint64_t position, uint64_t size,
                                           void* buffer, uint64_t* bytesRead)
{
    AssetRecord* open = AssetOf(record);
    if (open == nullptr)
        return false;
    uint64_t count = 0;
    if (position <= open->length)
    {
        count = std::min(size, open->length - position);
        if (count > 0 && !DataAssetGetBytes(open->asset, buffer, position, count))
            count = 0;
    }
    *bytesRead = count;
    open->position = position + count;
    return true;
}

bool AssetCatalogFileSystemHandler::Read(FilePathRecord& record, uint64_t size, void* buffer,
                                         uint64_t* bytesRead)
{
    AssetRecord* open = AssetOf(record);
    if (open == nullptr)
        return false;
    return ReadAt(record, open->position, size, buffer, bytesRead);
}

bool AssetCatalogFileSystemHandler::Close(FilePathRecord& record)
{
    AssetRecord* open = AssetOf(record);
    if (open == nullptr)
        return false;
    DataAssetRelease(open->asset);
    PLIMO_DELETE(open, kMemFile);
    record.error = kFileErrorNone;
    record.file = nullptr;
    return true;
}

bool AssetCatalogFileSystemHandler::Seek(FilePathRecord& record, int64_t offset, uint32_t origin)
{
    AssetRecord* open = AssetOf(record);
    if (open == nullptr || open->asset == nullptr)
        return false;
    __int128 target;
    if (origin == kFileSeekBegin)
        target = offset;
    else if (origin == kFileSeekCurrent)
        target = static_cast<__int128>(open->position) + offset;
    else if (origin == kFileSeekEnd)
        target = static_cast<__int128>(open->length) - offset;
    else
    {
        open->position = 0;
        return true;
    }
    if (target < 0 || target > static_cast<__int128>(open->length))
        return false;
    open->position = static_cast<uint64_t>(target);
    return true;
}

uint64_t AssetCatalogFileSystemHandler::Position(FilePathRecord& record)
{
    AssetRecord* open = AssetOf(record);
    return open != nullptr ? open->position : 0;
}

uint64_t AssetCatalogFileSystemHandler::Size(FilePathRecord& record)
{
    if (AssetRecord* open = AssetOf(record))
        return open->length;
    DataAsset* asset = LookUpAsset(AssetNameOf(record.path));
    const uint64_t length = DataAssetGetLength(asset);
    DataAssetRelease(asset);
    return length;
}

bool AssetCatalogFileSystemHandler::HandlesPath(const char* path)
{
    return path != nullptr && std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

core::string AssetCatalogFileSystemHandler::ToAbsolute(const char* path)
{
    return AppendPathName(m_Prefix.c_str(), path != nullptr ? path : "");
}

bool AssetCatalogFileSystemHandler::Exists(FilePathRecord& record)
{
    DataAsset* asset = LookUpAsset(AssetNameOf(record.path));
    DataAssetRelease(asset);
    return asset != nullptr;
}
