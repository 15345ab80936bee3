/*
 * A packed quadruple of floats with indexing and exact comparison.
 */
#pragma once

struct Vector4f
{
    float x, y, z, w;

    Vector4f() = default;
    constexpr Vector4f(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    /* i must be 0 to 3; it steps from x through the adjacent members unchecked. */
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    friend constexpr bool operator==(const Vector4f& a, const Vector4f& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
};
static_assert(sizeof(Vector4f) == 16);
