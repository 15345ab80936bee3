/*
 * Compares, hashes and prints rectangles, and registers the rectangle, plane, layer mask and
 * resolution types by name. Equality and hash both work from the same four stored floats, never
 * from the derived maximum edges. Printing walks those floats in memory order, so it depends on
 * the field layout.
 */
#include "Managed/PlimoEngine/Math/Geometry.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/Math/ValueSupport.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Math/Rect.h"

#include <cstddef>

namespace PlimoEngine
{
// A rectangle must keep the engine's layout of x, y, width and height.
static_assert(sizeof(Rect) == sizeof(Rectf) && offsetof(Rect, y) == offsetof(Rectf, y) &&
              offsetof(Rect, width) == offsetof(Rectf, width) &&
              offsetof(Rect, height) == offsetof(Rectf, height));

bool Rect::Equals(brenic::Ref<System::Object> other) const
{
    using MathSupport::FloatEquals;
    const Rect* value = MathSupport::UnboxExact<Rect>(other);
    // The null test guards the reads after it, and the first field that differs ends the
    // comparison. Rectangles match only if stored alike: one with a negative width differs from
    // the one covering the same area with a positive width.
    return value != nullptr && FloatEquals(x, value->x) && FloatEquals(y, value->y) &&
           FloatEquals(width, value->width) && FloatEquals(height, value->height);
}

// Must use the same fields as Equals, so that equal rectangles hash alike. For x 1, y 2, width 3
// and height 4 the hashes go in as those of 1, 3, 2, 4.
int32_t Rect::GetHashCode() const
{
    using MathSupport::FloatHash;
    // Width before y.
    return MathSupport::CombineHashes(FloatHash(x), FloatHash(width), FloatHash(y), FloatHash(height));
}

brenic::Ref<System::String> Rect::ToString() const
{
    // Here y does come before width, because the four floats are read straight from memory
    // starting at x.
    return MathSupport::FormatFloats("(x:{0}, y:{1}, width:{2}, height:{3})", &x, 4);
}
} // namespace PlimoEngine

using PlimoEngine::LayerMask;
using PlimoEngine::Rect;
using PlimoEngine::Vector2;
using PlimoEngine::Vector3;

PLIMO_DESCRIBE_VALUE_TYPE(Rect, kPlimoEngineImage, "PlimoEngine", "Rect")
{
    d.Field("x", &Rect::x);
    d.Field("y", &Rect::y);
    d.Field("width", &Rect::width);
    d.Field("height", &Rect::height);
    d.Method(".ctor", &Rect::Ctor);
    d.Method("get_x", &Rect::get_x);
    d.Method("set_x", &Rect::set_x);
    d.Method("get_y", &Rect::get_y);
    d.Method("set_y", &Rect::set_y);
    d.Method("get_width", &Rect::get_width);
    d.Method("set_width", &Rect::set_width);
    d.Method("get_height", &Rect::get_height);
    d.Method("set_height", &Rect::set_height);
    d.Method("get_xMin", &Rect::get_xMin);
    d.Method("get_yMin", &Rect::get_yMin);
    d.Method("get_xMax", &Rect::get_xMax);
    d.Method("get_yMax", &Rect::get_yMax);
    // Both overloads share one name, so the casts choose which is registered; the Vector3 one
    // ignores z.
    d.Method("Contains", static_cast<bool (Rect::*)(Vector2) const>(&Rect::Contains));
    d.Method("Contains", static_cast<bool (Rect::*)(Vector3) const>(&Rect::Contains));
    d.Method("Equals", &Rect::Equals);
    d.Method("GetHashCode", &Rect::GetHashCode);
    d.Method("ToString", &Rect::ToString);
}

// The type has no fields or methods, so only its name is registered.
PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Plane, kPlimoEngineImage, "PlimoEngine", "Plane")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(LayerMask, kPlimoEngineImage, "PlimoEngine", "LayerMask")
{
    d.Field("mask", &LayerMask::mask);
    // The two conversions differ only in direction. The bits pass through unchanged: 5 becomes a
    // mask that admits layers 0 and 2.
    d.Method("op_Implicit", static_cast<LayerMask (*)(int32_t)>(&LayerMask::op_Implicit));
    d.Method("op_Implicit", static_cast<int32_t (*)(LayerMask)>(&LayerMask::op_Implicit));
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Resolution, kPlimoEngineImage, "PlimoEngine", "Resolution")
{
}
