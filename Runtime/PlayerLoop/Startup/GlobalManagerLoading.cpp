/*
 * Builds the table of functions through which start-up resolves, loads and lists objects, with the
 * persistent manager behind the loading entries. Resolving an ID answers 0 while there is no
 * persistent manager, but both loading functions take it by reference and so need it to exist
 * first.
 */
#include "Runtime/PlayerLoop/Startup/GlobalManagerLoading.h"

#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/Serialization/PersistentManager/LoadProgress.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/Scenes/PreloadData.h"

namespace
{
int32_t InstanceIDFromPathAndLocalID(const char* path, int64_t localIdentifier)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr ? manager->InstanceIDForPathAndLocalID(core::string(path), localIdentifier) : 0;
}

void LoadObjects(const int32_t* instanceIDs, int count)
{
    PersistentManager& manager = GetPersistentManager();
    // The load call takes a progress object; nothing here reads it afterwards.
    LoadProgress progress;
    manager.LoadObjectList(instanceIDs, count, progress);
    manager.FinishPendingObjects();
}

int LoadFileCompletely(const char* path)
{
    return GetPersistentManager().LoadWholeFileNow(core::string(path));
}

void PreloadDataAssets(Object* preloadData, dynamic_array<int32_t>& assets)
{
    const PreloadData* data = ObjectCast<PreloadData>(preloadData);
    if (data == nullptr)
        return;
    // Appends behind what the caller has gathered already: with 3 IDs present and 5 listed, room
    // for 8 is made at once.
    assets.reserve(assets.size() + data->m_Assets.size());
    for (const PPtr<Object>& asset : data->m_Assets)
        assets.push_back(asset.GetInstanceID());
}
} // namespace

GlobalManagerLoadingHooks MakePlayerGlobalManagerLoadingHooks()
{
    GlobalManagerLoadingHooks hooks;
    hooks.instanceIDFromPathAndLocalID = &InstanceIDFromPathAndLocalID;
    hooks.loadObjects = &LoadObjects;
    hooks.loadFileCompletely = &LoadFileCompletely;
    hooks.getPreloadDataAssets = &PreloadDataAssets;
    hooks.preloadDataType = PreloadData::GetClassTypeRecord();
    return hooks;
}
