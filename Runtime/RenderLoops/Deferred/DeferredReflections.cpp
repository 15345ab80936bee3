// The deferred reflections: the default reflection and each probe's box drawn into a reflections buffer,
// which is then added into the light buffer.
#include "Runtime/RenderLoops/Deferred/DeferredReflections.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Rendering/MeshDrawing.h"
#include "Runtime/RenderLoops/Camera/CameraStacks.h"
#include "Runtime/RenderLoops/CommandBuffers/CommandBufferExecution.h"
#include "Runtime/RenderLoops/Deferred/DeferredLightPlan.h"
#include "Runtime/RenderLoops/Deferred/DeferredShadingLoop.h"
#include "Runtime/RenderLoops/Drawing/ProbeShaderValues.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Loops/CameraLoopState.h"
#include "Runtime/Serialization/Resources/BuiltinResourceManager.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The first three values are comparison functions, the next two are stencil operations and the
// last is a cull mode. They go straight into the Gfx state descriptors below, so the numbers have
// to match what those descriptors expect.
enum : uint8_t
{
    kReflCompareEqual = 3,
    kReflCompareGreater = 5,
    kReflCompareAlways = 8,
    kReflOpKeep = 0,
    kReflOpZero = 1,
    kReflCullFront = 1,
};
const int kBuiltinTexSpecCube0 = 20;
const int kBuiltinTextureReflectionsBuffer = 14;
// Infinite bounds stand for a reflection without a box; the default reflection is bound with them.
const float kReflNoBound = std::numeric_limits<float>::infinity();

// The instance ID of the cube mesh, 0 until it has been looked up. An ID is kept rather than a
// pointer so that a mesh that has gone away can be noticed and fetched again.
int32_t s_CubeMesh = 0;

// Registered below as the cleanup callback, with no initialize callback beside it. After it runs,
// ReflectionCubeMesh starts again from the built-in resources.
void ForgetReflectionResources(void*)
{
    s_CubeMesh = 0;
}
RegisterRuntimeInitializeAndCleanup s_ReflectionCleanup(nullptr, &ForgetReflectionResources);

struct ReflectionNames
{
    // Indices of built-in vectors; -1 marks a name without an index, which SetReflectionVector
    // skips.
    int specCubeHDR = -1, boxMax = -1, boxMin = -1, probePosition0 = -1, probePosition1 = -1;
    int32_t lightAsQuad = FastPropertyName::IDFromString("_LightAsQuad");
    int32_t srcBlend = FastPropertyName::IDFromString("_SrcBlend");
    int32_t dstBlend = FastPropertyName::IDFromString("_DstBlend");
    int32_t reflectionsTexture = FastPropertyName::IDFromString("_CameraReflectionsTexture");
    ReflectionNames()
    {
        FindBuiltinVectorParam("plimo_SpecCube0_HDR", &specCubeHDR);
        FindBuiltinVectorParam("plimo_SpecCube0_BoxMax", &boxMax);
        FindBuiltinVectorParam("plimo_SpecCube0_BoxMin", &boxMin);
        FindBuiltinVectorParam("plimo_SpecCube0_ProbePosition", &probePosition0);
        FindBuiltinVectorParam("plimo_SpecCube1_ProbePosition", &probePosition1);
    }
};

// The names are resolved on the first call, not while the program's static objects are being
// constructed, and are kept from then on.
const ReflectionNames& ReflectionPassNames()
{
    static const ReflectionNames names;
    return names;
}

void SetReflectionVector(GfxDevice& device, int index, const Vector4f& v)
{
    if (index >= 0)
        device.SetBuiltinVector(index, BuiltinVector{v.x, v.y, v.z, v.w});
}

// Binds the cube map and the box the next reflection draw samples. The box corners are in world
// space, position0.w is 1 for box projection and 0 without it, and position1.w carries the blend
// distance. It has to be called before the draw it is meant for, because the values stay in the
// device until the next call.
void SetReflectionSpecCube(GfxDevice& device, uint32_t texture, const Vector4f& decode, const Vector4f& boxMin,
                 const Vector4f& boxMax, const Vector4f& position0, const Vector4f& position1)
{
    const ReflectionNames& names = ReflectionPassNames();
    device.SetBuiltinTexture(kBuiltinTexSpecCube0, BuiltinTextureValue{texture, {kTexDimCUBE, 0, 0, 0}});
    SetReflectionVector(device, names.specCubeHDR, decode);
    SetReflectionVector(device, names.boxMin, boxMin);
    SetReflectionVector(device, names.boxMax, boxMax);
    SetReflectionVector(device, names.probePosition0, position0);
    SetReflectionVector(device, names.probePosition1, position1);
}

// Resolves the cached ID and checks the type as well, so an ID that now belongs to another kind of
// object leads to a new lookup. The result can be null; RenderDeferredReflections then draws its
// boxes as screen quads.
Mesh* ReflectionCubeMesh()
{
    Object* object = Object::IDToPointer(s_CubeMesh);
    Mesh* mesh = object != nullptr && object->Is<Mesh>() ? static_cast<Mesh*>(object) : nullptr;
    if (mesh == nullptr)
    {
        mesh = GetBuiltinResourceManager().GetResource<Mesh>("Cube.fbx");
        s_CubeMesh = mesh != nullptr ? mesh->GetInstanceID() : 0;
    }
    return mesh;
}

// Takes the pass from the active sub-shader. The shader argument is written even when null is
// returned, and the index is checked against the pass count but not for being negative.
ShaderLab::Pass* ReflectionMaterialPass(Material& material, int index, Shader*& shader)
{
    shader = material.GetShader();
    ShaderLab::RuntimeShader* runtime = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    if (runtime == nullptr)
        return nullptr;
    ShaderLab::SubShader& sub = runtime->GetSubShader(runtime->GetActiveSubShaderIndex());
    return index < sub.GetPassCount() ? sub.GetPass(index) : nullptr;
}

// Returns the vertex channels the applied pass wants, or -1 when there is no such pass. Callers
// test for a negative result before drawing, since the channels are handed on to the draw as an
// unsigned mask.
int ApplyReflectionPass(Material& material, int index, ShaderPassContext& passContext)
{
    Shader* shader = nullptr;
    ShaderLab::Pass* pass = ReflectionMaterialPass(material, index, shader);
    return pass != nullptr ? material.ApplyPass(*pass, passContext, shader, index) : -1;
}

// The unit orthographic projection over the whole view while it lives: set before the pass is applied,
// which takes the matrices with it.
class ReflectionQuadScope
{
public:
    // m_Saved is constructed in the initializer list, so it captures the matrices before the body
    // replaces them.
    ReflectionQuadScope(GfxDevice& device, const Camera& camera) : m_Device(device), m_Camera(camera), m_Saved(device)
    {
        SetUnitOrthoProjection(device, 0.0f, camera.GetProjectionFar());
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetViewMatrix(identity);
        device.SetWorldMatrix(identity);
    }
    // Covers the rectangle from (0, 0) to (1, 1), which is the whole view. The forced cull mode
    // surrounds this one draw and goes back to -1 afterwards, so the cubes drawn later are not
    // affected by it.
    void Draw(int channels, float nearDepth)
    {
        const float rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        m_Device.SetForceCullMode(0);
        DrawDeferredScreenRect(m_Device, m_Camera, channels, rect, nearDepth);
        m_Device.SetForceCullMode(-1);
    }

private:
    GfxDevice& m_Device;
    const Camera& m_Camera;
    DeviceMatricesState m_Saved;
};

// Passes where the G-buffer bit is set, so background pixels receive no reflection. It is to be
// set with kDeferredStencilGBuffer as the reference. The operations keep the stencil, so the next
// probe can test the same bit again.
GfxStencilState ReflectionObjectStencil()
{
    GfxStencilState state{};
    state.enabled = 1;
    state.readMask = kDeferredStencilGBuffer;
    state.writeMask = 0xFF;
    state.front = state.back = GfxStencilFaceState{kReflCompareEqual, kReflOpKeep, kReflOpKeep, kReflOpKeep};
    return state;
}

// Only the marked pixels of the volume, clearing their mark as they are drawn.
GfxStencilState ReflectionMarkedStencil()
{
    // Both bits are compared, so the reference has to hold both. The write mask covers just the
    // mark, and all three operations zero it: a marked background pixel fails the test but still
    // loses its mark, while the G-buffer bit survives. Without that, marks left by one probe could
    // let the next one draw outside its own volume.
    GfxStencilState state{};
    state.enabled = 1;
    state.readMask = kDeferredStencilGBuffer | kDeferredStencilVolumeMark;
    state.writeMask = kDeferredStencilVolumeMark;
    state.front = state.back = GfxStencilFaceState{kReflCompareEqual, kReflOpZero, kReflOpZero, kReflOpZero};
    return state;
}

// The view direction is the negated third column of the camera-to-world matrix, because the camera
// looks along its negative z axis. Dividing by the length removes any scale; a column of 1e-5 or
// shorter gives a zero vector instead of a division by almost nothing.
Vector3f ReflectionCameraForward(const Camera& camera)
{
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    const Vector3f third(cameraToWorld.Get(0, 2), cameraToWorld.Get(1, 2), cameraToWorld.Get(2, 2));
    const float length = Magnitude(third);
    return length > 1e-5f ? third * (-1.0f / length) : Vector3f(0, 0, 0);
}
} // namespace

// A strict ordering for the sort: with equal importance and equal extent it returns false both
// ways, which leaves such probes tied. For example, at the same importance a half size of (5, 5,
// 5) has squared length 75 and comes before (1, 1, 1) with 3.
bool CompareReflectionProbes(const DeferredReflectionProbe* a, const DeferredReflectionProbe* b)
{
    const int32_t ia = a != nullptr ? a->importance : 1;
    const int32_t ib = b != nullptr ? b->importance : 1;
    if (ia != ib)
        return ia < ib;
    const float ea = a != nullptr ? SqrMagnitude(a->extent) : 0.0f;
    const float eb = b != nullptr ? SqrMagnitude(b->extent) : 0.0f;
    return ea > eb;
}

// Works on the box grown by the blend distance, so that the fading border is drawn too. With half
// size (1, 2, 2), no blend distance and a centre 10 ahead, the cube is scaled by (2, 4, 4) and r
// is 3. Its depth range is 7 to 13, so with planes at 0.3 and 1000 it touches neither and is
// marked in stencil. With the centre 2 ahead the range starts at -1 and coversNear is set.
DeferredReflectionPlan PlanDeferredReflectionProbe(const DeferredReflectionProbe& probe, const Vector3f& cameraPosition,
                                                   const Vector3f& cameraForward, float nearPlane, float farPlane)
{
    DeferredReflectionPlan plan;
    const float b = probe.blendDistance;
    const Vector3f grown = probe.extent + Vector3f(b, b, b);
    plan.cubeMatrix.SetIdentity();
    plan.cubeMatrix.Get(0, 0) = 2.0f * grown.x;
    plan.cubeMatrix.Get(1, 1) = 2.0f * grown.y;
    plan.cubeMatrix.Get(2, 2) = 2.0f * grown.z;
    plan.cubeMatrix.Get(0, 3) = probe.centre.x;
    plan.cubeMatrix.Get(1, 3) = probe.centre.y;
    plan.cubeMatrix.Get(2, 3) = probe.centre.z;
    // Half the diagonal of the grown box, the radius of the sphere around it. The sphere reaches
    // at least as far as the box in any view direction, so a plane can be reported as reached
    // although the box itself stops short of it.
    const float r = Magnitude(grown);
    // Depth of the box centre along the view direction, in the same units as the clip planes; it
    // is negative for a centre behind the camera.
    const float z = Dot(probe.centre - cameraPosition, cameraForward);
    plan.coversFar = farPlane <= z + r;
    plan.coversNear = nearPlane >= z - r;
    plan.asQuad = plan.coversFar && plan.coversNear;
    plan.stencilMarking = !plan.coversNear && !plan.coversFar;
    return plan;
}

// The returned buffer comes from the temporary pool and the caller has to give it back. Both null
// returns happen before the render target or any pass state is changed. On success the buffer is
// left as the active target, and the caller has to activate its own.
RenderTexture* RenderDeferredReflections(DeferredRenderLoop& loop, RenderTexture* cameraTarget, Material& material,
                                         bool hdr)
{
    Camera& camera = *loop.context->camera;
    GfxDevice& device = CurrentGfxDevice();
    ShaderPassContext& passContext = *GetDefaultPassContext();
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    const Rectf pixels = camera.GetPixelRect();
    // The buffer takes the size of the camera target, whose depth surface is bound next to it
    // below; without a target it takes the camera's pixel rectangle.
    const int width = cameraTarget != nullptr ? cameraTarget->GetDesc().width : int(pixels.width);
    const int height = cameraTarget != nullptr ? cameraTarget->GetDesc().height : int(pixels.height);
    RenderTexture* buffer =
        pool->GetTempBuffer(width, height, 0, ChooseIntermediateColorFormat(hdr, true), 0, 0, 1);
    if (buffer == nullptr)
        return nullptr;
    (void)kBuiltinTextureReflectionsBuffer;
    buffer->SetName("Deferred Reflections");
    buffer->SetFilterMode(kTexFilterNearest);
    buffer->Create();

    RenderSurfaceBase* colour = buffer->GetColorSurface();
    // The camera target's depth surface is bound along with the new colour so that the stencil
    // written with the G-buffer can be tested here. That is also why the clear below names colour
    // alone.
    RenderTexture::SetActiveMRT(1, &colour, cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : nullptr,
                                &buffer, 0, -1, 0, 0);
    device.Clear(kGfxClearColor, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
    device.SetInvertWinding(false);
    RenderNodeQueue& eventQueue =
        loop.context->commandBufferQueue != nullptr ? *loop.context->commandBufferQueue : *loop.context->nodeQueue;
    InvokeCameraEvent(camera, kCameraEventPreReflections, passContext, eventQueue);

    // Both planes are moved slightly inwards, for example 0.3 to 0.3003 and 1000 to 999, so a box
    // that just touches a clip plane is planned as crossing it. The quads are drawn at the same
    // near depth, a little inside the plane.
    const float nearPlane = camera.GetProjectionNear() * 1.001f;
    const float farPlane = camera.GetProjectionFar() * 0.999f;
    const Vector3f forward = ReflectionCameraForward(camera);
    const Vector3f position = loop.context->cameraPosition;
    const DeviceRasterState* cullFront = device.CreateRasterState(GfxRasterState{kReflCullFront, 0, 0.0f});
    const DeviceDepthState* depthGreater = device.CreateDepthState(GfxDepthState{0, kReflCompareGreater});
    const DeviceDepthState* depthAlways = device.CreateDepthState(GfxDepthState{0, kReflCompareAlways});
    GfxStencilState disabledDesc{};
    disabledDesc.readMask = disabledDesc.writeMask = 0xFF;
    disabledDesc.front = disabledDesc.back = GfxStencilFaceState{kReflCompareAlways, kReflOpKeep, kReflOpKeep, kReflOpKeep};
    const DeviceStencilState* disabled = device.CreateStencilState(disabledDesc);
    device.SetStencilState(disabled, 0);
    // The passes' own stencil is switched off while this function sets its states by hand. The
    // caller's choice is kept here and put back at the end.
    const bool applyStencil = passContext.applyStencilState;
    passContext.applyStencilState = false;
    Mesh* cube = ReflectionCubeMesh();

    const ReflectionProbeSet probes = GetReflectionProbeSet();
    const ReflectionNames& names = ReflectionPassNames();
    // Without a default reflection a black cube is bound, so the texture slot holds something
    // valid, but the full-view draw below is left out.
    const uint32_t defaultTexture = probes.defaultTexture != 0 ? probes.defaultTexture : GetBlackCubeTextureID();
    SetReflectionSpecCube(device, defaultTexture, probes.defaultDecodeValues, Vector4f(-kReflNoBound, -kReflNoBound, -kReflNoBound, 1),
                Vector4f(kReflNoBound, kReflNoBound, kReflNoBound, 1), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 1));
    passContext.properties.SetFloat(names.lightAsQuad, 1.0f);
    material.SetFloat(names.srcBlend, 1.0f);
    material.SetFloat(names.dstBlend, 0.0f);
    CopyShadingCoefficientsToBlock(device, loop.sceneLighting.ambient);
    // The scope inside this block ends before the probes are drawn, which gives them back the
    // camera's matrices. The depth and stencil states follow the pass, so that they are the ones
    // in force for the draw.
    if (probes.defaultTexture != 0)
    {
        ReflectionQuadScope quad(device, camera);
        const int channels = ApplyReflectionPass(material, 0, passContext);
        device.SetDepthState(depthAlways);
        device.SetStencilState(device.CreateStencilState(ReflectionObjectStencil()), kDeferredStencilGBuffer);
        if (channels >= 0)
            quad.Draw(channels, nearPlane);
    }

    // Holds pointers into the probe set, so sorting moves no probe data and leaves the set's own
    // order alone.
    dynamic_array<const DeferredReflectionProbe*> order(kMemTempAlloc);
    order.reserve(probes.probeCount);
    for (size_t i = 0; i < probes.probeCount; ++i)
        order.push_back(&probes.probes[i]);
    // Being stable, the sort keeps tied probes in the order of the set, so the way they overlap
    // does not change from one frame to the next for the same input.
    std::stable_sort(order.begin(), order.end(), &CompareReflectionProbes);
    // The default reflection replaced what was in the buffer; from here on the boxes blend over it
    // and over each other, which is what makes the sorted order matter.
    material.SetFloat(names.srcBlend, 5.0f);
    material.SetFloat(names.dstBlend, 10.0f);
    for (const DeferredReflectionProbe* probe : order)
    {
        const Vector3f c = probe->centre, e = probe->extent;
        // The shader gets the box without the blend distance, whereas the cube that is drawn
        // includes it. The distance is held to at least 0.001, so a probe with none still passes a
        // positive value.
        SetReflectionSpecCube(device, probe->texture, probe->decodeValues, Vector4f(c.x - e.x, c.y - e.y, c.z - e.z, 1),
                    Vector4f(c.x + e.x, c.y + e.y, c.z + e.z, 1),
                    Vector4f(probe->position.x, probe->position.y, probe->position.z, probe->boxProjection ? 1.0f : 0.0f),
                    Vector4f(0, 0, 0, std::max(probe->blendDistance, 0.001f)));
        // Puts the matrices back at the end of the iteration, including the ones that leave
        // through continue.
        DeviceMatricesState saved(device);
        const DeferredReflectionPlan plan = PlanDeferredReflectionProbe(*probe, position, forward, nearPlane, farPlane);
        // Without the cube mesh every box is drawn over the whole view; the shader keeps to the box.
        const bool asQuad = plan.asQuad || cube == nullptr;
        passContext.properties.SetFloat(names.lightAsQuad, asQuad ? 1.0f : 0.0f);
        // A missing cube mesh forces asQuad, so both this branch and the cube draw at the end of
        // the loop can dereference the mesh.
        const bool marking = plan.stencilMarking && !asQuad;
        if (marking)
        {
            const int markChannels = BeginDeferredStencilMarkPass(0, passContext);
            if (markChannels >= 0)
                DrawMeshNowMatrix(uint32_t(markChannels), *cube, plan.cubeMatrix, -1);
        }
        if (asQuad)
        {
            ReflectionQuadScope quad(device, camera);
            const int channels = ApplyReflectionPass(material, 0, passContext);
            device.SetDepthState(depthAlways);
            device.SetStencilState(device.CreateStencilState(ReflectionObjectStencil()), kDeferredStencilGBuffer);
            if (channels >= 0)
                quad.Draw(channels, nearPlane);
            continue;
        }
        // Applied after the marking draw, which uses a pass of its own; the states set below then
        // override this pass for the cube.
        const int channels = ApplyReflectionPass(material, 0, passContext);
        if (channels < 0)
            continue;
        // The near plane may cut away the front of the box, or the camera may be inside it. So the
        // back faces are drawn instead, with the greater test, which accepts pixels whose surface
        // lies in front of them. A box that reaches just the far plane keeps the state it has
        // after the pass is applied.
        if (plan.coversNear)
        {
            device.SetRasterState(cullFront);
            device.SetDepthState(depthGreater);
        }
        // The reference has to match the read mask of the chosen state: both bits after marking,
        // the G-buffer bit alone otherwise.
        if (marking)
            device.SetStencilState(device.CreateStencilState(ReflectionMarkedStencil()),
                                   kDeferredStencilGBuffer | kDeferredStencilVolumeMark);
        else
            device.SetStencilState(device.CreateStencilState(ReflectionObjectStencil()), kDeferredStencilGBuffer);
        DrawMeshNowMatrix(uint32_t(channels), *cube, plan.cubeMatrix, -1);
    }

    // The stencil test is switched off before the event, so command buffers that run there are not
    // limited to G-buffer pixels.
    device.SetStencilState(disabled, 0);
    passContext.applyStencilState = applyStencil;
    InvokeCameraEvent(camera, kCameraEventPostReflections, passContext, eventQueue);
    return buffer;
}

void CompositeDeferredReflections(DeferredRenderLoop& loop, RenderTexture* reflections, RenderTexture* lightBuffer,
                                  RenderTexture* cameraTarget, Material& material, bool hdr)
{
    // The second pass is looked up before anything is touched, so a shader without it leaves the
    // render target and the material as they were. The shader itself is not needed here beyond
    // that call.
    Shader* shader = nullptr;
    if (reflections == nullptr || lightBuffer == nullptr || ReflectionMaterialPass(material, 1, shader) == nullptr)
        return;
    Camera& camera = *loop.context->camera;
    GfxDevice& device = CurrentGfxDevice();
    ShaderPassContext& passContext = *GetDefaultPassContext();
    const ReflectionNames& names = ReflectionPassNames();
    // The blend factors are properties of the material, which the reflection draws have also
    // written, so they are set again before the pass is applied.
    material.SetFloat(names.srcBlend, hdr ? 1.0f : 2.0f);
    material.SetFloat(names.dstBlend, hdr ? 1.0f : 0.0f);
    passContext.properties.SetTextureByID(names.reflectionsTexture, int32_t(reflections->GetTextureID()), 2, 0);
    passContext.properties.SetFloat(names.lightAsQuad, 1.0f);
    RenderSurfaceBase* colour = lightBuffer->GetColorSurface();
    RenderTexture::SetActiveMRT(1, &colour, cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : nullptr,
                                &lightBuffer, 0, -1, 0, 0);
    // Created before the pass is applied and destroyed on return, which restores the matrices even
    // when the pass yields no channels and nothing is drawn.
    ReflectionQuadScope quad(device, camera);
    const int channels = ApplyReflectionPass(material, 1, passContext);
    if (channels >= 0)
        quad.Draw(channels, camera.GetProjectionNear() * 1.001f);
}
