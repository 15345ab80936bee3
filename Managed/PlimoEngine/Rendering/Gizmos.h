#pragma once

#include "Managed/PlimoEngine/Math/Colors.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

// Debug drawing for editing tools. The player registers every call and draws nothing, so game code may
// call them anywhere.

namespace PlimoEngine
{
class Gizmos : public System::Object
{
    PLIMO_CLASS(Gizmos, System::Object)
public:
    static void DrawLine(Vector3 from, Vector3 to);
    static void DrawWireSphere(Vector3 center, float radius);
    static void DrawSphere(Vector3 center, float radius);
    static void DrawWireCube(Vector3 center, Vector3 size);
    static void DrawCube(Vector3 center, Vector3 size);
    static void set_color(Color value);
};
} // namespace PlimoEngine
