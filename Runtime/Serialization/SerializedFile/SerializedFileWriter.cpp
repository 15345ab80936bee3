#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"

#include "Runtime/Core/Hash/SpookyHash.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/EngineVersionText.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileFormat.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/PersistentReferenceMapping.h"
#include "Runtime/Transfer/TypeTree/TypeTreeIO.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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
    entry.tree = PLIMO_NEW(TypeTree, kMemSerialization)(tree);
    m_Types.push_back(entry);
    return static_cast<int>(m_Types.size() - 1);
}

void SerializedFileWriter::AddObjectData(int64_t localIdentifier, int typeIndex, const void* data,
                                         size_t size)
{
    // Every object starts on a 4-byte boundary of the data.
    while (m_Data.size() % 4 != 0)
        m_Data.push_back(0);
    const size_t start = m_Data.size();
    m_Data.resize_uninitialized(start + size);
    if (size != 0)
        std::memcpy(m_Data.data() + start, data, size);
    m_Objects.push_back(ObjectEntry{localIdentifier, typeIndex, start, size});
}

void SerializedFileWriter::MapInstanceID(int32_t instanceID, int32_t fileID, int64_t localIdentifier)
{
    if (instanceID != 0)
        m_InstanceIDs[instanceID] = std::make_pair(fileID, localIdentifier);
}

void SerializedFileWriter::MapObject(int64_t localIdentifier, const Object& object)
{
    MapInstanceID(object.GetInstanceID(), 0, localIdentifier);
}

bool SerializedFileWriter::AddObject(int64_t localIdentifier, Object& object)
{
    MapObject(localIdentifier, object);
    const TypeRecord* type = object.GetTypeRecord();
    int typeIndex;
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

bool SerializedFileWriter::WriteToMemory(dynamic_array<uint8_t>& out) const
{
    // Objects in ascending local identifier: readers look them up by binary search.
    dynamic_array<const ObjectEntry*> order(kMemTempAlloc);
    for (const ObjectEntry& entry : m_Objects)
        order.push_back(&entry);
    std::stable_sort(order.begin(), order.end(),
                     [](const ObjectEntry* a, const ObjectEntry* b)
                     { return a->localIdentifier < b->localIdentifier; });
    for (size_t i = 1; i < order.size(); ++i)
        if (order[i - 1]->localIdentifier == order[i]->localIdentifier)
            return false;

    out.clear();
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
    meta.WriteString(core::string());

    const uint64_t metadataSize = out.size() - metadataStart;
    const uint64_t dataOffset = (out.size() + 15) & ~uint64_t(15);
    const uint64_t fileSize = dataOffset + position;
    if (fileSize > 0xFFFFFFFFull)
        return false;
    out.resize_initialized(static_cast<size_t>(fileSize), 0);
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i]->dataSize != 0)
            std::memcpy(out.data() + dataOffset + positions[i], m_Data.data() + order[i]->dataStart,
                        order[i]->dataSize);
    WriteBigEndian32(out.data(), static_cast<uint32_t>(metadataSize));
    WriteBigEndian32(out.data() + 4, static_cast<uint32_t>(fileSize));
    WriteBigEndian32(out.data() + 8, kSerializedFileCurrentVersion);
    WriteBigEndian32(out.data() + 12, static_cast<uint32_t>(dataOffset));
    out[16] = 0;
    return true;
}

bool SerializedFileWriter::WriteToFile(const core::string& path) const
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    if (!WriteToMemory(bytes))
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
