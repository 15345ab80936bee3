#pragma once

#include "Managed/PlimoEngine/GUI/GUIContent.h"
#include "Managed/PlimoEngine/GUI/GUIStyle.h"
#include "Managed/PlimoEngine/Math/Vectors.h"

// The editing state of a text control: what it shows, in which style, and where the cursor and the
// selection stand. Only its constructor exists; nothing in the engine or the game makes one yet.

namespace PlimoEngine
{
class TextEditState : public System::Object
{
    PLIMO_CLASS(TextEditState, System::Object)
public:
    // The empty style, empty content, and no remembered cursor column (-1).
    void Ctor();

    brenic::Ref<GUIStyle> style;
    brenic::Ref<GUIContent> content;
    brenic::Ref<System::String> oldText;
    brenic::Ref<GUIStyle> oldStyle;
    Vector2 scrollOffset;
    int32_t controlID;
    int32_t cursorIndex;
    int32_t selectIndex;
    int32_t altCursorPosition;
    bool multiline;
    bool hasHorizontalCursorPos;
    bool isPasswordField;
};
} // namespace PlimoEngine
