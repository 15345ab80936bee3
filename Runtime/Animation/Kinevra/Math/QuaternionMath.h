#pragma once

#include "Runtime/Animation/Kinevra/Constants/Math.h"

#include <cmath>
#include <cstring>

// The vector, quaternion and transform algebra of the animation core. Quaternions are (x, y, z, w) with
// w the scalar part; Mul(a, b) rotates by b first, then by a.
namespace kinevra
{
namespace math
{
template <typename V>
inline V Add(const V& a, const V& b)
{
    return V(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
template <typename V>
inline V Sub(const V& a, const V& b)
{
    return V(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
template <typename V>
inline V Scale(const V& a, float k)
{
    return V(a.x * k, a.y * k, a.z * k, a.w * k);
}
// a + k * b, the step of every linear blend.
template <typename V>
inline V MulAdd(const V& a, const V& b, float k)
{
    return V(a.x + b.x * k, a.y + b.y * k, a.z + b.z * k, a.w + b.w * k);
}
template <typename V>
inline V CompMul(const V& a, const V& b)
{
    return V(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w);
}
inline float Dot(const float4& a, const float4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline float4 Conj(const float4& q)
{
    return float4(-q.x, -q.y, -q.z, q.w);
}
// Hamilton product.
inline float4 Mul(const float4& a, const float4& b)
{
    return float4(
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
        a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
// Rotates the x, y, z part of v; w passes through.
inline float3 Rotate(const float4& q, const float3& v)
{
    // v + 2w (q × v) + 2 q × (q × v)
    const float cx = q.y * v.z - q.z * v.y, cy = q.z * v.x - q.x * v.z, cz = q.x * v.y - q.y * v.x;
    const float dx = q.y * cz - q.z * cy, dy = q.z * cx - q.x * cz, dz = q.x * cy - q.y * cx;
    return float3(v.x + 2 * (q.w * cx + dx), v.y + 2 * (q.w * cy + dy), v.z + 2 * (q.w * cz + dz), v.w);
}
inline bool SignBitSet(float value)
{
    return std::signbit(value);
}
// v turned into the hemisphere of ref, so blends of the two take the short way.
inline float4 Align(const float4& v, const float4& ref)
{
    return SignBitSet(Dot(v, ref)) ? Scale(v, -1.0f) : v;
}
inline float Dot3(const float3& a, const float3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline float3 Cross(const float3& a, const float3& b)
{
    return float3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float Length3(const float3& v)
{
    return std::sqrt(Dot3(v, v));
}
// The shortest rotation turning a onto b, unnormalised; zero when either is zero or they are opposite.
inline float4 ArcBetween(const float3& a, const float3& b)
{
    const float3 axis = Cross(a, b);
    return float4(axis.x, axis.y, axis.z, Dot3(a, b) + std::sqrt(Dot3(a, a) * Dot3(b, b)));
}
// Unit length; a quaternion of length 0 has no direction and becomes the identity.
inline float4 Normalize(const float4& q)
{
    const float lengthSquared = Dot(q, q);
    if (!(lengthSquared > 0.0f))
        return float4(0, 0, 0, 1);
    return Scale(q, 1.0f / std::sqrt(lengthSquared));
}
// A rotation that goes the part w of the way of q.
inline float4 QuatWeight(const float4& q, float w)
{
    return Normalize(float4(w * q.x, w * q.y, w * q.z, q.w));
}
// 1/x per component, 0 for magnitudes below 1e-9 so a flattened parent gives no infinities.
inline float3 SafeReciprocal(const float3& v)
{
    auto one = [](float x) { return std::fabs(x) < 1e-9f ? 0.0f : 1.0f / x; };
    return float3(one(v.x), one(v.y), one(v.z), one(v.w));
}
// The global transform of child c under parent p (rotations not normalised).
inline xform Compose(const xform& p, const xform& c)
{
    xform r;
    r.t = Add(p.t, Rotate(p.q, CompMul(p.s, c.t)));
    r.q = Mul(p.q, c.q);
    r.s = CompMul(p.s, c.s);
    return r;
}
// The local transform of a node at global g under a parent at global p.
inline xform InverseCompose(const xform& p, const xform& g)
{
    const float4 inverse = Conj(p.q);
    const float3 reciprocal = SafeReciprocal(p.s);
    xform r;
    r.t = CompMul(Rotate(inverse, Sub(g.t, p.t)), reciprocal);
    r.q = Mul(inverse, g.q);
    r.s = CompMul(g.s, reciprocal);
    return r;
}
} // namespace math
} // namespace kinevra
