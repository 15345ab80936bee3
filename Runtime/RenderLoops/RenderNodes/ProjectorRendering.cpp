/*
 * Turns a projector into one callback node that redraws, with the projector's material, the
 * renderer nodes its frustum touches. At build time AddCallbackNode calls PrepareProjectorNode,
 * which computes the matrices, culls the queue's renderer nodes and stores the result in the
 * queue's payload pages. At draw time RenderProjectorNode reads that data back through typeData
 * and runs each listed node's own draw callback; ReleaseProjectorNode later gives up the material
 * reference. The renderer nodes must be final before preparation and keep their places until
 * drawing, because they are held by index.
 */
#include "Runtime/RenderLoops/RenderNodes/ProjectorRendering.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Core/Math/Kernels/MatrixKernels.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"

#include <algorithm>

#include <cstring>
#include <new>

namespace
{
// Lives in the queue's payload pages, followed by the affected node indices.
struct ProjectorRenderData
{
    ProjectorMatrices matrices;
    Material* material;
    int32_t reserved;
    int32_t passCount;
    // Points just past this struct, into the same allocation.
    uint32_t* nodes;
    uint32_t nodeCount;
    // Reference taken by PrepareProjectorNode and dropped by ReleaseProjectorNode.
    SharedMaterialData* sharedMaterial;
};

Matrix4x4f ProjectorTimes(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // The right-hand matrix applies first, so the nested products in ComputeProjectorMatrices read
    // from right to left.
    Matrix4x4f out;
    MultiplyMatrices4x4(a, b, out);
    return out;
}

// The identity with its first row (0, 0, 1, 0): the first output is the depth along the projector's axis.
Matrix4x4f ProjectorDepthRow()
{
    Matrix4x4f r;
    r.SetIdentity();
    r.Get(0, 0) = 0.0f;
    r.Get(0, 2) = 1.0f;
    return r;
}

// A sub-mesh whose own material's shader says "IgnoreProjector" is not redrawn.
bool IgnoresProjectors(const RenderNode& node, int subMesh)
{
    if (node.materials == nullptr || node.materialCount <= 0)
        return false;
    // Sub-meshes past the last material share that one: with 2 materials, sub-mesh 3 reads index
    // 1. A null anywhere along the way to the parsed shader counts as not ignoring.
    const SharedMaterialData* material = node.materials[std::min(subMesh, node.materialCount - 1)].sharedMaterial;
    const Shader* shader = material != nullptr ? material->m_ResolvedShader : nullptr;
    const ShaderLab::RuntimeShader* parsed = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    return parsed != nullptr && parsed->IgnoresProjector();
}

void RenderProjectorNode(const RenderNodeQueue& queue, int nodeIndex, ShaderPassContext& context)
{
    const ProjectorRenderData& data =
        *static_cast<const ProjectorRenderData*>(queue.nodes[size_t(nodeIndex)].typeData);
    GfxDevice& device = CurrentGfxDevice();
    // Put back after the loop, so the nodes drawn next find the projection and view as they were,
    // whatever the draw callbacks set.
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    static int projector = -1, distance = -1, clip = -1;
    // The parameter indices are kept across calls; as long as projector stays -1, the next call
    // looks them up again.
    if (projector == -1)
    {
        FindBuiltinMatrixParam("plimo_Projector", &projector);
        FindBuiltinMatrixParam("plimo_ProjectorDistance", &distance);
        FindBuiltinMatrixParam("plimo_ProjectorClip", &clip);
    }
    for (uint32_t n = 0; n < data.nodeCount; ++n)
    {
        const RenderNode& node = queue.nodes[data.nodes[n]];
        if (node.drawCallback == nullptr)
            continue;
        if (projector >= 0)
        {
            // The stored matrices start from world space. Multiplying by the node's world matrix
            // makes them take object-space positions, which is why they are set anew for each
            // node.
            device.SetBuiltinMatrix(projector, ProjectorTimes(data.matrices.projector, node.worldMatrix));
            device.SetBuiltinMatrix(distance, ProjectorTimes(data.matrices.distance, node.worldMatrix));
            device.SetBuiltinMatrix(clip, ProjectorTimes(data.matrices.clip, node.worldMatrix));
        }
        device.SetWorldMatrixAndType(node.worldMatrix, node.transformType);
        const int subMeshes = node.materialCount > 0 ? node.materialCount : 1;
        for (int pass = 0; pass < data.passCount; ++pass)
        {
            const int channels = data.material->SetPass(pass, context, 0);
            if (channels == -1)
                continue;
            // Materials are indexed by s alone, while the draw callback needs the sub-mesh number
            // within the static batch, hence the added start. A node without materials still draws
            // one sub-mesh.
            for (int s = 0; s < subMeshes; ++s)
                if (!IgnoresProjectors(node, s))
                    node.drawCallback(queue, int(data.nodes[n]), uint32_t(channels), s + node.staticBatchSubMeshStart);
        }
    }
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
}

void ReleaseProjectorNode(RenderNodeQueue& queue, int nodeIndex)
{
    RenderNode& node = queue.nodes[size_t(nodeIndex)];
    ProjectorRenderData* data = const_cast<ProjectorRenderData*>(static_cast<const ProjectorRenderData*>(node.typeData));
    if (data != nullptr && data->sharedMaterial != nullptr)
    {
        data->sharedMaterial->Release();
        // With the pointer cleared, a second call releases nothing. The payload memory itself
        // belongs to the queue's pages and is not freed here.
        data->sharedMaterial = nullptr;
    }
}
} // namespace

void ComputeProjectorMatrices(const ProjectorSettings& p, ProjectorMatrices& out)
{
    Matrix4x4f projection;
    if (p.orthographic)
        projection.SetOrtho(-p.orthographicSize * p.aspect, p.orthographicSize * p.aspect, -p.orthographicSize,
                            p.orthographicSize, p.nearClip, p.farClip);
    else
        projection.SetPerspective(p.fieldOfView, p.aspect, p.nearClip, p.farClip);
    Matrix4x4f worldToLocal;
    // Position and rotation only: no scale enters the projector's space.
    worldToLocal.SetTRInverse(p.position, p.rotation);
    Matrix4x4f flipZ, half, toTexture, scaleFar, scaleRange, offsetNear;
    flipZ.SetScale(Vector3f(1, 1, -1));
    half.SetScale(Vector3f(0.5f, 0.5f, 1));
    toTexture.SetTranslate(Vector3f(0.5f, 0.5f, 0));
    scaleFar.SetScale(Vector3f(1.0f / p.farClip, 1.0f / p.farClip, 1.0f / p.farClip));
    const float range = 1.0f / (p.farClip - p.nearClip);
    scaleRange.SetScale(Vector3f(range, range, range));
    offsetNear.SetTranslate(Vector3f(0, 0, -p.nearClip));
    const Matrix4x4f depth = ProjectorDepthRow();
    // World to projector space, x and y halved, z flipped for the projection, then 0.5 added.
    // After the divide by w, the frustum's edges at -1 and 1 become -0.5 and 0.5, then 0 and 1 in
    // the texture.
    out.projector = ProjectorTimes(toTexture, ProjectorTimes(projection, ProjectorTimes(flipZ, ProjectorTimes(half, worldToLocal))));
    // Depth over farClip: with a far plane of 100, a point 50 ahead gives 0.5.
    out.distance = ProjectorTimes(depth, ProjectorTimes(scaleFar, worldToLocal));
    // Depth rescaled to run from 0 at the near plane to 1 at the far plane: with 10 and 110, a
    // point 60 ahead gives (60 - 10) / 100 = 0.5.
    out.clip = ProjectorTimes(depth, ProjectorTimes(scaleRange, ProjectorTimes(offsetNear, worldToLocal)));
    // Without the halving and offset of the texture matrix, since the culling planes need the full
    // -1 to 1 range.
    out.viewProjection = ProjectorTimes(projection, ProjectorTimes(flipZ, worldToLocal));
}

bool PrepareProjectorNode(int32_t layer, uint32_t nodeIndex, const ProjectorSettings& projector,
                          RenderNodeQueue& queue, RenderNodePayloadBuffer& payload)
{
    Material* material = projector.material;
    const Camera* camera = GetCameraRenderList().GetCurrentCamera();
    if (material == nullptr || camera == nullptr || nodeIndex >= queue.nodes.size() ||
        (camera->GetCullingMask() & (1u << (projector.layer & 31))) == 0)
        return false;
    ProjectorMatrices matrices;
    ComputeProjectorMatrices(projector, matrices);
    Vector4f planes[6];
    FrustumPlanesFromMatrix(matrices.viewProjection, planes);
    uint32_t affected = 0;
    // A first pass only counts, as the payload block must be sized before it is filled. Staying
    // below rendererNodeCount keeps the callback nodes of earlier projectors out.
    for (uint32_t i = 0; i < queue.rendererNodeCount && i < nodeIndex; ++i)
    {
        const RenderNode& node = queue.nodes[i];
        if ((projector.ignoreLayers & (1u << (node.layer & 31))) == 0 && IntersectAABBFrustumFull(node.worldBounds, planes))
            ++affected;
    }
    if (affected == 0)
        return false;
    void* memory = payload.Allocate(sizeof(ProjectorRenderData) + affected * sizeof(uint32_t));
    if (memory == nullptr)
        return false;
    ProjectorRenderData* data = new (memory) ProjectorRenderData();
    data->matrices = matrices;
    data->material = material;
    data->reserved = 0;
    data->passCount = material->GetPassCount();
    data->nodes = reinterpret_cast<uint32_t*>(data + 1);
    data->nodeCount = 0;
    // Must apply the very test of the counting pass: accepting one node more would write past the
    // allocated indices.
    for (uint32_t i = 0; i < queue.rendererNodeCount && i < nodeIndex; ++i)
    {
        const RenderNode& node = queue.nodes[i];
        if ((projector.ignoreLayers & (1u << (node.layer & 31))) == 0 && IntersectAABBFrustumFull(node.worldBounds, planes))
            data->nodes[data->nodeCount++] = i;
    }
    // Taken after the last early return, so a failed preparation has no reference to give back.
    data->sharedMaterial = material->AcquireSharedMaterialData();
    RenderNode& node = queue.nodes[nodeIndex];
    // The slot comes from an uninitialized resize, so every field is reset before some are set.
    node = RenderNode();
    // Receives the registry key handed to AddCallbackNode, not the projector's game object layer.
    node.layer = uint32_t(layer);
    node.nodeKind = 1;
    node.queueDrawCallback = &RenderProjectorNode;
    node.cleanupCallback = &ReleaseProjectorNode;
    node.typeData = data;
    return true;
}

int ProjectorCallbackSource::AddCallbackNode(int32_t key, uint32_t nodeIndex, RenderNodeQueue& queue,
                                             RenderNodePayloadBuffer& payload)
{
    return PrepareProjectorNode(key, nodeIndex, settings, queue, payload) ? 1 : 0;
}
