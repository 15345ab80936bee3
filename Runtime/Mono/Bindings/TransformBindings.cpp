/*
 * Lets scripts read and write a transform's position, rotation, scale and parent, convert points
 * and vectors, and walk its children. The plain accessors are a lookup followed by one call on the
 * native Transform, with values carried through pointers supplied by the caller. LookAt combines
 * several steps: it takes the direction to the target, turns it into a rotation and sets that only
 * if one could be made. Parents and children go back to scripts as managed wrappers.
 */
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Bindings/LookRotation.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

// PlimoEngine.Transform. Every call resolves its transform first; a null or destroyed one raises.

namespace
{
// The reference serves the current call only; nothing here keeps it, because the object may be
// destroyed between two script calls.
Transform& TransformOf(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<Transform>(self);
}
} // namespace

namespace PlimoBindings
{

// Vectors and quaternions travel through pointers: a getter writes into the caller's storage, a
// setter reads from it, and neither returns anything.
void Transform_INTERNAL_get_position(ScriptingObjectPtr self, Vector3f* value)
{
    *value = TransformOf(self).GetPosition();
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_get_position, Transform_INTERNAL_get_position)

void Transform_INTERNAL_set_position(ScriptingObjectPtr self, Vector3f* value)
{
    TransformOf(self).SetPosition(*value);
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_set_position, Transform_INTERNAL_set_position)

void Transform_INTERNAL_get_localPosition(ScriptingObjectPtr self, Vector3f* value)
{
    *value = TransformOf(self).GetLocalPosition();
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_get_localPosition, Transform_INTERNAL_get_localPosition)

void Transform_INTERNAL_set_localPosition(ScriptingObjectPtr self, Vector3f* value)
{
    TransformOf(self).SetLocalPosition(*value);
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_set_localPosition, Transform_INTERNAL_set_localPosition)

void Transform_INTERNAL_get_rotation(ScriptingObjectPtr self, Quaternionf* value)
{
    *value = TransformOf(self).GetRotation();
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_get_rotation, Transform_INTERNAL_get_rotation)

void Transform_INTERNAL_set_rotation(ScriptingObjectPtr self, Quaternionf* value)
{
    TransformOf(self).SetRotation(*value);
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_set_rotation, Transform_INTERNAL_set_rotation)

void Transform_INTERNAL_get_localRotation(ScriptingObjectPtr self, Quaternionf* value)
{
    *value = TransformOf(self).GetLocalRotation();
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_get_localRotation, Transform_INTERNAL_get_localRotation)

void Transform_INTERNAL_set_localRotation(ScriptingObjectPtr self, Quaternionf* value)
{
    TransformOf(self).SetLocalRotation(*value);
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_set_localRotation, Transform_INTERNAL_set_localRotation)

void Transform_INTERNAL_get_localScale(ScriptingObjectPtr self, Vector3f* value)
{
    *value = TransformOf(self).GetLocalScale();
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_get_localScale, Transform_INTERNAL_get_localScale)

void Transform_INTERNAL_set_localScale(ScriptingObjectPtr self, Vector3f* value)
{
    // These bindings write scale only in its local form; the lossy world scale below has a getter
    // and no setter.
    TransformOf(self).SetLocalScale(*value);
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_set_localScale, Transform_INTERNAL_set_localScale)

void Transform_INTERNAL_get_lossyScale(ScriptingObjectPtr self, Vector3f* value)
{
    *value = TransformOf(self).GetWorldScaleLossy();
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_get_lossyScale, Transform_INTERNAL_get_lossyScale)

void Transform_INTERNAL_CALL_TransformPoint(ScriptingObjectPtr self, Vector3f* point, Vector3f* result)
{
    *result = TransformOf(self).TransformPoint(*point);
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_CALL_TransformPoint, Transform_INTERNAL_CALL_TransformPoint)

void Transform_INTERNAL_CALL_InverseTransformPoint(ScriptingObjectPtr self, Vector3f* point, Vector3f* result)
{
    *result = TransformOf(self).InverseTransformPoint(*point);
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_CALL_InverseTransformPoint,
                       Transform_INTERNAL_CALL_InverseTransformPoint)

void Transform_INTERNAL_CALL_TransformVector(ScriptingObjectPtr self, Vector3f* vector, Vector3f* result)
{
    *result = TransformOf(self).TransformVector(*vector);
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_CALL_TransformVector, Transform_INTERNAL_CALL_TransformVector)

void Transform_INTERNAL_CALL_LookAt(ScriptingObjectPtr self, Vector3f* target, Vector3f* up)
{
    Transform& transform = TransformOf(self);
    // Points from the transform to the target and is not normalised here: position (1, 0, 0) and
    // target (3, 0, 0) give (2, 0, 0). Equal points give the zero vector.
    const Vector3f direction = *target - transform.GetPosition();
    // Used only when LookRotationOrFromZ returns true; on false it is not read and the transform
    // is not written.
    Quaternionf rotation;
    // Looking at the transform's own position leaves it as it is, without a word.
    if (LookRotationOrFromZ(direction, *up, rotation))
        transform.SetRotation(rotation);
}
PLIMO_REGISTER_BINDING(Transform, INTERNAL_CALL_LookAt, Transform_INTERNAL_CALL_LookAt)

ScriptingObjectPtr Transform_get_parentInternal(ScriptingObjectPtr self)
{
    return Scripting::GetOrCreateScriptingWrapper(TransformOf(self).GetParent());
}
PLIMO_REGISTER_BINDING(Transform, get_parentInternal, Transform_get_parentInternal)

void Transform_set_parentInternal(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    // Self has to resolve or the call raises. The parent's native pointer is taken as it is, so a
    // null parent reaches SetParent instead of raising.
    Transform& transform = TransformOf(self);
    // Refusals (a parent below the transform, a parent being destroyed) are the hierarchy's to report.
    transform.SetParent(static_cast<Transform*>(Scripting::GetCachedNativePointer(parent)), true);
}
PLIMO_REGISTER_BINDING(Transform, set_parentInternal, Transform_set_parentInternal)

int32_t Transform_get_childCount(ScriptingObjectPtr self)
{
    // The same count bounds GetChild, so indices from 0 to this value minus 1 are accepted while
    // the hierarchy stays unchanged.
    return TransformOf(self).GetChildrenCount();
}
PLIMO_REGISTER_BINDING(Transform, get_childCount, Transform_get_childCount)

ScriptingObjectPtr Transform_GetChild(ScriptingObjectPtr self, int32_t index)
{
    Transform& transform = TransformOf(self);
    // Tested up front because GetChild hands back a reference and so has no null to answer with.
    // With three children, 0 to 2 pass; -1 and 3 raise.
    if (index < 0 || index >= transform.GetChildrenCount())
        Scripting::RaisePlimoException("Transform child out of bounds");
    return Scripting::GetOrCreateScriptingWrapper(&transform.GetChild(index));
}
PLIMO_REGISTER_BINDING(Transform, GetChild, Transform_GetChild)
} // namespace PlimoBindings
