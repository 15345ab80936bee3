/*
 * Merges the bindings of many clips into one value layout and records, for each clip, which of its
 * curves feeds each value. A first pass over the clips collects the distinct bindings in a map and
 * learns which of them vary; a sort then fixes their order and numbers them by kind; a second pass
 * fills each clip's index arrays from those numbers. Both passes walk a clip's bindings with a
 * running curve offset, so they must agree on component counts and on where the bindings stop.
 * Working lists use temporary memory, while the result comes from the caller's allocator and has
 * to go back to the same one.
 */
#include "Runtime/Animation/Clips/ClipSetBindings.h"

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/ClipBindingConstant.h"
#include "Runtime/Animation/Kinevra/Clip/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"
#include "Runtime/Animation/Kinevra/Values/ValueArrayOps.h"
#include "Runtime/Animation/Kinevra/Values/ValueNameTable.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace
{
// Selects the index array a binding is written to. A kKindNone binding has no value in the layout,
// yet its curves still count towards the clip's running offset.
enum BindingKind : uint32_t
{
    kKindFloat = 1,
    kKindReference = 3,
    kKindPosition = 6,
    kKindRotation = 7,
    kKindScale = 8,
    kKindNone = 10,
};

// Moves only forwards: unseen, then constant, then varying. Once a binding varies, no later clip
// makes it constant again.
enum BindingState : uint8_t
{
    kStateUnseen = 0,
    kStateConstant = 2,
    kStateVarying = 3,
};

// A rotation is stored either as a quaternion (2) or as Euler angles (4); both drive the same
// value.
bool IsRotation(uint32_t attribute)
{
    return attribute == 2 || attribute == 4;
}

// Compares the exact class ID, so a class derived from Transform would not count.
bool OnTransform(const GenericBinding& binding)
{
    return binding.typeID == Transform::GetClassTypeRecord()->persistentTypeID;
}

// The attribute number has this meaning for transforms only: a float property whose attribute
// happens to be 2 still takes one curve, not four.
uint32_t ComponentCount(const GenericBinding& binding)
{
    return OnTransform(binding) ? TransformAttributeComponentCount(binding.attribute) : 1;
}

// Has to give equal keys equal hashes, so both rotation forms share one constant. 0x20002 is 2 *
// 65537, the hash attribute 2 would get anyway; attribute 4 is folded onto it.
struct BindingKeyHash
{
    size_t operator()(const GenericBinding& b) const
    {
        return b.path ^ (IsRotation(b.attribute) ? 0x20002u : b.attribute * 65537u);
    }
};

// Two rotations on the same path match whatever their form. Their custom types are left out
// because for Euler curves that field carries the rotation order, which may differ between clips.
struct BindingKeyEqual
{
    bool operator()(const GenericBinding& a, const GenericBinding& b) const
    {
        const bool rotations = IsRotation(a.attribute) && IsRotation(b.attribute);
        return a.path == b.path && (a.attribute == b.attribute || rotations) &&
               a.script.GetInstanceID() == b.script.GetInstanceID() && a.typeID == b.typeID &&
               a.isPPtrCurve == b.isPPtrCurve && (rotations || a.customType == b.customType);
    }
};

// What the passes learn about one distinct binding. The index counts within its kind and is -1
// when the binding has no value; the constant is meaningful only while the state is
// kStateConstant.
struct BindingInfo
{
    uint32_t kind = kKindNone;
    int32_t index = -1;
    uint8_t state = kStateUnseen;
    float constant[4] = {};
};

using BindingMap =
    std::unordered_map<GenericBinding, BindingInfo, BindingKeyHash, BindingKeyEqual,
                       stl_allocator<std::pair<const GenericBinding, BindingInfo>, kMemTempAlloc, 16>>;

// Transform attribute groups: position, rotation (both forms), scale, then the rest in value order.
uint32_t AttributeGroup(uint32_t attribute)
{
    switch (attribute)
    {
    case 1:
        return 0;
    case 2:
    case 4:
        return 1;
    case 3:
        return 2;
    default:
        return 3;
    }
}

// Keeps the sort in step with BindingKeyEqual, which does not tell the two rotation forms apart.
int32_t RotationFolded(uint32_t attribute)
{
    return static_cast<int32_t>(attribute == 4 ? 2 : attribute);
}

// A strict ordering, as std::sort requires. Transforms come first, grouped as positions, rotations
// and scales; the value constants written later rely on that grouping.
bool SortsBefore(const GenericBinding& a, const GenericBinding& b)
{
    const bool ta = OnTransform(a), tb = OnTransform(b);
    if (ta != tb)
        return ta;
    if (ta)
    {
        const uint32_t ga = AttributeGroup(a.attribute), gb = AttributeGroup(b.attribute);
        if (ga != gb)
            return ga < gb;
        // The last group mixes unrelated attributes, so these are ordered by attribute before
        // path. In the other groups the attribute is already settled, with 2 and 4 treated as one.
        if (ga == 3 && a.attribute != b.attribute)
            return a.attribute < b.attribute;
        return a.path < b.path;
    }
    if (a.typeID != b.typeID)
        return a.typeID < b.typeID;
    if (a.isPPtrCurve != b.isPPtrCurve)
        return a.isPPtrCurve < b.isPPtrCurve;
    if (a.customType != b.customType)
        return a.customType < b.customType;
    if (a.path != b.path)
        return a.path < b.path;
    if (a.script.GetInstanceID() != b.script.GetInstanceID())
        return a.script.GetInstanceID() < b.script.GetInstanceID();
    return RotationFolded(a.attribute) < RotationFolded(b.attribute);
}

// A muscle clip's root or goal curves make its clips carry root motion.
bool HasRootMotionCurves(const kinevra::ClipMuscleConstant& muscle)
{
    // An entry of -1 means that no curve feeds it; one that is set among these is enough.
    for (int index : {0, 2, 4, 6})
        if (muscle.m_IndexArray[index] != -1)
            return true;
    for (int index : {7, 8, 10, 12})
        if (muscle.m_IndexArray[index] != -1)
            return true;
    return false;
}

// A clip's curves as one numbered run, with the constant ones last. Curve number i at or past the
// animated count has its value at constants[i - animated].
struct ClipCurves
{
    uint32_t total = 0;
    uint32_t animated = 0;
    const float* constants = nullptr;
};

ClipCurves CountCurves(const kinevra::ClipMuscleConstant& muscle)
{
    ClipCurves curves;
    if (muscle.m_Clip.IsNull())
        return curves;
    const kinevra::Clip& clip = *muscle.m_Clip;
    // Summed in 64 bits so that large counts cannot wrap. With 10 streamed, 5 dense and 4 constant
    // curves the total is 19 and 15 are animated, so curve 16 reads constants[1].
    const uint64_t total = uint64_t(clip.m_StreamedClip.curveCount) + clip.m_DenseClip.m_CurveCount +
                           clip.m_ConstantClip.curveCount;
    curves.total = static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
    curves.animated = curves.total - std::min(curves.total, clip.m_ConstantClip.curveCount);
    curves.constants = clip.m_ConstantClip.data.Get();
    return curves;
}

// How many of the clip's bindings fit inside its values; one error names a clip that claims more.
size_t FittingBindingCount(const AnimationClip& clip, const ClipCurves& curves, bool report)
{
    const dynamic_array<GenericBinding>& bindings = clip.m_ClipBindingConstant.genericBindings;
    uint64_t c = 0;
    for (size_t i = 0; i < bindings.size(); ++i)
    {
        c += ComponentCount(bindings[i]);
        // A binding has to fit with all its components. With 7 curves, a position (3) and a
        // quaternion (4) fit exactly; a float after them brings the sum to 8, and 2 is returned.
        if (c > curves.total)
        {
            if (report)
                LogReport(kLogModeError, clip.GetInstanceID(),
                          "Animation clip '%s' binds more values than its %u curves; its bindings from index %zu on "
                          "are ignored.",
                          clip.GetName(), curves.total, i);
            return i;
        }
    }
    return bindings.size();
}

// An empty source gives null without counting as a failure. The flag is only ever set here, never
// cleared, so a caller can make several copies and test it once. The copy is bytewise and 4-byte
// aligned, so T must suit both.
template <typename T>
T* CopyToAllocator(const dynamic_array<T>& source, kinevra::memory::Allocator& allocator, bool& failed)
{
    if (source.empty())
        return nullptr;
    T* copy = static_cast<T*>(allocator.Allocate(sizeof(T) * source.size(), 4));
    if (copy == nullptr)
    {
        failed = true;
        return nullptr;
    }
    std::memcpy(static_cast<void*>(copy), source.data(), sizeof(T) * source.size());
    return copy;
}

// The fill value stands for what a clip does not bind: -1 for a curve index, 0 for a rotation
// order. A count of zero gives null and is no failure.
int16_t* NewIndexArray(uint32_t count, int16_t fill, kinevra::memory::Allocator& allocator, bool& failed)
{
    if (count == 0)
        return nullptr;
    int16_t* array = kinevra::NewRecords<int16_t>(allocator, count);
    if (array == nullptr)
    {
        failed = true;
        return nullptr;
    }
    std::fill(array, array + count, fill);
    return array;
}

// Capped because plain narrowing would turn an offset such as 40000 into a negative number.
int16_t CurveIndex(uint32_t c)
{
    return static_cast<int16_t>(std::min<uint32_t>(c, INT16_MAX));
}
} // namespace

// Both passes advance through a clip's curves by this count, so a changed number here shifts every
// binding that follows it in the clip.
uint32_t TransformAttributeComponentCount(uint32_t attribute)
{
    switch (attribute)
    {
    case 2:
        return 4;
    case 1:
    case 3:
    case 4:
        return 3;
    default:
        return 1;
    }
}

// Once the set exists, every failure path destroys it before returning null. A count beyond 32
// bits also gives null, before anything is allocated.
ClipSetBindings* BuildClipSetBindings(AnimationClip* const* clips, size_t count,
                                      kinevra::memory::Allocator& allocator)
{
    using namespace kinevra;
    if (count > UINT32_MAX)
        return nullptr;
    AnimationClipSet* set = CreateAnimationClipSet(static_cast<uint32_t>(count), allocator);
    if (set == nullptr)
        return nullptr;
    set->clipSetKind = 4;

    // Only clips with a muscle clip take part; their bindings stop where their values end.
    struct Participant
    {
        // A clip that has a muscle clip, with its curve counts and the number of its bindings that
        // may be walked. The entry points into the set, so it is valid only as long as the set is.
        AnimationClip* clip;
        const ClipMuscleConstant* muscle;
        ClipCurves curves;
        size_t bindingCount;
        AnimationClipSetEntry* entry;
    };
    dynamic_array<Participant> participants(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        AnimationClip* clip = clips[i];
        // Recorded before the null test, so that entry i belongs to clips[i] even when the clip
        // contributes nothing.
        set->clips[i].clip = clip;
        const ClipMuscleConstant* muscle = clip != nullptr ? clip->GetMuscleClip() : nullptr;
        if (muscle == nullptr)
            continue;
        // Points into the clip's own array rather than copying it, so that array has to stay in
        // place while the set is in use.
        set->clips[i].pptrCurveMapping = clip->m_ClipBindingConstant.pptrCurveMapping.data();
        // The flag belongs to the whole set: one such clip is enough.
        if (HasRootMotionCurves(*muscle))
            set->flags |= kClipSetHasRootMotion;
        const ClipCurves curves = CountCurves(*muscle);
        participants.push_back(Participant{clip, muscle, curves, FittingBindingCount(*clip, curves, true), &set->clips[i]});
    }

    // The key that stays in the map is the first one met. A rotation that is a quaternion in the
    // first clip and Euler in the second is therefore listed with attribute 2.
    BindingMap map(0, BindingKeyHash(), BindingKeyEqual());
    for (const Participant& p : participants)
    {
        const dynamic_array<GenericBinding>& bindings = p.clip->m_ClipBindingConstant.genericBindings;
        uint32_t c = 0;
        for (size_t b = 0; b < p.bindingCount; ++b)
        {
            const GenericBinding& binding = bindings[b];
            const uint32_t components = ComponentCount(binding);
            BindingInfo& info = map[binding];
            // Only a transform binding that starts within the constant curves can be constant;
            // properties and references always count as varying.
            if (c < p.curves.animated || !OnTransform(binding) || p.curves.constants == nullptr)
                info.state = kStateVarying;
            else if (info.state == kStateUnseen)
            {
                info.state = kStateConstant;
                // The offset is rebased to the start of the constant curves: with 15 animated
                // curves, a position at curve 18 takes constants[3] to constants[5].
                for (uint32_t k = 0; k < components && k < 4; ++k)
                    info.constant[k] = p.curves.constants[c - p.curves.animated + k];
            }
            else if (info.state == kStateConstant)
            {
                // Compared with the value of the first clip that had the binding, not of the
                // previous clip, so small differences cannot add up unnoticed. 0.5 against 0.50001
                // makes the binding varying.
                for (uint32_t k = 0; k < components && k < 4; ++k)
                    if (std::fabs(info.constant[k] - p.curves.constants[c - p.curves.animated + k]) > 0.000001f)
                        info.state = kStateVarying;
            }
            // Advances for every binding, whatever its state, or the next one would read the wrong
            // curves.
            c += components;
        }
    }

    dynamic_array<GenericBinding> sorted(kMemTempAlloc);
    sorted.reserve(map.size());
    for (const auto& entry : map)
        sorted.push_back(entry.first);
    // The map's iteration order means nothing; the indices handed out below follow this sorted
    // order.
    std::sort(sorted.begin(), sorted.end(), SortsBefore);

    const int32_t animatorType = Animator::GetClassTypeRecord()->persistentTypeID;
    uint32_t positions = 0, rotations = 0, scales = 0, floats = 0, references = 0;
    dynamic_array<GenericBinding> floatList(kMemTempAlloc), referenceList(kMemTempAlloc);
    dynamic_array<ClipSetTransformBinding> transformList(kMemTempAlloc);
    dynamic_array<float> constantValues(kMemTempAlloc);
    uint64_t varyingTransforms = 0;
    for (const GenericBinding& binding : sorted)
    {
        // The entry exists already, and the reference lets the kind and index be stored where the
        // second pass looks them up.
        BindingInfo& info = map[binding];
        if (OnTransform(binding))
        {
            switch (binding.attribute)
            {
            case 1:
                info.kind = kKindPosition, info.index = int32_t(positions++);
                break;
            case 2:
            case 4:
                info.kind = kKindRotation, info.index = int32_t(rotations++);
                break;
            case 3:
                info.kind = kKindScale, info.index = int32_t(scales++);
                break;
            default:
                // An attribute outside 1 to 4 gets no value in the layout but is still listed
                // among the transform bindings below.
                info.kind = kKindNone, info.index = -1;
                break;
            }
            transformList.push_back(ClipSetTransformBinding{binding.path, binding.attribute});
            // Ends up one past the last varying binding. The sequence varying, constant, varying,
            // constant gives 3, and the values of both constant bindings are still stored.
            if (info.state == kStateVarying)
                varyingTransforms = transformList.size();
            else
                constantValues.insert(constantValues.end(), info.constant,
                                      info.constant + TransformAttributeComponentCount(binding.attribute));
        }
        else if (binding.isPPtrCurve != 0)
        {
            // Tested before the humanoid case, so a binding that shows objects is a reference
            // whatever its class.
            info.kind = kKindReference, info.index = int32_t(references++);
            referenceList.push_back(binding);
        }
        else if (binding.typeID == animatorType && binding.customType == kHumanMuscleCustomType)
            info.kind = kKindNone, info.index = -1;
        else
        {
            // What remains after transforms, references and the animator's humanoid channels is a
            // plain float property.
            info.kind = kKindFloat, info.index = int32_t(floats++);
            floatList.push_back(binding);
        }
    }

    // Shared by all allocations from here on, so one test can cover a group of them.
    bool failed = false;
    for (const Participant& p : participants)
    {
        ClipValueBindings& out = p.entry->bindings;
        int16_t* positionArray = NewIndexArray(positions, -1, allocator, failed);
        int16_t* quaternionArray = NewIndexArray(rotations, -1, allocator, failed);
        int16_t* eulerArray = NewIndexArray(rotations, -1, allocator, failed);
        int16_t* orderArray = NewIndexArray(rotations, 0, allocator, failed);
        int16_t* scaleArray = NewIndexArray(scales, -1, allocator, failed);
        int16_t* floatArray = NewIndexArray(floats, -1, allocator, failed);
        int16_t* referenceArray = NewIndexArray(references, -1, allocator, failed);
        // Stored in the entry before the failure test, so arrays already allocated stay reachable
        // from the set when it is destroyed.
        out.positions = positionArray, out.quaternions = quaternionArray, out.eulers = eulerArray;
        out.eulerOrders = orderArray, out.scales = scaleArray, out.floats = floatArray, out.ints = referenceArray;
        if (failed)
            break;
        const dynamic_array<GenericBinding>& bindings = p.clip->m_ClipBindingConstant.genericBindings;
        // The offset c restarts at 0 for each clip, as in the first pass; varyingEnd becomes one
        // past the last curve of a varying binding.
        uint32_t c = 0, varyingEnd = 0;
        for (size_t b = 0; b < p.bindingCount; ++b)
        {
            const GenericBinding& binding = bindings[b];
            // Always finds an entry, because the first pass walked the same bindings up to the
            // same bindingCount.
            const BindingInfo& info = map[binding];
            const int32_t index = info.index;
            switch (info.kind)
            {
            case kKindPosition:
                positionArray[index] = CurveIndex(c);
                break;
            case kKindScale:
                scaleArray[index] = CurveIndex(c);
                break;
            case kKindFloat:
                floatArray[index] = CurveIndex(c);
                break;
            case kKindReference:
                referenceArray[index] = CurveIndex(c);
                break;
            case kKindRotation:
                // Both forms share one rotation index, but a clip fills only the array of the form
                // it stores; the other keeps -1 there.
                if (binding.attribute == 2)
                    quaternionArray[index] = CurveIndex(c);
                else
                {
                    eulerArray[index] = CurveIndex(c);
                    // Orders run 0..5 from custom type 10; anything else in a file reads as the first.
                    const int32_t order = int32_t(binding.customType) - 10;
                    // Custom type 12 gives order 2, while custom type 0 gives -10 and falls back
                    // to 0.
                    orderArray[index] = static_cast<int16_t>(order >= 0 && order <= 5 ? order : 0);
                }
                break;
            default:
                break;
            }
            c += ComponentCount(binding);
            // Includes varying bindings without a value of their own, such as humanoid channels,
            // since their curves are needed too.
            if (info.state == kStateVarying)
                varyingEnd = c;
        }
        // The muscle clip reads curves by index as well, so the bound count has to reach past the
        // largest of them.
        int32_t largestIndex = -1;
        for (int32_t index : p.muscle->m_IndexArray)
            largestIndex = std::max(largestIndex, index);
        // With varying curves ending at 12 and a largest muscle index of 20, the count is 21. If
        // every index is -1 and nothing varies, it is 0.
        p.entry->boundValueCount = std::max<uint32_t>(varyingEnd, uint32_t(largestIndex + 1));
    }

    // Humanoid channels and unknown transform attributes are left out, just as they are skipped
    // when the constants are filled in below.
    const uint32_t valueCount = floats + references + positions + rotations + scales;
    set->valueConstant = failed ? nullptr : CreateValueArrayConstant(kFloatType, valueCount, allocator);
    if (set->valueConstant == nullptr)
    {
        DestroyAnimationClipSet(set, allocator);
        return nullptr;
    }
    // Runs through all value constants in the order floats, references, positions, rotations,
    // scales, while each m_Index restarts from 0 for its type.
    uint32_t next = 0;
    for (size_t k = 0; k < floatList.size(); ++k)
        set->valueConstant->m_ValueArray[next++] = ValueConstant{floatList[k].attribute, kFloatType, uint32_t(k)};
    for (size_t k = 0; k < referenceList.size(); ++k)
        set->valueConstant->m_ValueArray[next++] =
            ValueConstant{referenceList[k].attribute, kInt32Type, uint32_t(k)};
    // Next index for positions, rotations and scales. The list is in sorted order, so these
    // numbers equal the indices given to the bindings above.
    uint32_t typed[3] = {};
    for (const ClipSetTransformBinding& binding : transformList)
    {
        const uint32_t slot = binding.attribute == 1 ? 0 : IsRotation(binding.attribute) ? 1 : binding.attribute == 3 ? 2 : 3;
        if (slot == 3)
            continue;
        // The ID is the path, so one object's position, rotation and scale share it and differ by
        // type. The addition relies on the rotation and scale types directly following
        // kPositionType.
        set->valueConstant->m_ValueArray[next++] = ValueConstant{binding.path, kPositionType + slot, typed[slot]++};
    }
    const uint32_t gravityID = GetValueNameID(kValueNameGravityWeight);
    // The type is compared too, because a transform's path could equal the ID. What is stored is
    // the index among the floats, not the position i.
    for (uint32_t i = 0; i < valueCount; ++i)
        if (set->valueConstant->m_ValueArray[i].m_ID == gravityID && set->valueConstant->m_ValueArray[i].m_Type == kFloatType)
        {
            set->gravityWeightIndex = int32_t(set->valueConstant->m_ValueArray[i].m_Index);
            break;
        }

    ClipSetBindings* result = NewRecords<ClipSetBindings>(allocator, 1);
    if (result == nullptr)
    {
        DestroyAnimationClipSet(set, allocator);
        return nullptr;
    }
    // From here the result owns the set, and a single DestroyClipSetBindings call covers both.
    result->clipSet = set;
    result->floatBindingCount = floatList.size();
    result->floatBindings = CopyToAllocator(floatList, allocator, failed);
    result->referenceBindingCount = referenceList.size();
    result->referenceBindings = CopyToAllocator(referenceList, allocator, failed);
    result->varyingTransformCount = varyingTransforms;
    result->transformBindingCount = transformList.size();
    result->transformBindings = CopyToAllocator(transformList, allocator, failed);
    result->constantValueCount = constantValues.size();
    result->constantValues = CopyToAllocator(constantValues, allocator, failed);
    // One test for all four copies; a copy that failed has left its pointer null.
    if (failed)
    {
        DestroyClipSetBindings(result, allocator);
        return nullptr;
    }
    return result;
}

ClipSetBindings* BuildClipSetBindingsFromReferences(const PPtr<AnimationClip>* clips, size_t count,
                                                    kinevra::memory::Allocator& allocator)
{
    dynamic_array<AnimationClip*> resolved(kMemDynamicArray);
    if (!resolved.resize_uninitialized(count))
        return nullptr;
    // The array was resized without initializing it, so each slot has to be written here,
    // including those whose reference gives null.
    for (size_t i = 0; i < count; ++i)
        resolved[i] = clips[i];
    return BuildClipSetBindings(resolved.data(), count, allocator);
}

// Accepts null. The record itself goes last, since the pointers to everything else are read from
// it.
void DestroyClipSetBindings(ClipSetBindings* bindings, kinevra::memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    allocator.Deallocate(bindings->floatBindings);
    allocator.Deallocate(bindings->referenceBindings);
    allocator.Deallocate(bindings->transformBindings);
    allocator.Deallocate(bindings->constantValues);
    kinevra::DestroyAnimationClipSet(bindings->clipSet, allocator);
    allocator.Deallocate(bindings);
}
