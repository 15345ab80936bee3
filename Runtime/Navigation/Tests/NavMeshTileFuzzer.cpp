#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/Navigation/Store/NavMeshTileFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Tile blobs come from data files: whatever the bytes, the checks must decide without reading outside
// them, a blob they pass must be walkable along every index it holds, and the byte-order conversions
// must stay inside it.

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    std::vector<uint8_t> blob(input, input + size);
    if (!NavMeshStatusFailed(ValidateNavMeshTile(blob.data(), blob.size())))
    {
        NavMeshTileHeader header;
        NavMeshTileLayout layout;
        CheckNavMeshTile(blob.data(), blob.size(), header, layout);
        volatile float sink = 0;
        for (int32_t p = 0; p < header.polyCount; ++p)
        {
            NavMeshPoly poly;
            std::memcpy(&poly, blob.data() + layout.polys + uint64_t(p) * sizeof(poly), sizeof(poly));
            for (int i = 0; i < poly.vertCount; ++i)
            {
                float v[3];
                std::memcpy(v, blob.data() + layout.verts + uint64_t(poly.verts[i]) * 12, sizeof(v));
                sink = sink + v[0];
            }
        }
    }
    if (blob.size() >= sizeof(NavMeshTileHeader))
    {
        NavMeshDataSwapEndian(blob.data(), blob.size());
        NavMeshHeaderSwapEndian(blob.data());
        NavMeshHeaderSwapEndian(blob.data());
        NavMeshDataSwapEndian(blob.data(), blob.size());
    }
    return 0;
}
