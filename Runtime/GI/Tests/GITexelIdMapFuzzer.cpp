/*
 * Feeds each fuzzer input as a stream to the texel id map reader and destroys the map it returns.
 */
#include "Runtime/GI/Tests/GIDataFuzzing.h"
#include "Runtime/GI/Enlighten/GIDataReaders.h"
#include "Runtime/GI/Enlighten/GITexelIdMap.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return InitializeGIDataFuzzing();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzGIData(data, size, [](Geo::IGeoInputStream& stream) { GITexelIdMap::Destroy(ReadGITexelIdMap(stream)); });
}
