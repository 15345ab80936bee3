#pragma once

#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

// A light that survived a camera's light culling, as the render loops read it.
struct CulledLight
{
    enum Type : int32_t
    {
        kSpot = 0,
        kDirectional = 1,
        kPoint = 2,
        kArea = 3,
    };
    int32_t type = kDirectional;
    // 0 no shadows, 1 hard, 2 soft.
    int32_t shadowType = 0;
    Vector3f position = Vector3f(0, 0, 0);
    // The range of a punctual light, the reach of an area light.
    float range = 0.0f;
    int32_t instanceID = 0;
    // What the light reaches on screen, in viewport fractions (x, y, width, height).
    float screenRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // The light's shadow is used by this render (its active-light entry says so).
    bool shadowUsed = false;
};
