#pragma once

#include "Runtime/Core/Math/Vector3.h"

// A half-line: where it starts and the unit direction it runs in.
struct Ray
{
    Vector3f origin;
    Vector3f direction;
};
static_assert(sizeof(Ray) == 24);
