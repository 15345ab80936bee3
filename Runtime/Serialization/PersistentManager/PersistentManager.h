#pragma once

#include "Runtime/Core/Containers/DenseHashMap.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/SceneGraph/Objects/ObjectPersistence.h"
#include "Runtime/SceneGraph/Objects/PostLoadMode.h"
#include "Runtime/Serialization/PersistentManager/InstanceIDTable.h"
#include "Runtime/Serialization/PersistentManager/LoadProgress.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileFormat.h"
#include "Runtime/Transfer/Transfer/PersistentReferenceMapping.h"

#include <cstdint>
#include <set>
#include <utility>

class LoadedSerializedFile;
class Object;
class PostLoadQueue;
struct TypeRecord;

// An object produced for loading and not yet handed over to the main thread.
struct PendingObjectEntry
{
    Object* object = nullptr;
    // Data read and threaded PostLoad done.
    uint8_t readDone = 0;
    // Produced to be read; without it the object was produced only so a reference could name it.
    uint8_t readRequested = 0;
};

// What loading asks of the scripting bridge for script components; installed when it starts. Without
// it a script component keeps no script.
struct PersistentManagerScriptHooks
{
    // Records the script reference on the behaviour and, with a script, attaches the script's class.
    void (*attachScript)(Object* behaviour, int32_t scriptInstanceID, Object* script) = nullptr;
};
void SetPersistentManagerScriptHooks(const PersistentManagerScriptHooks& hooks);

// A map from file index to file index kept as a sorted array of pairs.
class FileIndexMap
{
public:
    FileIndexMap() : m_Pairs(kMemSerialization) {}
    // -1 when the key is absent.
    int32_t Find(int32_t key) const;
    void Set(int32_t key, int32_t value);
    void Clear() { m_Pairs.clear_dealloc(); }
    size_t Size() const { return m_Pairs.size(); }

private:
    dynamic_array<std::pair<int32_t, int32_t>> m_Pairs;
};

// One per global file index: the open file (one reference held), the objects of the file destroyed
// in this run, and what the last open attempt gave.
struct SerializedFileSlot
{
    LoadedSerializedFile* file = nullptr;
    dynamic_array<int64_t>* destroyedObjects = nullptr;
    int32_t openResult = kSerializedFileOpenSucceeded;
    // Registered only because another file names it: opened only from inside the trusted folders.
    uint8_t namedByFile = 0;
    uint8_t refusalReported = 0;
};

// Ties every persistent object's instance ID to its (file, local identifier) for the whole run, keeps
// one slot per known serialized file and converts the references stored in files. Exactly one exists,
// a PathNamePersistentManager, between CreatePersistentManager and DestroyPersistentManager.
class PersistentManager
{
public:
    explicit PersistentManager(MemLabelIdentifier label);
    virtual ~PersistentManager();

    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    virtual int32_t FindOrAddFileReference(const ExternalFileEntry& entry, bool create) = 0;
    virtual int32_t FindOrAddPath(const core::string& path, bool create) = 0;
    virtual core::string PathForIndex(int32_t index) const = 0;
    virtual ExternalFileEntry FileReferenceForIndex(int32_t index) const = 0;

    void LockManager() { m_ManagerMutex.Lock(); }
    void UnlockManager() { m_ManagerMutex.Unlock(); }
    Mutex& GetManagerMutex() { return m_ManagerMutex; }
    // Callers hold the manager mutex.
    InstanceIDTable& GetInstanceIDTable() { return m_InstanceIDs; }

    int32_t InstanceIDForPathAndLocalID(const core::string& path, int64_t localIdentifier);
    // Reading conversion for the file being read; the reader already holds the manager mutex.
    int32_t ResolveFileReference(int32_t fileID, int64_t pathID);
    int32_t ResolveFileReferenceInFile(int32_t fileIndex, int32_t fileID, int64_t pathID);
    // Writing conversion for the file being written; (0, 0) when no file is being written.
    LocalFileAndPathID MakeFileReference(int32_t instanceID);
    void ReleasePersistentObject(int32_t instanceID, ReleaseMode mode);
    const TypeRecord* ClassOfPersistentObject(int32_t instanceID);
    void ClassesOfPersistentObjects(const dynamic_array<int32_t>& instanceIDs,
                                    dynamic_array<const TypeRecord*>& classes,
                                    dynamic_array<FileObjectKey>& keys);
    // Caller holds the manager mutex.
    LoadedSerializedFile* FileHoldingObject(const FileObjectKey& key);
    bool IsObjectAvailable(int32_t instanceID);

    void SetActiveReadingFile(int32_t fileIndex) { m_ActiveReadingFile = fileIndex; }
    int32_t GetActiveReadingFile() const { return m_ActiveReadingFile; }
    void SetActiveWritingFile(int32_t fileIndex) { m_ActiveWritingFile = fileIndex; }
    int32_t GetActiveWritingFile() const { return m_ActiveWritingFile; }

    // Paths and files.
    void SetPathRemap(const core::string& name, const core::string& replacement);
    core::string ResolveFilePath(const core::string& name) const;
    // The slot with its file opened when it can be; valid until the next call that may add paths.
    SerializedFileSlot& OpenFileSlot(int32_t index);
    void RegisterFileExternals(int32_t index);
    LoadedSerializedFile* FileForPath(const core::string& path);
    core::string DescribeFileLoadError(const core::string& path);
    void ListLoadableObjects(const core::string& path, dynamic_array<int64_t>& localIdentifiers);
    void ListLoadableObjectsWithClasses(const core::string& path, dynamic_array<int64_t>& localIdentifiers,
                                        dynamic_array<const TypeRecord*>& classes);
    void UnloadFile(const core::string& path, bool freeDestroyedList);
    bool IsFileKeptLoaded(const core::string& path);
    void UnloadUnusedFiles();
    void CloseFileSlot(SerializedFileSlot& slot, bool freeDestroyedList);

    // Folders that files named inside other files may be opened from. Empty: the data, bundle and caches
    // folders of the local file system.
    void SetTrustedFolders(const dynamic_array<core::string>& folders);

    // Loading on the main thread.
    Object* LoadObjectOnDemand(int32_t instanceID);
    // Caller holds the pending-objects mutex; it is released on every path.
    Object* TakeFinishedObject(int32_t instanceID);
    void PostLoadAllPending();
    void FinishPendingObjects();
    bool RereadObject(Object& object);
    void PostLoadObject(Object& object, PostLoadMode mode);

    // Loading thread: each holds the manager mutex for its whole run. The objects stay pending.
    void LoadObjectList(const int32_t* instanceIDs, int count, LoadProgress& progress);
    // count -1: every loadable object of the file. 0 when the file could be used, 1 when not.
    int LoadWholeFile(const core::string& path, int64_t* localIdentifiers, int32_t* instanceIDs, int count,
                      bool preallocate, LoadProgress& progress);
    int LoadWholeFileNow(const core::string& path);
    void MovePendingObjectsToQueue(const int32_t* instanceIDs, int count, PostLoadQueue& queue);
    // In post-load queue order.
    void ListPendingInstanceIDs(dynamic_array<int32_t>& list);

    // Either thread.
    Object* FindFinishedPendingObject(int32_t instanceID);
    Object* FindPendingObject(int32_t instanceID);
    Object* ProduceWithoutReading(int32_t instanceID);
    Mutex& GetPendingObjectsMutex() { return m_PendingObjectsMutex; }
    size_t GetPendingObjectCount();

    // Steps of the above, public for the loaders built on them.
    Object* ReadObjectNow(int32_t instanceID);
    void ReadUnrequestedObjects();
    PendingObjectEntry* FindOrProducePending(LoadedSerializedFile& file, int32_t fileIndex,
                                             int64_t localIdentifier, int32_t instanceID, bool requested);
    Object* ProduceFromFile(LoadedSerializedFile& file, int32_t fileIndex, int64_t localIdentifier,
                            int32_t instanceID);
    void MarkObjectRead(int32_t instanceID);
    void DropKnownInstanceIDs(int32_t* instanceIDs, int count);

    size_t GetSlotCount() const { return m_Slots.size(); }
    SerializedFileSlot& GetSlot(int32_t index) { return m_Slots[index]; }
    const FileIndexMap& GetLocalToGlobal(int32_t index) const { return m_LocalToGlobal[index]; }
    const FileIndexMap& GetGlobalToLocal(int32_t index) const { return m_GlobalToLocal[index]; }

protected:
    // A path was added: one slot and one empty map in each direction.
    void AddSlot();
    // The engine itself asked for the path: it may be opened wherever it lies.
    void MarkRequestedByEngine(int32_t index);

    MemLabelIdentifier m_Label;

private:
    int32_t FindOrAddEnginePath(const core::string& path);
    bool IsInsideTrustedFolders(const core::string& absolutePath) const;
    bool IsDestroyed(const SerializedFileSlot& slot, int64_t localIdentifier) const;
    void ReadPendingObject(LoadedSerializedFile& file, int32_t fileIndex, int64_t localIdentifier,
                           int32_t instanceID, Object& object, bool makePersistent, bool keepActiveFile);
    void AttachScriptAtProduction(LoadedSerializedFile& file, int32_t fileIndex, Object& behaviour,
                                  int32_t scriptFileID, int64_t scriptLocalIdentifier);
    // The script asset scriptID produced and read if it is not yet; known when it is not a stored script.
    Object* ReadScriptAhead(int32_t scriptID, Object* known);

    typedef dense_hash_map<int32_t, PendingObjectEntry, IntegerHashFunctor, std::equal_to<int32_t>,
                           stl_allocator<std::pair<const int32_t, PendingObjectEntry>, kMemSerialization, 16>>
        PendingObjectTable;

    dynamic_array<SerializedFileSlot> m_Slots;
    dynamic_array<FileIndexMap> m_LocalToGlobal;
    dynamic_array<FileIndexMap> m_GlobalToLocal;
    InstanceIDTable m_InstanceIDs;
    int32_t m_ActiveReadingFile = -1;
    int32_t m_ActiveWritingFile = -1;
    Mutex m_ManagerMutex;
    Mutex m_PendingObjectsMutex;
    PendingObjectTable m_PendingObjects{-1, -2};
    Mutex m_KeepLoadedMutex;
    std::set<core::string, std::less<core::string>, stl_allocator<core::string, kMemManager, 16>>
        m_KeepLoaded;
    dynamic_array<std::pair<core::string, core::string>> m_PathRemaps;
    dynamic_array<core::string> m_TrustedFolders;
};

PersistentManager& GetPersistentManager();
PersistentManager* GetPersistentManagerPtr();
// Start-up and shutdown of the one manager; creation installs the reference conversions and the
// object model's persistence hooks, destruction removes them.
void CreatePersistentManager();
void DestroyPersistentManager();
