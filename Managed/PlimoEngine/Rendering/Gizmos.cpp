/*
 * Forwards each debug drawing call to an engine function looked up by its managed signature.
 * Vectors and the colour go by address, viewed as the engine's own math types through AsNative,
 * while radii go by value. No state is kept on this side: set_color hands its value straight to
 * the engine.
 */
#include "Managed/PlimoEngine/Rendering/Gizmos.h"

#include "Managed/PlimoEngine/Core/NativeLayout.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"

using PlimoEngine::Color;
using PlimoEngine::Gizmos;
using PlimoEngine::Vector3;

// The prefix is joined to Signature as adjacent string literals, so the argument must itself be a
// literal.
#define GIZMOS_ICALL(Signature, Type) PLIMO_ICALL("PlimoEngine.Gizmos::" Signature, Type)

void Gizmos::DrawLine(Vector3 from, Vector3 to)
{
    // Each & in the signature text stands for a pointer in the function type, so the two must be
    // changed together.
    GIZMOS_ICALL("INTERNAL_CALL_DrawLine(PlimoEngine.Vector3&,PlimoEngine.Vector3&)",
                 void (*)(Vector3f*, Vector3f*))
    (AsNative<Vector3f>(from), AsNative<Vector3f>(to));
}

void Gizmos::DrawWireSphere(Vector3 center, float radius)
{
    GIZMOS_ICALL("INTERNAL_CALL_DrawWireSphere(PlimoEngine.Vector3&,System.Single)",
                 void (*)(Vector3f*, float))
    (AsNative<Vector3f>(center), radius);
}

void Gizmos::DrawSphere(Vector3 center, float radius)
{
    GIZMOS_ICALL("INTERNAL_CALL_DrawSphere(PlimoEngine.Vector3&,System.Single)", void (*)(Vector3f*, float))
    (AsNative<Vector3f>(center), radius);
}

void Gizmos::DrawWireCube(Vector3 center, Vector3 size)
{
    // Centre and size have the same C++ type, so swapping them would still compile.
    GIZMOS_ICALL("INTERNAL_CALL_DrawWireCube(PlimoEngine.Vector3&,PlimoEngine.Vector3&)",
                 void (*)(Vector3f*, Vector3f*))
    (AsNative<Vector3f>(center), AsNative<Vector3f>(size));
}

void Gizmos::DrawCube(Vector3 center, Vector3 size)
{
    GIZMOS_ICALL("INTERNAL_CALL_DrawCube(PlimoEngine.Vector3&,PlimoEngine.Vector3&)",
                 void (*)(Vector3f*, Vector3f*))
    (AsNative<Vector3f>(center), AsNative<Vector3f>(size));
}

void Gizmos::set_color(Color value)
{
    // The name starts with INTERNAL_set_, without the CALL_ of the drawing functions.
    GIZMOS_ICALL("INTERNAL_set_color(PlimoEngine.Color&)", void (*)(ColorRGBA*))(AsNative<ColorRGBA>(value));
}

PLIMO_DESCRIBE(Gizmos, kPlimoEngineImage, "PlimoEngine", "Gizmos")
{
    d.Method("DrawLine", &Gizmos::DrawLine);
    d.Method("DrawWireSphere", &Gizmos::DrawWireSphere);
    d.Method("DrawSphere", &Gizmos::DrawSphere);
    d.Method("DrawWireCube", &Gizmos::DrawWireCube);
    d.Method("DrawCube", &Gizmos::DrawCube);
    d.Method("set_color", &Gizmos::set_color);
}
