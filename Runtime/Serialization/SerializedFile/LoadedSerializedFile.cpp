/*
 * Opens a serialized file, finds objects in its tables and fills live objects from their stored
 * bytes. Both open calls store a cacher and end in FinishOpen, which has the header reader fill
 * the type and object tables. ReadObject then looks up the entry, compares the stored layout of
 * its type with the running one, and picks a transfer that follows the stored tree, swaps bytes or
 * reads them directly. The free functions at the end use the same transfers to build type trees
 * and to copy one object's state onto another through memory.
 */
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileScriptingHooks.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/CacheIO/FileCacherRead.h"

#include <algorithm>

namespace
{
// One set of hooks serves the whole process. The members used here are tested for null before the
// call, so reading works without scripting installed.
SerializedFileScriptingHooks g_ScriptingHooks;

constexpr uint32_t kTypeTreeForComparisonFlag = 0x2000;
constexpr uint32_t kAllHideFlags = 0x3F;

bool IsScriptComponent(const TypeRecord* type)
{
    return type != nullptr && type->persistentTypeID == kMonoBehaviourClassID;
}
} // namespace

void SetSerializedFileScriptingHooks(const SerializedFileScriptingHooks& hooks)
{
    g_ScriptingHooks = hooks;
}

const SerializedFileScriptingHooks& GetSerializedFileScriptingHooks()
{
    return g_ScriptingHooks;
}

// The count starts at 1, which is the creator's own reference; it is given back through Release,
// as the destructor is private.
LoadedSerializedFile::LoadedSerializedFile(MemLabelIdentifier label)
    : m_Label(label), m_RefCount(1), m_Types(label), m_Objects(label), m_ScriptTypes(label),
      m_Externals(label)
{
}

LoadedSerializedFile::~LoadedSerializedFile()
{
    // m_FileCacher points to the same object as m_Cacher when the file was opened from a path, so
    // only m_Cacher is deleted.
    if (m_Cacher != nullptr)
        PLIMO_DELETE(m_Cacher, m_Label);
    for (ResourceImage*& image : m_ResourceImages)
    {
        PLIMO_DELETE(image, kMemFile);
        image = nullptr;
    }
    // Each entry's tree is deleted separately, so two entries must not share one tree pointer.
    for (SerializedTypeEntry& entry : m_Types)
        PLIMO_DELETE(entry.storedTree, m_Label);
}

void LoadedSerializedFile::Release()
{
    // fetch_sub returns the count before the decrement: with two holders the first sees 2 and
    // leaves, the second sees 1 and destroys the file. The release order here and the acquire
    // fence below make the other holders' earlier writes visible to the destroying thread.
    if (m_RefCount.fetch_sub(1, std::memory_order_release) != 1)
        return;
    std::atomic_thread_fence(std::memory_order_acquire);
    // Copied out because the member no longer exists once the destructor has run, and the memory
    // still has to be freed under this label.
    const MemLabelIdentifier label = m_Label;
    this->~LoadedSerializedFile();
    FreeWithLabel(this, label);
}

core::string LoadedSerializedFile::GetPathName() const
{
    return m_Cacher != nullptr ? m_Cacher->GetPathName() : core::string();
}

uint64_t LoadedSerializedFile::GetCacherFailureCount() const
{
    // A file opened over a caller's cacher has no m_FileCacher, so the count stays 0 and the
    // before-and-after comparisons find no failure there.
    return m_FileCacher != nullptr ? m_FileCacher->GetReadFailureCount() : 0;
}

SerializedFileOpenResult LoadedSerializedFile::OpenForReading(const core::string& path,
                                                              ResourceImage* images[kResourceImageCount],
                                                              uint64_t cacheBlockSize, int cacherOption,
                                                              uint32_t options, uint32_t start, int64_t end)
{
    m_StartOffset = start;
    m_FileCacher = PLIMO_NEW(FileCacherRead, m_Label)(m_Label, path, cacheBlockSize, cacherOption != 0);
    m_Cacher = m_FileCacher;
    const uint64_t size = m_Cacher->GetFileLength();
    // Positions in the file are kept in 32 bits, so 4294967295 bytes is the largest size accepted
    // and 4294967296 is refused.
    if (size >= 0x100000000ull)
    {
        const core::string message =
            Format("Serialized file size of %s (%llu bytes) exceeds maximum. File name: %s.  Serialized "
                   "files over %s "
                   "(%llu bytes) cannot be loaded by the player.  Some likely ways to reduce this are "
                   "utilizing asset "
                   "bundles, re-balancing asset locations, or limiting their serialized size e.g. limiting "
                   "the maximum "
                   "texture sizes.",
                   FormatBytes(static_cast<int64_t>(size)).c_str(), static_cast<unsigned long long>(size),
                   m_Cacher->GetPathName().c_str(), FormatBytes(4294967295LL).c_str(), 4294967295ULL);
        LogReport(kLogModeError, 0, "%s", message.c_str());
        // The images are taken over even on refusal, so that the destructor frees them.
        for (int i = 0; i < kResourceImageCount; ++i)
            m_ResourceImages[i] = images != nullptr ? images[i] : nullptr;
        return kSerializedFileTooLarge;
    }
    return FinishOpen(images, options, start, end);
}

SerializedFileOpenResult LoadedSerializedFile::OpenWithCacher(CacheReaderBase* cacher,
                                                              ResourceImage* images[kResourceImageCount],
                                                              uint32_t options, uint32_t start, int64_t end)
{
    m_StartOffset = start;
    // Stored before the checks, so a cacher that is refused for its size is still owned and
    // deleted by this file.
    m_Cacher = cacher;
    if (cacher == nullptr || cacher->GetFileLength() >= 0x100000000ull)
    {
        for (int i = 0; i < kResourceImageCount; ++i)
            m_ResourceImages[i] = images != nullptr ? images[i] : nullptr;
        return cacher == nullptr ? kSerializedFileOpenFailed : kSerializedFileTooLarge;
    }
    return FinishOpen(images, options, start, end);
}

SerializedFileOpenResult LoadedSerializedFile::FinishOpen(ResourceImage* images[kResourceImageCount],
                                                          uint32_t options, uint32_t start, int64_t end)
{
    const uint64_t size = m_Cacher->GetFileLength();
    // Reads never go past what the stream really holds.
    const uint64_t streamEnd = end < 0 ? size : std::min<uint64_t>(static_cast<uint64_t>(end), size);
    m_StartOffset = start;
    // The cast loses nothing because both open calls have refused sizes of 4 GiB and more. For a
    // 1000-byte stream, end -1 gives 1000, end 400 gives 400 and end 5000 is cut to 1000.
    m_StreamEnd = static_cast<uint32_t>(streamEnd);
    for (int i = 0; i < kResourceImageCount; ++i)
        m_ResourceImages[i] = images != nullptr ? images[i] : nullptr;
    // The options are kept because ReadObject builds its transfer flags from them.
    m_Options = options | kSerializedFileLoadedByManager;
    m_Swapped = (m_Options & kSerializedFileSwapped) != 0 ? 1 : 0;
    // The failure count only grows in meaning by comparison: a change across the header read turns
    // a seeming success into a failed open.
    const uint64_t failuresBefore = GetCacherFailureCount();
    const int32_t result = ReadSerializedFileHeader(*this);
    // Header and metadata read from a short read would be stale bytes.
    if (result == kSerializedFileOpenSucceeded && GetCacherFailureCount() != failuresBefore)
        return kSerializedFileOpenFailed;
    return static_cast<SerializedFileOpenResult>(result);
}

const SerializedObjectEntry* LoadedSerializedFile::FindObject(int64_t localIdentifier) const
{
    // Needs m_Objects sorted by ascending localIdentifier. With 2, 5 and 9 stored, a search for 5
    // lands on its entry, 6 lands on 9 and fails the equality test, and 10 lands on the end. The
    // result points into the table, so it must not be kept while entries are added.
    const SerializedObjectEntry* found = std::lower_bound(m_Objects.begin(), m_Objects.end(), localIdentifier,
                                                          [](const SerializedObjectEntry& entry, int64_t id)
                                                          { return entry.localIdentifier < id; });
    return found != m_Objects.end() && found->localIdentifier == localIdentifier ? found : nullptr;
}

const TypeRecord* LoadedSerializedFile::GetClassOfObject(int64_t localIdentifier) const
{
    const SerializedObjectEntry* entry = FindObject(localIdentifier);
    return entry != nullptr ? m_Types[entry->typeIndex].type : nullptr;
}

int LoadedSerializedFile::FindOrAddTypeEntry(const TypeRecord* type, uint8_t stripped,
                                             int16_t scriptTypeIndex, int templateIndex)
{
    // A null type counts as class -1, the same value a type entry without a class is expected to
    // carry.
    const int32_t classID = type != nullptr ? type->persistentTypeID : -1;
    // A negative templateIndex means there is no template. If the template is of another class,
    // the search for an existing entry is skipped and a new one is added, because an entry found
    // by class alone may not have the template's stored layout.
    const bool templateMatches = templateIndex < 0 || m_Types[templateIndex].GetClassID() == classID;
    if (templateMatches)
    {
        for (size_t i = 0; i < m_Types.size(); ++i)
        {
            const SerializedTypeEntry& entry = m_Types[i];
            if (entry.GetClassID() == classID && entry.stripped == stripped &&
                entry.scriptTypeIndex == scriptTypeIndex)
                return static_cast<int>(i);
        }
    }
    SerializedTypeEntry added;
    added.type = type;
    added.stripped = stripped;
    added.scriptTypeIndex = scriptTypeIndex;
    // The new entry takes over the template's tree and hash, even when its class differs. The tree
    // is copied into an object of its own because the destructor deletes one per entry.
    if (templateIndex >= 0 && m_Types[templateIndex].typeHash.IsValid())
    {
        const SerializedTypeEntry& source = m_Types[templateIndex];
        if (source.storedTree != nullptr)
            added.storedTree = PLIMO_NEW(TypeTree, m_Label)(*source.storedTree);
        added.typeHash = source.typeHash;
    }
    // Adding may move the table, so references into m_Types taken before this call must not be
    // used after it. The source entry above is finished with by now.
    m_Types.push_back(added);
    return static_cast<int>(m_Types.size() - 1);
}

bool LoadedSerializedFile::ReadObject(int64_t localIdentifier, int loadMode, bool persistent,
                                      const TypeTree** storedTree, bool* found, Object& object)
{
    *found = false;
    if (storedTree != nullptr)
        *storedTree = nullptr;
    // A missing object returns before the object passed in is touched, with found false and the
    // stored tree null.
    const SerializedObjectEntry* entry = FindObject(localIdentifier);
    if (entry == nullptr)
        return false;

    SerializedTypeEntry& type = m_Types[entry->typeIndex];
    // The comparison runs for the first object read of a type entry, and its result is kept there
    // for later objects. Entries marked not comparable stay at kTypeNotCompared, so a stored tree,
    // if present, is followed when reading them.
    if (m_HasTypeTrees && type.comparable && type.conversionState == kTypeNotCompared)
    {
        TypeTree running(kMemTypeTree);
        GenerateTypeTreeForObject(object, running, m_Options + kTypeTreeForComparisonFlag);
        type.conversionState =
            type.storedTree != nullptr && CompareTypeTrees(running.Root(), type.storedTree->Root())
                ? kTypeEqualsRunningLayout
                : kTypeDiffersFromRunningLayout;
    }

    // Flags are added rather than ORed, so a flag must not already be set in m_Options: 0x2000 +
    // 0x2000 would give 0x4000, a different bit.
    uint32_t flags = m_Options + (m_Swapped ? (kSwapEndianess | kReadWriteFromSerializedFile)
                                            : uint32_t(kReadWriteFromSerializedFile));
    if (loadMode == 1)
        flags += kReadInLoadModeOne;
    object.SetIsPersistent(persistent);
    const uint64_t start = entry->byteStart;
    const uint32_t size = entry->byteSize;
    const uint64_t failuresBefore = GetCacherFailureCount();
    bool complete;

    // A stored tree is followed unless it is known to equal the running layout. Without a tree,
    // the bytes are taken to be in the running layout and go through one of the two block
    // transfers.
    if (type.storedTree != nullptr && type.conversionState != kTypeEqualsRunningLayout)
    {
        TypeTreeReadTransfer transfer;
        transfer.Init(type.storedTree->Root(), *m_Cacher, start, size, flags, object.GetMemoryLabel());
        // Fields that the stored layout lacks are not filled by the transfer, so they must hold
        // their defaults first.
        object.ResetDefaults();
        TransferObjectData(object, transfer);
        const bool error = transfer.HasError();
        const uint64_t read = transfer.EndReading() - start;
        // Reading by tree may end early but not run past the object: with 40 bytes stored, 36 read
        // is accepted here, while the block transfers below demand exactly 40.
        complete = !error && read <= size;
        if (!complete)
            ReportSizeMismatch(object, type, size, read);
    }
    else if (m_Swapped)
    {
        // Reached when the layouts match or no tree exists but the byte order differs, so only the
        // values are swapped and the field order is the running code's.
        BlockReadTransferSwapped transfer(flags, object.GetMemoryLabel());
        transfer.SetCacheReader(*m_Cacher, start, size);
        TransferObjectData(object, transfer);
        const bool error = transfer.HasError();
        const uint64_t read = transfer.EndReading() - start;
        complete = !error && read == size;
        if (!complete)
            ReportSizeMismatch(object, type, size, read);
    }
    else
    {
        // Same layout and same byte order, so the data is read without conversion. As in the
        // swapped case, any difference in length means the layouts do not agree.
        BlockReadTransferNative transfer(flags, object.GetMemoryLabel());
        transfer.SetCacheReader(*m_Cacher, start, size);
        TransferObjectData(object, transfer);
        const bool error = transfer.HasError();
        const uint64_t read = transfer.EndReading() - start;
        complete = !error && read == size;
        if (!complete)
            ReportSizeMismatch(object, type, size, read);
    }
    // Bytes that the disk did not deliver were zeros, not the object's data.
    if (GetCacherFailureCount() != failuresBefore)
        complete = false;

    *found = true;
    // The tree still belongs to the file, so the caller must hold a reference to the file while
    // using it. It is handed out even when the read was incomplete.
    if (storedTree != nullptr)
        *storedTree = type.storedTree;
    if ((m_Options & kSerializedFileDefaultResources) != 0)
        object.SetHideFlags(kAllHideFlags);
    return complete;
}

void LoadedSerializedFile::ReportSizeMismatch(Object& object, const SerializedTypeEntry& type,
                                              uint32_t expected, uint64_t read)
{
    const int readBytes = static_cast<int>(read);
    const int expectedBytes = static_cast<int>(expected);
    core::string message;
    // Both the file's type and the live object's type are tested, since the file's type may be
    // null for an unknown script while the object still is a script component.
    if (IsScriptComponent(type.type) || IsScriptComponent(object.GetTypeRecord()))
    {
        core::string scriptName;
        core::string guess("script unknown or not yet loaded");
        // The default text stays unless the hook is installed and also returns true.
        if (g_ScriptingHooks.getScriptClassName != nullptr &&
            g_ScriptingHooks.getScriptClassName(object, &scriptName))
            guess = Format("probably %s?", scriptName.c_str());
        message = Format(
            "A script behaviour (%s) has a different serialization layout when loading. (Read %d bytes "
            "but expected %d bytes)\nDid you #ifdef PLIMO_EDITOR a section of your serialized "
            "properties in any of your scripts?",
            guess.c_str(), readBytes, expectedBytes);
    }
    else if (type.type == nullptr)
        message =
            Format("Mismatched serialization in an unknown class. (Read %d bytes but expected %d bytes)",
                   readBytes, expectedBytes);
    else if (type.type->factory != nullptr)
        message = Format(
            "Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
            type.type->className, readBytes, expectedBytes);
    else
        message = Format("Mismatched serialization in the unknown class with type id '%d'. (Read %d bytes "
                         "but expected %d bytes)",
                         type.type->persistentTypeID, readBytes, expectedBytes);
    LogReport(kLogModeError, object.GetInstanceID(), "%s", message.c_str());
}

void GenerateTypeTreeForObject(Object& object, TypeTree& tree, uint32_t flags)
{
    tree.Reset();
    const TypeRecord* type = object.GetTypeRecord();
    // A size that is zero or negative is passed as 0, so the cast cannot turn it into a huge
    // range.
    const size_t size = type->size > 0 ? static_cast<size_t>(type->size) : 0;
    TypeTreeBuildTransfer transfer(tree, flags, &object, size);
    const void* managedStart = nullptr;
    size_t managedSize = 0;
    // A script component keeps its fields in a managed instance outside the native object, so that
    // memory is given as a second range. If the hook is absent or returns false, only the object's
    // own range is used.
    if (object.HasPerInstanceLayout() && g_ScriptingHooks.getManagedInstanceRange != nullptr &&
        g_ScriptingHooks.getManagedInstanceRange(object, &managedStart, &managedSize))
        transfer.SetSecondRange(managedStart, managedSize);
    TransferObjectData(object, transfer);
}

void CopySerializedData(Object& source, Object& destination)
{
    if (source.GetTypeRecord() != destination.GetTypeRecord())
    {
        LogReport(kLogModeError, 0, "Source and Destination Types do not match");
        return;
    }
    // Equal type records are not enough for objects whose layout varies per instance, such as two
    // components with different scripts. Their trees are compared before any bytes move, so a
    // mismatch leaves the destination's data unchanged.
    if (source.HasPerInstanceLayout())
    {
        TypeTree sourceTree(kMemTypeTree);
        TypeTree destinationTree(kMemTypeTree);
        GenerateTypeTreeForObject(source, sourceTree, kInMemoryObjectCopy);
        GenerateTypeTreeForObject(destination, destinationTree, kInMemoryObjectCopy);
        if (!CompareTypeTrees(sourceTree.Root(), destinationTree.Root()))
        {
            LogReport(kLogModeError, 0, "Source and Destination Types do not match");
            return;
        }
    }

    // The copy goes through a temporary buffer. Writer and reader use the same flags and the
    // native byte order, so both sides agree on the layout of the bytes.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter writer(bytes);
        BlockWriteTransfer transfer(kInMemoryObjectCopy);
        transfer.SetCacheWriter(writer);
        TransferObjectData(source, transfer);
        // The position is taken before CompleteWriting, and the buffer's size is compared with it
        // only after completion has succeeded.
        const uint64_t position = transfer.GetCacheWriter().GetPosition();
        if (!transfer.CompleteWriting() || position != bytes.size())
            LogReport(kLogModeError, 0, "Error while writing serialized data.");
    }
    {
        MemoryCacheReader reader(bytes);
        BlockReadTransferNative transfer(kInMemoryObjectCopy, destination.GetMemoryLabel());
        transfer.SetCacheReader(reader, 0, bytes.size());
        TransferObjectData(destination, transfer);
        const bool error = transfer.HasError();
        if (error || transfer.EndReading() > bytes.size())
            LogReport(kLogModeError, 0, "Error while reading serialized data.");
    }
    // These run once the new data is in place, with the consistency check first so that PostLoad
    // works on checked values.
    destination.CheckConsistency();
    destination.PostLoad(kPostLoadDefault);
}
