#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Serialization/SerializedFile/ResourceImage.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileFormat.h"

#include <atomic>
#include <cstdint>

class CacheReaderBase;
class FileCacherRead;
class Object;
class TypeTree;

// One opened serialized file: its tables, the cacher its bytes are read through and the resource
// images beside it. Shared by reference count between the main thread and the loading thread.
class LoadedSerializedFile
{
public:
    explicit LoadedSerializedFile(MemLabelIdentifier label = kMemSerialization);

    LoadedSerializedFile(const LoadedSerializedFile&) = delete;
    LoadedSerializedFile& operator=(const LoadedSerializedFile&) = delete;

    // Opens a file on disk and reads its header and metadata. The resource images belong to the file
    // from here on, whatever the result. end -1 reads to the end of the file.
    SerializedFileOpenResult OpenForReading(const core::string& path,
                                            ResourceImage* images[kResourceImageCount],
                                            uint64_t cacheBlockSize, int cacherOption, uint32_t options,
                                            uint32_t start, int64_t end);
    // The same over a cacher the caller made (bytes in memory); the file takes it over.
    SerializedFileOpenResult OpenWithCacher(CacheReaderBase* cacher,
                                            ResourceImage* images[kResourceImageCount], uint32_t options,
                                            uint32_t start, int64_t end);

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The last reference destroys the file.
    void Release();
    uint32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    // Fills object from the stored object of that local identifier. found stays false when the file
    // has no such object. Returns true only when the object was read completely: a size mismatch or a
    // read past the object's bytes is reported and gives false (the object is then not to be used as
    // loaded).
    bool ReadObject(int64_t localIdentifier, int loadMode, bool persistent, const TypeTree** storedTree,
                    bool* found, Object& object);

    // Binary search of the object table; null when absent.
    const SerializedObjectEntry* FindObject(int64_t localIdentifier) const;
    // The class of an object's type entry (null for unknown scripts or an absent object).
    const TypeRecord* GetClassOfObject(int64_t localIdentifier) const;

    int FindOrAddTypeEntry(const TypeRecord* type, uint8_t stripped, int16_t scriptTypeIndex,
                           int templateIndex);

    const dynamic_array<SerializedTypeEntry>& GetTypes() const { return m_Types; }
    dynamic_array<SerializedTypeEntry>& GetTypes() { return m_Types; }
    const dynamic_array<SerializedObjectEntry>& GetObjects() const { return m_Objects; }
    dynamic_array<SerializedObjectEntry>& GetObjects() { return m_Objects; }
    const dynamic_array<ScriptTypeReference>& GetScriptTypes() const { return m_ScriptTypes; }
    dynamic_array<ScriptTypeReference>& GetScriptTypes() { return m_ScriptTypes; }
    const dynamic_array<ExternalFileEntry>& GetExternals() const { return m_Externals; }
    dynamic_array<ExternalFileEntry>& GetExternals() { return m_Externals; }

    CacheReaderBase* GetCacher() const { return m_Cacher; }
    ResourceImage* GetResourceImage(int slot) const { return m_ResourceImages[slot]; }
    core::string GetPathName() const;
    uint32_t GetStartOffset() const { return m_StartOffset; }
    uint32_t GetStreamEnd() const { return m_StreamEnd; }
    bool IsSwapped() const { return m_Swapped != 0; }
    void SetSwapped(bool swapped) { m_Swapped = swapped ? 1 : 0; }
    bool HasTypeTrees() const { return m_HasTypeTrees != 0; }
    void SetHasTypeTrees(bool present) { m_HasTypeTrees = present ? 1 : 0; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    void SetTargetPlatform(int32_t platform) { m_TargetPlatform = platform; }
    uint32_t GetOptions() const { return m_Options; }
    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }
    // The label objects produced from this file are made under; the scene loader gives its own.
    MemLabelIdentifier GetObjectMemoryLabel() const { return m_ObjectLabel; }
    void SetObjectMemoryLabel(MemLabelIdentifier label) { m_ObjectLabel = label; }
    // Format version of the file read (0 before).
    int32_t GetFormatVersion() const { return m_FormatVersion; }
    void SetFormatVersion(int32_t version) { m_FormatVersion = version; }
    const core::string& GetEngineVersion() const { return m_EngineVersion; }
    void SetEngineVersion(const core::string& version) { m_EngineVersion = version; }

private:
    ~LoadedSerializedFile();
    SerializedFileOpenResult FinishOpen(ResourceImage* images[kResourceImageCount], uint32_t options,
                                        uint32_t start, int64_t end);
    void ReportSizeMismatch(Object& object, const SerializedTypeEntry& type, uint32_t expected,
                            uint64_t read);
    // Reads failed underneath the reader since the last call (short or failed disk reads).
    uint64_t GetCacherFailureCount() const;

    MemLabelIdentifier m_Label;
    MemLabelIdentifier m_ObjectLabel = kMemBaseObject;
    std::atomic<uint32_t> m_RefCount;
    dynamic_array<SerializedTypeEntry> m_Types;
    dynamic_array<SerializedObjectEntry> m_Objects;
    dynamic_array<ScriptTypeReference> m_ScriptTypes;
    dynamic_array<ExternalFileEntry> m_Externals;
    CacheReaderBase* m_Cacher = nullptr;
    FileCacherRead* m_FileCacher = nullptr;
    ResourceImage* m_ResourceImages[kResourceImageCount] = {nullptr, nullptr, nullptr};
    uint32_t m_StartOffset = 0;
    uint32_t m_StreamEnd = 0;
    uint8_t m_Swapped = 0;
    uint8_t m_HasTypeTrees = 0;
    int32_t m_TargetPlatform = -2;
    uint32_t m_Options = 0;
    int32_t m_FormatVersion = 0;
    core::string m_EngineVersion;
};

// Reads the header at the file's start offset and then the metadata: 0 success, 1 the format is newer
// than this build reads, -1 anything else.
int32_t ReadSerializedFileHeader(LoadedSerializedFile& file);
// Reads one metadata block (the bytes after the header, or before the end in old files).
bool ReadSerializedFileMetadata(LoadedSerializedFile& file, int32_t version, uint32_t dataOffset,
                                const uint8_t* metadata, uint32_t metadataSize, uint32_t dataEnd,
                                bool swapped);
// Moves objects of retired class IDs to their current classes; after a successful metadata read.
void RemapLegacyClassIDs(LoadedSerializedFile& file);

// The running code's tree of an object ("Base" root of its class); a script component adds its managed
// instance as the second address range.
void GenerateTypeTreeForObject(Object& object, TypeTree& tree, uint32_t flags);
// Copies an object's serialized state onto another object of the same class.
void CopySerializedData(Object& source, Object& destination);
