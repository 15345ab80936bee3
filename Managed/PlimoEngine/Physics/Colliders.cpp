/*
 * Wraps the engine's colliders for managed scripts and registers the classes with the runtime. A
 * property call goes from the C++ method to an internal call looked up by its full managed
 * signature, with the object itself as the first argument, so the state lives in the engine and
 * these classes hold no fields. Scalars and object references cross by value, while vectors,
 * bounds, rays and hits cross by address. Macros generate the repetitive shape properties, and the
 * description blocks at the end tie each managed method name to its C++ member.
 */
#include "Managed/PlimoEngine/Physics/Colliders.h"

#include "Managed/PlimoEngine/Core/NativeLayout.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"

using brenic::Ref;

namespace PlimoEngine
{

// The accessor families every collider kind shares in shape: a flag, a float, an int, a vector and an
// engine object, each read or written by the internal call of the given signature.
#define COLLIDER_GET(Type, Signature) PLIMO_ICALL(Signature, Type (*)(System::Object*))(this)
// Type is the type that crosses the call, not always the type of the property: setters for engine
// objects name System::Object* here and pass the raw pointer from value.Get(). The signature
// string still spells out the exact managed class. Like the getter macro it uses `this`, so it
// works only inside a non-static member.
#define COLLIDER_SET(Type, Signature, value)                                                                 \
    PLIMO_ICALL(Signature, void (*)(System::Object*, Type))(this, value)

namespace
{
// T appears only in the return type, so the compiler cannot deduce it and each caller has to name
// it, as in AsRef<Rigidbody>(...).
template <typename T>
Ref<T> AsRef(System::Object* object)
{
    // Internal calls that return an object yield a plain System::Object*, and this is the one
    // place in the file where such a pointer becomes a typed reference.
    return Ref<T>::FromObject(object);
}
} // namespace

bool Collider::get_enabled()
{
    // The string has to match the signature the engine registered, including the empty
    // parentheses. The compiler checks only the function pointer type beside it, so a misspelt
    // name still builds.
    return COLLIDER_GET(bool, "PlimoEngine.Collider::get_enabled()");
}

void Collider::set_enabled(bool value)
{
    // Setter signatures use the managed type name, System.Boolean, while the function pointer uses
    // the C++ type bool. Both must change together if the property's type ever does.
    COLLIDER_SET(bool, "PlimoEngine.Collider::set_enabled(System.Boolean)", value);
}

Ref<Rigidbody> Collider::get_attachedRigidbody()
{
    // The body is asked for on each call and not remembered, so the answer follows changes made in
    // the engine between two reads.
    return AsRef<Rigidbody>(COLLIDER_GET(System::Object*, "PlimoEngine.Collider::get_attachedRigidbody()"));
}

bool Collider::get_isTrigger()
{
    return COLLIDER_GET(bool, "PlimoEngine.Collider::get_isTrigger()");
}

void Collider::set_isTrigger(bool value)
{
    COLLIDER_SET(bool, "PlimoEngine.Collider::set_isTrigger(System.Boolean)", value);
}

float Collider::get_contactOffset()
{
    return COLLIDER_GET(float, "PlimoEngine.Collider::get_contactOffset()");
}

void Collider::set_contactOffset(float value)
{
    // The value goes through as given, with no range check on this side.
    COLLIDER_SET(float, "PlimoEngine.Collider::set_contactOffset(System.Single)", value);
}

Ref<PhysicMaterial> Collider::get_material()
{
    // Because this read can create a material in the engine, it is not a plain query;
    // get_sharedMaterial uses a separate internal call for reading the shared one.
    return AsRef<PhysicMaterial>(COLLIDER_GET(System::Object*, "PlimoEngine.Collider::get_material()"));
}

void Collider::set_material(Ref<PhysicMaterial> value)
{
    // Get() unwraps the reference because the internal call takes a plain object pointer. The
    // reference parameter stays in scope until the call has returned.
    COLLIDER_SET(System::Object*, "PlimoEngine.Collider::set_material(PlimoEngine.PhysicMaterial)",
                 value.Get());
}

Ref<PhysicMaterial> Collider::get_sharedMaterial()
{
    return AsRef<PhysicMaterial>(COLLIDER_GET(System::Object*, "PlimoEngine.Collider::get_sharedMaterial()"));
}

void Collider::set_sharedMaterial(Ref<PhysicMaterial> value)
{
    COLLIDER_SET(System::Object*, "PlimoEngine.Collider::set_sharedMaterial(PlimoEngine.PhysicMaterial)",
                 value.Get());
}

Vector3 Collider::ClosestPointOnBounds(Vector3 position)
{
    // The internal call returns void and writes its answer through the last pointer, so the local
    // has to exist before the call and is read only after it.
    Vector3 result;
    // PLIMO_ICALL yields a function pointer, and the parenthesised list on the line after it is
    // the argument list of that call. The collider is spelled out as the first managed parameter
    // in an INTERNAL_CALL_ signature, whereas the INTERNAL_get_ and INTERNAL_set_ signatures leave
    // it out, although `this` is passed in both cases.
    PLIMO_ICALL("PlimoEngine.Collider::INTERNAL_CALL_ClosestPointOnBounds(PlimoEngine.Collider,PlimoEngine."
                "Vector3&,PlimoEngine.Vector3&)",
                void (*)(System::Object*, Vector3f*, Vector3f*))
    (this, AsNative<Vector3f>(position), AsNative<Vector3f>(result));
    return result;
}

Vector3 Collider::ClosestPoint(Vector3 position)
{
    Vector3 result;
    // Same shape of call as ClosestPointOnBounds; only the signature selects the other query, so a
    // copied string would compile and answer the wrong question.
    PLIMO_ICALL("PlimoEngine.Collider::INTERNAL_CALL_ClosestPoint(PlimoEngine.Collider,PlimoEngine.Vector3&,"
                "PlimoEngine.Vector3&)",
                void (*)(System::Object*, Vector3f*, Vector3f*))
    (this, AsNative<Vector3f>(position), AsNative<Vector3f>(result));
    return result;
}

Bounds Collider::get_bounds()
{
    Bounds result;
    // The engine writes an AABB straight into the managed Bounds, so both types have to keep the
    // same memory layout. A field added to or reordered in either one would corrupt the result.
    PLIMO_ICALL("PlimoEngine.Collider::INTERNAL_get_bounds(PlimoEngine.Bounds&)",
                void (*)(System::Object*, AABB*))
    (this, AsNative<AABB>(result));
    return result;
}

bool Collider::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance)
{
    // The static form takes the collider as an ordinary argument, so `this` is wrapped in a
    // reference first.
    return Internal_Raycast(Ref<Collider>(this), ray, hitInfo, maxDistance);
}

bool Collider::Internal_Raycast(Ref<Collider> col, Ray ray, RaycastHit& hitInfo, float maxDistance)
{
    // This method is static and has no `this`, so it cannot use the accessor macros and passes
    // col.Get() itself. The ray is a by-value parameter, so the engine receives the address of a
    // local copy, while hitInfo is the caller's own storage and is filled in place. The leading ::
    // picks the engine's RaycastHit; without it the name would mean the managed struct of this
    // namespace.
    return PLIMO_ICALL(
        "PlimoEngine.Collider::INTERNAL_CALL_Internal_Raycast(PlimoEngine.Collider,PlimoEngine."
        "Ray&,PlimoEngine.RaycastHit&,System.Single)",
        bool (*)(System::Object*, PhysicsRay*, ::RaycastHit*, float))(
        col.Get(), AsNative<PhysicsRay>(ray), AsNative<::RaycastHit>(hitInfo), maxDistance);
}

// Vector properties cross by address: INTERNAL_get_ and INTERNAL_set_.
#define VECTOR_PROPERTY(Class, Name)                                                                         \
    Vector3 Class::get_##Name()                                                                              \
    {                                                                                                        \
        Vector3 result;                                                                                      \
        PLIMO_ICALL("PlimoEngine." #Class "::INTERNAL_get_" #Name "(PlimoEngine.Vector3&)",                  \
                    void (*)(System::Object*, Vector3f*))                                                    \
        (this, AsNative<Vector3f>(result));                                                                  \
        return result;                                                                                       \
    }                                                                                                        \
    void Class::set_##Name(Vector3 value)                                                                    \
    {                                                                                                        \
        PLIMO_ICALL("PlimoEngine." #Class "::INTERNAL_set_" #Name "(PlimoEngine.Vector3&)",                  \
                    void (*)(System::Object*, Vector3f*))                                                    \
        (this, AsNative<Vector3f>(value));                                                                   \
    }

// Scalar properties cross by value and use the plain get_ and set_ names. ManagedType is a string
// literal that joins the pieces around it: CapsuleCollider, int32_t, direction and "System.Int32"
// give "PlimoEngine.CapsuleCollider::set_direction(System.Int32)". Type and ManagedType must
// describe the same type, which nothing verifies.
#define PLAIN_PROPERTY(Class, Type, Name, ManagedType)                                                       \
    Type Class::get_##Name()                                                                                 \
    {                                                                                                        \
        return COLLIDER_GET(Type, "PlimoEngine." #Class "::get_" #Name "()");                                \
    }                                                                                                        \
    void Class::set_##Name(Type value)                                                                       \
    {                                                                                                        \
        COLLIDER_SET(Type, "PlimoEngine." #Class "::set_" #Name "(" ManagedType ")", value);                 \
    }

// Each line defines a getter and a setter. This one calls
// "PlimoEngine.BoxCollider::INTERNAL_get_center(PlimoEngine.Vector3&)" and its INTERNAL_set_ twin,
// so the second macro argument must be spelled exactly as the engine spells the property.
VECTOR_PROPERTY(BoxCollider, center)
VECTOR_PROPERTY(BoxCollider, size)

Vector3 BoxCollider::get_extents()
{
    // Extents have no internal call of their own and are derived from the size on each read: a
    // size of (2, 4, 6) gives (1, 2, 3).
    return Vector3::op_Multiply(get_size(), 0.5f);
}

void BoxCollider::set_extents(Vector3 value)
{
    // The inverse of get_extents: extents of (1, 2, 3) are stored as a size of (2, 4, 6), so a
    // later get_size sees the change as well.
    set_size(Vector3::op_Multiply(value, 2.0f));
}

// The class name is part of the signature, so center is generated separately for each shape that
// has one, not inherited from Collider.
VECTOR_PROPERTY(SphereCollider, center)
PLAIN_PROPERTY(SphereCollider, float, radius, "System.Single")

VECTOR_PROPERTY(CapsuleCollider, center)
PLAIN_PROPERTY(CapsuleCollider, float, radius, "System.Single")
PLAIN_PROPERTY(CapsuleCollider, float, height, "System.Single")
PLAIN_PROPERTY(CapsuleCollider, int32_t, direction, "System.Int32")

PLAIN_PROPERTY(MeshCollider, bool, convex, "System.Boolean")
PLAIN_PROPERTY(MeshCollider, bool, inflateMesh, "System.Boolean")
PLAIN_PROPERTY(MeshCollider, float, skinWidth, "System.Single")

Ref<Mesh> MeshCollider::get_sharedMesh()
{
    // The mesh needs hand-written accessors because its references must be wrapped and unwrapped,
    // which PLAIN_PROPERTY does not do.
    return AsRef<Mesh>(COLLIDER_GET(System::Object*, "PlimoEngine.MeshCollider::get_sharedMesh()"));
}

void MeshCollider::set_sharedMesh(Ref<Mesh> value)
{
    COLLIDER_SET(System::Object*, "PlimoEngine.MeshCollider::set_sharedMesh(PlimoEngine.Mesh)", value.Get());
}

} // namespace PlimoEngine

#undef VECTOR_PROPERTY
#undef PLAIN_PROPERTY
#undef COLLIDER_GET
#undef COLLIDER_SET

// The body is empty because Rigidbody declares no methods of its own in its header; the block
// gives the managed image, namespace and class name.
PLIMO_DESCRIBE(PlimoEngine::Rigidbody, kPlimoEngineImage, "PlimoEngine", "Rigidbody")
{
}
PLIMO_DESCRIBE(PlimoEngine::PhysicMaterial, kPlimoEngineImage, "PlimoEngine", "PhysicMaterial")
{
}
// The string is the name managed code uses and the pointer is the C++ member behind it. A new
// method on the class needs a line here too, and a mismatch between the two halves is not caught
// when compiling.
PLIMO_DESCRIBE(PlimoEngine::Collider, kPlimoEngineImage, "PlimoEngine", "Collider")
{
    d.Method("get_enabled", &PlimoEngine::Collider::get_enabled);
    d.Method("set_enabled", &PlimoEngine::Collider::set_enabled);
    d.Method("get_attachedRigidbody", &PlimoEngine::Collider::get_attachedRigidbody);
    d.Method("get_isTrigger", &PlimoEngine::Collider::get_isTrigger);
    d.Method("set_isTrigger", &PlimoEngine::Collider::set_isTrigger);
    d.Method("get_contactOffset", &PlimoEngine::Collider::get_contactOffset);
    d.Method("set_contactOffset", &PlimoEngine::Collider::set_contactOffset);
    d.Method("get_material", &PlimoEngine::Collider::get_material);
    d.Method("set_material", &PlimoEngine::Collider::set_material);
    d.Method("get_sharedMaterial", &PlimoEngine::Collider::get_sharedMaterial);
    d.Method("set_sharedMaterial", &PlimoEngine::Collider::set_sharedMaterial);
    d.Method("ClosestPointOnBounds", &PlimoEngine::Collider::ClosestPointOnBounds);
    d.Method("ClosestPoint", &PlimoEngine::Collider::ClosestPoint);
    d.Method("get_bounds", &PlimoEngine::Collider::get_bounds);
    d.Method("Raycast", &PlimoEngine::Collider::Raycast);
    // Internal_Raycast is private, so taking its address here relies on the friend declaration of
    // brenic::Describe<Collider> in the class.
    d.Method("Internal_Raycast", &PlimoEngine::Collider::Internal_Raycast);
}
PLIMO_DESCRIBE(PlimoEngine::BoxCollider, kPlimoEngineImage, "PlimoEngine", "BoxCollider")
{
    d.Method("get_center", &PlimoEngine::BoxCollider::get_center);
    d.Method("set_center", &PlimoEngine::BoxCollider::set_center);
    d.Method("get_size", &PlimoEngine::BoxCollider::get_size);
    d.Method("set_size", &PlimoEngine::BoxCollider::set_size);
    // The extents pair is registered like the others although it is computed in C++ from the size.
    d.Method("get_extents", &PlimoEngine::BoxCollider::get_extents);
    d.Method("set_extents", &PlimoEngine::BoxCollider::set_extents);
}
PLIMO_DESCRIBE(PlimoEngine::SphereCollider, kPlimoEngineImage, "PlimoEngine", "SphereCollider")
{
    d.Method("get_center", &PlimoEngine::SphereCollider::get_center);
    d.Method("set_center", &PlimoEngine::SphereCollider::set_center);
    d.Method("get_radius", &PlimoEngine::SphereCollider::get_radius);
    d.Method("set_radius", &PlimoEngine::SphereCollider::set_radius);
}
PLIMO_DESCRIBE(PlimoEngine::CapsuleCollider, kPlimoEngineImage, "PlimoEngine", "CapsuleCollider")
{
    d.Method("get_center", &PlimoEngine::CapsuleCollider::get_center);
    d.Method("set_center", &PlimoEngine::CapsuleCollider::set_center);
    d.Method("get_radius", &PlimoEngine::CapsuleCollider::get_radius);
    d.Method("set_radius", &PlimoEngine::CapsuleCollider::set_radius);
    d.Method("get_height", &PlimoEngine::CapsuleCollider::get_height);
    d.Method("set_height", &PlimoEngine::CapsuleCollider::set_height);
    d.Method("get_direction", &PlimoEngine::CapsuleCollider::get_direction);
    d.Method("set_direction", &PlimoEngine::CapsuleCollider::set_direction);
}
PLIMO_DESCRIBE(PlimoEngine::MeshCollider, kPlimoEngineImage, "PlimoEngine", "MeshCollider")
{
    d.Method("get_sharedMesh", &PlimoEngine::MeshCollider::get_sharedMesh);
    d.Method("set_sharedMesh", &PlimoEngine::MeshCollider::set_sharedMesh);
    d.Method("get_convex", &PlimoEngine::MeshCollider::get_convex);
    d.Method("set_convex", &PlimoEngine::MeshCollider::set_convex);
    d.Method("get_inflateMesh", &PlimoEngine::MeshCollider::get_inflateMesh);
    d.Method("set_inflateMesh", &PlimoEngine::MeshCollider::set_inflateMesh);
    d.Method("get_skinWidth", &PlimoEngine::MeshCollider::get_skinWidth);
    d.Method("set_skinWidth", &PlimoEngine::MeshCollider::set_skinWidth);
    // This pair is defined inline in the header and makes no internal call: the setter drops its
    // argument, so a script that writes false still reads true.
    d.Method("get_smoothSphereCollisions", &PlimoEngine::MeshCollider::get_smoothSphereCollisions);
    d.Method("set_smoothSphereCollisions", &PlimoEngine::MeshCollider::set_smoothSphereCollisions);
}
PLIMO_DESCRIBE(PlimoEngine::CharacterController, kPlimoEngineImage, "PlimoEngine", "CharacterController")
{
}
