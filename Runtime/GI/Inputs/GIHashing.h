#pragma once

#include "Runtime/Core/Hash/Hash128.h"

#include <cstddef>

struct Matrix4x4f;
struct Vector3f;

// The GI inputs' fingerprints: each value is hashed with the running hash as its seed.
void ChainGIHash(Hash128& running, const void* bytes, size_t length);
template <class T>
void ChainGIValue(Hash128& running, const T& value)
{
    ChainGIHash(running, &value, sizeof(value));
}
// Components truncated from v x 1000 + 0.5, so noise below a thousandth changes nothing.
Hash128 HashQuantizedVector3(const Vector3f& v);
Hash128 HashQuantizedMatrix(const Matrix4x4f& m);
