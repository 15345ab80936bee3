#pragma once

#include "Runtime/Animation/Clips/AnimationEvent.h"
#include "Runtime/Animation/Clips/ClipBindingConstant.h"
#include "Runtime/Animation/Clips/CurveRecords.h"
#include "Runtime/Animation/Kinevra/Memory/ChainedAllocator.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/SceneGraph/Messages/ObjectLinkList.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"

#include <utility>

namespace kinevra
{
struct ClipMuscleConstant;
}

// What can be played by the animation system. Animators and playables link to its users and rebind when
// it sends "OnDidModifyMotion" or "OnDidDeleteMotion".
class Motion : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(Motion, NamedObject)
public:
    Motion(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode), m_Users(this, label)
    {
    }

    void OnWillDestroy() override;

    virtual float GetAverageDuration() const = 0;
    virtual float GetAverageAngularSpeed() const = 0;
    virtual Vector3f GetAverageSpeed() const = 0;
    virtual float GetApparentSpeed() const = 0;
    virtual bool IsHumanMotion() const = 0;
    virtual bool IsLooping() const = 0;
    virtual bool IsLegacy() const = 0;
    virtual void LinkUsers(ObjectLinkList& users) { ObjectLinkList::Link(m_Users, users); }
    virtual void GetAnimationClips(dynamic_array<int32_t>& clips) const = 0;

    ObjectLinkList& GetUsers() { return m_Users; }

protected:
    ObjectLinkList m_Users;
};

// The states of the legacy Animation component that play a clip, linked through the clip.
struct ClipLegacyStateList
{
    ClipLegacyStateList* previous = this;
    ClipLegacyStateList* next = this;
    ClipLegacyStateList() = default;
    ClipLegacyStateList(const ClipLegacyStateList&) = delete;
    ClipLegacyStateList& operator=(const ClipLegacyStateList&) = delete;
    ~ClipLegacyStateList() { Unlink(); }
    bool IsEmpty() const { return next == this; }
    void Unlink()
    {
        previous->next = next;
        next->previous = previous;
        previous = next = this;
    }
};

class AnimationClip;
// Installed by the legacy animation module: lets every state in the list refresh from the clip, or let
// go of it when the clip is null.
typedef void (*ClipLegacyStateHook)(AnimationClip* clip, ClipLegacyStateList& states);
void SetClipLegacyStateHook(ClipLegacyStateHook hook);

// Curves over time: editable curve lists and events, and for the animator the muscle constant with its
// bindings, in the clip's own blocks.
class AnimationClip : public Motion
{
    PLIMO_DECLARE_OBJECT_CLASS(AnimationClip, Motion)
public:
    AnimationClip(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AnimationClip() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void OnWillDestroy() override;
    void PostLoad(PostLoadMode mode) override;
    void SetName(const char* name) override;

    float GetAverageDuration() const override;
    float GetAverageAngularSpeed() const override;
    Vector3f GetAverageSpeed() const override;
    float GetApparentSpeed() const override;
    bool IsHumanMotion() const override;
    bool IsLooping() const override;
    bool IsLegacy() const override { return m_Legacy; }
    void GetAnimationClips(dynamic_array<int32_t>& clips) const override;

    // (start, stop) in seconds over the muscle clip, every curve and the events; (0, 1) when empty.
    std::pair<float, float> GetRange();
    void CompressRotationCurves(dynamic_array<CompressedAnimationCurve>& compressed) const;
    void DecompressRotationCurves(const dynamic_array<CompressedAnimationCurve>& compressed);

    // Null without a muscle clip (none, or size 0).
    const kinevra::ClipMuscleConstant* GetMuscleClip() const
    {
        return m_MuscleClipSize != 0 ? m_MuscleClip : nullptr;
    }
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }
    // Building a clip in code: the constant is made in GetAllocator() and handed over with its size.
    kinevra::memory::ChainedAllocator& GetAllocator() { return m_ClipAllocator; }
    void SetMuscleClip(kinevra::ClipMuscleConstant* constant, uint32_t size);

    float m_SampleRate = 60;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    bool m_Legacy = false;
    int32_t m_WrapMode = 0;
    dynamic_array<QuaternionCurve> m_RotationCurves;
    dynamic_array<Vector3Curve> m_EulerCurves;
    dynamic_array<Vector3Curve> m_PositionCurves;
    dynamic_array<Vector3Curve> m_ScaleCurves;
    dynamic_array<FloatCurve> m_FloatCurves;
    dynamic_array<PPtrCurve> m_PPtrCurves;
    dynamic_array<AnimationEvent> m_Events;
    AnimationClipBindingConstant m_ClipBindingConstant;
    AABB m_Bounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};

    ClipLegacyStateList& GetLegacyStates() { return m_LegacyStates; }

private:
    kinevra::ClipMuscleConstant* EnsureMuscleClip(size_t reserve);
    // After a read: a constant that sampling could not trust is dropped with one error.
    void DropDamagedMuscleClip();
    void InvalidateRange() { m_CachedRange = {__builtin_inff(), -__builtin_inff()}; }

    kinevra::memory::ChainedAllocator m_ClipAllocator;
    ClipLegacyStateList m_LegacyStates;
    kinevra::ClipMuscleConstant* m_MuscleClip = nullptr;
    uint32_t m_MuscleClipSize = 0;
    std::pair<float, float> m_CachedRange{__builtin_inff(), -__builtin_inff()};
};

// Start-up of the clip code: its field renames.
void RegisterAnimationClipFieldRenames();
