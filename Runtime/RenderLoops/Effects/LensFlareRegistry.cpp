/*
 * Keeps the lens flares with a fading visibility per camera, and draws them as textured quads. A
 * flare's slot index is shared by m_Entries and every camera's visibility array, so these must
 * grow together. RenderFlares first has UpdateFlareVisibility refresh positions and wait for the
 * raycast jobs, then copies the visible flares into one allocation for the device's geometry jobs,
 * and last submits index ranges by texture. Its counting, recording and drawing loops pick flares
 * through DrawnAsset in slot order and must agree with each other.
 */
#include "Runtime/RenderLoops/Effects/LensFlareRegistry.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/IRaycast.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobs/GeometryJobTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/VertexFormats/MeshVertexFormat.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Effects/EffectGeometry.h"
#include "Runtime/RenderLoops/Effects/Flare.h"
#include "Runtime/RenderLoops/Lighting/LightColorSpace.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Materials/BuiltinShaderMaterial.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Textures/Base/Texture.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
constexpr int kFlaresPerOcclusionJob = 10;

Material* s_FlareMaterial = nullptr;
// Recorded by RenderFlares for the check in ForgetFlares that the material is still alive.
int32_t s_FlareMaterialID = 0;
StaticVertexFormat s_FlareFormat(kEffectVertexChannels);

void ForgetFlares(void*)
{
    // Shutdown may have destroyed the hidden material with the other objects already.
    if (s_FlareMaterial != nullptr && Object::IDToPointer(s_FlareMaterialID) == s_FlareMaterial)
        Object::DestroyAndFree(s_FlareMaterial);
    s_FlareMaterial = nullptr;
    // Frees the registry's arrays during runtime cleanup; the destructor's own Clear then finds
    // nothing left to free.
    GetLensFlareRegistry().Clear();
}
RegisterRuntimeInitializeAndCleanup s_FlareCleanup(nullptr, &ForgetFlares);

// Points into the registry's arrays, which must not grow while the jobs run. Each item has a
// visibility value of its own, so the jobs write without locks.
struct OcclusionItem
{
    const FlareEntry* entry;
    float* visibility;
    Vector3f viewport;
};

struct OcclusionJob
{
    float farClip;
    float deltaTime;
    Vector3f cameraPosition;
    int count;
    OcclusionItem items[kFlaresPerOcclusionJob];
};

// Returns 1 for a flare the camera can see and 0 for a hidden one; OcclusionJobFunc does the
// fading. The cheap tests come first, so a flare they reject costs no raycast.
float OcclusionTarget(const OcclusionJob& job, const OcclusionItem& item)
{
    const FlareEntry& flare = *item.entry;
    const Vector3f& p = item.viewport;
    if (!flare.directional && job.farClip <= p.z)
        return 0.0f;
    // The negated form also treats NaN coordinates as off screen. Points exactly on an edge, at 0
    // or 1, count as outside.
    if (!(p.x > 0.0f && p.x < 1.0f && p.y > 0.0f && p.y < 1.0f))
        return 0.0f;
    IRaycast* raycast = GetIRaycast();
    // Without a raycast interface nothing can block the flare, so it counts as visible.
    if (raycast == nullptr)
        return 1.0f;
    Ray ray;
    ray.origin = job.cameraPosition;
    // A directional flare has no distance to measure, so its ray keeps this fixed length and runs
    // against the light's forward direction.
    float length = 10000.0f;
    if (flare.directional)
        ray.direction = -flare.position;
    else
    {
        const Vector3f toFlare = flare.position - job.cameraPosition;
        length = Magnitude(toFlare);
        // A flare exactly at the camera has no direction; the fixed one avoids a division by zero.
        ray.direction = length > 0.0f ? toFlare * (1.0f / length) : Vector3f(0, 0, 1);
    }
    IRaycast::Hit hit;
    // ignoreLayers holds the layers that do not block, so its inverse is the mask to test. The
    // default of all bits set gives a mask of 0.
    return raycast->RaycastClosest(ray, length, ~flare.ignoreLayers, 0, hit) ? 0.0f : 1.0f;
}

void OcclusionJobFunc(void* data, unsigned index)
{
    const OcclusionJob& job = static_cast<const OcclusionJob*>(data)[index];
    for (int i = 0; i < job.count; ++i)
    {
        const OcclusionItem& item = job.items[i];
        const float target = OcclusionTarget(job, item);
        // A fade speed of 3 at 0.02 s per frame gives a step of 0.06: a hidden flare is fully
        // visible after 17 frames, while a visible one loses 0.03 per frame and is gone after 34.
        // The clamps stop the value from passing its target.
        const float step = item.entry->fadeSpeed * job.deltaTime;
        float& visibility = *item.visibility;
        if (target > visibility)
            visibility = std::min(visibility + step, 1.0f);
        else if (target < visibility)
            visibility = std::max(visibility - step * 0.5f, 0.0f);
    }
}

// sRGB-like brightness curve, extended above 1.
float FlareGammaBrightness(float b)
{
    // The two power curves meet at 1, so brightness grows without a jump: 0.25 gives about 0.54,
    // and 4 gives about 1.88. Returning early for zero and below keeps negative bases out of pow.
    if (b <= 0.0f)
        return 0.0f;
    if (b <= 0.0031308f)
        return b * 12.92f;
    if (b < 1.0f)
        return 1.055f * std::pow(b, 1.0f / 2.4f) - 0.055f;
    if (b == 1.0f)
        return 1.0f;
    return std::pow(b, 1.0f / 2.2f);
}

// What one geometry job reads about its flare, copied so that later changes to the registry's
// entries do not reach it. The asset is only pointed to, so its elements must stay unchanged until
// the job has run.
struct FlareRecord
{
    Matrix4x4f worldToCamera;
    Matrix4x4f cameraToWorld;
    const FlareAsset* asset;
    ColorRGBA color;
    Vector3f position;
    float brightness;
    float fogDensity;
    float doubleNear;
    float halfTexel[2];
    // Number of vertices that the flares before this one take up in the shared chunk.
    uint32_t firstVertex;
    bool directional;
    bool linear;
    bool worldSpace;
};

struct FlareJobs
{
    GeometryJobBlockHeader header;
    FlareRecord* records;
};

// Brightness scales the colour, alpha included, with one exception: an element that takes the
// light's colour and has fade off keeps its full colour until the flare stops being drawn.
// Conversion to linear comes last, on the 8-bit colour.
ColorRGBA8 FlareElementColor(const FlareRecord& flare, const FlareElement& element, float gamma)
{
    ColorRGBA c = element.color;
    if (element.useLightColor)
    {
        c = ColorRGBA(c.r * flare.color.r, c.g * flare.color.g, c.b * flare.color.b, c.a * flare.color.a);
        if (element.fade)
            c = ColorRGBA(c.r * gamma, c.g * gamma, c.b * gamma, c.a * gamma);
    }
    else
        c = ColorRGBA(c.r * gamma, c.g * gamma, c.b * gamma, c.a * gamma);
    ColorRGBA8 out;
    ColorRGBAToColorRGBA8(out, c);
    return flare.linear ? EffectColorToLinear(out) : out;
}

// Writes four vertices and six indices per element, which must match the counts RenderFlares gave
// the job.
void FlareGeometryJob(void* data, unsigned index)
{
    FlareJobs& jobs = *static_cast<FlareJobs*>(data);
    const GeometryJobData& out = jobs.header.jobs[index];
    if (out.vertexData == nullptr || out.indexData == nullptr)
        return;
    const FlareRecord& flare = jobs.records[index];
    // A directional flare has no place in the scene, so it is put at twice the near plane
    // distance, against the light's forward direction. MultiplyVector3 leaves out the camera's
    // translation, which a direction must not pick up.
    const Vector3f p = flare.directional
                           ? flare.worldToCamera.MultiplyVector3(flare.position * -flare.doubleNear)
                           : flare.worldToCamera.MultiplyPoint3(flare.position);
    const float d = p.z;
    // gx and gy are the unit direction from the screen's centre to the flare. At the centre itself
    // there is none, so the x axis stands in and nothing is divided by almost zero.
    const float axisLength = std::sqrt(p.x * p.x + p.y * p.y);
    const float gx = axisLength > 1e-5f ? p.x / axisLength : 1.0f;
    const float gy = axisLength > 1e-5f ? p.y / axisLength : 0.0f;
    float brightness = flare.brightness;
    // Squaring makes the sign of d irrelevant: a density of 0.01 at d = -50 gives exp(-0.25),
    // about 0.78.
    if (flare.asset->useFog)
        brightness *= std::exp(-(flare.fogDensity * d) * (flare.fogDensity * d));
    const float gamma = FlareGammaBrightness(brightness);
    EffectVertex* vertex = static_cast<EffectVertex*>(out.vertexData);
    uint16_t* indices = out.indexData;
    uint32_t at = flare.firstVertex;
    for (const FlareElement& element : flare.asset->elements)
    {
        // Scaling by depth keeps the size on screen constant under perspective. In front of the
        // camera d is negative, so d = -10 with size 10 gives w = -1. The negative extent puts
        // corner 0 at the upper right, where the texture coordinates below expect it.
        float w = d * element.size * 0.01f;
        if (element.zoom)
            w *= brightness;
        // An unrotated corner lies about 1.414 * w from the centre, so the factor 1.4 keeps a
        // rotated quad nearly the same size while one diagonal turns onto the axis through the
        // screen's centre.
        const float sx = element.rotate ? 1.4f * w * gx : w;
        const float sy = element.rotate ? 1.4f * w * gy : w;
        const ColorRGBA8 color = FlareElementColor(flare, element, gamma);
        // Only x and y slide along the axis: p.x = 3 with position 1.5 gives -1.5, on the far side
        // of the centre, at unchanged depth.
        const Vector3f centre(p.x * (1.0f - element.position), p.y * (1.0f - element.position), d);
        Vector3f corners[4];
        GetFlareQuadCorners(flare.cameraToWorld, flare.worldSpace, element.rotate, centre, sx, sy, corners);
        float rect[4];
        GetFlareImageRect(flare.asset->textureLayout, element.imageIndex, rect);
        // Layout 1's first three images start exactly at their edges.
        const bool exactStart = flare.asset->textureLayout == 1 && element.imageIndex <= 2;
        // The half-texel insets keep texture filtering from picking up neighbouring images.
        const float uMin = rect[0] + (exactStart ? 0.0f : flare.halfTexel[0]);
        const float vMin = rect[1] + (exactStart ? 0.0f : flare.halfTexel[1]);
        const float uMax = rect[2] - flare.halfTexel[0];
        const float vMax = rect[3] - flare.halfTexel[1];
        // Image rectangles count v from the top, so it is flipped here and tMin is the larger of
        // the two.
        const float tMin = 1.0f - vMin, tMax = 1.0f - vMax;
        vertex[0] = {corners[0], color, {uMax, tMin}};
        vertex[1] = {corners[1], color, {uMin, tMin}};
        vertex[2] = {corners[2], color, {uMin, tMax}};
        vertex[3] = {corners[3], color, {uMax, tMax}};
        vertex += 4;
        // Indices count from the start of the chunk, not of this flare: after a flare with three
        // elements, the next one's first quad uses vertices 12 to 15.
        const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        for (uint16_t q : quad)
            *indices++ = uint16_t(at + q);
        at += 4;
    }
}

// The asset a flare draws this frame: the one a test set, else the flare asset its reference names now;
// null when the flare is hidden or has nothing to draw with.
const FlareAsset* DrawnAsset(const FlareEntry& entry, float visibility)
{
    // The negated comparison also hides a flare whose visibility is NaN.
    if (!entry.used || !(visibility > 0.0f))
        return nullptr;
    const FlareAsset* asset = entry.asset;
    if (asset == nullptr)
    {
        // Looking the ID up on each call avoids keeping a pointer to a flare object that may be
        // destroyed. The type check covers an ID that names some other object.
        Object* object = Object::IDToPointer(entry.flareInstanceID);
        if (object != nullptr && object->Is<Flare>())
            asset = &static_cast<const Flare*>(object)->GetDrawingData();
    }
    return asset != nullptr && asset->texture != nullptr ? asset : nullptr;
}

void FlareGeometryJobCleanup(void* data)
{
    FreeWithLabel(data, kMemTempJobAlloc);
}

// Submits one run of quads that share a texture. A call with no quads is normal: it happens at the
// first texture, when nothing is pending yet.
void DrawFlareRun(GfxDevice& device, const DynamicVBOChunkHandle& chunk, uint32_t quadsBefore, uint32_t quads,
                  int channels)
{
    MeshVertexFormat* format = s_FlareFormat.GetVertexFormat();
    if (quads == 0 || channels == -1 || format == nullptr)
        return;
    // The index start is in bytes, at six 2-byte indices per quad: 5 quads before this run put it
    // at byte 60.
    const DynamicVBODrawRange range = {uint32_t(sizeof(EffectVertex)), 0, 4 * quads, quadsBefore * 6 * 2, 6 * quads};
    device.GetDynamicVBO().SubmitChunk(chunk, uint32_t(channels), kEffectVertexChannels,
                                       format->GetVertexDeclaration(device, uint32_t(channels)), &range, 1);
}
} // namespace

// Takes the first free slot before growing the table. A reused slot is set back to 0 for each
// camera, or the new flare would appear at the visibility its predecessor had.
int32_t LensFlareRegistry::AddFlare()
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (m_Entries[i].used)
            continue;
        m_Entries[i].used = true;
        for (CameraVisibility& camera : m_Cameras)
            (*camera.values)[i] = 0.0f;
        return int32_t(i);
    }
    m_Entries.push_back(FlareEntry());
    // Keeps each camera's array as long as m_Entries; the visibility update and the drawing index
    // both with the same slot.
    for (CameraVisibility& camera : m_Cameras)
        camera.values->push_back(0.0f);
    return int32_t(m_Entries.size() - 1);
}

// Returns false for a handle outside the table, -1 included. The position is not set here:
// UpdateFlareVisibility reads it from the transform. Updating a removed slot puts it back into
// use.
bool LensFlareRegistry::UpdateFlare(int32_t handle, int32_t flareInstanceID, Transform* transform, bool directional,
                                    const ColorRGBA& color, uint32_t layerMask, uint32_t ignoreLayers,
                                    float brightness, float fadeSpeed)
{
    if (handle < 0 || size_t(handle) >= m_Entries.size())
        return false;
    FlareEntry& entry = m_Entries[handle];
    entry.flareInstanceID = flareInstanceID;
    entry.transform = transform;
    entry.directional = directional;
    entry.color = color;
    entry.layerMask = layerMask;
    entry.ignoreLayers = ignoreLayers;
    entry.brightness = brightness;
    entry.fadeSpeed = fadeSpeed;
    entry.used = true;
    return true;
}

// Stores the pointer without copying, so the asset must outlive its use here. DrawnAsset prefers
// it to the instance ID, and null goes back to the ID.
void LensFlareRegistry::SetFlareAsset(int32_t handle, const FlareAsset* asset)
{
    if (handle >= 0 && size_t(handle) < m_Entries.size())
        m_Entries[handle].asset = asset;
}

// Erasing the entry would shift the handles behind it, so the slot is just marked free.
void LensFlareRegistry::RemoveFlare(int32_t handle)
{
    if (handle >= 0 && size_t(handle) < m_Entries.size())
        m_Entries[handle].used = false;
}

// The pointer may go stale when AddFlare grows the table, so it should not be kept.
const FlareEntry* LensFlareRegistry::Find(int32_t handle) const
{
    if (handle < 0 || size_t(handle) >= m_Entries.size() || !m_Entries[handle].used)
        return nullptr;
    return &m_Entries[handle];
}

size_t LensFlareRegistry::GetUsedCount() const
{
    size_t count = 0;
    for (const FlareEntry& entry : m_Entries)
        count += entry.used ? 1 : 0;
    return count;
}

LensFlareRegistry::CameraVisibility* LensFlareRegistry::FindCamera(const Camera* camera)
{
    for (CameraVisibility& entry : m_Cameras)
        if (entry.camera == camera)
            return &entry;
    return nullptr;
}

// A camera already present is left alone, so a repeated call does not restart its fades. The
// registry owns the array through a raw pointer and frees it in RemoveCamera or Clear.
void LensFlareRegistry::AddCamera(const Camera* camera)
{
    if (camera == nullptr || FindCamera(camera) != nullptr)
        return;
    dynamic_array<float>* values = PLIMO_NEW(dynamic_array<float>, kMemRenderer)(kMemRenderer);
    values->resize_initialized(m_Entries.size(), 0.0f);
    m_Cameras.push_back(CameraVisibility{camera, values});
}

void LensFlareRegistry::RemoveCamera(const Camera* camera)
{
    for (size_t i = 0; i < m_Cameras.size(); ++i)
        if (m_Cameras[i].camera == camera)
        {
            // The entry holds a raw pointer, so the array must be deleted before the entry goes.
            // AddCamera admits a camera once, so the search can end here.
            PLIMO_DELETE(m_Cameras[i].values, kMemRenderer);
            m_Cameras.erase(m_Cameras.begin() + i);
            return;
        }
}

// The values are indexed by flare handle. The pointer may go stale when AddFlare grows the array.
const float* LensFlareRegistry::GetVisibilities(const Camera* camera) const
{
    for (const CameraVisibility& entry : m_Cameras)
        if (entry.camera == camera)
            return entry.values->data();
    return nullptr;
}

// Handles given out earlier become invalid, and cameras must be added again to show flares.
void LensFlareRegistry::Clear()
{
    for (CameraVisibility& entry : m_Cameras)
        PLIMO_DELETE(entry.values, kMemRenderer);
    m_Cameras.clear_dealloc();
    m_Entries.clear_dealloc();
}

// Stores fresh positions in the entries before the jobs start, so RenderFlares must call it before
// copying them. If the allocation fails, visibilities and positions stay as they were.
void LensFlareRegistry::UpdateFlareVisibility(const Camera& camera, float deltaTime)
{
    CameraVisibility* visibility = FindCamera(&camera);
    if (visibility == nullptr)
        return;
    const Vector3f cameraPosition = camera.GetPosition();
    size_t used = 0;
    for (FlareEntry& entry : m_Entries)
        used += entry.used ? 1 : 0;
    if (used == 0)
        return;
    // 23 used flares give 3 jobs with 10, 10 and 3 items. Counting the used slots first keeps the
    // job index below within the array.
    const size_t jobCount = (used + kFlaresPerOcclusionJob - 1) / kFlaresPerOcclusionJob;
    OcclusionJob* jobs = static_cast<OcclusionJob*>(
        AllocateWithLabel(jobCount * sizeof(OcclusionJob), 16, kMemTempJobAlloc, kAllocateOptionMayFail));
    if (jobs == nullptr)
        return;
    size_t item = 0;
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        FlareEntry& entry = m_Entries[i];
        if (!entry.used)
            continue;
        // A flare without a transform keeps its stored position.
        if (entry.transform != nullptr)
            entry.position = entry.directional ? entry.transform->TransformDirection(Vector3f(0, 0, 1))
                                               : entry.transform->GetPosition();
        OcclusionJob& job = jobs[item / kFlaresPerOcclusionJob];
        // The memory is not constructed, so a job's first item must set the shared fields and zero
        // the count.
        if (item % kFlaresPerOcclusionJob == 0)
        {
            job.farClip = camera.GetFarClipPlane();
            job.deltaTime = deltaTime;
            job.cameraPosition = cameraPosition;
            job.count = 0;
        }
        const Vector3f at = entry.directional ? cameraPosition + entry.position : entry.position;
        job.items[job.count++] = OcclusionItem{&entry, &(*visibility->values)[i], camera.WorldToViewportPoint(at)};
        ++item;
    }
    JobDoneFence fence;
    ScheduleJobForEachDepends(&fence, &OcclusionJobFunc, jobs, unsigned(jobCount), JobDoneFence(), nullptr);
    // The jobs read and write through pointers into this memory, the entries and the visibility
    // array, so nothing may be freed or resized before they finish.
    WaitForJobFence(fence);
    FreeWithLabel(jobs, kMemTempJobAlloc);
}

LensFlareRegistry& GetLensFlareRegistry()
{
    static LensFlareRegistry registry;
    return registry;
}

// A negative index counts as image 0, and a layout outside 0 to 5 yields the whole texture.
void GetFlareImageRect(int32_t layout, int32_t imageIndex, float rect[4])
{
    const int k = std::max(imageIndex, 0);
    float uMin = 0, vMin = 0, uMax = 1, vMax = 1;
    if ((layout == 0 || layout == 1) && k == 0)
        vMax = 0.5f;
    else if (layout == 0)
    {
        // Below the large image lie two columns of images a quarter of the texture high: image 4
        // gives i = 3, so u runs from 0.5 to 1 and v from 0.75 to 1.
        const int i = k - 1;
        uMin = 0.5f * float(i % 2);
        uMax = uMin + 0.5f;
        vMin = 0.5f + 0.25f * float(i / 2);
        vMax = vMin + 0.25f;
    }
    else if (layout == 1 && k <= 2)
    {
        // Images 1 and 2 are stacked in the left half, below the large image.
        uMax = 0.5f;
        vMin = k == 1 ? 0.5f : 0.75f;
        vMax = vMin + 0.25f;
    }
    else if (layout == 1)
    {
        // The small images fill the lower right quarter in two columns: image 6 gives i = 3, so u
        // runs from 0.75 to 1 and v from 0.625 to 0.75.
        const int i = k - 3;
        uMin = 0.5f + 0.25f * float(i % 2);
        uMax = uMin + 0.25f;
        vMin = 0.5f + 0.125f * float(i / 2);
        vMax = vMin + 0.125f;
    }
    else if (layout >= 2 && layout <= 5)
    {
        // An n by n grid read row by row. Layout 4 has n = 3, so image 5 is in column 2 and row 1:
        // u from 2/3 to 1, v from 1/3 to 2/3.
        const int n = layout - 1;
        const int column = k % n, row = k / n;
        uMin = float(column) / float(n);
        uMax = float(column + 1) / float(n);
        vMin = float(row) / float(n);
        vMax = float(row + 1) / float(n);
    }
    rect[0] = uMin;
    rect[1] = vMin;
    rect[2] = uMax;
    rect[3] = vMax;
}

void GetFlareQuadCorners(const Matrix4x4f& cameraToWorld, bool worldSpace, bool rotate, const Vector3f& centre,
                         float sx, float sy, Vector3f corners[4])
{
    Vector3f at = centre, right(1, 0, 0), up(0, 1, 0);
    if (worldSpace)
    {
        at = cameraToWorld.MultiplyPoint3(centre);
        EffectBasisTowards(at, cameraToWorld.GetPosition(), rotate, cameraToWorld.GetAxisY(), right, up);
    }
    // Each offset is the previous one turned by 90 degrees, so the shape is a square for any sx
    // and sy. With both at -1 the corners are (1, 1), (-1, 1), (-1, -1) and (1, -1).
    const float offsets[4][2] = {{-sx, -sy}, {sy, -sx}, {sx, sy}, {-sy, sx}};
    for (int i = 0; i < 4; ++i)
        corners[i] = worldSpace ? at + right * offsets[i][0] + up * offsets[i][1]
                                : Vector3f(at.x + offsets[i][0], at.y + offsets[i][1], at.z);
}

// Each call moves the camera's fades on by one step, so drawing the same camera twice in a frame
// would fade its flares twice as fast.
void RenderFlares(const Matrix4x4f& worldToCamera, ShaderPassContext& passContext)
{
    Shader* shader =
        EnsureBuiltinShaderMaterial(GetBuiltinShaderSettings(kBuiltinShaderLensFlare), s_FlareMaterial, 1);
    Camera* camera = GetCameraRenderList().GetCurrentCamera();
    if (shader == nullptr || camera == nullptr)
        return;
    s_FlareMaterialID = s_FlareMaterial->GetInstanceID();
    const ShaderLab::RuntimeShader* parsed = shader->GetShaderLabShader();
    const int subShader = parsed != nullptr ? parsed->GetActiveSubShaderIndex() : 0;
    LensFlareRegistry& registry = GetLensFlareRegistry();
    const CullingTimeSource& time = GetCullingTimeSource();
    // Without a time source the step equals the fade speed, so the default of 3 completes a fade
    // in one call.
    registry.UpdateFlareVisibility(*camera, time.deltaTime != nullptr ? time.deltaTime() : 1.0f);
    const float* visibilities = registry.GetVisibilities(camera);
    if (registry.m_Entries.empty() || visibilities == nullptr)
        return;

    // Sizes the allocation, so this test must accept exactly the flares that the recording loop
    // accepts.
    uint32_t selected = 0;
    for (size_t i = 0; i < registry.m_Entries.size(); ++i)
        selected += DrawnAsset(registry.m_Entries[i], visibilities[i]) != nullptr ? 1 : 0;
    if (selected == 0)
        return;
    const size_t jobsAt = (sizeof(FlareJobs) + 15) & ~size_t(15);
    const size_t recordsAt = (jobsAt + selected * sizeof(GeometryJobData) + 15) & ~size_t(15);
    uint8_t* memory = static_cast<uint8_t*>(AllocateWithLabel(recordsAt + selected * sizeof(FlareRecord), 16,
                                                              kMemTempJobAlloc, kAllocateOptionMayFail));
    if (memory == nullptr)
        return;
    FlareJobs& jobs = *reinterpret_cast<FlareJobs*>(memory);
    jobs.header.jobs = reinterpret_cast<GeometryJobData*>(memory + jobsAt);
    jobs.records = reinterpret_cast<FlareRecord*>(memory + recordsAt);
    const bool linear = GetActiveColorSpace() == 1;
    const float fogDensity = GetFogDensity();
    const bool worldSpace = camera->IsStereoEnabled();
    Matrix4x4f cameraToWorld;
    InvertAffineMatrix4x4(worldToCamera, cameraToWorld);
    uint32_t n = 0;
    uint32_t vertices = 0;
    for (size_t i = 0; i < registry.m_Entries.size(); ++i)
    {
        const FlareEntry& entry = registry.m_Entries[i];
        const FlareAsset* asset = DrawnAsset(entry, visibilities[i]);
        if (asset == nullptr)
            continue;
        const Texture& texture = *asset->texture;
        // Constructs the record in raw memory. The cleanup frees that memory without running
        // destructors, so a record must not own anything.
        FlareRecord& record = *new (&jobs.records[n]) FlareRecord();
        record.worldToCamera = worldToCamera;
        record.cameraToWorld = cameraToWorld;
        record.worldSpace = worldSpace;
        record.asset = asset;
        record.color = entry.color;
        record.position = entry.position;
        // Visibility is folded into brightness and so drives both the colour and the size of
        // zooming elements.
        record.brightness = entry.brightness * visibilities[i];
        record.fogDensity = fogDensity;
        record.doubleNear = camera->GetNearClipPlane() * 2.0f;
        // The lower bound of 1 avoids dividing by zero for a texture that reports no size.
        record.halfTexel[0] = 0.5f / float(std::max(texture.GetDataWidth(), 1));
        record.halfTexel[1] = 0.5f / float(std::max(texture.GetDataHeight(), 1));
        record.firstVertex = vertices;
        record.directional = entry.directional;
        record.linear = linear;
        const uint32_t elements = uint32_t(asset->elements.size());
        GeometryJobData& job = jobs.header.jobs[n];
        job = GeometryJobData();
        job.vertexCount = 4 * elements;
        job.indexCount = 6 * elements;
        job.vertexStride = sizeof(EffectVertex);
        vertices += 4 * elements;
        ++n;
    }

    GfxDevice& device = CurrentGfxDevice();
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&FlareGeometryJob, &FlareGeometryJobCleanup, nullptr, memory, n,
                                          kPrimitiveTriangles, &chunk);
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    // Must match the space the geometry job writes in: view-space quads need an identity view,
    // world-space ones the device's own.
    if (!worldSpace)
        device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);

    static const int32_t flareTexture = FastPropertyName::IDFromString("_FlareTexture");
    const Texture* current = nullptr;
    int channels = -1;
    uint32_t drawn = 0, pending = 0;
    // The records belong to the geometry job now; the registry gives the same assets again.
    for (size_t i = 0; i < registry.m_Entries.size(); ++i)
    {
        const FlareAsset* shown = DrawnAsset(registry.m_Entries[i], visibilities[i]);
        if (shown == nullptr)
            continue;
        const FlareAsset& asset = *shown;
        // Flares share a draw when they follow each other with the same texture: textures A, A, B,
        // A make three draws. The pending run must go out before SetPass switches to the next
        // texture, and the property must be set before SetPass uses it.
        if (asset.texture != current)
        {
            DrawFlareRun(device, chunk, drawn, pending, channels);
            drawn += pending;
            pending = 0;
            current = asset.texture;
            passContext.properties.SetTextureByID(flareTexture, int32_t(current->GetTextureID()), 2, 0);
            channels = s_FlareMaterial->SetPass(0, passContext, subShader);
        }
        pending += uint32_t(asset.elements.size());
    }
    // No texture change follows the last run, so it is drawn here.
    DrawFlareRun(device, chunk, drawn, pending, channels);
    if (!worldSpace)
        device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}
