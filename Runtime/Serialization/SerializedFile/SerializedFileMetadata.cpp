/*
 * Opens a serialized file by checking its header, copying the metadata block into memory and
 * turning it into the type, object, script and external tables of a LoadedSerializedFile.
 * ReadSerializedFileHeader locates the metadata for the older and the newer layout and hands the
 * copy to MetadataReader; once the tables are filled, RemapLegacyClassIDs moves objects of certain
 * class IDs to other type entries. The steps of MetadataReader share one cursor, so they must run
 * in the order of the stored bytes, and many fields exist only in a range of format versions. A
 * step that returns false ends the read.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/EngineVersionText.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/Transfer/SwapEndian.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"
#include "Runtime/Transfer/TypeTree/TypeTree.h"
#include "Runtime/Transfer/TypeTree/TypeTreeIO.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
// A moving pointer over the metadata copy; any read past its end fails the whole read.
class MetadataCursor
{
public:
    MetadataCursor(const uint8_t* begin, const uint8_t* end, bool swap)
        : m_Begin(begin), m_Cursor(begin), m_End(end), m_Swap(swap)
    {
    }

    // A failed read yields a zero value and the failure sticks, so callers may do a run of reads
    // and test Failed once after them.
    template <typename T>
    bool Read(T& value)
    {
        if (m_Failed || static_cast<size_t>(m_End - m_Cursor) < sizeof(T))
        {
            m_Failed = true;
            value = T();
            return false;
        }
        std::memcpy(&value, m_Cursor, sizeof(T));
        m_Cursor += sizeof(T);
        if (m_Swap)
            SwapEndianBytes(value);
        return true;
    }

    // Reads four 32-bit words and not 16 loose bytes: in a swapped file each word is swapped by
    // itself. SerializedFileWriter stores a hash in the same four pieces.
    bool ReadHash(Hash128& hash)
    {
        for (int i = 0; i < 4; ++i)
        {
            uint32_t word;
            if (!Read(word))
                return false;
            std::memcpy(hash.bytes + 4 * i, &word, 4);
        }
        return true;
    }

    // Up to the NUL (skipped) or the end of the metadata.
    void ReadString(core::string* out)
    {
        if (m_Failed)
            return;
        // At the end of the metadata memchr gets a length of 0 and returns null, so the result is
        // an empty string and not a failure, unlike in Read.
        const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(m_Cursor, 0, m_End - m_Cursor));
        const uint8_t* stop = nul != nullptr ? nul : m_End;
        if (out != nullptr)
            out->assign(reinterpret_cast<const char*>(m_Cursor), static_cast<size_t>(stop - m_Cursor));
        m_Cursor = nul != nullptr ? nul + 1 : m_End;
    }

    void Align()
    {
        // Offset 5 rounds up to 8 and skips 3 bytes, offset 8 skips none. Counting from m_Begin
        // makes this independent of the address of the copy.
        const size_t offset = static_cast<size_t>(m_Cursor - m_Begin);
        const size_t padding = ((offset + 3) & ~size_t(3)) - offset;
        if (static_cast<size_t>(m_End - m_Cursor) < padding)
            m_Failed = true;
        else
            m_Cursor += padding;
    }

    // A count read from the file must leave room for its entries before anything is sized by it.
    bool CheckCount(int32_t count, size_t minimumEntrySize)
    {
        // The product is taken in 64 bits, so a large count does not wrap to a small one. With 400
        // bytes left, a count of 1000 at 12 bytes each asks for 12000 and fails before any array
        // is sized.
        if (count < 0 || static_cast<uint64_t>(count) * minimumEntrySize > Remaining())
            m_Failed = true;
        return !m_Failed;
    }

    size_t Remaining() const { return static_cast<size_t>(m_End - m_Cursor); }
    // Handed out by reference so that ReadTypeTree can advance the position itself; it must stay
    // between the current position and End.
    const uint8_t*& Cursor() { return m_Cursor; }
    const uint8_t* End() const { return m_End; }
    bool Failed() const { return m_Failed; }
    void Fail() { m_Failed = true; }
    // A failed cursor does not count as being at its end, so the closing test in
    // MetadataReader::Read also catches a failure in the last step.
    bool AtEnd() const { return !m_Failed && m_Cursor == m_End; }

private:
    const uint8_t* m_Begin;
    const uint8_t* m_Cursor;
    const uint8_t* m_End;
    bool m_Swap;
    bool m_Failed = false;
};

// Null stands for no known type: class ID -1, or no registry to ask.
// SerializedTypeEntry::GetClassID turns such a null back into -1.
const TypeRecord* TypeForClassID(int32_t classID)
{
    if (classID == -1)
        return nullptr;
    TypeRegistry* registry = GetTypeRegistryIfExists();
    return registry != nullptr ? registry->FindTypeOrPlaceholderByClassID(classID) : nullptr;
}

// Walks the stored tree of a behaviour to its "m_Script" reference; objects of files up to version 10
// name their script only there.
bool ExtractScriptReference(LoadedSerializedFile& file, const TypeTree& tree, uint64_t objectStart,
                            uint32_t objectSize, bool swapped, int32_t* fileID, int32_t* pathID)
{
    // The offset of a child is the sum of the sizes before it. Children of 12 bytes and then 1
    // byte with kMetaAlignAfter give 12, then 13 rounded up to 16; an m_Script there needs an
    // object of at least 24 bytes.
    uint64_t offset = 0;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
    {
        if (std::strcmp(child.Name(), "m_Script") == 0)
        {
            // The first test keeps the subtraction from wrapping. The reference takes 8 bytes: a
            // 4-byte file ID, then a 4-byte path ID.
            if (offset > objectSize || objectSize - offset < 8)
                return false;
            uint8_t bytes[8] = {};
            ReadCacherRange(*file.GetCacher(), bytes, objectStart + offset, 8);
            std::memcpy(fileID, bytes, 4);
            std::memcpy(pathID, bytes + 4, 4);
            if (swapped)
            {
                SwapEndianBytes(*fileID);
                SwapEndianBytes(*pathID);
            }
            return true;
        }
        // With a negative size the tree gives no length for this child, so no offset after it can
        // be worked out and the search gives up.
        const int32_t size = child.GetNode().m_ByteSize;
        if (size < 0)
            return false;
        offset += static_cast<uint32_t>(size);
        if ((child.GetNode().m_MetaFlag & kMetaAlignAfter) != 0)
            offset = (offset + 3) & ~uint64_t(3);
    }
    return false;
}

void LogInvalidFile(const LoadedSerializedFile& file)
{
    LogReport(kLogModeError, 0, "Invalid serialized file. File: \"%s\"", file.GetPathName().c_str());
}

// Reads the metadata block step by step: header fields, types, objects, scripts, externals. Any step
// that fails refuses the whole file.
class MetadataReader
{
public:
    MetadataReader(LoadedSerializedFile& file, int32_t version, uint32_t dataOffset, const uint8_t* metadata,
                   uint32_t metadataSize, uint32_t dataEnd, bool swapped)
        : m_File(file), m_In(metadata, metadata + metadataSize, swapped), m_Version(version),
          m_DataOffset(dataOffset), m_DataEnd(dataEnd), m_Swapped(swapped), m_ClassIDToIndex(kMemTempAlloc),
          m_FirstObjectSeen(kMemTempAlloc)
    {
    }

    bool Read()
    {
        // The && chain fixes the order and stops at the first failure. Scripts and externals lie
        // behind the objects in the bytes, and the closing AtEnd refuses metadata that has bytes
        // left over.
        return ReadHeaderFields() && ReadTypes() && ReadObjects() && SortObjects() &&
               CheckEngineVersionWithoutTypeTrees() && ReadScriptTypes() && ReadExternals() && m_In.AtEnd();
    }

private:
    bool ReadHeaderFields();
    bool ReadTypes();
    bool ReadObjects();
    // Below version 16 an object names its class; its type entry is found or added here.
    bool ResolveLegacyType(uint32_t typeField, uint16_t objectClassID, uint8_t stripped,
                           int16_t scriptTypeIndex, int* typeIndex);
    // Below version 11 a script component's script is found in its own data.
    bool ExtractLegacyScriptType(int typeIndex, uint64_t absoluteStart, uint32_t byteSize,
                                 int16_t* scriptTypeIndex);
    // Below version 17 stripping and script index are per object; the first object of a type sets them.
    bool AssignLegacyTypeFields(uint8_t stripped, int16_t scriptTypeIndex, int* typeIndex);
    bool SortObjects();
    bool CheckEngineVersionWithoutTypeTrees();
    bool ReadScriptTypes();
    bool ReadExternals();

    LoadedSerializedFile& m_File;
    MetadataCursor m_In;
    const int32_t m_Version;
    const uint32_t m_DataOffset;
    const uint32_t m_DataEnd;
    const bool m_Swapped;
    core::string m_EngineVersion;
    // Starts at 1 because versions too old to store this flag are read as having a tree for each
    // type.
    uint8_t m_HasTypeTrees = 1;
    // Below version 16 objects name their type by the class ID stored in the type table.
    dynamic_array<std::pair<int32_t, int32_t>> m_ClassIDToIndex;
    // Runs parallel to the type table: 1 once an entry has its stripped flag and script index, so
    // later objects are compared with them.
    dynamic_array<uint8_t> m_FirstObjectSeen;
};

bool MetadataReader::ReadHeaderFields()
{
    const int32_t version = m_Version;
    MetadataCursor& in = m_In;
    LoadedSerializedFile& file = m_File;
    if (version >= kSerializedFileEngineVersion)
        in.ReadString(&m_EngineVersion);
    file.SetEngineVersion(m_EngineVersion);
    if (version >= kSerializedFileTargetPlatforms)
    {
        int32_t platform;
        if (!in.Read(platform))
            return false;
        if (platform != kSerializedFileTargetPlatform)
        {
            LogReport(
                kLogModeError, 0,
                "The file can not be loaded because it was created for another build target that is not "
                "compatible with this platform.\nPlease make sure to build AssetBundles using the build "
                "target platform that it is used by.\nFile's Build target is: %d\n",
                platform);
            return false;
        }
        file.SetTargetPlatform(platform);
    }
    if (version >= kSerializedFileTypeHashes && !in.Read(m_HasTypeTrees))
        return false;
    file.SetHasTypeTrees(m_HasTypeTrees != 0);
    return true;
}

bool MetadataReader::ReadTypes()
{
    const int32_t version = m_Version;
    MetadataCursor& in = m_In;
    const MemLabelIdentifier label = m_File.GetMemoryLabel();
    int32_t typeCount;
    if (!in.Read(typeCount) || !in.CheckCount(typeCount, 4))
        return false;
    dynamic_array<SerializedTypeEntry>& types = m_File.GetTypes();
    if (!types.resize_initialized(static_cast<size_t>(typeCount), SerializedTypeEntry(), true))
        return false;
    for (int32_t i = 0; i < typeCount; ++i)
    {
        int32_t classID;
        if (!in.Read(classID))
            return false;
        if (version < kSerializedFileTypeIndices)
        {
            // Kept as stored, before negative IDs collapse to -1, because objects name their type
            // by the raw number: stored IDs -2 and -3 remain two separate keys here, though both
            // entries get class ID -1.
            m_ClassIDToIndex.push_back(std::make_pair(classID, i));
            if (classID < 0)
                classID = -1;
        }
        SerializedTypeEntry& entry = types[i];
        if (version >= kSerializedFileTypeIndices && !in.Read(entry.stripped))
            return false;
        if (version >= kSerializedFileTypeScriptIndices && !in.Read(entry.scriptTypeIndex))
            return false;
        if (version >= kSerializedFileTypeHashes)
        {
            // The script hash is present only for these class IDs.
            // SerializedFileWriter::WriteToMemory uses the same condition; if the two differed,
            // all later fields would shift.
            if ((classID == -1 || classID == kMonoBehaviourClassID) && !in.ReadHash(entry.scriptID))
                return false;
            if (!in.ReadHash(entry.typeHash))
                return false;
        }
        entry.type = TypeForClassID(classID);
        if (m_HasTypeTrees)
        {
            // Hung on its entry before it is read, so the tree stays reachable from the type table
            // when ReadTypeTree fails.
            TypeTree* tree = PLIMO_NEW(TypeTree, label)(label);
            entry.storedTree = tree;
            if (!ReadTypeTree(*tree, &in.Cursor(), in.End(), version, m_Swapped))
                return false;
        }
    }
    // Stable, so equal class IDs keep their table order and the later lower_bound finds the first.
    // Pairs (50, 0), (20, 1), (50, 2) become (20, 1), (50, 0), (50, 2), and an object naming 50
    // gets index 0.
    std::stable_sort(m_ClassIDToIndex.begin(), m_ClassIDToIndex.end(),
                     [](const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b)
                     { return a.first < b.first; });

    // Versions between these bounds, both included, hold one more number here. Its value is
    // dropped, but its 4 bytes must be passed to reach the object count.
    if (version >= kSerializedFileEngineVersion && version <= kSerializedFileTypeHashes)
    {
        int32_t skipped;
        if (!in.Read(skipped))
            return false;
    }
    // From kSerializedFileTypeScriptIndices on, the type table itself carries the script index, so
    // its entries start as seen. Below that they start at 0 and wait for their first object.
    m_FirstObjectSeen.resize_initialized(static_cast<size_t>(typeCount),
                                         version >= kSerializedFileTypeScriptIndices ? 1 : 0);
    return true;
}

bool MetadataReader::ReadObjects()
{
    const int32_t version = m_Version;
    MetadataCursor& in = m_In;
    int32_t objectCount;
    // Only a lower bound: an entry takes at least 16 bytes, a 4-byte identifier and three 4-byte
    // fields, so a count can pass here and still run out of bytes in the loop.
    if (!in.Read(objectCount) || !in.CheckCount(objectCount, 12))
        return false;
    dynamic_array<SerializedObjectEntry>& objects = m_File.GetObjects();
    if (!objects.reserve(static_cast<size_t>(objectCount)))
        return false;
    const uint64_t fileStart = m_File.GetStartOffset();
    for (int32_t i = 0; i < objectCount; ++i)
    {
        int64_t localIdentifier;
        if (version < kSerializedFileWideLocalIdentifiers)
        {
            int32_t narrow;
            in.Read(narrow);
            localIdentifier = narrow;
        }
        else
        {
            in.Align();
            in.Read(localIdentifier);
        }
        uint32_t byteStart, byteSize, typeField;
        in.Read(byteStart);
        in.Read(byteSize);
        in.Read(typeField);
        uint16_t objectClassID = 0;
        if (version < kSerializedFileTypeIndices)
            in.Read(objectClassID);
        if (version < kSerializedFileScriptTypeIndices)
        {
            uint16_t unused;
            in.Read(unused);
        }
        int16_t scriptTypeIndex = -1;
        if (version >= kSerializedFileScriptTypeIndices && version < kSerializedFileTypeScriptIndices)
            in.Read(scriptTypeIndex);
        uint8_t stripped = 0;
        if (version >= kSerializedFileStrippedObjects && version < kSerializedFileTypeScriptIndices)
            in.Read(stripped);
        // One test covers all reads of this entry, so nothing read above may be acted on before
        // it.
        if (in.Failed())
            return false;

        int typeIndex = static_cast<int>(typeField);
        if (version >= kSerializedFileTypeIndices
                ? typeField >= m_File.GetTypes().size()
                : !ResolveLegacyType(typeField, objectClassID, stripped, scriptTypeIndex, &typeIndex))
            return false;
        // ResolveLegacyType may have added a type entry. Its slot starts at 1, so this object's
        // fields are compared with the entry instead of overwriting it.
        m_FirstObjectSeen.resize_initialized(m_File.GetTypes().size(), 1);

        // The range must lie inside the data before anything reads from it.
        const uint64_t relativeStart = static_cast<uint64_t>(byteStart) + m_DataOffset;
        // Both sums are 64-bit: a start of 0xFFFFFFF0 plus a data offset of 0x20 gives 0x100000010
        // and is refused, where 32 bits would wrap to 0x10. The second test is needed because the
        // object entry keeps its absolute start in 32 bits.
        if (relativeStart + byteSize > m_DataEnd || fileStart + relativeStart + byteSize > 0xFFFFFFFFull)
            return false;
        const uint64_t absoluteStart = fileStart + relativeStart;

        // Must follow the range check, since it reads the object's data, and precede
        // AssignLegacyTypeFields, which needs the script index found here.
        if (version < kSerializedFileScriptTypeIndices &&
            !ExtractLegacyScriptType(typeIndex, absoluteStart, byteSize, &scriptTypeIndex))
            return false;
        if (version < kSerializedFileTypeScriptIndices &&
            !AssignLegacyTypeFields(stripped, scriptTypeIndex, &typeIndex))
            return false;
        objects.push_back(SerializedObjectEntry{localIdentifier, static_cast<uint32_t>(absoluteStart),
                                                byteSize, static_cast<uint32_t>(typeIndex)});
    }
    return true;
}

bool MetadataReader::ResolveLegacyType(uint32_t typeField, uint16_t objectClassID, uint8_t stripped,
                                       int16_t scriptTypeIndex, int* typeIndex)
{
    // Read as unsigned, but stored class IDs may be negative: 0xFFFFFFFF looks up -1.
    const int32_t storedClassID = static_cast<int32_t>(typeField);
    const auto found =
        std::lower_bound(m_ClassIDToIndex.begin(), m_ClassIDToIndex.end(), storedClassID,
                         [](const std::pair<int32_t, int32_t>& a, int32_t id) { return a.first < id; });
    if (found == m_ClassIDToIndex.end() || found->first != storedClassID)
        return false;
    *typeIndex = found->second;
    const TypeRecord* objectClass = TypeForClassID(objectClassID);
    SerializedTypeEntry& entry = m_File.GetTypes()[*typeIndex];
    // A table entry without a class takes the class of the object that names it first.
    if (entry.type == nullptr || entry.GetClassID() == -1)
    {
        entry.type = objectClass;
        entry.comparable = 0;
    }
    else if (entry.GetClassID() != objectClassID)
    {
        // The table entry belongs to another class than the object. It keeps its class and loses
        // only its comparable flag, while the object is pointed at an entry for its own class.
        entry.comparable = 0;
        *typeIndex = m_File.FindOrAddTypeEntry(objectClass, stripped, scriptTypeIndex, *typeIndex);
    }
    return true;
}

bool MetadataReader::ExtractLegacyScriptType(int typeIndex, uint64_t absoluteStart, uint32_t byteSize,
                                             int16_t* scriptTypeIndex)
{
    const SerializedTypeEntry& type = m_File.GetTypes()[typeIndex];
    // Other classes, and types without a stored tree, count as success and leave the script index
    // at the caller's -1.
    if (type.GetClassID() != kMonoBehaviourClassID || type.storedTree == nullptr)
        return true;
    int32_t scriptFileID = 0, scriptPathID = 0;
    if (!ExtractScriptReference(m_File, *type.storedTree, absoluteStart, byteSize, m_Swapped, &scriptFileID,
                                &scriptPathID))
    {
        LogReport(kLogModeError, 0, "Script extraction failure");
        return false;
    }
    dynamic_array<ScriptTypeReference>& scripts = m_File.GetScriptTypes();
    size_t script = 0;
    // Each pair is held once: a second component with the same file and path ID gets the index of
    // the first. These versions store no script list in the metadata, so the table built here is
    // the final one.
    while (script < scripts.size() && (scripts[script].localSerializedFileIndex != scriptFileID ||
                                       scripts[script].localIdentifier != scriptPathID))
        ++script;
    if (script == scripts.size())
    {
        // Keeps the index within int16_t: the last entry that can be added has index 32766.
        if (scripts.size() >= 0x7FFF)
            return false;
        scripts.push_back(ScriptTypeReference{scriptFileID, scriptPathID});
    }
    *scriptTypeIndex = static_cast<int16_t>(script);
    return true;
}

bool MetadataReader::AssignLegacyTypeFields(uint8_t stripped, int16_t scriptTypeIndex, int* typeIndex)
{
    dynamic_array<SerializedTypeEntry>& types = m_File.GetTypes();
    // The first object of a type sets its fields. If it set stripped 0 and script 2, a later
    // object with stripped 1 makes the file invalid, while one with stripped 0 and script 5 is
    // moved to another type entry.
    if (!m_FirstObjectSeen[*typeIndex])
    {
        m_FirstObjectSeen[*typeIndex] = 1;
        types[*typeIndex].stripped = stripped;
        types[*typeIndex].scriptTypeIndex = scriptTypeIndex;
        return true;
    }
    if (stripped != types[*typeIndex].stripped)
    {
        LogInvalidFile(m_File);
        return false;
    }
    if (scriptTypeIndex != types[*typeIndex].scriptTypeIndex)
    {
        *typeIndex = m_File.FindOrAddTypeEntry(types[*typeIndex].type, stripped, scriptTypeIndex, *typeIndex);
        m_FirstObjectSeen.resize_initialized(types.size(), 1);
    }
    return true;
}

bool MetadataReader::SortObjects()
{
    dynamic_array<SerializedObjectEntry>& objects = m_File.GetObjects();
    // Lookups are binary searches: a table out of order is put in order, one with a local identifier
    // twice cannot be looked up and is refused.
    const auto byIdentifier = [](const SerializedObjectEntry& a, const SerializedObjectEntry& b)
    { return a.localIdentifier < b.localIdentifier; };
    if (!std::is_sorted(objects.begin(), objects.end(), byIdentifier))
        std::stable_sort(objects.begin(), objects.end(), byIdentifier);
    for (size_t i = 1; i < objects.size(); ++i)
        if (objects[i - 1].localIdentifier == objects[i].localIdentifier)
            return false;
    return true;
}

// A file without type trees must come from this very engine version (or name format 2).
bool MetadataReader::CheckEngineVersionWithoutTypeTrees()
{
    const LoadedSerializedFile& file = m_File;
    const core::string& engineVersion = m_EngineVersion;
    // Files that have type trees, hold no objects or are opened as default resources skip the
    // comparison.
    if (!file.GetObjects().empty() && !m_HasTypeTrees &&
        (file.GetOptions() & kSerializedFileDefaultResources) == 0)
    {
        // Text after the first newline replaces the version comparison: "abc", a newline and "2"
        // pass whatever abc is, while "3" after the newline fails.
        const char* newline = std::strchr(engineVersion.c_str(), '\n');
        const bool matches = newline != nullptr
                                 ? std::strcmp(newline + 1, "2") == 0
                                 : std::strcmp(engineVersion.c_str(), GetEngineVersionString()) == 0;
        if (!matches)
        {
            LogReport(
                kLogModeError, 0,
                "Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: %s.",
                file.GetPathName().c_str(), GetEngineVersionString(), engineVersion.c_str());
            return false;
        }
    }
    return true;
}

bool MetadataReader::ReadScriptTypes()
{
    const int32_t version = m_Version;
    MetadataCursor& in = m_In;
    if (version >= kSerializedFileScriptTypeIndices)
    {
        int32_t scriptCount;
        if (!in.Read(scriptCount) || !in.CheckCount(scriptCount, 8))
            return false;
        dynamic_array<ScriptTypeReference>& scripts = m_File.GetScriptTypes();
        if (!scripts.reserve(static_cast<size_t>(scriptCount)))
            return false;
        for (int32_t i = 0; i < scriptCount; ++i)
        {
            ScriptTypeReference reference;
            in.Read(reference.localSerializedFileIndex);
            if (version < kSerializedFileWideLocalIdentifiers)
            {
                int32_t narrow;
                in.Read(narrow);
                reference.localIdentifier = narrow;
            }
            else
            {
                in.Align();
                in.Read(reference.localIdentifier);
            }
            if (in.Failed())
                return false;
            scripts.push_back(reference);
        }
    }
    return true;
}

bool MetadataReader::ReadExternals()
{
    const int32_t version = m_Version;
    MetadataCursor& in = m_In;
    int32_t externalCount;
    if (!in.Read(externalCount) || !in.CheckCount(externalCount, 1))
        return false;
    dynamic_array<ExternalFileEntry>& externals = m_File.GetExternals();
    if (!externals.reserve(static_cast<size_t>(externalCount)))
        return false;
    for (int32_t i = 0; i < externalCount; ++i)
    {
        ExternalFileEntry entry;
        if (version >= kSerializedFileExternalTemporaryPaths)
            in.ReadString(nullptr);
        if (version >= kSerializedFileExternalGUIDs)
        {
            for (uint32_t& word : entry.guid.data)
                in.Read(word);
            in.Read(entry.type);
        }
        in.ReadString(&entry.pathName);
        if (in.Failed())
            return false;
        externals.push_back(entry);
    }
    // One more string follows the whole list. It is not kept but must be consumed, or the AtEnd
    // test in Read would refuse the file.
    if (version >= kSerializedFileExternalGUIDs)
        in.ReadString(nullptr);
    return true;
}
} // namespace

int32_t SerializedTypeEntry::GetClassID() const
{
    return type != nullptr ? type->persistentTypeID : -1;
}

// Works on metadata that is already in memory. After false the file may hold half-filled tables,
// so the caller must not use them.
bool ReadSerializedFileMetadata(LoadedSerializedFile& file, int32_t version, uint32_t dataOffset,
                                const uint8_t* metadata, uint32_t metadataSize, uint32_t dataEnd,
                                bool swapped)
{
    file.SetFormatVersion(version);
    MetadataReader reader(file, version, dataOffset, metadata, metadataSize, dataEnd, swapped);
    return reader.Read();
}

int32_t ReadSerializedFileHeader(LoadedSerializedFile& file)
{
    CacheReaderBase* cacher = file.GetCacher();
    const uint64_t start = file.GetStartOffset();
    const uint64_t streamEnd = file.GetStreamEnd();
    if (cacher == nullptr || streamEnd < start || streamEnd - start < kSerializedFileHeaderSize)
        return kSerializedFileOpenFailed;

    uint8_t header[kSerializedFileHeaderSize] = {};
    ReadCacherRange(*cacher, header, start, kSerializedFileHeaderSize);
    // The header numbers are big-endian in every file; the endianness byte concerns only what lies
    // outside the header.
    const uint32_t metadataSize = ReadBigEndian32(header);
    const uint32_t fileSize = ReadBigEndian32(header + 4);
    const uint32_t version = ReadBigEndian32(header + 8);
    uint32_t dataOffset = ReadBigEndian32(header + 12);
    uint8_t endianness = header[16];

    if (metadataSize == 0xFFFFFFFFu || version == 1)
        return kSerializedFileOpenFailed;
    if (version > static_cast<uint32_t>(kSerializedFileCurrentVersion))
        return kSerializedFileVersionTooNew;

    uint64_t metadataStart;
    uint32_t metadataLength;
    uint32_t dataEnd;
    if (version >= kSerializedFileMetadataFirst)
    {
        if (dataOffset > fileSize || start + fileSize > streamEnd || fileSize == 0 || fileSize == 0xFFFFFFFFu)
            return kSerializedFileOpenFailed;
        // The metadata must lie inside the file it describes.
        if (static_cast<uint64_t>(kSerializedFileHeaderSize) + metadataSize > fileSize)
            return kSerializedFileOpenFailed;
        metadataStart = start + kSerializedFileHeaderSize;
        metadataLength = metadataSize;
        dataEnd = fileSize;
    }
    else
    {
        if (metadataSize == 0 || fileSize < metadataSize || start + fileSize > streamEnd)
            return kSerializedFileOpenFailed;
        // The older layout puts the metadata last, led by its endianness byte. With a file size of
        // 1000 and a metadata size of 200, the byte is at 800, the metadata takes the 199 bytes
        // from 801 on, and the object data ends at 800.
        const uint64_t endiannessPosition = start + fileSize - metadataSize;
        // 0xFF is no valid value, so a byte that the read leaves unfilled fails the test below.
        endianness = 0xFF;
        ReadCacherRange(*cacher, &endianness, endiannessPosition, 1);
        metadataStart = endiannessPosition + 1;
        metadataLength = metadataSize - 1;
        // Object positions count from the start of the file in this layout, so the value from the
        // header is not used.
        dataOffset = 0;
        dataEnd = fileSize - metadataSize;
    }
    if (endianness > 1)
        return kSerializedFileOpenFailed;

    dynamic_array<uint8_t> metadata(kMemSerialization);
    // Allocates at least one byte, so the buffer is never empty; the length passed on to the
    // metadata reader still stays 0.
    if (!metadata.resize_uninitialized(metadataLength == 0 ? 1 : metadataLength, true))
        return kSerializedFileOpenFailed;
    std::memset(metadata.data(), 0, metadata.size());
    ReadCacherRange(*cacher, metadata.data(), metadataStart, metadataLength);
    file.SetSwapped(endianness == 1);
    if (!ReadSerializedFileMetadata(file, static_cast<int32_t>(version), dataOffset, metadata.data(),
                                    metadataLength, dataEnd, endianness == 1))
        return kSerializedFileOpenFailed;
    // Looks into the script and external tables, so it has to wait until the whole metadata is
    // read.
    RemapLegacyClassIDs(file);
    return kSerializedFileOpenSucceeded;
}

void RemapLegacyClassIDs(LoadedSerializedFile& file)
{
    dynamic_array<SerializedObjectEntry>& objects = file.GetObjects();
    const dynamic_array<ScriptTypeReference>& scripts = file.GetScriptTypes();
    const dynamic_array<ExternalFileEntry>& externals = file.GetExternals();
    for (SerializedObjectEntry& object : objects)
    {
        const SerializedTypeEntry& entry = file.GetTypes()[object.typeIndex];
        if (entry.type == nullptr)
            continue;
        const int32_t classID = entry.GetClassID();
        int32_t newClassID = classID;
        // Several old IDs may share a new one: 1011 and 1012 both become 319. When no case changes
        // the ID, the object keeps its type entry.
        switch (classID)
        {
        case 241:
            newClassID = 240;
            break;
        case 243:
            newClassID = 273;
            break;
        case 245:
            newClassID = 272;
            break;
        case 1011:
        case 1012:
            newClassID = 319;
            break;
        case 1046:
        case 1052:
        case 1053:
        case 1054:
            newClassID = 1055;
            break;
        case kMonoBehaviourClassID:
        {
            const int16_t script = entry.scriptTypeIndex;
            if (script < 0 || static_cast<size_t>(script) >= scripts.size())
                break;
            const ScriptTypeReference& reference = scripts[script];
            // File indices count from 1, with 0 for the file itself, so index 1 means
            // externals[0]. Indices outside the list leave the component as it is.
            const int32_t k = reference.localSerializedFileIndex;
            if (k < 1 || static_cast<size_t>(k) > externals.size() ||
                reference.localIdentifier != kLegacyTerrainScriptLocalIdentifier)
                break;
            const ExternalFileEntry& external = externals[k - 1];
            const GUID defaultResources = {{0, 0, 14, 0}};
            if (StrICmp(external.pathName.c_str(), "library/plimo default resources") == 0 ||
                external.guid == defaultResources)
                newClassID = kTerrainClassID;
            break;
        }
        default:
            if (classID < -1)
                newClassID = -1;
            break;
        }
        if (newClassID == classID)
            continue;
        // Copied first, because entry refers into the type table, which FindOrAddTypeEntry may
        // enlarge. The script index passed is -1, so a component turned into kTerrainClassID no
        // longer points at its script.
        const uint8_t stripped = entry.stripped;
        object.typeIndex = static_cast<uint32_t>(file.FindOrAddTypeEntry(
            TypeForClassID(newClassID), stripped, -1, static_cast<int>(object.typeIndex)));
    }
}
