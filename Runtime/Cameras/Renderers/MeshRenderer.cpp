/*
 * Resolves two mesh IDs, the main mesh and an optional one for extra vertex streams, into cached
 * pointers and derives the local box from the main mesh. UpdateCachedMesh turns the IDs into
 * pointers, so code that stores an ID has to call it afterwards. Each resolved mesh holds a link
 * to the renderer in its user list, and messages about changed or deleted meshes refresh the box.
 * UpdateWorldBounds later combines the local box with a matrix for renderers on changed
 * transforms.
 */
#include "Runtime/Cameras/Renderers/MeshRenderer.h"

#include "Runtime/Cameras/Renderers/RendererTransfer.h"
#include "Runtime/Cameras/Renderers/RendererUpdateManager.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <algorithm>
#include <cmath>

PLIMO_REGISTER_CLASS(MeshRenderer, 23, .flags1 = 1, .initializer = &MeshRenderer::InitializeClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(MeshRenderer)

namespace
{
void OnMeshModified(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->UpdateLocalAABB();
}

void OnMeshDeleted(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshDeleted();
}

Mesh* ResolveMesh(int32_t instanceID)
{
    return instanceID != 0 ? ObjectCast<Mesh>(Object::IDToPointer(instanceID)) : nullptr;
}

// Moves a user link from one mesh's list to another's.
void Relink(SingleObjectLink& link, Mesh* mesh)
{
    // The link leaves the old mesh's list before it joins another; a null mesh leaves it detached.
    if (link.IsAttached())
        SingleObjectLink::Detach(link);
    if (mesh != nullptr)
        SingleObjectLink::Attach(mesh->GetUsers(), link);
}
} // namespace

MeshRenderer::MeshRenderer(MemLabelIdentifier label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererMesh), m_MeshLink(this), m_AdditionalMeshLink(this)
{
    // No mesh is set yet, so this stores an empty box at the origin and the bounds are defined
    // from the start.
    UpdateLocalAABB();
}

void MeshRenderer::InitializeClass()
{
    MessageDispatchTable& table = GetMessageHandler();
    table.RegisterClassCallback(GetClassTypeRecord(), kOnDidModifyMeshBounds, &OnMeshModified);
    table.RegisterClassCallback(GetClassTypeRecord(), kOnDidModifyMesh, &OnMeshModified);
    table.RegisterClassCallback(GetClassTypeRecord(), kOnDidModifyMeshDelete, &::OnMeshDeleted,
                                Mesh::GetClassTypeRecord());
    if (RendererUpdateManager* manager = GetRendererUpdateManager())
        manager->RegisterRendererType(kRendererMesh, &UpdateWorldBounds, &CreateRendererBoundsJobData,
                                      &CreateSingleRendererBoundsJobData, &FreeRendererBoundsJobData);
}

template <class TransferFunction>
void MeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    PPtr<Mesh> streams(m_AdditionalVertexStreams);
    transfer.Transfer(streams, "m_AdditionalVertexStreams", kMetaHideInEditor);
    if (scenegraph_transfer::StoresReferences(transfer))
        m_AdditionalVertexStreams = streams.GetInstanceID();
}

void MeshRenderer::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    UpdateCachedMesh();
}

void MeshRenderer::OnWillDestroy()
{
    // The links are members of this object, so they have to leave the meshes' lists before it is
    // destroyed, or the lists would point into freed memory.
    SingleObjectLink::Detach(m_MeshLink);
    SingleObjectLink::Detach(m_AdditionalMeshLink);
    Super::OnWillDestroy();
}

void MeshRenderer::SetAdditionalVertexStreams(int32_t meshInstanceID)
{
    m_AdditionalVertexStreams = meshInstanceID;
    UpdateCachedMesh();
}

void MeshRenderer::AssignCachedMesh(int32_t meshInstanceID)
{
    m_CachedMeshID = meshInstanceID;
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = ResolveMesh(m_CachedMeshID);
    if (mesh != m_CachedMesh)
    {
        // The batch range indexes sub-meshes of the old mesh and means nothing for the next one.
        // If no mesh was resolved before, as on the first update after loading, the range is kept.
        if (m_CachedMesh != nullptr)
            ClearStaticBatchRange();
        m_CachedMesh = mesh;
        Relink(m_MeshLink, mesh);
    }
    Mesh* additional = ResolveMesh(m_AdditionalVertexStreams);
    if (additional != m_CachedAdditionalMesh)
    {
        m_CachedAdditionalMesh = additional;
        Relink(m_AdditionalMeshLink, additional);
    }
    UpdateLocalAABB();
}

void MeshRenderer::OnMeshDeleted()
{
    // Either mesh going takes both pointers; the next update resolves the references again.
    m_CachedMesh = nullptr;
    m_CachedAdditionalMesh = nullptr;
    // The stored IDs are untouched; until they are resolved again the local box is empty.
    UpdateLocalAABB();
}

void MeshRenderer::UpdateLocalAABB()
{
    AABB box(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    if (m_CachedMesh != nullptr)
        ComputeLocalAABB(box, *this, *m_CachedMesh);
    SetLocalAABB(box);
    // The world box is computed from the local one, so it would stay stale without this mark.
    MarkBoundsDirty();
}

void MeshRenderer::ComputeLocalAABB(AABB& out, const Renderer& renderer, const Mesh& mesh)
{
    const StaticBatchInfo& batch = renderer.GetStaticBatchInfo();
    if (batch.subMeshCount == 0)
    {
        out = mesh.GetBounds();
        return;
    }
    const int first = batch.firstSubMesh;
    const int subMeshCount = mesh.GetSubMeshCount();
    // A range past the mesh's sub-meshes is cut to them; said once.
    int last = first + batch.subMeshCount;
    // With first 2, a count of 3 and a mesh of 4 sub-meshes, last drops from 5 to 4 and sub-meshes
    // 2 and 3 remain.
    if (last > subMeshCount)
    {
        static bool reported = false;
        if (!reported)
        {
            reported = true;
            LogReport(kLogModeError, renderer.GetInstanceID(),
                      "Static batch range %d..%d of renderer reaches past the %d sub-meshes of mesh '%s'",
                      first, last - 1, subMeshCount, mesh.GetName());
        }
        last = subMeshCount;
    }
    // Reached when the range starts at or past the mesh's end. Without this return the loop below
    // would not run and the infinities would give a NaN centre.
    if (first >= last)
    {
        out = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    if (last - first == 1)
    {
        out = mesh.GetSubMesh(first).localAABB;
        return;
    }
    Vector3f lowest(INFINITY, INFINITY, INFINITY), highest(-INFINITY, -INFINITY, -INFINITY);
    for (int i = first; i < last; ++i)
    {
        const AABB& box = mesh.GetSubMesh(i).localAABB;
        for (int axis = 0; axis < 3; ++axis)
        {
            lowest[axis] = std::min(lowest[axis], box.m_Center[axis] - box.m_Extent[axis]);
            highest[axis] = std::max(highest[axis], box.m_Center[axis] + box.m_Extent[axis]);
        }
    }
    // Boxes with centre 0, extent 1 and centre 3, extent 1 on an axis span -1 to 4, which gives
    // centre 1.5 and extent 2.5.
    out = AABB((lowest + highest) * 0.5f, (highest - lowest) * 0.5f);
}

int32_t MeshRenderer::GetStaticBatchMeshID() const
{
    return m_CachedMesh != nullptr && IsStaticallyBatched() ? m_CachedMesh->GetInstanceID() : 0;
}

void MeshRenderer::UpdateWorldBounds(void* jobData, int32_t, const TransformRef* changed, uint32_t count)
{
    const RendererBoundsJobData& data = *static_cast<const RendererBoundsJobData*>(jobData);
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = changed[i].hierarchy->transforms[changed[i].index];
        MeshRenderer* renderer = transform != nullptr && transform->IsAttached()
                                     ? transform->GetGameObject().QueryComponent<MeshRenderer>()
                                     : nullptr;
        if (renderer == nullptr)
            continue;
        // A batched renderer takes the matrix of its render transform, not that of the transform
        // that changed.
        Transform* source = renderer->IsStaticallyBatched() ? renderer->GetRenderTransform() : transform;
        if (source == nullptr)
            continue;
        renderer->UpdateTransformInfo(source->GetLocalToWorldMatrix(), source->GetTransformType(), data.frame);
        // The scene's boxes are indexed by scene handle, so an unregistered renderer (-1) updates
        // just its own record.
        if (data.sceneBounds != nullptr && renderer->GetSceneHandle() != -1)
            data.sceneBounds[renderer->GetSceneHandle()] = renderer->GetWorldAABB();
    }
}
