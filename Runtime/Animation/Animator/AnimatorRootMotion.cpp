/*
 * Turns the blended animation values into motion: an evaluation phase fills the avatar output's
 * buffers, and a write phase moves transforms from them. ComputeWorldPose puts the animator's
 * world pose in m_AvatarX. EvaluateRootMotion starts from it, derives the step's deltas and
 * velocities and passes the pose on to IntegrateRootMotion. RootMotionStep then offers the motion
 * to scripts and behaviours before it falls back to the built-in handling. EvaluatePose and
 * WritePose do the same for the other bindings, and the two passes share one set of buffers, kept
 * apart by complementary masks.
 */
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorJob.h"
#include "Runtime/Animation/Animator/AnimatorScopes.h"
#include "Runtime/Animation/Animator/RootMotionData.h"

#include "Runtime/Animation/Binding/TransformPoseWrites.h"
#include "Runtime/Animation/Binding/AnimatorBindingSupport.h"
#include "Runtime/Animation/Clips/ClipSetBindings.h"
#include "Runtime/Animation/Kinevra/Avatar/AvatarRootMotion.h"
#include "Runtime/Animation/Kinevra/Clip/TransformAttribute.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonPoseValues.h"
#include "Runtime/Animation/Kinevra/Values/ValueArrayOps.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"

#include <cmath>

using namespace kinevra;

namespace
{
Vector3f RootVector(const float3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// Degenerate rotations never reach a transform.
Quaternionf RootRotationOrIdentity(float x, float y, float z, float w)
{
    const float lengthSquared = x * x + y * y + z * z + w * w;
    // Written as a negated greater-than so that a NaN length also ends in identity; a plain
    // less-than test would let it through. Other input is normalised: (0, 0, 0, 2) has squared
    // length 4, so k is 0.5 and the result is (0, 0, 0, 1).
    if (!(lengthSquared > 1e-30f))
        return Quaternionf(0, 0, 0, 1);
    const float k = 1.0f / std::sqrt(lengthSquared);
    return Quaternionf(x * k, y * k, z * k, w * k);
}

// Indexed as row, then column, and applied to column vectors, so column j is where local axis j
// ends up.
struct RootMatrix3
{
    float m[3][3];
};

// Scales the columns of the rotation matrix, which means scale acts first and rotation second. The
// rotation formula holds for unit quaternions only; nothing is normalised here.
RootMatrix3 RootRotationTimesScale(const float4& q, const float3& s)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                           {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                           {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    const float scale[3] = {s.x, s.y, s.z};
    RootMatrix3 out;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.m[i][j] = r[i][j] * scale[j];
    return out;
}

// Applies b first and a second. The product goes into a fresh matrix, so a caller may assign it
// over one of its own operands, as ComputeWorldPose does.
RootMatrix3 RootMatrixProduct(const RootMatrix3& a, const RootMatrix3& b)
{
    RootMatrix3 out;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return out;
}

// Zero counts as positive, so a flattened axis cannot wipe out quaternion components in the
// mirroring below.
float ScaleSign(float v)
{
    return v < 0 ? -1.0f : 1.0f;
}

// The pass buffers of the avatar output, seen as one evaluation's output.
AnimationPassOutput AvatarPassView(const AvatarOutput& output, bool singleHumanPose)
{
    // The view holds the output's own pointers, so whatever an evaluation writes through it lands
    // in the avatar output. State kept in the view itself, such as humanWritten, is lost unless
    // the caller copies it back.
    AnimationPassOutput view;
    view.values = output.values;
    view.writtenMask = output.writtenMask;
    view.motion = output.motion;
    view.humanPose = output.humanPose;
    view.humanPoseBase = singleHumanPose ? nullptr : output.humanPoseBase;
    return view;
}

// The request is a copy of the input's settings. A target index changed during evaluation reaches
// the input only if the caller writes it back, which EvaluateRootMotion does and EvaluatePose does
// not.
AnimationRootMotionRequest AvatarRootMotionRequest(const AvatarInput& input)
{
    AnimationRootMotionRequest request;
    request.deltaTime = input.deltaTime;
    request.targetIndex = input.targetIndex;
    request.flags[0] = input.keepDeltas ? kRootMotionBlendLinearVelocity : 0;
    return request;
}
} // namespace

void Animator::ComputeWorldPose()
{
    Transform* self = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr;
    // Without a hierarchy there are no parents to walk, and m_AvatarX keeps its former value.
    if (self == nullptr || self->GetHierarchy() == nullptr)
        return;
    ComputeWorldPose(*self->GetHierarchy(), self->GetNodeIndex());
}

// A human avatar counts here, and so does a non-empty avatar skeleton:
// WriteSkeletonPoseWithoutHierarchy copies m_AvatarX into node 0 for the non-human kind.
bool Animator::PoseStepReadsWorldPose() const
{
    if (m_BindingContext.isHuman)
        return true;
    const AvatarConstant* constant = m_AvatarRuntime.avatarConstant;
    return constant != nullptr && !constant->m_AvatarSkeleton.IsNull() && constant->m_AvatarSkeleton->m_Count != 0;
}

// The job holds the animator's own hierarchy and node: no look-up of the transform.
void Animator::ComputeWorldPose(const TransformHierarchy& h, uint32_t ownNode)
{
    AvatarMemory* memory = m_AvatarRuntime.memory;
    if (memory == nullptr)
        return;
    // Signed, because the walk up the parents ends at a negative index.
    const int32_t node = static_cast<int32_t>(ownNode);
    const TransformTRS& own = h.localTRS[node];
    // Position, rotation and the full rotation-scale matrix are accumulated side by side. The
    // matrix is needed because scales under rotated parents do not simply multiply per axis.
    float3 p(own.t.x, own.t.y, own.t.z);
    float4 q(own.q.x, own.q.y, own.q.z, own.q.w);
    RootMatrix3 m = RootRotationTimesScale(q, float3(own.s.x, own.s.y, own.s.z));
    for (int32_t a = h.parentIndices[node]; a >= 0; a = h.parentIndices[a])
    {
        const TransformTRS& up = h.localTRS[a];
        const float4 uq(up.q.x, up.q.y, up.q.z, up.q.w);
        const float3 us(up.s.x, up.s.y, up.s.z);
        // The parent's scale acts on the offset first, then its rotation, then its translation. A
        // child at (1, 0, 0) under an unrotated parent at (10, 0, 0) with scale 2 ends up at (12,
        // 0, 0).
        p = math::Add(float3(up.t.x, up.t.y, up.t.z), math::Rotate(uq, math::CompMul(us, p)));
        // A negative scale mirrors what hangs below it.
        const float sx = ScaleSign(us.x), sy = ScaleSign(us.y), sz = ScaleSign(us.z);
        // Each vector component is multiplied by the signs of the other two axes. With a parent
        // scale of (-1, 1, 1), x stays and y and z flip, so a child's quarter turn about z runs
        // the other way. Three negative signs cancel in pairs and leave the rotation as it was.
        q = math::Mul(uq, float4(q.x * sy * sz, q.y * sx * sz, q.z * sx * sy, q.w));
        m = RootMatrixProduct(RootRotationTimesScale(uq, us), m);
    }
    // Takes the world rotation back out of the accumulated matrix and keeps only the diagonal of
    // what remains, so any skew is dropped. For a parent scale of (2, 1, 1) and a child turned 90
    // degrees about z, with no other rotation or scale, the result is (1, 2, 1): the child's y
    // axis lies along the stretched direction.
    const RootMatrix3 r = RootRotationTimesScale(q, float3(1, 1, 1));
    float lossy[3];
    for (int i = 0; i < 3; ++i)
        lossy[i] = r.m[0][i] * m.m[0][i] + r.m[1][i] * m.m[1][i] + r.m[2][i] * m.m[2][i];
    memory->m_AvatarX.t = p;
    memory->m_AvatarX.q = q;
    memory->m_AvatarX.s = float3(lossy[0], lossy[1], lossy[2]);
}

// The result points at m_BindingContext instead of owning a copy, so it must not outlive the
// animator. Both passes build it anew for each evaluation and so see the current binding.
AnimatorEvaluationConstant Animator::MakeEvaluationConstant() const
{
    AnimatorEvaluationConstant constant;
    constant.context = &m_BindingContext;
    constant.rootPositionIndex = m_BindingContext.rootPositionIndex;
    constant.rootRotationIndex = m_BindingContext.rootRotationIndex;
    constant.rootScaleIndex = m_BindingContext.rootScaleIndex;
    constant.hasRootTransform = m_BindingContext.hasTransforms;
    constant.hasRootMotion = m_BindingContext.hasRootMotion;
    constant.isHuman = m_BindingContext.isHuman;
    constant.singleHumanPose = m_BindingContext.singleHumanPose;
    return constant;
}

const ValueArrayMask* Animator::GetPassMask(bool rootMotion)
{
    // Made once per binding: the root-motion pass writes the root and the special value only, the pose
    // pass everything else.
    ValueArrayMask*& mask = rootMotion ? m_RootMotionMask : m_PoseMask;
    const AnimationBindingContext& context = m_BindingContext;
    // A cached mask is returned without comparing it to the current value constant, so
    // ReleasePassMasks has to run whenever the binding changes. A null result means that nothing
    // is bound or the mask could not be created, and both passes then do nothing.
    if (mask != nullptr || context.valueConstant == nullptr)
        return mask;
    // The mask reference names the member itself, so this assignment also fills the cache. The
    // memory comes from the runtime's allocator and has to go back to the same one.
    mask = CreateValueArrayMask(*context.valueConstant, m_AvatarRuntime.allocator);
    if (mask == nullptr)
        return nullptr;
    // Everything is first set to the opposite of the root channels, which are then switched. With
    // root position 0 and special value 3, the root pass ends with just those two on and the pose
    // pass with just those two off, so no value is written by both.
    SetValueArrayMask(*mask, !rootMotion);
    SetTransformMask(context.rootPositionIndex, context.rootRotationIndex, context.rootScaleIndex, *mask,
                     rootMotion);
    if (context.specialValueIndex != -1 && uint32_t(context.specialValueIndex) < mask->m_FloatCount)
        mask->m_FloatValues[context.specialValueIndex] = rootMotion;
    return mask;
}

// Nulling the pointers is what makes GetPassMask build new masks. A mask kept past a rebind would
// still carry the old value counts and root indices.
void Animator::ReleasePassMasks()
{
    DestroyValueArrayMask(m_RootMotionMask, m_AvatarRuntime.allocator);
    DestroyValueArrayMask(m_PoseMask, m_AvatarRuntime.allocator);
    m_RootMotionMask = nullptr;
    m_PoseMask = nullptr;
}

void Animator::EvaluateRootMotion(AnimatorJob& job)
{
    // Cleared ahead of the early returns, so a step that cannot evaluate reports no motion instead
    // of repeating the last one; ApplyBuiltinRootMotion then leaves the transform alone.
    m_DeltaPosition = m_Velocity = m_AngularVelocity = Vector3f(0, 0, 0);
    AnimatorAvatarRuntime& runtime = m_AvatarRuntime;
    const AnimationBindingContext& context = m_BindingContext;
    if (runtime.output == nullptr || runtime.output->values == nullptr || runtime.output->writtenMask == nullptr ||
        runtime.input == nullptr || context.valueConstant == nullptr)
        return;
    AvatarInput& input = *runtime.input;

    const ValueArrayMask* mask = GetPassMask(true);
    if (mask == nullptr)
        return;
    AnimatorEvaluationState state;
    // The same test GetPassMask uses to let the special float through, so generic values are
    // requested exactly when this mask admits one.
    if (context.specialValueIndex != -1 && uint32_t(context.specialValueIndex) < mask->m_FloatCount)
    {
        state.input.hasGenericValues = true;
        state.extraValue = true;
    }
    AnimationRootMotionRequest request = AvatarRootMotionRequest(input);
    state.input.valueMask = mask;
    // The state only points at the local request, which therefore has to stay alive until the
    // outputs have been evaluated.
    state.input.rootMotionRequest = &request;
    state.bindingMask = mask;
    AnimationPassOutput view = AvatarPassView(*runtime.output, input.skipHumanPose);
    // The motion record and the written mask belong to the avatar output and survive from step to
    // step, so leftovers are cleared before the outputs are evaluated. EvaluatePose has no such
    // reset of its own.
    if (view.motion != nullptr)
        MotionDeltaRecordReset(*view.motion);
    ClearValueArrayMask(*view.writtenMask);
    AnimatorEvaluationResult result{&view, 0};
    EvaluateAnimatorOutputs(MakeEvaluationConstant(), job.playables.data(), job.playables.size(), state, result,
                            GetRootMotionPassSteps());
    // Evaluation may change the target index. It is handed back before the next return, and
    // PrepareRootMotion receives it through the input.
    input.targetIndex = request.targetIndex;

    MotionDeltaRecord* record = runtime.output->motion;
    if ((!context.hasRootMotion && !context.isHuman) || record == nullptr)
        return;
    const float dt = input.deltaTime;
    record->elapsedTime = dt;
    // Unless deltas are kept, the record holds movement per step and is turned into movement per
    // second. A move of 0.05 in 0.02 seconds gives k = 50 and a velocity of 2.5. A zero time step
    // gives zero velocity instead of a division by zero.
    if (!input.keepDeltas)
    {
        const float k = dt != 0 ? 1.0f / dt : 0.0f;
        record->velocity = math::Scale(record->velocity, k);
        record->angularVelocity = math::Scale(record->angularVelocity, k);
    }
    PrepareRootMotion(*runtime.avatarConstant, input, *runtime.memory, *runtime.workspace, *record);
    // Human motion is scaled by the avatar's human scale, generic motion is taken as it is.
    const float s = context.isHuman ? AvatarHumanScale(*runtime.avatarConstant) : 1.0f;
    record->rootOffsetX.t = math::Scale(record->rootOffsetX.t, s);

    xform& root = runtime.memory->m_AvatarX;
    // These must be read before IntegrateRootMotion, which gets the root pose by reference: delta
    // and velocities refer to the orientation at the start of the step.
    const float3 linear(record->velocity.x, record->velocity.y, record->velocity.z);
    const float3 angular(record->angularVelocity.x, record->angularVelocity.y, record->angularVelocity.z);
    // Scaling happens in the animator's own space and rotation into world space comes last. With s
    // = 1, a root scale of 2, a turn of 90 degrees about y and a velocity of (0, 0, 1.5), the
    // world velocity is (3, 0, 0), and over 0.02 seconds the delta is (0.06, 0, 0).
    m_DeltaPosition = RootVector(math::Rotate(root.q, math::CompMul(math::Scale(linear, s * dt), root.s)));
    m_Velocity = RootVector(math::Rotate(root.q, math::CompMul(math::Scale(linear, s), root.s)));
    // Turning speed does not depend on size, so neither the human scale nor the root scale enters
    // here.
    m_AngularVelocity = RootVector(math::Rotate(root.q, angular));
    IntegrateRootMotion(*runtime.avatarConstant, *record, root);
}

// Runs the same outputs as the root pass, but through the complementary mask and the pose pass
// steps. It stops under the same conditions, leaving the buffers untouched.
void Animator::EvaluatePose(AnimatorJob& job)
{
    AnimatorAvatarRuntime& runtime = m_AvatarRuntime;
    const AnimationBindingContext& context = m_BindingContext;
    if (runtime.output == nullptr || runtime.output->values == nullptr || runtime.output->writtenMask == nullptr ||
        runtime.input == nullptr || context.valueConstant == nullptr)
        return;
    const ValueArrayMask* mask = GetPassMask(false);
    if (mask == nullptr)
        return;
    AnimationRootMotionRequest request = AvatarRootMotionRequest(*runtime.input);
    AnimatorEvaluationState state;
    state.input.valueMask = mask;
    state.input.rootMotionRequest = &request;
    state.bindingMask = mask;
    AnimationPassOutput view = AvatarPassView(*runtime.output, runtime.input->skipHumanPose);
    AnimatorEvaluationResult result{&view, 0};
    EvaluateAnimatorOutputs(MakeEvaluationConstant(), job.playables.data(), job.playables.size(), state, result,
                            GetPosePassSteps());
    // The flag was set on the local view, so it has to be copied out before the view goes away.
    if (context.isHuman)
        runtime.input->humanPoseWritten = view.humanWritten;
}

void Animator::RootMotionStep()
{
    // ApplyBuiltinRootMotion refuses to run unless this busy flag is set.
    AnimatorBusyScope busy(*this, kBusyRootMotion);
    bool scripted = false;
    // Having a handler is enough to count as scripted, whatever the handler does; the built-in
    // motion is then left out below.
    if (GameObjectHandlesMessage(*this, kOnAnimatorMove))
    {
        MessageData data;
        SendMessageToGameObject(kOnAnimatorMove, data);
        scripted = true;
    }
    bool behaviourMoved = false;
    {
        ImmediateDestructionForbidden forbidden;
        behaviourMoved = SendStateMachineBehaviourMessages(8);
    }
    // The messages above run user code that may unbind the animator, so the bindings are checked
    // again before the runtime is read.
    if (!HasBindings())
        return;
    const AnimatorAvatarRuntime& runtime = m_AvatarRuntime;
    const AnimationBindingContext& context = m_BindingContext;
    const ClipSetBindings* clipSet = runtime.generic.clipSetBindings;
    const bool rootCurves = clipSet != nullptr && clipSet->clipSet != nullptr &&
                            (clipSet->clipSet->flags & kClipSetHasRootMotion) != 0;
    const MotionDeltaRecord* record = runtime.output != nullptr ? runtime.output->motion : nullptr;
    bool applied = false;
    // Here the record's pose is written directly as the local pose. This ignores m_ApplyRootMotion
    // and any handler, and it needs a motion record plus either root motion curves or a human
    // avatar.
    if (context.useTableCounts && ((record != nullptr && rootCurves) || context.isHuman) && record != nullptr)
    {
        if (Transform* self = GetGameObject().QueryComponent<Transform>())
        {
            const xform& root = record->motionX1;
            self->SetLocalPosition(RootVector(root.t));
            self->SetLocalRotation(RootRotationOrIdentity(root.q.x, root.q.y, root.q.z, root.q.w));
            // Position and rotation were just set, so this adds only an animated scale and sends
            // the change notice.
            WriteRootTransform(true);
            applied = true;
        }
    }
    else if (!scripted && !behaviourMoved && m_ApplyRootMotion)
    {
        ApplyBuiltinRootMotion();
    }
    // ApplyBuiltinRootMotion sends a message too, so the bindings may have gone since the last
    // check. The direct case has already written its scale.
    if (!HasBindings() || applied)
        return;
    // With root motion on, position and rotation belong to the motion or its handler, and the
    // curves may supply only the scale. With it off, the animated root values are written as the
    // plain local pose.
    if (m_ApplyRootMotion)
    {
        if (context.rootScaleIndex != -1)
            WriteRootTransform(true);
    }
    else if (context.rootPositionIndex != -1 || context.rootRotationIndex != -1 || context.rootScaleIndex != -1)
    {
        WriteRootTransform(false);
    }
}

void Animator::WriteRootTransform(bool skipPositionAndRotation)
{
    Transform* self = GetGameObject().QueryComponent<Transform>();
    const ValueArray* values = m_AvatarRuntime.output != nullptr ? m_AvatarRuntime.output->values : nullptr;
    if (self == nullptr || values == nullptr)
        return;
    const AnimationBindingContext& context = m_BindingContext;
    // The index checks against the value counts keep an index that does not fit the current array
    // from being read. A channel without a curve keeps the transform's present value.
    if (!skipPositionAndRotation)
    {
        if (context.rootPositionIndex != -1 && uint32_t(context.rootPositionIndex) < values->m_PositionCount)
            self->SetLocalPositionWithoutNotification(RootVector(values->m_PositionValues[context.rootPositionIndex]));
        if (context.rootRotationIndex != -1 && uint32_t(context.rootRotationIndex) < values->m_QuaternionCount)
        {
            const float4& q = values->m_QuaternionValues[context.rootRotationIndex];
            self->SetLocalRotationWithoutNotification(Quaternionf(q.x, q.y, q.z, q.w));
        }
    }
    if (context.rootScaleIndex != -1 && uint32_t(context.rootScaleIndex) < values->m_ScaleCount)
        self->SetLocalScaleWithoutNotification(RootVector(values->m_ScaleValues[context.rootScaleIndex]));
    // The setters above are silent, so one dispatch covers all three channels.
    DispatchOwnTransformChanges();
}

void Animator::ApplyBuiltinRootMotion()
{
    if ((m_BusyFlags & kBusyRootMotion) == 0 || !HasBindings() || m_AvatarRuntime.memory == nullptr)
        return;
    const xform& root = m_AvatarRuntime.memory->m_AvatarX;
    RootMotionData data;
    data.deltaPosition = m_DeltaPosition;
    data.targetRotation = RootRotationOrIdentity(root.q.x, root.q.y, root.q.z, root.q.w);
    const MotionDeltaRecord* record = m_AvatarRuntime.output != nullptr ? m_AvatarRuntime.output->motion : nullptr;
    data.weight = record != nullptr ? record->gravityWeight : 0.0f;
    data.handled = 0;
    MessageData message;
    message.type = &BuiltinValueTypes::RootMotionData;
    // The message carries the address of a local, which is valid only during the send. Receivers
    // must not keep it, and they answer by setting handled through it.
    message.value = reinterpret_cast<uintptr_t>(&data);
    SendMessageToGameObject(kOnAnimatorMoveBuiltin, message);
    if (data.handled != 0)
        return;
    const Vector3f zero(0, 0, 0);
    // A motionless step writes nothing, so the transform keeps its exact values and no change is
    // announced.
    if (m_Velocity == zero && m_AngularVelocity == zero)
        return;
    // The writes are silent, and a notice goes out only if the stored pose really changed.
    if (SetWorldPose(RootVector(root.t), data.targetRotation))
        if (Transform* self = GetGameObject().QueryComponent<Transform>())
            self->SendTransformChanged(kTransformPositionChanged | kTransformRotationChanged);
}

// Returns whether the local pose changed, not whether the call succeeded; a missing transform or
// hierarchy also gives false.
bool Animator::SetWorldPose(const Vector3f& position, const Quaternionf& rotation)
{
    Transform* self = GetGameObject().QueryComponent<Transform>();
    if (self == nullptr || self->GetHierarchy() == nullptr)
        return false;
    Vector3f p = position;
    Quaternionf q = rotation;
    const TransformHierarchy& h = *self->GetHierarchy();
    const int32_t parent = h.parentIndices[self->GetNodeIndex()];
    // A transform without a parent has equal local and world poses, so no conversion is needed.
    if (parent >= 0)
        InverseTransformThroughParents(h, uint32_t(parent), p, q);
    q = RootRotationOrIdentity(q.x, q.y, q.z, q.w);
    const Vector3f oldPosition = self->GetLocalPosition();
    const Quaternionf oldRotation = self->GetLocalRotation();
    self->SetLocalPositionWithoutNotification(p);
    self->SetLocalRotationWithoutNotification(q);
    // Compares what the transform now stores with what it held before, not with the requested
    // values. The rotation is compared by component, so a quaternion and its negation count as a
    // change.
    const Quaternionf newRotation = self->GetLocalRotation();
    return !(self->GetLocalPosition() == oldPosition) ||
           !(newRotation.x == oldRotation.x && newRotation.y == oldRotation.y && newRotation.z == oldRotation.z &&
             newRotation.w == oldRotation.w);
}

void Animator::WritePose()
{
    AnimatorAvatarRuntime& runtime = m_AvatarRuntime;
    if (runtime.workspace == nullptr || !runtime.workspace->writePending || runtime.output == nullptr ||
        runtime.output->values == nullptr)
        return;
    // The flag allows one write per evaluated pose: a second call returns early until it is set
    // again. It is cleared for both paths below.
    runtime.workspace->writePending = false;
    if (!m_HasTransformHierarchy)
    {
        WriteSkeletonPoseWithoutHierarchy();
        return;
    }
    const ValueArray& values = *runtime.output->values;
    const SkeletonPose* pose = runtime.output->skeletonPose;
    // The humanoid steps filled the skeleton pose.
    if (HasHumanSkeleton(*runtime.avatarConstant) && pose != nullptr)
    {
        const dynamic_array<Transform*>& slots = runtime.skeleton.bound.transforms;
        // Node 0 is the root and is not written here. Only position and rotation are set, so these
        // transforms keep their scale.
        for (size_t node = 1; node < slots.size() && node < pose->m_Count; ++node)
            if (Transform* transform = slots[node])
            {
                const xform& x = pose->m_X[node];
                transform->SetLocalPositionWithoutNotification(RootVector(x.t));
                transform->SetLocalRotationWithoutNotification(Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w));
            }
    }
    const AnimatorGenericBindings* bindings = runtime.generic.bindings;
    // The root-motion step owns the own transform.
    const Transform* self = GetGameObject().QueryComponent<Transform>();
    // Each kind of value has its own array, filled in curve order, so a curve's index is the
    // number of earlier curves of its kind. Types 1, 2, 1, 3, 4 read position 0, rotation 0,
    // position 1, scale 0 and rotation 1, since Euler curves share the quaternion array.
    uint32_t positions = 0, rotations = 0, scales = 0;
    for (size_t i = 0; i < bindings->transformCurves.size(); ++i)
    {
        const int32_t type = bindings->transformCurves[i].bindingType;
        const bool rotation = type == kTransformAttributeRotation || type == kTransformAttributeEuler;
        uint32_t* running = type == kTransformAttributePosition ? &positions
                            : type == kTransformAttributeScale  ? &scales
                            : rotation                          ? &rotations
                                                                : nullptr;
        if (running == nullptr)
            continue;
        // Counted before the target is looked at: a curve without a target still occupies its
        // value, and skipping it would shift all later curves of that kind.
        const uint32_t index = (*running)++;
        Transform* target = i < bindings->transformTargets.transforms.size() ? bindings->transformTargets.transforms[i]
                                                                            : nullptr;
        if (target == nullptr || target == self)
            continue;
        if (type == kTransformAttributePosition && index < values.m_PositionCount)
            target->SetLocalPositionWithoutNotification(RootVector(values.m_PositionValues[index]));
        else if (type == kTransformAttributeScale && index < values.m_ScaleCount)
            target->SetLocalScaleWithoutNotification(RootVector(values.m_ScaleValues[index]));
        else if (rotation && index < values.m_QuaternionCount)
        {
            const float4& q = values.m_QuaternionValues[index];
            target->SetLocalRotationWithoutNotification(Quaternionf(q.x, q.y, q.z, q.w));
        }
    }
}

// Without transforms the pose stays in the output's skeleton pose, where the skinning job reads it.
void Animator::WriteSkeletonPoseWithoutHierarchy()
{
    AnimatorAvatarRuntime& runtime = m_AvatarRuntime;
    const AvatarConstant& constant = *runtime.avatarConstant;
    SkeletonPose* pose = runtime.output->skeletonPose;
    const AnimatorGenericBindings* bindings = runtime.generic.bindings;
    if (constant.m_AvatarSkeleton.IsNull() || constant.m_AvatarSkeleton->m_Count == 0 || pose == nullptr ||
        runtime.memory == nullptr || bindings == nullptr || bindings->memory == nullptr ||
        bindings->memory->nodeSlots == nullptr)
        return;
    // The avatar's default pose takes precedence, and the skeleton's own pose stands in when there
    // is none.
    const SkeletonPose* defaults =
        !constant.m_DefaultPose.IsNull() ? constant.m_DefaultPose.Get() : constant.m_AvatarSkeletonPose.Get();
    if (defaults == nullptr)
        return;
    const bool human = HasHumanSkeleton(constant);
    SkeletonPoseFromValues(*constant.m_AvatarSkeleton, *defaults, *runtime.output->values,
                           bindings->memory->nodeSlots, *pose,
                           human ? constant.m_HumanSkeletonReverseIndexArray.Get() : nullptr, 0);
    // A non-human root node takes the world pose that root motion has advanced. A human one keeps
    // what the pose already holds.
    if (!human)
        pose->m_X[0] = runtime.memory->m_AvatarX;
    WriteExposedTransforms(*constant.m_AvatarSkeleton, *pose);
    // Set last, once the pose is complete. The early returns above leave the flag as it was.
    runtime.memory->m_SkeletonPoseOutputReady = true;
}

// Node 0 holds the root transform, so a node's chain below it is its pose in the root's space: what an
// exposed transform, a child of the root, carries as its local pose.
void Animator::WriteExposedTransforms(const Skeleton& skeleton, const SkeletonPose& local)
{
    const AnimatorSkeletonBindings& skeletonBindings = m_AvatarRuntime.skeleton;
    const dynamic_array<uint8_t>& scaled = m_AvatarRuntime.generic.bindings->exposedScaled;
    for (size_t i = 0; i < skeletonBindings.exposed.size(); ++i)
    {
        const AnimatorSkeletonBindings::ExposedTransform& exposed = skeletonBindings.exposed[i];
        // The destroy callback nulls the bound slot, not the exposed entry.
        Transform* transform = i < skeletonBindings.bound.transforms.size() ? skeletonBindings.bound.transforms[i]
                                                                            : nullptr;
        if (transform == nullptr || exposed.drivenNode < 0 || uint32_t(exposed.drivenNode) >= skeleton.m_Count ||
            uint32_t(exposed.drivenNode) >= local.m_Count)
            continue;
        xform x;
        // Walks from the driven node towards the root, putting each parent on the left, and stops
        // before node 0 so the world pose stays out. For node 5 under node 2 under node 0, the
        // result is node 2 composed with node 5.
        for (int32_t node = exposed.drivenNode; node > 0; node = skeleton.m_Node[node].m_ParentId)
            x = math::Compose(local.m_X[node], x);
        transform->SetLocalPositionWithoutNotification(RootVector(x.t));
        transform->SetLocalRotationWithoutNotification(RootRotationOrIdentity(x.q.x, x.q.y, x.q.z, x.q.w));
        // Without an animated scale, the transform keeps the scale it has.
        if (i < scaled.size() && scaled[i] != 0)
            transform->SetLocalScaleWithoutNotification(RootVector(x.s));
    }
}

