/*
 * Turns a light and its queue of caster nodes into the matrices needed to draw and sample its
 * shadow map. The light's values are copied into the shared job header first, then casters are
 * gathered into runs of draw entries with a bounding box, and finally the views are computed by
 * light type. A directional light fits one orthographic box per cascade and then marks each run
 * with the splits it is drawn into; a point light gets six cube faces, and other types one
 * perspective view. All steps read and write the same header, so their order matters.
 */
#include "Runtime/RenderLoops/Shadows/ShadowProjectionJob.h"

#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Cameras/Culling/CullingParameters.h"
#include "Runtime/Core/Math/CubemapFaceAxes.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/Shadows/ShadowCasterVolume.h"
#include "Runtime/RenderLoops/Shadows/ShadowMapJobHeader.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Seeds inverted boxes: the first Grow replaces both ends, and a box nobody grew is recognised by
// exact comparison in IsEmptyBox.
const float kInf = std::numeric_limits<float>::infinity();

// Maps clip coordinates from -1..1 to texture coordinates 0..1, on depth too: -1 * 0.5 + 0.5 = 0
// and 1 * 0.5 + 0.5 = 1. Elements 12 to 14 are the translation column.
Matrix4x4f BiasMatrix()
{
    Matrix4x4f bias;
    bias.SetIdentity();
    bias[0] = bias[5] = bias[10] = 0.5f;
    bias[12] = bias[13] = bias[14] = 0.5f;
    return bias;
}

// The right-hand matrix acts on a point first, so chains read from right to left.
Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out = a;
    out *= b;
    return out;
}

// Reversed-depth devices write depth from far to near.
Matrix4x4f DeviceProjection(const Matrix4x4f& projection, bool reversedDepth)
{
    // Elements 2, 6, 10 and 14 form the z row, so this negates clip z alone. After BiasMatrix the
    // near plane lands on 1 and the far plane on 0.
    Matrix4x4f out = projection;
    if (reversedDepth)
        for (int i : {2, 6, 10, 14})
            out[i] = -out[i];
    return out;
}

void Grow(Vector3f& low, Vector3f& high, const AABB& box)
{
    const Vector3f a = box.m_Center - box.m_Extent;
    const Vector3f b = box.m_Center + box.m_Extent;
    low = Vector3f(std::min(low.x, a.x), std::min(low.y, a.y), std::min(low.z, a.z));
    high = Vector3f(std::max(high.x, b.x), std::max(high.y, b.y), std::max(high.z, b.z));
}

bool IsEmptyBox(const Vector3f& low, const Vector3f& high)
{
    return (low.x == kInf && low.y == kInf && low.z == kInf) ||
           (high.x == -kInf && high.y == -kInf && high.z == -kInf);
}

// The sub-shader that draws the material's shadow, -1 for none.
int ChooseCasterSubShader(const SharedMaterialData& material, const ShadowCullInput& input, Shader*& shader)
{
    // A replacement shader takes precedence over the material's own. The out parameter is written
    // even when the result is -1, so callers must test the index before using the shader.
    shader = input.replacementShader != nullptr ? input.replacementShader : material.m_ResolvedShader;
    if (shader == nullptr)
        return -1;
    const int subShader = GetReplacementSubShader(material, input.replacementShader, input.replacementTag);
    if (subShader < 0)
        return -1;
    int pass = 0;
    // A sub-shader without a shadow caster pass counts as none, which drops the material from the
    // map.
    return shader->GetShadowCasterPass(subShader, &pass) != nullptr ? subShader : -1;
}

// Appends one run per node that has at least one drawable material. The header's caster bounds are
// grown here but not reset, so they must arrive as the inverted infinite box that IsEmptyBox
// recognises.
void GatherCasters(ShadowMapJobHeader& header)
{
    const bool directional = header.lightType == kLightDirectional;
    Vector3f allMin(kInf, kInf, kInf);
    Vector3f allMax(-kInf, -kInf, -kInf);
    const dynamic_array<RenderNode>& nodes = header.casterQueue.nodes;
    for (size_t n = 0; n < nodes.size(); ++n)
    {
        const RenderNode& node = nodes[n];
        // The view test applies to directional lights alone; for other types every box goes to the
        // fallback bounds, which are then taken over below.
        const bool inView = directional && IntersectAABBFrustumFull(node.worldBounds, header.cullInput.cameraPlanes);
        const uint64_t first = header.casterEntries.size();
        for (int32_t slot = 0; slot < node.materialCount; ++slot)
        {
            SharedMaterialData* material = node.materials != nullptr ? node.materials[slot].sharedMaterial : nullptr;
            if (material == nullptr || material->m_ResolvedShader == nullptr)
                continue;
            Shader* shader = nullptr;
            const int subShader = ChooseCasterSubShader(*material, header.cullInput, shader);
            if (subShader < 0)
                continue;
            int32_t subMesh = slot;
            // Surplus material slots reuse the batch's last sub-mesh: with start 10 and count 2,
            // slots 0, 1 and 2 give 10, 11 and 11.
            if (node.staticBatchSubMeshCount > 0)
                subMesh = node.staticBatchSubMeshStart + std::min(slot, int32_t(node.staticBatchSubMeshCount) - 1);
            header.casterEntries.push_back(ShadowCasterEntry{subMesh, subShader, shader, material});
        }
        // The run covers entries first up to but not including end. A node that added none gets no
        // run and does not widen the bounds.
        const uint64_t end = header.casterEntries.size();
        if (end == first)
            continue;
        // The run points at the node's own bounds, so the node array must stay in place while runs
        // are in use. The starting mask 1 selects split 0, which stands when CullCastersPerSplit
        // returns early.
        header.casterRuns.push_back(ShadowCasterRun{&node.worldBounds, int32_t(n), 1u, first, end});
        if (inView)
            Grow(header.casterBoundsMin, header.casterBoundsMax, node.worldBounds);
        else
            Grow(allMin, allMax, node.worldBounds);
    }
    // Casters outside the view still shadow it: without one inside, all of them bound the map.
    if (IsEmptyBox(header.casterBoundsMin, header.casterBoundsMax))
    {
        header.casterBoundsMin = allMin;
        header.casterBoundsMax = allMax;
    }
}

// Gives the split well-defined placeholder matrices; its view and viewProjection are left
// untouched, so users must check enabled first.
void DisableSplit(ShadowSplitData& split)
{
    split.lightToWorld.SetIdentity();
    split.projection.SetOrtho(-1, 1, -1, 1, 0.1f, 10.0f);
    split.enabled = false;
}

// The stable fit's reach beyond the shadow distance: the fade sphere covers more than the frustum's cut.
float StableRangeFactor(const ShadowMapJobHeader& header, const Matrix4x4f& inverseProjection)
{
    // Finds where the view's corner ray leaves a sphere centred at depth share with radius 1 -
    // share, all in units of the shadow distance. The returned depth scales that distance in
    // FitSplit.
    const ShadowCullInput& input = header.cullInput;
    // The far corner of clip point (1, 1, 1): the sum of the inverse's columns.
    float w = 0;
    Vector3f p(0, 0, 0);
    for (int c = 0; c < 4; ++c)
    {
        p = p + Vector3f(inverseProjection.Get(0, c), inverseProjection.Get(1, c), inverseProjection.Get(2, c));
        w += inverseProjection.Get(3, c);
    }
    // A degenerate inverse or a zero far plane leaves the shadow distance unscaled.
    if (std::fabs(w) <= 1e-7f || input.projectionFar == 0.0f)
        return 1.0f;
    p = p * (1.0f / w);
    // This is the squared length of the corner ray per unit of depth. A square 60-degree view
    // gives about 1.67 and share 0.27, hence a factor near 0.71; a ratio of 1 gives exactly share
    // + (1 - share) = 1.
    const float ratio = SqrMagnitude(p) / (input.projectionFar * input.projectionFar);
    if (ratio <= 0.0f)
        return 1.0f;
    const float share = input.orthographic ? 0.4f : std::clamp(1.0f - input.fieldOfView / 180.0f, 0.0f, 1.0f) * 0.4f;
    const float h2 = share * share;
    const float inner = h2 + (1.0f - share) * (1.0f - share) * ratio - h2 * ratio;
    return (share + std::sqrt(std::max(inner, 0.0f))) / ratio;
}

// Measures the points along the three axes relative to origin. With no points the result stays an
// inverted infinite box, so FitSplit rejects an empty list beforehand.
void LightSpaceExtent(const dynamic_array<Vector3f>& points, const Vector3f& origin, const Vector3f axes[3],
                      Vector3f& low, Vector3f& high)
{
    low = Vector3f(kInf, kInf, kInf);
    high = Vector3f(-kInf, -kInf, -kInf);
    for (const Vector3f& point : points)
    {
        const Vector3f d = point - origin;
        const Vector3f l(Dot(d, axes[0]), Dot(d, axes[1]), Dot(d, axes[2]));
        low = Vector3f(std::min(low.x, l.x), std::min(low.y, l.y), std::min(low.z, l.z));
        high = Vector3f(std::max(high.x, l.x), std::max(high.y, l.y), std::max(high.z, l.z));
    }
}

// Cuts the camera frustum to one cascade's slice, encloses it in light space and derives the
// split's matrices. Close fit bounds the slice clipped to the receivers; stable fit bounds a
// sphere, whose size does not change as the camera turns.
void FitSplit(ShadowMapJobHeader& header, int32_t s, const Matrix4x4f& inverseStable, float rangeFactor,
              dynamic_array<Vector3f>& points)
{
    ShadowSplitData& split = header.splits[s];
    const ShadowCullInput& input = header.cullInput;
    const bool stable = header.projectionMode == 1;
    const float near = input.projectionNear;
    const float far = input.projectionFar;
    // The shadow distance as a fraction of the near-to-far range. With near 1, far 101, distance
    // 51 and factor 1, t is 0.5; split fractions 0.2 and 0.5 then give 0.1 and 0.25, that is
    // distances 11 and 26.
    const float t = (input.shadowDistance * rangeFactor - near) / (far - near);
    // Written as a negated comparison so that a NaN, as from 0 / 0, disables the split as well.
    if (!(t > 1e-5f))
    {
        split.enabled = false;
        return;
    }
    Vector3f corners[8];
    // Stable corners are in camera space and the sphere centre is moved to world space later;
    // close-fit corners are in world space from the start.
    CalculateFrustumCorners(stable ? inverseStable : input.clipToWorld, corners);
    const float nearFraction = t * header.splitFractions[s];
    const float farFraction = t * header.splitFractions[s + 1];
    split.nearDistance = near + (far - near) * nearFraction;
    split.farDistance = near + (far - near) * farFraction;
    Vector3f sub[8];
    InterpolateFrustumCorners(corners, nearFraction, farFraction, sub);

    const MinMaxAABB casterBox(header.casterBoundsMin, header.casterBoundsMax);
    if (!stable)
    {
        // The array is shared by all splits to reuse its storage, so the previous split's points
        // must go first.
        points.clear();
        ClipFrustumToBoundsAndExtrude(sub, header.lightDirection, header.receiverBounds, points);
        if (points.empty())
        {
            DisableSplit(split);
            return;
        }
    }
    const Matrix4x4f& lightToWorld = header.light->m_LocalToWorld;
    const Vector3f axes[3] = {Normalize(lightToWorld.GetAxisX()), Normalize(lightToWorld.GetAxisY()),
                              Normalize(lightToWorld.GetAxisZ())};
    const float casterRadius = Magnitude(casterBox.m_Max - casterBox.m_Min) * 0.5f;
    // A reference point for measuring extents. Its choice cancels out of the final centre apart
    // from rounding, because the same point is added back there.
    const Vector3f provisional = casterBox.GetCenter() - axes[2] * (casterRadius * 1.2f);
    Vector3f low;
    Vector3f high;
    if (!stable)
        LightSpaceExtent(points, provisional, axes, low, high);
    else
    {
        Vector3f centre;
        float radius;
        CalculateFrustumBoundingSphere(sub, centre, radius);
        // Replaces the slice's far distance with the depth of the sphere's far side, capped at the
        // shadow distance. CullCastersPerSplit later places its far plane from this value.
        split.farDistance = std::min(radius + std::fabs(centre.z), input.shadowDistance);
        const Vector3f world = header.stableCameraToWorld.MultiplyPoint3(centre);
        split.sphereCentre = world;
        split.sphereRadius = radius;
        const Vector3f d = world - provisional;
        const Vector3f l(Dot(d, axes[0]), Dot(d, axes[1]), Dot(d, axes[2]));
        low = Vector3f(l.x - radius, l.y - radius, l.z - radius);
        high = Vector3f(l.x + radius, l.y + radius, l.z + radius);
        // One sum tests all six values, since an infinity or NaN in any of them makes the total
        // non-finite.
        if (!std::isfinite(low.x + low.y + low.z + high.x + high.y + high.z))
        {
            low = Vector3f(kInf, kInf, kInf);
            high = Vector3f(-kInf, -kInf, -kInf);
        }
    }

    float width = high.x - low.x;
    float height = high.y - low.y;
    const float depth = high.z - low.z;
    if (header.cascadeCount > 1)
    {
        // A ten-texel border keeps filtering inside the cascade's tile.
        width += width / float(header.tileWidth) * 10.0f;
        height += height / float(header.tileHeight) * 10.0f;
    }
    // Taken after the border is added, so that snapping uses the real texel size. A width of 100
    // on a 1000-texel tile becomes 101 and its texel 0.101; the box stays centred, so the border
    // is five texels on each side.
    split.texelSizeX = width / float(header.tileWidth);
    split.texelSizeY = height / float(header.tileHeight);
    const Vector3f centre = provisional + axes[0] * ((low.x + high.x) * 0.5f) + axes[1] * ((low.y + high.y) * 0.5f) +
                            axes[2] * ((low.z + high.z) * 0.5f);
    // Whole texels: a camera moving sideways then moves the map by whole texels and shadows do not swim.
    const double snapX = std::fmod(double(Dot(centre, axes[0])), double(split.texelSizeX));
    // The remainder is subtracted from the origin below: a coordinate of 10.3 with texel 0.25
    // leaves 0.05 and snaps to 10.25.
    const double snapY = std::fmod(double(Dot(centre, axes[1])), double(split.texelSizeY));
    const float halfDepth = depth * 0.5f;
    // The origin sits 1.2 half depths before the centre, so the box spans 0.2 to 2.2 of them and
    // the planes leave 0.1 spare at each end. For a half depth of 50 the box lies at 10 to 110 and
    // the planes at 5 and 115. A positive near-plane offset pulls the near plane back by ten times
    // its value; a negative one counts as zero.
    split.farPlane = halfDepth * 2.3f;
    split.nearPlane = halfDepth * 0.1f - std::max(header.nearPlaneOffset, 0.0f) * 10.0f;
    const Vector3f origin = centre - axes[0] * float(snapX) - axes[1] * float(snapY) - axes[2] * (halfDepth * 1.2f);
    split.lightToWorld.SetBasisColumnsAndPosition(origin, axes[0], axes[1], axes[2]);

    split.projection.SetOrtho(-width * 0.5f, width * 0.5f, -height * 0.5f, height * 0.5f, split.nearPlane,
                              split.farPlane);
    // The light shines along its +z axis while the projection looks down -z, so the z column is
    // negated before inverting.
    Matrix4x4f flipped = split.lightToWorld;
    flipped[8] = -flipped[8];
    flipped[9] = -flipped[9];
    flipped[10] = -flipped[10];
    InvertMatrix4x4Full(flipped, split.view);
    // The depth reversal goes into the combined matrix alone; split.projection keeps the ordinary
    // depth direction.
    split.viewProjection = Multiply(DeviceProjection(split.projection, header.reversedDepth), split.view);
    split.worldToTexture = Multiply(BiasMatrix(), split.viewProjection);
    split.enabled = true;
}

void ProjectDirectional(ShadowMapJobHeader& header)
{
    // Four cascades give 2 x 2 tiles, two give 2 x 1, and any other count a single tile.
    // splitCount ends up as the number of tiles.
    header.cascadeColumns = header.cascadeCount == 4 || header.cascadeCount == 2 ? 2 : 1;
    header.cascadeRows = header.cascadeCount == 4 ? 2 : 1;
    header.tileWidth = header.width / header.cascadeColumns;
    header.tileHeight = header.height / header.cascadeRows;
    header.splitCount = 0;
    const bool stable = header.projectionMode == 1;
    Matrix4x4f inverseStable;
    inverseStable.SetIdentity();
    float rangeFactor = 1.0f;
    if (stable)
    {
        InvertMatrix4x4Full(header.stableProjection, inverseStable);
        rangeFactor = StableRangeFactor(header, inverseStable);
    }
    dynamic_array<Vector3f> points(kMemTempJobAlloc);
    const bool noCasters = IsEmptyBox(header.casterBoundsMin, header.casterBoundsMax);
    for (int32_t row = 0; row < header.cascadeRows; ++row)
        for (int32_t column = 0; column < header.cascadeColumns; ++column)
        {
            const int32_t s = header.splitCount;
            ShadowSplitData& split = header.splits[s];
            split.worldToTexture.SetIdentity();
            split.sphereCentre = Vector3f(0, 0, 0);
            // Close fit leaves this sphere as it is; stable fit overwrites it in FitSplit.
            split.sphereRadius = -1e9f;
            if (noCasters)
                DisableSplit(split);
            else
                FitSplit(header, s, inverseStable, rangeFactor, points);
            header.splitSpheres[s] = Vector4f(split.sphereCentre.x, split.sphereCentre.y, split.sphereCentre.z,
                                              split.sphereRadius * split.sphereRadius);
            ++header.splitCount;
        }
    // Needs the distances and spheres of all splits, so it comes after the whole fitting loop.
    CullCastersPerSplit(header.casterRuns.data(), header.casterRuns.size(), header.splits, header.splitCount,
                        header.light->m_LocalToWorld, header.lightDirection, header.cullInput,
                        header.projectionMode);
    for (int32_t row = 0; row < header.cascadeRows; ++row)
        for (int32_t column = 0; column < header.cascadeColumns; ++column)
        {
            const int32_t s = row * header.cascadeColumns + column;
            if (!header.splits[s].enabled)
                continue;
            // Shrinks the 0..1 texture range into the split's tile, so it must act after the bias.
            // In a 2 x 2 map split 3 has column 1 and row 1, and its range becomes 0.5..1 on both
            // axes. Disabled splits keep the matrix set by ComputeShadowViews.
            Matrix4x4f tile;
            tile.SetIdentity();
            tile[0] = 1.0f / float(header.cascadeColumns);
            tile[5] = 1.0f / float(header.cascadeRows);
            tile[12] = float(column) / float(header.cascadeColumns);
            tile[13] = float(row) / float(header.cascadeRows);
            header.worldToShadow[s] = Multiply(tile, header.splits[s].worldToTexture);
        }
}

// One percent of the range, at most 0.1, but no less than the light's own near plane: range 5
// gives 0.05 and range 50 gives 0.1, while a near plane of 0.2 wins over both.
float LocalNearPlane(const SharedLightData& light)
{
    return std::max(std::min(light.m_Range * 0.01f, 0.1f), light.m_Shadows.m_NearPlane);
}

// Six square 90-degree views around the light cover every direction. The light's position is
// subtracted before the face's rotation, and worldToShadow keeps its reset values for this type.
void ProjectPoint(ShadowMapJobHeader& header)
{
    const SharedLightData& light = *header.light;
    const float near = LocalNearPlane(light);
    for (int i = 0; i < 6; ++i)
    {
        Matrix4x4f basis;
        basis.SetBasisTransposed(kCubemapFaceAxes[i][0], kCubemapFaceAxes[i][1], kCubemapFaceAxes[i][2]);
        Matrix4x4f translation;
        translation.SetTranslate(-header.lightPosition);
        header.faceViews[i] = Multiply(basis, translation);
        // A view looks down its negative z axis, hence the sign.
        header.faceDirections[i] = -kCubemapFaceAxes[i][2];
        header.faceProjections[i].SetPerspective(90.0f, 1.0f, near, header.lightRange * 1.01f);
    }
}

void ProjectSingleView(ShadowMapJobHeader& header)
{
    const SharedLightData& light = *header.light;
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1, 1, -1));
    header.singleView = Multiply(flip, light.m_WorldToLocal);
    const float n = LocalNearPlane(light);
    const float f = header.lightRange;
    Matrix4x4f& p = header.singleProjection;
    p.SetZero();
    // The cone fills a square view: a 90-degree spot has a cotangent of 1. With n = 1 and f = 10,
    // z = -1 maps to depth -1 and z = -10 to 10 / 10 = 1.
    p[0] = p[5] = light.m_CotanHalfSpotAngle;
    p[10] = (n + f) / (n - f);
    p[11] = -1.0f;
    p[14] = 2.0f * n * f / (n - f);
    header.worldToShadow[0] =
        Multiply(BiasMatrix(), Multiply(DeviceProjection(p, header.reversedDepth), header.singleView));
}

// The fourth component is passed through unchanged; the culling code carries a radius in it.
Vector4f LightSpace(const Vector3f& p, const Vector3f axes[3], float w)
{
    return Vector4f(Dot(p, axes[0]), Dot(p, axes[1]), Dot(p, axes[2]), w);
}
} // namespace

// Follows the light from the box centre to the nearest plane, then adds the length a sphere of the
// given radius needs to clear that plane at the angle of incidence.
float CasterExtrusionLength(const Vector3f& direction, const AABB& box, const Vector4f* planes, int planeCount,
                            float radius)
{
    int index = -1;
    float b = RaycastNearestPlane(Ray{box.m_Center, direction}, planes, planeCount, index);
    float c = 0.0f;
    if (index < 0)
        b = 0.0f;
    else
    {
        const Vector4f& plane = planes[index];
        const float distance = Dot(Vector3f(plane.x, plane.y, plane.z), box.m_Center) + plane.w;
        // Plane distance over ray length is the sine of the angle between ray and plane. At 45
        // degrees the tangent below is 1 and one radius is added; a head-on hit adds almost
        // nothing.
        c = std::min(std::fabs(distance) / (b + 1e-4f), 1.0f);
    }
    const float sine = std::sqrt(std::max(1.0f - c * c, 0.0f));
    const float tangent = sine > 0.0f ? c / sine : kInf;
    // The small constant bounds the result for grazing rays. When no plane is hit the tangent is
    // 0, so a radius of 2 yields a length of 20000.
    return b + radius / (tangent + 1e-4f);
}

bool SplitSphereContainsCapsule(const Vector3f& start, const Vector3f& end, float radius,
                                const Vector4f& splitSphere)
{
    const Vector3f centre(splitSphere.x, splitSphere.y, splitSphere.z);
    const float r2 = radius * radius;
    return splitSphere.w > r2 + SqrMagnitude(start - centre) && splitSphere.w > r2 + SqrMagnitude(end - centre);
}

void CullCastersPerSplit(ShadowCasterRun* runs, size_t runCount, const ShadowSplitData* splits,
                         int32_t splitCount, const Matrix4x4f& lightLocalToWorld, const Vector3f& lightDirection,
                         const ShadowCullInput& input, int32_t projectionMode)
{
    const bool stable = projectionMode == 1;
    if (splitCount <= 1 && !stable)
        return;
    const Vector3f axes[3] = {lightLocalToWorld.GetAxisX(), lightLocalToWorld.GetAxisY(), lightLocalToWorld.GetAxisZ()};
    Vector4f spheres[kMaxShadowCascades];
    Vector4f planes[kMaxShadowCascades][kMaxShadowCasterCullingPlanes];
    int planeCounts[kMaxShadowCascades] = {};
    uint32_t all = 0;
    for (int32_t s = 0; s < splitCount; ++s)
    {
        all |= 1u << s;
        const ShadowSplitData& split = splits[s];
        if (!split.enabled)
            continue;
        // Here w is the plain radius, because radii are added below; the sphere passed to
        // SplitSphereContainsCapsule carries it squared.
        if (stable)
            spheres[s] = LightSpace(split.sphereCentre, axes, split.sphereRadius);
        if (splitCount > 1)
        {
            Vector4f frustum[6];
            std::copy(input.shadowDistancePlanes, input.shadowDistancePlanes + 6, frustum);
            // Moves the near and far planes from the full shadow range to this split's slice. With
            // a near clip of 0.3, distance 100 and a split from 20 to 40, the near w drops by 19.7
            // and the far w by 60.
            frustum[kNearCullingPlane].w -= split.nearDistance - input.nearClip;
            frustum[kFarCullingPlane].w += split.farDistance - input.shadowDistance;
            const uint8_t mask[6] = {1, 1, 1, 1, uint8_t(s == 0 ? 1 : 0), uint8_t(s == splitCount - 1 ? 1 : 0)};
            planeCounts[s] = BuildShadowCasterCullingPlanes(
                input.orthographic, frustum, input.clipToWorld, input.cameraPosition, kLightDirectional,
                lightDirection, planes[s], mask, split.nearDistance / input.projectionNear,
                split.farDistance / input.projectionFar);
        }
    }
    for (size_t r = 0; r < runCount; ++r)
    {
        ShadowCasterRun& run = runs[r];
        const AABB& box = *run.bounds;
        uint32_t mask = all;
        if (stable)
        {
            mask = 0;
            // Half the box diagonal, so the sphere around the centre encloses the whole box.
            const float radius = Magnitude(box.m_Extent);
            const float extrusion =
                CasterExtrusionLength(lightDirection, box, input.shadowDistancePlanes, 6, radius);
            const Vector3f end = box.m_Center + lightDirection * extrusion;
            const Vector4f caster = LightSpace(box.m_Center, axes, radius);
            for (int32_t j = 0; j < splitCount; ++j)
            {
                if (!splits[j].enabled)
                    continue;
                const float n = caster.x - spheres[j].x;
                const float m = caster.y - spheres[j].y;
                // Tests the caster's sphere, swept along the light, against the split's sphere.
                // With radii 1 and 4 and a sideways offset of 3, sqrt(25 - 9) = 4, so the caster
                // counts until it is more than 4 past the split's centre. The sideways test comes
                // first and keeps the root's argument from going negative.
                const float reach = (radius + spheres[j].w) * (radius + spheres[j].w);
                const float across = n * n + m * m;
                if (across > reach || caster.z > spheres[j].z + std::sqrt(reach - across))
                    continue;
                mask |= 1u << j;
                const ShadowSplitData& split = splits[j];
                const Vector4f sphere(split.sphereCentre.x, split.sphereCentre.y, split.sphereCentre.z,
                                      split.sphereRadius * split.sphereRadius);
                // Splits are visited in ascending order, and once one holds the caster with its
                // whole shadow the later ones are skipped.
                if (SplitSphereContainsCapsule(box.m_Center, end, radius, sphere))
                    break;
            }
        }
        // Planes were built for several splits only, and they can clear bits but never add them.
        if (splitCount > 1)
            for (int32_t j = 0; j < splitCount; ++j)
                if (splits[j].enabled && !IntersectAABBPlaneBounds(box, planes[j], planeCounts[j]))
                    mask &= ~(1u << j);
        run.splitMask = mask;
    }
}

void RunShadowProjectionJob(ShadowMapJobHeader& header)
{
    // The light must already be set in the header. GatherCasters reads the copied type, and the
    // projections read the position, direction and range, so the copies come first.
    const SharedLightData& light = *header.light;
    header.lightPosition = light.m_LocalToWorld.GetPosition();
    header.lightDirection = light.m_LocalToWorld.GetAxisZ();
    header.lightType = light.m_Type;
    header.lightRange = light.GetEffectiveRange();
    header.shadowType = light.m_Shadows.m_Type;
    header.bias = light.m_Shadows.m_Bias;
    header.normalBias = light.m_Shadows.m_NormalBias;
    GatherCasters(header);
    ComputeShadowViews(header);
}

void ComputeShadowViews(ShadowMapJobHeader& header)
{
    for (Matrix4x4f& m : header.worldToShadow)
    {
        // The fallback for views that are not computed: any point gets z 0, or 1 on reversed-depth
        // devices, which is the near end of the depth range either way.
        m.SetZero();
        if (header.reversedDepth)
            m[14] = 1.0f;
    }
    // Without runs the splits, face views and single view are left as they were; the matrices
    // above are the sole output.
    if (header.casterRuns.empty())
        return;
    switch (header.lightType)
    {
    case kLightDirectional:
        ProjectDirectional(header);
        break;
    case kLightPoint:
        ProjectPoint(header);
        break;
    default:
        ProjectSingleView(header);
        break;
    }
}

void RunShadowProjectionJobFunction(void* header)
{
    RunShadowProjectionJob(*static_cast<ShadowMapJobHeader*>(header));
}
