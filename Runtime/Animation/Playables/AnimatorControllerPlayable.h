#pragma once

#include "Runtime/Animation/Animator/AnimatorInfo.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Playables/Playable.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"

#include <cstdint>

class RuntimeAnimatorController;

// Status words of parameter operations: 1 success, otherwise the OR of what went wrong.
enum AnimatorParameterStatus : int32_t
{
    kParameterSucceeded = 1,
    kParameterTypeMismatch = 2,
    kParameterDoesNotExist = 4,
    kParameterControllerNotInitialized = 8,
    kParameterControlledByCurve = 16,
};

// Runs a controller inside a playable graph: its layers and the current values of its parameters. A
// playable whose controller is missing or cannot run is not initialised: it answers status 8 and has
// no layers.
class AnimatorControllerPlayable : public Playable
{
public:
    AnimatorControllerPlayable();
    ~AnimatorControllerPlayable() override;
    PlayableTypeName GetPlayableType() const override
    {
        return {"PlimoEngine.Animations", "AnimatorControllerPlayable"};
    }

    RuntimeAnimatorController* GetController() const { return m_Controller; }
    void SetController(RuntimeAnimatorController* controller);
    bool IsInitialized() const { return m_Initialized; }

    int32_t SetFloat(int32_t id, float value);
    int32_t GetFloat(int32_t id, float* value) const;
    int32_t SetInteger(int32_t id, int32_t value);
    int32_t GetInteger(int32_t id, int32_t* value) const;
    int32_t SetBool(int32_t id, bool value);
    int32_t GetBool(int32_t id, bool* value) const;
    int32_t SetTrigger(int32_t id);
    int32_t ResetTrigger(int32_t id);
    int32_t IsParameterControlledByCurve(int32_t id) const;
    // Marks a parameter as driven by a curve of the playing clips.
    void SetParameterControlledByCurve(int32_t id, bool controlled);
    // Logs each failure bit of the status as a warning, naming the parameter by text.
    void ReportParameterError(int32_t status, const char* parameter) const;

    int32_t GetLayerCount() const { return static_cast<int32_t>(m_Layers.size()); }
    // Silent false when not initialised; a warning for an index out of range.
    bool ValidateLayerIndex(int32_t layer) const;
    const core::string& GetLayerName(int32_t layer) const;
    // -1 when no layer has the name.
    int32_t GetLayerIndex(const core::string& name) const;
    float GetLayerWeight(int32_t layer) const;
    void SetLayerWeight(int32_t layer, float weight);

    // Null when not initialised.
    const dynamic_array<AnimatorControllerParameterDescription>* GetParameters() const;

    // State queries. States arrive with the state machine: until then a valid layer has no state, no
    // transition and no clips, and requests to go to a state are refused with a warning.
    void GetAnimatorStateInfo(int32_t layer, bool current, AnimatorStateInfo& info) const;
    void GetAnimatorTransitionInfo(int32_t layer, AnimatorTransitionInfo& info) const;
    void GetAnimatorClipInfo(int32_t layer, bool current, dynamic_array<AnimatorClipInfoRecord>& clips) const;
    int32_t GetAnimatorClipInfoCount(int32_t layer, bool current) const;
    bool IsInTransition(int32_t layer) const;
    bool HasState(int32_t layer, int32_t stateID) const;
    void CrossFade(int32_t layer, int32_t stateNameHash, bool fixedTime, float timeOffset,
                   float transitionDuration, float normalizedTransitionTime);
    // The layer or parameter name with that hash; empty when none has it.
    core::string ResolveHash(int32_t hash) const;

private:
    struct Value
    {
        int32_t hash;
        int32_t type;
        float floatValue;
        int32_t intValue;
        bool boolValue;
        bool controlledByCurve;
    };
    struct Layer
    {
        core::string name;
        float weight;
    };

    // The value and the status for a value of the type; null unless the status is success. Curve-driven
    // values are read but not written.
    Value* Find(int32_t id, int32_t type, int32_t* status);
    const Value* Find(int32_t id, int32_t type, bool reading, int32_t* status) const;

    PPtr<RuntimeAnimatorController> m_Controller;
    dynamic_array<Value> m_Values;
    dynamic_array<Layer> m_Layers;
    bool m_Initialized = false;
};
