#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/Transfer/TypeTree/TypeTree.h"

#include <cstdint>
#include <map>

class LoadedSerializedFile;
class Object;
struct TypeRecord;

// Builds a serialized file in the current format (17, little-endian, this build target, type trees
// present, every object on a 4-byte boundary). The player never writes serialized files; tools and
// tests do, with the engine's own transfer routines and type-tree builder.
class SerializedFileWriter
{
public:
    SerializedFileWriter();
    ~SerializedFileWriter();

    SerializedFileWriter(const SerializedFileWriter&) = delete;
    SerializedFileWriter& operator=(const SerializedFileWriter&) = delete;

    void SetEngineVersion(const char* version) { m_EngineVersion = version; }
    void SetTargetPlatform(int32_t platform) { m_TargetPlatform = platform; }

    // A type entry with its tree (copied); the same class, script index and tree give the same entry.
    int AddType(int32_t classID, const TypeTree& tree, int16_t scriptTypeIndex = -1, uint8_t stripped = 0,
                const Hash128& scriptID = Hash128());
    // An object whose bytes were written elsewhere.
    void AddObjectData(int64_t localIdentifier, int typeIndex, const void* data, size_t size);
    // Writes an object through its own transfer; references to objects added to this writer (or mapped
    // with MapExternalObject) become file references, others null.
    bool AddObject(int64_t localIdentifier, Object& object);
    // File ID (1, 2, ...) of a referenced file.
    int32_t AddExternal(const char* pathName, const GUID& guid = GUID{{0, 0, 0, 0}}, int32_t type = 0);
    // The index of the script entry (local file index, local identifier); one entry per script.
    int16_t AddScriptType(int32_t localFileIndex, int64_t localIdentifier);
    // Instance IDs that references may name: objects of this file or of an external one.
    void MapInstanceID(int32_t instanceID, int32_t fileID, int64_t localIdentifier);

    // Instance IDs of objects added with AddObject are mapped to (0, local identifier) as they are added,
    // so references between them resolve whatever the order.
    void MapObject(int64_t localIdentifier, const Object& object);

    size_t GetObjectCount() const { return m_Objects.size(); }
    bool WriteToMemory(dynamic_array<uint8_t>& out) const;
    // Writes the file beside the path, reads it back as the player does (ReadsBack) and only then moves it
    // into place: on failure no file is left but what was at the path before.
    bool WriteToFile(const core::string& path, core::string* failure = nullptr) const;

    // Whether a file this writer wrote reads back, through the player's reader, as what was added: its
    // types with their trees, each object's identifier, type, size and bytes, its scripts and externals.
    // Else failure tells the first difference, an object's by its local identifier. The bytes are read
    // through 256-byte memory blocks, a file on disk through the persistent manager's block size.
    bool ReadsBack(dynamic_array<uint8_t>& bytes, core::string& failure) const;
    bool ReadsBackFromFile(const core::string& path, core::string& failure) const;

private:
    struct TypeEntry
    {
        int32_t classID;
        uint8_t stripped;
        int16_t scriptTypeIndex;
        Hash128 scriptID;
        Hash128 typeHash;
        TypeTree* tree;
    };
    struct ObjectEntry
    {
        int64_t localIdentifier;
        int typeIndex;
        size_t dataStart;
        size_t dataSize;
    };
    struct ExternalEntry
    {
        core::string pathName;
        GUID guid;
        int32_t type;
    };

    // The objects in file order: ascending local identifier; false when one is given twice.
    bool SortedObjects(dynamic_array<const ObjectEntry*>& order) const;
    bool MatchesLoadedFile(LoadedSerializedFile& file, core::string& failure) const;

    core::string m_EngineVersion;
    int32_t m_TargetPlatform;
    dynamic_array<TypeEntry> m_Types;
    dynamic_array<ObjectEntry> m_Objects;
    dynamic_array<uint8_t> m_Data;
    dynamic_array<ExternalEntry> m_Externals;
    dynamic_array<std::pair<int32_t, int64_t>> m_ScriptTypes;
    std::map<int32_t, std::pair<int32_t, int64_t>> m_InstanceIDs;
    std::map<const TypeRecord*, int> m_TypeOfClass;
};
