/*
 * Collects types, objects, references, scripts and externals in memory, lays them out as one
 * serialized file of the current format version and can check the result by reading it back.
 * AddObject turns an object into bytes and feeds AddType and AddObjectData; the layout itself is
 * made later, in WriteToMemory. Instance IDs must be mapped before the objects that refer to them
 * are added, because references are resolved while an object is being written. WriteToFile writes
 * beside the target, compares that file with the collected tables through MatchesLoadedFile and
 * renames it only when all agrees.
 */
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"

#include "Runtime/Core/Hash/SpookyHash.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/EngineVersionText.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileFormat.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Transfer/CacheIO/BlockCacheReader.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/PersistentReferenceMapping.h"
#include "Runtime/Transfer/TypeTree/TypeTreeIO.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{
// The references of one file being written: objects mapped into it or its externals; any other is null.
class WriterReferences final : public PersistentReferenceMapping
{
public:
    explicit WriterReferences(const std::map<int32_t, std::pair<int32_t, int64_t>>& ids) : m_IDs(ids) {}
    LocalFileAndPathID InstanceIDToLocalFileAndPathID(int32_t instanceID) const override
    {
        const auto found = m_IDs.find(instanceID);
        if (found != m_IDs.end())
            return LocalFileAndPathID{found->second.first, found->second.second};
        return LocalFileAndPathID{0, 0};
    }

private:
    const std::map<int32_t, std::pair<int32_t, int64_t>>& m_IDs;
};

// Keeps no position of its own but appends at the current end of the array. WriteToMemory relies
// on this, as it lets WriteTypeTree append to the same array between two calls.
class Output
{
public:
    explicit Output(dynamic_array<uint8_t>& bytes, size_t base) : m_Bytes(bytes), m_Base(base) {}
    template <typename T>
    void Write(const T& value)
    {
        const size_t at = m_Bytes.size();
        m_Bytes.resize_uninitialized(at + sizeof(T));
        std::memcpy(m_Bytes.data() + at, &value, sizeof(T));
    }
    void WriteString(const core::string& text)
    {
        const size_t at = m_Bytes.size();
        m_Bytes.resize_uninitialized(at + text.size() + 1);
        // Copies the NUL as well, by which MetadataCursor::ReadString finds the end.
        std::memcpy(m_Bytes.data() + at, text.c_str(), text.size() + 1);
    }
    void WriteHash(const Hash128& hash)
    {
        for (int i = 0; i < 4; ++i)
        {
            uint32_t word;
            std::memcpy(&word, hash.bytes + 4 * i, 4);
            Write(word);
        }
    }
    // Padding counted from the start of the metadata.
    void Align()
    {
        // With a base of 20 and 27 bytes in the array, 7 bytes of metadata exist and one zero
        // makes them 8. Must agree with MetadataCursor::Align, or later fields are read shifted.
        while ((m_Bytes.size() - m_Base) % 4 != 0)
            m_Bytes.push_back(0);
    }

private:
    dynamic_array<uint8_t>& m_Bytes;
    size_t m_Base;
};

Hash128 HashTree(const TypeTree& tree)
{
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    WriteTypeTree(tree, blob, kSerializedFileCurrentVersion, false);
    // SpookyHash takes its seeds from these two variables and returns the result in them, so other
    // start values would change the hash of each type.
    uint64_t h1 = 0x9E3779B97F4A7C15ull, h2 = 0xC2B2AE3D27D4EB4Full;
    SpookyHash::Hash128(blob.data(), blob.size(), &h1, &h2);
    Hash128 hash;
    std::memcpy(hash.bytes, &h1, 8);
    std::memcpy(hash.bytes + 8, &h2, 8);
    return hash;
}
} // namespace

SerializedFileWriter::SerializedFileWriter()
    : m_EngineVersion(GetEngineVersionString()), m_TargetPlatform(kSerializedFileTargetPlatform),
      m_Types(kMemSerialization), m_Objects(kMemSerialization), m_Data(kMemSerialization),
      m_Externals(kMemSerialization), m_ScriptTypes(kMemSerialization)
{
}

SerializedFileWriter::~SerializedFileWriter()
{
    for (TypeEntry& entry : m_Types)
        PLIMO_DELETE(entry.tree, kMemSerialization);
}

// Returns the index of an equal entry if there is one, so equal types are stored once. A
// difference in any of the five compared fields, such as another script index, makes a new entry.
int SerializedFileWriter::AddType(int32_t classID, const TypeTree& tree, int16_t scriptTypeIndex,
                                  uint8_t stripped, const Hash128& scriptID)
{
    const Hash128 typeHash = HashTree(tree);
    for (size_t i = 0; i < m_Types.size(); ++i)
    {
        const TypeEntry& entry = m_Types[i];
        if (entry.classID == classID && entry.scriptTypeIndex == scriptTypeIndex &&
            entry.stripped == stripped && entry.typeHash == typeHash && entry.scriptID == scriptID)
            return static_cast<int>(i);
    }
    TypeEntry entry;
    entry.classID = classID;
    entry.stripped = stripped;
    entry.scriptTypeIndex = scriptTypeIndex;
    entry.scriptID = scriptID;
    entry.typeHash = typeHash;
    // A copy, because the caller's tree may be gone before the file is written; the one in
    // AddObject is a local.
    entry.tree = PLIMO_NEW(TypeTree, kMemSerialization)(tree);
    m_Types.push_back(entry);
    return static_cast<int>(m_Types.size() - 1);
}

// typeIndex must come from AddType, as it goes into the object table unchanged. The bytes are
// copied, so data may be released after the call.
void SerializedFileWriter::AddObjectData(int64_t localIdentifier, int typeIndex, const void* data,
                                         size_t size)
{
    // Every object starts on a 4-byte boundary of the data.
    while (m_Data.size() % 4 != 0)
        m_Data.push_back(0);
    // Kept as an offset and not a pointer, since m_Data may move when it grows.
    const size_t start = m_Data.size();
    m_Data.resize_uninitialized(start + size);
    if (size != 0)
        std::memcpy(m_Data.data() + start, data, size);
    m_Objects.push_back(ObjectEntry{localIdentifier, typeIndex, start, size});
}

// File ID 0 means the file being written, 1 and up an external as numbered by AddExternal.
// Instance ID 0 is ignored, and mapping an ID again replaces its earlier target.
void SerializedFileWriter::MapInstanceID(int32_t instanceID, int32_t fileID, int64_t localIdentifier)
{
    if (instanceID != 0)
        m_InstanceIDs[instanceID] = std::make_pair(fileID, localIdentifier);
}

void SerializedFileWriter::MapObject(int64_t localIdentifier, const Object& object)
{
    MapInstanceID(object.GetInstanceID(), 0, localIdentifier);
}

// Maps the object first, so that a reference to itself resolves; references to objects not mapped
// by now are written as null. On false no data and no object entry are added, though the mapping
// and the type entry stay.
bool SerializedFileWriter::AddObject(int64_t localIdentifier, Object& object)
{
    MapObject(localIdentifier, object);
    const TypeRecord* type = object.GetTypeRecord();
    int typeIndex;
    // The tree is generated from the first object of a type and reused for later ones.
    const auto known = m_TypeOfClass.find(type);
    if (known != m_TypeOfClass.end())
        typeIndex = known->second;
    else
    {
        TypeTree tree(kMemTypeTree);
        GenerateTypeTreeForObject(object, tree, kReadWriteFromSerializedFile);
        typeIndex = AddType(type->persistentTypeID, tree);
        m_TypeOfClass[type] = typeIndex;
    }

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // The result is kept outside the block, so that the transfer and the cache writer working on
    // bytes are destroyed before bytes is copied into the file's data.
    bool written;
    {
        const WriterReferences references(m_InstanceIDs);
        MemoryCacheWriter writer(bytes);
        BlockWriteTransfer transfer(kReadWriteFromSerializedFile);
        transfer.SetCacheWriter(writer);
        transfer.SetReferenceMapping(references);
        TransferObjectData(object, transfer);
        written = transfer.CompleteWriting();
    }
    if (!written)
        return false;
    AddObjectData(localIdentifier, typeIndex, bytes.data(), bytes.size());
    return true;
}

// Returns the file ID by which references name this external. It counts from 1 because 0 is the
// file itself, so the first call gives 1.
int32_t SerializedFileWriter::AddExternal(const char* pathName, const GUID& guid, int32_t type)
{
    m_Externals.push_back(ExternalEntry{core::string(pathName), guid, type});
    return static_cast<int32_t>(m_Externals.size());
}

int16_t SerializedFileWriter::AddScriptType(int32_t localFileIndex, int64_t localIdentifier)
{
    // The components of one script share its entry, and so their type entry.
    for (size_t i = 0; i < m_ScriptTypes.size(); ++i)
        if (m_ScriptTypes[i].first == localFileIndex && m_ScriptTypes[i].second == localIdentifier)
            return static_cast<int16_t>(i);
    m_ScriptTypes.push_back(std::make_pair(localFileIndex, localIdentifier));
    return static_cast<int16_t>(m_ScriptTypes.size() - 1);
}

// Fills order with pointers into m_Objects, which hold only until another object is added. False
// means that a local identifier occurs twice.
bool SerializedFileWriter::SortedObjects(dynamic_array<const ObjectEntry*>& order) const
{
    // Readers look objects up by binary search.
    order.clear();
    for (const ObjectEntry& entry : m_Objects)
        order.push_back(&entry);
    std::stable_sort(order.begin(), order.end(),
                     [](const ObjectEntry* a, const ObjectEntry* b)
                     { return a->localIdentifier < b->localIdentifier; });
    for (size_t i = 1; i < order.size(); ++i)
        if (order[i - 1]->localIdentifier == order[i]->localIdentifier)
            return false;
    return true;
}

// Lays out header, metadata, zero padding up to a 16-byte boundary and object data, in this order.
// On false, out may hold a half-built file.
bool SerializedFileWriter::WriteToMemory(dynamic_array<uint8_t>& out) const
{
    dynamic_array<const ObjectEntry*> order(kMemTempAlloc);
    if (!SortedObjects(order))
        return false;

    out.clear();
    // Only reserves the space; the sizes that go into the header are known once the rest is laid
    // out.
    out.resize_initialized(kSerializedFileHeaderSize, 0);
    const size_t metadataStart = out.size();
    Output meta(out, metadataStart);
    meta.WriteString(m_EngineVersion);
    meta.Write(m_TargetPlatform);
    meta.Write(uint8_t(1));
    meta.Write(static_cast<int32_t>(m_Types.size()));
    for (const TypeEntry& type : m_Types)
    {
        meta.Write(type.classID);
        meta.Write(type.stripped);
        meta.Write(type.scriptTypeIndex);
        if (type.classID == -1 || type.classID == kMonoBehaviourClassID)
            meta.WriteHash(type.scriptID);
        meta.WriteHash(type.typeHash);
        WriteTypeTree(*type.tree, out, kSerializedFileCurrentVersion, false);
    }
    meta.Write(static_cast<int32_t>(order.size()));
    // Data positions are relative to the data offset, so they are known before the metadata ends.
    dynamic_array<uint32_t> positions(kMemTempAlloc);
    // Positions follow the sorted order, not the order of adding. Objects of 5 and 8 bytes get
    // positions 0 and 8, since 5 is rounded up to 8, and position ends at 16, the size of the
    // data.
    uint64_t position = 0;
    for (const ObjectEntry* entry : order)
    {
        position = (position + 3) & ~uint64_t(3);
        if (position + entry->dataSize > 0xFFFFFFFFull)
            return false;
        positions.push_back(static_cast<uint32_t>(position));
        position += entry->dataSize;
    }
    for (size_t i = 0; i < order.size(); ++i)
    {
        // The table follows strings and trees of any length, so its first entry may need padding.
        // An entry takes 20 bytes, which keeps the ones after it aligned.
        meta.Align();
        meta.Write(order[i]->localIdentifier);
        meta.Write(positions[i]);
        meta.Write(static_cast<uint32_t>(order[i]->dataSize));
        meta.Write(static_cast<uint32_t>(order[i]->typeIndex));
    }
    meta.Write(static_cast<int32_t>(m_ScriptTypes.size()));
    for (const std::pair<int32_t, int64_t>& script : m_ScriptTypes)
    {
        meta.Write(script.first);
        meta.Align();
        meta.Write(script.second);
    }
    meta.Write(static_cast<int32_t>(m_Externals.size()));
    for (const ExternalEntry& external : m_Externals)
    {
        meta.WriteString(core::string());
        for (uint32_t word : external.guid.data)
            meta.Write(word);
        meta.Write(external.type);
        meta.WriteString(external.pathName);
    }
    // The reader steps over one more string after the list and then demands the end of the
    // metadata, so nothing may be written to the metadata after it.
    meta.WriteString(core::string());

    const uint64_t metadataSize = out.size() - metadataStart;
    // Metadata that ends at 1234 gives a data offset of 1248. The padding between them is not
    // counted in metadataSize.
    const uint64_t dataOffset = (out.size() + 15) & ~uint64_t(15);
    const uint64_t fileSize = dataOffset + position;
    if (fileSize > 0xFFFFFFFFull)
        return false;
    out.resize_initialized(static_cast<size_t>(fileSize), 0);
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i]->dataSize != 0)
            std::memcpy(out.data() + dataOffset + positions[i], m_Data.data() + order[i]->dataStart,
                        order[i]->dataSize);
    // The header is stored big-endian whatever the byte order of the rest, as
    // ReadSerializedFileHeader expects.
    WriteBigEndian32(out.data(), static_cast<uint32_t>(metadataSize));
    WriteBigEndian32(out.data() + 4, static_cast<uint32_t>(fileSize));
    WriteBigEndian32(out.data() + 8, kSerializedFileCurrentVersion);
    WriteBigEndian32(out.data() + 12, static_cast<uint32_t>(dataOffset));
    // The endianness byte: 0 tells the reader to take the metadata without swapping.
    out[16] = 0;
    return true;
}

namespace
{
// Compares the stored forms of both trees, so anything a tree holds beyond what WriteTypeTree puts
// out does not count as a difference.
bool SameTree(const TypeTree& written, const TypeTree* read)
{
    if (read == nullptr)
        return false;
    dynamic_array<uint8_t> a(kMemTempAlloc);
    dynamic_array<uint8_t> b(kMemTempAlloc);
    WriteTypeTree(written, a, kSerializedFileCurrentVersion, false);
    WriteTypeTree(*read, b, kSerializedFileCurrentVersion, false);
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

// The object's bytes through a cursor, in the mix of value sizes and runs that transfers read, compared
// with the bytes written: the offset of the first difference, or -1 when they are the same.
int64_t FirstDifferentByte(CacheReaderBase& cacher, uint64_t start, const uint8_t* expected, uint64_t size,
                           bool* failed)
{
    // The list repeats and the last piece is cut to fit: 20 bytes are read as 4, 1, 8, 2 and 5.
    // The uneven sizes make reads start at varied offsets within the cache blocks.
    static const uint64_t kPieces[] = {4, 1, 8, 2, 16, 3, 4, 300, 4, 4, 12, 8000};
    BlockCacheReader reader;
    reader.InitRead(cacher, start, size);
    dynamic_array<uint8_t> piece(kMemTempAlloc);
    int64_t different = -1;
    uint64_t done = 0;
    for (size_t i = 0; done < size && different < 0 && !reader.HasError(); ++i)
    {
        const uint64_t n = std::min<uint64_t>(kPieces[i % (sizeof(kPieces) / sizeof(kPieces[0]))], size - done);
        piece.resize_uninitialized(static_cast<size_t>(n));
        reader.Read(piece.data(), n);
        for (uint64_t k = 0; k < n && different < 0; ++k)
            if (piece[k] != expected[done + k])
                different = static_cast<int64_t>(done + k);
        done += n;
    }
    *failed = reader.HasError();
    // A reader that delivered all bytes must also stand at the end of the object. After an error
    // or an early stop at a difference the position says nothing, so it is tested only without
    // them.
    const uint64_t end = reader.EndReading();
    if (!*failed && different < 0 && end != start + size)
        *failed = true;
    return different;
}
} // namespace

// Stops at the first difference and describes it in failure, which stays untouched on success. The
// file must still be open, as object bytes are read through its cacher.
bool SerializedFileWriter::MatchesLoadedFile(LoadedSerializedFile& file, core::string& failure) const
{
    if (file.GetFormatVersion() != kSerializedFileCurrentVersion || file.GetEngineVersion() != m_EngineVersion ||
        file.GetTargetPlatform() != m_TargetPlatform || file.IsSwapped() || !file.HasTypeTrees())
    {
        failure = "the header or the start of the metadata reads back otherwise than written";
        return false;
    }
    const dynamic_array<SerializedTypeEntry>& types = file.GetTypes();
    if (types.size() != m_Types.size())
    {
        failure = Format("%zu types read back of the %zu written", types.size(), m_Types.size());
        return false;
    }
    for (size_t i = 0; i < types.size(); ++i)
    {
        const TypeEntry& written = m_Types[i];
        const SerializedTypeEntry& read = types[i];
        if (read.GetClassID() != written.classID || read.stripped != written.stripped ||
            read.scriptTypeIndex != written.scriptTypeIndex || !(read.typeHash == written.typeHash) ||
            !(read.scriptID == written.scriptID) || !SameTree(*written.tree, read.storedTree))
        {
            failure = Format("type %zu (class %d) reads back otherwise than written", i, written.classID);
            return false;
        }
    }

    // WriteToMemory stored the objects in this same order, so entry i of both tables must agree.
    dynamic_array<const ObjectEntry*> order(kMemTempAlloc);
    SortedObjects(order);
    const dynamic_array<SerializedObjectEntry>& objects = file.GetObjects();
    CacheReaderBase& cacher = *file.GetCacher();
    for (size_t i = 0; i < order.size(); ++i)
    {
        const ObjectEntry& written = *order[i];
        const long long id = static_cast<long long>(written.localIdentifier);
        // The size test catches a loaded table that is too short; one with extra entries is caught
        // after the loop.
        if (i >= objects.size() || objects[i].localIdentifier != written.localIdentifier)
        {
            failure = Format("object %lld is not where it was written in the object table", id);
            return false;
        }
        const SerializedObjectEntry& read = objects[i];
        if (read.typeIndex != static_cast<uint32_t>(written.typeIndex) || read.byteSize != written.dataSize)
        {
            failure = Format("object %lld reads back with another type or size (%u bytes of the %zu written)",
                             id, read.byteSize, written.dataSize);
            return false;
        }
        bool failed = false;
        const int64_t different = FirstDifferentByte(cacher, read.byteStart, m_Data.data() + written.dataStart,
                                                     written.dataSize, &failed);
        if (failed || different >= 0)
        {
            failure = failed ? Format("object %lld cannot be read back whole (%zu bytes at %u)", id,
                                      written.dataSize, read.byteStart)
                             : Format("object %lld reads back with other bytes, from byte %lld of %zu", id,
                                      static_cast<long long>(different), written.dataSize);
            return false;
        }
    }
    if (objects.size() != order.size())
    {
        failure = Format("%zu objects read back of the %zu written", objects.size(), order.size());
        return false;
    }

    const dynamic_array<ScriptTypeReference>& scripts = file.GetScriptTypes();
    bool scriptsMatch = scripts.size() == m_ScriptTypes.size();
    for (size_t i = 0; scriptsMatch && i < scripts.size(); ++i)
        scriptsMatch = scripts[i].localSerializedFileIndex == m_ScriptTypes[i].first &&
                       scripts[i].localIdentifier == m_ScriptTypes[i].second;
    const dynamic_array<ExternalFileEntry>& externals = file.GetExternals();
    bool externalsMatch = externals.size() == m_Externals.size();
    for (size_t i = 0; externalsMatch && i < externals.size(); ++i)
        externalsMatch = externals[i].pathName == m_Externals[i].pathName &&
                         externals[i].type == m_Externals[i].type &&
                         std::memcmp(&externals[i].guid, &m_Externals[i].guid, sizeof(GUID)) == 0;
    if (!scriptsMatch || !externalsMatch)
    {
        failure = scriptsMatch ? "the externals read back otherwise than written"
                               : "the script types read back otherwise than written";
        return false;
    }
    return true;
}

bool SerializedFileWriter::ReadsBack(dynamic_array<uint8_t>& bytes, core::string& failure) const
{
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
    const bool opened = file->OpenWithCacher(cacher, nullptr, 0, 0, -1) == kSerializedFileOpenSucceeded;
    const bool matches = opened && MatchesLoadedFile(*file, failure);
    if (!opened)
        failure = "the file as written does not open";
    // Released only now, because the comparison reads tables and bytes through the file.
    file->Release();
    return matches;
}

// Makes the same comparison as ReadsBack, but on the file at path, so it also covers the writing
// to disk.
bool SerializedFileWriter::ReadsBackFromFile(const core::string& path, core::string& failure) const
{
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    const bool opened = file->OpenForReading(path, nullptr, kSerializedFileCacheBlockSize, 0, 0, 0, -1) ==
                        kSerializedFileOpenSucceeded;
    const bool matches = opened && MatchesLoadedFile(*file, failure);
    if (!opened)
        failure = "the file as written does not open";
    file->Release();
    return matches;
}

// Returns true only when the finished file is at path. Before the rename nothing at path is
// touched, so an earlier file there outlives a failed write.
bool SerializedFileWriter::WriteToFile(const core::string& path, core::string* failure) const
{
    core::string reason;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    if (!WriteToMemory(bytes))
        reason = "the objects cannot be written (a local identifier twice, or more than 4 GB)";
    // Beside the path, so that the move into place is one rename on the same file system.
    const core::string partial = path + Format(".partial-%d", static_cast<int>(getpid())).c_str();
    bool placed = false;
    if (reason.empty())
    {
        std::FILE* file = std::fopen(partial.c_str(), "wb");
        const bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // fclose is called before written is looked at, so the file is closed after a short write
        // too. Its result counts because buffered bytes may reach the file only on closing, where
        // a full disk can still show up.
        if (file == nullptr || std::fclose(file) != 0 || !written)
            reason = Format("%s cannot be written", path.c_str());
        else if (ReadsBackFromFile(partial, reason))
            placed = std::rename(partial.c_str(), path.c_str()) == 0;
        // An empty reason here means that the read-back passed and the rename failed; the earlier
        // failures have set their own text.
        if (reason.empty() && !placed)
            reason = Format("%s cannot be put in place", path.c_str());
        // Also reached when fopen failed; remove then finds nothing to delete and its result is
        // ignored.
        if (!placed)
            std::remove(partial.c_str());
    }
    if (!placed && failure != nullptr)
        *failure = reason;
    return placed;
}
