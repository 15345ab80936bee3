#include "Runtime/Animation/Animator/Animator.h"

#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

#include <cstring>

PLIMO_REGISTER_CLASS(Animator, 95);

Animator::Animator(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_ControllerPlayables(kMemAnimation)
{
}

Animator::~Animator() = default;

void Animator::BindControllerPlayables(AnimatorControllerPlayable* const* playables, size_t count)
{
    m_ControllerPlayables.assign(playables, playables + count);
    m_Initialized = true;
}

void Animator::Unbind()
{
    m_ControllerPlayables.clear();
    m_Initialized = false;
}

int32_t Animator::SetFloat(int32_t id, float value)
{
    if (!m_Initialized)
        return kAnimatorNotInitialized;
    int32_t status = 0;
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        status |= playable->SetFloat(id, value);
    return status;
}

int32_t Animator::GetFloat(int32_t id, float* value) const
{
    *value = 0.0f;
    if (!m_Initialized)
        return kAnimatorNotInitialized;
    return m_ControllerPlayables.empty() ? 0 : m_ControllerPlayables[0]->GetFloat(id, value);
}

int32_t Animator::SetBool(int32_t id, bool value)
{
    if (!m_Initialized)
        return kAnimatorNotInitialized;
    int32_t status = 0;
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        status |= playable->SetBool(id, value);
    return status;
}

int32_t Animator::SetTrigger(int32_t id)
{
    if (!m_Initialized)
        return kAnimatorNotInitialized;
    int32_t status = 0;
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        status |= playable->SetTrigger(id);
    return status;
}

void Animator::GetAnimatorStateInfo(int32_t layer, bool current, AnimatorStateInfo& info) const
{
    // States arrive with the state machine: until then every layer reads as no state.
    (void)layer;
    (void)current;
    std::memset(&info, 0, sizeof info);
}

void Animator::ReportParameterError(int32_t status, const char* parameter) const
{
    if (status == kParameterTypeMismatch)
        LogReport(kLogModeWarning, GetInstanceID(), "Parameter type '%s' does not match.", parameter);
    else if (status == kParameterDoesNotExist)
        LogReport(kLogModeWarning, GetInstanceID(), "Parameter '%s' does not exist.", parameter);
    else if (status == kParameterControlledByCurve)
        LogReport(kLogModeWarning, GetInstanceID(), "Parameter '%s' is controlled by a curve.", parameter);
}
