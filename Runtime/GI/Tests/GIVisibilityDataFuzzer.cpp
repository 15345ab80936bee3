/*
 * Feeds each fuzzer input as a stream to the visibility data reader and frees what it returns.
 */
#include "Runtime/GI/Tests/GIDataFuzzing.h"
#include "Platform/Enlighten/EnlightenReaders.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return InitializeGIDataFuzzing();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzGIData(data, size, [](Geo::IGeoInputStream& stream) { Enlighten::FreeVisibilityData(Enlighten::ReadVisibilityData(stream)); });
}
