#pragma once

#include <cstdint>

// Stands in for the application's asset catalog of named data assets: each asset is a file of that name
// in a catalog folder inside the bundle.

struct DataAsset;

// The catalog folder: "<bundle>/AssetCatalog" unless set (tests point it at a temporary folder); null
// goes back to the bundle's folder.
void SetAssetCatalogFolder(const char* folder);

// Whether the system can read data assets at all (always on this platform).
bool AssetCatalogIsAvailable();

// The asset of that name with one reference, or null when there is none. Names that are empty, hold a
// "/" or "..", or name something other than a regular file are refused.
DataAsset* DataAssetCreate(const char* name);
void DataAssetRetain(DataAsset* asset);
void DataAssetRelease(DataAsset* asset);

// The byte length of the asset's data, fixed when the asset was made.
uint64_t DataAssetGetLength(const DataAsset* asset);
// Copies length bytes from offset; false when that range is not inside the data or the read fails.
bool DataAssetGetBytes(const DataAsset* asset, void* destination, uint64_t offset, uint64_t length);
