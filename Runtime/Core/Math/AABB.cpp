/*
 * Encloses a transformed box in a new axis-aligned one by transforming its eight corners and
 * keeping the smallest and largest coordinate on each axis.
 */
#include "Runtime/Core/Math/AABB.h"

#include "Runtime/Core/Math/Matrix4x4.h"

#include <algorithm>

MinMaxAABB TransformMinMaxAABB(const MinMaxAABB& box, const Matrix4x4f& matrix)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Starts inside out, so the first corner replaces both ends.
    MinMaxAABB out(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
    for (int k = 0; k < 8; ++k)
    {
        // The bits of k pick the sides: k = 5 takes maximum x, minimum y and maximum z.
        const Vector3f corner((k & 1) ? box.m_Max.x : box.m_Min.x, (k & 2) ? box.m_Max.y : box.m_Min.y,
                              (k & 4) ? box.m_Max.z : box.m_Min.z);
        const Vector3f p = matrix.MultiplyPoint3(corner);
        out.m_Min =
            Vector3f(std::min(out.m_Min.x, p.x), std::min(out.m_Min.y, p.y), std::min(out.m_Min.z, p.z));
        out.m_Max =
            Vector3f(std::max(out.m_Max.x, p.x), std::max(out.m_Max.y, p.y), std::max(out.m_Max.z, p.z));
    }
    return out;
}
