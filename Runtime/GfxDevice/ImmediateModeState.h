#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"

// The current values of immediate-mode drawing, which every vertex takes until changed.
struct ImmediateModeState
{
    enum
    {
        kMaxTexCoords = 8
    };

    // Back to a zero position and normal, white and zero texture coordinates.
    void ResetCurrent()
    {
        vertex = Vector3f(0.0f, 0.0f, 0.0f);
        normal = Vector3f(0.0f, 0.0f, 0.0f);
        color = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
        for (Vector3f& coord : texCoords)
            coord = Vector3f(0.0f, 0.0f, 0.0f);
    }

    Vector3f vertex;
    Vector3f normal;
    ColorRGBA color;
    Vector3f texCoords[kMaxTexCoords];
};
