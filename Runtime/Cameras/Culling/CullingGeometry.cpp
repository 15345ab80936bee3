#include "Runtime/Cameras/Culling/CullingGeometry.h"

#include <algorithm>

int PackPlanesSoA(const Vector4f* planes, int count, Vector4f* packed)
{
    count = std::min(count, kMaxPackedCullingPlanes);
    if (count <= 0)
        return 0;
    const int packedCount = (count + 3) & ~3;
    for (int i = 0; i < packedCount; ++i)
    {
        const Vector4f& plane = planes[std::min(i, count - 1)];
        Vector4f* block = packed + (i / 4) * 4;
        const int lane = i % 4;
        block[0][lane] = plane.x;
        block[1][lane] = plane.y;
        block[2][lane] = plane.z;
        block[3][lane] = plane.w;
    }
    return packedCount;
}

bool IntersectSpherePackedPlanes(const Vector4f& sphere, const Vector4f* packed, int packedCount)
{
    for (int first = 0; first < packedCount; first += 4)
    {
        const Vector4f* block = packed + first;
        for (int lane = 0; lane < 4; ++lane)
        {
            const float distance = block[0][lane] * sphere.x + block[1][lane] * sphere.y +
                                   block[2][lane] * sphere.z + block[3][lane];
            if (distance < -sphere.w)
                return false;
        }
    }
    return true;
}
