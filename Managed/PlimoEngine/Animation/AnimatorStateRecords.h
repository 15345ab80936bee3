#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

struct AnimatorTransitionInfo;

// What an animator tells of a layer's state and transition. Names are compared by their hashes.

namespace PlimoEngine
{
struct AnimatorStateInfo
{
    PLIMO_VALUE_TYPE(AnimatorStateInfo)
public:
    // Full path first, then the short name, then the path.
    bool IsName(brenic::Ref<System::String> name) const;
    int32_t get_fullPathHash() const { return m_FullPath; }
    int32_t get_nameHash() const { return m_Path; }
    int32_t get_shortNameHash() const { return m_Name; }
    float get_normalizedTime() const { return m_NormalizedTime; }
    float get_length() const { return m_Length; }
    float get_speed() const { return m_Speed; }
    float get_speedMultiplier() const { return m_SpeedMultiplier; }
    int32_t get_tagHash() const { return m_Tag; }
    bool IsTag(brenic::Ref<System::String> tag) const;
    bool get_loop() const { return m_Loop != 0; }

    int32_t m_Name;
    int32_t m_Path;
    int32_t m_FullPath;
    float m_NormalizedTime;
    float m_Length;
    float m_Speed;
    float m_SpeedMultiplier;
    int32_t m_Tag;
    int32_t m_Loop;
};

struct AnimatorTransitionInfo
{
    PLIMO_VALUE_TYPE(AnimatorTransitionInfo)
public:
    bool IsName(brenic::Ref<System::String> name) const;
    bool IsUserName(brenic::Ref<System::String> name) const;
    int32_t get_fullPathHash() const { return m_FullPath; }
    int32_t get_nameHash() const { return m_Name; }
    int32_t get_userNameHash() const { return m_UserName; }
    float get_normalizedTime() const { return m_NormalizedTime; }
    bool get_anyState() const { return m_AnyState; }
    bool get_typeFlag2() const { return (m_TransitionType & 2) != 0; }
    bool get_typeFlag4() const { return (m_TransitionType & 4) != 0; }

    // The native form: six 32-bit words, the bool as a word of its own.
    ::AnimatorTransitionInfo ToNative() const;
    static AnimatorTransitionInfo FromNative(const ::AnimatorTransitionInfo& native);

    int32_t m_FullPath;
    int32_t m_UserName;
    int32_t m_Name;
    float m_NormalizedTime;
    bool m_AnyState;
    int32_t m_TransitionType;
};
} // namespace PlimoEngine
