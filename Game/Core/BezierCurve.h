#pragma once

#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

// The quadratic curve thrown objects fly along; its length is that of the control polygon.

namespace Marrowtide
{
class BezierCurve : public System::Object
{
    PLIMO_CLASS(BezierCurve, System::Object)
public:
    void Ctor();
    void CtorPoints(PlimoEngine::Vector3 p0_, PlimoEngine::Vector3 p1_, PlimoEngine::Vector3 p2_)
    {
        Set(p0_, p1_, p2_);
    }
    static brenic::Ref<BezierCurve> New(PlimoEngine::Vector3 p0, PlimoEngine::Vector3 p1,
                                        PlimoEngine::Vector3 p2);

    void Set(PlimoEngine::Vector3 p0_, PlimoEngine::Vector3 p1_, PlimoEngine::Vector3 p2_);
    // t is not clamped: outside [0, 1] the parabola is extrapolated.
    PlimoEngine::Vector3 Evaluate(float t) const;
    // A caller may set a length of its own in place of the control polygon's.
    float get_Length() const { return length; }
    void set_Length(float value) { length = value; }

    PlimoEngine::Vector3 p0;
    PlimoEngine::Vector3 p1;
    PlimoEngine::Vector3 p2;
    float length;
};
} // namespace Marrowtide
