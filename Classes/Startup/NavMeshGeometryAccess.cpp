/*
 * Supplies navigation building with source geometry through a table of hooks. Mesh and terrain
 * collectors list candidates with their world bounds, and separate hooks then deliver the
 * geometry: shared mesh data is acquired by ID and later unpacked into positions and triangle
 * indices, while terrain patches are built as small meshes for the region asked for. Candidates
 * and patches go into arrays the caller owns.
 */
#include "Classes/Startup/NavMeshGeometryAccess.h"

#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Cameras/Renderers/RendererUpdateManager.h"
#include "Runtime/Cameras/Renderers/SceneRendererList.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/MeshGeometry.h"
#include "Runtime/Meshes/Strips/TriangleStrips.h"
#include "Runtime/Navigation/Building/NavMeshSourceGeometry.h"
#include "Runtime/Navigation/Components/NavMeshRendererBounds.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Manager/TerrainManager.h"
#include "Runtime/Terrain/Terrain/Terrain.h"

#include <cmath>
#include <cstring>

namespace
{
// Returns false when the ID leads to no Mesh. Otherwise the shared data handed out is enough for
// ReadNavMeshTriangles, which never touches the Mesh object itself.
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

// Turns triangles, quads and strips into one plain triangle list; other topologies add nothing.
// Triangles are appended to what the array already holds, while positions is resized to the vertex
// count. Indices are passed on as stored, with no offset added.
void ReadNavMeshTriangles(const ThreadSharedData& shared, dynamic_array<Vector3f>& positions,
                          dynamic_array<int32_t>& triangles)
{
    const MeshGeometry& geometry = static_cast<const MeshGeometry&>(shared);
    const VertexData& vertices = geometry.vertexData;
    const ChannelInfo& channel = vertices.GetChannel(kVertexChannelPosition);
    // Positions are copied as raw floats, so a packed or two-component channel ends the read with
    // both arrays untouched.
    if (channel.dimension < 3 || channel.format != kComponentFormatFloat)
        return;
    const StrideIterator it = vertices.MakeStrideIterator(kVertexChannelPosition);
    const uint32_t vertexCount = vertices.GetVertexCount();
    if (it.pointer == nullptr || !positions.resize_uninitialized(vertexCount))
        return;
    // Vertices may be interleaved with other channels, so the source advances by the stride: with
    // a stride of 24, vertex 2 is read from byte 48.
    for (uint32_t v = 0; v < vertexCount; ++v)
        std::memcpy(&positions[v], it.pointer + size_t(it.stride) * v, sizeof(Vector3f));

    for (const SubMesh& subMesh : geometry.subMeshes)
    {
        // The sum is made in 64 bits so that large values cannot wrap around and pass the size
        // test. A submesh at byte 120 with 36 indices ends at byte 192.
        const uint64_t end = uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * 2u;
        // An odd start cannot hold aligned 16-bit indices. A submesh that fails here is skipped
        // and the others are still read.
        if (subMesh.indexCount == 0 || (subMesh.firstByte & 1u) != 0 || end > geometry.indexBuffer.size())
            continue;
        const uint16_t* indices =
            reinterpret_cast<const uint16_t*>(geometry.indexBuffer.data() + subMesh.firstByte);
        // Leftover indices that make no whole primitive are dropped: 8 triangle indices give 6,
        // and 10 quad indices give two quads.
        if (subMesh.topology == kPrimitiveTriangles)
            for (uint32_t i = 0; i < subMesh.indexCount / 3 * 3; ++i)
                triangles.push_back(indices[i]);
        else if (subMesh.topology == kPrimitiveQuads)
            for (uint32_t i = 0; i + 4 <= subMesh.indexCount; i += 4)
            {
                // Splits a quad along the diagonal from corner 0 to corner 2, keeping the winding
                // of both halves.
                static const int kQuadCorners[6] = {0, 1, 2, 0, 2, 3};
                for (int corner : kQuadCorners)
                    triangles.push_back(indices[i + uint32_t(corner)]);
            }
        else if (subMesh.topology == kPrimitiveTriangleStrip)
        {
            // The strip is expanded into a temporary 16-bit list, sized by the triangle count
            // before Destripify writes to it, and then widened into the output.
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
    // A renderer without a cached mesh stays a candidate, with mesh ID 0.
    candidate.meshID = renderer.GetCachedMesh() != nullptr ? renderer.GetSharedMesh() : 0;
    candidate.worldBounds = renderer.GetWorldAABB();
    return candidate;
}

// Walks depth first and appends. An inactive object ends the walk for its whole subtree, but a
// disabled renderer is still listed, with its enabled flag false.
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
    // A root limits the search to its own hierarchy. A root without a game object yields nothing
    // and does not fall back to the whole scene.
    if (root != nullptr)
    {
        if (GameObject* gameObject = root->GetGameObjectPtr())
            CollectHierarchyRenderers(*gameObject, out);
        return;
    }
    SceneRendererList& scene = GetSceneRendererList();
    // Pending bounds changes are applied first, because CandidateOf copies each renderer's world
    // bounds.
    if (RendererUpdateManager* updates = GetRendererUpdateManager())
        updates->UpdateAllBounds(scene);
    const RendererCullNode* nodes = scene.GetNodes();
    for (uint32_t i = 0; i < scene.GetCount(); ++i)
    {
        // The type test must come before the cast below, since the scene list also holds other
        // kinds of renderer.
        if (nodes[i].renderer == nullptr || (nodes[i].flags & RendererCullNode::kPendingRemoval) != 0 ||
            nodes[i].renderer->GetRendererType() != Renderer::kRendererMesh)
            continue;
        out.push_back(CandidateOf(*static_cast<MeshRenderer*>(nodes[i].renderer)));
    }
}
// No terrain collider exists yet, so a terrain never counts in collider mode.
void CollectNavMeshTerrains(dynamic_array<NavMeshTerrainCandidate>& out)
{
    TerrainManager* manager = GetTerrainManager();
    if (manager == nullptr)
        return;
    manager->ForEachTerrain(
        [&](Terrain& terrain)
        {
            NavMeshTerrainCandidate candidate;
            candidate.terrain = &terrain;
            const TerrainData* data = manager->GetTerrainData(terrain);
            // Terrain without data is listed with ID 0.
            candidate.terrainDataID = data != nullptr ? data->GetInstanceID() : 0;
            candidate.worldBounds = manager->GetTerrainBounds(terrain);
            candidate.position = manager->GetTerrainPosition(terrain);
            out.push_back(candidate);
        });
}

// Boxes that only touch do not overlap: centres 10 apart with extents of 5 and 5 fail, as 10 is
// not less than 10. The negated test also rejects NaN.
bool StrictlyOverlap(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (!(std::fabs((&a.m_Center.x)[axis] - (&b.m_Center.x)[axis]) <
              (&a.m_Extent.x)[axis] + (&b.m_Extent.x)[axis]))
            return false;
    return true;
}

// One finest-level patch: its 17 x 17 vertices relative to the terrain, two upward triangles a cell.
MeshGeometry* MakeTerrainPatchGeometry(const Heightmap& heightmap, int32_t x, int32_t z, const AABB& bounds)
{
    // The 289 vertices fit easily in 16-bit indices.
    const uint32_t kSide = 17, kVertices = kSide * kSide;
    MeshGeometry* geometry = MeshGeometry::Create(kMemAI);
    ChannelFormat formats[kVertexChannelCount];
    GetDefaultChannelFormats(formats);
    const uint32_t streamMasks[kMaxVertexStreams] = {1u << kVertexChannelPosition, 0, 0, 0};
    geometry->vertexData.Resize(kVertices, 1u << kVertexChannelPosition, 0, streamMasks, formats);
    const StrideIterator it = geometry->vertexData.MakeStrideIterator(kVertexChannelPosition);
    Vector3f positions[kVertices];
    heightmap.FillPatchPositions(x, z, 0, positions);
    // Each cell takes six 16-bit indices, or 12 bytes, so the 16 x 16 cells need 3072 bytes.
    if (it.pointer == nullptr || !geometry->indexBuffer.resize_uninitialized((kSide - 1) * (kSide - 1) * 12))
    {
        // The geometry was created above and nobody else holds it yet, so it is released here on
        // failure.
        geometry->Release();
        return nullptr;
    }
    for (uint32_t v = 0; v < kVertices; ++v)
        std::memcpy(it.pointer + size_t(it.stride) * v, &positions[v], sizeof(Vector3f));
    uint16_t* indices = geometry->GetIndices();
    for (uint32_t i = 0; i + 1 < kSide; ++i)
        for (uint32_t j = 0; j + 1 < kSide; ++j)
        {
            // In the first cell the corners are 0, 1, 17 and 18, giving triangles 0, 1, 18 and 0,
            // 18, 17.
            const uint16_t v00 = uint16_t(i * kSide + j), v01 = uint16_t(v00 + 1);
            const uint16_t v10 = uint16_t(v00 + kSide), v11 = uint16_t(v10 + 1);
            const uint16_t cell[6] = {v00, v01, v11, v00, v11, v10};
            std::memcpy(indices, cell, sizeof(cell));
            indices += 6;
        }
    SubMesh subMesh;
    subMesh.localAABB = bounds;
    subMesh.indexCount = geometry->GetIndexCount();
    subMesh.topology = kPrimitiveTriangles;
    subMesh.vertexCount = kVertices;
    geometry->subMeshes.push_back(subMesh);
    return geometry;
}

// False means the ID names no terrain data, and the output is then left as it was. An empty
// heightmap, or a box that meets no patch, returns true with an empty list.
bool CollectNavMeshTerrainPatches(int32_t terrainDataID, const Vector3f& position, const AABB& worldBox,
                                  dynamic_array<NavMeshTerrainPatch>& out)
{
    const TerrainData* data = ObjectCast<TerrainData>(Object::FindInstanceIDInMap(terrainDataID));
    if (data == nullptr)
        return false;
    out.clear();
    const Heightmap& heightmap = data->GetHeightmap();
    const int32_t perSide = heightmap.GetPatchesPerSide(0);
    if (heightmap.GetHeights().empty())
        return true;
    for (int32_t z = 0; z < perSide; ++z)
        for (int32_t x = 0; x < perSide; ++x)
        {
            const AABB local = heightmap.GetPatchBounds(x, z, 0);
            // Only the position is added, so terrain is treated as neither rotated nor scaled.
            const AABB world(local.m_Center + position, local.m_Extent);
            // Testing the bounds first avoids building geometry for patches outside the box.
            if (!StrictlyOverlap(world, worldBox))
                continue;
            NavMeshTerrainPatch patch;
            patch.geometry = MakeTerrainPatchGeometry(heightmap, x, z, world);
            patch.worldBounds = world;
            // A patch whose geometry could not be made is left out and the rest are still
            // returned.
            if (patch.geometry != nullptr)
                out.push_back(patch);
        }
    return true;
}
} // namespace

void InstallNavMeshGeometryAccess()
{
    NavMeshGeometryHooks hooks;
    hooks.acquireMesh = &AcquireNavMeshSourceMesh;
    hooks.readTriangles = &ReadNavMeshTriangles;
    hooks.collectMeshRenderers = &CollectNavMeshRenderers;
    hooks.collectTerrains = &CollectNavMeshTerrains;
    hooks.collectTerrainPatches = &CollectNavMeshTerrainPatches;
    SetNavMeshGeometryHooks(hooks);
    SetNavMeshRendererBoundsQuery(&CalculateLocalRendererBounds);
}
