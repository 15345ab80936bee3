#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"

#include <cstdint>

class AnimationClip;
struct ClipSetBindings;

enum AnimatorControllerParameterType : int32_t
{
    kAnimatorParameterFloat = 1,
    kAnimatorParameterInt = 3,
    kAnimatorParameterBool = 4,
    kAnimatorParameterTrigger = 9,
};

// A controller's parameter as authored: its name, type and defaults.
struct AnimatorControllerParameterDescription
{
    core::string name;
    AnimatorControllerParameterType type;
    float defaultFloat;
    int32_t defaultInt;
    bool defaultBool;

    static const char* GetTypeString() { return "AnimatorControllerParameter"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A state of the controller's first layer: its name and the length of its motion in seconds.
struct AnimatorControllerStateDescription
{
    core::string name;
    float length;

    static const char* GetTypeString() { return "AnimatorState"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A transition that a trigger parameter takes from one state (index) to another.
struct AnimatorControllerTransitionDescription
{
    int32_t source;
    int32_t destination;
    core::string trigger;

    static const char* GetTypeString() { return "AnimatorStateTransition"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// What an animator plays: its layers and parameters.
class RuntimeAnimatorController : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(RuntimeAnimatorController, NamedObject)
public:
    RuntimeAnimatorController(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};

class AnimatorController : public RuntimeAnimatorController
{
    PLIMO_DECLARE_OBJECT_CLASS(AnimatorController, RuntimeAnimatorController)
public:
    AnimatorController(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AnimatorController() override;

    // So far the parameters, the first layer's states with their lengths, its default state and its
    // trigger transitions.
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    const dynamic_array<core::string>& GetLayerNames() const { return m_LayerNames; }
    const dynamic_array<AnimatorControllerParameterDescription>& GetParameters() const
    {
        return m_Parameters;
    }
    void AddParameter(const AnimatorControllerParameterDescription& parameter)
    {
        m_Parameters.push_back(parameter);
    }
    const dynamic_array<AnimatorControllerStateDescription>& GetStates() const { return m_States; }
    const dynamic_array<AnimatorControllerTransitionDescription>& GetTransitions() const
    {
        return m_Transitions;
    }
    // An index into the states; the first when the stored one is out of range.
    int32_t GetDefaultState() const;
    void AddLayer(const core::string& name);
    void AddState(const AnimatorControllerStateDescription& state);
    void AddTransition(const AnimatorControllerTransitionDescription& transition);
    void SetDefaultState(int32_t state) { m_DefaultState = state; }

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
    const dynamic_array<AnimationClip*>& GetAnimationClips() const { return m_AnimationClips; }
    // Shared by every animator that plays this controller alone; built on first use, owned here.
    ClipSetBindings* GetClipSetBindings();

private:
    dynamic_array<core::string> m_LayerNames;
    dynamic_array<AnimatorControllerParameterDescription> m_Parameters;
    dynamic_array<AnimatorControllerStateDescription> m_States;
    dynamic_array<AnimatorControllerTransitionDescription> m_Transitions;
    int32_t m_DefaultState = 0;
    dynamic_array<StateHashes> m_StateHashes;
    dynamic_array<int32_t> m_TriggerHashes;
    dynamic_array<AnimationClip*> m_AnimationClips;
    ClipSetBindings* m_ClipSetBindings = nullptr;

    void RebuildHashes();
};
