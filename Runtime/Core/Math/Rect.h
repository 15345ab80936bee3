/*
 * Describes an axis-aligned rectangle by its minimum corner and size.
 */
#pragma once

struct Rectf
{
    float x, y, width, height;

    Rectf() = default;
    constexpr Rectf(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}

    float GetXMax() const { return x + width; }
    float GetYMax() const { return y + height; }
    bool Contains(float px, float py) const
    {
        /* Maximum edges are excluded, so a zero or negative size contains nothing. */
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};
static_assert(sizeof(Rectf) == 16);
