/*
 * Turns entries of serialized files into live objects in stages: an object is produced empty, held
 * in the pending map under its instance ID, filled from its file, then registered in the
 * instance-ID map and post-loaded. On a pending entry, readRequested means a caller has taken on
 * the read, and readDone that the read and PostLoadThreaded are over. Reading can produce further
 * objects, which wait unrequested until ReadUnrequestedObjects. LoadObjectList and LoadWholeFile
 * leave their objects pending for a later hand-over, while LoadObjectOnDemand goes through to
 * PostLoad. m_ActiveReadingFile is -1 outside reads.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Objects/PostLoadQueue.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"

#include <algorithm>

// Producing, reading and handing over objects from serialized files: on demand on the main thread,
// in batches on the loading thread. Lock order: manager mutex, pending-objects mutex, then the
// instance-ID map lock.

namespace
{
PersistentManagerScriptHooks s_ScriptHooks;

// Gives null when the registry does not exist yet, when the name is unknown and when the type is
// known but not registered, so callers need a single null check.
const TypeRecord* FindRegisteredClass(const char* name)
{
    TypeRegistry* registry = GetTypeRegistryIfExists();
    const TypeRecord* type = registry != nullptr ? registry->FindTypeByName(name) : nullptr;
    return type != nullptr && type->IsRegistered() ? type : nullptr;
}

bool IsClassNamed(const Object* object, const char* name)
{
    const TypeRecord* type = FindRegisteredClass(name);
    return object != nullptr && type != nullptr && object->IsDerivedFrom(type);
}
} // namespace

// The whole table is replaced, so a hook left null in the new one is switched off. attachScript is
// tested for null before each call.
void SetPersistentManagerScriptHooks(const PersistentManagerScriptHooks& hooks)
{
    s_ScriptHooks = hooks;
}

// Counts produced objects that are not handed over yet, whether or not they have been read.
size_t PersistentManager::GetPendingObjectCount()
{
    Mutex::AutoLock lock(m_PendingObjectsMutex);
    return m_PendingObjects.size();
}

// Creates the object without reading its data. Null means the file has no such entry or the type
// could not be instantiated; the caller then adds nothing to the pending map.
Object* PersistentManager::ProduceFromFile(LoadedSerializedFile& file, int32_t fileIndex,
                                           int64_t localIdentifier, int32_t instanceID)
{
    const SerializedObjectEntry* entry = file.FindObject(localIdentifier);
    if (entry == nullptr)
        return nullptr;
    const SerializedTypeEntry& typeEntry = file.GetTypes()[entry->typeIndex];
    const TypeRecord* type = typeEntry.type;
    int32_t scriptFileID = -1;
    int64_t scriptLocalIdentifier = 0;
    // A negative index means the type has no script. The upper bound is checked too, because the
    // index comes from the file.
    if (typeEntry.scriptTypeIndex >= 0 &&
        static_cast<size_t>(typeEntry.scriptTypeIndex) < file.GetScriptTypes().size())
    {
        const ScriptTypeReference& script = file.GetScriptTypes()[typeEntry.scriptTypeIndex];
        scriptFileID = script.localSerializedFileIndex;
        scriptLocalIdentifier = script.localIdentifier;
    }

    Object* object = Object::CreateObjectOfType(type, instanceID, file.GetObjectMemoryLabel(),
                                                kCreateObjectFromNonMainThread);
    if (object == nullptr)
    {
        if (type == nullptr)
            LogReport(kLogModeError, 0, "Could not produce class with NULL type.");
        else
        {
            const core::string message = Format(
                "Could not produce class with ID %d.\nThis could be caused by a class being stripped from "
                "the build even though it is needed. Try disabling 'Strip Engine Code' in Player "
                "Settings.",
                type->persistentTypeID);
            LogReport(kLogModeError, 0, "%s", message.c_str());
        }
        return nullptr;
    }
    // A script identifier still at 0 means that no script reference was found above, so a
    // behaviour without one skips the attachment.
    if (scriptLocalIdentifier != 0 && IsClassNamed(object, "MonoBehaviour"))
        AttachScriptAtProduction(file, fileIndex, *object, scriptFileID, scriptLocalIdentifier);
    return object;
}

// Looks for the script in three places: among the pending objects, in the instance-ID map, and
// last in its file. The hook runs even when none of them yields a MonoScript; it then gets a null
// script together with the ID.
void PersistentManager::AttachScriptAtProduction(LoadedSerializedFile&, int32_t fileIndex, Object& behaviour,
                                                 int32_t scriptFileID, int64_t scriptLocalIdentifier)
{
    const int32_t scriptID = ResolveFileReferenceInFile(fileIndex, scriptFileID, scriptLocalIdentifier);
    Object* script = FindPendingObject(scriptID);
    // A pending script may be produced but still empty. It is read now unless readDone is set, and
    // the unread object is passed along as the fallback result.
    if (script != nullptr && FindFinishedPendingObject(scriptID) == nullptr)
        script = ReadScriptAhead(scriptID, script);
    if (script == nullptr)
    {
        Object::LockInstanceIDMap();
        script = Object::FindInstanceIDInMap(scriptID);
        Object::UnlockInstanceIDMap();
        if (script == nullptr)
            script = ReadScriptAhead(scriptID, nullptr);
    }
    // The reference comes from file data and may name an object of another class, which must not
    // reach the hook as a script.
    if (!IsClassNamed(script, "MonoScript"))
        script = nullptr;
    if (s_ScriptHooks.attachScript != nullptr)
        s_ScriptHooks.attachScript(&behaviour, scriptID, script);
}

// A component produced because an earlier object names it may come before its script in the file:
// the script is read now, so that the component has its class when that reference checks its type.
Object* PersistentManager::ReadScriptAhead(int32_t scriptID, Object* known)
{
    // This can run with the pending-objects mutex held, from FindOrProducePending. The lock order
    // still holds because the callers producing the component already own the manager mutex, so
    // this is a nested lock.
    Mutex::AutoLock lock(m_ManagerMutex);
    FileObjectKey key;
    if (!m_InstanceIDs.Lookup(scriptID, &key))
        return known;
    LoadedSerializedFile* file = FileHoldingObject(key);
    const SerializedObjectEntry* stored = file != nullptr ? file->FindObject(key.localIdentifier) : nullptr;
    const TypeRecord* storedType = stored != nullptr ? file->GetTypes()[stored->typeIndex].type : nullptr;
    const TypeRecord* scriptType = FindRegisteredClass("MonoScript");
    // The type is checked in the file's own table before anything is produced, so a reference to
    // some other kind of object does not cause a read here.
    if (storedType == nullptr || scriptType == nullptr || !storedType->IsDerivedFrom(scriptType))
        return known;
    PendingObjectEntry* entry =
        FindOrProducePending(*file, key.fileIndex, key.localIdentifier, scriptID, true);
    if (entry == nullptr)
        return known;
    Object* script = entry->object;
    // readDone is tested before the read and the entry is not touched afterwards, since reading
    // can add entries to the pending map.
    if (!entry->readDone)
    {
        // Read as the file's own load would read it: a file loaded as new objects keeps them out of the file.
        const bool persistent = key.fileIndex != m_InstanceIDs.GetPreallocatedFileIndex();
        ReadPendingObject(*file, key.fileIndex, key.localIdentifier, scriptID, *script, persistent, false);
    }
    return script;
}

// Returns the entry for this ID, producing the object if there is none. With requested set, the
// caller promises to read the object itself; without it, the entry is left for
// ReadUnrequestedObjects. A request is never withdrawn: a later call with false leaves the flag at
// 1.
PendingObjectEntry* PersistentManager::FindOrProducePending(LoadedSerializedFile& file, int32_t fileIndex,
                                                            int64_t localIdentifier, int32_t instanceID,
                                                            bool requested)
{
    // Held across both the lookup and the production, so two threads cannot produce the same
    // instance ID twice. Production can come back into this method for a script, so the mutex has
    // to allow nested locking.
    Mutex::AutoLock lock(m_PendingObjectsMutex);
    auto found = m_PendingObjects.find(instanceID);
    if (found != m_PendingObjects.end())
    {
        if (requested)
            found->second.readRequested = 1;
        return &found->second;
    }
    Object* object = ProduceFromFile(file, fileIndex, localIdentifier, instanceID);
    if (object == nullptr)
        return nullptr;
    PendingObjectEntry entry;
    entry.object = object;
    entry.readRequested = requested ? 1 : 0;
    // Producing a script component may have produced and read its script: find's iterator is not reused.
    return &m_PendingObjects.insert(std::make_pair(instanceID, entry)).first->second;
}

// Does nothing for an ID that is not pending.
void PersistentManager::MarkObjectRead(int32_t instanceID)
{
    Mutex::AutoLock lock(m_PendingObjectsMutex);
    auto found = m_PendingObjects.find(instanceID);
    if (found == m_PendingObjects.end())
        return;
    // PostLoadThreaded comes before the flag, both under the lock: once another thread sees
    // readDone it may take the object and run PostLoad on it.
    found->second.object->PostLoadThreaded();
    found->second.readDone = 1;
}

// Fills a produced object and marks it done. For example, if file 3 is active and a nested read
// goes to file 7, the active index goes 3, 7, 3. With keepActiveFile it stays at 7, which
// LoadWholeFile uses to keep its file active between objects; it then resets the index itself.
void PersistentManager::ReadPendingObject(LoadedSerializedFile& file, int32_t fileIndex,
                                          int64_t localIdentifier, int32_t instanceID, Object& object,
                                          bool makePersistent, bool keepActiveFile)
{
    // A nested read (a reference produced and read further up this stack) restores the outer file.
    const int32_t outer = m_ActiveReadingFile;
    m_ActiveReadingFile = fileIndex;
    bool found = false;
    file.ReadObject(localIdentifier, 1, makePersistent, nullptr, &found, object);
    MarkObjectRead(instanceID);
    if (!keepActiveFile)
        m_ActiveReadingFile = outer;
}

// Produces and reads one object but leaves it pending, neither registered nor post-loaded. Null
// means that the ID has no file location, its file cannot be had, or the object could not be
// produced.
Object* PersistentManager::ReadObjectNow(int32_t instanceID)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    {
        Mutex::AutoLock pending(m_PendingObjectsMutex);
        auto found = m_PendingObjects.find(instanceID);
        // A requested entry is returned as it is, even without readDone: its read may be in
        // progress further up this thread's stack, and starting it again would recurse. An entry
        // that was only produced falls through and is read below.
        if (found != m_PendingObjects.end() && found->second.readRequested)
            return found->second.object;
    }
    FileObjectKey key;
    if (!m_InstanceIDs.Lookup(instanceID, &key))
        return nullptr;
    LoadedSerializedFile* file = FileHoldingObject(key);
    if (file == nullptr)
        return nullptr;
    PendingObjectEntry* entry =
        FindOrProducePending(*file, key.fileIndex, key.localIdentifier, instanceID, true);
    if (entry == nullptr)
        return nullptr;
    Object* object = entry->object;
    ReadPendingObject(*file, key.fileIndex, key.localIdentifier, instanceID, *object, true, false);
    return object;
}

// Gives a reference something to point at without reading it, so that objects naming each other do
// not recurse without end. The result may still be empty; a newly produced one is read later by
// ReadUnrequestedObjects.
Object* PersistentManager::ProduceWithoutReading(int32_t instanceID)
{
    // Held over both lookups. TakeFinishedObject moves an object from the pending map to the
    // instance-ID map under this same mutex, so an object on its way between them is found in one
    // or the other and not produced again.
    Mutex::AutoLock pending(m_PendingObjectsMutex);
    {
        Object::LockInstanceIDMap();
        Object* live = Object::FindInstanceIDInMap(instanceID);
        Object::UnlockInstanceIDMap();
        if (live != nullptr)
            return live;
    }
    auto found = m_PendingObjects.find(instanceID);
    if (found != m_PendingObjects.end())
        return found->second.object;

    // Only reached inside an object read, whose thread already holds the manager mutex.
    Mutex::AutoLock lock(m_ManagerMutex);
    FileObjectKey key;
    if (!m_InstanceIDs.Lookup(instanceID, &key))
        return nullptr;
    LoadedSerializedFile* file = FileHoldingObject(key);
    if (file == nullptr)
        return nullptr;
    PendingObjectEntry* entry =
        FindOrProducePending(*file, key.fileIndex, key.localIdentifier, instanceID, false);
    return entry != nullptr ? entry->object : nullptr;
}

// Unlike FindPendingObject, hides objects that are produced but not fully read.
Object* PersistentManager::FindFinishedPendingObject(int32_t instanceID)
{
    Mutex::AutoLock lock(m_PendingObjectsMutex);
    auto found = m_PendingObjects.find(instanceID);
    return found != m_PendingObjects.end() && found->second.readDone ? found->second.object : nullptr;
}

Object* PersistentManager::FindPendingObject(int32_t instanceID)
{
    Mutex::AutoLock lock(m_PendingObjectsMutex);
    auto found = m_PendingObjects.find(instanceID);
    return found != m_PendingObjects.end() ? found->second.object : nullptr;
}

// Must be entered with the pending-objects mutex locked, and unlocks it on both paths. An entry
// that is absent or not yet read gives null and stays where it is.
Object* PersistentManager::TakeFinishedObject(int32_t instanceID)
{
    auto found = m_PendingObjects.find(instanceID);
    if (found == m_PendingObjects.end() || !found->second.readDone)
    {
        m_PendingObjectsMutex.Unlock();
        return nullptr;
    }
    Object* object = found->second.object;
    m_PendingObjects.erase(found);
    // Registered before the mutex is released, so there is no moment when another thread holding
    // that mutex finds the object in neither map.
    Object::RegisterInstanceID(object);
    m_PendingObjectsMutex.Unlock();
    // Runs after the unlock, so PostLoad does not run under the lock taken for this call.
    PostLoadObject(*object, kPostLoadFromFile);
    return object;
}

void PersistentManager::PostLoadObject(Object& object, PostLoadMode mode)
{
    object.CheckConsistency();
    object.PostLoad(mode);
}

// Returns a fully loaded object. One that the loading thread has already finished is taken without
// the manager mutex, so the caller need not wait for the rest of a batch.
Object* PersistentManager::LoadObjectOnDemand(int32_t instanceID)
{
    // Locked by hand rather than with AutoLock because TakeFinishedObject does the unlocking. It
    // is free again before the manager mutex is taken, as the lock order demands.
    m_PendingObjectsMutex.Lock();
    Object* object = TakeFinishedObject(instanceID);
    if (object != nullptr)
        return object;

    Mutex::AutoLock lock(m_ManagerMutex);
    // The index is changed only under the manager mutex, which this thread now holds. A value
    // other than -1 therefore means that this very thread is inside a read.
    if (m_ActiveReadingFile != -1)
    {
        LogReport(kLogModeError, 0,
                  "Recursive Serialization is not supported. You can't dereference a PPtr while loading. "
                  "(Constructors of C# classes may not load objects either. See stacktrace.)");
        return nullptr;
    }
    object = ReadObjectNow(instanceID);
    // Post-loads the requested object along with everything its read brought in, and anything else
    // that was pending.
    if (object != nullptr)
        FinishPendingObjects();
    return object;
}

// Reads objects that were produced only because others refer to them. Each pass can uncover more:
// if A was read and names B, and B names C, the first pass reads B and produces C, the second
// reads C, and the third finds nothing and returns.
void PersistentManager::ReadUnrequestedObjects()
{
    dynamic_array<int32_t> unrequested(kMemTempAlloc);
    unrequested.reserve(100);
    for (;;)
    {
        unrequested.clear();
        {
            Mutex::AutoLock lock(m_PendingObjectsMutex);
            // The IDs are copied out first, because reading inserts into the map and must not
            // happen while it is being iterated.
            for (const auto& entry : m_PendingObjects)
            {
                if (!entry.second.readRequested)
                    unrequested.push_back(entry.first);
            }
        }
        if (unrequested.empty())
            return;
        for (int32_t id : unrequested)
        {
            // An object whose file went away cannot be read: drop it rather than looping forever.
            if (ReadObjectNow(id) == nullptr)
            {
                Object* dropped = nullptr;
                {
                    Mutex::AutoLock lock(m_PendingObjectsMutex);
                    auto found = m_PendingObjects.find(id);
                    // Looked up again, since the entry may have changed after the IDs were
                    // collected. Only an object that nobody has asked to read is dropped.
                    if (found != m_PendingObjects.end() && !found->second.readRequested)
                    {
                        dropped = found->second.object;
                        m_PendingObjects.erase(found);
                    }
                }
                if (dropped != nullptr)
                    Object::DestroyAndFreeNoLock(dropped);
            }
        }
    }
}

// Hands over everything pending without looking at readDone, so unrequested objects have to be
// read beforehand.
void PersistentManager::PostLoadAllPending()
{
    PostLoadQueue queue(kMemTempAlloc);
    {
        Mutex::AutoLock lock(m_PendingObjectsMutex);
        queue.Reserve(m_PendingObjects.size());
        for (const auto& entry : m_PendingObjects)
            queue.Add(entry.second.object);
        m_PendingObjects.clear();
    }
    // The whole batch is registered before the first PostLoad, so a PostLoad that looks up another
    // object of the batch can find it.
    queue.RegisterAllInInstanceIDMap();
    queue.CheckConsistencyAll();
    queue.PostLoadByInstanceID(kPostLoadFromFile);
}

void PersistentManager::FinishPendingObjects()
{
    // Reading takes the manager mutex, which comes first in the lock order.
    Mutex::AutoLock manager(m_ManagerMutex);
    Mutex::AutoLock lock(m_PendingObjectsMutex);
    // PostLoad can leave new objects pending, so both steps repeat until the map stays empty. The
    // mutexes are held throughout, which keeps other threads from adding entries in between.
    while (!m_PendingObjects.empty())
    {
        ReadUnrequestedObjects();
        PostLoadAllPending();
    }
}

// Overwrites in place the IDs that need no load. With {10, 20, 30} and 20 pending, the first step
// leaves {10, 0, 30}; loaded objects are then dealt with through the instance-ID map. Positions
// are kept, so the array still matches a parallel list of local identifiers.
void PersistentManager::DropKnownInstanceIDs(int32_t* instanceIDs, int count)
{
    if (count <= 0)
        return;
    {
        dynamic_array<int32_t> pending(kMemTempAlloc);
        Mutex::AutoLock lock(m_PendingObjectsMutex);
        pending.reserve(m_PendingObjects.size());
        for (const auto& entry : m_PendingObjects)
            pending.push_back(entry.first);
        // binary_search below needs sorted input.
        std::sort(pending.begin(), pending.end());
        for (int i = 0; i < count; ++i)
        {
            if (std::binary_search(pending.begin(), pending.end(), instanceIDs[i]))
                instanceIDs[i] = 0;
        }
    }
    Object::LockInstanceIDMap();
    Object::ClearLoadedInstanceIDs(instanceIDs, count);
    Object::UnlockInstanceIDMap();
}

// Reads the listed objects and whatever they refer to, and leaves them pending. IDs without a
// location, a file or a producible object are skipped silently, though each still counts as a
// progress step.
void PersistentManager::LoadObjectList(const int32_t* instanceIDs, int count, LoadProgress& progress)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    if (count <= 0)
        return;
    dynamic_array<int32_t> ids(kMemTempAlloc);
    // Works on a copy because DropKnownInstanceIDs writes zeros into the array, and the caller's
    // list is const.
    ids.assign(instanceIDs, instanceIDs + count);
    DropKnownInstanceIDs(ids.data(), count);
    for (int32_t id : ids)
    {
        progress.Step();
        if (id == 0)
            continue;
        FileObjectKey key;
        if (!m_InstanceIDs.Lookup(id, &key))
            continue;
        LoadedSerializedFile* file = FileHoldingObject(key);
        if (file == nullptr)
            continue;
        PendingObjectEntry* entry = FindOrProducePending(*file, key.fileIndex, key.localIdentifier, id, true);
        if (entry == nullptr)
            continue;
        Object* object = entry->object;
        // A script read ahead for its component is not read twice.
        if (!entry->readDone)
            ReadPendingObject(*file, key.fileIndex, key.localIdentifier, id, *object, true, false);
        progress.CallAfterRead(object);
    }
    ReadUnrequestedObjects();
}

// Returns 0 on success and 1 when the file cannot be opened or its identifiers do not fit the
// preallocated block. A count of -1 loads every object that ListLoadableObjects reports and
// ignores both array arguments. Otherwise instanceIDs is filled for the caller; without
// preallocate, entries that need no load come back as 0.
int PersistentManager::LoadWholeFile(const core::string& path, int64_t* localIdentifiers,
                                     int32_t* instanceIDs, int count, bool preallocate,
                                     LoadProgress& progress)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    const int32_t index = FindOrAddEnginePath(path);
    if (index < 0)
        return 1;
    LoadedSerializedFile* file = OpenFileSlot(index).file;
    if (file == nullptr)
        return 1;
    // The file stays open for the whole load even if a post-step closes its slot.
    file->Retain();

    dynamic_array<int64_t> ownLocals(kMemTempAlloc);
    dynamic_array<int32_t> ownIDs(kMemTempAlloc);
    if (count == -1)
    {
        ListLoadableObjects(path, ownLocals);
        count = static_cast<int>(ownLocals.size());
        progress.total += static_cast<float>(count);
        ownIDs.resize_initialized(ownLocals.size(), 0);
        localIdentifiers = ownLocals.data();
        instanceIDs = ownIDs.data();
    }
    if (count < 0)
        count = 0;

    if (!preallocate)
    {
        for (int i = 0; i < count; ++i)
            instanceIDs[i] = m_InstanceIDs.FindOrAllocate(FileObjectKey{index, localIdentifiers[i]});
        DropKnownInstanceIDs(instanceIDs, count);
    }
    else
    {
        // Starting from 0 leaves negative identifiers out of the block size: {-5, 3, 12} gives 12.
        int64_t largest = 0;
        for (int i = 0; i < count; ++i)
            largest = std::max(largest, localIdentifiers[i]);
        if (!m_InstanceIDs.OpenPreallocatedRange(index, largest))
        {
            const core::string message =
                Format("Cannot load '%s' as new objects: its local identifiers are too large.", path.c_str());
            LogReport(kLogModeError, 0, "%s", message.c_str());
            // Balances the Retain above, as this path leaves before the common Release.
            file->Release();
            return 1;
        }
        // Identifiers outside the block (negative ones) get IDs of their own through the maps.
        for (int i = 0; i < count; ++i)
            instanceIDs[i] = m_InstanceIDs.FindOrAllocate(FileObjectKey{index, localIdentifiers[i]});
    }

    // Set before the loop because producing a component can read its script first; that nested
    // read then restores this index instead of -1.
    m_ActiveReadingFile = index;
    for (int i = 0; i < count; ++i)
    {
        progress.Step();
        if (instanceIDs[i] == 0)
            continue;
        PendingObjectEntry* entry =
            FindOrProducePending(*file, index, localIdentifiers[i], instanceIDs[i], true);
        if (entry == nullptr)
            continue;
        Object* object = entry->object;
        // Objects loaded as new ones are read with makePersistent false.
        if (!entry->readDone)
            ReadPendingObject(*file, index, localIdentifiers[i], instanceIDs[i], *object, !preallocate, true);
        progress.CallAfterRead(object);
    }
    // Cleared before the remaining reads, which set the index themselves and put back the value
    // they found.
    m_ActiveReadingFile = -1;
    ReadUnrequestedObjects();
    // The range is closed only after the last reads, because those still look up instance IDs and
    // may compare a script's file with the preallocated one.
    if (preallocate)
        m_InstanceIDs.ClosePreallocatedRange();
    file->Release();
    return 0;
}

// Loads and post-loads under a single hold of the manager mutex, so no other load can get in
// between the two steps.
int PersistentManager::LoadWholeFileNow(const core::string& path)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    LoadProgress progress;
    const int result = LoadWholeFile(path, nullptr, nullptr, -1, false, progress);
    PostLoadAllPending();
    return result;
}

// Takes entries out of the pending map without registering or post-loading them; as in
// PostLoadAllPending, that is left to steps on the queue. IDs that are not pending are skipped,
// and so is a repeated ID, because its first occurrence removed the entry.
void PersistentManager::MovePendingObjectsToQueue(const int32_t* instanceIDs, int count, PostLoadQueue& queue)
{
    Mutex::AutoLock lock(m_PendingObjectsMutex);
    if (count > 0)
        queue.Reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        auto found = m_PendingObjects.find(instanceIDs[i]);
        if (found == m_PendingObjects.end())
            continue;
        queue.Add(found->second.object);
        m_PendingObjects.erase(found);
    }
}

// Appends to the list and removes nothing. The temporary queue is used only to group the objects,
// so the IDs come out queue by queue rather than in map order.
void PersistentManager::ListPendingInstanceIDs(dynamic_array<int32_t>& list)
{
    PostLoadQueue queue(kMemTempAlloc);
    {
        Mutex::AutoLock lock(m_PendingObjectsMutex);
        queue.Reserve(m_PendingObjects.size());
        for (const auto& entry : m_PendingObjects)
            queue.Add(entry.second.object);
    }
    list.reserve(list.size() + queue.GetTotalCount());
    for (int q = 0; q < PostLoadQueue::kQueueCount; ++q)
    {
        for (size_t i = 0; i < queue.GetCount(q); ++i)
            list.push_back(queue.GetItem(q, i).instanceID);
    }
}

// Reads stored data over an object that already exists, so no pending entry is involved. An ID
// without a location or a file logs an error and leaves the object as it was.
bool PersistentManager::RereadObject(Object& object)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    const int32_t instanceID = object.GetInstanceID();
    FileObjectKey key;
    if (!m_InstanceIDs.Lookup(instanceID, &key))
    {
        LogReport(kLogModeError, instanceID, "Trying to reload asset from disk that is not stored on disk");
        return false;
    }
    LoadedSerializedFile* file = FileHoldingObject(key);
    if (file == nullptr)
    {
        LogReport(kLogModeError, instanceID, "Trying to reload asset but can't find object on disk");
        return false;
    }
    m_ActiveReadingFile = key.fileIndex;
    bool found = false;
    file->ReadObject(key.localIdentifier, 1, true, nullptr, &found, object);
    // Called directly because MarkObjectRead acts only on pending entries.
    object.PostLoadThreaded();
    // Must be reset before PostLoad, or an on-demand load made from there would be refused as
    // recursive.
    m_ActiveReadingFile = -1;
    PostLoadObject(object, kPostLoadFromFile);
    // The read may have produced objects that this one refers to; they are still pending.
    FinishPendingObjects();
    return true;
}
