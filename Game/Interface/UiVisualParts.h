#pragma once

#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiElement.h"
#include "Game/Interface/UiVisualLink.h"
#include "Managed/PlimoEngine/Math/Colors.h"

#include <cstdint>

// What the button visuals do to their parts: show, hide and tint them, skipping missing ones. Tinted
// parts are visual links, which take a colour; labels take theirs through their bitmap text.

namespace Marrowtide
{
using UiElementArray = brenic::Array<brenic::Ref<UiElement>>;
using UiLinkArray = brenic::Array<brenic::Ref<UiVisualLink>>;
using UiLabelArray = brenic::Array<brenic::Ref<TextLabel>>;

// The colours a visual starts with.
inline PlimoEngine::Color UiNormalColor()
{
    return PlimoEngine::Color::get_white();
}
inline PlimoEngine::Color UiSelectedColor()
{
    return PlimoEngine::Color::get_yellow();
}
inline PlimoEngine::Color UiDisabledColor()
{
    return PlimoEngine::Color::get_clear();
}

template <typename T>
bool UiPartExists(brenic::Ref<T> part)
{
    return PlimoEngine::Object::op_Implicit(part);
}

template <typename T>
void ShowPart(brenic::Ref<T> part, bool shown)
{
    if (UiPartExists(part))
        part->SetShown(shown);
}

template <typename T>
void TintPart(brenic::Ref<T> part, PlimoEngine::Color color)
{
    if (UiPartExists(part))
        part->set_Color(color);
}

template <typename T>
void ShowParts(brenic::Ref<brenic::Array<brenic::Ref<T>>> parts, bool shown)
{
    if (parts)
        for (int32_t i = 0; i < parts->GetLength(); ++i)
            ShowPart((*parts)[i], shown);
}

template <typename T>
void TintParts(brenic::Ref<brenic::Array<brenic::Ref<T>>> parts, PlimoEngine::Color color)
{
    if (parts)
        for (int32_t i = 0; i < parts->GetLength(); ++i)
            TintPart((*parts)[i], color);
}

// The text of the percentage displays: one integer argument.
inline constexpr const char* kPercentFormat = "{0}%";
brenic::Ref<System::String> FormatPercent(int32_t percent);
// A count or a rounded value as the readouts show it.
brenic::Ref<System::String> IntegerText(int32_t value);
} // namespace Marrowtide
