/*
 * Builds a quadratic curve from three points and evaluates positions on it. Both constructors and
 * any later reshaping go through Set, which stores the points and recomputes the length together.
 * Evaluate reads the points alone, so a length put in by a caller never changes the path.
 */
#include "Game/Core/BezierCurve.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/NewBlank.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
using PlimoEngine::Vector3;

namespace Marrowtide
{
void BezierCurve::Ctor()
{
    Set(Vector3::get_zero(), Vector3::get_zero(), Vector3::get_zero());
}

Ref<BezierCurve> BezierCurve::New(Vector3 p0, Vector3 p1, Vector3 p2)
{
    // The blank object has run no constructor, so CtorPoints is what fills its points and length.
    Ref<BezierCurve> curve = NewBlank<BezierCurve>();
    curve->CtorPoints(p0, p1, p2);
    return curve;
}

void BezierCurve::Set(Vector3 p0_, Vector3 p1_, Vector3 p2_)
{
    p0 = p0_;
    p1 = p1_;
    p2 = p2_;
    // This overwrites any length given through set_Length. Points (0,0,0), (3,4,0), (6,0,0) give 5
    // + 5 = 10, an upper bound on the true arc length.
    length = Vector3::Distance(p0, p1) + Vector3::Distance(p1, p2);
}

Vector3 BezierCurve::Evaluate(float t) const
{
    // The weights sum to 1: t = 0.5 gives 0.25, 0.5 and 0.25. The curve starts at p0 and ends at
    // p2 but is only pulled towards p1.
    const float u = 1.0f - t;
    return Vector3::op_Addition(
        Vector3::op_Addition(Vector3::op_Multiply(u * u, p0), Vector3::op_Multiply(2.0f * u * t, p1)),
        Vector3::op_Multiply(t * t, p2));
}
} // namespace Marrowtide

using Marrowtide::BezierCurve;
PLIMO_DESCRIBE(BezierCurve, kMarrowtideImage, "", "BezierCurve")
{
    d.Serializable();
    d.Field("p0", &BezierCurve::p0, brenic::kFieldPublic)
        .Field("p1", &BezierCurve::p1, brenic::kFieldPublic)
        .Field("p2", &BezierCurve::p2, brenic::kFieldPublic)
        .Field("length", &BezierCurve::length, brenic::kFieldPublic);
    d.Method(".ctor", &BezierCurve::CtorPoints);
    d.Method("Set", &BezierCurve::Set);
    d.Method("Evaluate", &BezierCurve::Evaluate);
    d.Method("get_Length", &BezierCurve::get_Length);
    d.Method("set_Length", &BezierCurve::set_Length);
}
