/*
 * Builds the planes that bound where a caster can stand and still shadow the camera's view: the
 * view frustum stretched towards the light. BuildShadowCasterCullingPlanes keeps frustum planes
 * that face the light, then closes the gaps with MakeSilhouettePlane, which lays a plane along the
 * light through an edge between a facing and a non-facing plane. Planes 0 to 3 are the sides, 4
 * and 5 the near and far ends. lightVector is a direction for a directional light and a position
 * for other types.
 */
#include "Runtime/RenderLoops/Shadows/ShadowCasterVolume.h"

#include <cmath>

namespace
{
const int kDirectionalLight = 1;
// Side planes in the order their shared edges run around the view.
const int kSideCycle[4] = {0, 2, 1, 3};

Vector3f ClipNormal(int plane)
{
    static const Vector3f normals[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, -1, 0),
                                        Vector3f(0, 1, 0),  Vector3f(0, 0, -1), Vector3f(0, 0, 1)};
    return normals[plane];
}

Vector3f ClipToWorld(const Matrix4x4f& m, const Vector3f& p)
{
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    // A w near zero has no usable finite point, so the origin stands in for a huge or infinite
    // one.
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0, 0, 0);
    return m.MultiplyPoint3(p) * (1.0f / w);
}

Vector3f PlaneNormal(const Vector4f& plane)
{
    return Vector3f(plane.x, plane.y, plane.z);
}

Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v * (1.0f / length) : Vector3f(0, 0, 0);
}
} // namespace

bool MakeSilhouettePlane(bool orthographic, const Vector4f frustumPlanes[6], const Matrix4x4f& clipToWorld,
                         const Vector3f& cameraPosition, int a, int b, int c, int32_t lightType,
                         float nearScale, float farScale, const Vector3f& lightVector, Vector4f& outPlane)
{
    // Adding clip normals gives positions in the -1..1 cube: a = 0, b = 2 and c = 5 give the ends
    // (-1, -1, -1) and (-1, -1, 1). The axis of c must differ from those of a and b.
    const Vector3f edge = ClipNormal(a) + ClipNormal(b);
    const Vector3f clipEnds[2] = {edge - ClipNormal(c), edge + ClipNormal(c)};
    Vector3f ends[2];
    for (int i = 0; i < 2; ++i)
    {
        ends[i] = ClipToWorld(clipToWorld, clipEnds[i]);
        if (!orthographic)
        {
            // Scaling is done from the camera position, so a far end with farScale 0.5 lands
            // halfway along its ray.
            const float scale = clipEnds[i].z < 0.0f ? nearScale : farScale;
            ends[i] = cameraPosition + (ends[i] - cameraPosition) * scale;
        }
    }
    const Vector3f along = ends[1] - ends[0];
    Vector3f normal;
    if (lightType == kDirectionalLight)
    {
        normal = Cross(NormalizeOrZero(along), lightVector);
        if (Magnitude(normal) < 0.001f)
            return false;
    }
    else
        normal = Cross(along, lightVector - ends[0]);
    normal = NormalizeOrZero(normal);
    float w = -Dot(normal, ends[0]);
    // The cross product's sign depends on the order of the ends, so the plane is turned to agree
    // with its two neighbours; w flips too, or the plane would move.
    if (Dot(normal, PlaneNormal(frustumPlanes[a]) + PlaneNormal(frustumPlanes[b])) < 0.0f)
    {
        normal = -normal;
        w = -w;
    }
    outPlane = Vector4f(normal.x, normal.y, normal.z, w);
    return true;
}

int BuildShadowCasterCullingPlanes(bool orthographic, const Vector4f frustumPlanes[6],
                                   const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
                                   int32_t lightType, const Vector3f& lightVector, Vector4f* outPlanes,
                                   const uint8_t planeMask[6], float nearScale, float farScale)
{
    int count = 0;
    bool facing[6];
    bool usable[6];
    for (int i = 0; i < 6; ++i)
    {
        Vector4f plane = frustumPlanes[i];
        bool add = false;
        if (lightType == kDirectionalLight)
        {
            facing[i] = Dot(PlaneNormal(plane), lightVector) < 0.0f;
            usable[i] = true;
            add = facing[i];
        }
        else
        {
            const float d = Dot(PlaneNormal(plane), lightVector) + plane.w;
            facing[i] = d > -0.01f;
            // A light within 0.01 of a plane gives no reliable silhouette, so the plane is not
            // used for edges. At d = -0.005 it still counts as facing and is shifted by 0.005
            // until the light lies on it; at d = -0.02 it is dropped but usable.
            usable[i] = !facing[i] || d >= 0.01f;
            if (facing[i] && d < 0.0f)
                plane.w -= d;
            add = facing[i];
        }
        if (add && planeMask[i] == 0)
        {
            outPlanes[count++] = plane;
            if (count == kMaxShadowCasterCullingPlanes)
                return count;
        }
    }

    Vector4f plane;
    for (int k = 0; k < 4; ++k)
    {
        // Neighbours in the cycle share an edge; opposite sides such as 0 and 1 do not.
        const int a = kSideCycle[k];
        const int b = kSideCycle[(k + 1) % 4];
        if (planeMask[a] != 0 || facing[a] == facing[b] || !usable[a] || !usable[b])
            continue;
        if (MakeSilhouettePlane(orthographic, frustumPlanes, clipToWorld, cameraPosition, a, b, 5, lightType,
                                nearScale, farScale, lightVector, plane))
        {
            outPlanes[count++] = plane;
            if (count == kMaxShadowCasterCullingPlanes)
                return count;
        }
    }
    for (int p = 4; p <= 5; ++p)
    {
        if (planeMask[p] != 0)
            continue;
        for (int k = 0; k < 4; ++k)
        {
            const int s = kSideCycle[k];
            if (facing[p] == facing[s] || !usable[p] || !usable[s])
                continue;
            // The next side in the cycle is perpendicular to s, so it marks the two ends of the
            // edge.
            if (MakeSilhouettePlane(orthographic, frustumPlanes, clipToWorld, cameraPosition, p, s,
                                    kSideCycle[(k + 1) % 4], lightType, nearScale, farScale, lightVector,
                                    plane))
            {
                outPlanes[count++] = plane;
                if (count == kMaxShadowCasterCullingPlanes)
                    return count;
            }
        }
    }
    return count;
}
