/*
 * Declares a colour of four floats and one of four bytes. The float type leans on Vector4: its
 * operators and hash convert the colour first and let the vector do the work. The byte type is
 * made from the float one by a conversion.
 */
#pragma once

#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Colours, as floats and as bytes.

namespace PlimoEngine
{
struct Color
{
    PLIMO_VALUE_TYPE(Color)
public:
    static Color New(float r, float g, float b, float a) { return Color{r, g, b, a}; }
    void Ctor(float r_, float g_, float b_, float a_)
    {
        r = r_;
        g = g_;
        b = b_;
        a = a_;
    }
    // Without an alpha the colour is opaque.
    void Ctor(float r_, float g_, float b_) { Ctor(r_, g_, b_, 1.0f); }

    static Color get_red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static Color get_green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static Color get_blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    static Color get_white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static Color get_black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    // Not pure red plus green: green is about 0.922 and blue about 0.016.
    static Color get_yellow() { return {1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f}; }
    static Color get_cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
    static Color get_magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
    static Color get_gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
    static Color get_clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    static Color Lerp(Color a, Color b, float t);
    // Copies the channels unchanged, with r as x and a as w, and does not clamp them.
    static Vector4 op_Implicit(Color c) { return {c.r, c.g, c.b, c.a}; }
    static bool op_Equality(Color lhs, Color rhs)
    {
        // The comparison rule is that of Vector4's operator; Equals uses EqualsValue instead, so
        // changing one does not change the other.
        return Vector4::op_Equality(op_Implicit(lhs), op_Implicit(rhs));
    }
    static bool op_Inequality(Color lhs, Color rhs) { return !op_Equality(lhs, rhs); }
    bool Equals(brenic::Ref<System::Object> other) const;
    int32_t GetHashCode() const { return op_Implicit(*this).GetHashCode(); }
    brenic::Ref<System::String> ToString() const;

    // The order is fixed: ToString reads from r onwards, and the layout is checked against the
    // engine's.
    float r;
    float g;
    float b;
    float a;
};

struct Color32
{
    PLIMO_VALUE_TYPE(Color32)
public:
    static Color32 New(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return Color32{r, g, b, a}; }
    void Ctor(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_)
    {
        r = r_;
        g = g_;
        b = b_;
        a = a_;
    }

    static Color32 op_Implicit(Color c);
    brenic::Ref<System::String> ToString() const;

    // One byte each with no padding, so r is at offset 0 and a at offset 3.
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;
};
} // namespace PlimoEngine
