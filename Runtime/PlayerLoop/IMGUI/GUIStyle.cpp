/*
 * Gives a style's states and rectangle offsets by index through tables of member pointers, so the
 * order of the table entries is the index order that callers see.
 */
#include "Runtime/PlayerLoop/IMGUI/GUIStyle.h"


namespace
{
// Entries 4 to 7 are the "on" forms of entries 0 to 3, in the same order.
GUIStyleState GUIStyle::*const kStates[GUIStyle::kStateCount] = {
    &GUIStyle::m_Normal,   &GUIStyle::m_Hover,   &GUIStyle::m_Active,   &GUIStyle::m_Focused,
    &GUIStyle::m_OnNormal, &GUIStyle::m_OnHover, &GUIStyle::m_OnActive, &GUIStyle::m_OnFocused};
RectOffset GUIStyle::*const kRectOffsets[GUIStyle::kRectOffsetCount] = {
    &GUIStyle::m_Border, &GUIStyle::m_Margin, &GUIStyle::m_Padding, &GUIStyle::m_Overflow};
} // namespace

GUIStyleState& GUIStyle::GetState(int index)
{
    return this->*kStates[index];
}

const GUIStyleState& GUIStyle::GetState(int index) const
{
    return this->*kStates[index];
}

RectOffset& GUIStyle::GetRectOffset(int index)
{
    return this->*kRectOffsets[index];
}

const RectOffset& GUIStyle::GetRectOffset(int index) const
{
    return this->*kRectOffsets[index];
}
