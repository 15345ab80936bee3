#pragma once

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Kinevra/Memory/ChainedAllocator.h"
#include "Runtime/Animation/Kinevra/StateMachine/ControllerConstant.h"
#include "Runtime/Animation/Kinevra/Transfer/ContainerTransfers.h"
#include "Runtime/Animation/Kinevra/Transfer/StateMachineBehaviourVectorDescription.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Messages/ObjectLinkList.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"

#include <cstdint>

struct ClipSetBindings;

// A state-machine behaviour as a controller stores it: a script object, which this layer only names.
struct StateMachineBehaviourReference
{
    static constexpr bool kIsObjectReference = true;
    static const char* GetTypeString() { return "PPtr<MonoBehaviour>"; }
    int32_t instanceID = 0;
    int32_t GetInstanceID() const { return instanceID; }
    void SetInstanceID(int32_t id) { instanceID = id; }
};

enum AnimatorControllerParameterType : int32_t
{
    kAnimatorParameterFloat = 1,
    kAnimatorParameterInt = 3,
    kAnimatorParameterBool = 4,
    kAnimatorParameterTrigger = 9,
};

// A controller's parameter: its name, type and defaults.
struct AnimatorControllerParameterDescription
{
    core::string name;
    AnimatorControllerParameterType type;
    float defaultFloat;
    int32_t defaultInt;
    bool defaultBool;
};

// A state of the controller's first layer: its name and the length of its motion in seconds. A state
// read from a constant is as long as its blend's weighted length at the parameters' defaults.
struct AnimatorControllerStateDescription
{
    core::string name;
    float length;
};

// A transition that a trigger parameter takes from one state (index) to another.
struct AnimatorControllerTransitionDescription
{
    int32_t source;
    int32_t destination;
    core::string trigger;
};

// A controller's clip: its stored type named without the type registry, which tools need not fill.
struct AnimationClipReference : PPtr<AnimationClip>
{
    using PPtr<AnimationClip>::PPtr;
    static const char* GetTypeString() { return "PPtr<AnimationClip>"; }
};
typedef dynamic_array<AnimationClipReference> AnimationClipReferences;

// What an animator plays. Animators and controller playables link to its dependents; its clip links are
// linked to the users of every clip it plays, so a clip's change reaches them through it.
class RuntimeAnimatorController : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(RuntimeAnimatorController, NamedObject)
public:
    RuntimeAnimatorController(MemLabelIdentifier label, ObjectCreationMode mode);

    // Null without a constant (none read, or a damaged one dropped); then nothing may evaluate it.
    virtual const kinevra::ControllerConstant* GetControllerConstant(bool prepare = false) = 0;
    virtual ClipSetBindings* GetClipSetBindings() = 0;
    virtual const AnimationClipReferences& GetClipReferences() = 0;
    // Empty for a hash the controller does not know.
    virtual core::string NameFromHash(uint32_t hash) const = 0;
    virtual const dynamic_array<StateMachineBehaviourReference>& GetBehaviourReferences() const = 0;
    virtual const StateMachineBehaviourVectorDescription& GetBehaviourRanges() const = 0;
    virtual bool UsesMultiThreadedStateMachine() const = 0;
    virtual void RebuildClipLinks();
    virtual AnimationClipReferences CopyClipReferences() = 0;

    ObjectLinkList& GetDependents() { return m_Dependents; }
    ObjectLinkList& GetClipLinks() { return m_ClipLinks; }

    void OnWillDestroy() override;

private:
    ObjectLinkList m_Dependents;
    ObjectLinkList m_ClipLinks;
};

class AnimatorController : public RuntimeAnimatorController
{
    PLIMO_DECLARE_OBJECT_CLASS(AnimatorController, RuntimeAnimatorController)
public:
    AnimatorController(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AnimatorController() override;

    static void InitializeClass();

    // The constant, its string table, clip and behaviour references. Reading derives the layer names,
    // parameters and first-layer states below from the constant.
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void PostLoad(PostLoadMode mode) override;
    void OnWillDestroy() override;

    const kinevra::ControllerConstant* GetControllerConstant(bool prepare = false) override;
    const AnimationClipReferences& GetClipReferences() override;
    core::string NameFromHash(uint32_t hash) const override;
    const dynamic_array<StateMachineBehaviourReference>& GetBehaviourReferences() const override
    {
        return m_StateMachineBehaviours;
    }
    const StateMachineBehaviourVectorDescription& GetBehaviourRanges() const override
    {
        return m_StateMachineBehaviourVectorDescription;
    }
    bool UsesMultiThreadedStateMachine() const override { return m_MultiThreadedStateMachine; }
    AnimationClipReferences CopyClipReferences() override;

    uint32_t GetControllerSize() const { return m_ControllerSize; }
    const StringTable& GetTOS() const { return m_TOS; }

    // Building a controller in code (the data writer, tests): the constant is made in GetAllocator() and
    // handed over with its size, then the table, clips and behaviours.
    kinevra::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }
    void SetControllerConstant(kinevra::ControllerConstant* constant, uint32_t size);
    void SetTOS(const StringTable& table) { m_TOS = table; }
    // Stored references as they are, not resolved or linked (the data writer's stand-ins).
    void SetClipReferences(const AnimationClipReferences& clips);
    void SetBehaviours(const dynamic_array<StateMachineBehaviourReference>& behaviours,
                       const StateMachineBehaviourVectorDescription& ranges);
    void SetMultiThreadedStateMachine(bool value) { m_MultiThreadedStateMachine = value; }

    const dynamic_array<core::string>& GetLayerNames() const { return m_LayerNames; }
    const dynamic_array<AnimatorControllerParameterDescription>& GetParameters() const
    {
        return m_Parameters;
    }
    // Describing a controller in code; without a stored constant the descriptions make one when first
    // asked for it.
    void AddParameter(const AnimatorControllerParameterDescription& parameter);
    // The lengths of states read from a constant weigh their clips, so they are measured when first asked
    // for after the constant or the clips change.
    const dynamic_array<AnimatorControllerStateDescription>& GetStates();
    const dynamic_array<AnimatorControllerTransitionDescription>& GetTransitions() const
    {
        return m_Transitions;
    }
    // An index into the states; the first when the stored one is out of range.
    int32_t GetDefaultState() const;
    void AddLayer(const core::string& name);
    void AddState(const AnimatorControllerStateDescription& state);
    void AddTransition(const AnimatorControllerTransitionDescription& transition);
    void SetDefaultState(int32_t state);

    // The name hashes queries answer, made when the states change rather than on every query.
    struct StateHashes
    {
        int32_t name;
        int32_t path;
    };
    // Zero when the hashes could not be kept (no memory for them).
    StateHashes GetStateHashes(size_t state) const
    {
        return state < m_StateHashes.size() ? m_StateHashes[state] : StateHashes{0, 0};
    }
    int32_t GetTriggerHash(size_t transition) const
    {
        return transition < m_TriggerHashes.size() ? m_TriggerHashes[transition] : 0;
    }

    // The clips its states play; changing them drops the clip-set bindings built from them.
    void SetAnimationClips(AnimationClip* const* clips, size_t count);
    // Shared by every animator that plays this controller alone; built on first use, owned here. Null
    // without a constant.
    ClipSetBindings* GetClipSetBindings() override;

private:
    dynamic_array<core::string> m_LayerNames;
    dynamic_array<AnimatorControllerParameterDescription> m_Parameters;
    dynamic_array<AnimatorControllerStateDescription> m_States;
    dynamic_array<AnimatorControllerTransitionDescription> m_Transitions;
    int32_t m_DefaultState = 0;
    // States described from the constant whose lengths are still to be measured.
    bool m_StateLengthsPending = false;
    dynamic_array<StateHashes> m_StateHashes;
    dynamic_array<int32_t> m_TriggerHashes;

    AnimationClipReferences m_AnimationClips;
    kinevra::memory::ChainedAllocator m_Allocator;
    kinevra::ControllerConstant* m_Controller = nullptr;
    uint32_t m_ControllerSize = 0;
    // The constant was built from the descriptions, not stored.
    bool m_Described = false;
    // Layers, parameters or states were added in code rather than read.
    bool m_CodeDescribed = false;
    ClipSetBindings* m_ClipSetBindings = nullptr;
    StringTable m_TOS;
    bool m_MultiThreadedStateMachine = true;
    StateMachineBehaviourVectorDescription m_StateMachineBehaviourVectorDescription;
    dynamic_array<StateMachineBehaviourReference> m_StateMachineBehaviours;

    void RebuildHashes();
    void DescriptionChanged();
    void DestroyClipSetBindings();
    kinevra::ControllerConstant* EnsureConstant(size_t reserve);
    // After a read: a constant whose indices leave its arrays is dropped with one error; the layer names,
    // parameters and first-layer states are then taken from what is left.
    void DropDamagedConstant();
    void DescribeFromConstant();
    void ClearRuntimeData();
};
