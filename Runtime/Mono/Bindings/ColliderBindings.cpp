/*
 * Exposes the collider classes to managed code. A binding resolves the managed object to the
 * collider type it needs, raising for a null or destroyed one, and forwards to that object; only
 * the closest-point call goes through the shared physics query instead. Vectors, bounds and hits
 * travel through pointers to caller-owned structs, while materials and meshes are assigned by
 * instance ID and read back as wrappers. Two bindings do more than forward: reading the material
 * may give the collider a new one, and the raycast rewrites its hit record for managed use.
 */
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Bindings/RaycastHitConversion.h"
#include "Runtime/Physics/Bodies/PhysicMaterial.h"
#include "Runtime/Physics/Bodies/Rigidbody.h"
#include "Runtime/Physics/Colliders/MeshCollider.h"
#include "Runtime/Physics/Colliders/PrimitiveColliders.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

// PlimoEngine.Collider, BoxCollider, SphereCollider, CapsuleCollider and MeshCollider.

namespace PlimoBindings
{
// Collider

bool Collider_get_enabled(ScriptingObjectPtr self)
{
    // Resolving as the base type Collider lets this binding serve box, sphere, capsule and mesh
    // colliders alike; the sections further down ask for the exact class because they need its own
    // members.
    return Scripting::RequireInstance<Collider>(self).GetEnabled();
}
PLIMO_REGISTER_BINDING(Collider, get_enabled, Collider_get_enabled)

void Collider_set_enabled(ScriptingObjectPtr self, bool enabled)
{
    Scripting::RequireInstance<Collider>(self).SetEnabled(enabled);
}
PLIMO_REGISTER_BINDING(Collider, set_enabled, Collider_set_enabled)

ScriptingObjectPtr Collider_get_attachedRigidbody(ScriptingObjectPtr self)
{
    // The body is found by the collider at the time of the call and not remembered here, so a
    // later call can give another one.
    return Scripting::GetOrCreateScriptingWrapper(
        Scripting::RequireInstance<Collider>(self).GetAttachedRigidbody());
}
PLIMO_REGISTER_BINDING(Collider, get_attachedRigidbody, Collider_get_attachedRigidbody)

bool Collider_get_isTrigger(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<Collider>(self).GetIsTrigger();
}
PLIMO_REGISTER_BINDING(Collider, get_isTrigger, Collider_get_isTrigger)

void Collider_set_isTrigger(ScriptingObjectPtr self, bool trigger)
{
    Scripting::RequireInstance<Collider>(self).SetIsTrigger(trigger);
}
PLIMO_REGISTER_BINDING(Collider, set_isTrigger, Collider_set_isTrigger)

float Collider_get_contactOffset(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<Collider>(self).GetContactOffset();
}
PLIMO_REGISTER_BINDING(Collider, get_contactOffset, Collider_get_contactOffset)

void Collider_set_contactOffset(ScriptingObjectPtr self, float offset)
{
    // Handed on unchanged; this layer sets no lower or upper limit.
    Scripting::RequireInstance<Collider>(self).SetContactOffset(offset);
}
PLIMO_REGISTER_BINDING(Collider, set_contactOffset, Collider_set_contactOffset)

// The collider's own material, made or copied on first use.
ScriptingObjectPtr Collider_get_material(ScriptingObjectPtr self)
{
    // This getter can change the collider. Code that only wants to look at the material should use
    // get_sharedMaterial, which makes no copy.
    Collider& collider = Scripting::RequireInstance<Collider>(self);
    PhysicMaterial* current = collider.GetMaterial();
    // Both the present material and the collider are passed, so the callee can tell whether the
    // material already belongs to this collider. It may hand back the same object, a new one or
    // null.
    PhysicMaterial* own = PhysicMaterial::InstantiateForCollider(current, collider);
    // Assigned only when the object differs. With shared material A, a first read that yields copy
    // B stores B's ID; if the next read gets B back for B, the collider is left alone. A null
    // result is stored as ID 0.
    if (own != current)
        collider.SetMaterial(own != nullptr ? own->GetInstanceID() : 0);
    // The wrapper is made for the collider's own material, so changes made through it do not touch
    // the shared one it was copied from.
    return Scripting::GetOrCreateScriptingWrapper(own);
}
PLIMO_REGISTER_BINDING(Collider, get_material, Collider_get_material)

void Collider_set_material(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    // Stores the given material by ID without copying it. A copy is made, if at all, when
    // get_material is next called.
    Scripting::RequireInstance<Collider>(self).SetMaterial(
        Scripting::GetInstanceIDFromScriptingWrapper(material));
}
// One function serves both managed setters under two keys, since assigning means the same for
// either property. The difference between material and sharedMaterial lies in the getters alone,
// so a change to Collider_set_material affects both.
PLIMO_REGISTER_BINDING(Collider, set_material, Collider_set_material)
PLIMO_REGISTER_BINDING(Collider, set_sharedMaterial, Collider_set_material)

ScriptingObjectPtr Collider_get_sharedMaterial(ScriptingObjectPtr self)
{
    // Returns what is assigned at the moment, with no copy and no write to the collider. Other
    // colliders may use the same material, and a change made through this wrapper then shows on
    // them too.
    return Scripting::GetOrCreateScriptingWrapper(Scripting::RequireInstance<Collider>(self).GetMaterial());
}
PLIMO_REGISTER_BINDING(Collider, get_sharedMaterial, Collider_get_sharedMaterial)

void Collider_INTERNAL_CALL_ClosestPointOnBounds(ScriptingObjectPtr self, Vector3f* position, Vector3f* out)
{
    *out = Scripting::RequireInstance<Collider>(self).ClosestPointOnBounds(*position);
}
// The function above is answered by the collider itself from its bounds, so the point can lie off
// the real shape.
PLIMO_REGISTER_BINDING(Collider, INTERNAL_CALL_ClosestPointOnBounds,
                       Collider_INTERNAL_CALL_ClosestPointOnBounds)

void Collider_INTERNAL_CALL_ClosestPoint(ScriptingObjectPtr self, Vector3f* position, Vector3f* out)
{
    *out = GetPhysicsQuery().ClosestPoint(Scripting::RequireInstance<Collider>(self), *position);
}
// The function above asks the physics query, passing it the collider, where ClosestPointOnBounds
// uses the collider's own method. The two can give different points for the same position.
PLIMO_REGISTER_BINDING(Collider, INTERNAL_CALL_ClosestPoint, Collider_INTERNAL_CALL_ClosestPoint)

void Collider_INTERNAL_get_bounds(ScriptingObjectPtr self, AABB* out)
{
    *out = Scripting::RequireInstance<Collider>(self).GetWorldBounds();
}
// The box is written straight into the caller's struct, so the managed type must keep the layout
// of AABB.
PLIMO_REGISTER_BINDING(Collider, INTERNAL_get_bounds, Collider_INTERNAL_get_bounds)

bool Collider_INTERNAL_CALL_Internal_Raycast(ScriptingObjectPtr self, PhysicsRay* ray, RaycastHit* hit,
                                             float maxDistance)
{
    // Resolved before the hit record is touched: if the collider is null or destroyed, the call
    // raises and the caller's struct stays as it was.
    Collider& collider = Scripting::RequireInstance<Collider>(self);
    // Cleared ahead of the cast so that a miss does not leave an old or unset reference in the
    // caller's record.
    hit->collider = nullptr;
    // Tests this one collider and not the whole scene. On a miss the conversion below is skipped,
    // as there is no collider to convert.
    if (!collider.Raycast(*ray, *hit, maxDistance))
        return false;
    // The native cast and managed code need different things in the collider field, so it is
    // converted in place. Do this once, after a hit; native code should not read the field as its
    // own collider afterwards.
    Scripting::ConvertHitColliderToWrapper(*hit);
    return true;
}
PLIMO_REGISTER_BINDING(Collider, INTERNAL_CALL_Internal_Raycast, Collider_INTERNAL_CALL_Internal_Raycast)

// BoxCollider

void BoxCollider_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f* out)
{
    *out = Scripting::RequireInstance<BoxCollider>(self).GetCenter();
}
PLIMO_REGISTER_BINDING(BoxCollider, INTERNAL_get_center, BoxCollider_INTERNAL_get_center)

void BoxCollider_INTERNAL_set_center(ScriptingObjectPtr self, Vector3f* center)
{
    // The struct comes by pointer and is dereferenced here, so it must be valid for the length of
    // the call; SetCenter is given the vector, not the address.
    Scripting::RequireInstance<BoxCollider>(self).SetCenter(*center);
}
PLIMO_REGISTER_BINDING(BoxCollider, INTERNAL_set_center, BoxCollider_INTERNAL_set_center)

void BoxCollider_INTERNAL_get_size(ScriptingObjectPtr self, Vector3f* out)
{
    *out = Scripting::RequireInstance<BoxCollider>(self).GetSize();
}
PLIMO_REGISTER_BINDING(BoxCollider, INTERNAL_get_size, BoxCollider_INTERNAL_get_size)

void BoxCollider_INTERNAL_set_size(ScriptingObjectPtr self, Vector3f* size)
{
    // Size goes on as given, including zero or negative components; this layer does not adjust it.
    Scripting::RequireInstance<BoxCollider>(self).SetSize(*size);
}
PLIMO_REGISTER_BINDING(BoxCollider, INTERNAL_set_size, BoxCollider_INTERNAL_set_size)

// SphereCollider

void SphereCollider_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f* out)
{
    *out = Scripting::RequireInstance<SphereCollider>(self).GetCenter();
}
PLIMO_REGISTER_BINDING(SphereCollider, INTERNAL_get_center, SphereCollider_INTERNAL_get_center)

void SphereCollider_INTERNAL_set_center(ScriptingObjectPtr self, Vector3f* center)
{
    // Resolved as SphereCollider: the center belongs to the concrete classes, which is why box,
    // sphere and capsule have a binding each and not one on Collider.
    Scripting::RequireInstance<SphereCollider>(self).SetCenter(*center);
}
PLIMO_REGISTER_BINDING(SphereCollider, INTERNAL_set_center, SphereCollider_INTERNAL_set_center)

float SphereCollider_get_radius(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<SphereCollider>(self).GetRadius();
}
PLIMO_REGISTER_BINDING(SphereCollider, get_radius, SphereCollider_get_radius)

void SphereCollider_set_radius(ScriptingObjectPtr self, float radius)
{
    // A float fits in the call itself, so radius needs no pointer and no INTERNAL_ name, unlike
    // the vector properties.
    Scripting::RequireInstance<SphereCollider>(self).SetRadius(radius);
}
PLIMO_REGISTER_BINDING(SphereCollider, set_radius, SphereCollider_set_radius)

// CapsuleCollider

void CapsuleCollider_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f* out)
{
    *out = Scripting::RequireInstance<CapsuleCollider>(self).GetCenter();
}
PLIMO_REGISTER_BINDING(CapsuleCollider, INTERNAL_get_center, CapsuleCollider_INTERNAL_get_center)

void CapsuleCollider_INTERNAL_set_center(ScriptingObjectPtr self, Vector3f* center)
{
    Scripting::RequireInstance<CapsuleCollider>(self).SetCenter(*center);
}
PLIMO_REGISTER_BINDING(CapsuleCollider, INTERNAL_set_center, CapsuleCollider_INTERNAL_set_center)

float CapsuleCollider_get_radius(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<CapsuleCollider>(self).GetRadius();
}
PLIMO_REGISTER_BINDING(CapsuleCollider, get_radius, CapsuleCollider_get_radius)

void CapsuleCollider_set_radius(ScriptingObjectPtr self, float radius)
{
    Scripting::RequireInstance<CapsuleCollider>(self).SetRadius(radius);
}
PLIMO_REGISTER_BINDING(CapsuleCollider, set_radius, CapsuleCollider_set_radius)

float CapsuleCollider_get_height(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<CapsuleCollider>(self).GetHeight();
}
PLIMO_REGISTER_BINDING(CapsuleCollider, get_height, CapsuleCollider_get_height)

void CapsuleCollider_set_height(ScriptingObjectPtr self, float height)
{
    // Height and radius are set separately, and neither setter here looks at the other value, so
    // scripts may assign them in either order.
    Scripting::RequireInstance<CapsuleCollider>(self).SetHeight(height);
}
PLIMO_REGISTER_BINDING(CapsuleCollider, set_height, CapsuleCollider_set_height)

int32_t CapsuleCollider_get_direction(ScriptingObjectPtr self)
{
    // The direction crosses as a plain integer with no translation, so native and managed code
    // must agree on its meaning.
    return Scripting::RequireInstance<CapsuleCollider>(self).GetDirection();
}
PLIMO_REGISTER_BINDING(CapsuleCollider, get_direction, CapsuleCollider_get_direction)

void CapsuleCollider_set_direction(ScriptingObjectPtr self, int32_t direction)
{
    // Not range-checked here; whatever integer the script gives reaches SetDirection.
    Scripting::RequireInstance<CapsuleCollider>(self).SetDirection(direction);
}
PLIMO_REGISTER_BINDING(CapsuleCollider, set_direction, CapsuleCollider_set_direction)

// MeshCollider

ScriptingObjectPtr MeshCollider_get_sharedMesh(ScriptingObjectPtr self)
{
    // The collider gives the mesh's instance ID rather than a pointer.
    const int32_t mesh = Scripting::RequireInstance<MeshCollider>(self).GetSharedMeshInstanceID();
    // PPtr<Object> carries the ID to the wrapper lookup as a general object, so this binding does
    // not have to name the mesh class.
    return Scripting::GetOrCreateScriptingWrapper(PPtr<Object>(mesh));
}
PLIMO_REGISTER_BINDING(MeshCollider, get_sharedMesh, MeshCollider_get_sharedMesh)

void MeshCollider_set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    // The mirror of the getter: the wrapper is reduced to its ID, and the collider resolves the
    // mesh from that.
    Scripting::RequireInstance<MeshCollider>(self).SetSharedMesh(
        Scripting::GetInstanceIDFromScriptingWrapper(mesh));
}
PLIMO_REGISTER_BINDING(MeshCollider, set_sharedMesh, MeshCollider_set_sharedMesh)

bool MeshCollider_get_convex(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<MeshCollider>(self).GetConvex();
}
PLIMO_REGISTER_BINDING(MeshCollider, get_convex, MeshCollider_get_convex)

void MeshCollider_set_convex(ScriptingObjectPtr self, bool convex)
{
    // Convex, inflate and skin width are three separate calls. A script that changes several of
    // them goes through the collider once for each, since nothing here gathers the changes.
    Scripting::RequireInstance<MeshCollider>(self).SetConvex(convex);
}
PLIMO_REGISTER_BINDING(MeshCollider, set_convex, MeshCollider_set_convex)

bool MeshCollider_get_inflateMesh(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<MeshCollider>(self).GetInflateMesh();
}
PLIMO_REGISTER_BINDING(MeshCollider, get_inflateMesh, MeshCollider_get_inflateMesh)

void MeshCollider_set_inflateMesh(ScriptingObjectPtr self, bool inflate)
{
    Scripting::RequireInstance<MeshCollider>(self).SetInflateMesh(inflate);
}
PLIMO_REGISTER_BINDING(MeshCollider, set_inflateMesh, MeshCollider_set_inflateMesh)

float MeshCollider_get_skinWidth(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<MeshCollider>(self).GetSkinWidth();
}
PLIMO_REGISTER_BINDING(MeshCollider, get_skinWidth, MeshCollider_get_skinWidth)

void MeshCollider_set_skinWidth(ScriptingObjectPtr self, float width)
{
    // The width is stored through its own setter whatever inflateMesh is at the time; this layer
    // does not link the two.
    Scripting::RequireInstance<MeshCollider>(self).SetSkinWidth(width);
}
PLIMO_REGISTER_BINDING(MeshCollider, set_skinWidth, MeshCollider_set_skinWidth)
} // namespace PlimoBindings
