/*
 * Builds the 128-bit fingerprints by feeding each result back as the next seed, which makes the
 * order of chained values significant. Vectors and matrices are rounded to integers first.
 */
#include "Runtime/GI/Inputs/GIHashing.h"

#include "Runtime/Core/Hash/SpookyHash.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace
{
int32_t Quantize(float v)
{
    const double scaled = double(v) * 1000.0 + 0.5;
    // Out of range (and not-a-number) values would make the conversion undefined.
    if (!(scaled > -2147483648.0))
        return INT32_MIN;
    if (!(scaled < 2147483647.0))
        return INT32_MAX;
    return int32_t(scaled);
}
} // namespace

void ChainGIHash(Hash128& running, const void* bytes, size_t length)
{
    uint64_t words[2];
    std::memcpy(words, running.bytes, 16);
    SpookyHash::Hash128(bytes, length, &words[0], &words[1]);
    std::memcpy(running.bytes, words, 16);
}

Hash128 HashQuantizedVector3(const Vector3f& v)
{
    const int32_t q[3] = {Quantize(v.x), Quantize(v.y), Quantize(v.z)};
    Hash128 hash;
    ChainGIHash(hash, q, sizeof(q));
    return hash;
}

Hash128 HashQuantizedMatrix(const Matrix4x4f& m)
{
    int32_t q[16];
    for (int i = 0; i < 16; ++i)
        q[i] = Quantize(m[i]);
    Hash128 hash;
    ChainGIHash(hash, q, sizeof(q));
    return hash;
}
