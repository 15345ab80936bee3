#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Bindings/LookRotation.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

// PlimoEngine.Transform. Every call resolves its transform first; a null or destroyed one raises.

namespace
{
Transform& TransformOf(PlimoEngine::Transform* self)
{
    return Scripting::RequireInstance<Transform>(self);
}
} // namespace PlimoBindings

namespace PlimoBindings
{

void Transform_INTERNAL_get_position(PlimoEngine::Transform* self, PlimoEngine::Vector3* value)
{
    Scripting::InPlace<Vector3f>(value) = TransformOf(self).GetPosition();
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_get_position, Transform_INTERNAL_get_position)

void Transform_INTERNAL_set_position(PlimoEngine::Transform* self, PlimoEngine::Vector3* value)
{
    TransformOf(self).SetPosition(Scripting::InPlace<Vector3f>(value));
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_set_position, Transform_INTERNAL_set_position)

void Transform_INTERNAL_get_localPosition(PlimoEngine::Transform* self, PlimoEngine::Vector3* value)
{
    Scripting::InPlace<Vector3f>(value) = TransformOf(self).GetLocalPosition();
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_get_localPosition, Transform_INTERNAL_get_localPosition)

void Transform_INTERNAL_set_localPosition(PlimoEngine::Transform* self, PlimoEngine::Vector3* value)
{
    TransformOf(self).SetLocalPosition(Scripting::InPlace<Vector3f>(value));
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_set_localPosition, Transform_INTERNAL_set_localPosition)

void Transform_INTERNAL_get_rotation(PlimoEngine::Transform* self, PlimoEngine::Quaternion* value)
{
    Scripting::InPlace<Quaternionf>(value) = TransformOf(self).GetRotation();
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_get_rotation, Transform_INTERNAL_get_rotation)

void Transform_INTERNAL_set_rotation(PlimoEngine::Transform* self, PlimoEngine::Quaternion* value)
{
    TransformOf(self).SetRotation(Scripting::InPlace<Quaternionf>(value));
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_set_rotation, Transform_INTERNAL_set_rotation)

void Transform_INTERNAL_get_localRotation(PlimoEngine::Transform* self, PlimoEngine::Quaternion* value)
{
    Scripting::InPlace<Quaternionf>(value) = TransformOf(self).GetLocalRotation();
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_get_localRotation, Transform_INTERNAL_get_localRotation)

void Transform_INTERNAL_set_localRotation(PlimoEngine::Transform* self, PlimoEngine::Quaternion* value)
{
    TransformOf(self).SetLocalRotation(Scripting::InPlace<Quaternionf>(value));
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_set_localRotation, Transform_INTERNAL_set_localRotation)

void Transform_INTERNAL_get_localScale(PlimoEngine::Transform* self, PlimoEngine::Vector3* value)
{
    Scripting::InPlace<Vector3f>(value) = TransformOf(self).GetLocalScale();
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_get_localScale, Transform_INTERNAL_get_localScale)

void Transform_INTERNAL_set_localScale(PlimoEngine::Transform* self, PlimoEngine::Vector3* value)
{
    TransformOf(self).SetLocalScale(Scripting::InPlace<Vector3f>(value));
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_set_localScale, Transform_INTERNAL_set_localScale)

void Transform_INTERNAL_get_lossyScale(PlimoEngine::Transform* self, PlimoEngine::Vector3* value)
{
    Scripting::InPlace<Vector3f>(value) = TransformOf(self).GetWorldScaleLossy();
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_get_lossyScale, Transform_INTERNAL_get_lossyScale)

void Transform_INTERNAL_CALL_TransformPoint(PlimoEngine::Transform* self, PlimoEngine::Vector3* point, PlimoEngine::Vector3* result)
{
    Scripting::InPlace<Vector3f>(result) = TransformOf(self).TransformPoint(Scripting::InPlace<Vector3f>(point));
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_CALL_TransformPoint, Transform_INTERNAL_CALL_TransformPoint)

void Transform_INTERNAL_CALL_InverseTransformPoint(PlimoEngine::Transform* self, PlimoEngine::Vector3* point,
                                                   PlimoEngine::Vector3* result)
{
    Scripting::InPlace<Vector3f>(result) = TransformOf(self).InverseTransformPoint(Scripting::InPlace<Vector3f>(point));
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_CALL_InverseTransformPoint,
                       Transform_INTERNAL_CALL_InverseTransformPoint)

void Transform_INTERNAL_CALL_TransformVector(PlimoEngine::Transform* self, PlimoEngine::Vector3* vector, PlimoEngine::Vector3* result)
{
    Scripting::InPlace<Vector3f>(result) = TransformOf(self).TransformVector(Scripting::InPlace<Vector3f>(vector));
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_CALL_TransformVector, Transform_INTERNAL_CALL_TransformVector)

void Transform_INTERNAL_CALL_LookAt(PlimoEngine::Transform* self, PlimoEngine::Vector3* target, PlimoEngine::Vector3* up)
{
    Transform& transform = TransformOf(self);
    const Vector3f direction = Scripting::InPlace<Vector3f>(target) - transform.GetPosition();
    Quaternionf rotation;
    // Looking at the transform's own position leaves it as it is, without a word.
    if (LookRotationOrFromZ(direction, Scripting::InPlace<Vector3f>(up), rotation))
        transform.SetRotation(rotation);
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_CALL_LookAt, Transform_INTERNAL_CALL_LookAt)

PlimoEngine::Transform* Transform_get_parentInternal(PlimoEngine::Transform* self)
{
    return Scripting::WrapperOf<PlimoEngine::Transform>(TransformOf(self).GetParent());
}
PLIMO_REGISTER_BINDING(Transform, get_parentInternal, Transform_get_parentInternal)

void Transform_set_parentInternal(PlimoEngine::Transform* self, PlimoEngine::Transform* parent)
{
    Transform& transform = TransformOf(self);
    // Refusals (a parent below the transform, a parent being destroyed) are the hierarchy's to report.
    transform.SetParent(static_cast<Transform*>(Scripting::GetCachedNativePointer(Scripting::AsWrapper(parent))), true);
}
PLIMO_REGISTER_BINDING(Transform, set_parentInternal, Transform_set_parentInternal)

int32_t Transform_get_childCount(PlimoEngine::Transform* self)
{
    return TransformOf(self).GetChildrenCount();
}
PLIMO_REGISTER_BINDING(Transform, get_childCount, Transform_get_childCount)

PlimoEngine::Transform* Transform_GetChild(PlimoEngine::Transform* self, int32_t index)
{
    Transform& transform = TransformOf(self);
    if (index < 0 || index >= transform.GetChildrenCount())
        Scripting::RaisePlimoException("Transform child out of bounds");
    return Scripting::WrapperOf<PlimoEngine::Transform>(&transform.GetChild(index));
}
PLIMO_REGISTER_BINDING(Transform, GetChild, Transform_GetChild)
} // namespace PlimoBindings
