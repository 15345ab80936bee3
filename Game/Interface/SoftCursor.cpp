/*
 * Replaces the system pointer with a texture, drawn from OnGUI at the position of the current GUI
 * event.
 */
#include "Game/Interface/SoftCursor.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/GUI/Event.h"
#include "Managed/PlimoEngine/GUI/GUIUtility.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"
#include "Platform/Brenic/Describe.h"

namespace PE = PlimoEngine;

namespace Marrowtide
{
PE::Rect SoftCursor::CursorRect(PE::Vector2 pointer)
{
    // Integer halves keep the offset whole: with a width of 33 and the pointer at x 100, the
    // rectangle runs from 84 to 117.
    return PE::Rect::New(pointer.x - static_cast<float>(width / 2), pointer.y - static_cast<float>(height / 2),
                         static_cast<float>(width), static_cast<float>(height));
}

void SoftCursor::OnGUI()
{
    // Repeated on every OnGUI call, so the pointer is hidden again if other code has shown it.
    PE::Cursor::set_visible(false);
    PE::GUI::DrawTexture(CursorRect(PE::Event::get_current()->get_mousePosition()), texture);
}
} // namespace Marrowtide

using Marrowtide::SoftCursor;
PLIMO_DESCRIBE(SoftCursor, kMarrowtideImage, "", "SoftCursor")
{
    d.Field("texture", &SoftCursor::texture, brenic::kFieldPublic)
        .Field("width", &SoftCursor::width, brenic::kFieldPublic)
        .Field("height", &SoftCursor::height, brenic::kFieldPublic);
    d.Method("CursorRect", &SoftCursor::CursorRect);
    d.Method("OnGUI", &SoftCursor::OnGUI);
}
