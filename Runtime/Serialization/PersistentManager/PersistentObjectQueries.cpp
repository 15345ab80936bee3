/*
 * Tells the asset-bundle side whether an object is loaded and where it is stored, by asking the
 * instance-ID map and the persistent manager.
 */
#include "Runtime/Serialization/PersistentManager/PersistentObjectQueries.h"

#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"

// Objects still pending in the persistent manager do not count, since they enter the map only when
// they are handed over.
bool PersistentObjectQueries::IsObjectLoaded(int32_t instanceID)
{
    Object::LockInstanceIDMap();
    const bool loaded = Object::FindInstanceIDInMap(instanceID) != nullptr;
    Object::UnlockInstanceIDMap();
    return loaded;
}

void PersistentObjectQueries::GetObjectLocations(const int32_t* instanceIDs, size_t count,
                                                 AssetBundleObjectLocation* locations)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.assign(instanceIDs, instanceIDs + count);
    dynamic_array<const TypeRecord*> classes(kMemTempAlloc);
    dynamic_array<FileObjectKey> keys(kMemTempAlloc);
    // Both result arrays run parallel to ids; a negative file index marks an ID without a stored
    // location.
    GetPersistentManager().ClassesOfPersistentObjects(ids, classes, keys);
    // Scripts load first; the class sits above this layer, so it is found by name.
    const TypeRecord* script = GetTypeRegistry().FindTypeByName("MonoScript");
    for (size_t i = 0; i < count; ++i)
    {
        const bool known = keys[i].fileIndex >= 0;
        // An unknown object gets slot 0 and identifier 0, which look like ordinary values, so the
        // known flag has to be read first.
        locations[i] = AssetBundleObjectLocation{
            known, known && script != nullptr && classes[i] != nullptr && classes[i]->IsDerivedFrom(script),
            known ? static_cast<uint32_t>(keys[i].fileIndex) : 0u, known ? keys[i].localIdentifier : 0};
    }
}
