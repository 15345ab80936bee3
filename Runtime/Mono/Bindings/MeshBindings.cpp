/*
 * Lets scripts create and edit meshes and choose the mesh a filter shows. Channel and triangle
 * data arrive as managed arrays, whose counts and element widths are checked here before the
 * helpers from MeshChannelArrays.h read them. Wrong arguments raise an exception, while
 * recalculating on an unreadable mesh only logs an error and changes nothing. Mesh filters refer
 * to their mesh by instance ID, so those calls translate between wrappers, pointers and IDs.
 */
#include "Runtime/Cameras/Renderers/MeshFilter.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/VertexData/VertexChannels.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Bindings/MeshChannelArrays.h"

// PlimoEngine.Mesh (creation, clearing, vertex channels and triangles exchanged with managed arrays,
// bounds, normals, the access messages) and PlimoEngine.MeshFilter (the shared and the filter's own mesh).

namespace
{
Mesh& MeshOf(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<Mesh>(self);
}

int32_t InstanceIDOf(Object* object)
{
    // 0 stands for no mesh, which is how a null assignment reaches the filter.
    return object != nullptr ? object->GetInstanceID() : 0;
}

// The counts and channels scripts pass are checked before any element is read: a count past the array's
// end would read past the managed array.
void CheckElementCount(const char* call, ScriptingArrayPtr array, int32_t count)
{
    const int32_t length = GetScriptingArrayLength(array);
    // A count equal to the length passes; 5 against a length of 3 raises. No return follows the
    // raise, here or in the other checks, so the callers rely on it not coming back.
    if (count > length)
        Scripting::RaiseArgumentException("%s: the count %d is larger than the array's length %d", call,
                                          count, length);
}

// The elements must be as wide as what the engine reads for each, or it would read past the array.
void CheckElementSize(const char* call, ScriptingArrayPtr array, int32_t count, uint32_t expected)
{
    // With no elements to read their width does not matter, so an array of any element type is
    // accepted.
    if (count <= 0)
        return;
    const int32_t size = GetScriptingArrayElementSize(array);
    // An expected width of 0 is refused outright, whatever the array holds. Otherwise the widths
    // must match exactly: triangles expect 4 bytes, so an array of 2-byte integers raises. Only
    // the width is compared, not the element type.
    if (expected == 0 || size != int32_t(expected))
        Scripting::RaiseArgumentException(
            "%s: the array's elements are %d bytes, the engine reads %u for each", call, size, expected);
}

// Shared by the two access messages below, with the refused data named by the caller. It only
// logs, so the script carries on afterwards.
void LogCantAccess(const Mesh& mesh, const char* what)
{
    LogReport(
        kLogModeError, mesh.GetInstanceID(),
        "Not allowed to access %s on mesh '%s' (isReadable is false; Read/Write must be enabled in import "
        "settings)",
        what, mesh.GetName());
}
} // namespace

namespace PlimoBindings
{
void Mesh_Internal_Create(ScriptingObjectPtr wrapper)
{
    Mesh* mesh =
        static_cast<Mesh*>(Object::CreateObjectOfType(Mesh::GetClassTypeRecord(), 0, kMemBaseObject));
    // The wrapper is left unconnected when no mesh could be created.
    if (mesh == nullptr)
        return;
    // Defaults come before the connection, so the wrapper never refers to a mesh that lacks them;
    // PostLoad runs last, on a mesh that has both.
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
    // Resolved before the channel is looked at, so an unusable wrapper is dealt with even when the
    // channel is -1.
    Mesh& mesh = MeshOf(self);
    // Channels outside the vertex layout are not there; -1 is how scripts ask for none.
    if (channel < 0 || channel >= kVertexChannelCount)
        return false;
    // A channel that is part of the layout but holds no data has dimension 0. The range test above
    // has to come first, as the number is used to select the channel.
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
    // Indices are not a vertex channel and have no channel name to look up, hence the fixed text.
    LogCantAccess(MeshOf(self), "triangles/indices");
}
PLIMO_REGISTER_BINDING(Mesh, PrintErrorCantAccessMeshForIndices, Mesh_PrintErrorCantAccessMeshForIndices)

void Mesh_RecalculateBounds(ScriptingObjectPtr self)
{
    Mesh& mesh = MeshOf(self);
    // On an unreadable mesh the old bounds stay in place, and the script learns of it only from
    // the log.
    if (!mesh.IsReadable())
    {
        LogReport(kLogModeError, mesh.GetInstanceID(), "Not allowed to call RecalculateBounds() on mesh '%s'",
                  mesh.GetName());
        return;
    }
    mesh.RecalculateBounds();
}
PLIMO_REGISTER_BINDING(Mesh, RecalculateBounds, Mesh_RecalculateBounds)

void Mesh_RecalculateNormals(ScriptingObjectPtr self)
{
    Mesh& mesh = MeshOf(self);
    // The same guard as for the bounds: the existing normals are kept and an error is logged
    // against this mesh.
    if (!mesh.IsReadable())
    {
        LogReport(kLogModeError, mesh.GetInstanceID(),
                  "Not allowed to call RecalculateNormals() on mesh '%s'", mesh.GetName());
        return;
    }
    mesh.RecalculateNormals();
}
PLIMO_REGISTER_BINDING(Mesh, RecalculateNormals, Mesh_RecalculateNormals)

ScriptingArrayPtr Mesh_GetAllocArrayFromChannelImpl(ScriptingObjectPtr self, int32_t channel, int32_t format,
                                                    int32_t dimension)
{
    return GetMeshChannelArray(MeshOf(self), channel, format, dimension);
}
PLIMO_REGISTER_BINDING(Mesh, GetAllocArrayFromChannelImpl, Mesh_GetAllocArrayFromChannelImpl)

void Mesh_SetArrayForChannelImpl(ScriptingObjectPtr self, int32_t channel, int32_t format, int32_t dimension,
                                 ScriptingArrayPtr values, int32_t count)
{
    Mesh& mesh = MeshOf(self);
    // Comes before the width check because the expected width is worked out from the channel. The
    // message spells the range out as 0 to 7, so it has to be changed along with
    // kVertexChannelCount.
    if (channel < 0 || channel >= kVertexChannelCount)
        Scripting::RaiseArgumentException("SetArrayForChannelImpl: %d is not a vertex channel (0 to 7)",
                                          channel);
    CheckElementCount("SetArrayForChannelImpl", values, count);
    // The expected width depends on channel, format and dimension together, so the same array can
    // be right for one channel and refused for another.
    CheckElementSize("SetArrayForChannelImpl", values, count,
                     GetMeshChannelSourceElementSize(channel, format, dimension));
    // Reached only after all three checks; the helper reads the managed array on the strength of
    // them.
    SetMeshChannelArray(mesh, channel, format, dimension, values, count);
}
PLIMO_REGISTER_BINDING(Mesh, SetArrayForChannelImpl, Mesh_SetArrayForChannelImpl)

bool Mesh_SetTrianglesImpl(ScriptingObjectPtr self, int32_t subMesh, ScriptingArrayPtr triangles,
                           int32_t count, bool calculateBounds)
{
    Mesh& mesh = MeshOf(self);
    // -1 itself is let through to the helper; -2 and lower raise.
    if (subMesh < -1)
        Scripting::RaiseArgumentException("SetTrianglesImpl: the sub-mesh %d is below -1", subMesh);
    CheckElementCount("SetTrianglesImpl", triangles, count);
    // Each triangle index is read as a 32-bit integer, so the elements must be 4 bytes wide.
    CheckElementSize("SetTrianglesImpl", triangles, count, sizeof(int32_t));
    return SetMeshTrianglesFromArray(mesh, subMesh, triangles, count, calculateBounds);
}
PLIMO_REGISTER_BINDING(Mesh, SetTrianglesImpl, Mesh_SetTrianglesImpl)

ScriptingObjectPtr MeshFilter_get_sharedMesh(ScriptingObjectPtr self)
{
    const MeshFilter& filter = Scripting::RequireInstance<MeshFilter>(self);
    // The filter stores an ID, not a pointer, so the mesh is looked up afresh on each call and
    // cast to Mesh before it is wrapped.
    return Scripting::GetOrCreateScriptingWrapper(
        ObjectCast<Mesh>(Object::IDToPointer(filter.GetSharedMesh())));
}
PLIMO_REGISTER_BINDING(MeshFilter, get_sharedMesh, MeshFilter_get_sharedMesh)

void MeshFilter_set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    MeshFilter& filter = Scripting::RequireInstance<MeshFilter>(self);
    // The filter is required but the mesh is not: a null native mesh becomes ID 0 and clears the
    // assignment.
    filter.AssignMesh(InstanceIDOf(Scripting::GetNativeObject<Mesh>(mesh)));
}
PLIMO_REGISTER_BINDING(MeshFilter, set_sharedMesh, MeshFilter_set_sharedMesh)

void MeshFilter_set_mesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    MeshFilter& filter = Scripting::RequireInstance<MeshFilter>(self);
    // Assigns just as set_sharedMesh does: the filter refers to the given mesh itself and no copy
    // is made here.
    filter.AssignMesh(InstanceIDOf(Scripting::GetNativeObject<Mesh>(mesh)));
}
PLIMO_REGISTER_BINDING(MeshFilter, set_mesh, MeshFilter_set_mesh)

// The filter's own mesh, copied from the shared one the first time; the filter then refers to it.
ScriptingObjectPtr MeshFilter_get_mesh(ScriptingObjectPtr self)
{
    return Scripting::GetOrCreateScriptingWrapper(Scripting::RequireInstance<MeshFilter>(self).GetInstantiatedMesh());
}
PLIMO_REGISTER_BINDING(MeshFilter, get_mesh, MeshFilter_get_mesh)
} // namespace PlimoBindings
