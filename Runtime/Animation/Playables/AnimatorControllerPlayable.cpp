#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"

#include "Runtime/Animation/Playables/AnimationPlayable.h"

#include "Runtime/Animation/Animator/StringToHash.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Core/Logging/LogMessage.h"

#include <cstring>

AnimatorControllerPlayable::AnimatorControllerPlayable()
    : Playable(kPlayableKindAnimation), m_Values(kMemAnimation), m_Layers(kMemAnimation)
{
    SetTag(kAnimationControllerPlayableTag);
}

AnimatorControllerPlayable::~AnimatorControllerPlayable() = default;

void AnimatorControllerPlayable::SetController(RuntimeAnimatorController* controller)
{
    m_Controller = controller;
    m_Values.clear();
    m_Layers.clear();
    AnimatorController* authored = ObjectCast<AnimatorController>(controller);
    m_Initialized = authored != nullptr;
    if (!m_Initialized)
        return;
    for (const core::string& name : authored->GetLayerNames())
        m_Layers.push_back(Layer{name, m_Layers.empty() ? 1.0f : 0.0f});
    for (const AnimatorControllerParameterDescription& parameter : authored->GetParameters())
    {
        m_Values.push_back(Value{StringToHash(parameter.name.c_str()), parameter.type, parameter.defaultFloat,
                                 parameter.defaultInt, parameter.defaultBool, false});
    }
}

const AnimatorControllerPlayable::Value* AnimatorControllerPlayable::Find(int32_t id, int32_t type,
                                                                          bool reading, int32_t* status) const
{
    if (!m_Initialized)
    {
        *status = kParameterControllerNotInitialized;
        return nullptr;
    }
    for (const Value& value : m_Values)
    {
        if (value.hash != id)
            continue;
        // A trigger is a boolean that the state machine clears.
        const bool matches =
            value.type == type || (type == kAnimatorParameterBool && value.type == kAnimatorParameterTrigger);
        *status = !matches                              ? kParameterTypeMismatch
                  : value.controlledByCurve && !reading ? kParameterControlledByCurve
                                                        : kParameterSucceeded;
        return *status == kParameterSucceeded ? &value : nullptr;
    }
    *status = kParameterDoesNotExist;
    return nullptr;
}

AnimatorControllerPlayable::Value* AnimatorControllerPlayable::Find(int32_t id, int32_t type, int32_t* status)
{
    return const_cast<Value*>(
        static_cast<const AnimatorControllerPlayable*>(this)->Find(id, type, false, status));
}

int32_t AnimatorControllerPlayable::SetFloat(int32_t id, float value)
{
    int32_t status;
    if (Value* found = Find(id, kAnimatorParameterFloat, &status))
        found->floatValue = value;
    return status;
}

int32_t AnimatorControllerPlayable::GetFloat(int32_t id, float* value) const
{
    int32_t status;
    const Value* found = Find(id, kAnimatorParameterFloat, true, &status);
    *value = found != nullptr ? found->floatValue : 0.0f;
    return status;
}

int32_t AnimatorControllerPlayable::SetInteger(int32_t id, int32_t value)
{
    int32_t status;
    if (Value* found = Find(id, kAnimatorParameterInt, &status))
        found->intValue = value;
    return status;
}

int32_t AnimatorControllerPlayable::GetInteger(int32_t id, int32_t* value) const
{
    int32_t status;
    const Value* found = Find(id, kAnimatorParameterInt, true, &status);
    *value = found != nullptr ? found->intValue : 0;
    return status;
}

int32_t AnimatorControllerPlayable::SetBool(int32_t id, bool value)
{
    int32_t status;
    if (Value* found = Find(id, kAnimatorParameterBool, &status))
        found->boolValue = value;
    return status;
}

int32_t AnimatorControllerPlayable::GetBool(int32_t id, bool* value) const
{
    int32_t status;
    const Value* found = Find(id, kAnimatorParameterBool, true, &status);
    *value = found != nullptr && found->boolValue;
    return status;
}

int32_t AnimatorControllerPlayable::SetTrigger(int32_t id)
{
    int32_t status;
    if (Value* found = Find(id, kAnimatorParameterTrigger, &status))
        found->boolValue = true;
    return status;
}

int32_t AnimatorControllerPlayable::ResetTrigger(int32_t id)
{
    int32_t status;
    if (Value* found = Find(id, kAnimatorParameterTrigger, &status))
        found->boolValue = false;
    return status;
}

int32_t AnimatorControllerPlayable::IsParameterControlledByCurve(int32_t id) const
{
    if (!m_Initialized)
        return kParameterControllerNotInitialized;
    for (const Value& value : m_Values)
    {
        if (value.hash == id)
            return value.controlledByCurve ? kParameterControlledByCurve : kParameterSucceeded;
    }
    return kParameterDoesNotExist;
}

void AnimatorControllerPlayable::SetParameterControlledByCurve(int32_t id, bool controlled)
{
    for (Value& value : m_Values)
    {
        if (value.hash == id)
            value.controlledByCurve = controlled;
    }
}

void AnimatorControllerPlayable::ReportParameterError(int32_t status, const char* parameter) const
{
    const int32_t instanceID = m_Controller.GetInstanceID();
    if ((status & kParameterTypeMismatch) != 0)
        LogReport(kLogModeWarning, instanceID, "Parameter type '%s' does not match.", parameter);
    if ((status & kParameterDoesNotExist) != 0)
        LogReport(kLogModeWarning, instanceID, "Parameter '%s' does not exist.", parameter);
    if ((status & kParameterControllerNotInitialized) != 0)
        LogReport(kLogModeWarning, instanceID, "Animator has not been initialized.");
    if ((status & kParameterControlledByCurve) != 0)
        LogReport(kLogModeWarning, instanceID, "Parameter '%s' is controlled by a curve.", parameter);
}

bool AnimatorControllerPlayable::ValidateLayerIndex(int32_t layer) const
{
    if (!m_Initialized)
        return false;
    if (layer < 0 || layer >= GetLayerCount())
    {
        LogReport(kLogModeWarning, m_Controller.GetInstanceID(), "Invalid Layer Index '%d'", layer);
        return false;
    }
    return true;
}

const core::string& AnimatorControllerPlayable::GetLayerName(int32_t layer) const
{
    static const core::string kEmpty;
    return ValidateLayerIndex(layer) ? m_Layers[layer].name : kEmpty;
}

int32_t AnimatorControllerPlayable::GetLayerIndex(const core::string& name) const
{
    for (size_t i = 0; i < m_Layers.size(); ++i)
    {
        if (m_Layers[i].name == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

float AnimatorControllerPlayable::GetLayerWeight(int32_t layer) const
{
    if (!ValidateLayerIndex(layer))
        return layer == 0 ? 1.0f : 0.0f;
    return m_Layers[layer].weight;
}

void AnimatorControllerPlayable::SetLayerWeight(int32_t layer, float weight)
{
    if (ValidateLayerIndex(layer))
        m_Layers[layer].weight = weight;
}

const dynamic_array<AnimatorControllerParameterDescription>* AnimatorControllerPlayable::GetParameters() const
{
    AnimatorController* authored = m_Initialized ? ObjectCast<AnimatorController>(m_Controller) : nullptr;
    return authored != nullptr ? &authored->GetParameters() : nullptr;
}

void AnimatorControllerPlayable::GetAnimatorStateInfo(int32_t layer, bool current,
                                                      AnimatorStateInfo& info) const
{
    (void)current;
    std::memset(&info, 0, sizeof info);
    ValidateLayerIndex(layer);
}

void AnimatorControllerPlayable::GetAnimatorTransitionInfo(int32_t layer, AnimatorTransitionInfo& info) const
{
    std::memset(&info, 0, sizeof info);
    ValidateLayerIndex(layer);
}

void AnimatorControllerPlayable::GetAnimatorClipInfo(int32_t layer, bool current,
                                                     dynamic_array<AnimatorClipInfoRecord>& clips) const
{
    (void)current;
    (void)clips;
    ValidateLayerIndex(layer);
}

int32_t AnimatorControllerPlayable::GetAnimatorClipInfoCount(int32_t layer, bool current) const
{
    (void)current;
    ValidateLayerIndex(layer);
    return 0;
}

bool AnimatorControllerPlayable::IsInTransition(int32_t layer) const
{
    ValidateLayerIndex(layer);
    return false;
}

bool AnimatorControllerPlayable::HasState(int32_t layer, int32_t stateID) const
{
    (void)stateID;
    ValidateLayerIndex(layer);
    return false;
}

void AnimatorControllerPlayable::CrossFade(int32_t layer, int32_t stateNameHash, bool fixedTime,
                                           float timeOffset, float transitionDuration,
                                           float normalizedTransitionTime)
{
    (void)stateNameHash;
    (void)fixedTime;
    (void)timeOffset;
    (void)transitionDuration;
    (void)normalizedTransitionTime;
    if (ValidateLayerIndex(layer))
        LogReport(kLogModeWarning, m_Controller.GetInstanceID(),
                  "Animator.GotoState: State could not be found");
}

core::string AnimatorControllerPlayable::ResolveHash(int32_t hash) const
{
    AnimatorController* authored = ObjectCast<AnimatorController>(m_Controller);
    if (authored == nullptr)
        return core::string();
    for (const core::string& name : authored->GetLayerNames())
    {
        if (StringToHash(name.c_str()) == hash)
            return name;
    }
    for (const AnimatorControllerParameterDescription& parameter : authored->GetParameters())
    {
        if (StringToHash(parameter.name.c_str()) == hash)
            return parameter.name;
    }
    return core::string();
}
