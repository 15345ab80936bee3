/*
 * Carries transform calls from managed code to the engine and derives directions and rotations
 * from what comes back. Placement is not cached here: each property call goes through an internal
 * call found by its full signature string, with vectors and quaternions passed by address. The
 * axis properties and Rotate are built on the rotation properties, so they reach the engine only
 * through them. Children are walked by an enumerator that asks its transform for the count and the
 * child at each step.
 */
#include "Managed/PlimoEngine/Core/Transform.h"

#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/EngineNotifications.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

using brenic::Ref;
using PlimoEngine::Quaternion;
using PlimoEngine::RectTransform;
using PlimoEngine::Space;
using PlimoEngine::Transform;
using PlimoEngine::Vector3;

namespace
{
// The bindings take the engine's records, laid out as the managed values.
Vector3f* Engine(Vector3* value)
{
    // No conversion happens: the same memory is read under another type. The fields of both
    // records must keep the same order and size, and the pointer is good only while the caller's
    // local lives.
    return reinterpret_cast<Vector3f*>(value);
}
Quaternionf* Engine(Quaternion* value)
{
    return reinterpret_cast<Quaternionf*>(value);
}
// Maps a managed value type to its engine record so that the property macro can spell the
// binding's signature from the type alone. The general template has no body, so a property of an
// unmapped type does not compile.
template <typename T>
struct EngineRecord;
template <>
struct EngineRecord<Vector3>
{
    typedef Vector3f Record;
};
template <>
struct EngineRecord<Quaternion>
{
    typedef Quaternionf Record;
};
} // namespace

// Value properties: the getter passes a zeroed local, the setter a copy of the value.
#define PLIMO_TRANSFORM_VALUE_PROPERTY(Type, Name)                                                           \
    Type Transform::get_##Name()                                                                             \
    {                                                                                                        \
        Type value = {};                                                                                     \
        PLIMO_ICALL("PlimoEngine.Transform::INTERNAL_get_" #Name "(PlimoEngine." #Type "&)",                 \
                    void (*)(System::Object*, EngineRecord<Type>::Record*))                                  \
        (this, Engine(&value));                                                                              \
        return value;                                                                                        \
    }                                                                                                        \
    void Transform::set_##Name(Type value)                                                                   \
    {                                                                                                        \
        PLIMO_ICALL("PlimoEngine.Transform::INTERNAL_set_" #Name "(PlimoEngine." #Type "&)",                 \
                    void (*)(System::Object*, EngineRecord<Type>::Record*))                                  \
        (this, Engine(&value));                                                                              \
    }
// Each line makes a getter and a setter. For position, the getter looks up
// "PlimoEngine.Transform::INTERNAL_get_position(PlimoEngine.Vector3&)", so both macro arguments
// become part of the looked-up name and must be spelled as the binding is.
PLIMO_TRANSFORM_VALUE_PROPERTY(Vector3, position)
PLIMO_TRANSFORM_VALUE_PROPERTY(Vector3, localPosition)
PLIMO_TRANSFORM_VALUE_PROPERTY(Quaternion, rotation)
PLIMO_TRANSFORM_VALUE_PROPERTY(Quaternion, localRotation)
PLIMO_TRANSFORM_VALUE_PROPERTY(Vector3, localScale)
#undef PLIMO_TRANSFORM_VALUE_PROPERTY

Vector3 Transform::get_lossyScale()
{
    // Written by hand because the property macro would also define a setter, and the class
    // declares none for this read-only scale.
    Vector3 value = {};
    PLIMO_ICALL("PlimoEngine.Transform::INTERNAL_get_lossyScale(PlimoEngine.Vector3&)",
                void (*)(System::Object*, Vector3f*))
    (this, Engine(&value));
    return value;
}

Vector3 Transform::get_right()
{
    // The world axis turned by the world rotation, so the result follows the parents' rotation as
    // well as the local one.
    return Quaternion::op_Multiply(get_rotation(), Vector3::get_right());
}

void Transform::set_right(Vector3 value)
{
    // The current rotation is not read: the new one is the turn from the world axis to the given
    // direction, and any earlier twist about that axis is lost.
    set_rotation(Quaternion::FromToRotation(Vector3::get_right(), value));
}

Vector3 Transform::get_up()
{
    return Quaternion::op_Multiply(get_rotation(), Vector3::get_up());
}

void Transform::set_up(Vector3 value)
{
    set_rotation(Quaternion::FromToRotation(Vector3::get_up(), value));
}

Vector3 Transform::get_forward()
{
    return Quaternion::op_Multiply(get_rotation(), Vector3::get_forward());
}

void Transform::set_forward(Vector3 value)
{
    // Only the direction is passed, so the up reference is the one LookRotation supplies by
    // itself. The right and up setters use FromToRotation instead, which takes no up reference.
    set_rotation(Quaternion::LookRotation(value));
}

Ref<Transform> Transform::get_parent()
{
    return get_parentInternal();
}

void Transform::set_parent(Ref<Transform> value)
{
    // Exactly the rectangle class: a class derived from it is not warned.
    if (GetClass() == brenic::ClassOf<RectTransform>())
        PlimoEngine::Debug::LogWarning(
            brenic::Strings::FromUtf8("Parent of RectTransform is being set with parent property. Consider "
                                      "using the SetParent method instead, with the worldPositionStays "
                                      "argument set to false. This will retain local orientation and scale "
                                      "rather than world orientation and scale, which can prevent common UI "
                                      "scaling issues."),
            Ref<PlimoEngine::Object>(this));
    set_parentInternal(value);
}

Ref<Transform> Transform::get_parentInternal()
{
    // The binding deals in plain objects, so the result is wrapped again as a transform here. The
    // function type is written out by hand and must agree with the binding, since the compiler
    // cannot compare the two.
    return Ref<Transform>::FromObject(PLIMO_ICALL("PlimoEngine.Transform::get_parentInternal()",
                                                  System::Object * (*)(System::Object*))(this));
}

// The bare engine call. Code that calls this instead of set_parent gets the same reparenting
// without the rectangle warning.
void Transform::set_parentInternal(Ref<Transform> value)
{
    PLIMO_ICALL("PlimoEngine.Transform::set_parentInternal(PlimoEngine.Transform)",
                void (*)(System::Object*, System::Object*))
    (this, value.Get());
}

int32_t Transform::get_childCount()
{
    return PLIMO_ICALL("PlimoEngine.Transform::get_childCount()", int32_t(*)(System::Object*))(this);
}

// The index is passed on as it is; no range check is made on this side.
Ref<Transform> Transform::GetChild(int32_t index)
{
    return Ref<Transform>::FromObject(
        PLIMO_ICALL("PlimoEngine.Transform::GetChild(System.Int32)",
                    System::Object * (*)(System::Object*, int32_t))(this, index));
}

Ref<System::Collections::IEnumerator> Transform::GetEnumerator()
{
    Ref<Enumerator> enumerator = brenic::New<Enumerator>();
    // Creation and construction are separate steps. This call must come before the first MoveNext,
    // because it supplies the transform to walk and the starting index.
    enumerator->CtorOuter(Ref<Transform>(this));
    return enumerator;
}

// Point and vector conversions: the argument copied to a local, the answer through a zeroed local.
#define PLIMO_TRANSFORM_CONVERSION(Name)                                                                     \
    Vector3 Transform::Name(Vector3 input)                                                                   \
    {                                                                                                        \
        Vector3 result = {};                                                                                 \
        PLIMO_ICALL("PlimoEngine.Transform::INTERNAL_CALL_" #Name                                            \
                    "(PlimoEngine.Transform,PlimoEngine.Vector3&,PlimoEngine.Vector3&)",                     \
                    void (*)(System::Object*, Vector3f*, Vector3f*))                                         \
        (this, Engine(&input), Engine(&result));                                                             \
        return result;                                                                                       \
    }
// Each line makes one conversion, for example through INTERNAL_CALL_TransformPoint. The engine
// reads the first address and writes the second, so input and result are separate locals and the
// caller's vector is untouched.
PLIMO_TRANSFORM_CONVERSION(TransformPoint)
PLIMO_TRANSFORM_CONVERSION(InverseTransformPoint)
PLIMO_TRANSFORM_CONVERSION(TransformVector)
#undef PLIMO_TRANSFORM_CONVERSION

void Transform::LookAt(Vector3 worldPosition)
{
    // A named local is needed because the binding takes the up direction by address. It is the
    // fixed world up, not this transform's own up axis.
    Vector3 worldUp = Vector3::get_up();
    PLIMO_ICALL("PlimoEngine.Transform::INTERNAL_CALL_LookAt(PlimoEngine.Transform,PlimoEngine.Vector3&,"
                "PlimoEngine.Vector3&)",
                void (*)(System::Object*, Vector3f*, Vector3f*))
    (this, Engine(&worldPosition), Engine(&worldUp));
}

void Transform::Rotate(Vector3 eulerAngles, Space relativeTo)
{
    const Quaternion rotation = Quaternion::Euler(eulerAngles.x, eulerAngles.y, eulerAngles.z);
    if (relativeTo == Space::Self)
    {
        // Multiplying on the right applies the turn in the transform's own axes, before the
        // existing local rotation.
        set_localRotation(Quaternion::op_Multiply(get_localRotation(), rotation));
        return;
    }
    // The world rotation is read once for each of its three uses.
    const Quaternion inverse = Quaternion::Inverse(get_rotation());
    // With R as the world rotation and E as the requested turn, this is inverse(R) * E * R: the
    // world turn expressed in the transform's own frame.
    const Quaternion turned =
        Quaternion::op_Multiply(Quaternion::op_Multiply(inverse, rotation), get_rotation());
    // R * (inverse(R) * E * R) reduces to E * R, so the turn is applied after the existing
    // rotation, about the world axes. Swapping the operands of any product here would turn about
    // other axes.
    set_rotation(Quaternion::op_Multiply(get_rotation(), turned));
}

void Transform::Enumerator::CtorOuter(Ref<Transform> outer_)
{
    outer = outer_;
    // One before the first child, because MoveNext advances before it tests. Reset returns to the
    // same state.
    currentIndex = -1;
}

bool Transform::Enumerator::MoveNext()
{
    // With two children the index goes 0, 1, 2 and the third call returns false; with none, the
    // first call does. Because the count is live while the index only grows, detaching the current
    // child shortens the walk: after the first of two is detached, the next step tests 1 < 1 and
    // ends.
    const int32_t childCount = outer->get_childCount();
    return ++currentIndex < childCount;
}

Ref<System::Object> Transform::Enumerator::get_Current()
{
    // Valid only after MoveNext has returned true; before that the index is still -1. The child is
    // fetched again on every read, not remembered from the step.
    return outer->GetChild(currentIndex);
}

PLIMO_DESCRIBE_ENUM(Space, kPlimoEngineImage, "PlimoEngine", "Space")
{
}

PLIMO_DESCRIBE(Transform, kPlimoEngineImage, "PlimoEngine", "Transform")
{
    d.Method("get_position", &Transform::get_position);
    d.Method("set_position", &Transform::set_position);
    d.Method("get_parent", &Transform::get_parent);
    d.Method("set_parent", &Transform::set_parent);
    d.Method("get_childCount", &Transform::get_childCount);
    d.Method("GetChild", &Transform::GetChild);
    d.Method("GetEnumerator", &Transform::GetEnumerator);
    d.Method("LookAt", &Transform::LookAt);
}

PLIMO_DESCRIBE(Transform::Enumerator, kPlimoEngineImage, "PlimoEngine", "Enumerator")
{
    // The class is registered under the bare name "Enumerator", so this link is what ties it to
    // Transform.
    d.NestedIn<Transform>();
    // GetEnumerator hands the object out as this interface, so the class record has to list it
    // too.
    d.Implements<System::Collections::IEnumerator>();
    d.Field("outer", &Transform::Enumerator::outer);
    d.Field("currentIndex", &Transform::Enumerator::currentIndex);
    d.Method("MoveNext", &Transform::Enumerator::MoveNext);
    d.Method("get_Current", &Transform::Enumerator::get_Current);
    d.Method("Reset", &Transform::Enumerator::Reset);
}

PLIMO_DESCRIBE(RectTransform, kPlimoEngineImage, "PlimoEngine", "RectTransform")
{
    d.Method("SendReapplyDrivenProperties", &RectTransform::SendReapplyDrivenProperties);
    // The handler that SendReapplyDrivenProperties calls. Being static, it is one slot shared by
    // all rectangle transforms.
    d.StaticField("reapplyDrivenProperties", &RectTransform::reapplyDrivenProperties, brenic::kFieldPublic);
}
