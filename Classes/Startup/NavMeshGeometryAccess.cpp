#include "Classes/Startup/NavMeshGeometryAccess.h"

#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Cameras/Renderers/RendererUpdateManager.h"
#include "Runtime/Cameras/Renderers/SceneRendererList.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/MeshGeometry.h"
#include "Runtime/Meshes/Strips/TriangleStrips.h"
#include "Runtime/Navigation/Building/NavMeshSourceGeometry.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <cstring>

namespace
{
bool AcquireNavMeshSourceMesh(int32_t meshID, NavMeshSourceMesh& out)
{
    Mesh* mesh = ObjectCast<Mesh>(Object::IDToPointer(meshID));
    if (mesh == nullptr)
        return false;
    out.readable = mesh->IsReadable();
    out.name = mesh->GetName();
    out.bounds = mesh->GetBounds();
    out.geometry = mesh->AcquireSharedMeshData();
    return true;
}

void ReadNavMeshTriangles(const ThreadSharedData& shared, dynamic_array<Vector3f>& positions,
                          dynamic_array<int32_t>& triangles)
{
    const MeshGeometry& geometry = static_cast<const MeshGeometry&>(shared);
    const VertexData& vertices = geometry.vertexData;
    const ChannelInfo& channel = vertices.GetChannel(kVertexChannelPosition);
    if (channel.dimension < 3 || channel.format != kComponentFormatFloat)
        return;
    const StrideIterator it = vertices.MakeStrideIterator(kVertexChannelPosition);
    const uint32_t vertexCount = vertices.GetVertexCount();
    if (it.pointer == nullptr || !positions.resize_uninitialized(vertexCount))
        return;
    for (uint32_t v = 0; v < vertexCount; ++v)
        std::memcpy(&positions[v], it.pointer + size_t(it.stride) * v, sizeof(Vector3f));

    for (const SubMesh& subMesh : geometry.subMeshes)
    {
        const uint64_t end = uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * 2u;
        if (subMesh.indexCount == 0 || (subMesh.firstByte & 1u) != 0 || end > geometry.indexBuffer.size())
            continue;
        const uint16_t* indices =
            reinterpret_cast<const uint16_t*>(geometry.indexBuffer.data() + subMesh.firstByte);
        if (subMesh.topology == kPrimitiveTriangles)
            for (uint32_t i = 0; i < subMesh.indexCount / 3 * 3; ++i)
                triangles.push_back(indices[i]);
        else if (subMesh.topology == kPrimitiveQuads)
            for (uint32_t i = 0; i + 4 <= subMesh.indexCount; i += 4)
            {
                static const int kQuadCorners[6] = {0, 1, 2, 0, 2, 3};
                for (int corner : kQuadCorners)
                    triangles.push_back(indices[i + uint32_t(corner)]);
            }
        else if (subMesh.topology == kPrimitiveTriangleStrip)
        {
            dynamic_array<uint16_t> list(kMemTempAlloc);
            if (!list.resize_uninitialized(size_t(CountTrianglesInStrip(indices, subMesh.indexCount)) * 3))
                continue;
            Destripify(indices, subMesh.indexCount, list.data());
            for (uint16_t index : list)
                triangles.push_back(index);
        }
    }
}
NavMeshRendererCandidate CandidateOf(MeshRenderer& renderer)
{
    NavMeshRendererCandidate candidate;
    candidate.renderer = &renderer;
    candidate.enabled = renderer.GetEnabled();
    candidate.meshID = renderer.GetCachedMesh() != nullptr ? renderer.GetSharedMesh() : 0;
    candidate.worldBounds = renderer.GetWorldAABB();
    return candidate;
}

void CollectHierarchyRenderers(GameObject& gameObject, dynamic_array<NavMeshRendererCandidate>& out)
{
    if (!gameObject.IsActive())
        return;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (MeshRenderer* renderer = ObjectCast<MeshRenderer>(&gameObject.GetComponentAtIndex(i)))
            out.push_back(CandidateOf(*renderer));
    if (const Transform* transform = static_cast<Transform*>(gameObject.GetTransformComponent()))
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                CollectHierarchyRenderers(*child, out);
}

void CollectNavMeshRenderers(Component* root, dynamic_array<NavMeshRendererCandidate>& out)
{
    if (root != nullptr)
    {
        if (GameObject* gameObject = root->GetGameObjectPtr())
            CollectHierarchyRenderers(*gameObject, out);
        return;
    }
    SceneRendererList& scene = GetSceneRendererList();
    if (RendererUpdateManager* updates = GetRendererUpdateManager())
        updates->UpdateAllBounds(scene);
    const RendererCullNode* nodes = scene.GetNodes();
    for (uint32_t i = 0; i < scene.GetCount(); ++i)
    {
        if (nodes[i].renderer == nullptr || (nodes[i].flags & RendererCullNode::kPendingRemoval) != 0 ||
            nodes[i].renderer->GetRendererType() != Renderer::kRendererMesh)
            continue;
        out.push_back(CandidateOf(*static_cast<MeshRenderer*>(nodes[i].renderer)));
    }
}
} // namespace

void InstallNavMeshGeometryAccess()
{
    NavMeshGeometryHooks hooks;
    hooks.acquireMesh = &AcquireNavMeshSourceMesh;
    hooks.readTriangles = &ReadNavMeshTriangles;
    hooks.collectMeshRenderers = &CollectNavMeshRenderers;
    SetNavMeshGeometryHooks(hooks);
}
