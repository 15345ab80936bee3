#pragma once

#include "Runtime/Animation/Animator/AnimatorInfo.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"

#include <cstdint>

class AnimatorControllerPlayable;

// The component that animates its game object. So far: its speed and its parameters, which it sets on
// the controller playables of its graph. An animator that is not initialised answers status 64.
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

    void RegisterWithManager() override {}
    void UnregisterFromManager() override {}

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
    dynamic_array<AnimatorControllerPlayable*> m_ControllerPlayables;
    float m_Speed = 1.0f;
    bool m_Initialized = false;
};
