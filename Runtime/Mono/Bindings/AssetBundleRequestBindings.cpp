/*
 * Gives scripts the results of asset bundle loads, read from the native operation stored as the
 * managed request's native record. The bundle getter may have to finish the load itself, by
 * stepping the preload manager until the operation reports done. The two asset getters do not
 * wait: they read the operation's list of loaded instance IDs as it stands and turn IDs into
 * managed objects.
 */
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Serialization/Async/AssetBundleOperations.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"

// PlimoEngine.AssetBundleCreateRequest and AssetBundleRequest: the results of bundle loads.

namespace
{
// One bounded step of the preload manager per wait.
const int kPreloadStepBudgetMs = 1;
} // namespace

namespace PlimoBindings
{
// Blocks: the calling thread drives the preload manager until the bundle has loaded.
ScriptingObjectPtr AssetBundleCreateRequest_get_assetBundle(ScriptingObjectPtr self)
{
    AssetBundleCreateOperation& operation = Scripting::RequireNativeRecord<AssetBundleCreateOperation>(self);
    // IsDone is tested before the first step, so a finished operation returns its bundle at once.
    // The loop has no time limit, and each pass hands the manager a budget of 1 ms before testing
    // again.
    while (!operation.IsDone())
        GetPreloadManager().UpdatePreloadingOnMainThread(0, kPreloadStepBudgetMs);
    return Scripting::InstanceIDToScriptingObject(operation.GetAssetBundle());
}
PLIMO_REGISTER_BINDING(AssetBundleCreateRequest, get_assetBundle, AssetBundleCreateRequest_get_assetBundle)

void AssetBundleCreateRequest_DisableCompatibilityChecks(ScriptingObjectPtr self)
{
    Scripting::RequireNativeRecord<AssetBundleCreateOperation>(self).SetEnableCompatibilityChecks(false);
}
PLIMO_REGISTER_BINDING(AssetBundleCreateRequest, DisableCompatibilityChecks,
                       AssetBundleCreateRequest_DisableCompatibilityChecks)

ScriptingObjectPtr AssetBundleRequest_get_asset(ScriptingObjectPtr self)
{
    const dynamic_array<int32_t>& loaded =
        Scripting::RequireNativeRecord<AssetBundleLoadOperation>(self).GetLoadedObjects();
    // An empty list gives null, which also keeps index 0 from being read when nothing was loaded.
    return loaded.empty() ? nullptr : Scripting::InstanceIDToScriptingObject(loaded[0]);
}
PLIMO_REGISTER_BINDING(AssetBundleRequest, get_asset, AssetBundleRequest_get_asset)

ScriptingArrayPtr AssetBundleRequest_get_allAssets(ScriptingObjectPtr self)
{
    const dynamic_array<int32_t>& loaded =
        Scripting::RequireNativeRecord<AssetBundleLoadOperation>(self).GetLoadedObjects();
    const int32_t count = static_cast<int32_t>(loaded.size());
    // An empty list gives an array of length 0 here, not null as in get_asset. Slot i holds the
    // object of loaded[i], so the load order is kept.
    ScriptingArrayPtr array = ScriptingArrayNew(GetCoreScriptingClasses().object, sizeof(void*), count);
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetElement(array, i, Scripting::InstanceIDToScriptingObject(loaded[i]));
    return array;
}
PLIMO_REGISTER_BINDING(AssetBundleRequest, get_allAssets, AssetBundleRequest_get_allAssets)
} // namespace PlimoBindings
