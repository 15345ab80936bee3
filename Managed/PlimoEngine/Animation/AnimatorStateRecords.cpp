/*
 * Implements the name and tag tests of the two animator records, converts the transition record to
 * and from its native form, and describes both to the runtime. Tests hash the given string with
 * Animator::StringToHash and compare numbers, so no name text is stored. The state record must
 * match its native twin in size, while the transition record is converted field by field because
 * its bool is narrower than a native word.
 */
#include "Managed/PlimoEngine/Animation/AnimatorStateRecords.h"

#include "Managed/PlimoEngine/Animation/AnimationComponents.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Animation/Animator/AnimatorInfo.h"

#include <cstring>

using brenic::Ref;
using PlimoEngine::Animator;
// The native structs have the same names in the global namespace; the aliases keep the two apart.
typedef PlimoEngine::AnimatorStateInfo StateInfo;
typedef PlimoEngine::AnimatorTransitionInfo TransitionInfo;

// Nine four-byte fields make 36 bytes. The check catches an added or dropped field, but not two
// that changed places.
static_assert(sizeof(StateInfo) == sizeof(::AnimatorStateInfo));

bool StateInfo::IsName(Ref<System::String> name) const
{
    // Hashed once for all three comparisons; equal hashes count as equal names.
    const int32_t hash = Animator::StringToHash(name);
    return hash == m_FullPath || hash == m_Name || hash == m_Path;
}

bool StateInfo::IsTag(Ref<System::String> tag) const
{
    return Animator::StringToHash(tag) == m_Tag;
}

// The second hash is computed again, as the name test always did.
bool TransitionInfo::IsName(Ref<System::String> name) const
{
    return Animator::StringToHash(name) == m_Name || Animator::StringToHash(name) == m_FullPath;
}

bool TransitionInfo::IsUserName(Ref<System::String> name) const
{
    // Kept apart from IsName, which doesn't look at the user name.
    return Animator::StringToHash(name) == m_UserName;
}

::AnimatorTransitionInfo TransitionInfo::ToNative() const
{
    ::AnimatorTransitionInfo native;
    // Copies m_FullPath, m_UserName, m_Name and m_NormalizedTime in one go, so these must stay
    // adjacent and in this order. The float's bits move unchanged: 0.5f arrives in words[3] as
    // 0x3F000000.
    std::memcpy(&native.words[0], &m_FullPath, 4 * sizeof(int32_t));
    native.words[4] = static_cast<int32_t>(static_cast<uint8_t>(m_AnyState));
    native.words[5] = m_TransitionType;
    return native;
}

TransitionInfo TransitionInfo::FromNative(const ::AnimatorTransitionInfo& native)
{
    TransitionInfo info = {};
    std::memcpy(&info.m_FullPath, &native.words[0], 4 * sizeof(int32_t));
    // Any nonzero word reads as true, so a 7 here would go back out of ToNative as 1.
    info.m_AnyState = native.words[4] != 0;
    // All bits are kept; a value of 6 makes both get_typeFlag2 and get_typeFlag4 true.
    info.m_TransitionType = native.words[5];
    return info;
}

PLIMO_DESCRIBE_VALUE_TYPE(StateInfo, kPlimoEngineImage, "PlimoEngine", "AnimatorStateInfo")
{
    d.Field("m_Name", &StateInfo::m_Name);
    d.Field("m_Path", &StateInfo::m_Path);
    d.Field("m_FullPath", &StateInfo::m_FullPath);
    d.Field("m_NormalizedTime", &StateInfo::m_NormalizedTime);
    d.Field("m_Length", &StateInfo::m_Length);
    d.Field("m_Speed", &StateInfo::m_Speed);
    d.Field("m_SpeedMultiplier", &StateInfo::m_SpeedMultiplier);
    d.Field("m_Tag", &StateInfo::m_Tag);
    d.Field("m_Loop", &StateInfo::m_Loop);
    d.Method("IsName", &StateInfo::IsName);
    d.Method("get_fullPathHash", &StateInfo::get_fullPathHash);
    // Returns m_Path; m_Name is read through get_shortNameHash.
    d.Method("get_nameHash", &StateInfo::get_nameHash);
    d.Method("get_shortNameHash", &StateInfo::get_shortNameHash);
    d.Method("get_normalizedTime", &StateInfo::get_normalizedTime);
    d.Method("get_length", &StateInfo::get_length);
    d.Method("get_speed", &StateInfo::get_speed);
    d.Method("get_speedMultiplier", &StateInfo::get_speedMultiplier);
    d.Method("get_tagHash", &StateInfo::get_tagHash);
    d.Method("IsTag", &StateInfo::IsTag);
    d.Method("get_loop", &StateInfo::get_loop);
}

PLIMO_DESCRIBE_VALUE_TYPE(TransitionInfo, kPlimoEngineImage, "PlimoEngine", "AnimatorTransitionInfo")
{
    d.Field("m_FullPath", &TransitionInfo::m_FullPath);
    d.Field("m_UserName", &TransitionInfo::m_UserName);
    d.Field("m_Name", &TransitionInfo::m_Name);
    d.Field("m_NormalizedTime", &TransitionInfo::m_NormalizedTime);
    d.Field("m_AnyState", &TransitionInfo::m_AnyState);
    d.Field("m_TransitionType", &TransitionInfo::m_TransitionType);
    d.Method("IsName", &TransitionInfo::IsName);
    d.Method("IsUserName", &TransitionInfo::IsUserName);
    d.Method("get_fullPathHash", &TransitionInfo::get_fullPathHash);
    d.Method("get_nameHash", &TransitionInfo::get_nameHash);
    d.Method("get_userNameHash", &TransitionInfo::get_userNameHash);
    d.Method("get_normalizedTime", &TransitionInfo::get_normalizedTime);
    d.Method("get_anyState", &TransitionInfo::get_anyState);
    d.Method("get_typeFlag2", &TransitionInfo::get_typeFlag2);
    d.Method("get_typeFlag4", &TransitionInfo::get_typeFlag4);
}
