#pragma once

#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

// The terrain's height samples: a grid of width x height samples spaced by scale.x and scale.z, heights
// up to scale.y.
class Heightmap
{
public:
    Heightmap() : m_Width(0), m_Height(0), m_Scale(1, 1, 1) {}

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    void SetResolution(int32_t width, int32_t height)
    {
        m_Width = width;
        m_Height = height;
    }
    const Vector3f& GetScale() const { return m_Scale; }
    void SetScale(const Vector3f& scale) { m_Scale = scale; }

    // The world size the samples span.
    Vector3f GetSize() const
    {
        return Vector3f(m_Scale.x * float(m_Width - 1), m_Scale.y, m_Scale.z * float(m_Height - 1));
    }

private:
    int32_t m_Width;
    int32_t m_Height;
    Vector3f m_Scale;
};
