#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// On which displays a script's GUI method draws: bit i of the mask is display i. The engine asks for
// the mask of each GUI method it calls.

namespace PlimoEngine
{
class GUITargetAttribute : public System::Attribute
{
    PLIMO_CLASS(GUITargetAttribute, System::Attribute)
public:
    // Without displays named: every display.
    void Ctor() { displayMask = -1; }
    void CtorDisplay(int32_t displayIndex) { displayMask = 1 << (displayIndex & 31); }

    // Engine entry point: the mask of the first attribute of exactly this class on the instance method of
    // that name (public or not, inherited attributes included); -1 (all displays) when there is none.
    static int32_t GetGUITargetAttrValue(brenic::Ref<System::Type> klass, brenic::Ref<System::String> name);

    int32_t displayMask;
};
} // namespace PlimoEngine
