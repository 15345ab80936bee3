/*
 * Turns triangle strips into plain triangle lists, and a triangle list back into one strip. The
 * raw-pointer forms run one template loop directly, while the array forms first count the real
 * triangles, grow the array once and let that same loop fill the new tail. Counting and writing
 * must skip the same windows, or the loop would run past the space made for it. The way back is
 * left to StripBuilder, whose result is taken only when it is a single strip.
 */
#include "Runtime/Meshes/Strips/TriangleStrips.h"

#include "Runtime/Meshes/Strips/StripBuilder.h"

namespace
{
inline bool IsDegenerate(uint32_t a, uint32_t b, uint32_t c)
{
    return a == b || b == c || a == c;
}

template <typename Index>
void DestripifyInto(const uint16_t* strip, uint32_t count, Index* out)
{
    // Adding to i instead of subtracting from count keeps counts 0 and 1 from wrapping. Strip 0 1
    // 2 3 gives 0 1 2, then 2 1 3 for the odd window.
    for (uint32_t i = 0; i + 2 < count; ++i)
    {
        const uint16_t a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (IsDegenerate(a, b, c))
            continue;
        // The parity is the window's position, so joining degenerates keep the next windows' winding.
        const bool odd = (i & 1) != 0;
        *out++ = Index(odd ? b : a);
        *out++ = Index(odd ? a : b);
        *out++ = Index(c);
    }
}

template <typename Index>
void DestripifyAppend(const uint16_t* strip, uint32_t count, dynamic_array<Index>& out)
{
    const uint32_t triangles = CountTrianglesInStrip(strip, count);
    if (triangles == 0)
        return;
    // The old size is where writing starts; the pointer is formed only after the resize, which may
    // move the storage.
    const size_t start = out.size();
    if (!out.resize_initialized(start + size_t(triangles) * 3, Index(0)))
        return;
    DestripifyInto(strip, count, out.data() + start);
}
} // namespace

uint32_t CountTrianglesInStrip(const uint16_t* strip, uint32_t count)
{
    uint32_t triangles = 0;
    for (uint32_t i = 0; i + 2 < count; ++i)
    {
        if (!IsDegenerate(strip[i], strip[i + 1], strip[i + 2]))
            ++triangles;
    }
    return triangles;
}

void Destripify(const uint16_t* strip, uint32_t count, uint16_t* out)
{
    DestripifyInto(strip, count, out);
}

void Destripify(const uint16_t* strip, uint32_t count, uint32_t* out)
{
    DestripifyInto(strip, count, out);
}

void Destripify(const uint16_t* strip, uint32_t count, dynamic_array<uint16_t>& out)
{
    DestripifyAppend(strip, count, out);
}

void Destripify(const uint16_t* strip, uint32_t count, dynamic_array<uint32_t>& out)
{
    DestripifyAppend(strip, count, out);
}

bool Stripify(const uint32_t* indices, uint32_t indexCount, dynamic_array<uint32_t>& out)
{
    out.clear();
    if (indexCount == 0)
        return false;
    StripBuilder builder;
    StripResult result;
    if (!builder.Init(indexCount / 3, nullptr, indices) || !builder.Compute(result) || result.stripCount != 1)
        return false;
    const uint32_t length = result.lengths[0];
    // Strips are kept for the life of a mesh: hold exactly what the strip needs.
    if (out.capacity() != length)
    {
        out.clear_dealloc();
        if (!out.reserve(length))
            return false;
    }
    if (length > 0)
        out.assign(result.vertices, result.vertices + length);
    return true;
}
