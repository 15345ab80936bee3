#include "Runtime/Animation/Controller/AnimatorController.h"

#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

PLIMO_REGISTER_CLASS(RuntimeAnimatorController, 93, .isAbstract = true);
PLIMO_REGISTER_CLASS(AnimatorController, 91);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(AnimatorController)

template <class TransferFunction>
void AnimatorControllerParameterDescription::Transfer(TransferFunction& transfer)
{
    int32_t stored = type;
    transfer.Transfer(name, "m_Name");
    transfer.Transfer(stored, "m_Type");
    transfer.Transfer(defaultFloat, "m_DefaultFloat");
    transfer.Transfer(defaultInt, "m_DefaultInt");
    transfer.Transfer(defaultBool, "m_DefaultBool");
    transfer.Align();
    type = static_cast<AnimatorControllerParameterType>(stored);
}

template <class TransferFunction>
void AnimatorControllerStateDescription::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "m_Name");
    transfer.Transfer(length, "m_Length");
}

template <class TransferFunction>
void AnimatorControllerTransitionDescription::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(source, "m_Source");
    transfer.Transfer(destination, "m_Destination");
    transfer.Transfer(trigger, "m_Trigger");
}

AnimatorController::AnimatorController(MemLabelIdentifier label, ObjectCreationMode mode)
    : RuntimeAnimatorController(label, mode), m_LayerNames(kMemAnimation), m_Parameters(kMemAnimation),
      m_States(kMemAnimation), m_Transitions(kMemAnimation)
{
}

AnimatorController::~AnimatorController() = default;

template <class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Parameters, "m_Parameters");
    transfer.Transfer(m_States, "m_States");
    transfer.Transfer(m_DefaultState, "m_DefaultState");
    transfer.Transfer(m_Transitions, "m_Transitions");
}

int32_t AnimatorController::GetDefaultState() const
{
    return m_DefaultState >= 0 && static_cast<size_t>(m_DefaultState) < m_States.size() ? m_DefaultState : 0;
}
