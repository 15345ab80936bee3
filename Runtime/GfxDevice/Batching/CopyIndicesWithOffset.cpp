/*
 * Rebases a run of 16-bit indices by the difference of the two base vertices and adds joining and
 * padding indices for strips, so dst may need up to three entries more than count.
 */
#include "Runtime/GfxDevice/Batching/CopyIndicesWithOffset.h"

size_t CopyIndicesWithOffset(uint16_t* dst, const uint16_t* src, size_t count, int sourceBaseVertex,
                             int destBaseVertex, bool strip, int previousIndex)
{
    const int delta = destBaseVertex - sourceBaseVertex;
    uint16_t* out = dst;
    if (count == 0)
        return 0;
    // Two joining indices leave the parity of the strip's position unchanged.
    if (strip && previousIndex >= 0)
    {
        out[0] = uint16_t(previousIndex);
        out[1] = uint16_t(src[0] + delta);
        out += 2;
    }
    size_t i = 0;
    for (; i + 1 < count; i += 2)
    {
        out[0] = uint16_t(src[i] + delta);
        out[1] = uint16_t(src[i + 1] + delta);
        out += 2;
    }
    if (i < count)
        *out++ = uint16_t(src[i] + delta);
    if (strip && (count & 1) != 0)
    {
        *out = out[-1];
        ++out;
    }
    return size_t(out - dst);
}
