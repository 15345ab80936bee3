#pragma once

namespace TextRendering
{
class Font;
}

// A dynamic font whose texture was rebuilt tells scripts through Font.InvokeTextureRebuilt_Internal, so
// that text meshes they made from the old glyph rectangles are made again.
namespace Scripting
{
void NotifyFontTextureRebuilt(TextRendering::Font& font);
} // namespace Scripting
