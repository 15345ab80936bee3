#pragma once

#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Rectangles, planes, layer masks and resolutions. Planes and resolutions have no members yet.

namespace PlimoEngine
{
// x and y are the minimum corner; the maximum is x + width, y + height.
struct Rect
{
    PLIMO_VALUE_TYPE(Rect)
public:
    static Rect New(float x, float y, float width, float height) { return Rect{x, y, width, height}; }
    void Ctor(float x_, float y_, float width_, float height_)
    {
        x = x_;
        y = y_;
        width = width_;
        height = height_;
    }

    float get_x() const { return x; }
    void set_x(float value) { x = value; }
    float get_y() const { return y; }
    void set_y(float value) { y = value; }
    float get_width() const { return width; }
    void set_width(float value) { width = value; }
    float get_height() const { return height; }
    void set_height(float value) { height = value; }
    float get_xMin() const { return x; }
    float get_yMin() const { return y; }
    float get_xMax() const { return x + width; }
    float get_yMax() const { return y + height; }
    // Half-open: the minimum edges are inside, the maximum edges are not; a NaN anywhere gives false.
    bool Contains(Vector2 point) const
    {
        return point.x >= x && point.x < get_xMax() && point.y >= y && point.y < get_yMax();
    }
    bool Contains(Vector3 point) const { return Contains(Vector2{point.x, point.y}); }

    bool Equals(brenic::Ref<System::Object> other) const;
    int32_t GetHashCode() const;
    brenic::Ref<System::String> ToString() const;

    float x;
    float y;
    float width;
    float height;
};

struct Plane
{
    PLIMO_VALUE_TYPE(Plane)
};

// Bit n admits layer n.
struct LayerMask
{
    PLIMO_VALUE_TYPE(LayerMask)
public:
    static LayerMask op_Implicit(int32_t mask) { return LayerMask{mask}; }
    static int32_t op_Implicit(LayerMask mask) { return mask.mask; }

    int32_t mask;
};

struct Resolution
{
    PLIMO_VALUE_TYPE(Resolution)
};
} // namespace PlimoEngine
