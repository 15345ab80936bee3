/*
 * Connects an animator to what it animates, by resolving avatar nodes and clip curves to
 * transforms and object properties and reading their current values as defaults. Rebind does a
 * full bind: it clears everything, binds the avatar and skeleton, then the clips, then the
 * playable trees. The results live in m_AvatarRuntime, where the generic bindings rely on the
 * avatar constant and skeleton root being set before them. m_BindingContext holds pointers into
 * that state, so it is rebuilt after binding and reset once the bindings are freed. CheckOutput
 * redoes the generic half alone when a playable tree changes shape.
 */
#include "Runtime/Animation/Animator/Animator.h"

#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Avatar/AvatarRootSearch.h"
#include "Runtime/Animation/Binding/AnimationBindingCache.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/ClipSetBindings.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Kinevra/Clip/TransformAttribute.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"
#include "Runtime/Animation/Kinevra/Values/ValueArrayOps.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Cameras/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <algorithm>

using namespace kinevra;

namespace
{
constexpr uint32_t kRootRegister = 0xFFFFFFFFu;
constexpr int32_t kRendererMaterialBinding = 22;

// Gives null when the component has no game object, so callers have to test the result.
Transform* TransformOf(const Component& component)
{
    return component.GetGameObjectPtr() != nullptr ? component.GetGameObject().QueryComponent<Transform>()
                                                    : nullptr;
}

// The reverse index array maps an avatar skeleton node to its human skeleton entry, with -1 for a
// node that has none. Null avatars, avatars without a human skeleton and out-of-range nodes all
// count as not human, so callers may pass an unresolved index of -1.
bool IsHumanBoneNode(const AvatarConstant* avatar, int32_t node)
{
    return avatar != nullptr && HasHumanSkeleton(*avatar) && node >= 0 &&
           uint32_t(node) < avatar->m_HumanSkeletonReverseIndexCount &&
           avatar->m_HumanSkeletonReverseIndexArray[node] != -1;
}

// A node's scale is animated when a scale curve reaches it or, for a bone the human pose does not
// drive, when its parent's is.
bool NodeHasAnimatedScale(const AvatarConstant* avatar, const Skeleton& skeleton, const BoneValueBinding* slots,
                          int32_t node)
{
    // Walks towards the root and ends when the parent index leaves the skeleton, as -1 does.
    while (node >= 0 && uint32_t(node) < skeleton.m_Count)
    {
        if (slots[node].scale != kUnboundValue)
            return true;
        // Tested after the node's own slot, so a human bone with its own scale curve still counts.
        // For example, if node 3 has a scale curve, its child 5 is scaled when 5 is not a human
        // bone, but not when it is.
        if (IsHumanBoneNode(avatar, node))
            return false;
        node = skeleton.m_Node[node].m_ParentId;
    }
    return false;
}

// Fills exposedScaled with one flag for each exposed transform, in the same order, so both lists
// share an index. It reads the node slots, so bindings.memory must exist and AssignNodeSlots must
// have run. The flag follows drivenNode, which can differ from the transform's own skeleton node.
void MarkScaledExposedTransforms(AnimatorGenericBindings& bindings, const AnimatorSkeletonBindings& skeletonBindings,
                                 const AvatarConstant* avatar, const Skeleton* skeleton)
{
    bindings.exposedScaled.clear();
    for (const AnimatorSkeletonBindings::ExposedTransform& exposed : skeletonBindings.exposed)
        bindings.exposedScaled.push_back(skeleton != nullptr && bindings.memory->nodeSlots != nullptr &&
                                         NodeHasAnimatedScale(avatar, *skeleton, bindings.memory->nodeSlots,
                                                              exposed.drivenNode));
}

// Each array up to the shorter length.
void CopyValues(const ValueArray& source, ValueArray& destination)
{
    auto copy = [](const auto* from, uint32_t fromCount, auto* to, uint32_t toCount) {
        for (uint32_t i = 0; i < fromCount && i < toCount; ++i)
            to[i] = from[i];
    };
    copy(source.m_PositionValues.Get(), source.m_PositionCount, destination.m_PositionValues.Get(),
         destination.m_PositionCount);
    copy(source.m_QuaternionValues.Get(), source.m_QuaternionCount, destination.m_QuaternionValues.Get(),
         destination.m_QuaternionCount);
    copy(source.m_ScaleValues.Get(), source.m_ScaleCount, destination.m_ScaleValues.Get(), destination.m_ScaleCount);
    copy(source.m_FloatValues.Get(), source.m_FloatCount, destination.m_FloatValues.Get(), destination.m_FloatCount);
    copy(source.m_IntValues.Get(), source.m_IntCount, destination.m_IntValues.Get(), destination.m_IntCount);
    copy(source.m_BoolValues.Get(), source.m_BoolCount, destination.m_BoolValues.Get(), destination.m_BoolCount);
}

// Has the signature of the holder's release pointer. BindController stores it for clip sets it
// builds itself; a clip set borrowed from a controller gets a null pointer instead, and
// ClearGenericBindings then leaves it alone.
void ReleaseOwnedClipSetBindings(ClipSetBindings* bindings, memory::Allocator& allocator)
{
    DestroyClipSetBindings(bindings, allocator);
}

// Undoes BuildGenericBindings. The object was made with placement new in allocator memory, so the
// destructor is called by hand before the block is returned, and the allocator must be the one
// that supplied it.
void DestroyGenericBindings(AnimatorGenericBindings* bindings, memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    UntrackBoundObjects(bindings->transformTargets);
    UntrackBoundObjects(bindings->properties);
    DestroyBindingMemory(bindings->memory, allocator);
    bindings->~AnimatorGenericBindings();
    allocator.Deallocate(bindings);
}
} // namespace

// Binds on demand. The answer can still be false after the attempt, because Rebind does nothing
// while the object is inactive or transforms are being written.
bool Animator::IsBound()
{
    if (!HasBindings())
        Rebind();
    return HasBindings();
}

bool Animator::IsGameObjectActiveInHierarchy() const
{
    return GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy();
}

void Animator::Rebind()
{
    // Tested before anything is cleared, so a refused rebind leaves the existing bindings as they
    // were.
    if ((m_BusyFlags & kBusyWritingTransforms) != 0 || !IsGameObjectActiveInHierarchy())
        return;
    ClearBindings();
    BindAvatar();
    // Still null when there is no avatar data and no transform hierarchy, or when the empty
    // constant could not be created. The later steps read the constant, so binding ends here.
    if (m_AvatarRuntime.avatarConstant == nullptr)
        return;
    CreateGraph();
    BindController();
    BindPlayables();
    // Each run of material curves on one renderer names it once.
    m_AnimatedRenderers.clear();
    if (const AnimatorGenericBindings* bindings = m_AvatarRuntime.generic.bindings)
    {
        const Object* previous = nullptr;
        // Tells the first material curve from later ones. Without it, a first curve with a null
        // target would equal the initial null in previous and its 0 entry would be lost.
        bool any = false;
        for (const BoundCurve& curve : bindings->properties.floats)
        {
            // Compares with the last recorded target only, so targets A, A, B, A give the list A,
            // B, A.
            if (curve.boundType != kRendererMaterialBinding || (any && curve.targetObject == previous))
                continue;
            m_AnimatedRenderers.push_back(curve.targetObject != nullptr ? curve.targetObject->GetInstanceID() : 0);
            previous = curve.targetObject;
            any = true;
        }
    }
}

// Returns the runtime to its unbound state and frees what BindAvatar and BindController made. The
// event goes out first, while the bindings still exist. Every pointer is reset after its object is
// destroyed, so a second call finds nothing left to free.
void Animator::ClearBindings()
{
    if ((m_BusyFlags & kBusyWritingTransforms) != 0)
        return;
    Object::InvokeEvent(this, kAnimatorEventBindingsCleared);
    AnimatorAvatarRuntime& runtime = m_AvatarRuntime;
    // The fence has to complete before the input, output, memory and workspace buffers are
    // destroyed below, since evaluation jobs may still be using them.
    if (!runtime.evaluationFence.IsEmpty())
        WaitForJobFence(runtime.evaluationFence);
    memory::Allocator& allocator = runtime.allocator;
    // Only the empty constant made by BindAvatar is owned, which is also why casting away const is
    // valid here. A constant that came from an Avatar belongs to that asset and is merely
    // forgotten.
    if (runtime.ownsAvatarConstant)
        DestroyAvatarConstant(const_cast<AvatarConstant*>(runtime.avatarConstant), allocator);
    DestroyAvatarInput(runtime.input, allocator);
    DestroyAvatarOutput(runtime.output, allocator);
    DestroyAvatarMemory(runtime.memory, allocator);
    DestroyAvatarWorkspace(runtime.workspace, allocator);
    UntrackBoundObjects(runtime.skeleton.bound);
    runtime.skeleton.bound.transforms.clear();
    runtime.skeleton.bound.objects.clear();
    runtime.skeleton.capturedPose.clear();
    runtime.skeleton.exposed.clear();
    runtime.skeleton.transformChangeMask = 0;
    runtime.avatarConstant = nullptr;
    runtime.input = nullptr;
    runtime.output = nullptr;
    runtime.memory = nullptr;
    runtime.workspace = nullptr;
    runtime.skeletonRoot = nullptr;
    runtime.ownsAvatarConstant = false;
    runtime.isAvatarBound = false;
    ClearGenericBindings();
    SingleObjectLink::Detach(m_AvatarLink);
}

// Drops the clip-dependent half of the bindings and keeps the avatar and skeleton, so that
// CheckOutput can go straight on to BindController.
void Animator::ClearGenericBindings()
{
    ReleasePassMasks();
    m_ClipList.clear();
    AnimatorGenericBindingsHolder& holder = m_AvatarRuntime.generic;
    DestroyGenericBindings(holder.bindings, m_AvatarRuntime.allocator);
    holder.bindings = nullptr;
    if (holder.release != nullptr && holder.clipSetBindings != nullptr)
    {
        // Built from the label stored with the clip set, which BindController took from the
        // allocator that created it.
        memory::KinevraAllocator allocator(holder.label);
        holder.release(holder.clipSetBindings, allocator);
    }
    holder.clipSetBindings = nullptr;
    holder.release = nullptr;
    holder.label = kMemAnimation;
    ObjectLinkList::Clear(m_MotionDependents);
    ObjectLinkList::Clear(m_ControllerDependents);
    // The context points at the binding memory and clip set just released, so it must not outlive
    // them.
    m_BindingContext = AnimationBindingContext();
}

// Creates the avatar buffers, finds the skeleton root and binds the skeleton under it.
// isAvatarBound is set only when all of that succeeds. After an early return the constant may be
// set while skeletonRoot is null; BuildGenericBindings then refuses to build, and ClearBindings
// frees the buffers that were created.
void Animator::BindAvatar()
{
    AnimatorAvatarRuntime& runtime = m_AvatarRuntime;
    memory::Allocator& allocator = runtime.allocator;
    Avatar* avatar = m_Avatar;
    const AvatarConstant* constant = nullptr;
    if (avatar != nullptr)
    {
        constant = avatar->GetAsset();
        // m_AvatarLink is a single link, so it is taken off its old list before it joins this
        // avatar's dependents.
        SingleObjectLink::Detach(m_AvatarLink);
        SingleObjectLink::Attach(avatar->GetDependents(), m_AvatarLink);
    }
    runtime.avatarConstant = constant;
    if (constant == nullptr)
    {
        if (!m_HasTransformHierarchy)
            return;
        // An animator with transforms but no avatar data can still play generic clips, so it gets
        // an empty constant of its own instead of a null one that each later step would have to
        // handle.
        constant = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), allocator);
        if (constant == nullptr)
            return;
        runtime.avatarConstant = constant;
        runtime.ownsAvatarConstant = true;
    }
    runtime.memory = CreateAvatarMemory(*constant, allocator);
    runtime.input = CreateAvatarInput(*constant, allocator);
    runtime.workspace = CreateAvatarWorkspace(*constant, allocator);
    // With transforms only a human needs the skeleton poses; without them every avatar keeps its pose there.
    runtime.output = CreateAvatarOutput(*constant, m_HasTransformHierarchy, allocator);
    if (runtime.memory == nullptr || runtime.input == nullptr || runtime.workspace == nullptr ||
        runtime.output == nullptr)
        return;
    runtime.input->keepDeltas = m_LinearVelocityBlending;

    Transform* self = TransformOf(*this);
    if (self == nullptr)
        return;
    // The animator's own transform serves as the root when the skeleton is missing or empty, or
    // when the search finds no match.
    Transform* root = self;
    const Skeleton* skeleton = constant->m_AvatarSkeleton.Get();
    if (skeleton != nullptr && skeleton->m_Count != 0)
    {
        const uint32_t* identifiers = m_HasTransformHierarchy ? skeleton->m_ID.Get() : constant->m_SkeletonNameIDArray.Get();
        if (identifiers != nullptr)
            if (Transform* found = FindAvatarRoot(*skeleton, identifiers, *self, m_HasTransformHierarchy))
                root = found;
    }
    runtime.skeletonRoot = root;
    BindSkeleton(*root);
    runtime.isAvatarBound = true;
    // Runs last because the skeleton root and skeleton bindings are in place only now.
    ComputeWorldPose();
}

// Fills skeleton.bound.transforms in one of two layouts. With a transform hierarchy the list has
// one slot per skeleton node, indexed by node and null where the skeleton drives nothing. Without
// one it is a packed list that runs parallel to skeleton.exposed. Code that reads the list must
// know which layout applies.
void Animator::BindSkeleton(Transform& root)
{
    AnimatorAvatarRuntime& runtime = m_AvatarRuntime;
    AnimatorSkeletonBindings& skeletonBindings = runtime.skeleton;
    const AvatarConstant& avatar = *runtime.avatarConstant;
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    const uint32_t nodeCount = skeleton != nullptr ? skeleton->m_Count : 0;
    dynamic_array<TransformBindingEntry> entries(kMemTempAlloc);
    CollectTransformBindings(root, kRootRegister, entries, &avatar, skeleton, m_HasTransformHierarchy);

    if (m_HasTransformHierarchy)
    {
        skeletonBindings.bound.transforms.resize_initialized(nodeCount, nullptr);
        // Only a human's bones and the chain above its hips are the skeleton's to drive; every other
        // transform is reached through the generic bindings.
        dynamic_array<uint8_t> reserved(kMemTempAlloc);
        reserved.resize_initialized(nodeCount, 0);
        if (avatar.m_HumanSkeletonIndexCount != 0 && nodeCount != 0)
        {
            for (uint32_t i = 0; i < avatar.m_HumanSkeletonIndexCount; ++i)
            {
                const int32_t node = avatar.m_HumanSkeletonIndexArray[i];
                if (node >= 0 && uint32_t(node) < nodeCount)
                    reserved[node] = 1;
            }
            // Starts at the first human bone and climbs by parent until the index leaves the
            // skeleton. If that bone is node 4, with parents 2 and then 0, nodes 4, 2 and 0 are
            // all reserved, even when 2 and 0 are not human bones themselves.
            for (int32_t node = avatar.m_HumanSkeletonIndexArray[0]; node >= 0 && uint32_t(node) < nodeCount;
                 node = skeleton->m_Node[node].m_ParentId)
                reserved[node] = 1;
        }
        // The null test lets the first entry for a node win, so a later transform matching the
        // same node does not replace it.
        for (const TransformBindingEntry& entry : entries)
            if (entry.skeletonIndex >= 0 && uint32_t(entry.skeletonIndex) < nodeCount &&
                reserved[entry.skeletonIndex] != 0 && skeletonBindings.bound.transforms[entry.skeletonIndex] == nullptr)
            {
                skeletonBindings.bound.transforms[entry.skeletonIndex] = entry.transform;
                skeletonBindings.transformChangeMask |= 3;
            }
        // Has to follow the loop above, because it captures the pose of the transforms just placed
        // in the slots. WriteDefaultValues later puts human bones back to this pose.
        if (nodeCount != 0)
            CaptureTransformDefaults(skeletonBindings.bound, skeletonBindings.capturedPose);
    }
    else
    {
        for (const TransformBindingEntry& entry : entries)
        {
            // Only direct children of the root are candidates here; deeper transforms are passed
            // over.
            if (entry.transform == nullptr || entry.transform->GetParent() != &root)
                continue;
            // The node that moves the transform starts as its own skeleton node, and a skinned
            // mesh with a known root bone overrides it. A child at node 7 whose mesh names node 2
            // as root bone is stored with skeletonIndex 7 and drivenNode 2. A child with no node
            // of its own is still exposed if its mesh supplies one.
            int32_t driven = entry.skeletonIndex;
            if (skeleton != nullptr && entry.transform->GetGameObjectPtr() != nullptr)
                if (const SkinnedMeshRenderer* skin =
                        entry.transform->GetGameObject().QueryComponent<SkinnedMeshRenderer>())
                    if (const Mesh* mesh = skin->GetMesh())
                        if (mesh->GetRootBoneNameHash() != 0)
                        {
                            const int32_t node = FindSkeletonNodeById(*skeleton, mesh->GetRootBoneNameHash());
                            if (node != -1)
                                driven = node;
                        }
            if (driven == -1)
                continue;
            // Both lists grow together, so index i means the same transform in each.
            skeletonBindings.exposed.push_back({entry.transform, entry.skeletonIndex, driven});
            skeletonBindings.bound.transforms.push_back(entry.transform);
        }
    }
    TrackBoundObjects(skeletonBindings.bound);
}

// Chooses a clip set, builds the generic bindings from it and fills the avatar output with the
// default values. Rebind and CheckOutput clear the generic bindings before calling it, and a new
// caller must do the same, because the holder's clip set is overwritten here without being
// released. False means there is nothing usable to play; the next BuildBindingContext then works
// from whatever the holder contains.
bool Animator::BindController()
{
    AnimatorAvatarRuntime& runtime = m_AvatarRuntime;
    AnimatorGenericBindingsHolder& holder = runtime.generic;
    ClipSetBindings* clipSet = nullptr;
    MemLabelIdentifier label = kMemAnimation;
    void (*release)(ClipSetBindings*, memory::Allocator&) = nullptr;
    AnimatorController* controller =
        ObjectCast<AnimatorController>(Object::IDToPointer(m_Controller.GetInstanceID()));
    m_ClipList.clear();
    // Linked before the constant is checked, so the animator stays a dependent of a controller
    // that has nothing to play yet.
    if (controller != nullptr)
        ObjectLinkList::Link(controller->GetDependents(), m_ControllerDependents);
    // Without a constant the controller plays nothing: its clips are not bound.
    if (controller != nullptr && controller->GetControllerConstant() == nullptr)
        controller = nullptr;
    for (const AnimatorOutputBinding& entry : m_Outputs)
        if (Playable* source = GetBindingSourcePlayable(entry))
            static_cast<AnimationPlayable*>(source)->CollectClips(m_ClipList);
    // Clips set through SetBoundClips come after those of the playables. The order matters, since
    // the clip set is built from this list as it stands.
    m_ClipList.insert(m_ClipList.end(), m_BoundClips.begin(), m_BoundClips.end());
    // A controller playing through the only output binds exactly the controller's clips.
    if (controller != nullptr && m_Outputs.size() == 1 && m_BoundClips.empty())
    {
        // Borrowed: the controller frees it.
        clipSet = controller->GetClipSetBindings();
        label = kMemAnimation;
    }
    else
    {
        for (const AnimatorOutputBinding& entry : m_Outputs)
            if (Playable* source = GetBindingSourcePlayable(entry))
                static_cast<AnimationPlayable*>(source)->LinkDependents(m_MotionDependents);
        // The list may contain null clips; they are skipped here but still passed on to
        // BuildClipSetBindings in their positions.
        for (AnimationClip* clip : m_ClipList)
            if (clip != nullptr)
                ObjectLinkList::Link(clip->GetUsers(), m_MotionDependents);
        clipSet = BuildClipSetBindings(m_ClipList.data(), m_ClipList.size(), runtime.allocator);
        label = runtime.allocator.GetLabel();
        release = &ReleaseOwnedClipSetBindings;
    }
    if (clipSet == nullptr)
        return false;
    DestroyGenericBindings(holder.bindings, runtime.allocator);
    holder.bindings = nullptr;
    // The output values were laid out for the previous bindings, so they are detached before new
    // ones are attached for the new value constant.
    if (runtime.output != nullptr)
        DetachAvatarOutputValues(*runtime.output, runtime.allocator);
    holder.label = label;
    holder.release = release;
    holder.clipSetBindings = clipSet;
    // The holder already owns the clip set at this point, so when the build fails
    // ClearGenericBindings can still release it.
    holder.bindings = BuildGenericBindings(*clipSet);
    if (holder.bindings == nullptr || runtime.output == nullptr || clipSet->clipSet == nullptr)
        return false;
    const AvatarConstant* avatar = runtime.avatarConstant;
    // Any one reason is enough: the animator applies root motion, the avatar is human, the avatar
    // names a root motion bone, or the clips carry root motion.
    const bool rootMotion = m_ApplyRootMotion || HasHumanSkeleton(*avatar) || avatar->m_RootMotionBoneIndex != -1 ||
                            (clipSet->clipSet->flags & kClipSetHasRootMotion) != 0;
    const AnimatorBindingMemory* memory = holder.bindings->memory;
    if (AttachAvatarOutputValues(*runtime.output, rootMotion, *memory->constant, runtime.allocator))
        CopyValues(*memory->values, *runtime.output->values);
    BuildBindingContext();
    return true;
}

// Turns a clip set into targets, value indices and default values. It returns null, with its own
// allocations freed, when the root, clip set, value constant or memory is missing. The order
// matters: curves are trimmed before the memory is sized, node slots are assigned before scaled
// transforms are marked, and defaults are read last through the finished view.
AnimatorGenericBindings* Animator::BuildGenericBindings(const ClipSetBindings& clipSet)
{
    AnimatorAvatarRuntime& runtime = m_AvatarRuntime;
    memory::Allocator& allocator = runtime.allocator;
    const AvatarConstant* avatar = runtime.avatarConstant;
    const Skeleton* skeleton = avatar->m_AvatarSkeleton.Get();
    Transform* root = runtime.skeletonRoot;
    void* block = allocator.Allocate(sizeof(AnimatorGenericBindings), alignof(AnimatorGenericBindings));
    if (block == nullptr || root == nullptr || clipSet.clipSet == nullptr || clipSet.clipSet->valueConstant == nullptr)
    {
        allocator.Deallocate(block);
        return nullptr;
    }
    AnimatorGenericBindings* bindings = new (block) AnimatorGenericBindings();

    dynamic_array<TransformBindingEntry> entries(kMemTempAlloc);
    CollectTransformBindings(*root, kRootRegister, entries, avatar, skeleton, m_HasTransformHierarchy);
    auto findByPath = [&](uint32_t path) -> const TransformBindingEntry* {
        // The first entry with a matching hash wins, and a path that matches nothing yields null,
        // which leaves the curve without a target.
        for (const TransformBindingEntry& entry : entries)
            if (entry.pathHash == path)
                return &entry;
        return nullptr;
    };

    // Every transform curve in clip-set order, with its target; without a hierarchy the curves still
    // take value slots, for the skeleton nodes their paths name.
    const size_t curveCount = size_t(clipSet.transformBindingCount);
    dynamic_array<TransformCurveBinding> curves(kMemTempAlloc);
    dynamic_array<Transform*> targets(kMemTempAlloc);
    for (size_t i = 0; i < curveCount; ++i)
    {
        const ClipSetTransformBinding& binding = clipSet.transformBindings[i];
        curves.push_back(TransformCurveBinding{binding.path, int32_t(binding.attribute)});
        const TransformBindingEntry* entry = findByPath(binding.path);
        Transform* target = entry != nullptr ? entry->transform : nullptr;
        // Human bones are driven by the human pose, so a generic curve on one must not write to
        // it. The curve stays in the list with a null target, which keeps the value indices of the
        // curves after it correct.
        if (entry != nullptr && IsHumanBoneNode(avatar, entry->skeletonIndex))
            target = nullptr;
        targets.push_back(target);
    }

    // Constant curves past the last one whose value differs from what the transforms hold add nothing.
    size_t kept = curveCount;
    if (m_AllowConstantClipSamplingOptimization && curveCount != 0)
    {
        dynamic_array<float> defaults(kMemTempAlloc);
        size_t width = 0, tailWidth = 0;
        // Curves from varyingTransformCount on are constant, and their floats form the tail of the
        // defaults. If three curves take 3, 4 and 3 floats and the first two vary, width is 10,
        // tailWidth is 3 and the tail starts at 7. With five constant values, it is filled from
        // the last three, indices 2 to 4.
        for (size_t i = 0; i < curveCount; ++i)
        {
            const uint32_t w = TransformCurveFloatCount(curves[i].bindingType);
            width += w;
            if (i >= clipSet.varyingTransformCount)
                tailWidth += w;
        }
        defaults.resize_initialized(width, 0.0f);
        const size_t tailStart = width - tailWidth;
        for (size_t k = 0; k < tailWidth && k < clipSet.constantValueCount; ++k)
            defaults[tailStart + k] = clipSet.constantValues[clipSet.constantValueCount - tailWidth + k];
        AnimatorBindingView view;
        view.transformCurves = curves.data();
        view.transforms = targets.data();
        view.transformCount = curveCount;
        view.avatar = avatar;
        // The result is used as a count: curves from this index on are dropped and get no value
        // slot.
        kept = FindLastChangedBinding(view, defaults.data(), size_t(clipSet.varyingTransformCount),
                                      m_HasTransformHierarchy);
    }

    // Each kind of curve numbers its values separately, with Euler and quaternion curves sharing
    // the rotation count. The sequence position, rotation, position, scale, Euler gets the indices
    // 0, 0, 1, 0, 1. WriteDefaultValues repeats this count to find the values again, so the two
    // loops must stay in step.
    uint32_t positions = 0, rotations = 0, scales = 0;
    for (size_t i = 0; i < kept; ++i)
    {
        const int32_t type = curves[i].bindingType;
        int32_t running;
        if (type == kTransformAttributePosition)
            running = int32_t(positions++);
        else if (type == kTransformAttributeScale)
            running = int32_t(scales++);
        else if (type == kTransformAttributeRotation || type == kTransformAttributeEuler)
            running = int32_t(rotations++);
        else
            running = -1;
        bindings->transformCurves.push_back(curves[i]);
        bindings->transformTargets.transforms.push_back(targets[i]);
        // Comes after the counting, because a curve without a target still takes up its value
        // index.
        if (targets[i] == nullptr)
            continue;
        if (targets[i] == root)
        {
            if (type == kTransformAttributePosition)
                bindings->rootPositionIndex = running;
            else if (type == kTransformAttributeScale)
                bindings->rootScaleIndex = running;
            else if (running != -1)
                bindings->rootRotationIndex = running;
        }
        // Scale curves set the bits 1, 2 and 8; the other kinds set only 1 and 2.
        bindings->transformChangeMask |= type == kTransformAttributeScale ? 11u : 3u;
    }
    // True when every constant curve was dropped, so that just the varying ones remain.
    bindings->transformsComplete =
        m_AllowConstantClipSamplingOptimization && kept == size_t(clipSet.varyingTransformCount);

    // Float and reference properties bind through the cache, on the transform of their path.
    AnimationBindingCache* cache = GetAnimationBindingCache();
    auto bindProperties = [&](const GenericBinding* list, uint64_t count, dynamic_array<BoundCurve>& out) {
        for (uint64_t i = 0; i < count; ++i)
        {
            BoundCurve bound;
            Transform* target = nullptr;
            if (m_HasTransformHierarchy)
            {
                if (const TransformBindingEntry* entry = findByPath(list[i].path))
                    target = entry->transform;
            }
            else if (skeleton != nullptr)
            {
                const int32_t node = FindSkeletonNodeById(*skeleton, list[i].path);
                for (const TransformBindingEntry& entry : entries)
                    if (node != -1 && entry.skeletonIndex == node)
                        target = entry.transform;
            }
            if (cache != nullptr && target != nullptr)
                cache->BindCurve(list[i], *target, bound);
            // Pushed even when no target was found. The lists must match the clip set's bindings
            // one to one, because WriteDefaultValues uses the same index for the curve and its
            // default value.
            out.push_back(bound);
        }
    };
    bindProperties(clipSet.floatBindings, clipSet.floatBindingCount, bindings->properties.floats);
    bindProperties(clipSet.referenceBindings, clipSet.referenceBindingCount, bindings->properties.references);

    const ValueArrayConstant& constant = *clipSet.clipSet->valueConstant;
    const uint32_t entryCount =
        uint32_t(clipSet.floatBindingCount + clipSet.referenceBindingCount + (positions + rotations + scales));
    // Counts only the transform curves that were kept, and never exceeds the value constant. Four
    // floats, one reference and three kept transform curves make 8 entries; if the constant has 6,
    // then 6 are used.
    bindings->memory = CreateBindingMemory(this, constant, std::min(entryCount, constant.m_Count), skeleton, allocator);
    if (bindings->memory == nullptr)
    {
        DestroyGenericBindings(bindings, allocator);
        return nullptr;
    }
    AssignNodeSlots(bindings->transformCurves.data(), skeleton, bindings->transformCurves.size(), nullptr, nullptr,
                    false, bindings->memory->nodeSlots);
    // Exposed transforms exist only without a hierarchy, and their flags depend on the node slots
    // assigned just above.
    if (!m_HasTransformHierarchy)
        MarkScaledExposedTransforms(*bindings, runtime.skeleton, avatar, skeleton);
    TrackBoundObjects(bindings->transformTargets);
    TrackBoundObjects(bindings->properties);
    AnimatorBindingView view;
    view.transformCurves = bindings->transformCurves.data();
    view.transforms = bindings->transformTargets.transforms.data();
    view.transformCount = bindings->transformCurves.size();
    view.floatCurves = bindings->properties.floats.data();
    view.floatCount = bindings->properties.floats.size();
    view.referenceCurves = bindings->properties.references.data();
    view.referenceCount = bindings->properties.references.size();
    view.avatar = avatar;
    view.nodeSlots = bindings->memory->nodeSlots;
    // Must happen before any animation is written to the targets, since these values are what
    // WriteDefaultValues later restores.
    ReadDefaultValues(view, *bindings->memory->values, m_HasTransformHierarchy);
    return bindings;
}

// Gathers borrowed pointers and flags for the playables. It copies none of the data behind the
// pointers, so it has to run again after the bindings change. Without bindings or their memory the
// context is reset to its default state.
void Animator::BuildBindingContext()
{
    AnimationBindingContext& context = m_BindingContext;
    const AnimatorAvatarRuntime& runtime = m_AvatarRuntime;
    const AnimatorGenericBindings* bindings = runtime.generic.bindings;
    if (bindings == nullptr || bindings->memory == nullptr)
    {
        context = AnimationBindingContext();
        return;
    }
    // The clip set is present whenever bindings are, because BindController stores it first and
    // ClearGenericBindings drops both.
    const AnimationClipSet* set = runtime.generic.clipSetBindings->clipSet;
    context.valueConstant = bindings->memory->constant;
    context.defaultValues = bindings->memory->values;
    context.valueSetConstant = bindings->memory->constant;
    context.avatar = runtime.avatarConstant;
    context.genericBindingCount = uint32_t(runtime.generic.clipSetBindings->floatBindingCount);
    context.genericBindings = runtime.generic.clipSetBindings->floatBindings;
    // Readers of the context see the per-node slots as one flat array of int32_t indices, so the
    // layout of BoneValueBinding matters to them.
    context.nodeValueIndices = reinterpret_cast<const int32_t*>(bindings->memory->nodeSlots);
    context.clipEntries = set->clips;
    context.clipEntryCount = set->clipCount;
    context.specialValueIndex = set->gravityWeightIndex;
    // A negative kind becomes 0 instead of wrapping to a huge unsigned count.
    context.furtherCount = uint32_t(std::max(set->clipSetKind, 0));
    context.rootPositionIndex = bindings->rootPositionIndex;
    context.rootRotationIndex = bindings->rootRotationIndex;
    context.rootScaleIndex = bindings->rootScaleIndex;
    // True when at least one of the three root indices is set.
    context.hasTransforms = !(bindings->rootPositionIndex == -1 && bindings->rootRotationIndex == -1) ||
                            bindings->rootScaleIndex != -1;
    context.transformsComplete = bindings->transformsComplete;
    const bool human = HasHumanSkeleton(*runtime.avatarConstant);
    // Stays false for humans even when the output has a motion part.
    context.hasRootMotion = !human && runtime.output != nullptr && runtime.output->motion != nullptr;
    context.isHuman = human;
    context.singleHumanPose = runtime.input != nullptr && runtime.input->skipHumanPose;
    context.useTableCounts = m_ControllerPlayables.empty();
    context.behaviourTarget = this;
}

// Rebuilds the context first, so each output's tree is bound against the current bindings, or
// against an empty context when the clips could not be bound.
void Animator::BindPlayables()
{
    BuildBindingContext();
    for (const AnimatorOutputBinding& entry : m_Outputs)
        if (Playable* source = GetBindingSourcePlayable(entry))
        {
            AnimationPlayable& tree = *static_cast<AnimationPlayable*>(source);
            BindAnimationTree(tree, m_BindingContext, AnimationBindMode::kFullRebind);
            // Clears the tree's topology flags, so that the next check finds it settled.
            tree.CapturePoses(m_BindingContext, nullptr);
        }
    NoteStateMachineBehaviours();
}

// Looks at the controllers gathered by the last CollectControllerPlayables call, so it has to run
// again whenever that list changes.
void Animator::NoteStateMachineBehaviours()
{
    m_HasStateMachineBehaviours = false;
    for (const AnimatorControllerPlayable* playable : m_ControllerPlayables)
        m_HasStateMachineBehaviours |= playable->HasBehaviours();
}

void Animator::CheckOutput(Playable* source, int32_t port)
{
    if (!IsGameObjectActiveInHierarchy())
        return;
    Playable* found = FindAnimationSource(source, port);
    if (found == nullptr)
        return;
    AnimationPlayable& tree = *static_cast<AnimationPlayable*>(found);
    // The topology test comes first, so a settled tree does not trigger the on-demand bind inside
    // IsBound.
    if (tree.HasTopologyChanged() && IsBound())
    {
        // Has to come before the clear, because the default values live in the memory that
        // ClearGenericBindings frees. Targets that the new clips no longer animate would otherwise
        // keep their last animated value, and the rebuild would read animated values as defaults.
        WriteDefaultValues();
        ClearGenericBindings();
        BindController();
        BindPlayables();
    }
    if (HasBindings())
        BuildBindingContext();
    CollectControllerPlayables();
}

void Animator::CollectControllerPlayables()
{
    dynamic_array<Playable*> found(kMemTempAlloc);
    for (const AnimatorOutputBinding& entry : m_Outputs)
        if (Playable* source = GetBindingSourcePlayable(entry))
            static_cast<AnimationPlayable*>(source)->CollectControllerPlayables(found);
    m_ControllerPlayables.clear();
    for (Playable* playable : found)
    {
        AnimatorControllerPlayable* controller = static_cast<AnimatorControllerPlayable*>(playable);
        m_ControllerPlayables.push_back(controller);
        controller->SetBehaviourOwner(this);
        // The maximum only grows here: counts of 2, 5 and then 3 leave it at 5. A controller that
        // is not initialized counts as 0 layers.
        m_MaxLayerCount = std::max(m_MaxLayerCount, controller->IsInitialized() ? controller->GetLayerCount() : 0);
    }
    NoteStateMachineBehaviours();
}

// Puts bound properties, human bones and generic transforms back to the values recorded at bind
// time. It does nothing until both the avatar and the generic bindings exist.
void Animator::WriteDefaultValues()
{
    const AnimatorAvatarRuntime& runtime = m_AvatarRuntime;
    const AnimatorGenericBindings* bindings = runtime.generic.bindings;
    if (bindings == nullptr || !runtime.isAvatarBound || bindings->memory == nullptr)
        return;
    const ValueArray& defaults = *bindings->memory->values;
    for (size_t i = 0; i < bindings->properties.floats.size() && i < defaults.m_FloatCount; ++i)
        SetBoundFloatValue(bindings->properties.floats[i], defaults.m_FloatValues[i]);
    // Object references keep their instance IDs in the integer slots.
    for (size_t i = 0; i < bindings->properties.references.size() && i < defaults.m_IntCount; ++i)
        if (bindings->properties.references[i].boundType != 0)
            SetBoundObjectReference(bindings->properties.references[i], defaults.m_IntValues[i]);

    // A human's bones go back to the pose they had when bound; the human pose drives them.
    if (HasHumanSkeleton(*runtime.avatarConstant))
    {
        // capturedPose is packed while the slots may have gaps, so this counts the non-null slots
        // passed so far. With slots A, null, C, the pose for C is entry 1. Node 0 is counted but
        // not moved. Without a hierarchy no pose is captured, and the size test leaves the
        // transforms alone.
        size_t captured = 0;
        const dynamic_array<Transform*>& slots = runtime.skeleton.bound.transforms;
        for (size_t node = 0; node < slots.size(); ++node)
        {
            Transform* transform = slots[node];
            if (transform == nullptr)
                continue;
            if (node != 0 && captured < runtime.skeleton.capturedPose.size())
            {
                transform->SetLocalPosition(runtime.skeleton.capturedPose[captured].position);
                transform->SetLocalRotation(runtime.skeleton.capturedPose[captured].rotation);
            }
            ++captured;
        }
    }

    Transform* self = TransformOf(*this);
    uint32_t positions = 0, rotations = 0, scales = 0;
    for (size_t i = 0; i < bindings->transformCurves.size(); ++i)
    {
        const int32_t type = bindings->transformCurves[i].bindingType;
        uint32_t* running = type == kTransformAttributePosition ? &positions
                            : type == kTransformAttributeScale  ? &scales
                            : (type == kTransformAttributeRotation || type == kTransformAttributeEuler) ? &rotations
                                                                                                        : nullptr;
        if (running == nullptr)
            continue;
        // Advanced before the target is tested, so that curves without a target use up an index
        // just as they did in BuildGenericBindings.
        const uint32_t index = (*running)++;
        Transform* target = bindings->transformTargets.transforms[i];
        // With root motion applied, the animator's own transform carries the movement built up so
        // far, and restoring it would throw the object back to where it was bound.
        if (target == nullptr || (target == self && m_ApplyRootMotion))
            continue;
        if (type == kTransformAttributePosition && index < defaults.m_PositionCount)
        {
            const float3& p = defaults.m_PositionValues[index];
            target->SetLocalPosition(Vector3f(p.x, p.y, p.z));
        }
        else if (type == kTransformAttributeScale && index < defaults.m_ScaleCount)
        {
            const float3& s = defaults.m_ScaleValues[index];
            target->SetLocalScale(Vector3f(s.x, s.y, s.z));
        }
        else if (index < defaults.m_QuaternionCount)
        {
            const float4& q = defaults.m_QuaternionValues[index];
            target->SetLocalRotation(Quaternionf(q.x, q.y, q.z, q.w));
        }
    }
}

// Binds the avatar on demand, without needing the object to be active as Rebind does. The
// ClearBindings call also drops any generic bindings. The result can still be null when there is
// no avatar data to bind.
const AvatarConstant* Animator::GetAvatarConstant()
{
    if (!m_AvatarRuntime.isAvatarBound)
    {
        ClearBindings();
        BindAvatar();
    }
    return m_AvatarRuntime.avatarConstant;
}

// Asks the assigned avatar and not the runtime, so the answer does not depend on anything being
// bound.
bool Animator::IsHuman() const
{
    const Avatar* avatar = m_Avatar;
    return avatar != nullptr && avatar->GetAsset() != nullptr && HasHumanSkeleton(*avatar->GetAsset());
}

// Copies the list of pointers, so the caller's array need not outlive the call. The generic
// bindings were built from the old clips and are dropped at once; nothing is rebuilt here.
void Animator::SetBoundClips(AnimationClip* const* clips, size_t count)
{
    m_BoundClips.assign(clips, clips + count);
    ClearGenericBindings();
}

