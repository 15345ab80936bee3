#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

// What a control shows: text, image and tooltip. The GUI calls read the three fields at fixed offsets
// (16, 24, 32).

namespace PlimoEngine
{
class GUIContent : public System::Object
{
    PLIMO_CLASS(GUIContent, System::Object)
public:
    void Ctor() {}

    brenic::Ref<System::String> m_Text;
    brenic::Ref<System::Object> m_Image;
    brenic::Ref<System::String> m_Tooltip;
};
} // namespace PlimoEngine
