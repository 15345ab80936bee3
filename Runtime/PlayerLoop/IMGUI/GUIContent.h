#pragma once

#include "Runtime/Core/Containers/UTF16String.h"

#include <cstdint>

// What a control shows: text, an image (instance ID, 0 = none) and a tooltip. The texts of a content
// made for one call borrow the managed strings' characters.
struct GUIContent
{
    UTF16String m_Text;
    UTF16String m_Tooltip;
    int32_t m_Image = 0;
};
