/*
 * Keeps the registry of bundles, their scenes and running load records, and answers questions that
 * span several bundles. One reader-writer lock covers the registry: adding and removing take it
 * for writing, while lookups run under a read lock taken by themselves or by their caller.
 * Dependency collection walks from object to object through the bundles' preload tables, then
 * orders the result for loading. Scene lookup turns a name or path into a bundle and then into
 * paths inside its archive.
 */
#include "Runtime/FileSystem/AssetBundles/AssetBundleManager.h"

#include "Runtime/Core/Containers/HashFunctions.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Initialization/RuntimeRegisteredGlobal.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

#include <algorithm>
#include <cstring>

namespace
{
// No file or scene name can be this, so it only ever marks erased slots.
const char kDeletedSceneKey[] = "/\\?%*:|\"<>";

RuntimeRegisteredGlobal<AssetBundleManager>
    s_Manager("AssetBundle", "AssetBundleManager", kRuntimeGlobalCreateAtInitialization, 1, kMemManager, 16);

// One pending step of the dependency walk: an object, the bundle to try first and the names of
// bundles to try after it. The pointers refer to data owned elsewhere, which has to outlive the
// walk.
struct QueuedObject
{
    int32_t instanceID;
    const AssetBundleRecord* hint;
    const dynamic_array<ConstantString>* names;
};

int CompareNames(const ConstantString& a, const char* b)
{
    return std::strcmp(a.c_str(), b);
}

// Assets/Levels/Main.plimo becomes Main.
core::string SceneNameOf(const core::string& path)
{
    return DeletePathNameExtension(GetLastPathNameComponent(path));
}

// Sizes are compared first because StrNICmp looks at only a.size() characters; without that, Main
// would match Main2.
bool EqualsIgnoringAsciiCase(const core::string& a, const core::string& b)
{
    return a.size() == b.size() && StrNICmp(a.c_str(), b.c_str(), a.size()) == 0;
}
} // namespace

// range is written only on success, so a caller can try several bundles with the same variable.
bool AssetBundleRecord::GetPreloadRange(int32_t instanceID, AssetBundlePreloadRange& range) const
{
    const auto found = m_PreloadRanges.find(instanceID);
    if (found == m_PreloadRanges.end())
        return false;
    const AssetBundlePreloadRange& candidate = found->second;
    // The sum is widened to 64 bits so two large values cannot overflow it. In a table of 10
    // entries, start 8 with count 2 fits and start 9 with count 2 does not.
    if (candidate.start < 0 || candidate.count < 0 ||
        static_cast<uint64_t>(candidate.start) + static_cast<uint64_t>(candidate.count) >
            m_PreloadTable.size())
        return false;
    range = candidate;
    return true;
}

size_t AssetBundleManager::StringHash::operator()(const core::string& text) const
{
    return SpookyHash32(text.c_str(), text.size());
}

size_t AssetBundleManager::PointerHash::operator()(const AssetBundleLoadRecord* record) const
{
    // Folds the upper 32 bits into the lower ones, so both halves of the address affect the 32-bit
    // hash.
    const uintptr_t bits = reinterpret_cast<uintptr_t>(record);
    return IntegerHash32(static_cast<uint32_t>(bits ^ (bits >> 32)));
}

// Each map is given two reserved keys that no real entry may use. For load records these are the
// null and the all-ones pointer.
AssetBundleManager::AssetBundleManager()
    : m_LoadRecords(nullptr, reinterpret_cast<AssetBundleLoadRecord*>(~uintptr_t(0))),
      m_SceneBundlesByPath(core::string(), core::string(kDeletedSceneKey)),
      m_SceneBundlesByName(core::string(), core::string(kDeletedSceneKey))
{
}

// The caller holds the lock. The binary search relies on the order AddBundle inserts by, so both
// compare through CompareNames.
AssetBundleRecord* AssetBundleManager::FindBundleByNameLocked(const char* name) const
{
    const NamedBundle* first = m_BundlesByName.begin();
    const NamedBundle* last = m_BundlesByName.end();
    const NamedBundle* found = std::lower_bound(first, last, name,
                                                [](const NamedBundle& entry, const char* key)
                                                { return CompareNames(entry.name, key) < 0; });
    return found != last && CompareNames(found->name, name) == 0 ? found->bundle : nullptr;
}

bool AssetBundleManager::AddBundle(AssetBundleRecord* bundle)
{
    ReaderWriterLock::AutoWriteLock lock(m_Lock);
    const char* name = bundle->m_Name.c_str();
    NamedBundle* position = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), name,
                                             [](const NamedBundle& entry, const char* key)
                                             { return CompareNames(entry.name, key) < 0; });
    // A taken name is refused before anything is changed, so a failed add leaves the scene maps as
    // they were.
    if (position != m_BundlesByName.end() && CompareNames(position->name, name) == 0)
        return false;
    const size_t index = static_cast<size_t>(position - m_BundlesByName.begin());
    m_BundlesByName.insert(m_BundlesByName.begin() + index, NamedBundle{bundle->m_Name, bundle});
    for (const core::string& path : bundle->m_ScenePaths)
    {
        // Both values are reserved keys of the scene maps and cannot be stored as entries.
        if (path.empty() || path == kDeletedSceneKey)
            continue;
        m_SceneBundlesByPath[path] = bundle;
        const core::string sceneName = SceneNameOf(path);
        // Scenes in different folders can share a name, as Assets/A/Main.plimo and
        // Assets/B/Main.plimo do. The one added last owns the Main entry.
        if (!sceneName.empty() && sceneName != kDeletedSceneKey)
            m_SceneBundlesByName[sceneName] = bundle;
    }
    return true;
}

void AssetBundleManager::RemoveBundle(AssetBundleRecord* bundle)
{
    ReaderWriterLock::AutoWriteLock lock(m_Lock);
    for (size_t i = 0; i < m_BundlesByName.size(); ++i)
    {
        if (m_BundlesByName[i].bundle == bundle)
        {
            m_BundlesByName.erase(m_BundlesByName.begin() + i);
            break;
        }
    }
    // Matches by bundle rather than by key, because a bundle added later may have taken over one
    // of this bundle's scene keys, and that entry must stay.
    for (SceneMap* map : {&m_SceneBundlesByPath, &m_SceneBundlesByName})
    {
        for (SceneMap::iterator it = map->begin(); it != map->end(); ++it)
            if (it->second == bundle)
                map->erase(it);
    }
}

void AssetBundleManager::AddLoadRecord(AssetBundleLoadRecord* record)
{
    ReaderWriterLock::AutoWriteLock lock(m_Lock);
    // The map serves as a set: the key matters, the value does not, and adding a record twice
    // changes nothing.
    m_LoadRecords[record] = true;
}

void AssetBundleManager::RemoveLoadRecord(AssetBundleLoadRecord* record)
{
    ReaderWriterLock::AutoWriteLock lock(m_Lock);
    m_LoadRecords.erase(record);
}

AssetBundleManager& GetAssetBundleManager()
{
    return s_Manager.Get();
}

// Appends to instanceIDs without clearing it. The set makes the appended IDs unique and ascending,
// but they are not compared with those already in the array.
void CollectKeptObjects(AssetBundleManager& manager, dynamic_array<int32_t>& instanceIDs)
{
    std::set<int32_t> kept;
    {
        ReaderWriterLock::AutoReadLock lock(manager.m_Lock);
        for (const auto& entry : manager.m_LoadRecords)
        {
            const AssetBundleLoadRecord* record = entry.first;
            // Records still loading contribute nothing, neither requested nor loaded objects.
            if (!record->IsDone())
                continue;
            kept.insert(record->m_RequestedObjects.begin(), record->m_RequestedObjects.end());
            kept.insert(record->m_LoadedObjects.begin(), record->m_LoadedObjects.end());
        }
    }
    instanceIDs.reserve(instanceIDs.size() + kept.size());
    for (int32_t id : kept)
        instanceIDs.push_back(id);
}

// Replaces instanceIDs with those objects and what they depend on, directly or through others.
// Pass lockHeld when the caller already holds the manager's lock; otherwise it is taken and
// released for each object.
void CollectLoadDependencies(AssetBundleManager& manager, const AssetBundleRecord* hint,
                             const dynamic_array<ConstantString>& dependencyNames,
                             dynamic_array<int32_t>& instanceIDs, bool onlyScripts, bool lockHeld,
                             AssetBundleObjectQueries& objects)
{
    std::set<int32_t> visited;
    dynamic_array<QueuedObject> queue(kMemDynamicArray);
    auto visit = [&](int32_t id, const AssetBundleRecord* from, const dynamic_array<ConstantString>* names)
    {
        // Recording an ID on first sight removes duplicates and ends cycles between preload
        // tables.
        if (!visited.insert(id).second)
            return;
        // A loaded object stays in the result, but its own dependencies are not followed.
        if (!objects.IsObjectLoaded(id))
            queue.push_back(QueuedObject{id, from, names});
    };
    for (int32_t id : instanceIDs)
        visit(id, hint, &dependencyNames);

    while (!queue.empty())
    {
        const QueuedObject item = queue.back();
        queue.pop_back();
        if (!lockHeld)
            manager.GetLock().LockRead();
        const AssetBundleRecord* owner = nullptr;
        AssetBundlePreloadRange range = {0, 0};
        // The hint is tried first, then the named bundles in order, and the first with a valid
        // range wins. An object no bundle claims stays in the result without being expanded.
        if (item.hint != nullptr && item.hint->GetPreloadRange(item.instanceID, range))
            owner = item.hint;
        for (size_t i = 0; owner == nullptr && item.names != nullptr && i < item.names->size(); ++i)
        {
            const AssetBundleRecord* named = manager.FindBundleByNameLocked((*item.names)[i].c_str());
            if (named != nullptr && named->GetPreloadRange(item.instanceID, range))
                owner = named;
        }
        // Children are looked up in the owner first, then in its dependencies. If bundle A lists 7
        // and 9 for object 5 but only B, a dependency of A, has a range for 9, then B becomes the
        // hint for whatever 9 lists.
        if (owner != nullptr)
            for (int32_t i = 0; i < range.count; ++i)
                visit(owner->m_PreloadTable[static_cast<size_t>(range.start + i)], owner,
                      &owner->m_Dependencies);
        if (!lockHeld)
            manager.GetLock().UnlockRead();
    }

    // visited is an ordered set, so the IDs come out ascending, which the stable sort below builds
    // on.
    instanceIDs.clear();
    instanceIDs.reserve(visited.size());
    for (int32_t id : visited)
        instanceIDs.push_back(id);

    dynamic_array<AssetBundleObjectLocation> locations(instanceIDs.size(), AssetBundleObjectLocation{},
                                                       kMemTempAlloc);
    if (!instanceIDs.empty())
        objects.GetObjectLocations(instanceIDs.data(), instanceIDs.size(), locations.data());
    struct Ordered
    {
        int32_t id;
        AssetBundleObjectLocation location;
    };
    dynamic_array<Ordered> ordered(kMemTempAlloc);
    ordered.reserve(instanceIDs.size());
    for (size_t i = 0; i < instanceIDs.size(); ++i)
    {
        const AssetBundleObjectLocation& location = locations[i];
        const bool isScript = location.known && location.isScript;
        // Filtering comes after the walk, so scripts reached through other kinds of objects are
        // still found. Objects with no known location are not counted as scripts.
        if (!onlyScripts || isScript)
            ordered.push_back(Ordered{instanceIDs[i], location});
    }
    // Stable over ascending IDs, so objects the persistent manager does not know keep their ID order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Ordered& a, const Ordered& b)
                     {
                         // Scripts come first, then file key, then position within the file: a
                         // script in file 9 precedes a non-script in file 2.
                         const bool aScript = a.location.known && a.location.isScript;
                         const bool bScript = b.location.known && b.location.isScript;
                         if (aScript != bScript)
                             return aScript;
                         if (a.location.fileKey != b.location.fileKey)
                             return a.location.fileKey < b.location.fileKey;
                         return a.location.localIdentifier < b.location.localIdentifier;
                     });
    instanceIDs.clear();
    for (const Ordered& entry : ordered)
        instanceIDs.push_back(entry.id);
}

// Ignores case and matches whole path components: the prefix Assets accepts Assets/Main but not
// AssetsOld/Main. A prefix that ends in a slash has already closed its component.
bool StartsWithPath(const core::string& path, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    if (length == 0)
        return true;
    if (path.size() < length || StrNICmp(path.c_str(), prefix, length) != 0)
        return false;
    return path.size() == length || path[length] == '/' || prefix[length - 1] == '/';
}

// Levels/Main becomes Assets/Levels/Main.plimo; parts already present are not added again.
core::string NormalizeScenePath(const core::string& scene)
{
    core::string path = StartsWithPath(scene, "Assets/") ? scene : core::string("Assets/") + scene;
    if (!EndsWithCaseInsensitive(path.c_str(), path.size(), ".plimo", 6))
        path.append(".plimo");
    return path;
}

// Takes no lock, so the caller must hold the manager's. Without a slash, scene is looked up by
// name, and those keys carry no extension; otherwise it is completed to a full path. A null bundle
// means nothing was found.
void FindSceneBundle(AssetBundleManager& manager, const core::string& scene, AssetBundleRecord** bundle,
                     core::string* scenePath)
{
    *bundle = nullptr;
    scenePath->clear();
    if (scene.find('/') == core::string::npos)
    {
        const AssetBundleManager::SceneMap::const_iterator found = manager.m_SceneBundlesByName.find(scene);
        if (found == manager.m_SceneBundlesByName.end())
            return;
        *bundle = found->second;
        // The name map gives only the bundle, so its scene list is searched for the full path.
        // scenePath stays empty if none matches.
        for (const core::string& path : found->second->m_ScenePaths)
        {
            if (EqualsIgnoringAsciiCase(SceneNameOf(path), scene))
            {
                *scenePath = path;
                break;
            }
        }
        return;
    }
    const bool complete =
        StartsWithPath(scene, "Assets/") && EndsWithCaseInsensitive(scene.c_str(), scene.size(), ".plimo", 6);
    const core::string key = complete ? scene : NormalizeScenePath(scene);
    const AssetBundleManager::SceneMap::const_iterator found = manager.m_SceneBundlesByPath.find(key);
    if (found == manager.m_SceneBundlesByPath.end())
        return;
    *bundle = found->second;
    *scenePath = key;
}

// Both outputs are left untouched on failure. If the archive's first file is CAB-1 and the scene
// is Assets/Main.plimo, bundlePath becomes archive:/CAB-1/ and scenePath adds BuildPlayer-Main to
// it.
bool GetSceneFilePath(AssetBundleManager& manager, const core::string& scene, core::string* bundlePath,
                      core::string* scenePath)
{
    ReaderWriterLock::AutoReadLock lock(manager.GetLock());
    AssetBundleRecord* bundle = nullptr;
    core::string found;
    FindSceneBundle(manager, scene, &bundle, &found);
    if (bundle == nullptr || bundle->m_Archive == nullptr || !bundle->m_Archive->IsDirectoryReady() ||
        bundle->m_Archive->GetFileCount() == 0)
        return false;
    const char* firstFile = bundle->m_Archive->GetFileName(0);
    *bundlePath =
        core::string("archive:/") + GetBundleFileFolder(core::string(firstFile != nullptr ? firstFile : ""));
    *scenePath = AppendPathName(*bundlePath, core::string("BuildPlayer-") + SceneNameOf(scene));
    return true;
}

// The folder comes from the file name alone: CAB-1 gives CAB-1/, while
// BuildPlayer-Main.sharedAssets loses its extension and gives BuildPlayer-Main/. Other names give
// no folder.
core::string GetBundleFileFolder(const core::string& fileName)
{
    if (BeginsWith(fileName.c_str(), "CustomAssetBundle") || BeginsWith(fileName.c_str(), "CAB"))
        return fileName + "/";
    if (BeginsWith(fileName.c_str(), "BuildPlayer"))
        return SceneNameOf(fileName) + "/";
    return core::string();
}

void GetRequestedAssets(const AssetBundleRequest& request, AssetBundleRequestQueries& queries,
                        dynamic_array<int32_t>& instanceIDs)
{
    instanceIDs.clear();
    // The result objects are read below, so an unfinished request first waits for the preload
    // operations.
    if (!request.IsDone())
        queries.WaitForAllPreloadOperations();
    void* wanted = request.GetRequestedClass();
    for (int32_t id : request.GetResultObjects())
    {
        void* managedClass = queries.GetManagedClassOfObject(id);
        // Objects without a managed class cannot be matched against the requested one and are left
        // out.
        if (managedClass == nullptr)
            continue;
        const bool matches = managedClass == wanted || queries.IsSubclassOf(managedClass, wanted);
        if (matches)
            instanceIDs.push_back(id);
    }
}

// Takes the first match in result order, or 0 when nothing matches.
int32_t GetRequestedAsset(const AssetBundleRequest& request, AssetBundleRequestQueries& queries)
{
    dynamic_array<int32_t> matches(kMemTempAlloc);
    GetRequestedAssets(request, queries, matches);
    return matches.empty() ? 0 : matches[0];
}
