#include "Runtime/Animation/Controller/AnimatorController.h"

#include "Runtime/Animation/Animator/StringToHash.h"
#include "Runtime/Animation/Clips/ClipSetBindings.h"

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
      m_States(kMemAnimation), m_Transitions(kMemAnimation), m_StateHashes(kMemAnimation),
      m_TriggerHashes(kMemAnimation), m_AnimationClips(kMemAnimation)
{
}

AnimatorController::~AnimatorController()
{
    kinevra::memory::KinevraAllocator allocator(kMemAnimation);
    DestroyClipSetBindings(m_ClipSetBindings, allocator);
}

void AnimatorController::SetAnimationClips(AnimationClip* const* clips, size_t count)
{
    m_AnimationClips.assign(clips, clips + count);
    kinevra::memory::KinevraAllocator allocator(kMemAnimation);
    DestroyClipSetBindings(m_ClipSetBindings, allocator);
    m_ClipSetBindings = nullptr;
}

ClipSetBindings* AnimatorController::GetClipSetBindings()
{
    if (m_ClipSetBindings == nullptr)
    {
        kinevra::memory::KinevraAllocator allocator(kMemAnimation);
        m_ClipSetBindings = BuildClipSetBindings(m_AnimationClips.data(), m_AnimationClips.size(), allocator);
    }
    return m_ClipSetBindings;
}

template <class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Parameters, "m_Parameters");
    transfer.Transfer(m_States, "m_States");
    transfer.Transfer(m_DefaultState, "m_DefaultState");
    transfer.Transfer(m_Transitions, "m_Transitions");
    if (transfer.IsReading())
        RebuildHashes();
}

void AnimatorController::AddLayer(const core::string& name)
{
    m_LayerNames.push_back(name);
    RebuildHashes();
}

void AnimatorController::AddState(const AnimatorControllerStateDescription& state)
{
    m_States.push_back(state);
    RebuildHashes();
}

void AnimatorController::AddTransition(const AnimatorControllerTransitionDescription& transition)
{
    m_Transitions.push_back(transition);
    RebuildHashes();
}

void AnimatorController::RebuildHashes()
{
    // States are named by their path in the first layer.
    const core::string layer(m_LayerNames.empty() ? core::string("Base Layer") : m_LayerNames[0]);
    m_StateHashes.clear();
    m_TriggerHashes.clear();
    if (!m_StateHashes.resize_uninitialized(m_States.size()) ||
        !m_TriggerHashes.resize_uninitialized(m_Transitions.size()))
    {
        m_StateHashes.clear();
        m_TriggerHashes.clear();
        return;
    }
    for (size_t i = 0; i < m_States.size(); ++i)
    {
        const core::string path = layer + "." + m_States[i].name;
        m_StateHashes[i] = {StringToHash(m_States[i].name.c_str()), StringToHash(path.c_str())};
    }
    for (size_t i = 0; i < m_Transitions.size(); ++i)
        m_TriggerHashes[i] = StringToHash(m_Transitions[i].trigger.c_str());
}

int32_t AnimatorController::GetDefaultState() const
{
    return m_DefaultState >= 0 && static_cast<size_t>(m_DefaultState) < m_States.size() ? m_DefaultState : 0;
}
