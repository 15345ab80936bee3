#include "Runtime/FileSystem/Archive/ArchiveFormat.h"

#include "Runtime/Core/Modules/EngineVersionText.h"

#include <cstring>

ArchiveHeader::ArchiveHeader()
    : signature(kArchiveSignatureFS, kMemFile), formatVersion(kArchiveCurrentFormatVersion),
      playerVersion(kArchivePlayerVersion, kMemFile), engineVersion(GetEngineVersionString(), kMemFile),
      archiveSize(0), blocksInfoCompressedSize(0), blocksInfoUncompressedSize(0), flags(0)
{
}

uint32_t LegacyEntryFlagsForName(const char* name)
{
    const char* lastSlash = strrchr(name, '/');
    const char* component = lastSlash != nullptr ? lastSlash + 1 : name;
    const char* dot = strrchr(component, '.');
    const char* extension = dot != nullptr ? dot + 1 : "";
    if (extension[0] == '\0' || strcmp(extension, "assets") == 0 || strcmp(extension, "sharedAssets") == 0)
        return kArchiveEntrySerializedFile;
    return 0;
}
