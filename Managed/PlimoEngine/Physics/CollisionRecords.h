#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Managed/PlimoEngine/Physics/Colliders.h"

#include <cstdint>

// The records the engine fills and hands to scripts with its collision messages: a contact between
// rigid bodies with its contact points, and a character controller running into a collider.

namespace PlimoEngine
{
struct ContactPoint
{
    PLIMO_VALUE_TYPE(ContactPoint)
public:
    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
    float get_separation() const { return m_Separation; }

    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_ThisColliderInstanceID;
    int32_t m_OtherColliderInstanceID;
    float m_Separation;
};

typedef brenic::Array<ContactPoint> ContactArray;

// Walks a contact array, each contact boxed.
class ContactEnumerator : public System::Object, public System::Collections::IEnumerator
{
    PLIMO_CLASS(ContactEnumerator, System::Object)
public:
    static brenic::Ref<ContactEnumerator> New(brenic::Ref<ContactArray> contacts);
    bool MoveNext() override;
    brenic::Ref<System::Object> get_Current() override;
    void Reset() override { m_Index = -1; }

    brenic::Ref<ContactArray> m_Contacts;
    int32_t m_Index;
};

class Collision : public System::Object
{
    PLIMO_CLASS(Collision, System::Object)
public:
    Vector3 get_impulse() const { return m_Impulse; }
    Vector3 get_relativeVelocity() const { return m_RelativeVelocity; }
    brenic::Ref<Rigidbody> get_rigidbody() const { return m_Rigidbody; }
    brenic::Ref<Collider> get_collider() const { return m_Collider; }
    brenic::Ref<ContactArray> get_contacts() const { return m_Contacts; }
    // NullReferenceException without a contacts array.
    brenic::Ref<System::Collections::IEnumerator> GetEnumerator();
    // The rigid body while it is alive, else the collider.
    brenic::Ref<Component> get_body() const;
    brenic::Ref<Transform> get_transform() const;
    brenic::Ref<GameObject> get_gameObject() const;
    // The relative velocity under an older name.
    Vector3 get_velocity() const { return m_RelativeVelocity; }
    // Friction is not reported apart: always zero.
    Vector3 get_frictionImpulse() const { return Vector3::New(0.0f, 0.0f, 0.0f); }

    Vector3 m_Impulse;
    Vector3 m_RelativeVelocity;
    brenic::Ref<Rigidbody> m_Rigidbody;
    brenic::Ref<Collider> m_Collider;
    brenic::Ref<ContactArray> m_Contacts;
};

class ControllerColliderHit : public System::Object
{
    PLIMO_CLASS(ControllerColliderHit, System::Object)
public:
    brenic::Ref<CharacterController> get_controller() const { return m_Controller; }
    brenic::Ref<Collider> get_collider() const { return m_Collider; }
    // These three raise NullReferenceException when there is no collider.
    brenic::Ref<Rigidbody> get_rigidbody() const;
    brenic::Ref<GameObject> get_gameObject() const;
    brenic::Ref<Transform> get_transform() const;
    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
    Vector3 get_moveDirection() const { return m_MoveDirection; }
    float get_moveLength() const { return m_MoveLength; }
    bool get_push() const { return m_Push != 0; }
    void set_push(bool value) { m_Push = value ? 1 : 0; }

    brenic::Ref<CharacterController> m_Controller;
    brenic::Ref<Collider> m_Collider;
    Vector3 m_Point;
    Vector3 m_Normal;
    Vector3 m_MoveDirection;
    float m_MoveLength;
    int32_t m_Push;
};
} // namespace PlimoEngine
