#pragma once

#include "Runtime/Animation/Animator/AnimatorInfo.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"

#include <cstdint>

class AnimatorController;
class AnimatorControllerPlayable;
class RuntimeAnimatorController;

// The component that animates its game object. So far: its speed and its parameters, which it sets on
// the controller playables of its graph; without a graph, its own controller's first layer, whose
// trigger transitions enter a state that plays for the state's length and then returns to the default
// state. An animator with neither answers status 64.
class Animator : public Behaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(Animator, Behaviour)
public:
    enum : int32_t
    {
        kAnimatorNotInitialized = 64,
    };

    Animator(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Animator() override;

    // So far the controller of the stored form.
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Enabled animators with a controller are stepped each frame.
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    RuntimeAnimatorController* GetRuntimeAnimatorController() const;
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    // One frame of the controller's states: a pending trigger's transition from the current state, else
    // the state's time; at the end of a state other than the default one, the default state again.
    void StepStates(float deltaTime);

    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }

    bool IsInitialized() const { return m_Initialized; }
    // The graph that plays through this animator binds it, with the controller playables it drives.
    void BindControllerPlayables(AnimatorControllerPlayable* const* playables, size_t count);
    void Unbind();

    int32_t SetFloat(int32_t id, float value);
    int32_t GetFloat(int32_t id, float* value) const;
    int32_t SetBool(int32_t id, bool value);
    int32_t SetTrigger(int32_t id);
    // Zero unless initialised with a controller.
    void GetAnimatorStateInfo(int32_t layer, bool current, AnimatorStateInfo& info) const;
    // Warnings for type mismatch, missing and curve-driven parameters; other statuses are not reported.
    void ReportParameterError(int32_t status, const char* parameter) const;

private:
    friend void RegisterAnimatorStates(Animator& animator);
    friend void UnregisterAnimatorStates(Animator& animator);
    friend void UpdateAnimatorStates(float deltaTime);

    // The controller when it is the state machine this animator plays itself.
    const AnimatorController* OwnController() const;
    void EnterState(int32_t state);

    dynamic_array<AnimatorControllerPlayable*> m_ControllerPlayables;
    PPtr<RuntimeAnimatorController> m_Controller;
    dynamic_array<int32_t> m_PendingTriggers;
    // Links of the list of stepped animators (AnimatorStates.cpp), which allocates nothing.
    Animator* m_PreviousStepped = nullptr;
    Animator* m_NextStepped = nullptr;
    bool m_Stepped = false;
    int32_t m_State = -1;
    float m_NormalizedTime = 0.0f;
    float m_Speed = 1.0f;
    bool m_Initialized = false;
};
