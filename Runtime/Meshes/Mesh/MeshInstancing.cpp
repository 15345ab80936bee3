/*
 * Gives a mesh filter a mesh it may edit, returning the current one if it already carries the
 * filter's ID. Otherwise a mesh with vertices is cloned, while an empty one is reset and reused,
 * and a missing one is created.
 */
#include "Runtime/Meshes/Mesh/MeshInstancing.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/SceneGraph/Cloning/CloneObject.h"

#include <string>

Mesh* InstantiateMeshForFilter(Mesh* mesh, Object& filter, bool worldPlaying)
{
    const int32_t filterID = filter.GetInstanceID();
    if (mesh != nullptr && mesh->GetOwnerFilterID() == filterID)
        return mesh;
    // Reported only after the ownership test, so repeated access to an owned mesh stays quiet.
    if (!worldPlaying)
        LogReport(
            kLogModeError, filterID,
            "Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. "
            "Please use MeshFilter.sharedMesh instead.");
    if (mesh != nullptr && mesh->GetGeometry().vertexData.GetVertexCount() != 0)
    {
        Mesh* copy = static_cast<Mesh*>(CloneSingle(*mesh));
        if (copy == nullptr)
            return nullptr;
        const std::string name = std::string(mesh->GetName()) + " Instance";
        copy->SetName(name.c_str());
        copy->SetOwnerFilterID(filterID);
        return copy;
    }
    if (mesh == nullptr)
        mesh = static_cast<Mesh*>(Object::CreateObjectOfType(Mesh::GetClassTypeRecord(), 0, kMemGeometry));
    if (mesh == nullptr)
        return nullptr;
    // Resetting comes before the name and owner are set, so it cannot undo them.
    mesh->ResetDefaults();
    mesh->SetName(filter.GetName());
    mesh->SetOwnerFilterID(filterID);
    mesh->PostLoad(kPostLoadCloned);
    return mesh;
}
