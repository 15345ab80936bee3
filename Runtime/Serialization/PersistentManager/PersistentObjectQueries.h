#pragma once

#include "Runtime/FileSystem/AssetBundles/AssetBundleManager.h"

// Answers the asset-bundle registry from the instance-ID map and the persistent manager: an object is
// loaded when it is in the map; its location is its file slot and local identifier.
class PersistentObjectQueries final : public AssetBundleObjectQueries
{
public:
    bool IsObjectLoaded(int32_t instanceID) override;
    void GetObjectLocations(const int32_t* instanceIDs, size_t count,
                            AssetBundleObjectLocation* locations) override;
};
