/*
 * Lets managed navigation code drive the native agents, mesh data, obstacles, paths and builder.
 * The bound functions unwrap the managed object, forward to the component or to the shared
 * navigation manager, and are registered by a macro under their managed class and method name.
 * Vectors, rotations and settings arrive as pointers that must not be null. A path's record is
 * native memory tied to its managed object from constructor to destruction, so the path calls look
 * the record up first. Build sources are read straight out of managed lists and returned by block
 * copy, which ties their native and managed layouts together.
 */
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/StackOrTempBuffer.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ModuleScriptingClasses.h"
#include "Runtime/Navigation/Building/NavMeshBuilder.h"
#include "Runtime/Navigation/Components/NavMeshAgent.h"
#include "Runtime/Navigation/Components/NavMeshObstacle.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/Navigation/Manager/NavMeshManager.h"
#include "Runtime/Navigation/Settings/NavMeshProjectSettings.h"
#include "Runtime/SceneGraph/GameObjects/Component.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <cstring>

// PlimoEngine.AI: NavMeshAgent, NavMeshData, NavMesh, NavMeshObstacle, NavMeshPath, NavMeshBuildSource
// and NavMeshBuilder.

namespace
{
// The path record a managed NavMeshPath holds; null once destroyed, and the calls then have no record
// to work on.
NavMeshPath* PathRecord(ScriptingObjectPtr path)
{
    // The cast checks no type, so the argument has to be a managed NavMeshPath. Apart from the
    // destroy call, callers just borrow the record.
    return static_cast<NavMeshPath*>(Scripting::GetNativeRecord(path));
}

// A managed List<NavMeshBuildSource>: its backing array's first element and its count, read in place.
// The count never reaches past the backing array, whatever the list's size field says.
const NavMeshBuildSource* ListElements(ScriptingObjectPtr list, size_t& count)
{
    // Set before the early return, so a null list yields a null pointer together with a count of
    // 0.
    count = 0;
    if (list == nullptr)
        return nullptr;
    char* fields = reinterpret_cast<char*>(list);
    // Raw reads of the list object's fields: the backing array reference at byte 16 and the 32-bit
    // size at byte 24, which leaves 8 bytes for the reference. The offsets have to match the
    // managed list's layout, or both reads would return unrelated memory.
    ScriptingArrayPtr items = *reinterpret_cast<ScriptingArrayPtr*>(fields + 16);
    const int32_t size = *reinterpret_cast<int32_t*>(fields + 24);
    const int32_t capacity = items != nullptr ? GetScriptingArrayLength(items) : 0;
    // With a size of 10 and a backing array of 8 the count is 8. A size of -1 gives 0, since a
    // direct cast to size_t would make it enormous, and a null backing array has capacity 0 and
    // gives 0 too.
    count = size > 0 ? size_t(size < capacity ? size : capacity) : 0;
    return items != nullptr ? static_cast<const NavMeshBuildSource*>(
                                  ScriptingArrayElementAddress(items, 0, sizeof(NavMeshBuildSource)))
                            : nullptr;
}

// Allocates the managed array at its final length and copies the vectors in one block, which needs
// the managed vector to have the same bytes as Vector3f. values may be null when count is 0,
// because the copy is then skipped.
ScriptingArrayPtr NewVector3Array(Vector3f* values, int count)
{
    ScriptingArrayPtr array = ScriptingArrayNew(GetCoreScriptingClasses().vector3, sizeof(Vector3f), count);
    if (count > 0)
        std::memcpy(ScriptingArrayElementAddress(array, 0, sizeof(Vector3f)), values,
                    size_t(count) * sizeof(Vector3f));
    return array;
}
} // namespace

namespace PlimoBindings
{
// NavMeshAgent

bool NavMeshAgent_INTERNAL_CALL_SetDestination(ScriptingObjectPtr self, Vector3f* target)
{
    return Scripting::RequireInstance<NavMeshAgent>(self).SetDestination(*target);
}
PLIMO_REGISTER_BINDING_IN(AI, NavMeshAgent, INTERNAL_CALL_SetDestination,
                          NavMeshAgent_INTERNAL_CALL_SetDestination)

void NavMeshAgent_INTERNAL_get_destination(ScriptingObjectPtr self, Vector3f* out)
{
    *out = Scripting::RequireInstance<NavMeshAgent>(self).GetDestination();
}
PLIMO_REGISTER_BINDING_IN(AI, NavMeshAgent, INTERNAL_get_destination, NavMeshAgent_INTERNAL_get_destination)

void NavMeshAgent_INTERNAL_get_velocity(ScriptingObjectPtr self, Vector3f* out)
{
    *out = Scripting::RequireInstance<NavMeshAgent>(self).GetVelocity();
}
PLIMO_REGISTER_BINDING_IN(AI, NavMeshAgent, INTERNAL_get_velocity, NavMeshAgent_INTERNAL_get_velocity)

bool NavMeshAgent_get_hasPath(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<NavMeshAgent>(self).HasPath();
}
PLIMO_REGISTER_BINDING_IN(AI, NavMeshAgent, get_hasPath, NavMeshAgent_get_hasPath)

void NavMeshAgent_set_isStopped(ScriptingObjectPtr self, bool stopped)
{
    NavMeshAgent& agent = Scripting::RequireInstance<NavMeshAgent>(self);
    if (stopped)
        agent.Stop();
    else
        agent.Resume();
}
PLIMO_REGISTER_BINDING_IN(AI, NavMeshAgent, set_isStopped, NavMeshAgent_set_isStopped)

void NavMeshAgent_CopyPathTo(ScriptingObjectPtr self, ScriptingObjectPtr path)
{
    NavMeshAgent& agent = Scripting::RequireInstance<NavMeshAgent>(self);
    // This check catches a missing path object. A path that has been destroyed passes it but has
    // no record, and the copy is then skipped without an error.
    Scripting::CheckArgumentNotNull(path);
    if (NavMeshPath* record = PathRecord(path))
        agent.CopyPath(*record);
}
PLIMO_REGISTER_BINDING_IN(AI, NavMeshAgent, CopyPathTo, NavMeshAgent_CopyPathTo)

void NavMeshAgent_set_speed(ScriptingObjectPtr self, float speed)
{
    Scripting::RequireInstance<NavMeshAgent>(self).SetSpeed(speed);
}
PLIMO_REGISTER_BINDING_IN(AI, NavMeshAgent, set_speed, NavMeshAgent_set_speed)

int32_t NavMeshAgent_get_avoidancePriority(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<NavMeshAgent>(self).GetAvoidancePriority();
}
PLIMO_REGISTER_BINDING_IN(AI, NavMeshAgent, get_avoidancePriority, NavMeshAgent_get_avoidancePriority)

void NavMeshAgent_set_avoidancePriority(ScriptingObjectPtr self, int32_t priority)
{
    Scripting::RequireInstance<NavMeshAgent>(self).SetAvoidancePriority(priority);
}
PLIMO_REGISTER_BINDING_IN(AI, NavMeshAgent, set_avoidancePriority, NavMeshAgent_set_avoidancePriority)

// NavMeshData

void NavMeshData_Internal_Create(ScriptingObjectPtr wrapper, int32_t agentTypeID)
{
    // Builds the native object behind a managed wrapper that already exists. If creation fails,
    // the wrapper is left unconnected and the function just returns.
    NavMeshData* data = static_cast<NavMeshData*>(
        Object::CreateObjectOfType(NavMeshData::GetClassTypeRecord(), 0, kMemBaseObject));
    if (data == nullptr)
        return;
    data->ResetDefaults();
    // Comes after the defaults, which could otherwise replace the requested agent type.
    data->SetAgentTypeID(agentTypeID);
    Scripting::ConnectScriptingWrapper(wrapper, data);
    // Runs last, so the data already has its agent type and its wrapper at this point.
    data->PostLoad(kPostLoadCloned);
}
PLIMO_REGISTER_BINDING_IN(AI, NavMeshData, Internal_Create, NavMeshData_Internal_Create)

void NavMeshData_INTERNAL_set_position(ScriptingObjectPtr self, Vector3f* position)
{
    Scripting::RequireInstance<NavMeshData>(self).SetPosition(*position);
}
PLIMO_REGISTER_BINDING_IN(AI, NavMeshData, INTERNAL_set_position, NavMeshData_INTERNAL_set_position)

void NavMeshData_INTERNAL_set_rotation(ScriptingObjectPtr self, Quaternionf* rotation)
{
    Scripting::RequireInstance<NavMeshData>(self).SetRotation(*rotation);
}
PLIMO_REGISTER_BINDING_IN(AI, NavMeshData, INTERNAL_set_rotation, NavMeshData_INTERNAL_set_rotation)

// NavMesh

bool NavMesh_INTERNAL_CALL_CalculatePathInternal(Vector3f* source, Vector3f* target, int32_t areaMask,
                                                 ScriptingObjectPtr path)
{
    QueryFilter filter(areaMask, -1);
    // The project's cost for each area is copied into the filter, so the search weighs areas as
    // the project settings say. Without settings the filter keeps the costs its constructor gave
    // it.
    if (NavMeshProjectSettings* settings = GetNavMeshProjectSettings())
        for (unsigned i = 0; i < unsigned(QueryFilter::kAreaCount); ++i)
            filter.areaCosts[i] = settings->GetAreaCost(i);
    // A destroyed path has nowhere to store a result, so the answer is false and the manager is
    // not asked.
    NavMeshPath* record = PathRecord(path);
    if (record == nullptr)
        return false;
    return GetNavMeshManager().CalculatePath(*record, *source, *target, filter) > 0;
}
PLIMO_REGISTER_BINDING_IN(AI, NavMesh, INTERNAL_CALL_CalculatePathInternal,
                          NavMesh_INTERNAL_CALL_CalculatePathInternal)

bool NavMesh_INTERNAL_CALL_SamplePosition(Vector3f* source, NavMeshHit* hit, float maxDistance,
                                          int32_t areaMask)
{
    // Unlike the path calculation, this does not load the project's area costs; the filter keeps
    // those it was constructed with.
    const QueryFilter filter(areaMask, -1);
    return GetNavMeshManager().SamplePosition(*hit, *source, filter, maxDistance);
}
PLIMO_REGISTER_BINDING_IN(AI, NavMesh, INTERNAL_CALL_SamplePosition, NavMesh_INTERNAL_CALL_SamplePosition)

bool NavMesh_IsValidNavMeshDataHandle(int32_t handle)
{
    return GetNavMeshManager().IsValidNavMeshDataHandle(handle);
}
PLIMO_REGISTER_BINDING_IN(AI, NavMesh, IsValidNavMeshDataHandle, NavMesh_IsValidNavMeshDataHandle)

bool NavMesh_IsValidLinkHandle(int32_t handle)
{
    return GetNavMeshManager().IsValidLinkHandle(handle);
}
PLIMO_REGISTER_BINDING_IN(AI, NavMesh, IsValidLinkHandle, NavMesh_IsValidLinkHandle)

bool NavMesh_InternalSetOwner(int32_t handle, int32_t ownerID)
{
    return GetNavMeshManager().SetNavMeshDataOwner(handle, ownerID);
}
PLIMO_REGISTER_BINDING_IN(AI, NavMesh, InternalSetOwner, NavMesh_InternalSetOwner)

bool NavMesh_InternalSetLinkOwner(int32_t handle, int32_t ownerID)
{
    return GetNavMeshManager().SetLinkOwner(handle, ownerID);
}
PLIMO_REGISTER_BINDING_IN(AI, NavMesh, InternalSetLinkOwner, NavMesh_InternalSetLinkOwner)

int32_t NavMesh_INTERNAL_CALL_AddNavMeshDataTransformedInternal(ScriptingObjectPtr data, Vector3f* position,
                                                                Quaternionf* rotation)
{
    // The returned integer is the handle that the validity, owner and removal calls for mesh data
    // take. Links have a parallel set of calls with handles of their own, so the two kinds should
    // not be mixed.
    return GetNavMeshManager().AddNavMeshData(Scripting::GetNativeObject<NavMeshData>(data), *position,
                                              *rotation);
}
PLIMO_REGISTER_BINDING_IN(AI, NavMesh, INTERNAL_CALL_AddNavMeshDataTransformedInternal,
                          NavMesh_INTERNAL_CALL_AddNavMeshDataTransformedInternal)

void NavMesh_RemoveNavMeshDataInternal(int32_t handle)
{
    GetNavMeshManager().RemoveNavMeshData(handle);
}
PLIMO_REGISTER_BINDING_IN(AI, NavMesh, RemoveNavMeshDataInternal, NavMesh_RemoveNavMeshDataInternal)

int32_t NavMesh_INTERNAL_CALL_AddLinkInternal(NavMeshLinkData* link, Vector3f* position,
                                              Quaternionf* rotation)
{
    return GetNavMeshManager().AddLink(*link, *position, *rotation);
}
PLIMO_REGISTER_BINDING_IN(AI, NavMesh, INTERNAL_CALL_AddLinkInternal, NavMesh_INTERNAL_CALL_AddLinkInternal)

void NavMesh_RemoveLinkInternal(int32_t handle)
{
    GetNavMeshManager().RemoveLink(handle);
}
PLIMO_REGISTER_BINDING_IN(AI, NavMesh, RemoveLinkInternal, NavMesh_RemoveLinkInternal)

void NavMesh_INTERNAL_CALL_GetSettingsByID(int32_t agentTypeID, NavMeshBuildSettings* out)
{
    const NavMeshProjectSettings* settings = GetNavMeshProjectSettings();
    // A missing settings object and an unknown agent type are treated alike: found stays null and
    // the fallback below is used.
    const NavMeshBuildSettings* found =
        settings != nullptr ? settings->GetSettingsByID(agentTypeID) : nullptr;
    if (found != nullptr)
    {
        *out = *found;
        return;
    }
    *out = NavMeshBuildSettings();
    // Overrides the ID in the default settings, so a caller that asked for agent type 7 and gets
    // back -1 can tell that no match was found.
    out->agentTypeID = -1;
}
PLIMO_REGISTER_BINDING_IN(AI, NavMesh, INTERNAL_CALL_GetSettingsByID, NavMesh_INTERNAL_CALL_GetSettingsByID)

// NavMeshObstacle

void NavMeshObstacle_set_carving(ScriptingObjectPtr self, bool carve)
{
    Scripting::RequireInstance<NavMeshObstacle>(self).SetCarving(carve);
}
PLIMO_REGISTER_BINDING_IN(AI, NavMeshObstacle, set_carving, NavMeshObstacle_set_carving)

// NavMeshPath: the record lives from the constructor to DestroyNavMeshPath, which clears the field, so
// a destroyed path has no record: invalid, without corners.

void NavMeshPath_ctor(ScriptingObjectPtr self)
{
    // Allocated under kMemAI, the label the destroy call has to use as well. The next statement
    // clears an array reference in the managed object, at byte 24 where pointers are 8 bytes, so a
    // new path starts with no array stored there.
    Scripting::SetNativeRecord(self, PLIMO_NEW(NavMeshPath, kMemAI)());
    *reinterpret_cast<ScriptingArrayPtr*>(reinterpret_cast<char*>(self) + 16 + sizeof(void*)) = nullptr;
}
PLIMO_REGISTER_BINDING_CTOR_IN(AI, NavMeshPath, NavMeshPath_ctor)

void NavMeshPath_DestroyNavMeshPath(ScriptingObjectPtr self)
{
    NavMeshPath* record = PathRecord(self);
    if (record == nullptr)
        return;
    // Cleared before the delete, so the managed object at no point holds the address of freed
    // memory. A second destroy then finds no record and returns early.
    Scripting::SetNativeRecord(self, nullptr);
    PLIMO_DELETE(record, kMemAI);
}
PLIMO_REGISTER_BINDING_IN(AI, NavMeshPath, DestroyNavMeshPath, NavMeshPath_DestroyNavMeshPath)

ScriptingArrayPtr NavMeshPath_CalculateCornersInternal(ScriptingObjectPtr self)
{
    const NavMeshPath* record = PathRecord(self);
    if (record == nullptr)
        return NewVector3Array(nullptr, 0);
    // Room for two more corners than polygons: a path over 5 polygons gets 7 places, and an empty
    // path still gets 2, which keeps the buffer from having size zero.
    const int capacity = record->GetPolygonCount() + 2;
    StackOrTempBuffer<Vector3f> corners{size_t(capacity)};
    if (corners.Get() == nullptr)
        return NewVector3Array(nullptr, 0);
    // The count returned, not the capacity, sets the length of the managed array: if 3 of 7 places
    // are filled, the script gets 3 elements. They are copied out before the buffer is released on
    // return.
    const int count = GetNavMeshManager().CalculateCorners(corners.Get(), capacity, *record);
    return NewVector3Array(corners.Get(), count);
}
PLIMO_REGISTER_BINDING_IN(AI, NavMeshPath, CalculateCornersInternal, NavMeshPath_CalculateCornersInternal)

void NavMeshPath_ClearCornersInternal(ScriptingObjectPtr self)
{
    // Empties the path through its polygon count and keeps the record allocated, so the same
    // object can be filled again.
    if (NavMeshPath* record = PathRecord(self))
        record->SetPolygonCount(0);
}
PLIMO_REGISTER_BINDING_IN(AI, NavMeshPath, ClearCornersInternal, NavMeshPath_ClearCornersInternal)

int32_t NavMeshPath_get_status(ScriptingObjectPtr self)
{
    const NavMeshPath* record = PathRecord(self);
    return record != nullptr ? record->status : int32_t(kPathInvalid);
}
PLIMO_REGISTER_BINDING_IN(AI, NavMeshPath, get_status, NavMeshPath_get_status)

// NavMeshBuildSource

ScriptingObjectPtr NavMeshBuildSource_InternalGetComponent(int32_t instanceID)
{
    Object* object = PPtr<Object>(instanceID);
    // The ID may resolve to nothing, or to an object that is not a component, such as a mesh. Both
    // become a null pointer here, whereas InternalGetObject below applies no type test.
    return Scripting::GetOrCreateScriptingWrapper(object != nullptr && object->Is<Component>() ? object
                                                                                               : nullptr);
}
PLIMO_REGISTER_BINDING_IN(AI, NavMeshBuildSource, InternalGetComponent,
                          NavMeshBuildSource_InternalGetComponent)

ScriptingObjectPtr NavMeshBuildSource_InternalGetObject(int32_t instanceID)
{
    return Scripting::GetOrCreateScriptingWrapper(PPtr<Object>(instanceID));
}
PLIMO_REGISTER_BINDING_IN(AI, NavMeshBuildSource, InternalGetObject, NavMeshBuildSource_InternalGetObject)

// NavMeshBuilder

ScriptingArrayPtr NavMeshBuilder_INTERNAL_CALL_CollectSourcesInternal(int32_t includedLayerMask,
                                                                      AABB* includedWorldBounds,
                                                                      ScriptingObjectPtr root, bool useBounds,
                                                                      int32_t geometry, int32_t defaultArea,
                                                                      ScriptingArrayPtr markups)
{
    // Markups are optional: a null or an empty array gives a null pointer and a count of 0, and
    // the element address is taken only when a first element exists.
    const int32_t markupCount = markups != nullptr ? GetScriptingArrayLength(markups) : 0;
    const NavMeshBuildMarkup* markupRecords =
        markupCount > 0 ? static_cast<const NavMeshBuildMarkup*>(
                              ScriptingArrayElementAddress(markups, 0, sizeof(NavMeshBuildMarkup)))
                        : nullptr;
    // Sources are gathered in a temporary native array first, because the managed array needs its
    // final length when it is created.
    dynamic_array<NavMeshBuildSource> sources(kMemTempAlloc);
    NavMeshBuilder::CollectSources(
        includedLayerMask, *includedWorldBounds, Scripting::GetNativeObject<Transform>(root), useBounds,
        NavMeshCollectGeometry(geometry), defaultArea, markupRecords, size_t(markupCount), sources);
    ScriptingArrayPtr result = ScriptingArrayNew(GetNavigationScriptingClasses().navMeshBuildSource,
                                                 sizeof(NavMeshBuildSource), int32_t(sources.size()));
    // The block copy relies on the managed and native source structs having the same size and
    // field order. With no sources it is skipped and the array has length zero.
    if (!sources.empty())
        std::memcpy(ScriptingArrayElementAddress(result, 0, sizeof(NavMeshBuildSource)), sources.data(),
                    sources.size() * sizeof(NavMeshBuildSource));
    return result;
}
PLIMO_REGISTER_BINDING_IN(AI, NavMeshBuilder, INTERNAL_CALL_CollectSourcesInternal,
                          NavMeshBuilder_INTERNAL_CALL_CollectSourcesInternal)

bool NavMeshBuilder_INTERNAL_CALL_UpdateNavMeshDataListInternal(ScriptingObjectPtr data,
                                                                NavMeshBuildSettings* settings,
                                                                ScriptingObjectPtr sources, AABB* localBounds,
                                                                NavMeshBuildDebugSettings* debug)
{
    size_t count = 0;
    // A null list gives a null pointer and a count of 0, and the update is still called with them,
    // so an empty set of sources is passed on rather than refused here.
    const NavMeshBuildSource* elements = ListElements(sources, count);
    return NavMeshBuilder::UpdateNavMeshData(&Scripting::RequireInstance<NavMeshData>(data), *settings,
                                             elements, count, *localBounds, *debug);
}
PLIMO_REGISTER_BINDING_IN(AI, NavMeshBuilder, INTERNAL_CALL_UpdateNavMeshDataListInternal,
                          NavMeshBuilder_INTERNAL_CALL_UpdateNavMeshDataListInternal)

ScriptingObjectPtr NavMeshBuilder_INTERNAL_CALL_UpdateNavMeshDataAsyncListInternal(
    ScriptingObjectPtr data, NavMeshBuildSettings* settings, ScriptingObjectPtr sources, AABB* localBounds,
    NavMeshBuildDebugSettings* debug)
{
    size_t count = 0;
    const NavMeshBuildSource* elements = ListElements(sources, count);
    NavMeshBuildOperation* operation = NavMeshBuildOperation::Create(
        Scripting::RequireInstance<NavMeshData>(data), *settings, elements, count, *localBounds, *debug);
    ScriptingObjectPtr wrapper = ScriptingObjectNew(GetCoreScriptingClasses().asyncOperation);
    // Links the managed object to the native operation; without this the script would receive a
    // wrapper with no operation behind it.
    Scripting::SetNativeRecord(wrapper, operation);
    return wrapper;
}
PLIMO_REGISTER_BINDING_IN(AI, NavMeshBuilder, INTERNAL_CALL_UpdateNavMeshDataAsyncListInternal,
                          NavMeshBuilder_INTERNAL_CALL_UpdateNavMeshDataAsyncListInternal)
} // namespace PlimoBindings
