#pragma once

#include <cstdint>

// A system's per-texel chart identifiers, rows one after the other; texels with equal identifiers belong
// to one chart. Record and data live under label "GI".
struct GITexelIdMap
{
    uint32_t* data;
    int32_t width;
    int32_t height;

    // Data is allocated, uninitialised, only for a positive size.
    static GITexelIdMap* Create(int32_t width, int32_t height);
    static void Destroy(GITexelIdMap* map);
};
