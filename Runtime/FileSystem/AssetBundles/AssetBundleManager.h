#pragma once

#include "Runtime/Core/Containers/DenseHashMap.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/ConstantString.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Threads/ReaderWriterLock.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>

// The directory of a bundle's archive as far as scene lookups need it: whether it has been read and the
// names of its files in directory order.
class AssetBundleArchiveView
{
public:
    virtual ~AssetBundleArchiveView() = default;
    virtual bool IsDirectoryReady() const = 0;
    virtual size_t GetFileCount() const = 0;
    virtual const char* GetFileName(size_t index) const = 0;
};

struct AssetBundlePreloadRange
{
    int32_t start;
    int32_t count;
};

// What a loaded bundle hands the registry. The bundle-loading code fills it from the bundle's data and
// keeps it alive while it is registered.
struct AssetBundleRecord
{
    ConstantString m_Name;
    // Instance IDs of the objects that must load first, and per object the range of them it needs.
    dynamic_array<int32_t> m_PreloadTable{kMemFile};
    std::map<int32_t, AssetBundlePreloadRange> m_PreloadRanges;
    dynamic_array<ConstantString> m_Dependencies{kMemFile};
    std::set<core::string> m_ScenePaths;
    const AssetBundleArchiveView* m_Archive = nullptr;

    // The object's range of the preload table; false when it has none or the range lies outside the
    // table (the ranges come from the bundle's file).
    bool GetPreloadRange(int32_t instanceID, AssetBundlePreloadRange& range) const;
};

// A bundle load in flight or done; its objects stay alive while it is registered.
class AssetBundleLoadRecord
{
public:
    virtual ~AssetBundleLoadRecord() = default;
    virtual bool IsDone() const = 0;

    dynamic_array<int32_t> m_RequestedObjects{kMemFile};
    dynamic_array<int32_t> m_LoadedObjects{kMemFile};
};

// A managed request for the assets of a bundle load.
class AssetBundleRequest
{
public:
    virtual ~AssetBundleRequest() = default;
    virtual bool IsDone() const = 0;
    // The managed class asked for.
    virtual void* GetRequestedClass() const = 0;
    virtual const dynamic_array<int32_t>& GetResultObjects() const = 0;
};

// An object's class and place in its file, as the persistent manager knows it.
struct AssetBundleObjectLocation
{
    bool known;
    bool isScript;
    uint32_t fileKey;
    int64_t localIdentifier;
};

// What dependency collection asks of the loaded objects; the persistent manager answers in the player.
class AssetBundleObjectQueries
{
public:
    // Takes the instance-ID map's lock.
    virtual bool IsObjectLoaded(int32_t instanceID) = 0;
    virtual void GetObjectLocations(const int32_t* instanceIDs, size_t count,
                                    AssetBundleObjectLocation* locations) = 0;

protected:
    ~AssetBundleObjectQueries() = default;
};

// What a finished request's filter asks of the preload manager and the scripting layer, which pass it.
class AssetBundleRequestQueries
{
public:
    virtual void WaitForAllPreloadOperations() = 0;
    // The managed class of the object's wrapper, created when missing; null when the object is gone.
    virtual void* GetManagedClassOfObject(int32_t instanceID) = 0;
    virtual bool IsSubclassOf(void* managedClass, void* baseClass) = 0;

protected:
    ~AssetBundleRequestQueries() = default;
};

// The process-wide registry of loaded bundles. Queries take the lock for reading; registration takes
// it for writing.
class AssetBundleManager
{
public:
    AssetBundleManager();
    ~AssetBundleManager() = default;
    AssetBundleManager(const AssetBundleManager&) = delete;
    AssetBundleManager& operator=(const AssetBundleManager&) = delete;

    // False when a bundle of that name is registered already.
    bool AddBundle(AssetBundleRecord* bundle);
    void RemoveBundle(AssetBundleRecord* bundle);
    void AddLoadRecord(AssetBundleLoadRecord* record);
    void RemoveLoadRecord(AssetBundleLoadRecord* record);

    // By name, without taking the lock.
    AssetBundleRecord* FindBundleByNameLocked(const char* name) const;
    ReaderWriterLock& GetLock() { return m_Lock; }

    struct StringHash
    {
        size_t operator()(const core::string& text) const;
    };
    struct PointerHash
    {
        size_t operator()(const AssetBundleLoadRecord* record) const;
    };
    typedef dense_hash_map<core::string, AssetBundleRecord*, StringHash> SceneMap;

private:
    friend void CollectKeptObjects(AssetBundleManager& manager, dynamic_array<int32_t>& instanceIDs);
    friend void FindSceneBundle(AssetBundleManager& manager, const core::string& scene,
                                AssetBundleRecord** bundle, core::string* scenePath);

    struct NamedBundle
    {
        ConstantString name;
        AssetBundleRecord* bundle;
    };

    dynamic_array<NamedBundle> m_BundlesByName{kMemFile};
    dense_hash_map<AssetBundleLoadRecord*, bool, PointerHash> m_LoadRecords;
    SceneMap m_SceneBundlesByPath;
    SceneMap m_SceneBundlesByName;
    ReaderWriterLock m_Lock;
};

AssetBundleManager& GetAssetBundleManager();

void CollectKeptObjects(AssetBundleManager& manager, dynamic_array<int32_t>& instanceIDs);
// Completes the instance IDs with their transitive preload dependencies and puts them in load order:
// scripts first, then by file and place in the file.
void CollectLoadDependencies(AssetBundleManager& manager, const AssetBundleRecord* hint,
                             const dynamic_array<ConstantString>& dependencyNames,
                             dynamic_array<int32_t>& instanceIDs, bool onlyScripts, bool lockHeld,
                             AssetBundleObjectQueries& objects);
void FindSceneBundle(AssetBundleManager& manager, const core::string& scene, AssetBundleRecord** bundle,
                     core::string* scenePath);
bool GetSceneFilePath(AssetBundleManager& manager, const core::string& scene, core::string* bundlePath,
                      core::string* scenePath);
core::string GetBundleFileFolder(const core::string& fileName);
bool StartsWithPath(const core::string& path, const char* prefix);
// "Assets/" prepended and ".plimo" appended unless present, as the build settings name scenes.
core::string NormalizeScenePath(const core::string& scene);

void GetRequestedAssets(const AssetBundleRequest& request, AssetBundleRequestQueries& queries,
                        dynamic_array<int32_t>& instanceIDs);
// The first match, 0 when none.
int32_t GetRequestedAsset(const AssetBundleRequest& request, AssetBundleRequestQueries& queries);
