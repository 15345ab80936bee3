/*
 * Converts, blends, compares and prints colours, and registers both colour types by name. Float
 * colours turn into byte colours one channel at a time through ToByte, which bounds the value
 * before it narrows it. Comparison borrows the four-component vector's rules, and printing reads
 * the channels as a run of four values in memory.
 */
#include "Managed/PlimoEngine/Math/Colors.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Math/ValueSupport.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Numbers.h"
#include "Runtime/Core/Math/Color.h"

#include <cstddef>

namespace PlimoEngine
{
// These layouts must match the engine's own colour types, channel for channel.
static_assert(sizeof(Color) == sizeof(ColorRGBA) && offsetof(Color, g) == offsetof(ColorRGBA, g) &&
              offsetof(Color, b) == offsetof(ColorRGBA, b) && offsetof(Color, a) == offsetof(ColorRGBA, a));
// r is the low byte of the colour read as a little-endian 32-bit integer.
static_assert(sizeof(Color32) == sizeof(ColorRGBA8) && offsetof(Color32, r) == 0 &&
              offsetof(Color32, a) == 3);

namespace
{
// Shared by both types, so a float colour and a byte colour differ in text only by their numbers.
constexpr char kColorFormat[] = "RGBA({0}, {1}, {2}, {3})";

// Clamped to 0..1, scaled by 255 and converted by the float-to-integer rule: toward zero, NaN gives 0.
uint8_t ToByte(float value)
{
    // The clamp keeps the product within 0 to 255, so the narrowing cannot wrap. The fraction is
    // dropped, not rounded: 0.5 gives 127.5 and then 127, and 0.999 gives 254.
    return static_cast<uint8_t>(brenic::FloatToInt32(Mathf::Clamp01(value) * 255.0f));
}
} // namespace

Color Color::Lerp(Color a, Color b, float t)
{
    // The blend never runs past either end: t = 2 is taken as 1 and gives b, up to float rounding.
    // Alpha is blended like the other channels.
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

bool Color::Equals(brenic::Ref<System::Object> other) const
{
    const Color* value = MathSupport::UnboxExact<Color>(other);
    // The null test must come first, since the right side dereferences the unboxed value.
    return value != nullptr && op_Implicit(*this).EqualsValue(op_Implicit(*value));
}

brenic::Ref<System::String> Color::ToString() const
{
    // Reads four floats starting at r, which relies on r, g, b and a lying next to each other in
    // that order.
    return MathSupport::FormatFloats(kColorFormat, &r, 4);
}

Color32 Color32::op_Implicit(Color c)
{
    // Lossy: 1.5 becomes 255 and -0.2 becomes 0, so converting back could not restore such values.
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

brenic::Ref<System::String> Color32::ToString() const
{
    // The channels are bytes here, so this uses FormatValues where Color uses FormatFloats.
    return MathSupport::FormatValues(kColorFormat, &r, 4);
}
} // namespace PlimoEngine

using PlimoEngine::Color;
using PlimoEngine::Color32;

PLIMO_DESCRIBE_VALUE_TYPE(Color, kPlimoEngineImage, "PlimoEngine", "Color")
{
    d.Field("r", &Color::r, brenic::kFieldPublic);
    d.Field("g", &Color::g, brenic::kFieldPublic);
    d.Field("b", &Color::b, brenic::kFieldPublic);
    d.Field("a", &Color::a, brenic::kFieldPublic);
    // The casts pick one overload each; both constructors go under the same name and are told
    // apart by their parameters.
    d.Method(".ctor", static_cast<void (Color::*)(float, float, float, float)>(&Color::Ctor));
    d.Method(".ctor", static_cast<void (Color::*)(float, float, float)>(&Color::Ctor));
    d.Method("get_red", &Color::get_red);
    d.Method("get_green", &Color::get_green);
    d.Method("get_blue", &Color::get_blue);
    d.Method("get_white", &Color::get_white);
    d.Method("get_black", &Color::get_black);
    d.Method("get_yellow", &Color::get_yellow);
    d.Method("get_cyan", &Color::get_cyan);
    d.Method("get_magenta", &Color::get_magenta);
    d.Method("get_gray", &Color::get_gray);
    d.Method("get_clear", &Color::get_clear);
    d.Method("Lerp", &Color::Lerp);
    d.Method("op_Implicit", &Color::op_Implicit);
    d.Method("op_Equality", &Color::op_Equality);
    d.Method("op_Inequality", &Color::op_Inequality);
    d.Method("Equals", &Color::Equals);
    d.Method("GetHashCode", &Color::GetHashCode);
    d.Method("ToString", &Color::ToString);
}

PLIMO_DESCRIBE_VALUE_TYPE(Color32, kPlimoEngineImage, "PlimoEngine", "Color32")
{
    d.Field("r", &Color32::r, brenic::kFieldPublic);
    d.Field("g", &Color32::g, brenic::kFieldPublic);
    d.Field("b", &Color32::b, brenic::kFieldPublic);
    d.Field("a", &Color32::a, brenic::kFieldPublic);
    d.Method(".ctor", &Color32::Ctor);
    d.Method("op_Implicit", &Color32::op_Implicit);
    d.Method("ToString", &Color32::ToString);
}
