#include "Runtime/Animation/Clips/AnimationClip.h"

#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(Motion, 207, .isAbstract = true);
PLIMO_REGISTER_CLASS(AnimationClip, 74);
