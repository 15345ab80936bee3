/*
 * Turns the registered halos into camera-facing squares in a single triangle strip and draws it
 * with the built-in halo material. RenderHalos culls on the calling thread, copies the surviving
 * halos into blocks of 64 and hands that allocation to the device, which runs HaloGeometryJob per
 * block and releases the memory through HaloGeometryJobCleanup. Vertices are written in view
 * space, or in world space when the camera is stereo, so a block's worldSpace flag and the
 * matrices set for the draw must agree.
 */
#include "Runtime/RenderLoops/Effects/HaloRendering.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobs/GeometryJobTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/VertexFormats/MeshVertexFormat.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Effects/EffectGeometry.h"
#include "Runtime/RenderLoops/Effects/HaloRegistry.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Materials/BuiltinShaderMaterial.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"

#include <cmath>

namespace
{
Material* s_HaloMaterial = nullptr;
// Recorded by RenderHalos so that cleanup can tell whether the pointer still names a live object
// before touching it.
int32_t s_HaloMaterialID = 0;
StaticVertexFormat s_HaloFormat(kEffectVertexChannels);

void ForgetHaloMaterial(void*)
{
    // Shutdown may have destroyed the hidden material with the other objects already.
    if (s_HaloMaterial != nullptr && Object::IDToPointer(s_HaloMaterialID) == s_HaloMaterial)
        Object::DestroyAndFree(s_HaloMaterial);
    s_HaloMaterial = nullptr;
}
RegisterRuntimeInitializeAndCleanup s_HaloMaterialCleanup(nullptr, &ForgetHaloMaterial);

struct HaloRecord
{
    Vector3f worldPosition;
    Vector3f viewPosition;
    ColorRGBA8 color;
    float size;
};

struct HaloBlock
{
    HaloRecord records[kHalosPerBlock];
    Vector3f cameraPosition;
    int count;
    bool worldSpace;
    bool linear;
};

// One allocation: the header the device reads, then a job and a block per 64 halos.
struct HaloJobs
{
    // Must stay first: the device is given the address of the whole allocation and reads the
    // header there.
    GeometryJobBlockHeader header;
    GeometryJobData* jobs;
    HaloBlock* blocks;
};

// Full colour from twice the size in front of the camera, fading to nearly nothing at the size itself.
ColorRGBA8 FadedHaloColor(const HaloRecord& halo)
{
    // View-space z is negative in front of the camera. At z = -1.5s, e is trunc(382.5 - 255 + 0.5)
    // + 1 = 129, and a channel of 200 becomes 200 * 129 >> 8 = 100. At z = -2s e reaches 256,
    // which leaves the colour unchanged and so meets the unfaded case without a jump. RenderHalos
    // drops halos with z > -s, which keeps e at 1 or more.
    const float z = halo.viewPosition.z, s = halo.size;
    ColorRGBA8 c = halo.color;
    if (z > -2.0f * s)
    {
        const int e = int(std::trunc(-255.0f * z / s - 255.0f + 0.5f)) + 1;
        c = ColorRGBA8(uint8_t((c.r * e) >> 8), uint8_t((c.g * e) >> 8), uint8_t((c.b * e) >> 8),
                       uint8_t((c.a * e) >> 8));
    }
    return c;
}

void WriteHalo(const HaloRecord& halo, const HaloBlock& block, EffectVertex* out)
{
    ColorRGBA8 color = FadedHaloColor(halo);
    // The fade works on the stored colour and the result is converted; swapping the two would
    // change the falloff in linear colour space.
    if (block.linear)
        color = EffectColorToLinear(color);
    Vector3f at, right, up, centre;
    if (block.worldSpace)
    {
        at = halo.worldPosition;
        EffectBasisTowards(at, block.cameraPosition, true, Vector3f(0, 1, 0), right, up);
        const Vector3f toCamera = Normalize(block.cameraPosition - at);
        centre = at - toCamera * (halo.size * 0.333f);
    }
    else
    {
        at = halo.viewPosition;
        right = Vector3f(1, 0, 0);
        up = Vector3f(0, 1, 0);
        centre = Vector3f(at.x, at.y, at.z + halo.size * 0.333f);
    }
    const Vector3f R = right * halo.size, U = up * halo.size;
    // Ring points in strip order, each followed by the centre; (u, v) per ring point.
    const Vector3f ring[9] = {at - R,     at - R - U, at - U,     at + R - U, at + R,
                              at + R + U, at + U,     at - R + U, at - R};
    static const float kRingUV[9][2] = {{0, 0.5f}, {0, 0}, {0.5f, 0}, {1, 0}, {1, 0.5f},
                                        {1, 1},    {0.5f, 1}, {0, 1}, {0, 0.5f}};
    // Alternating centre and ring points gives eight visible triangles (ring k, centre, ring k +
    // 1) with zero-area ones between them. The ring repeats its first point to close the square.
    // The total of 1 + 9 * 2 + 2 = 21 must equal kHaloVertexCount.
    int v = 0;
    out[v++] = {centre, color, {0.5f, 0.5f}};
    for (int k = 0; k < 9; ++k)
    {
        out[v++] = {centre, color, {0.5f, 0.5f}};
        out[v++] = {ring[k], color, {kRingUV[k][0], kRingUV[k][1]}};
    }
    // The doubled centre here and at the start makes the triangles that link one halo to the next
    // zero-area, so nothing shows between them.
    out[v++] = {centre, color, {0.5f, 0.5f}};
    out[v++] = {centre, color, {0.5f, 0.5f}};
}

// Fills the vertex memory of one block, with halo i starting at vertex i * 21. Without vertex
// memory the job writes nothing.
void HaloGeometryJob(void* data, unsigned index)
{
    HaloJobs& jobs = *static_cast<HaloJobs*>(data);
    EffectVertex* out = static_cast<EffectVertex*>(jobs.jobs[index].vertexData);
    if (out == nullptr)
        return;
    const HaloBlock& block = jobs.blocks[index];
    for (int i = 0; i < block.count; ++i)
        WriteHalo(block.records[i], block, out + i * kHaloVertexCount);
}

// Header, jobs and blocks share one allocation, so a single free releases them.
void HaloGeometryJobCleanup(void* data)
{
    FreeWithLabel(data, kMemTempJobAlloc);
}
} // namespace

void RenderHalos(HaloRegistry* halos, const CullResults& results, ShaderPassContext& passContext,
                 const Matrix4x4f& worldToCamera)
{
    if (halos == nullptr || halos->GetCount() == 0 || results.replacementShader != nullptr)
        return;
    Shader* shader =
        EnsureBuiltinShaderMaterial(GetBuiltinShaderSettings(kBuiltinShaderLightHalo), s_HaloMaterial, 1);
    Camera* camera = GetCameraRenderList().GetCurrentCamera();
    if (shader == nullptr || camera == nullptr)
        return;
    s_HaloMaterialID = s_HaloMaterial->GetInstanceID();
    const ShaderLab::RuntimeShader* parsed = shader->GetShaderLabShader();
    const int subShader = parsed != nullptr ? parsed->GetActiveSubShaderIndex() : 0;

    dynamic_array<HaloEntry>& entries = halos->GetEntries();
    // Rounded up from the count before culling, so it is an upper bound: 130 entries give (130 +
    // 63) / 64 = 3 blocks.
    const size_t blockCount = (entries.size() + kHalosPerBlock - 1) / kHalosPerBlock;
    // Adding 15 and clearing the low four bits starts each section on a multiple of 16: 40 becomes
    // 48, and 48 stays.
    const size_t jobsAt = (sizeof(HaloJobs) + 15) & ~size_t(15);
    const size_t blocksAt = (jobsAt + blockCount * sizeof(GeometryJobData) + 15) & ~size_t(15);
    uint8_t* memory = static_cast<uint8_t*>(AllocateWithLabel(blocksAt + blockCount * sizeof(HaloBlock), 16,
                                                              kMemTempJobAlloc, kAllocateOptionMayFail));
    if (memory == nullptr)
        return;
    HaloJobs& jobs = *reinterpret_cast<HaloJobs*>(memory);
    jobs.jobs = reinterpret_cast<GeometryJobData*>(memory + jobsAt);
    jobs.blocks = reinterpret_cast<HaloBlock*>(memory + blocksAt);
    jobs.header.jobs = jobs.jobs;

    const uint32_t cullingMask = camera->GetCullingMask();
    const Vector3f cameraPosition = camera->GetPosition();
    const bool worldSpace = camera->IsStereoEnabled();
    const bool linear = GetActiveColorSpace() == 1;
    uint32_t used = 0;
    uint32_t drawn = 0;
    for (HaloEntry& entry : entries)
    {
        if (entry.transform != nullptr)
            entry.worldPosition = entry.transform->GetPosition();
        entry.viewPosition = worldToCamera.MultiplyPoint3(entry.worldPosition);
        // Drops halos behind the camera or nearer than their own size: with size 2, z = -1.5 is
        // skipped and z = -2 is kept.
        if (entry.viewPosition.z > -entry.size || (entry.layerMask & cullingMask) == 0)
            continue;
        // drawn counts kept halos, so blocks fill without gaps and a new one opens at halo 0, 64,
        // 128 and so on. The memory is raw, so the block's fields and its job data must be set
        // here before use.
        if (drawn % kHalosPerBlock == 0)
        {
            HaloBlock& block = jobs.blocks[used];
            block.cameraPosition = cameraPosition;
            block.count = 0;
            block.worldSpace = worldSpace;
            block.linear = linear;
            jobs.jobs[used] = GeometryJobData();
            jobs.jobs[used].vertexStride = sizeof(EffectVertex);
            ++used;
        }
        HaloBlock& block = jobs.blocks[used - 1];
        block.records[block.count++] = {entry.worldPosition, entry.viewPosition, entry.color, entry.size};
        jobs.jobs[used - 1].vertexCount += kHaloVertexCount;
        ++drawn;
    }
    // Nothing has been scheduled yet, so the memory must be freed here.
    if (drawn == 0)
    {
        HaloGeometryJobCleanup(memory);
        return;
    }

    GfxDevice& device = CurrentGfxDevice();
    DynamicVBOChunkHandle chunk;
    // Ownership of the memory passes to the jobs here, so it must not be read or freed below. The
    // count is the blocks filled, not blockCount.
    device.ScheduleDynamicVBOGeometryJobs(&HaloGeometryJob, &HaloGeometryJobCleanup, nullptr, memory, used,
                                          kPrimitiveTriangleStrip, &chunk);
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    // View-space vertices need an identity view matrix; stereo vertices are in world space and
    // need the device's own.
    if (!worldSpace)
        device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
    const int channels = s_HaloMaterial->SetPass(0, passContext, subShader);
    MeshVertexFormat* format = s_HaloFormat.GetVertexFormat();
    if (channels != -1 && format != nullptr)
    {
        // The blocks' output is drawn as one range: 70 halos, in blocks of 64 and 6, make 1470
        // vertices.
        const DynamicVBODrawRange range = {uint32_t(sizeof(EffectVertex)), 0, drawn * kHaloVertexCount, 0, 0};
        device.GetDynamicVBO().SubmitChunk(chunk, uint32_t(channels), kEffectVertexChannels,
                                           format->GetVertexDeclaration(device, uint32_t(channels)), &range, 1);
    }
    if (!worldSpace)
        device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}
