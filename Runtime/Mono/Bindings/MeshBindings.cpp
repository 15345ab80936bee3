#include "Runtime/Cameras/Renderers/MeshFilter.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/VertexData/VertexChannels.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"

// PlimoEngine.Mesh (creation, clearing, what the vertex data holds, bounds, the access messages) and
// PlimoEngine.MeshFilter (the shared mesh).

namespace
{
Mesh& MeshOf(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<Mesh>(self);
}

int32_t InstanceIDOf(Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

void LogCantAccess(const Mesh& mesh, const char* what)
{
    LogReport(kLogModeError, mesh.GetInstanceID(),
              "Not allowed to access %s on mesh '%s' (isReadable is false; Read/Write must be enabled in import "
              "settings)",
              what, mesh.GetName());
}
} // namespace

namespace PlimoBindings
{
void Mesh_Internal_Create(ScriptingObjectPtr wrapper)
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateObjectOfType(Mesh::GetClassTypeRecord(), 0, kMemBaseObject));
    if (mesh == nullptr)
        return;
    mesh->ResetDefaults();
    Scripting::ConnectScriptingWrapper(wrapper, mesh);
    mesh->PostLoad(kPostLoadCloned);
}
PLIMO_REGISTER_BINDING(Mesh, Internal_Create, Mesh_Internal_Create)

void Mesh_Clear(ScriptingObjectPtr self, bool keepVertexLayout)
{
    MeshOf(self).Clear(keepVertexLayout);
}
PLIMO_REGISTER_BINDING(Mesh, Clear, Mesh_Clear)

bool Mesh_get_canAccess(ScriptingObjectPtr self)
{
    return MeshOf(self).IsReadable();
}
PLIMO_REGISTER_BINDING(Mesh, get_canAccess, Mesh_get_canAccess)

int32_t Mesh_get_vertexCount(ScriptingObjectPtr self)
{
    return int32_t(MeshOf(self).GetVertexCount());
}
PLIMO_REGISTER_BINDING(Mesh, get_vertexCount, Mesh_get_vertexCount)

void Mesh_INTERNAL_get_bounds(ScriptingObjectPtr self, AABB* bounds)
{
    *bounds = MeshOf(self).GetBounds();
}
PLIMO_REGISTER_BINDING(Mesh, INTERNAL_get_bounds, Mesh_INTERNAL_get_bounds)

bool Mesh_HasChannel(ScriptingObjectPtr self, int32_t channel)
{
    Mesh& mesh = MeshOf(self);
    // Channels outside the vertex layout are not there; -1 is how scripts ask for none.
    if (channel < 0 || channel >= kVertexChannelCount)
        return false;
    return mesh.GetGeometry().vertexData.GetChannel(channel).dimension != 0;
}
PLIMO_REGISTER_BINDING(Mesh, HasChannel, Mesh_HasChannel)

void Mesh_PrintErrorCantAccessMesh(ScriptingObjectPtr self, int32_t channel)
{
    LogCantAccess(MeshOf(self), GetVertexChannelName(channel));
}
PLIMO_REGISTER_BINDING(Mesh, PrintErrorCantAccessMesh, Mesh_PrintErrorCantAccessMesh)

void Mesh_PrintErrorCantAccessMeshForIndices(ScriptingObjectPtr self)
{
    LogCantAccess(MeshOf(self), "triangles/indices");
}
PLIMO_REGISTER_BINDING(Mesh, PrintErrorCantAccessMeshForIndices, Mesh_PrintErrorCantAccessMeshForIndices)

void Mesh_RecalculateBounds(ScriptingObjectPtr self)
{
    Mesh& mesh = MeshOf(self);
    if (!mesh.IsReadable())
    {
        LogReport(kLogModeError, mesh.GetInstanceID(), "Not allowed to call RecalculateBounds() on mesh '%s'",
                  mesh.GetName());
        return;
    }
    mesh.RecalculateBounds();
}
PLIMO_REGISTER_BINDING(Mesh, RecalculateBounds, Mesh_RecalculateBounds)

ScriptingObjectPtr MeshFilter_get_sharedMesh(ScriptingObjectPtr self)
{
    const MeshFilter& filter = Scripting::RequireInstance<MeshFilter>(self);
    return Scripting::GetOrCreateScriptingWrapper(ObjectCast<Mesh>(Object::IDToPointer(filter.GetSharedMesh())));
}
PLIMO_REGISTER_BINDING(MeshFilter, get_sharedMesh, MeshFilter_get_sharedMesh)

void MeshFilter_set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    MeshFilter& filter = Scripting::RequireInstance<MeshFilter>(self);
    filter.AssignMesh(InstanceIDOf(Scripting::GetNativeObject<Mesh>(mesh)));
}
PLIMO_REGISTER_BINDING(MeshFilter, set_sharedMesh, MeshFilter_set_sharedMesh)

void MeshFilter_set_mesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    MeshFilter& filter = Scripting::RequireInstance<MeshFilter>(self);
    filter.AssignMesh(InstanceIDOf(Scripting::GetNativeObject<Mesh>(mesh)));
}
PLIMO_REGISTER_BINDING(MeshFilter, set_mesh, MeshFilter_set_mesh)
} // namespace PlimoBindings
