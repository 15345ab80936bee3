/*
 * Does quaternion arithmetic by value, component by component, without normalising along the way.
 * Rounding makes long chains of products drift from unit length, so code that needs a pure
 * rotation finishes with Normalize, which gets the length through Magnitude and Dot.
 */
#pragma once

#include <cmath>

// Rotation quaternion (x, y, z, w), w the scalar part; identity is (0, 0, 0, 1).
struct Quaternionf
{
    float x, y, z, w;

    // Leaves the components unset, so a plain local must be written before it is read.
    Quaternionf() = default;
    constexpr Quaternionf(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternionf Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    // Relies on the four floats lying in declaration order: index 3 is w, and i must stay within
    // 0..3.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    friend constexpr Quaternionf operator+(const Quaternionf& a, const Quaternionf& b)
    {
        return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
    }
    friend constexpr Quaternionf operator-(const Quaternionf& a, const Quaternionf& b)
    {
        return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    }
    friend constexpr Quaternionf operator-(const Quaternionf& a) { return {-a.x, -a.y, -a.z, -a.w}; }
    friend constexpr Quaternionf operator*(const Quaternionf& a, float s)
    {
        return {a.x * s, a.y * s, a.z * s, a.w * s};
    }
    friend constexpr Quaternionf operator/(const Quaternionf& a, float s)
    {
        return {a.x / s, a.y / s, a.z / s, a.w / s};
    }

    // Hamilton product: a * b applies b first.
    friend constexpr Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
    {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }

    // Exact comparison: q and -q are unequal here although they describe the same rotation.
    friend constexpr bool operator==(const Quaternionf& a, const Quaternionf& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
};
static_assert(sizeof(Quaternionf) == 16);

inline constexpr float Dot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// Equals the inverse rotation only for a unit quaternion.
inline constexpr Quaternionf Conjugate(const Quaternionf& q)
{
    return {-q.x, -q.y, -q.z, q.w};
}

inline float Magnitude(const Quaternionf& q)
{
    return std::sqrt(Dot(q, q));
}

// q must be non-zero; all zeros would give 0 / 0, hence NaN components.
inline Quaternionf Normalize(const Quaternionf& q)
{
    return q / Magnitude(q);
}
