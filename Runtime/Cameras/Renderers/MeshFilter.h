#pragma once

#include "Runtime/SceneGraph/GameObjects/Component.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"

class Mesh;

// Holds the mesh of a game object and hands it to the object's mesh renderer whenever either changes.
class MeshFilter : public Component
{
    PLIMO_DECLARE_OBJECT_CLASS(MeshFilter, Component)
public:
    MeshFilter(MemLabelIdentifier label, ObjectCreationMode mode);
    static void InitializeClass();

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void PostLoad(PostLoadMode mode) override;
    // Sent before the filter goes, alone or with its game object: the renderer loses the mesh.
    void WillDestroyGameObject() override;

    int32_t GetSharedMesh() const { return m_Mesh; }
    // Always pushed to the renderer, even when unchanged.
    void AssignMesh(int32_t meshInstanceID);
    // The filter's own mesh for scripts to edit: the shared mesh is copied the first time and the copy
    // becomes the filter's mesh; afterwards the same copy comes back.
    Mesh* GetInstantiatedMesh();
    void SetInstantiatedMesh(Mesh* mesh);
    // Hands the mesh to the renderer when it has another one, then tells the game object.
    void OnMeshChanged();

private:
    int32_t m_Mesh = 0;
};
