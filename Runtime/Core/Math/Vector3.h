/*
 * Supplies a packed triple of floats with componentwise arithmetic and the dot, cross, length and
 * normalise functions built on it.
 */
#pragma once

#include <cmath>

struct Vector3f
{
    float x, y, z;

    Vector3f() = default;
    constexpr Vector3f(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    // Indexes from x and relies on the three floats lying next to each other; i must be 0 to 2, as
    // nothing checks it.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    Vector3f& operator+=(const Vector3f& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3f& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }

    friend constexpr Vector3f operator+(const Vector3f& a, const Vector3f& b)
    {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }
    friend constexpr Vector3f operator-(const Vector3f& a, const Vector3f& b)
    {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    friend constexpr Vector3f operator-(const Vector3f& a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vector3f operator*(const Vector3f& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vector3f operator*(float s, const Vector3f& a) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vector3f operator/(const Vector3f& a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    // Exact comparison with no tolerance: 0 equals -0, and a vector holding a NaN is unequal even
    // to itself.
    friend constexpr bool operator==(const Vector3f& a, const Vector3f& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
};
static_assert(sizeof(Vector3f) == 12);

inline constexpr float Dot(const Vector3f& a, const Vector3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Order matters, since swapping the arguments flips the sign: (1,0,0) with (0,1,0) gives (0,0,1).
inline constexpr Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float SqrMagnitude(const Vector3f& v)
{
    return Dot(v, v);
}

// The length; written abs(v) in the rotation formulas.
inline float Magnitude(const Vector3f& v)
{
    return std::sqrt(Dot(v, v));
}

// The vector must have a nonzero length, because a zero one divides 0 by 0 and yields NaNs. For
// example, (3,0,4) has length 5 and becomes (0.6,0,0.8).
inline Vector3f Normalize(const Vector3f& v)
{
    return v / Magnitude(v);
}
