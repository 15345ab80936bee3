/*
 * Compares and hashes controller parameters by content, and describes the parameter class and the
 * clip record to the runtime by field and method name. Equality covers the name, the type and the
 * three defaults, while the hash uses the name alone, so equal parameters hash alike.
 */
#include "Managed/PlimoEngine/Animation/AnimatorControllerParameter.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using PlimoEngine::AnimatorClipInfo;
using PlimoEngine::AnimatorControllerParameter;

bool AnimatorControllerParameter::Equals(brenic::Ref<System::Object> o)
{
    // The class must match exactly, so an object of a derived class is refused; this check also
    // makes the static_cast below valid.
    if (!o || o.GetObject()->GetClass() != brenic::ClassOf<AnimatorControllerParameter>())
        return false;
    AnimatorControllerParameter* other = static_cast<AnimatorControllerParameter*>(o.GetObject());
    const bool sameName = (!m_Name && !other->m_Name) ||
                          (m_Name && other->m_Name && brenic::Strings::Equals(m_Name, other->m_Name));
    // Floats compare with ==, so a NaN default makes a parameter unequal even to itself, while 0.0
    // and -0.0 match.
    return sameName && m_Type == other->m_Type && m_DefaultFloat == other->m_DefaultFloat &&
           m_DefaultInt == other->m_DefaultInt && m_DefaultBool == other->m_DefaultBool;
}

int32_t AnimatorControllerParameter::GetHashCode()
{
    // Equals accepts two null names, but hashing needs a name and raises without one.
    if (!m_Name)
        brenic::RaiseNullReferenceException();
    return brenic::HashKey(m_Name.Get());
}

PLIMO_DESCRIBE(AnimatorControllerParameter, kPlimoEngineImage, "PlimoEngine", "AnimatorControllerParameter")
{
    d.Field("m_Name", &AnimatorControllerParameter::m_Name);
    d.Field("m_Type", &AnimatorControllerParameter::m_Type);
    d.Field("m_DefaultFloat", &AnimatorControllerParameter::m_DefaultFloat);
    d.Field("m_DefaultInt", &AnimatorControllerParameter::m_DefaultInt);
    d.Field("m_DefaultBool", &AnimatorControllerParameter::m_DefaultBool);
    d.Method("get_name", &AnimatorControllerParameter::get_name);
    d.Method("Equals", &AnimatorControllerParameter::Equals);
    d.Method("GetHashCode", &AnimatorControllerParameter::GetHashCode);
}

PLIMO_DESCRIBE_VALUE_TYPE(AnimatorClipInfo, kPlimoEngineImage, "PlimoEngine", "AnimatorClipInfo")
{
    d.Field("m_ClipInstanceID", &AnimatorClipInfo::m_ClipInstanceID);
    d.Field("m_Weight", &AnimatorClipInfo::m_Weight);
}
