/*
 * Draws the sky as a very large shape centred on the camera, with a projection that keeps its
 * depth just short of the far plane. DrawSkybox sets the matrices and sun values, then draws
 * either six cube faces, one per pass, or a sphere once per pass. Both paths apply the material
 * pass first and then draw from static buffers that are built on first use and shared by later
 * draws. ReleaseSkyboxBuffers resets that shared state, so a later draw builds it again. The face
 * and sphere functions set no matrices and use those the device holds.
 */
#include "Runtime/RenderLoops/Skybox/Skybox.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/VertexData/VertexChannels.h"
#include "Runtime/Meshes/VertexFormats/MeshVertexFormat.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr uint32_t kSkyChannels = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) |
                                  (1u << kVertexChannelTexCoord0);

// Twelve bytes of position, four of colour and eight of texture coordinates, in the order of the
// channels in kSkyChannels, from which s_CubeFormat is made.
struct CubeVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(CubeVertex) == 24, "the cube's vertices are 24 bytes");

// The third texture coordinate sets this apart from the cube's vertex, hence the explicit layout
// in SphereFormat. A change to these fields needs the same change to the offsets there.
struct SphereVertex
{
    float x, y, z;
    uint32_t color;
    float u, v, w;
};
static_assert(sizeof(SphereVertex) == 28, "the sphere's vertices are 28 bytes");

// Null means not built yet. A creation that returns null leaves it so, and the next draw tries
// again.
GfxBuffer* s_CubeBuffer = nullptr;
GfxBuffer* s_SphereBuffer = nullptr;
uint32_t s_SphereVertexCount = 0;
StaticVertexFormat s_CubeFormat(kSkyChannels);

// Position, colour and three texture coordinates, in one stream.
MeshVertexFormat* SphereFormat()
{
    static MeshVertexFormat* format = nullptr;
    // Without a manager the result is null and nothing is cached, so a later call can still
    // succeed.
    if (format == nullptr && GetMeshVertexFormatManager() != nullptr)
    {
        VertexChannelsInfo layout;
        std::memset(&layout, 0, sizeof(layout));
        // The offsets follow SphereVertex: colour at 12 after three floats, texture coordinates at
        // 16 after four colour bytes.
        layout.channels[kVertexChannelPosition] = {0, 0, kComponentFormatFloat, 3};
        layout.channels[kVertexChannelColor] = {0, 12, kComponentFormatColor, 4};
        layout.channels[kVertexChannelTexCoord0] = {0, 16, kComponentFormatFloat, 3};
        format = GetMeshVertexFormatManager()->GetMeshVertexFormat(layout);
    }
    return format;
}

GfxBuffer* CreateStaticBuffer(GfxDevice& device, const void* data, size_t size, uint32_t stride)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.stride = stride;
    desc.target = kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageStatic;
    return device.CreateBuffer(desc, data);
}

GfxBuffer* CubeBuffer(GfxDevice& device)
{
    if (s_CubeBuffer != nullptr)
        return s_CubeBuffer;
    // Corners A, B, C, D of each face, drawn as (A, B, C) and (A, C, D).
    static const float kFaces[6][4][3] = {
        {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},
        {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
        {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},
        {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
        {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
        {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    };
    static const float kUV[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    static const int kCorners[6] = {0, 1, 2, 0, 2, 3};
    CubeVertex vertices[36];
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i < 6; ++i)
        {
            const int corner = kCorners[i];
            const float* p = kFaces[face][corner];
            // Face f fills vertices f * 6 to f * 6 + 5, so face 2 has 12 to 17. DrawSkyboxFace
            // relies on this to find its range.
            vertices[face * 6 + i] = {p[0], p[1], p[2], 0xFFFFFFFFu, kUV[corner][0], kUV[corner][1]};
        }
    s_CubeBuffer = CreateStaticBuffer(device, vertices, sizeof(vertices), sizeof(CubeVertex));
    return s_CubeBuffer;
}

Vector3f Mid(const Vector3f& a, const Vector3f& b)
{
    // Normalizing puts the midpoint back on the unit sphere: between (1, 0, 0) and (0, 1, 0) the
    // middle (0.5, 0.5, 0) becomes about (0.707, 0.707, 0). Opposite points would have no usable
    // midpoint, but no edge of the octahedron joins such a pair.
    return Normalize((a + b) * 0.5f);
}

struct Triangle
{
    Vector3f a, b, c;
};

// Splits each triangle with all three corners within the band into three.
uint32_t SplitHorizon(const Triangle* in, uint32_t count, float band, Triangle* out, uint32_t capacity)
{
    // The corner opposite the most level edge becomes the apex, and the two edges meeting there
    // are cut at their midpoints. That leaves one triangle at the apex and a quad, which is cut
    // into two more.
    uint32_t n = 0;
    for (uint32_t t = 0; t < count; ++t)
    {
        const Triangle& tri = in[t];
        const Vector3f p[3] = {tri.a, tri.b, tri.c};
        // One corner outside the band is enough for the triangle to be copied unchanged.
        if (!(std::fabs(p[0].y) <= band && std::fabs(p[1].y) <= band && std::fabs(p[2].y) <= band))
        {
            if (n < capacity)
                out[n++] = tri;
            continue;
        }
        const float d01 = std::fabs(p[0].y - p[1].y);
        const float d12 = std::fabs(p[1].y - p[2].y);
        const float d20 = std::fabs(p[2].y - p[0].y);
        Vector3f apex, x, y;
        // Each branch keeps (apex, y, x) in the triangle's own winding. Corner heights 0, 0 and
        // 0.2 give d01 = 0 and 0.2 for the others, so the third corner is the apex. A tie for the
        // smallest difference goes to the last branch.
        if (d01 < d12 && d01 < d20)
        {
            apex = p[2];
            x = p[1];
            y = p[0];
        }
        else if (d12 < d01 && d12 < d20)
        {
            apex = p[0];
            x = p[2];
            y = p[1];
        }
        else
        {
            apex = p[1];
            x = p[0];
            y = p[2];
        }
        const Vector3f mY = Mid(apex, y);
        const Vector3f mX = Mid(apex, x);
        // A split is written whole or not at all; stopping here drops this triangle and those
        // after it.
        if (n + 3 > capacity)
            break;
        out[n++] = {apex, mY, mX};
        // The quad is cut along its shorter diagonal, which favours less stretched triangles. Both
        // variants keep the winding.
        if (SqrMagnitude(mX - y) <= SqrMagnitude(mY - x))
        {
            out[n++] = {mX, mY, y};
            out[n++] = {mX, y, x};
        }
        else
        {
            out[n++] = {mY, y, x};
            out[n++] = {mX, mY, x};
        }
    }
    return n;
}

GfxBuffer* SphereBuffer(GfxDevice& device)
{
    if (s_SphereBuffer != nullptr)
        return s_SphereBuffer;
    SkyboxSphereVertex* positions = static_cast<SkyboxSphereVertex*>(
        AllocateWithLabel(sizeof(SkyboxSphereVertex) * kSkyboxSphereMaxVertices, 16, kMemTempAlloc));
    uint32_t count = 0;
    BuildSkyboxSphere(positions, kSkyboxSphereMaxVertices, &count);
    // Room for at least one vertex, so an empty sphere does not ask for zero bytes.
    SphereVertex* vertices =
        static_cast<SphereVertex*>(AllocateWithLabel(sizeof(SphereVertex) * (count != 0 ? count : 1), 16, kMemTempAlloc));
    for (uint32_t i = 0; i < count; ++i)
    {
        const SkyboxSphereVertex& p = positions[i];
        // On a unit sphere around the origin a position is also a direction, so it doubles as the
        // texture coordinate.
        vertices[i] = {p.x, p.y, p.z, 0xFFFFFFFFu, p.x, p.y, p.z};
    }
    s_SphereBuffer = CreateStaticBuffer(device, vertices, sizeof(SphereVertex) * count, sizeof(SphereVertex));
    s_SphereVertexCount = s_SphereBuffer != nullptr ? count : 0;
    FreeWithLabel(vertices, kMemTempAlloc);
    FreeWithLabel(positions, kMemTempAlloc);
    return s_SphereBuffer;
}

void DrawRange(GfxDevice& device, GfxBuffer* buffer, uint32_t stride, uint32_t first, uint32_t count,
               VertexDeclaration* declaration, uint32_t channels)
{
    VertexStreamSource stream;
    stream.buffer = buffer;
    stream.stride = stride;
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.firstVertex = first;
    range.vertexCount = count;
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, channels);
}

ShaderLab::SubShader* ActiveSubShader(Material& material)
{
    Shader* shader = material.GetShader();
    ShaderLab::RuntimeShader* parsed = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    // The count is tested before the active index is used. Callers take null as nothing to draw
    // with.
    if (parsed == nullptr || parsed->GetSubShaderCount() == 0)
        return nullptr;
    return &parsed->GetSubShader(parsed->GetActiveSubShaderIndex());
}

int BuiltinVectorIndex(const char* name)
{
    int index = -1;
    FindBuiltinVectorParam(name, &index);
    return index;
}
} // namespace

void BuildSkyboxSphere(SkyboxSphereVertex* out, uint32_t capacity, uint32_t* count)
{
    // Room for 16384 / 3 = 5461 triangles. The subdivision makes 8 * 4^3 = 512, and each horizon
    // pass at most triples them, to 1536 and then 4608, so neither array fills up. A fourth
    // subdivision could reach 18432 and would need a larger limit.
    const uint32_t kMaxTriangles = kSkyboxSphereMaxVertices / 3;
    Triangle* a = static_cast<Triangle*>(AllocateWithLabel(sizeof(Triangle) * kMaxTriangles, 16, kMemTempAlloc));
    Triangle* b = static_cast<Triangle*>(AllocateWithLabel(sizeof(Triangle) * kMaxTriangles, 16, kMemTempAlloc));
    const Vector3f xp(1, 0, 0), xn(-1, 0, 0), yp(0, 1, 0), yn(0, -1, 0), zp(0, 0, 1), zn(0, 0, -1);
    // All eight are wound to face the centre, where the camera sits, as the cube's faces are.
    const Triangle octahedron[8] = {{yp, zn, xp}, {yp, xp, zp}, {yp, zp, xn}, {yp, xn, zn},
                                    {yn, xp, zn}, {yn, zp, xp}, {yn, xn, zp}, {yn, zn, xn}};
    uint32_t n = 8;
    std::memcpy(a, octahedron, sizeof(octahedron));
    for (int pass = 0; pass < 3; ++pass)
    {
        uint32_t m = 0;
        for (uint32_t t = 0; t < n && m + 4 <= kMaxTriangles; ++t)
        {
            const Triangle& tri = a[t];
            const Vector3f ab = Mid(tri.a, tri.b), ac = Mid(tri.a, tri.c), bc = Mid(tri.b, tri.c);
            b[m++] = {tri.a, ab, ac};
            b[m++] = {ab, tri.b, bc};
            b[m++] = {bc, ac, ab};
            b[m++] = {tri.c, ac, bc};
        }
        // After each swap a holds the newest triangles and b is scratch space for the next step.
        std::swap(a, b);
        n = m;
    }
    // On the unit sphere y is the sine of the elevation, so the bands reach 30 and then about 14.5
    // degrees to either side of the horizon. Triangles in the inner band can be split twice.
    n = SplitHorizon(a, n, 0.5f, b, kMaxTriangles);
    std::swap(a, b);
    n = SplitHorizon(a, n, 0.25f, b, kMaxTriangles);
    std::swap(a, b);
    uint32_t written = 0;
    // Only whole triangles are written: a capacity of 10 yields 9 vertices.
    for (uint32_t t = 0; t < n && written + 3 <= capacity; ++t)
        for (const Vector3f& p : {a[t].a, a[t].b, a[t].c})
            out[written++] = {p.x, p.y, p.z};
    *count = written;
    FreeWithLabel(a, kMemTempAlloc);
    FreeWithLabel(b, kMemTempAlloc);
}

void SetSkyboxLightingValues(GfxDevice& device)
{
    // The indices are looked up once, on the first call; one left at -1 is skipped below.
    static const int lightPosition = BuiltinVectorIndex("_WorldSpaceLightPos0");
    static const int lightColor = BuiltinVectorIndex("_LightColor0");
    SunLightValues sun;
    const bool hasSun = GetSunLight(sun);
    // The w of 0 marks a direction, not a position.
    if (lightPosition >= 0)
        device.SetBuiltinVector(lightPosition, hasSun ? BuiltinVector{sun.direction.x, sun.direction.y,
                                                                      sun.direction.z, 0}
                                                      : BuiltinVector{0, 0, -1, 0});
    if (lightColor >= 0)
        device.SetBuiltinVector(lightColor, hasSun ? BuiltinVector{sun.color[0], sun.color[1], sun.color[2],
                                                                   sun.color[3]}
                                                   : BuiltinVector{0, 0, 0, 0});
    // No vertex lights and no probes reach the sky until lighting provides them.
}

void DrawSkyboxFace(Material& material, int face)
{
    ShaderLab::SubShader* subShader = ActiveSubShader(material);
    ShaderPassContext* passContext = GetDefaultPassContext();
    // face selects both the pass and the cube side, so it is checked against the pass count before
    // use.
    if (subShader == nullptr || passContext == nullptr || face < 0 || face >= subShader->GetPassCount())
        return;
    ShaderLab::Pass* pass = subShader->GetPass(face);
    if (pass == nullptr || pass->GetType() == ShaderLab::kPassGrab)
        return;
    // The result is the set of vertex channels to draw with, or -1 when the pass cannot be drawn.
    // Testing it first means the buffer is not built for an unusable pass.
    const int channels = material.ApplyPass(*pass, *passContext, material.GetShader(), face);
    if (channels == -1)
        return;
    GfxDevice& device = CurrentGfxDevice();
    GfxBuffer* buffer = CubeBuffer(device);
    MeshVertexFormat* format = s_CubeFormat.GetVertexFormat();
    if (buffer == nullptr || format == nullptr)
        return;
    DrawRange(device, buffer, sizeof(CubeVertex), uint32_t(face) * 6, 6,
              format->GetVertexDeclaration(device, uint32_t(channels)), uint32_t(channels));
}

void DrawSkyboxSphere(Material& material)
{
    ShaderLab::SubShader* subShader = ActiveSubShader(material);
    ShaderPassContext* passContext = GetDefaultPassContext();
    if (subShader == nullptr || passContext == nullptr)
        return;
    GfxDevice& device = CurrentGfxDevice();
    for (int i = 0; i < subShader->GetPassCount(); ++i)
    {
        ShaderLab::Pass* pass = subShader->GetPass(i);
        if (pass == nullptr || pass->GetType() == ShaderLab::kPassGrab)
            continue;
        const int channels = material.ApplyPass(*pass, *passContext, material.GetShader(), i);
        if (channels == -1)
            continue;
        GfxBuffer* buffer = SphereBuffer(device);
        MeshVertexFormat* format = SphereFormat();
        // Missing geometry would affect the remaining passes too, so this ends the loop, while an
        // unusable pass is merely skipped.
        if (buffer == nullptr || format == nullptr)
            return;
        DrawRange(device, buffer, sizeof(SphereVertex), 0, s_SphereVertexCount,
                  format->GetVertexDeclaration(device, uint32_t(channels)), uint32_t(channels));
    }
}

void DrawSkybox(Material* material, const Camera& camera)
{
    if (material == nullptr)
        return;
    GfxDevice& device = CurrentGfxDevice();
    // Has to come before the matrix calls below, while the device still holds the caller's
    // matrices.
    DeviceMatricesState saved(device);
    const Vector3f position = camera.GetPosition();
    const float scale = camera.GetFarClipPlane() * 10.0f;
    Matrix4x4f world;
    world.SetTranslate(position);
    Matrix4x4f scaling;
    scaling.SetScale(Vector3f(scale, scale, scale));
    // Translation times scaling: vertices are scaled around their own origin and then moved to the
    // camera. The reverse order would scale the camera's position too.
    world *= scaling;
    Matrix4x4f projection;
    // For an orthographic camera the entries set below turn the identity into a perspective
    // projection with w = 1 - z, so the sky still surrounds the view.
    if (camera.GetOrthographic())
        projection.SetIdentity();
    else
        projection = camera.GetProjectionWithNear(camera.GetNearClipPlane() * 0.01f);
    // Infinitely far: whatever the scale, the cube stays inside the far plane. No device here needs a
    // margin for the infinite far plane.
    const float e = 0.0f;
    const float nearPlane = camera.GetNearClipPlane() * 0.01f;
    // For a perspective camera w = -z, so depth is (-z - 2n) / -z, which nears 1 without reaching
    // it. A near plane of 0.3 makes n = 0.003, and 10000 units away the depth is about 0.9999994.
    projection.Get(2, 2) = e - 1.0f;
    projection.Get(3, 2) = -1.0f;
    projection.Get(2, 3) = nearPlane * (e - 2.0f);
    // Setting the view again is what brings the device's view-projection up to date.
    const Matrix4x4f view = device.GetViewMatrix();
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    SetSkyboxLightingValues(device);
    // No parsed shader here asks for its six passes to be drawn as a sphere.
    ShaderLab::SubShader* subShader = ActiveSubShader(*material);
    if (subShader != nullptr && subShader->GetPassCount() == 6)
        for (int face = 0; face < 6; ++face)
            DrawSkyboxFace(*material, face);
    else
        DrawSkyboxSphere(*material);
}

void ReleaseSkyboxBuffers()
{
    // Without a device there is nothing to delete the buffers with, but the pointers are still
    // cleared below so that no later draw uses stale ones.
    if (IsGfxDevice())
    {
        GfxDevice& device = CurrentGfxDevice();
        if (s_CubeBuffer != nullptr)
            device.DeleteBuffer(s_CubeBuffer);
        if (s_SphereBuffer != nullptr)
            device.DeleteBuffer(s_SphereBuffer);
    }
    s_CubeBuffer = nullptr;
    s_SphereBuffer = nullptr;
    s_SphereVertexCount = 0;
}
