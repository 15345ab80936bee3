/*
 * Forwards the managed navigation calls to the engine, finding each engine function by its managed
 * signature string and handing it raw pointers. Vectors, quaternions and records cross as pointers
 * to the engine's own types, so the managed and engine layouts have to agree. A path object is
 * tied to engine data that its finalizer releases, and it caches its corners on the managed side.
 * Mesh data and links are known here only by integer handles: NavMesh creates them, and the
 * instance structs pass them back to test, own or remove what they stand for. The blocks at the
 * end register these types, with their fields and methods, under their managed names.
 */
#include "Managed/PlimoEngine/AI/Navigation.h"

#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/NativeLayout.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Navigation/Path/NavMeshPath.h"
#include "Runtime/Navigation/Settings/NavMeshBuildSettings.h"

using brenic::Ref;

namespace PlimoEngine::AI
{

typedef brenic::Array<Vector3> CornerArray;

namespace
{
// The instance ID of a live owner; 0 for null or destroyed.
int32_t OwnerID(Ref<Object> owner)
{
    // The overloaded operator is used because a destroyed object can still have a non-null
    // reference, which a plain pointer test would let through. GetInstanceID is reached only after
    // that test, so a null owner is never dereferenced.
    return PlimoEngine::Object::op_Inequality(owner, nullptr) ? owner->GetInstanceID() : 0;
}
} // namespace

// NavMeshPath

void NavMeshPath::Ctor()
{
    // The engine receives the managed object itself. Nothing in this file gives m_Ptr a non-null
    // value; it is only reset in Finalize.
    PLIMO_ICALL("PlimoEngine.AI.NavMeshPath::.ctor()", void (*)(System::Object*))(this);
}

// Releases the engine side but leaves m_Ptr as it is on this side; Finalize clears the field
// afterwards.
void NavMeshPath::DestroyNavMeshPath()
{
    PLIMO_ICALL("PlimoEngine.AI.NavMeshPath::DestroyNavMeshPath()", void (*)(System::Object*))(this);
}

// Releases the engine path, then clears m_Ptr, then runs the base finalizer. C++ has no finally
// clause, so the last two steps are written twice: once for a managed exception and once for the
// normal way out.
void NavMeshPath::Finalize()
{
    try
    {
        DestroyNavMeshPath();
    }
    catch (const brenic::ManagedException&)
    {
        // The same cleanup as on the normal path, done before the exception travels on, so a
        // failed release still leaves m_Ptr null and the base finalizer run.
        m_Ptr = nullptr;
        System::Object::Finalize();
        // A bare throw passes on the exception that was caught, rather than a copy of it.
        throw;
    }
    m_Ptr = nullptr;
    System::Object::Finalize();
}

void NavMeshPath::ClearCornersInternal()
{
    PLIMO_ICALL("PlimoEngine.AI.NavMeshPath::ClearCornersInternal()", void (*)(System::Object*))(this);
}

void NavMeshPath::ClearCorners()
{
    // Both sides hold corners: this call clears the engine's, and the next line drops the managed
    // cache. Doing only one would leave the two disagreeing.
    ClearCornersInternal();
    m_corners = nullptr;
}

// Asks the engine for the corners and returns them without storing them in m_corners; caching is
// left to the caller.
Ref<CornerArray> NavMeshPath::CalculateCornersInternal()
{
    // The engine returns an untyped array, so FromObject turns it into a reference to a Vector3
    // array.
    return Ref<CornerArray>::FromObject(PLIMO_ICALL("PlimoEngine.AI.NavMeshPath::CalculateCornersInternal()",
                                                    System::Array * (*)(System::Object*))(this));
}

NavMeshPathStatus NavMeshPath::get_status()
{
    // The engine's integer is cast straight to the enum, with no range check.
    return NavMeshPathStatus(
        PLIMO_ICALL("PlimoEngine.AI.NavMeshPath::get_status()", int32_t(*)(System::Object*))(this));
}

// NavMeshAgent

bool NavMeshAgent::SetDestination(Vector3 target)
{
    // The engine's signature takes the vector by reference. target is a by-value parameter, so the
    // pointer refers to this call's own copy and the caller's vector cannot change.
    return PLIMO_ICALL(
        "PlimoEngine.AI.NavMeshAgent::INTERNAL_CALL_SetDestination(PlimoEngine.AI.NavMeshAgent,"
        "PlimoEngine.Vector3&)",
        bool (*)(System::Object*, Vector3f*))(this, AsNative<Vector3f>(target));
}

Vector3 NavMeshAgent::get_destination()
{
    // The engine returns nothing here and writes the vector through the pointer instead;
    // get_velocity works the same way.
    Vector3 result;
    PLIMO_ICALL("PlimoEngine.AI.NavMeshAgent::INTERNAL_get_destination(PlimoEngine.Vector3&)",
                void (*)(System::Object*, Vector3f*))
    (this, AsNative<Vector3f>(result));
    return result;
}

Vector3 NavMeshAgent::get_velocity()
{
    Vector3 result;
    PLIMO_ICALL("PlimoEngine.AI.NavMeshAgent::INTERNAL_get_velocity(PlimoEngine.Vector3&)",
                void (*)(System::Object*, Vector3f*))
    (this, AsNative<Vector3f>(result));
    return result;
}

bool NavMeshAgent::get_hasPath()
{
    return PLIMO_ICALL("PlimoEngine.AI.NavMeshAgent::get_hasPath()", bool (*)(System::Object*))(this);
}

void NavMeshAgent::set_isStopped(bool value)
{
    PLIMO_ICALL("PlimoEngine.AI.NavMeshAgent::set_isStopped(System.Boolean)", void (*)(System::Object*, bool))
    (this, value);
}

void NavMeshAgent::CopyPathTo(Ref<NavMeshPath> path)
{
    // The reference is unwrapped without a test, so a null path is left for the engine to deal
    // with.
    PLIMO_ICALL("PlimoEngine.AI.NavMeshAgent::CopyPathTo(PlimoEngine.AI.NavMeshPath)",
                void (*)(System::Object*, System::Object*))
    (this, path.Get());
}

// Builds a new path object on each read and has the engine copy the agent's path into it. Two
// reads therefore give two separate objects, and code that needs several values from one path
// should keep the result.
Ref<NavMeshPath> NavMeshAgent::get_path()
{
    Ref<NavMeshPath> path = brenic::New<NavMeshPath>();
    CopyPathTo(path);
    return path;
}

void NavMeshAgent::set_speed(float value)
{
    PLIMO_ICALL("PlimoEngine.AI.NavMeshAgent::set_speed(System.Single)", void (*)(System::Object*, float))
    (this, value);
}

int32_t NavMeshAgent::get_avoidancePriority()
{
    return PLIMO_ICALL("PlimoEngine.AI.NavMeshAgent::get_avoidancePriority()",
                       int32_t(*)(System::Object*))(this);
}

void NavMeshAgent::set_avoidancePriority(int32_t value)
{
    // The value goes to the engine unchanged; no range is enforced on this side.
    PLIMO_ICALL("PlimoEngine.AI.NavMeshAgent::set_avoidancePriority(System.Int32)",
                void (*)(System::Object*, int32_t))
    (this, value);
}

// NavMeshObstacle

void NavMeshObstacle::set_carving(bool value)
{
    PLIMO_ICALL("PlimoEngine.AI.NavMeshObstacle::set_carving(System.Boolean)",
                void (*)(System::Object*, bool))
    (this, value);
}

// NavMeshDataInstance and NavMeshLinkInstance

bool NavMeshDataInstance::get_valid() const
{
    // Handle 0 means no mesh data and gives false without calling the engine. Any other value, say
    // 5, is valid only if the engine still knows it.
    return m_Handle != 0 && NavMesh::IsValidNavMeshDataHandle(m_Handle);
}

// The method is const and keeps m_Handle, so this instance and its copies still carry the old
// number afterwards. Use get_valid, not a comparison with 0, to learn whether the data is still
// there.
void NavMeshDataInstance::Remove() const
{
    NavMesh::RemoveNavMeshDataInternal(m_Handle);
}

void NavMeshDataInstance::set_owner(Ref<PlimoEngine::Object> value) const
{
    // A null or destroyed owner is sent as ID 0. When the engine refuses, the failure is logged
    // and not thrown, so the caller carries on without being told.
    if (!NavMesh::InternalSetOwner(m_Handle, OwnerID(value)))
        PlimoEngine::Debug::LogError(Ref<System::Object>(
            brenic::Strings::FromUtf8("Cannot set 'owner' on an invalid NavMeshDataInstance")));
}

bool NavMeshLinkInstance::get_valid() const
{
    // Link handles have their own engine check, separate from the one for mesh data, so the two
    // kinds of number must not be mixed.
    return m_Handle != 0 && NavMesh::IsValidLinkHandle(m_Handle);
}

void NavMeshLinkInstance::Remove() const
{
    NavMesh::RemoveLinkInternal(m_Handle);
}

void NavMeshLinkInstance::set_owner(Ref<PlimoEngine::Object> value) const
{
    // Follows the same rules as the mesh data version, but through the link call: ID 0 for no live
    // owner, and a logged error on refusal.
    if (!NavMesh::InternalSetLinkOwner(m_Handle, OwnerID(value)))
        PlimoEngine::Debug::LogError(Ref<System::Object>(
            brenic::Strings::FromUtf8("Cannot set 'owner' on an invalid NavMeshLinkInstance")));
}

// NavMesh

Ref<NavMesh::OnNavMeshPreUpdate> NavMesh::onPreUpdate;

void NavMesh::OnNavMeshPreUpdate::Invoke()
{
    brenic::InvokeDelegate(this);
}

void NavMesh::Internal_CallOnNavMeshPreUpdate()
{
    // The local reference keeps the delegate that was tested, even if a handler replaces or clears
    // onPreUpdate while it runs. With no handler set, nothing happens.
    Ref<OnNavMeshPreUpdate> handler = onPreUpdate;
    if (handler)
        handler->Invoke();
}

// Fills a path object supplied by the caller, which may be reused from an earlier query. It must
// not be null, since it is dereferenced before the engine is called.
bool NavMesh::CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int32_t areaMask,
                            Ref<NavMeshPath> path)
{
    // Has to come before the calculation: a cached corner array from an earlier query would
    // otherwise outlive the new result, and clearing afterwards would wipe the new corners.
    path->ClearCorners();
    return CalculatePathInternal(sourcePosition, targetPosition, areaMask, path);
}

// Does not clear the managed corner cache, so calling it directly on a used path leaves the old
// m_corners in place. CalculatePath does that step first.
bool NavMesh::CalculatePathInternal(Vector3 sourcePosition, Vector3 targetPosition, int32_t areaMask,
                                    Ref<NavMeshPath> path)
{
    return PLIMO_ICALL("PlimoEngine.AI.NavMesh::INTERNAL_CALL_CalculatePathInternal(PlimoEngine.Vector3&,"
                       "PlimoEngine.Vector3&,System.Int32,PlimoEngine.AI.NavMeshPath)",
                       bool (*)(Vector3f*, Vector3f*, int32_t, System::Object*))(
        AsNative<Vector3f>(sourcePosition), AsNative<Vector3f>(targetPosition), areaMask, path.Get());
}

bool NavMesh::SamplePosition(Vector3 sourcePosition, PlimoEngine::AI::NavMeshHit& hit, float maxDistance,
                             int32_t areaMask)
{
    // The engine writes straight into the caller's hit record. Nothing here resets it, so check
    // the returned bool before reading it. The leading :: picks the engine's NavMeshHit over the
    // managed struct of the same name.
    return PLIMO_ICALL(
        "PlimoEngine.AI.NavMesh::INTERNAL_CALL_SamplePosition(PlimoEngine.Vector3&,PlimoEngine.AI."
        "NavMeshHit&,System.Single,System.Int32)",
        bool (*)(Vector3f*, ::NavMeshHit*, float, int32_t))(
        AsNative<Vector3f>(sourcePosition), AsNative<::NavMeshHit>(hit), maxDistance, areaMask);
}

NavMeshDataInstance NavMesh::AddNavMeshData(Ref<NavMeshData> navMeshData, Vector3 position,
                                            Quaternion rotation)
{
    // The overloaded operator also catches an asset that was destroyed but is still referenced, so
    // that case raises the same exception as null. RaiseArgumentNull does not return, so the code
    // below runs only with a live asset.
    if (PlimoEngine::Object::op_Equality(navMeshData, nullptr))
        RaiseArgumentNull("navMeshData");
    // The returned number is stored unchecked. If the engine gives 0, the caller still gets an
    // instance, and its get_valid reports false.
    NavMeshDataInstance instance;
    instance.m_Handle =
        PLIMO_ICALL("PlimoEngine.AI.NavMesh::INTERNAL_CALL_AddNavMeshDataTransformedInternal("
                    "PlimoEngine.AI.NavMeshData,PlimoEngine.Vector3&,PlimoEngine.Quaternion&)",
                    int32_t(*)(System::Object*, Vector3f*, Quaternionf*))(
            navMeshData.Get(), AsNative<Vector3f>(position), AsNative<Quaternionf>(rotation));
    return instance;
}

// The link record is passed by value, so the engine reads this call's copy, and later changes to
// the caller's record do not alter the added link. As with mesh data, a returned handle of 0 shows
// up only through get_valid.
NavMeshLinkInstance NavMesh::AddLink(PlimoEngine::AI::NavMeshLinkData link, Vector3 position,
                                     Quaternion rotation)
{
    NavMeshLinkInstance instance;
    instance.m_Handle = PLIMO_ICALL("PlimoEngine.AI.NavMesh::INTERNAL_CALL_AddLinkInternal(PlimoEngine.AI."
                                    "NavMeshLinkData&,PlimoEngine.Vector3&,PlimoEngine.Quaternion&)",
                                    int32_t(*)(::NavMeshLinkData*, Vector3f*, Quaternionf*))(
        AsNative<::NavMeshLinkData>(link), AsNative<Vector3f>(position), AsNative<Quaternionf>(rotation));
    return instance;
}

PlimoEngine::AI::NavMeshBuildSettings NavMesh::GetSettingsByID(int32_t agentTypeID)
{
    // Zeroed first because the engine call returns nothing: any field it does not write reads as 0
    // and not as leftover memory.
    PlimoEngine::AI::NavMeshBuildSettings settings{};
    PLIMO_ICALL("PlimoEngine.AI.NavMesh::INTERNAL_CALL_GetSettingsByID(System.Int32,PlimoEngine.AI."
                "NavMeshBuildSettings&)",
                void (*)(int32_t, ::NavMeshBuildSettings*))
    (agentTypeID, AsNative<::NavMeshBuildSettings>(settings));
    return settings;
}

bool NavMesh::IsValidNavMeshDataHandle(int32_t handle)
{
    return PLIMO_ICALL("PlimoEngine.AI.NavMesh::IsValidNavMeshDataHandle(System.Int32)",
                       bool (*)(int32_t))(handle);
}

bool NavMesh::IsValidLinkHandle(int32_t handle)
{
    return PLIMO_ICALL("PlimoEngine.AI.NavMesh::IsValidLinkHandle(System.Int32)", bool (*)(int32_t))(handle);
}

// A false result is what set_owner reports as an invalid instance. ownerID is an instance ID, with
// 0 standing for no owner.
bool NavMesh::InternalSetOwner(int32_t handle, int32_t ownerID)
{
    return PLIMO_ICALL("PlimoEngine.AI.NavMesh::InternalSetOwner(System.Int32,System.Int32)",
                       bool (*)(int32_t, int32_t))(handle, ownerID);
}

bool NavMesh::InternalSetLinkOwner(int32_t handle, int32_t ownerID)
{
    return PLIMO_ICALL("PlimoEngine.AI.NavMesh::InternalSetLinkOwner(System.Int32,System.Int32)",
                       bool (*)(int32_t, int32_t))(handle, ownerID);
}

void NavMesh::RemoveNavMeshDataInternal(int32_t handle)
{
    // The handle is passed on as it is, including 0 from an instance that was never filled in.
    PLIMO_ICALL("PlimoEngine.AI.NavMesh::RemoveNavMeshDataInternal(System.Int32)", void (*)(int32_t))(handle);
}

void NavMesh::RemoveLinkInternal(int32_t handle)
{
    PLIMO_ICALL("PlimoEngine.AI.NavMesh::RemoveLinkInternal(System.Int32)", void (*)(int32_t))(handle);
}

} // namespace PlimoEngine::AI

using namespace PlimoEngine::AI;

// The body is empty because the enum is registered by image, namespace and name alone.
PLIMO_DESCRIBE_ENUM(PlimoEngine::AI::NavMeshPathStatus, kPlimoEngineImage, "PlimoEngine.AI",
                    "NavMeshPathStatus")
{
}
PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::AI::NavMeshHit, kPlimoEngineImage, "PlimoEngine.AI", "NavMeshHit")
{
    // The full name is needed here: after the using directive above, a bare NavMeshHit could mean
    // either this struct or the engine's global one.
    typedef PlimoEngine::AI::NavMeshHit Hit;
    d.Field("m_Position", &Hit::m_Position);
    d.Field("m_Normal", &Hit::m_Normal);
    d.Field("m_Distance", &Hit::m_Distance);
    d.Field("m_Mask", &Hit::m_Mask);
    d.Field("m_Hit", &Hit::m_Hit);
    d.Method("get_position", &Hit::get_position);
}
PLIMO_DESCRIBE(PlimoEngine::AI::NavMeshPath, kPlimoEngineImage, "PlimoEngine.AI", "NavMeshPath")
{
    d.Field("m_Ptr", &PlimoEngine::AI::NavMeshPath::m_Ptr);
    d.Field("m_corners", &PlimoEngine::AI::NavMeshPath::m_corners);
    // ".ctor" is the managed name of a constructor, which C++ cannot use as an identifier, so Ctor
    // is registered under it.
    d.Method(".ctor", &PlimoEngine::AI::NavMeshPath::Ctor);
    d.Method("ClearCorners", &PlimoEngine::AI::NavMeshPath::ClearCorners);
    d.Method("get_corners", &PlimoEngine::AI::NavMeshPath::get_corners);
    d.Method("get_status", &PlimoEngine::AI::NavMeshPath::get_status);
    d.Method("CalculateCornersInternal", &PlimoEngine::AI::NavMeshPath::CalculateCornersInternal);
    d.Method("ClearCornersInternal", &PlimoEngine::AI::NavMeshPath::ClearCornersInternal);
    d.Method("DestroyNavMeshPath", &PlimoEngine::AI::NavMeshPath::DestroyNavMeshPath);
}
PLIMO_DESCRIBE(NavMeshAgent, kPlimoEngineImage, "PlimoEngine.AI", "NavMeshAgent")
{
    d.Method("SetDestination", &NavMeshAgent::SetDestination);
    d.Method("get_destination", &NavMeshAgent::get_destination);
    d.Method("get_velocity", &NavMeshAgent::get_velocity);
    d.Method("get_hasPath", &NavMeshAgent::get_hasPath);
    d.Method("set_isStopped", &NavMeshAgent::set_isStopped);
    d.Method("get_path", &NavMeshAgent::get_path);
    d.Method("CopyPathTo", &NavMeshAgent::CopyPathTo);
    d.Method("set_speed", &NavMeshAgent::set_speed);
    d.Method("get_avoidancePriority", &NavMeshAgent::get_avoidancePriority);
    d.Method("set_avoidancePriority", &NavMeshAgent::set_avoidancePriority);
}
PLIMO_DESCRIBE(NavMeshObstacle, kPlimoEngineImage, "PlimoEngine.AI", "NavMeshObstacle")
{
    d.Method("set_carving", &NavMeshObstacle::set_carving);
}
PLIMO_DESCRIBE_VALUE_TYPE(NavMeshDataInstance, kPlimoEngineImage, "PlimoEngine.AI", "NavMeshDataInstance")
{
    // The handle is the struct's only registered field; the registered methods work from that one
    // number.
    d.Field("m_Handle", &NavMeshDataInstance::m_Handle);
    d.Method("get_valid", &NavMeshDataInstance::get_valid);
    d.Method("get_id", &NavMeshDataInstance::get_id);
    d.Method("set_id", &NavMeshDataInstance::set_id);
    d.Method("Remove", &NavMeshDataInstance::Remove);
    d.Method("set_owner", &NavMeshDataInstance::set_owner);
}
PLIMO_DESCRIBE_VALUE_TYPE(NavMeshLinkInstance, kPlimoEngineImage, "PlimoEngine.AI", "NavMeshLinkInstance")
{
    d.Field("m_Handle", &NavMeshLinkInstance::m_Handle);
    d.Method("get_valid", &NavMeshLinkInstance::get_valid);
    d.Method("get_id", &NavMeshLinkInstance::get_id);
    d.Method("set_id", &NavMeshLinkInstance::set_id);
    d.Method("Remove", &NavMeshLinkInstance::Remove);
    d.Method("set_owner", &NavMeshLinkInstance::set_owner);
}
PLIMO_DESCRIBE(NavMesh::OnNavMeshPreUpdate, kPlimoEngineImage, "PlimoEngine.AI", "OnNavMeshPreUpdate")
{
    // The names given above do not mention the enclosing class, so the nesting inside NavMesh is
    // recorded separately.
    d.NestedIn<NavMesh>();
    d.Method("Invoke", &NavMesh::OnNavMeshPreUpdate::Invoke);
}
PLIMO_DESCRIBE(NavMesh, kPlimoEngineImage, "PlimoEngine.AI", "NavMesh")
{
    // Registered as a static field because the one handler reference is shared by the whole class,
    // not held per object.
    d.StaticField("onPreUpdate", &NavMesh::onPreUpdate);
    d.Method("Internal_CallOnNavMeshPreUpdate", &NavMesh::Internal_CallOnNavMeshPreUpdate);
    d.Method("CalculatePath", &NavMesh::CalculatePath);
    d.Method("CalculatePathInternal", &NavMesh::CalculatePathInternal);
    d.Method("SamplePosition", &NavMesh::SamplePosition);
    d.Method("AddNavMeshData", &NavMesh::AddNavMeshData);
    d.Method("AddLink", &NavMesh::AddLink);
    d.Method("GetSettingsByID", &NavMesh::GetSettingsByID);
    d.Method("IsValidNavMeshDataHandle", &NavMesh::IsValidNavMeshDataHandle);
    d.Method("IsValidLinkHandle", &NavMesh::IsValidLinkHandle);
    d.Method("InternalSetOwner", &NavMesh::InternalSetOwner);
    d.Method("InternalSetLinkOwner", &NavMesh::InternalSetLinkOwner);
    d.Method("RemoveNavMeshDataInternal", &NavMesh::RemoveNavMeshDataInternal);
    d.Method("RemoveLinkInternal", &NavMesh::RemoveLinkInternal);
}
