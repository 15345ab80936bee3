/*
 * Keeps an animation clip's data consistent and tells those who play it when it changes or goes.
 * Motion facts such as duration and speed are read from the muscle constant, which lives in the
 * clip's own allocator and counts as absent while its size is 0. The time range is computed on
 * demand and cached until InvalidateRange clears it. Animators hear of changes through the user
 * list, legacy states through an installed hook. The rest converts rotation curves to and from
 * their packed form and renames old curve attributes for the clip's transfer code.
 */
#include "Runtime/Animation/Clips/AnimationClipTransfer.h"

#include "Runtime/Animation/Kinevra/Clip/HumanBindingNames.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <cmath>

PLIMO_REGISTER_CLASS(Motion, 207, .isAbstract = true);
PLIMO_REGISTER_CLASS(AnimationClip, 74);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)

using namespace kinevra;

namespace
{
ClipLegacyStateHook s_LegacyStateHook = nullptr;
// The stored size comes from the file: a larger constant still loads, in more blocks.
constexpr size_t kMaxMuscleClipReserve = 4u << 20;
} // namespace

// One hook is held at a time: a later call replaces it, and null turns the notifications off.
void SetClipLegacyStateHook(ClipLegacyStateHook hook)
{
    s_LegacyStateHook = hook;
}

void Motion::OnWillDestroy()
{
    ObjectLinkList::Clear(m_Users);
    Super::OnWillDestroy();
}

AnimationClip::AnimationClip(MemLabelIdentifier label, ObjectCreationMode mode)
    : Motion(label, mode), m_RotationCurves(label), m_EulerCurves(label), m_PositionCurves(label),
      m_ScaleCurves(label), m_FloatCurves(label), m_PPtrCurves(label), m_Events(label),
      m_ClipBindingConstant(label), m_ClipAllocator(label)
{
}

// Members free the blocks, the lists and the legacy links.
AnimationClip::~AnimationClip() = default;

void AnimationClip::OnWillDestroy()
{
    // The null clip tells the states to let go. The loop below then unlinks whatever the hook left
    // in the list, or the whole list when no hook is installed, so no state stays linked to a clip
    // that is going away.
    if (s_LegacyStateHook != nullptr)
        s_LegacyStateHook(nullptr, m_LegacyStates);
    while (!m_LegacyStates.IsEmpty())
        m_LegacyStates.next->Unlink();
    // This must come before Super::OnWillDestroy, which clears m_Users and would leave nobody to
    // receive the message.
    ObjectLinkList::SendMessageToAll(m_Users, kOnDidDeleteMotion);
    Super::OnWillDestroy();
}

void AnimationClip::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    ObjectLinkList::SendMessageToAll(m_Users, kOnDidModifyMotion);
    InvalidateRange();
    // The hook runs after InvalidateRange, so a state that asks for the range gets one computed
    // from the loaded data.
    if (s_LegacyStateHook != nullptr)
        s_LegacyStateHook(this, m_LegacyStates);
}

void AnimationClip::SetName(const char* name)
{
    // Compared before the base call, since GetName would return the new name afterwards. A null
    // name counts as empty.
    const bool changed = std::strcmp(GetName(), name != nullptr ? name : "") != 0;
    Super::SetName(name);
    if (changed)
        ObjectLinkList::SendMessageToAll(m_Users, kOnDidModifyMotion);
}

// Stores the pointer without copying or validating it. The constant has to live in
// m_ClipAllocator, whose Reset releases it, and a size of 0 makes GetMuscleClip report none.
void AnimationClip::SetMuscleClip(ClipMuscleConstant* constant, uint32_t size)
{
    m_MuscleClip = constant;
    m_MuscleClipSize = size;
    InvalidateRange();
}

ClipMuscleConstant* AnimationClip::EnsureMuscleClip(size_t reserve)
{
    if (m_MuscleClip == nullptr)
    {
        // The reserve is a hint capped at 4 MiB, so a huge stored size cannot force a huge
        // allocation up front.
        m_ClipAllocator.Reserve(reserve < kMaxMuscleClipReserve ? reserve : kMaxMuscleClipReserve);
        m_MuscleClip = CreateClipMuscleConstant(m_ClipAllocator);
    }
    return m_MuscleClip;
}

// Tests m_MuscleClip itself rather than GetMuscleClip, so a constant whose size is 0 is validated
// too.
void AnimationClip::DropDamagedMuscleClip()
{
    if (m_MuscleClip == nullptr || ValidateClipMuscleConstant(*m_MuscleClip))
        return;
    LogReport(
        kLogModeError, GetInstanceID(),
        "Animation clip '%s' has a damaged muscle clip (keys or indices past its arrays); it is not used.",
        GetName());
    // Reset releases the memory the constant lies in, so the pointer and size must be cleared with
    // it. From here on the clip behaves as one without a muscle clip.
    m_ClipAllocator.Reset();
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
}

float AnimationClip::GetAverageDuration() const
{
    const ClipMuscleConstant* clip = GetMuscleClip();
    return clip != nullptr ? clip->m_StopTime - clip->m_StartTime : 0.0f;
}

float AnimationClip::GetAverageAngularSpeed() const
{
    const ClipMuscleConstant* clip = GetMuscleClip();
    return clip != nullptr ? clip->m_AverageAngularSpeed : 0.0f;
}

Vector3f AnimationClip::GetAverageSpeed() const
{
    const ClipMuscleConstant* clip = GetMuscleClip();
    if (clip == nullptr)
        return Vector3f(0, 0, 0);
    return Vector3f(clip->m_AverageSpeed.x, clip->m_AverageSpeed.y, clip->m_AverageSpeed.z);
}

// Scales the average speed by 1 + (w/2)^2, where w is the angular speed. A speed of (3, 0, 4) has
// length 5; with w = 1 the result is 5 * 1.25 = 6.25.
float AnimationClip::GetApparentSpeed() const
{
    const Vector3f speed = GetAverageSpeed();
    const double length =
        std::sqrt(double(speed.x) * speed.x + double(speed.y) * speed.y + double(speed.z) * speed.z);
    const double turn = 0.5 * double(GetAverageAngularSpeed());
    return static_cast<float>(length * (1.0 + turn * turn));
}

bool AnimationClip::IsHumanMotion() const
{
    // A muscle clip settles the answer alone and the float curves are not consulted. An index of
    // -1 marks an unbound entry, and bindings up to kLastRootBindingIndex do not count as human.
    if (const ClipMuscleConstant* clip = GetMuscleClip())
    {
        for (uint32_t i = kLastRootBindingIndex + 1; i < kHumanBindingCount; ++i)
            if (clip->m_IndexArray[i] != -1)
                return true;
        return false;
    }
    const TypeRecord* animator = GetTypeRegistry().FindTypeByName("Animator");
    for (const FloatCurve& curve : m_FloatCurves)
    {
        // The null test matters when the Animator type is not registered: animator is then null
        // too, and a curve without a class would otherwise match it.
        if (curve.classID == nullptr || curve.classID != animator)
            continue;
        const uint32_t index =
            FindHumanBindingIndex(ComputeCRC32(curve.attribute.c_str(), curve.attribute.size()));
        // 0xFFFFFFFF stands for no match and has to be excluded by name, because it is also
        // greater than kLastRootBindingIndex.
        if (index != 0xFFFFFFFFu && index > kLastRootBindingIndex)
            return true;
    }
    return false;
}

bool AnimationClip::IsLooping() const
{
    const ClipMuscleConstant* clip = GetMuscleClip();
    return clip != nullptr && clip->m_LoopTime;
}

void AnimationClip::GetAnimationClips(dynamic_array<int32_t>& clips) const
{
    clips.push_back(GetInstanceID());
}

namespace
{
// Starting from (inf, -inf), the first finite range replaces both ends, so no separate first-time
// case is needed.
void Widen(std::pair<float, float>& range, std::pair<float, float> other)
{
    range.first = std::min(range.first, other.first);
    range.second = std::max(range.second, other.second);
}

template <class Records>
void WidenByCurves(std::pair<float, float>& range, const Records& records)
{
    for (const auto& record : records)
        Widen(range, record.curve.GetRange());
}
} // namespace

std::pair<float, float> AnimationClip::GetRange()
{
    // The inverted range (inf, -inf) marks an empty cache.
    if (m_CachedRange.first != __builtin_inff() || m_CachedRange.second != -__builtin_inff())
        return m_CachedRange;
    std::pair<float, float> range{__builtin_inff(), -__builtin_inff()};
    const ClipMuscleConstant* clip = GetMuscleClip();
    // A legacy clip ignores the muscle times and takes its range from curves and events alone.
    if (!m_Legacy && clip != nullptr)
        range = {clip->m_StartTime, clip->m_StopTime};
    WidenByCurves(range, m_RotationCurves);
    WidenByCurves(range, m_EulerCurves);
    WidenByCurves(range, m_PositionCurves);
    WidenByCurves(range, m_ScaleCurves);
    WidenByCurves(range, m_FloatCurves);
    // The last object reference is held for one more frame: with keys at 0 and 0.5 and a sample
    // rate of 10, the range is 0 to 0.6.
    for (const PPtrCurve& curve : m_PPtrCurves)
        if (!curve.curve.empty())
            Widen(range, {curve.curve.front().time, curve.curve.back().time + 1.0f / m_SampleRate});
    if (!m_Events.empty())
    {
        // Only the first and last event are read, which relies on m_Events being sorted by time.
        // Infinite or NaN times are left out so they cannot spoil the range.
        const float first = m_Events.front().time;
        const float last = m_Events.back().time;
        if (std::isfinite(first))
            Widen(range, {first, first});
        if (std::isfinite(last))
            Widen(range, {last, last});
    }
    // Besides giving an empty clip a usable length, this keeps the empty-cache marker from being
    // stored as a result.
    if (range.first == __builtin_inff() && range.second == -__builtin_inff())
        range = {0.0f, 1.0f};
    m_CachedRange = range;
    return range;
}

void AnimationClip::CompressRotationCurves(dynamic_array<CompressedAnimationCurve>& compressed) const
{
    compressed.resize_initialized(m_RotationCurves.size(),
                                  CompressedAnimationCurve(compressed.get_memory_label()));
    bool warned = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const QuaternionCurve& curve = m_RotationCurves[i];
        // Only the first key of each curve is tested, with a small tolerance below zero, and one
        // message is logged per call however many curves qualify.
        if (!warned && curve.curve.GetKeyCount() != 0 && curve.curve.GetKey(0).time < -0.00001f)
        {
            warned = true;
            LogReport(kLogModeLog, GetInstanceID(),
                      "Animation Clip %s contains negative time keys. This may cause your animation to look "
                      "wrong, as negative time keys are not supported in compressed animation clips!",
                      GetName());
        }
        compressed[i].CompressQuaternionCurve(curve);
    }
}

// Replaces the whole rotation list, so an empty input leaves the clip without rotation curves.
void AnimationClip::DecompressRotationCurves(const dynamic_array<CompressedAnimationCurve>& compressed)
{
    m_RotationCurves.resize_initialized(compressed.size(),
                                        QuaternionCurve(m_RotationCurves.get_memory_label()));
    for (size_t i = 0; i < compressed.size(); ++i)
        compressed[i].DecompressQuaternionCurve(m_RotationCurves[i]);
}

void RegisterAnimationClipFieldRenames()
{
    RegisterFieldNameConversion("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterFieldNameConversion("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}

namespace clip_detail
{
void RenameMotionCurvesToRoot(AnimationClip& clip)
{
    static const char* const kRenames[][2] = {{"MotionT.x", "RootT.x"}, {"MotionT.y", "RootT.y"},
                                              {"MotionT.z", "RootT.z"}, {"MotionQ.x", "RootQ.x"},
                                              {"MotionQ.y", "RootQ.y"}, {"MotionQ.z", "RootQ.z"},
                                              {"MotionQ.w", "RootQ.w"}};
    const TypeRecord* animator = GetTypeRegistry().FindTypeByName("Animator");
    for (FloatCurve& curve : clip.m_FloatCurves)
    {
        // Curves on other classes may use the same attribute names for something else, so only
        // Animator curves are renamed.
        if (animator == nullptr || curve.classID != animator)
            continue;
        for (const auto& rename : kRenames)
            if (curve.attribute == rename[0])
            {
                curve.attribute = rename[1];
                break;
            }
    }
}
} // namespace clip_detail
