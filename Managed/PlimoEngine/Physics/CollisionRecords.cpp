/*
 * Gives scripts access to collision records: the contact points of a collision, one by one or as
 * an array, and the objects involved. Collision::GetEnumerator hands its contact array to a
 * ContactEnumerator, which steps an index through it and boxes the current contact. The object
 * getters of both record classes are derived on demand, Collision's through get_body and
 * ControllerColliderHit's from its collider. The description blocks expose fields as well as
 * methods, under names that sometimes differ from the C++ members.
 */
#include "Managed/PlimoEngine/Physics/CollisionRecords.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Runtime.h"

using brenic::Ref;
using PlimoEngine::Collision;
using PlimoEngine::Component;
using PlimoEngine::ContactArray;
using PlimoEngine::ContactEnumerator;
using PlimoEngine::ContactPoint;
using PlimoEngine::ControllerColliderHit;
using PlimoEngine::GameObject;
using PlimoEngine::Rigidbody;
using PlimoEngine::Transform;

// The enumerator refers to the collision's own array and does not copy it.
Ref<ContactEnumerator> ContactEnumerator::New(Ref<ContactArray> contacts)
{
    Ref<ContactEnumerator> enumerator = brenic::New<ContactEnumerator>();
    enumerator->m_Contacts = contacts;
    // Minus one is the position before the first contact, so MoveNext must be called once before
    // get_Current; Reset returns to the same state.
    enumerator->m_Index = -1;
    return enumerator;
}

// With two contacts the index runs -1, 0, 1 and then 2, where the call returns false. An empty
// array goes from -1 to 0 and returns false at once.
bool ContactEnumerator::MoveNext()
{
    if (m_Index + 1 >= m_Contacts->GetLength())
    {
        // Parking the index at the length makes get_Current raise after the end; otherwise it
        // would go on returning the last contact. Further calls leave it there.
        m_Index = m_Contacts->GetLength();
        return false;
    }
    ++m_Index;
    return true;
}

Ref<System::Object> ContactEnumerator::get_Current()
{
    // Covers both ends, before the first MoveNext and after the last, and has to come before the
    // array data is indexed below.
    if (m_Index < 0 || m_Index >= m_Contacts->GetLength())
        brenic::RaiseNew(brenic::ClassOf<System::InvalidOperationException>(),
                         "Enumeration has either not started or has already finished.");
    // ContactPoint is a value type, so it must be boxed to be returned as an object. The box holds
    // a copy, and changing it does not alter the array.
    return Ref<System::Object>::FromObject(
        brenic::BoxValue(brenic::ClassOf<ContactPoint>(), &m_Contacts->Data()[m_Index]));
}

Ref<System::Collections::IEnumerator> Collision::GetEnumerator()
{
    // Raising here reports a missing array when enumeration is requested, not later from inside
    // MoveNext.
    if (!m_Contacts)
        brenic::RaiseNullReferenceException();
    return ContactEnumerator::New(m_Contacts);
}

Ref<Component> Collision::get_body() const
{
    // The engine's own comparison is used because a destroyed body can still have a non-null
    // reference; a plain reference test would return it.
    if (PlimoEngine::Object::op_Inequality(m_Rigidbody, nullptr))
        return m_Rigidbody;
    return m_Collider;
}

Ref<Transform> Collision::get_transform() const
{
    // Going through get_body keeps this and get_gameObject on the same object: the body's when it
    // is alive, even if the collider sits on a different object.
    return get_body()->get_transform();
}

Ref<GameObject> Collision::get_gameObject() const
{
    return get_body()->get_gameObject();
}

Ref<Rigidbody> ControllerColliderHit::get_rigidbody() const
{
    // The record stores no body, so the collider is asked at call time and the answer can differ
    // from the moment of the hit.
    return m_Collider->get_attachedRigidbody();
}

Ref<GameObject> ControllerColliderHit::get_gameObject() const
{
    return m_Collider->get_gameObject();
}

Ref<Transform> ControllerColliderHit::get_transform() const
{
    return m_Collider->get_transform();
}

// The two collider instance IDs are exposed as fields only; they have no getter.
PLIMO_DESCRIBE_VALUE_TYPE(ContactPoint, kPlimoEngineImage, "PlimoEngine", "ContactPoint")
{
    d.Field("m_Point", &ContactPoint::m_Point);
    d.Field("m_Normal", &ContactPoint::m_Normal);
    d.Field("m_ThisColliderInstanceID", &ContactPoint::m_ThisColliderInstanceID);
    d.Field("m_OtherColliderInstanceID", &ContactPoint::m_OtherColliderInstanceID);
    d.Field("m_Separation", &ContactPoint::m_Separation);
    d.Method("get_point", &ContactPoint::get_point);
    d.Method("get_normal", &ContactPoint::get_normal);
    d.Method("get_separation", &ContactPoint::get_separation);
}
PLIMO_DESCRIBE(ContactEnumerator, kPlimoEngineImage, "PlimoEngine", "ContactEnumerator")
{
    // GetEnumerator returns this class as an IEnumerator, so the description has to declare the
    // interface too.
    d.Implements<System::Collections::IEnumerator>();
    d.Field("m_Contacts", &ContactEnumerator::m_Contacts);
    d.Field("m_Index", &ContactEnumerator::m_Index);
    d.Method("MoveNext", &ContactEnumerator::MoveNext);
    d.Method("get_Current", &ContactEnumerator::get_Current);
    d.Method("Reset", &ContactEnumerator::Reset);
}
PLIMO_DESCRIBE(Collision, kPlimoEngineImage, "PlimoEngine", "Collision")
{
    // Some field names here lack the m_ prefix of the C++ member, while m_Rigidbody keeps it.
    // Lookups by name depend on these strings, so they should not be made uniform.
    d.Field("impulse", &Collision::m_Impulse);
    d.Field("relativeVelocity", &Collision::m_RelativeVelocity);
    d.Field("m_Rigidbody", &Collision::m_Rigidbody);
    d.Field("collider", &Collision::m_Collider);
    d.Field("contacts", &Collision::m_Contacts);
    d.Method("get_impulse", &Collision::get_impulse);
    d.Method("get_relativeVelocity", &Collision::get_relativeVelocity);
    d.Method("get_rigidbody", &Collision::get_rigidbody);
    d.Method("get_collider", &Collision::get_collider);
    d.Method("get_contacts", &Collision::get_contacts);
    d.Method("GetEnumerator", &Collision::GetEnumerator);
    d.Method("get_body", &Collision::get_body);
    d.Method("get_transform", &Collision::get_transform);
    d.Method("get_gameObject", &Collision::get_gameObject);
    d.Method("get_velocity", &Collision::get_velocity);
    d.Method("get_frictionImpulse", &Collision::get_frictionImpulse);
}
PLIMO_DESCRIBE(ControllerColliderHit, kPlimoEngineImage, "PlimoEngine", "ControllerColliderHit")
{
    d.Field("m_Controller", &ControllerColliderHit::m_Controller);
    d.Field("m_Collider", &ControllerColliderHit::m_Collider);
    d.Field("m_Point", &ControllerColliderHit::m_Point);
    d.Field("m_Normal", &ControllerColliderHit::m_Normal);
    d.Field("m_MoveDirection", &ControllerColliderHit::m_MoveDirection);
    d.Field("m_MoveLength", &ControllerColliderHit::m_MoveLength);
    // Push is stored as a 32-bit integer and described as such; set_push writes 0 or 1, and
    // get_push treats any non-zero value as true.
    d.Field("m_Push", &ControllerColliderHit::m_Push);
    d.Method("get_controller", &ControllerColliderHit::get_controller);
    d.Method("get_collider", &ControllerColliderHit::get_collider);
    d.Method("get_rigidbody", &ControllerColliderHit::get_rigidbody);
    d.Method("get_gameObject", &ControllerColliderHit::get_gameObject);
    d.Method("get_transform", &ControllerColliderHit::get_transform);
    d.Method("get_point", &ControllerColliderHit::get_point);
    d.Method("get_normal", &ControllerColliderHit::get_normal);
    d.Method("get_moveDirection", &ControllerColliderHit::get_moveDirection);
    d.Method("get_moveLength", &ControllerColliderHit::get_moveLength);
    d.Method("get_push", &ControllerColliderHit::get_push);
    d.Method("set_push", &ControllerColliderHit::set_push);
}
