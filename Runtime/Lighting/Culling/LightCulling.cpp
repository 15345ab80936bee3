/*
 * Culls the scene's lights for one camera and writes the result as a list of CulledLight entries.
 * CullLightsForCamera gathers usable lights and appends the directional ones at once, then leaves
 * spot and point lights to jobs that test bounding spheres in parallel, pack the survivors and
 * append them. The finished list runs main light, other directional lights, visible spots, extra
 * spots, visible points, extra points, fading spots, fading points, and the counts mark where each
 * group ends. The list is complete only once results.lightCullingFence has finished.
 */
#include "Runtime/Lighting/Culling/LightCulling.h"

#include "Runtime/Cameras/Culling/ShadowCullInput.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Cameras/Culling/CullingParameters.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Jobs/ParallelFor.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/Lighting/Lights/LightRegistry.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Keeps small light counts from being split into ranges too short to be worth a job.
constexpr uint64_t kMinLightsPerCullingJob = 16;
constexpr uint32_t kShadowMaskBit = 1u << 3;

// The weights add up to 1, so a white light's importance equals its intensity.
float Luminance(const SharedLightData& light)
{
    return light.m_Intensity * (0.3f * light.m_Color.r + 0.59f * light.m_Color.g + 0.11f * light.m_Color.b);
}

// The fields every entry takes from its record, with the entry's own reference.
void FillCommon(const SharedLightData& light, CulledLight& entry)
{
    // Each entry holds its own reference to the record, apart from the one the gathered list
    // holds, so the entry doesn't depend on when that list is released.
    light.AddRef();
    entry.light = const_cast<SharedLightData*>(&light);
    entry.probeOcclusionLightIndex = light.m_BakingOutput.probeOcclusionLightIndex;
    entry.occlusionMaskChannel = light.m_BakingOutput.occlusionMaskChannel;
    entry.lightmappingMask = uint32_t(GetLightmappingMask(light));
    entry.bakeCategory = GetLightBakeCategory(light);
    entry.cullingMask = light.m_CullingMask;
    entry.hasCookie = light.m_HasCookie;
    entry.renderMode = light.m_RenderMode;
    entry.type = light.m_Type;
    entry.shadowType = light.m_Shadows.m_Type;
    entry.importance = Luminance(light);
    entry.position = light.GetPosition();
    entry.range = light.GetEffectiveRange();
    entry.instanceID = light.m_InstanceID;
    entry.shadowIndex = -1;
}

// A directional light has no position to cull by, so it is visible and unfaded, covers the whole
// screen for both eyes and has unbounded extents. Its shadows therefore depend on its shadow type
// alone.
void FillDirectionalCulledLight(const SharedLightData& light, CulledLight& entry)
{
    FillCommon(light, entry);
    const float inf = std::numeric_limits<float>::infinity();
    entry.castsShadowsInView = 1;
    entry.visible = 1;
    entry.bounds = AABB(Vector3f(0, 0, 0), Vector3f(inf, inf, inf));
    for (float* rect : {entry.screenRect, entry.secondScreenRect})
    {
        rect[0] = rect[1] = 0.0f;
        rect[2] = rect[3] = 1.0f;
    }
    FillTextureBindingInfo(entry.cookie, static_cast<Texture*>(light.m_Cookie), true);
    entry.isFading = 0;
    entry.fade = 1.0f;
    entry.shadowUsed = entry.shadowType != 0;
}

// Multiplies by a column-major matrix with the point's w taken as 1, and keeps the resulting w
// because the caller must test it before dividing.
Vector4f Transform4(const Matrix4x4f& m, const Vector3f& p)
{
    return Vector4f(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                    m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14], m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15]);
}

// The cone's apex, then the four corners of its base square.
void SpotCorners(const SharedLightData& light, Vector3f corners[5])
{
    const Vector3f position = light.GetPosition();
    const Vector3f forward = Normalize(light.m_LocalToWorld.GetAxisZ());
    const Vector3f right = Normalize(light.m_LocalToWorld.GetAxisX());
    const Vector3f up = Normalize(light.m_LocalToWorld.GetAxisY());
    const float range = light.GetEffectiveRange();
    // Dividing by the cotangent is multiplying by the tangent: range 10 and cotangent 2 give a
    // half side of 5. The square built from it encloses the cone's round base.
    const float half = range / light.m_CotanHalfSpotAngle;
    const Vector3f base = position + forward * range;
    corners[0] = position;
    // The base corners go round the square in order, so neighbours share an edge; the side faces
    // in CalculateLightScreenRects rely on this.
    corners[1] = base - right * half - up * half;
    corners[2] = base + right * half - up * half;
    corners[3] = base + right * half + up * half;
    corners[4] = base - right * half + up * half;
}

// Starts inverted, so the first point sets both ends. If no point arrives, max stays below min,
// which the caller reads as no rectangle.
struct ScreenBounds
{
    float minX = std::numeric_limits<float>::infinity(), minY = std::numeric_limits<float>::infinity();
    float maxX = -std::numeric_limits<float>::infinity(), maxY = -std::numeric_limits<float>::infinity();
};

// Clips the convex face against the plane (kept where n·p + d >= 0) and grows the bounds by its
// projected points.
void ClipAndProjectFace(const Vector3f* face, int count, const Vector4f& plane, const Matrix4x4f& viewProjection,
                        ScreenBounds& bounds)
{
    // Cutting a convex face of at most four points with one plane leaves at most five, so eight
    // slots are enough.
    Vector3f clipped[8];
    int n = 0;
    const Vector3f normal(plane.x, plane.y, plane.z);
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& a = face[i];
        const Vector3f& b = face[(i + 1) % count];
        const float da = Dot(normal, a) + plane.w;
        const float db = Dot(normal, b) + plane.w;
        if (da >= 0.0f)
            clipped[n++] = a;
        // The edge crosses the plane, so da and db differ and the division is defined. With da = 3
        // and db = -1 the new point lies 0.75 of the way from a to b.
        if ((da >= 0.0f) != (db >= 0.0f))
            clipped[n++] = a + (b - a) * (da / (da - db));
    }
    for (int i = 0; i < n; ++i)
    {
        const Vector4f clip = Transform4(viewProjection, clipped[i]);
        // A point at or behind the eye has no usable projection; dividing by its w would mirror it
        // or divide by zero.
        if (clip.w <= 0.0f)
            continue;
        // Clamping makes a light wholly off one side collapse onto that screen edge, leaving zero
        // width and so no rectangle.
        const float x = std::clamp(clip.x / clip.w, -1.0f, 1.0f);
        const float y = std::clamp(clip.y / clip.w, -1.0f, 1.0f);
        bounds.minX = std::min(bounds.minX, x);
        bounds.minY = std::min(bounds.minY, y);
        bounds.maxX = std::max(bounds.maxX, x);
        bounds.maxY = std::max(bounds.maxY, y);
    }
}

// The culling's work on the gathered local lights, freed by the job that appends their entries.
struct LocalLightCulling
{
    // Its camera pointer is redirected to the copy below when the job is set up.
    LightCullingViewParams view;
    LightCullingCamera camera;
    GatheredLights gathered;
    // This and list point into storage the job doesn't own, which must outlive the final job.
    const CulledLightList* extra;
    CulledLightList* list;
    dynamic_array<float> rects{kMemTempJobAlloc}; // 8 per light: two eyes
    // Per light, bit 0 for the first eye and bit 1 for the second; 0 means no eye has a rectangle.
    dynamic_array<int32_t> masks{kMemTempJobAlloc};
    // Runs parallel to fading, not to the lights: fades[k] is the weight of light fading[k].
    dynamic_array<float> fades{kMemTempJobAlloc};
    // Holds indices into gathered.local. Each range first fills its own stretch, and the combine
    // step then packs them to the front.
    dynamic_array<int32_t> visible{kMemTempJobAlloc};
    dynamic_array<int32_t> fading{kMemTempJobAlloc};
    size_t visibleCount = 0;
    size_t fadingCount = 0;
    JobRange ranges[kMaxParallelForRanges];
    uint64_t rangeVisible[kMaxParallelForRanges];
    uint64_t rangeFading[kMaxParallelForRanges];
    unsigned rangeCount = 0;

    // Views one light's eight floats as two rows of x, y, width and height.
    float (*RectsOf(size_t i))[4] { return reinterpret_cast<float (*)[4]>(rects.data() + i * 8); }
};

// Sorts one range of lights into visible, fading or dropped. A range writes only to slots inside
// its own stretch of the shared arrays, so ranges run side by side without locks; its counts tell
// the combine step how much of the stretch is filled.
void CullLightsJob(void* userData, unsigned rangeIndex)
{
    LocalLightCulling& job = *static_cast<LocalLightCulling*>(userData);
    const JobRange& range = job.ranges[rangeIndex];
    uint64_t visible = 0, fading = 0;
    for (uint64_t i = range.start; i < range.start + range.count; ++i)
    {
        job.masks[i] = 0;
        const Vector4f& sphere = job.gathered.spheres[i];
        const float d = SphereDistanceOutsidePlanes(sphere, job.camera.planes, job.camera.planeCount);
        const float radius = sphere.w;
        // The distance is measured from the sphere's centre, so being less than a radius outside
        // means the sphere still reaches the view volume. A sphere of radius 0 passes neither test
        // and is dropped.
        if (d < radius)
        {
            job.visible[range.start + visible++] = int32_t(i);
            CalculateLightScreenRects(job.camera, *job.gathered.local[i], job.RectsOf(i), job.masks[i]);
        }
        else if (d < 2.0f * radius)
        {
            job.fading[range.start + fading] = int32_t(i);
            // The weight falls from 1 at one radius outside to 0 at two. For radius 10, a centre
            // 15 outside gives 1 - 5 / 10 = 0.5.
            job.fades[range.start + fading] = 1.0f - (d - radius) / radius;
            ++fading;
        }
    }
    job.rangeVisible[rangeIndex] = visible;
    job.rangeFading[rangeIndex] = fading;
}

// Packs the ranges' results to the front of the same arrays, keeping light order. If ranges start
// at 0 and 16 with 3 and 2 visible lights, slots 16 and 17 move to 3 and 4. The write position
// never passes the read position, so no unread index is overwritten.
void CombineLightCullingResults(void* userData)
{
    LocalLightCulling& job = *static_cast<LocalLightCulling*>(userData);
    size_t visible = 0, fading = 0;
    for (unsigned r = 0; r < job.rangeCount; ++r)
    {
        const size_t start = size_t(job.ranges[r].start);
        for (uint64_t k = 0; k < job.rangeVisible[r]; ++k)
            job.visible[visible++] = job.visible[start + k];
        for (uint64_t k = 0; k < job.rangeFading[r]; ++k)
        {
            job.fading[fading] = job.fading[start + k];
            job.fades[fading++] = job.fades[start + k];
        }
    }
    job.visibleCount = visible;
    job.fadingCount = fading;
}

// Appends all non-directional entries in the order the group counts describe. It runs after the
// combine step as a single job, since it grows the shared list and then frees the culling data.
void AddLocalCulledLights(void* userData)
{
    LocalLightCulling* job = static_cast<LocalLightCulling*>(userData);
    CulledLightList& list = *job->list;
    const CulledLightList& extra = *job->extra;
    const bool stereo = job->camera.stereo;
    // Reset here and not with the directional flags, because only this job works out the local
    // one.
    list.localShadowMask = 0;
    const float zeroRects[2][4] = {};
    uint64_t counts[2] = {0, 0};
    const int32_t types[2] = {kLightSpot, kLightPoint};
    // One pass per type puts all spots ahead of all points, whatever order they were gathered in.
    for (int t = 0; t < 2; ++t)
    {
        for (size_t v = 0; v < job->visibleCount; ++v)
        {
            const int32_t i = job->visible[v];
            const SharedLightData& light = *job->gathered.local[size_t(i)];
            if (light.m_Type != types[t])
                continue;
            // A light is either visible or fading after the range jobs, so moving it across can't
            // overfill the fading arrays, which have a slot for each light. It is picked up by the
            // fading loop below, once both visible passes are done.
            if (job->masks[size_t(i)] == 0)
            {
                // No eye sees a rectangle of it: it may still light what is seen, at full weight.
                job->fading[job->fadingCount] = i;
                job->fades[job->fadingCount++] = 1.0f;
                continue;
            }
            CulledLight& entry = list.Append();
            FillLocalCulledLight(job->view, job->camera, light, job->gathered.spheres[size_t(i)], job->RectsOf(size_t(i)),
                                 stereo, true, entry, 1.0f);
            if ((entry.lightmappingMask & kShadowMaskBit) != 0)
                list.localShadowMask = 1;
            ++counts[t];
        }
        // The extra list has its spots first and then its points. With 2 spots and 3 points, the
        // passes take entries 0 to 1 and 2 to 4.
        const size_t first = t == 0 ? 0 : size_t(extra.spotCount);
        const size_t last = t == 0 ? size_t(extra.spotCount) : size_t(extra.spotCount + extra.pointCount);
        // The second test stops at the real end of the list if the reported counts are larger than
        // it.
        for (size_t e = first; e < last && e < extra.entries.size(); ++e)
        {
            CulledLight& entry = list.Append();
            entry = extra.entries[e];
            // The copied entry takes its own reference, as FillCommon does for the entries built
            // here.
            if (entry.light != nullptr)
                entry.light->AddRef();
            ++counts[t];
        }
    }
    // These counts include the extra lights.
    list.spotCount = counts[0];
    list.pointCount = counts[1];
    uint64_t fadingCounts[2] = {0, 0};
    for (int t = 0; t < 2; ++t)
    {
        for (size_t f = 0; f < job->fadingCount; ++f)
        {
            const int32_t i = job->fading[f];
            const SharedLightData& light = *job->gathered.local[size_t(i)];
            if (light.m_Type != types[t])
                continue;
            CulledLight& entry = list.Append();
            // Fading lights get zeroed rectangles and visible set to false, which also keeps them
            // from casting shadows.
            FillLocalCulledLight(job->view, job->camera, light, job->gathered.spheres[size_t(i)], zeroRects, false,
                                 false, entry, job->fades[f]);
            ++fadingCounts[t];
        }
    }
    list.fadingSpotCount = fadingCounts[0];
    list.fadingPointCount = fadingCounts[1];
    // This last job is the sole place where the culling data is freed, so the final job must run
    // even when there are no lights.
    PLIMO_DELETE(job, kMemTempJobAlloc);
}
} // namespace

// Drops the references taken while gathering. It clears the arrays as well, so a second call
// releases nothing.
void GatheredLights::Release()
{
    for (SharedLightData* light : directional)
        light->Release();
    for (SharedLightData* light : local)
        light->Release();
    directional.clear();
    local.clear();
    spheres.clear();
    shadowFlags.clear();
}

// Takes planes, position and masks from the culling parameters, but direction and clip distances
// from the camera itself. It resets the output first, so anything added by the caller, such as the
// shadow culling sphere, must be set afterwards.
void FillLightCullingCamera(const Camera& camera, const CullingParameters& parameters, LightCullingCamera& out)
{
    out = LightCullingCamera();
    out.planeCount = 6;
    for (int i = 0; i < 6; ++i)
        out.planes[i] = parameters.cullingPlanes[i];
    out.position = parameters.cullingPosition;
    const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
    // The view looks down its -z.
    out.forward = Normalize(Vector3f(-view.Get(2, 0), -view.Get(2, 1), -view.Get(2, 2)));
    out.nearDistance = camera.GetNearClipPlane();
    out.farDistance = camera.GetFarClipPlane();
    // Shadows can't reach past the far plane, whatever the quality setting says.
    out.shadowDistance = std::min(GetCurrentQualityValues().shadowDistance, out.farDistance);
    out.cullingMask = parameters.cullingMask;
    out.sceneCullingMask = parameters.sceneCullingMask;
    // Both eyes get the same matrix here.
    out.viewProjection[0] = parameters.cullingMatrix;
    out.viewProjection[1] = parameters.cullingMatrix;
}

void GatherLightsForCulling(LightRegistry& registry, const LightCullingCamera& camera, GatheredLights& out)
{
    // Jobs read the records only: every pending transform change is applied here, on the main thread.
    registry.ApplyTransformChanges();
    for (Light* light = registry.First(); light != nullptr; light = registry.Next(*light))
    {
        // The scene mask belongs to the game object, so a light that isn't attached to one skips
        // this test.
        if (light->IsAttached() && (light->GetGameObject().GetSceneCullingMask() & camera.sceneCullingMask) == 0)
            continue;
        // The record's transform must be current before the position and axes below are read from
        // it.
        light->EnsureTransformCurrent();
        SharedLightData& data = *light->GetSharedLightData();
        if (!IsLightUsable(data, camera.cullingMask))
            continue;
        if (data.m_Type == kLightDirectional)
        {
            data.AddRef();
            out.directional.push_back(&data);
        }
        else if (data.m_Type == kLightSpot || data.m_Type == kLightPoint)
        {
            // A spot's sphere is centred on its apex, so it must reach the rim of the base, which
            // is farther than the range. With range 10 and a half angle of 60 degrees, the radius
            // is 10 * 2 = 20.
            float radius = data.GetEffectiveRange();
            if (data.m_Type == kLightSpot)
                radius *= data.m_InvCosHalfSpotAngle;
            const Vector3f centre = data.GetPosition();
            data.AddRef();
            out.local.push_back(&data);
            out.spheres.push_back(Vector4f(centre.x, centre.y, centre.z, radius));
            // Pushed together with local and spheres, so one index fits all three. Only a light
            // with shadows at full strength or more is flagged.
            out.shadowFlags.push_back(data.m_Shadows.m_Type != 0 && data.m_Shadows.m_Strength >= 1.0f ? 1 : 0);
        }
        else
        {
            LogReport(kLogModeError, light->GetInstanceID(), "Unsupported light type");
        }
    }
}

// Writes the main light first and the rest in gathered order. The list must be empty on entry,
// since directionalCount is taken from its total size at the end.
void AddDirectionalCulledLights(SharedLightData* const* lights, size_t count, CulledLightList& list)
{
    list.directionalShadows = 0;
    list.directionalShadowMask = 0;
    const int main = SelectMainLight(lights, int(count));
    if (main != -1)
    {
        CulledLight& entry = list.Append();
        FillDirectionalCulledLight(*lights[main], entry);
        list.directionalShadowMask = (entry.lightmappingMask & kShadowMaskBit) != 0;
        list.hasMainLight = 1;
    }
    else
    {
        list.hasMainLight = 0;
    }
    for (size_t i = 0; i < count; ++i)
    {
        // Tested before the main light is skipped, so the main light's shadows count too.
        if (lights[i]->m_Shadows.m_Type != 0)
            list.directionalShadows = 1;
        if (int(i) == main)
            continue;
        CulledLight& entry = list.Append();
        FillDirectionalCulledLight(*lights[i], entry);
        if ((entry.lightmappingMask & kShadowMaskBit) != 0)
            list.directionalShadowMask = 1;
    }
    list.directionalCount = list.entries.size();
}

void FillLightCullingViewParams(const LightCullingCamera& camera, LightCullingViewParams& out)
{
    out.planeNormal = camera.forward;
    // Makes dot(normal, p) + distance the depth ahead of the camera. Looking along +z from z = 5
    // the distance is -5, so a point at z = 12 has depth 7.
    out.planeDistance = -Dot(camera.forward, camera.position);
    out.viewDistance = camera.farDistance;
    out.shadowsInView = camera.shadowDistance > camera.nearDistance;
    out.cullingMask = camera.cullingMask;
    // Only a pointer is kept, so the camera must outlive the view parameters.
    out.camera = &camera;
}

// Asks subscribers for spots first and points second, because AddLocalCulledLights later cuts the
// list into two runs by these counts.
void InvokeExtraLightCallbacks(const LightCullingViewParams& view, CullResults* results, CulledLightList& extra)
{
    CullExtraLightsCallbacks& callbacks = GetCullExtraLightsCallbacks();
    uint64_t spots = 0, points = 0;
    callbacks.Invoke(&view, results, &extra, &spots, int(kLightSpot));
    callbacks.Invoke(&view, results, &extra, &points, int(kLightPoint));
    extra.spotCount = spots;
    extra.pointCount = points;
}

// Gives the largest distance by which the centre lies outside any one plane, or 0 when it is
// inside them all. Inside is the positive side, and the planes need unit normals for the result to
// be a distance. Near a corner it underestimates: 3 outside one plane and 4 outside a
// perpendicular one gives 4, not 5. The radius in w is left to the caller.
float SphereDistanceOutsidePlanes(const Vector4f& sphere, const Vector4f* planes, int count)
{
    float outside = 0.0f;
    for (int i = 0; i < count; ++i)
        outside = std::max(outside, -(planes[i].x * sphere.x + planes[i].y * sphere.y + planes[i].z * sphere.z +
                                      planes[i].w));
    return outside;
}

// Builds a point light's cube or a spot's pyramid, clips each face near the camera and takes the
// screen bounds of what remains. Any other type has no faces and ends with mask 0. Without stereo
// the second rectangle isn't written.
void CalculateLightScreenRects(const LightCullingCamera& camera, const SharedLightData& light,
                               float rects[2][4], int& mask)
{
    mask = 0;
    Vector3f faces[6][4];
    int faceSizes[6] = {};
    int faceCount = 0;
    const float range = light.GetEffectiveRange();
    if (light.m_Type == kLightPoint)
    {
        const Vector3f c = light.GetPosition();
        Vector3f v[8];
        // The bits of i choose the sign on x, y and z: corner 5 is (+, -, +).
        for (int i = 0; i < 8; ++i)
            v[i] = c + Vector3f((i & 1) ? range : -range, (i & 2) ? range : -range, (i & 4) ? range : -range);
        // Each row walks round its face, hence 3 before 2; clipping treats consecutive corners as
        // edges.
        const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (int f = 0; f < 6; ++f)
        {
            for (int k = 0; k < 4; ++k)
                faces[f][k] = v[quads[f][k]];
            faceSizes[f] = 4;
        }
        faceCount = 6;
    }
    else if (light.m_Type == kLightSpot)
    {
        Vector3f c[5];
        SpotCorners(light, c);
        for (int k = 0; k < 4; ++k)
            faces[0][k] = c[k + 1];
        faceSizes[0] = 4;
        for (int k = 0; k < 4; ++k)
        {
            // Each side joins the apex to two neighbouring base corners, and the modulo closes the
            // ring from the last corner to the first.
            faces[k + 1][0] = c[0];
            faces[k + 1][1] = c[1 + k];
            faces[k + 1][2] = c[1 + (k + 1) % 4];
            faceSizes[k + 1] = 3;
        }
        faceCount = 5;
    }
    const Vector3f n = camera.forward;
    const float D = Dot(n, camera.position + n * camera.nearDistance);
    // Sets the clip plane slightly beyond the near plane by a margin that grows with the light's
    // range and the plane's offset: range 10 and D = 5 give 0.0015.
    const Vector4f plane(n.x, n.y, n.z, -D - 0.0001f * (range + std::fabs(D)));
    const int eyes = camera.stereo ? 2 : 1;
    for (int e = 0; e < eyes; ++e)
    {
        ScreenBounds bounds;
        for (int f = 0; f < faceCount; ++f)
            ClipAndProjectFace(faces[f], faceSizes[f], plane, camera.viewProjection[e], bounds);
        // Strict comparisons reject both the untouched inverted bounds and bounds flattened onto a
        // screen edge.
        if (bounds.maxX > bounds.minX && bounds.maxY > bounds.minY)
        {
            // Maps -1..1 to 0..1 and stores corner plus size: bounds from -0.5 to 0.5 become start
            // 0.25 and width 0.5.
            rects[e][0] = (bounds.minX + 1.0f) * 0.5f;
            rects[e][1] = (bounds.minY + 1.0f) * 0.5f;
            rects[e][2] = (bounds.maxX - bounds.minX) * 0.5f;
            rects[e][3] = (bounds.maxY - bounds.minY) * 0.5f;
            mask |= 1 << e;
        }
        else
        {
            rects[e][0] = rects[e][1] = rects[e][2] = rects[e][3] = 0.0f;
        }
    }
}

void FillLocalCulledLight(const LightCullingViewParams& view, const LightCullingCamera& camera,
                          const SharedLightData& light, const Vector4f& sphere, const float rects[2][4],
                          bool twoRects, bool visible, CulledLight& entry, float fade)
{
    FillCommon(light, entry);
    entry.visible = visible;
    entry.hasTwoRects = twoRects;
    for (int k = 0; k < 4; ++k)
    {
        entry.screenRect[k] = rects[0][k];
        entry.secondScreenRect[k] = twoRects ? rects[1][k] : 0.0f;
    }
    entry.fade = fade;
    entry.sphere = sphere;
    const Vector3f position = light.GetPosition();
    entry.positionRange = Vector4f(position.x, position.y, position.z, light.GetEffectiveRange());
    // Follows the argument, not the final entry.visible: a spot dropped below for distance ends up
    // neither visible nor fading.
    entry.isFading = !visible;
    entry.cookie = light.m_CookieInfo;
    const Vector3f centre(sphere.x, sphere.y, sphere.z);
    // Depth of the sphere's centre ahead of the camera, negative when it is behind.
    const float z = Dot(view.planeNormal, centre) + view.planeDistance;
    const float r = sphere.w;
    float nearest;
    if (light.m_Type == kLightSpot)
    {
        Vector3f corners[5];
        SpotCorners(light, corners);
        float minZ = std::numeric_limits<float>::infinity(), maxZ = -minZ;
        Vector3f lo = corners[0], hi = corners[0];
        for (const Vector3f& c : corners)
        {
            const float cz = Dot(view.planeNormal, c) + view.planeDistance;
            minZ = std::min(minZ, cz);
            maxZ = std::max(maxZ, cz);
            lo = Vector3f(std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z));
            hi = Vector3f(std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z));
        }
        entry.crossesNearPlane = minZ <= 1.001f * camera.nearDistance;
        entry.crossesFarPlane = maxZ >= 0.999f * camera.farDistance;
        // Both values are lower limits on how close the spot comes, so the larger is the tighter
        // one.
        nearest = std::max(minZ, z - r);
        if (nearest > view.viewDistance)
        {
            // The entry stays in the list and in its group's count; only its visibility and
            // rectangles are cleared.
            entry.visible = 0;
            for (int k = 0; k < 4; ++k)
                entry.screenRect[k] = entry.secondScreenRect[k] = 0.0f;
        }
        entry.bounds = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
    }
    else
    {
        entry.bounds = AABB(centre, Vector3f(r, r, r));
        // The radius is widened by 27 percent before the plane tests, so a light is flagged
        // somewhat before its sphere touches a plane.
        entry.crossesNearPlane = z - 1.27f * r <= 1.001f * camera.nearDistance;
        entry.crossesFarPlane = z + 1.27f * r >= 0.999f * camera.farDistance;
        nearest = z - r;
    }
    entry.castsShadowsInView = 0;
    if (nearest < camera.shadowDistance && view.shadowsInView)
    {
        // Taken from the entry, not the argument, so a spot just dropped for distance casts no
        // shadows either.
        entry.castsShadowsInView = entry.visible;
        if (entry.castsShadowsInView && camera.hasShadowCullingSphere)
        {
            // The light's sphere first, then its tighter bounds (a spot's cone box) against the
            // camera's shadow culling sphere; touching counts in both.
            const Vector4f& s = camera.shadowCullingSphere;
            const Vector3f sphereCentre(s.x, s.y, s.z);
            const Vector3f d = centre - sphereCentre;
            if (Dot(d, d) > (r + s.w) * (r + s.w) || SqrDistancePointAABB(sphereCentre, entry.bounds) > s.w * s.w)
                entry.castsShadowsInView = 0;
        }
    }
    entry.shadowUsed = entry.castsShadowsInView != 0 && entry.shadowType != 0;
}

// Moves the gathered local lights into a heap job and chains the range jobs, the combine step and
// the append job behind the done fence. The two lists are passed on by address and must stay in
// place, untouched, until that fence completes.
void ScheduleLocalLightCulling(const LightCullingViewParams& view, const LightCullingCamera& camera,
                               GatheredLights& gathered, const CulledLightList& extra, CulledLightList& list,
                               JobDoneFence& done)
{
    LocalLightCulling* job = PLIMO_NEW(LocalLightCulling, kMemTempJobAlloc)();
    job->view = view;
    job->camera = camera;
    // The copied view still points at the caller's camera, so it is redirected to the job's own
    // copy.
    job->view.camera = &job->camera;
    // Swapping hands the lights and their references to the job without copying; the caller is
    // left with only the directional ones.
    job->gathered.local.swap(gathered.local);
    job->gathered.spheres.swap(gathered.spheres);
    job->extra = &extra;
    job->list = &list;
    const size_t n = job->gathered.local.size();
    JobDoneFence culled;
    if (n != 0)
    {
        // Zeroed up front, so a light without stereo has an empty second rectangle.
        job->rects.resize_initialized(n * 8, 0.0f);
        job->masks.resize_initialized(n, 0);
        job->fades.resize_initialized(n, 0.0f);
        job->visible.resize_initialized(n, 0);
        job->fading.resize_initialized(n, 0);
        job->rangeCount = PrepareParallelForRanges(job->ranges, n, kMinLightsPerCullingJob);
        ScheduleJobForEachDepends(&culled, &CullLightsJob, job, job->rangeCount, JobDoneFence(),
                                  &CombineLightCullingResults);
    }
    // Scheduled even with no local lights, where culled is an empty fence: extra lights still have
    // to be appended and the job freed.
    ScheduleJobDepends(&done, &AddLocalCulledLights, job, culled);
}

void CullLightsForCamera(const Camera& camera, CullResults& results)
{
    CulledLightList& list = results.activeLights;
    // Cleared before the early return, so a camera without lights doesn't keep its previous
    // entries.
    list.Clear();
    LightRegistry* registry = GetLightRegistry();
    // Subscribers can supply lights of their own, so an empty or missing registry ends the work
    // only when there are none.
    const bool subscribers = GetCullExtraLightsCallbacks().GetCount() != 0;
    if ((registry == nullptr || registry->GetLightCount() == 0) && !subscribers)
        return;
    LightCullingCamera& cullingCamera = results.lightCullingCamera;
    FillLightCullingCamera(camera, results.parameters, cullingCamera);
    // Stable-fit shadows reach only as far as the camera's fade sphere.
    if (const ShadowCullInput* input = results.shadowCullInput; input != nullptr && input->useFadeSphere)
    {
        cullingCamera.hasShadowCullingSphere = true;
        cullingCamera.shadowCullingSphere = Vector4f(input->fadeSphereCentre.x, input->fadeSphereCentre.y,
                                                     input->fadeSphereCentre.z, input->fadeSphereRadius);
    }
    GatheredLights gathered;
    if (registry != nullptr)
        GatherLightsForCulling(*registry, cullingCamera, gathered);
    // The flags follow the gathered order of the local lights, not the order of the entries in the
    // list.
    results.lightShadowFlags.assign(gathered.shadowFlags.begin(), gathered.shadowFlags.end());
    list.entries.reserve(gathered.directional.size() + gathered.local.size());
    // Must come before the jobs are scheduled, since they append to this same list and directional
    // entries have to be in front.
    AddDirectionalCulledLights(gathered.directional.data(), gathered.directional.size(), list);
    LightCullingViewParams view;
    FillLightCullingViewParams(cullingCamera, view);
    // Cleared even without subscribers, because the append job reads its counts in either case.
    results.extraLights.Clear();
    if (subscribers)
        InvokeExtraLightCallbacks(view, &results, results.extraLights);
    ScheduleLocalLightCulling(view, cullingCamera, gathered, results.extraLights, list, results.lightCullingFence);
}
