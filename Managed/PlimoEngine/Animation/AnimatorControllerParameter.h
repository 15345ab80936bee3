#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// What scripts read of an animator controller: its parameters and the clips its layers play.

namespace PlimoEngine
{
class AnimatorControllerParameter : public System::Object
{
    PLIMO_CLASS(AnimatorControllerParameter, System::Object)
public:
    brenic::Ref<System::String> get_name() { return m_Name; }
    // Only an exact parameter of the same name, kind and defaults is equal.
    bool Equals(brenic::Ref<System::Object> o);
    int32_t GetHashCode();

    brenic::Ref<System::String> m_Name;
    int32_t m_Type;
    float m_DefaultFloat;
    int32_t m_DefaultInt;
    bool m_DefaultBool;
};

struct AnimatorClipInfo
{
    PLIMO_VALUE_TYPE(AnimatorClipInfo)
public:
    int32_t m_ClipInstanceID;
    float m_Weight;
};
} // namespace PlimoEngine
