/*
 * Turns references stored in serialized files into instance IDs and back, and opens the files they
 * lead to. A path becomes a global index, which addresses a slot and two maps between that file's
 * own external numbers and global indexes. OpenFileSlot opens a file on first need and
 * RegisterFileExternals then fills its maps, which ResolveFileReference needs for references to
 * other files. Unloading closes the file and clears the maps but leaves global indexes and
 * instance IDs in place. Slots, maps and IDs are used under the manager mutex, taken here or by
 * the caller.
 */
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"

#include "Platform/Sandbox/Sandbox.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/FileSystem/FileUtilities.h"
#include "Runtime/FileSystem/LocalFileSystem.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Objects/ObjectPersistence.h"
#include "Runtime/SceneGraph/Objects/ObjectReferenceRemap.h"
#include "Runtime/Serialization/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileFormat.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
PersistentManager* g_PersistentManager = nullptr;

bool IsDefaultResourcesName(const core::string& name)
{
    return StrICmp(name.c_str(), "library/plimo default resources") == 0 ||
           StrICmp(name.c_str(), "library/plimo editor resources") == 0;
}

// "." and ".." taken out, repeated slashes folded; symbolic links followed when the path exists.
core::string CanonicalPath(const core::string& path)
{
    // Works on the text first: "/data/./a//../b" collects data and a, then ".." takes a back out,
    // leaving "/data/b". A ".." with nothing before it is dropped, as at the root.
    dynamic_array<core::string> parts(kMemTempAlloc);
    size_t begin = 0;
    while (begin <= path.size())
    {
        size_t end = path.find('/', begin);
        if (end == core::string::npos)
            end = path.size();
        const core::string part = path.substr(begin, end - begin);
        if (part == "..")
        {
            if (!parts.empty())
                parts.pop_back();
        }
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        begin = end + 1;
    }
    core::string result;
    for (const core::string& part : parts)
    {
        result += "/";
        result += part;
    }
    if (result.empty())
        result = "/";
    char resolved[PATH_MAX];
    if (realpath(result.c_str(), resolved) != nullptr)
        return core::string(resolved);
    return result;
}

bool IsInsideFolder(const core::string& path, const core::string& folder)
{
    if (folder.empty() || path.size() < folder.size() ||
        std::memcmp(path.c_str(), folder.c_str(), folder.size()) != 0)
        return false;
    // A matching prefix must end at a separator: folder /data holds /data/x but not /database,
    // where the next character is b. The folder itself counts as inside.
    return path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/';
}

// What the object model and the transfer layer reach of the manager while it exists.
class ManagerPersistence final : public ObjectPersistence
{
public:
    void ForgetObject(int32_t instanceID, ReleaseMode mode) override
    {
        GetPersistentManager().ReleasePersistentObject(instanceID, mode);
    }
    Object* LoadPersistentObject(int32_t instanceID) override
    {
        // Objects made at run time have negative IDs and no file behind them, so these and 0 never
        // reach the loader.
        return instanceID > 0 ? GetPersistentManager().LoadObjectOnDemand(instanceID) : nullptr;
    }
    Object* LoadObjectThreadSafe(int32_t instanceID) override
    {
        return GetPersistentManager().FindFinishedPendingObject(instanceID);
    }
    Object* ProduceReferencedObject(int32_t instanceID) override
    {
        return GetPersistentManager().ProduceWithoutReading(instanceID);
    }
    bool IsObjectAvailable(int32_t instanceID) override
    {
        return GetPersistentManager().IsObjectAvailable(instanceID);
    }
    int32_t LocalFileAndPathIDToInstanceID(int32_t fileID, int64_t pathID) const override
    {
        return GetPersistentManager().ResolveFileReference(fileID, pathID);
    }
    LocalFileAndPathID InstanceIDToLocalFileAndPathID(int32_t instanceID) const override
    {
        return GetPersistentManager().MakeFileReference(instanceID);
    }
    // Dependency collection follows references into objects, loading them when needed.
    bool RemapObjectReferences(int32_t instanceID, ReferenceRemapTransfer& transfer) const override
    {
        return ::RemapObjectReferences(instanceID, transfer);
    }
};

ManagerPersistence s_ManagerPersistence;
} // namespace

// Binary search over pairs sorted by key. With keys 0 and 2 stored, a search for 1 lands on the
// pair of key 2, and the key comparison turns that into -1.
int32_t FileIndexMap::Find(int32_t key) const
{
    const auto found =
        std::lower_bound(m_Pairs.begin(), m_Pairs.end(), key,
                         [](const std::pair<int32_t, int32_t>& p, int32_t k) { return p.first < k; });
    return found != m_Pairs.end() && found->first == key ? found->second : -1;
}

void FileIndexMap::Set(int32_t key, int32_t value)
{
    // Inserting at the lower bound keeps the array sorted, which Find depends on; an existing key
    // has its value replaced, so keys stay unique.
    auto found =
        std::lower_bound(m_Pairs.begin(), m_Pairs.end(), key,
                         [](const std::pair<int32_t, int32_t>& p, int32_t k) { return p.first < k; });
    if (found != m_Pairs.end() && found->first == key)
        found->second = value;
    else
        m_Pairs.insert(found, std::make_pair(key, value));
}

PersistentManager::PersistentManager(MemLabelIdentifier label)
    : m_Label(label), m_Slots(label), m_LocalToGlobal(label), m_GlobalToLocal(label), m_PathRemaps(label),
      m_TrustedFolders(label)
{
}

// The derived part is already gone when this runs, so nothing here may call the virtual path
// methods. The manager mutex is taken before the pending-objects mutex, and the instance ID map is
// locked last.
PersistentManager::~PersistentManager()
{
    Mutex::AutoLock lock(m_ManagerMutex);
    for (SerializedFileSlot& slot : m_Slots)
        CloseFileSlot(slot, true);
    // Objects never handed over belong to nobody else.
    Mutex::AutoLock pending(m_PendingObjectsMutex);
    Object::LockInstanceIDMap();
    for (auto& entry : m_PendingObjects)
        Object::DestroyAndFreeNoLock(entry.second.object);
    Object::UnlockInstanceIDMap();
    m_PendingObjects.clear();
}

// Keeps the three arrays equally long, so one global index is valid in all of them. Growing them
// can move their elements: a slot reference taken before must not be used after.
void PersistentManager::AddSlot()
{
    m_Slots.push_back(SerializedFileSlot());
    m_LocalToGlobal.emplace_back();
    m_GlobalToLocal.emplace_back();
}

// Lifts the folder limit from a path first met inside another file. RegisterFileExternals flags
// only paths it adds itself, so naming the path again in a file does not bring the limit back.
void PersistentManager::MarkRequestedByEngine(int32_t index)
{
    if (index >= 0 && static_cast<size_t>(index) < m_Slots.size())
        m_Slots[index].namedByFile = 0;
}

int32_t PersistentManager::FindOrAddEnginePath(const core::string& path)
{
    const int32_t index = FindOrAddPath(path, true);
    MarkRequestedByEngine(index);
    return index;
}

int32_t PersistentManager::InstanceIDForPathAndLocalID(const core::string& path, int64_t localIdentifier)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    const int32_t index = FindOrAddEnginePath(path);
    FileObjectKey key;
    key.fileIndex = index;
    key.localIdentifier = localIdentifier;
    return m_InstanceIDs.FindOrAllocate(key);
}

int32_t PersistentManager::ResolveFileReference(int32_t fileID, int64_t pathID)
{
    return ResolveFileReferenceInFile(m_ActiveReadingFile, fileID, pathID);
}

int32_t PersistentManager::ResolveFileReferenceInFile(int32_t fileIndex, int32_t fileID, int64_t pathID)
{
    if (pathID == 0 || fileIndex < 0 || static_cast<size_t>(fileIndex) >= m_Slots.size())
        return 0;
    FileObjectKey key;
    key.localIdentifier = pathID;
    if (fileID == 0)
        key.fileIndex = fileIndex;
    else
    {
        // A non-zero fileID counts this file's externals from 1. If file 3 lists global file 7
        // second, fileID 2 gives 7 and the key becomes (7, pathID). A number missing from the map,
        // as for a file not opened yet, yields 0.
        key.fileIndex = m_LocalToGlobal[fileIndex].Find(fileID);
        if (key.fileIndex < 0)
            return 0;
    }
    return m_InstanceIDs.FindOrAllocate(key);
}

LocalFileAndPathID PersistentManager::MakeFileReference(int32_t instanceID)
{
    LocalFileAndPathID result{0, 0};
    FileObjectKey key;
    if (instanceID == 0 || !m_InstanceIDs.Lookup(instanceID, &key))
        return result;
    const int32_t writing = m_ActiveWritingFile;
    if (writing < 0 || static_cast<size_t>(writing) >= m_Slots.size())
        return result;
    int32_t local = m_GlobalToLocal[writing].Find(key.fileIndex);
    if (local < 0)
    {
        LoadedSerializedFile* file = m_Slots[writing].file;
        if (file != nullptr)
        {
            // First reference to that file: it joins the external list and its number is the new
            // length. With two externals listed it gets 3, matching the count from 1 in
            // RegisterFileExternals.
            file->GetExternals().push_back(FileReferenceForIndex(key.fileIndex));
            local = static_cast<int32_t>(file->GetExternals().size());
        }
        else
            local = static_cast<int32_t>(m_LocalToGlobal[writing].Size()) + 1;
        m_GlobalToLocal[writing].Set(key.fileIndex, local);
        m_LocalToGlobal[writing].Set(local, key.fileIndex);
    }
    result.fileID = local;
    result.pathID = key.localIdentifier;
    return result;
}

// Cuts the tie between an instance ID and its place in a file. With kReleaseDestroyed the
// identifier is also noted on the slot, so that the file no longer offers the object. An object in
// memory that is not persistent is left alone, while an ID with no object in memory is still
// released.
void PersistentManager::ReleasePersistentObject(int32_t instanceID, ReleaseMode mode)
{
    // The map is read under its own lock: other threads enter loaded objects into it.
    Object::LockInstanceIDMap();
    Object* object = Object::FindInstanceIDInMap(instanceID);
    const bool persistent = object != nullptr && object->IsPersistent();
    // Released before the manager mutex is taken, so this method never holds the two locks at
    // once.
    Object::UnlockInstanceIDMap();
    if (object != nullptr && !persistent)
        return;

    {
        Mutex::AutoLock lock(m_ManagerMutex);
        FileObjectKey key;
        if (mode == kReleaseDestroyed && m_InstanceIDs.Lookup(instanceID, &key) && key.fileIndex >= 0 &&
            static_cast<size_t>(key.fileIndex) < m_Slots.size())
        {
            // Opened even if not in use, because the destroyed list is kept only for a file that
            // opens; a non-empty list then makes UnloadUnusedFiles keep the file.
            SerializedFileSlot& slot = OpenFileSlot(key.fileIndex);
            if (slot.file != nullptr)
            {
                if (slot.destroyedObjects == nullptr)
                    slot.destroyedObjects =
                        PLIMO_NEW(dynamic_array<int64_t>, kMemSerialization)(kMemSerialization);
                slot.destroyedObjects->push_back(key.localIdentifier);
            }
        }
        m_InstanceIDs.Forget(instanceID);
    }
    if (object != nullptr)
        object->SetIsPersistent(false);
}

const TypeRecord* PersistentManager::ClassOfPersistentObject(int32_t instanceID)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    FileObjectKey key;
    if (!m_InstanceIDs.Lookup(instanceID, &key) || key.fileIndex < 0 ||
        static_cast<size_t>(key.fileIndex) >= m_Slots.size())
        return nullptr;
    SerializedFileSlot& slot = OpenFileSlot(key.fileIndex);
    return slot.file != nullptr ? slot.file->GetClassOfObject(key.localIdentifier) : nullptr;
}

void PersistentManager::ClassesOfPersistentObjects(const dynamic_array<int32_t>& instanceIDs,
                                                   dynamic_array<const TypeRecord*>& classes,
                                                   dynamic_array<FileObjectKey>& keys)
{
    // ClassOfPersistentObject locks the same mutex again, so this relies on one thread being able
    // to take it twice. Holding it across the loop keeps classes and keys in agreement.
    Mutex::AutoLock lock(m_ManagerMutex);
    classes.resize_initialized(instanceIDs.size(), nullptr);
    keys.resize_initialized(instanceIDs.size(), FileObjectKey());
    for (size_t i = 0; i < instanceIDs.size(); ++i)
    {
        classes[i] = ClassOfPersistentObject(instanceIDs[i]);
        m_InstanceIDs.Lookup(instanceIDs[i], &keys[i]);
    }
}

bool PersistentManager::IsDestroyed(const SerializedFileSlot& slot, int64_t localIdentifier) const
{
    if (slot.destroyedObjects == nullptr)
        return false;
    return std::find(slot.destroyedObjects->begin(), slot.destroyedObjects->end(), localIdentifier) !=
           slot.destroyedObjects->end();
}

LoadedSerializedFile* PersistentManager::FileHoldingObject(const FileObjectKey& key)
{
    if (key.fileIndex < 0 || static_cast<size_t>(key.fileIndex) >= m_Slots.size())
        return nullptr;
    SerializedFileSlot& slot = OpenFileSlot(key.fileIndex);
    if (slot.file == nullptr || slot.file->FindObject(key.localIdentifier) == nullptr ||
        IsDestroyed(slot, key.localIdentifier))
        return nullptr;
    return slot.file;
}

bool PersistentManager::IsObjectAvailable(int32_t instanceID)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    FileObjectKey key;
    if (!m_InstanceIDs.Lookup(instanceID, &key))
        return false;
    LoadedSerializedFile* file = FileHoldingObject(key);
    if (file == nullptr)
        return false;
    const TypeRecord* type = file->GetClassOfObject(key.localIdentifier);
    return type != nullptr && type->IsRegistered() && !type->isAbstract;
}

void PersistentManager::SetPathRemap(const core::string& name, const core::string& replacement)
{
    // The array is ordered by StrICmp and ResolveFilePath searches with the same comparison;
    // changing only one of them would make the binary search miss entries.
    const auto position =
        std::lower_bound(m_PathRemaps.begin(), m_PathRemaps.end(), name,
                         [](const std::pair<core::string, core::string>& p, const core::string& n)
                         { return StrICmp(p.first.c_str(), n.c_str()) < 0; });
    const bool present =
        position != m_PathRemaps.end() && StrICmp(position->first.c_str(), name.c_str()) == 0;
    if (replacement.empty())
    {
        if (present)
            m_PathRemaps.erase(position);
        return;
    }
    if (!present)
        m_PathRemaps.insert(position, std::make_pair(name, replacement));
}

core::string PersistentManager::ResolveFilePath(const core::string& name) const
{
    const auto position =
        std::lower_bound(m_PathRemaps.begin(), m_PathRemaps.end(), name,
                         [](const std::pair<core::string, core::string>& p, const core::string& n)
                         { return StrICmp(p.first.c_str(), n.c_str()) < 0; });
    if (position != m_PathRemaps.end() && StrICmp(position->first.c_str(), name.c_str()) == 0)
        return position->second;
    return PathToAbsolutePath(name);
}

void PersistentManager::SetTrustedFolders(const dynamic_array<core::string>& folders)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    m_TrustedFolders.clear();
    for (const core::string& folder : folders)
        m_TrustedFolders.push_back(folder);
}

bool PersistentManager::IsInsideTrustedFolders(const core::string& absolutePath) const
{
    dynamic_array<core::string> folders(kMemTempAlloc);
    if (!m_TrustedFolders.empty())
    {
        for (const core::string& folder : m_TrustedFolders)
            folders.push_back(PathToAbsolutePath(folder));
    }
    else
    {
        FileSystem* fileSystem = GetFileSystem();
        LocalFileSystemHandler* local = fileSystem != nullptr ? fileSystem->GetLocalHandler() : nullptr;
        if (local != nullptr)
        {
            folders.push_back(local->GetDataFolder());
            folders.push_back(local->GetCachesFolder());
        }
        if (GetBundlePath() != nullptr)
            folders.push_back(core::string(GetBundlePath()));
    }
    // A remap may name a path relative to the current directory ("Resources/plimo_builtin_extra").
    const core::string path = CanonicalPath(PathToAbsolutePath(absolutePath));
    // Both sides are compared in canonical form, with links followed where the path exists. Empty
    // entries have to be skipped: CanonicalPath turns an empty string into "/", and every absolute
    // path lies inside that.
    for (const core::string& folder : folders)
        if (!folder.empty() && IsInsideFolder(path, CanonicalPath(folder)))
            return true;
    return false;
}

// Opens the slot's file on first need; a null file in the returned slot means it could not be
// opened, and the next call tries again. The slot is indexed afresh each time instead of through a
// kept reference, because registering externals can grow m_Slots.
SerializedFileSlot& PersistentManager::OpenFileSlot(int32_t index)
{
    if (m_Slots[index].file != nullptr)
        return m_Slots[index];
    const core::string name = PathForIndex(index);
    if (name.empty())
        return m_Slots[index];
    const core::string absolute = ResolveFilePath(name);
    if (!FileExists(absolute))
        return m_Slots[index];
    // Only files first named by another file are held to the folders. The resolved path is
    // checked, so a remap is judged by where it leads.
    if (m_Slots[index].namedByFile && !IsInsideTrustedFolders(absolute))
    {
        if (!m_Slots[index].refusalReported)
        {
            m_Slots[index].refusalReported = 1;
            const core::string message = Format(
                "Refusing to open '%s': files named by other serialized files must lie in the data, bundle "
                "or cache folders.",
                absolute.c_str());
            LogReport(kLogModeError, 0, "%s", message.c_str());
        }
        return m_Slots[index];
    }
    const uint32_t options = IsDefaultResourcesName(name) ? uint32_t(kSerializedFileDefaultResources) : 0u;

    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    m_Slots[index].file = file;
    // Entry i belongs to extension i and stays null when that image file is missing or does not
    // load, so OpenForReading can be given fewer images than there are places.
    ResourceImage* images[kResourceImageCount] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < 2; ++i)
    {
        core::string imagePath = absolute;
        imagePath += ".";
        imagePath += kResourceImageExtensions[i];
        if (!FileExists(imagePath))
            continue;
        ResourceImage* image = PLIMO_NEW(ResourceImage, kMemFile)(imagePath);
        if (image->IsLoaded())
            images[i] = image;
        else
            PLIMO_DELETE(image, kMemFile);
    }
    const SerializedFileOpenResult result =
        file->OpenForReading(absolute, images, kSerializedFileCacheBlockSize, 0, options, 0, -1);
    m_Slots[index].openResult = result;
    if (result == kSerializedFileOpenSucceeded)
        RegisterFileExternals(index);
    else
    {
        // The slot is emptied before the reference is dropped, so it never points at a released
        // file; openResult keeps the reason.
        m_Slots[index].file = nullptr;
        file->Release();
    }
    return m_Slots[index];
}

void PersistentManager::RegisterFileExternals(int32_t index)
{
    LoadedSerializedFile* file = m_Slots[index].file;
    // The list belongs to the file, not the slot, so this reference stays good when adding a path
    // below grows m_Slots.
    const dynamic_array<ExternalFileEntry>& externals = file->GetExternals();
    for (size_t i = 0; i < externals.size(); ++i)
    {
        // Number 0 means the file itself, so external i gets number i + 1.
        const int32_t local = static_cast<int32_t>(i + 1);
        // Looked up first without creating, to tell a new path from a known one: only a path added
        // here is marked namedByFile, so one the engine has asked for stays unmarked.
        int32_t global = FindOrAddFileReference(externals[i], false);
        if (global < 0)
        {
            global = FindOrAddFileReference(externals[i], true);
            if (global >= 0)
                m_Slots[global].namedByFile = 1;
        }
        if (global < 0)
            continue;
        m_GlobalToLocal[index].Set(global, local);
        m_LocalToGlobal[index].Set(local, global);
    }
    // Written after the loop, so that a file listing itself among its externals still writes
    // references to itself with number 0.
    m_GlobalToLocal[index].Set(index, 0);
    m_LocalToGlobal[index].Set(0, index);
}

// Counts as a request by the engine, so the folder limit does not apply. The slot's reference
// keeps the file alive; none is added for the caller.
LoadedSerializedFile* PersistentManager::FileForPath(const core::string& path)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    const int32_t index = FindOrAddEnginePath(path);
    return OpenFileSlot(index).file;
}

// Tries to open the file if it is not open yet. A path that does not exist at the first attempt
// gives an empty string, since openResult still has its starting value.
core::string PersistentManager::DescribeFileLoadError(const core::string& path)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    const int32_t index = FindOrAddEnginePath(path);
    const SerializedFileSlot& slot = OpenFileSlot(index);
    if (slot.openResult == kSerializedFileVersionTooNew)
        return Format(
            "Failed to load '%s' because its serialized file version is higher than what this version of "
            "Plimo supports.",
            path.c_str());
    if (slot.openResult == kSerializedFileOpenFailed)
        return Format("Unknown error occurred while loading '%s'.", path.c_str());
    return core::string();
}

// Appends to both arrays in step, so equal positions belong together if the arrays start equally
// long. A file that cannot be opened adds nothing.
void PersistentManager::ListLoadableObjectsWithClasses(const core::string& path,
                                                       dynamic_array<int64_t>& localIdentifiers,
                                                       dynamic_array<const TypeRecord*>& classes)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    const int32_t index = FindOrAddEnginePath(path);
    const SerializedFileSlot& slot = OpenFileSlot(index);
    if (slot.file == nullptr)
        return;
    const dynamic_array<SerializedTypeEntry>& types = slot.file->GetTypes();
    for (const SerializedObjectEntry& object : slot.file->GetObjects())
    {
        const TypeRecord* type = types[object.typeIndex].type;
        // Without a type or a factory no object could be made; destroyed objects are still in the
        // file's own list and are filtered out here.
        if (type == nullptr || type->factory == nullptr || IsDestroyed(slot, object.localIdentifier))
            continue;
        localIdentifiers.push_back(object.localIdentifier);
        classes.push_back(type);
    }
}

void PersistentManager::ListLoadableObjects(const core::string& path,
                                            dynamic_array<int64_t>& localIdentifiers)
{
    dynamic_array<const TypeRecord*> classes(kMemTempAlloc);
    ListLoadableObjectsWithClasses(path, localIdentifiers, classes);
}

// Drops the slot's file and leaves the index maps to the caller. A destroyed list that is kept
// goes on hiding its objects when the file is opened again; once it is freed, the file offers them
// again.
void PersistentManager::CloseFileSlot(SerializedFileSlot& slot, bool freeDestroyedList)
{
    if (freeDestroyedList && slot.destroyedObjects != nullptr)
    {
        PLIMO_DELETE(slot.destroyedObjects, kMemSerialization);
        slot.destroyedObjects = nullptr;
    }
    if (slot.file != nullptr)
    {
        slot.file->Release();
        slot.file = nullptr;
    }
}

void PersistentManager::UnloadFile(const core::string& path, bool freeDestroyedList)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    const int32_t index = FindOrAddPath(path, false);
    if (index < 0 || m_Slots[index].file == nullptr)
        return;
    CloseFileSlot(m_Slots[index], freeDestroyedList);
    // Opening the file again fills both maps anew through RegisterFileExternals. The global index
    // and the instance IDs stay, so existing IDs still lead to the same file and identifier.
    m_LocalToGlobal[index].Clear();
    m_GlobalToLocal[index].Clear();
    Mutex::AutoLock keepLoaded(m_KeepLoadedMutex);
    m_KeepLoaded.erase(path);
}

// Uses its own mutex, so the question need not wait for a load that holds the manager mutex
// throughout.
bool PersistentManager::IsFileKeptLoaded(const core::string& path)
{
    Mutex::AutoLock lock(m_KeepLoadedMutex);
    return m_KeepLoaded.find(path) != m_KeepLoaded.end();
}

void PersistentManager::UnloadUnusedFiles()
{
    Mutex::AutoLock lock(m_ManagerMutex);
    int unloaded = 0;
    int stillLoaded = 0;
    for (size_t i = 0; i < m_Slots.size(); ++i)
    {
        SerializedFileSlot& slot = m_Slots[i];
        if (slot.file == nullptr)
            continue;
        // Closing frees the destroyed list, and a reopened file would then offer those objects
        // again, so such a file stays open. With three open files, one of them like this, the
        // message reports 2 unloaded and 1 loaded.
        if (slot.destroyedObjects != nullptr && !slot.destroyedObjects->empty())
        {
            ++stillLoaded;
            continue;
        }
        CloseFileSlot(slot, true);
        m_LocalToGlobal[i].Clear();
        m_GlobalToLocal[i].Clear();
        ++unloaded;
    }
    ConsolePrintf("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", unloaded,
                  stillLoaded);
}

PersistentManager& GetPersistentManager()
{
    return *g_PersistentManager;
}

PersistentManager* GetPersistentManagerPtr()
{
    return g_PersistentManager;
}

void CreatePersistentManager()
{
    if (g_PersistentManager != nullptr)
        return;
    g_PersistentManager = PLIMO_NEW(PathNamePersistentManager, kMemManager)(kMemManager);
    RegisterAllowedConversions();

    // Installed last, because the hooks reach the manager through GetPersistentManager and may be
    // called once they are in place.
    SetObjectPersistence(&s_ManagerPersistence);
}

void DestroyPersistentManager()
{
    if (g_PersistentManager == nullptr)
        return;
    // Removed first: the hooks dereference the manager, and its destructor destroys pending
    // objects, which must not call back into a manager being taken apart.
    SetObjectPersistence(nullptr);

    PLIMO_DELETE(g_PersistentManager, kMemManager);
    g_PersistentManager = nullptr;
}
