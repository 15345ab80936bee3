/*
 * A plain pair of floats with componentwise arithmetic, fixed at 8 bytes so that arrays of it stay
 * tightly packed.
 */
#pragma once

struct Vector2f
{
    float x, y;

    /* A plain declaration leaves x and y unset; Vector2f{} zeroes them. */
    Vector2f() = default;
    constexpr Vector2f(float x_, float y_) : x(x_), y(y_) {}

    friend constexpr Vector2f operator+(const Vector2f& a, const Vector2f& b)
    {
        return {a.x + b.x, a.y + b.y};
    }
    friend constexpr Vector2f operator-(const Vector2f& a, const Vector2f& b)
    {
        return {a.x - b.x, a.y - b.y};
    }
    friend constexpr Vector2f operator*(const Vector2f& a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr bool operator==(const Vector2f& a, const Vector2f& b)
    {
        return a.x == b.x && a.y == b.y;
    }
};
static_assert(sizeof(Vector2f) == 8);
