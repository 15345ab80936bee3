/*
 * Walks the transforms under an Animator into path-hashed entries, allocates the value array an
 * Animator binds into, and maps transform curves to slots in that array. Slots are handed out per
 * kind in curve order, and ReadDefaultValues repeats that count to fill the array from live
 * transforms, or goes through the node slots to fill it from the avatar's pose.
 * FindLastChangedBinding compares the same two sources with a flat float array. The bound-object
 * records are registered by address, so a record must stay in place from Track to Untrack;
 * destroyed objects turn to null in it.
 */
#include "Runtime/Animation/Binding/AnimatorBindingSupport.h"

#include "Runtime/Animation/Avatar/AvatarRootSearch.h"
#include "Runtime/Animation/Binding/AnimationBindingCache.h"
#include "Runtime/Animation/Binding/TransformPoseWrites.h"
#include "Runtime/Animation/Kinevra/Clip/TransformAttribute.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"
#include "Runtime/Animation/Kinevra/Values/ValueArrayOps.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <cmath>

using namespace kinevra;

namespace
{
constexpr float kRadiansToDegrees = 57.295776f;
constexpr float kChangeTolerance = 1e-5f;

// The first match in the name array wins. The flag alone picks the source: with useSkeleton and no
// skeleton the answer is -1, and the avatar's names are not tried.
int32_t SkeletonIndexOf(uint32_t hash, const AvatarConstant* avatar, const Skeleton* skeleton,
                        bool useSkeleton)
{
    if (useSkeleton)
        return skeleton != nullptr ? FindSkeletonNodeById(*skeleton, hash) : -1;
    if (avatar == nullptr)
        return -1;
    for (uint32_t i = 0; i < avatar->m_SkeletonNameIDCount; ++i)
        if (avatar->m_SkeletonNameIDArray[i] == hash)
            return int32_t(i);
    return -1;
}

void ForgetObject(Object*& pointer, const Object* destroyed)
{
    if (pointer == destroyed)
        pointer = nullptr;
}

void OnAvatarObjectDestroyed(void* userData, Object* object, int32_t eventKind)
{
    if (eventKind != kObjectEventWillDestroy)
        return;
    AvatarBoundObjects& record = *static_cast<AvatarBoundObjects*>(userData);
    // Does not stop at a match, since one object may stand in several places but has only one
    // callback. Slots are nulled and not removed, so indices into the lists still fit.
    for (Transform*& transform : record.transforms)
        if (transform == object)
            transform = nullptr;
    for (AvatarBoundObjects::Entry& entry : record.objects)
        ForgetObject(entry.object, object);
}

void OnGenericObjectDestroyed(void* userData, Object* object, int32_t eventKind)
{
    if (eventKind != kObjectEventWillDestroy)
        return;
    GenericBoundObjects& record = *static_cast<GenericBoundObjects*>(userData);
    for (dynamic_array<BoundCurve>* list : {&record.floats, &record.references, &record.integers})
        for (BoundCurve& curve : *list)
            ForgetObject(curve.targetObject, object);
}

// Asking first keeps it to one callback per object and record. With two curves on one object, the
// first adds the callback and the second finds it and adds nothing.
void Track(Object* object, ObjectEventCallback callback, void* record)
{
    if (object != nullptr && !Object::HasEventCallback(object, callback, record))
        Object::AddEventCallback(object, callback, record);
}

// Mirrors Track: for an object listed twice, the first call removes the callback and the second
// finds none.
void Untrack(Object* object, ObjectEventCallback callback, void* record)
{
    if (object != nullptr && Object::HasEventCallback(object, callback, record))
        Object::RemoveEventCallback(object, callback, record);
}

// The current floats of a transform curve, in the order the defaults keep them.
uint32_t ReadTransformCurve(int32_t type, const Vector3f& position, const Quaternionf& rotation,
                            const Vector3f& scale, const Vector3f& euler, float out[4])
{
    switch (type)
    {
    case kTransformAttributePosition:
        out[0] = position.x, out[1] = position.y, out[2] = position.z;
        return 3;
    case kTransformAttributeRotation:
        out[0] = rotation.x, out[1] = rotation.y, out[2] = rotation.z, out[3] = rotation.w;
        return 4;
    case kTransformAttributeScale:
        out[0] = scale.x, out[1] = scale.y, out[2] = scale.z;
        return 3;
    case kTransformAttributeEuler:
        out[0] = euler.x, out[1] = euler.y, out[2] = euler.z;
        return 3;
    default:
        return 0;
    }
}
} // namespace

// An unknown type takes up one float of the defaults here, while ReadTransformCurve answers 0 for
// it, so that float is stepped over and not compared.
uint32_t TransformCurveFloatCount(int32_t bindingType)
{
    switch (bindingType)
    {
    case kTransformAttributeRotation:
        return 4;
    case kTransformAttributePosition:
    case kTransformAttributeScale:
    case kTransformAttributeEuler:
        return 3;
    default:
        return 1;
    }
}

void CollectTransformBindings(Transform& transform, uint32_t runningHash,
                              dynamic_array<TransformBindingEntry>& out, const AvatarConstant* avatar,
                              const Skeleton* skeleton, bool useSkeleton)
{
    // runningHash is the CRC state before its final inversion. The entry gets the inverted value,
    // but the children must extend the state as it is, or their hashes would not be the CRC of the
    // whole path.
    const uint32_t hash = ~runningHash;
    out.push_back(
        TransformBindingEntry{hash, &transform, SkeletonIndexOf(hash, avatar, skeleton, useSkeleton)});
    // The parent's entry is already in the list, so its index is lower than those of its
    // descendants. The recursion goes as deep as the hierarchy.
    for (int32_t c = 0; c < transform.GetChildrenCount(); ++c)
    {
        Transform& child = transform.GetChild(c);
        CollectTransformBindings(child, ExtendPathHash(runningHash, child.GetName()), out, avatar, skeleton,
                                 useSkeleton);
    }
}

AnimatorBindingMemory* CreateBindingMemory(Object* owner, const ValueArrayConstant& constant,
                                           uint32_t entryCount, const Skeleton* skeleton,
                                           memory::Allocator& allocator)
{
    // The memory is raw until the assignment below nulls its pointers; a failure further on then
    // hands DestroyBindingMemory nulls and not garbage.
    AnimatorBindingMemory* memory =
        static_cast<AnimatorBindingMemory*>(allocator.Allocate(sizeof(AnimatorBindingMemory), 8));
    if (memory == nullptr)
        return nullptr;
    *memory = AnimatorBindingMemory{nullptr, nullptr, nullptr, owner};
    if (skeleton != nullptr && skeleton->m_Count > 0)
    {
        memory->nodeSlots = static_cast<BoneValueBinding*>(
            allocator.Allocate(sizeof(BoneValueBinding) * skeleton->m_Count, alignof(BoneValueBinding)));
        if (memory->nodeSlots == nullptr)
        {
            DestroyBindingMemory(memory, allocator);
            return nullptr;
        }
        for (uint32_t i = 0; i < skeleton->m_Count; ++i)
            memory->nodeSlots[i] = BoneValueBinding{};
    }
    memory->constant = CloneValueArrayConstant(constant, entryCount, allocator);
    memory->values = memory->constant != nullptr ? CreateValueArray(*memory->constant, allocator) : nullptr;
    // One test covers both failures: when the clone fails, CreateValueArray is skipped and values
    // is null as well.
    if (memory->values == nullptr)
    {
        DestroyBindingMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

// Also takes the half-built memory of a failed CreateBindingMemory. The allocator must be the one
// that created it. The struct goes last because the other pointers are read from it; the owner is
// not freed.
void DestroyBindingMemory(AnimatorBindingMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    DestroyValueArray(memory->values, allocator);
    DestroyValueArrayConstant(memory->constant, allocator);
    if (memory->nodeSlots != nullptr)
        allocator.Deallocate(memory->nodeSlots);
    allocator.Deallocate(memory);
}

void AssignNodeSlots(const TransformCurveBinding* bindings, const Skeleton* skeleton, size_t count,
                     const int32_t* entryIndices, const TransformBindingEntry* entries, bool useIndices,
                     BoneValueBinding* nodeSlots)
{
    if (nodeSlots == nullptr)
        return;
    // Starting at -1, the pre-increment gives the first curve of a kind slot 0. Position, Euler,
    // rotation, scale, position get slots 0, 0, 1, 0, 1, since Euler and quaternion rotations
    // share one count.
    int32_t positions = -1, rotations = -1, scales = -1;
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t type = bindings[i].bindingType;
        int32_t slot;
        if (type == kTransformAttributePosition)
            slot = ++positions;
        else if (type == kTransformAttributeRotation || type == kTransformAttributeEuler)
            slot = ++rotations;
        else if (type == kTransformAttributeScale)
            slot = ++scales;
        else
            continue;
        // The slot is already counted here, so a curve without a node still uses one up.
        // ReadDefaultValues counts the same way; counting only matched curves would shift the
        // later ones of that kind.
        int32_t node = -1;
        if (useIndices)
        {
            if (entryIndices[i] == -1)
                continue;
            node = entries[entryIndices[i]].skeletonIndex;
        }
        else if (skeleton != nullptr)
            node = FindSkeletonNodeById(*skeleton, bindings[i].pathHash);
        if (node == -1)
            continue;
        // nodeSlots must have an element for this index, whichever source it came from. When two
        // curves of one kind reach one node, the later slot replaces the earlier; a rotation and
        // an Euler curve count as one kind.
        BoneValueBinding& triple = nodeSlots[node];
        if (type == kTransformAttributePosition)
            triple.position = uint32_t(slot);
        else if (type == kTransformAttributeScale)
            triple.scale = uint32_t(slot);
        else
            triple.quaternion = uint32_t(slot);
    }
}

void TrackBoundObjects(AvatarBoundObjects& record)
{
    for (Transform* transform : record.transforms)
        Track(transform, &OnAvatarObjectDestroyed, &record);
    for (const AvatarBoundObjects::Entry& entry : record.objects)
        Track(entry.object, &OnAvatarObjectDestroyed, &record);
}

// Works from the current lists, so run it before taking an object out of them; otherwise that
// object keeps a callback holding this record's address.
void UntrackBoundObjects(AvatarBoundObjects& record)
{
    for (Transform* transform : record.transforms)
        Untrack(transform, &OnAvatarObjectDestroyed, &record);
    for (const AvatarBoundObjects::Entry& entry : record.objects)
        Untrack(entry.object, &OnAvatarObjectDestroyed, &record);
}

void TrackBoundObjects(GenericBoundObjects& record)
{
    for (dynamic_array<BoundCurve>* list : {&record.floats, &record.references, &record.integers})
        for (const BoundCurve& curve : *list)
            Track(curve.targetObject, &OnGenericObjectDestroyed, &record);
}

void UntrackBoundObjects(GenericBoundObjects& record)
{
    for (dynamic_array<BoundCurve>* list : {&record.floats, &record.references, &record.integers})
        for (const BoundCurve& curve : *list)
            Untrack(curve.targetObject, &OnGenericObjectDestroyed, &record);
}

// Appends without clearing. Null transforms leave no gap, so indices can differ from the record's:
// with the second of three transforms gone, the third one's default is at index 1 of an empty
// array.
void CaptureTransformDefaults(const AvatarBoundObjects& record, dynamic_array<TransformDefault>& defaults)
{
    for (Transform* transform : record.transforms)
        if (transform != nullptr)
            defaults.push_back(
                TransformDefault{transform->GetLocalPosition(), transform->GetLocalRotation()});
}

void ReadDefaultValues(const AnimatorBindingView& bindings, ValueArray& target, bool readFromTransforms)
{
    if (readFromTransforms)
    {
        // These counts must match AssignNodeSlots, kind by kind and in the same curve order, or
        // values land in other curves' slots.
        uint32_t positions = 0, rotations = 0, scales = 0;
        for (size_t i = 0; i < bindings.transformCount; ++i)
        {
            const Transform* transform = bindings.transforms[i];
            switch (bindings.transformCurves[i].bindingType)
            {
            case kTransformAttributePosition:
                if (transform != nullptr && positions < target.m_PositionCount)
                {
                    const Vector3f p = transform->GetLocalPosition();
                    target.m_PositionValues[positions] = float3(p.x, p.y, p.z);
                }
                // Counted outside the check, so a curve whose transform is gone keeps its slot and
                // the next position curve still finds its own.
                ++positions;
                break;
            case kTransformAttributeScale:
                if (transform != nullptr && scales < target.m_ScaleCount)
                {
                    const Vector3f s = transform->GetLocalScale();
                    target.m_ScaleValues[scales] = float3(s.x, s.y, s.z);
                }
                ++scales;
                break;
            case kTransformAttributeRotation:
            case kTransformAttributeEuler:
                if (transform != nullptr && rotations < target.m_QuaternionCount)
                {
                    // Euler curves store the quaternion as well, in the slots they share with
                    // rotation curves; no angles are computed here.
                    const Quaternionf q = transform->GetLocalRotation();
                    target.m_QuaternionValues[rotations] = float4(q.x, q.y, q.z, q.w);
                }
                ++rotations;
                break;
            default:
                break;
            }
        }
    }
    else if (bindings.avatar != nullptr && !bindings.avatar->m_AvatarSkeleton.IsNull() &&
             !bindings.avatar->m_AvatarSkeletonPose.IsNull() && bindings.nodeSlots != nullptr)
    {
        // The node slots tell where a node's pose values go. Without skeleton, pose or slots this
        // step is skipped and the transform values stay as they were.
        ValuesFromSkeletonPose(*bindings.avatar->m_AvatarSkeleton, *bindings.avatar->m_AvatarSkeletonPose,
                               bindings.nodeSlots, target);
    }
    // Generic curves are read from their live targets in both modes. A bound type of 0 means
    // unbound and leaves the value as it was.
    for (size_t i = 0; i < bindings.floatCount && i < target.m_FloatCount; ++i)
        if (bindings.floatCurves[i].boundType != 0)
            target.m_FloatValues[i] = GetBoundFloatValue(bindings.floatCurves[i]);
    for (size_t i = 0; i < bindings.referenceCount && i < target.m_IntCount; ++i)
        if (bindings.referenceCurves[i].boundType != 0)
            target.m_IntValues[i] = GetBoundObjectReference(bindings.referenceCurves[i]);
}

size_t FindLastChangedBinding(const AnimatorBindingView& bindings, const float* defaults, size_t start,
                              bool readFromTransforms)
{
    // Tracks the position in defaults, which also holds the floats of the curves before start.
    // With start 2 after a position and a rotation curve it begins at 3 + 4 = 7.
    size_t at = 0;
    for (size_t i = 0; i < start && i < bindings.transformCount; ++i)
        at += TransformCurveFloatCount(bindings.transformCurves[i].bindingType);
    const Skeleton* skeleton = bindings.avatar != nullptr ? bindings.avatar->m_AvatarSkeleton.Get() : nullptr;
    const SkeletonPose* pose =
        bindings.avatar != nullptr ? bindings.avatar->m_AvatarSkeletonPose.Get() : nullptr;
    size_t last = start;
    for (size_t i = start; i < bindings.transformCount; ++i)
    {
        const TransformCurveBinding& curve = bindings.transformCurves[i];
        const uint32_t width = TransformCurveFloatCount(curve.bindingType);
        float current[4];
        uint32_t read = 0;
        if (readFromTransforms)
        {
            if (const Transform* transform = bindings.transforms[i])
            {
                const Quaternionf q = transform->GetLocalRotation();
                const Vector3f euler = curve.bindingType == kTransformAttributeEuler
                                           ? QuaternionToEuler(q, kOrderZXY) * kRadiansToDegrees
                                           : Vector3f(0, 0, 0);
                read = ReadTransformCurve(curve.bindingType, transform->GetLocalPosition(), q,
                                          transform->GetLocalScale(), euler, current);
            }
        }
        else if (skeleton != nullptr && pose != nullptr)
        {
            const int32_t node = FindSkeletonNodeById(*skeleton, curve.pathHash);
            if (node != -1 && uint32_t(node) < pose->m_Count)
            {
                const xform& x = pose->m_X[node];
                const Quaternionf q(x.q.x, x.q.y, x.q.z, x.q.w);
                read = ReadTransformCurve(curve.bindingType, Vector3f(x.t.x, x.t.y, x.t.z), q,
                                          Vector3f(x.s.x, x.s.y, x.s.z), QuaternionToEulerXYZ(q), current);
            }
        }
        // Nothing was read when the transform or node is missing or the type is unknown; such a
        // curve counts as unchanged.
        for (uint32_t k = 0; k < read; ++k)
            if (std::fabs(current[k] - defaults[at + k]) > kChangeTolerance)
            {
                // The break ends the float loop only. Later curves are still compared, so with
                // curves 0 and 2 changed and 1 unchanged the answer is 3.
                last = i + 1;
                break;
            }
        // Moves by the full width even if nothing was read, which keeps the offset in step with
        // the curve index.
        at += width;
    }
    return last;
}
