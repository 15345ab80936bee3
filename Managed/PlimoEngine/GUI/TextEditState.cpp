/*
 * Gives a text control's editing state its starting values and registers its fields by name,
 * marking as public those that managed code may see as such.
 */
#include "Managed/PlimoEngine/GUI/TextEditState.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

namespace PlimoEngine
{
void TextEditState::Ctor()
{
    // Only four fields are assigned here; the rest, such as the cursor and selection indexes, keep
    // what the allocation gave them.
    style = GUIStyle::get_none();
    content = GUIContent::New();
    scrollOffset = Vector2{0.0f, 0.0f};
    // Zero would be a real position, so -1 is what stands for none.
    altCursorPosition = -1;
}
} // namespace PlimoEngine

PLIMO_DESCRIBE(PlimoEngine::TextEditState, kPlimoEngineImage, "PlimoEngine", "TextEditState")
{
    typedef PlimoEngine::TextEditState TextEditState;
    d.Field("style", &TextEditState::style, brenic::kFieldPublic);
    d.Field("content", &TextEditState::content, brenic::kFieldPublic);
    // Registered without the public flag, as are oldStyle, altCursorPosition and
    // hasHorizontalCursorPos.
    d.Field("oldText", &TextEditState::oldText);
    d.Field("oldStyle", &TextEditState::oldStyle);
    d.Field("scrollOffset", &TextEditState::scrollOffset, brenic::kFieldPublic);
    d.Field("controlID", &TextEditState::controlID, brenic::kFieldPublic);
    d.Field("cursorIndex", &TextEditState::cursorIndex, brenic::kFieldPublic);
    d.Field("selectIndex", &TextEditState::selectIndex, brenic::kFieldPublic);
    d.Field("altCursorPosition", &TextEditState::altCursorPosition);
    d.Field("multiline", &TextEditState::multiline, brenic::kFieldPublic);
    d.Field("hasHorizontalCursorPos", &TextEditState::hasHorizontalCursorPos);
    d.Field("isPasswordField", &TextEditState::isPasswordField, brenic::kFieldPublic);
}
