#include "Runtime/Meshes/Strips/TriangleStrips.h"

#include "Runtime/Meshes/Strips/StripBuilder.h"

void ExpandTriangleStrip(const uint16_t* strip, uint32_t count, dynamic_array<uint32_t>& out)
{
    for (uint32_t i = 0; i + 2 < count; ++i)
    {
        const uint32_t a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a == b || b == c || a == c)
            continue;
        const bool odd = (i & 1) != 0;
        out.push_back(odd ? b : a);
        out.push_back(odd ? a : b);
        out.push_back(c);
    }
}

bool StripifyTriangleList(const uint32_t* indices, uint32_t indexCount, dynamic_array<uint32_t>& out)
{
    out.clear();
    if (indexCount == 0)
        return false;
    StripBuilder builder;
    StripResult result;
    if (!builder.Init(indexCount / 3, nullptr, indices) || !builder.Compute(result) || result.stripCount != 1)
        return false;
    if (result.lengths[0] > 0)
        out.assign(result.vertices, result.vertices + result.lengths[0]);
    return true;
}
