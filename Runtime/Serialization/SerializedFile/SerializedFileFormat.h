#pragma once

#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Utilities/GUID.h"

#include <cstdint>

struct TypeRecord;
class TypeTree;

// Layout constants of serialized files. The header is big-endian; metadata and object data are in the
// byte order the header names.
enum : int32_t
{
    kSerializedFileHeaderSize = 20,
    // The newest format this build reads, and the one the data writer produces.
    kSerializedFileCurrentVersion = 17,
    // Files for any other build target are refused.
    kSerializedFileTargetPlatform = 9,
    kMonoBehaviourClassID = 114,
    kTerrainClassID = 218,
    // The local identifier of the terrain script in the default resources.
    kLegacyTerrainScriptLocalIdentifier = 12000,
};

// The block size the persistent manager reads serialized files through.
constexpr uint64_t kSerializedFileCacheBlockSize = 7168;

// The format versions at which the layout of the header and metadata changed.
enum SerializedFileVersion : int32_t
{
    // Externals carry a GUID and a type, and the metadata ends with a user string.
    kSerializedFileExternalGUIDs = 5,
    // Externals start with a temporary empty path.
    kSerializedFileExternalTemporaryPaths = 6,
    // The metadata starts with the engine version; types are followed by a skipped word up to version 13.
    kSerializedFileEngineVersion = 7,
    kSerializedFileTargetPlatforms = 8,
    // The header holds the byte order and the metadata precedes the object data.
    kSerializedFileMetadataFirst = 9,
    // Objects carry a script type index and the file lists its scripts; before it scripts are read from
    // each MonoBehaviour's data, and objects carry an unused 16-bit word.
    kSerializedFileScriptTypeIndices = 11,
    // Type trees are optional and types carry their hashes.
    kSerializedFileTypeHashes = 13,
    // Local identifiers are 64-bit and aligned.
    kSerializedFileWideLocalIdentifiers = 14,
    // Objects carry their stripped flag (in versions 15 and 16 only).
    kSerializedFileStrippedObjects = 15,
    // Objects name their type by its index in the type table instead of by class ID; types carry the
    // stripped flag.
    kSerializedFileTypeIndices = 16,
    // Types carry their script type index instead of the objects.
    kSerializedFileTypeScriptIndices = 17,
};

// What opening a file gives.
enum SerializedFileOpenResult : int32_t
{
    kSerializedFileOpenFailed = -1,
    kSerializedFileOpenSucceeded = 0,
    kSerializedFileVersionTooNew = 1,
    kSerializedFileTooLarge = 2,
};

// Bits of a file's options word; it is also the base of the transfer flags of every object read.
enum : uint32_t
{
    kSerializedFileLoadedByManager = 0x100,
    kSerializedFileSwapped = 0x200,
    // Default resources: objects come out fully hidden and the engine-version check is off.
    kSerializedFileDefaultResources = 0x1000000,
};

// Conversion state of a type entry against the running code's layout.
enum : int32_t
{
    kTypeNotCompared = -1,
    kTypeEqualsRunningLayout = 0,
    kTypeDiffersFromRunningLayout = 1,
};

struct SerializedTypeEntry
{
    // Null when the class ID is -1 (a script with no known class).
    const TypeRecord* type = nullptr;
    Hash128 scriptID;
    Hash128 typeHash;
    uint8_t stripped = 0;
    // 1 when objects of this type may be compared with the running code's tree.
    uint8_t comparable = 1;
    int16_t scriptTypeIndex = -1;
    // Owned by the file; null when the file carries no tree for the type.
    TypeTree* storedTree = nullptr;
    int32_t conversionState = kTypeNotCompared;

    int32_t GetClassID() const;
};

struct SerializedObjectEntry
{
    int64_t localIdentifier;
    // Absolute position inside the stream: file start + data offset + stored start.
    uint32_t byteStart;
    uint32_t byteSize;
    uint32_t typeIndex;
};

struct ScriptTypeReference
{
    int32_t localSerializedFileIndex;
    int64_t localIdentifier;
};

// A reference from one serialized file to another.
struct ExternalFileEntry
{
    core::string pathName;
    int32_t type = 0;
    GUID guid = {{0, 0, 0, 0}};
};

// Reads a 32-bit big-endian value.
inline uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) |
           uint32_t(bytes[3]);
}
inline void WriteBigEndian32(uint8_t* bytes, uint32_t value)
{
    bytes[0] = uint8_t(value >> 24);
    bytes[1] = uint8_t(value >> 16);
    bytes[2] = uint8_t(value >> 8);
    bytes[3] = uint8_t(value);
}
