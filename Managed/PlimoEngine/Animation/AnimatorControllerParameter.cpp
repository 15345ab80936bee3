#include "Managed/PlimoEngine/Animation/AnimatorControllerParameter.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

using PlimoEngine::AnimatorClipInfo;
using PlimoEngine::AnimatorControllerParameter;

PLIMO_DESCRIBE(AnimatorControllerParameter, kPlimoEngineImage, "PlimoEngine", "AnimatorControllerParameter")
{
    d.Field("m_Name", &AnimatorControllerParameter::m_Name);
    d.Field("m_Type", &AnimatorControllerParameter::m_Type);
    d.Field("m_DefaultFloat", &AnimatorControllerParameter::m_DefaultFloat);
    d.Field("m_DefaultInt", &AnimatorControllerParameter::m_DefaultInt);
    d.Field("m_DefaultBool", &AnimatorControllerParameter::m_DefaultBool);
}

PLIMO_DESCRIBE_VALUE_TYPE(AnimatorClipInfo, kPlimoEngineImage, "PlimoEngine", "AnimatorClipInfo")
{
    d.Field("m_ClipInstanceID", &AnimatorClipInfo::m_ClipInstanceID);
    d.Field("m_Weight", &AnimatorClipInfo::m_Weight);
}
