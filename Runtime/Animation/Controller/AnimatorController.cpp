#include "Runtime/Animation/Controller/AnimatorController.h"

#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(RuntimeAnimatorController, 93, .isAbstract = true);
PLIMO_REGISTER_CLASS(AnimatorController, 91);

AnimatorController::AnimatorController(MemLabelIdentifier label, ObjectCreationMode mode)
    : RuntimeAnimatorController(label, mode), m_LayerNames(kMemAnimation), m_Parameters(kMemAnimation)
{
}

AnimatorController::~AnimatorController() = default;
