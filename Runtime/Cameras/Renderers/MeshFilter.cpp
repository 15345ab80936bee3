/*
 * Keeps one mesh reference as an instance ID and pushes it into the MeshRenderer on the same game
 * object. Loading and component additions go through OnMeshChanged, which pushes when the
 * renderer's ID differs, while direct assignment goes through AssignMesh. A push is two calls in a
 * fixed order, SetCachedMeshID and then UpdateCachedMesh, because the first one just stores the
 * ID.
 */
#include "Runtime/Cameras/Renderers/MeshFilter.h"

#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/MeshInstancing.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/GameObjects/ComponentTransfer.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

PLIMO_REGISTER_CLASS(MeshFilter, 33, .initializer = &MeshFilter::InitializeClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)

namespace
{
// Covers a renderer that joins after the filter: its mesh ID starts at 0, so a filter with a mesh
// sees a difference and pushes.
void OnDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<MeshFilter*>(receiver)->OnMeshChanged();
}

MeshRenderer* FindRenderer(const Component& filter)
{
    return filter.IsAttached() ? filter.GetGameObject().QueryComponent<MeshRenderer>() : nullptr;
}
} // namespace

MeshFilter::MeshFilter(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode)
{
}

void MeshFilter::InitializeClass()
{
    RegisterFieldNameConversion("MeshFilter", "m_LodMesh", "m_Mesh");
    GetMessageHandler().RegisterClassCallback(GetClassTypeRecord(), kOnDidAddComponent, &OnDidAddComponent);
}

template <class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    PPtr<Mesh> mesh(m_Mesh);
    transfer.Transfer(mesh, "m_Mesh");
    if (scenegraph_transfer::StoresReferences(transfer))
        m_Mesh = mesh.GetInstanceID();
}

void MeshFilter::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    OnMeshChanged();
}

void MeshFilter::WillDestroyGameObject()
{
    MeshRenderer* renderer = FindRenderer(*this);
    // Storing 0 and resolving it makes the renderer drop its pointer and leave the mesh's user
    // list.
    if (renderer != nullptr && renderer->GetSharedMesh() != 0)
    {
        renderer->SetCachedMeshID(0);
        renderer->UpdateCachedMesh();
    }
    if (IsAttached())
    {
        MessageData none;
        SendMessageToGameObject(kOnMeshFilterChanged, none);
    }
}

void MeshFilter::AssignMesh(int32_t meshInstanceID)
{
    m_Mesh = meshInstanceID;
    // A detached filter just remembers the ID, as there is no object to push to or notify.
    if (!IsAttached())
        return;
    if (MeshRenderer* renderer = FindRenderer(*this))
    {
        renderer->SetCachedMeshID(m_Mesh);
        renderer->UpdateCachedMesh();
    }
    MessageData none;
    SendMessageToGameObject(kOnMeshFilterChanged, none);
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* own = InstantiateMeshForFilter(ObjectCast<Mesh>(Object::IDToPointer(m_Mesh)), *this, IsPlayModeActive());
    // Another ID means a copy was made, so it takes the normal assignment path to reach the
    // renderer and the listeners.
    if (own != nullptr && own->GetInstanceID() != m_Mesh)
        AssignMesh(own->GetInstanceID());
    return own;
}

void MeshFilter::SetInstantiatedMesh(Mesh* mesh)
{
    AssignMesh(mesh != nullptr ? mesh->GetInstanceID() : 0);
}

void MeshFilter::OnMeshChanged()
{
    if (!IsAttached())
        return;
    MeshRenderer* renderer = FindRenderer(*this);
    // Equal IDs skip the push, but the message below goes out either way.
    if (renderer != nullptr && renderer->GetSharedMesh() != m_Mesh)
    {
        renderer->SetCachedMeshID(m_Mesh);
        renderer->UpdateCachedMesh();
    }
    MessageData none;
    SendMessageToGameObject(kOnMeshFilterChanged, none);
}
