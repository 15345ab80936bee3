#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Sprites/Text/RichTextSpan.h"

#include <cstdint>

namespace TextRendering
{
// The tags of a UTF-16 text, in order: b, i, color, size and material in pairs, quad followed by its
// own zero-length closing partner. Markup that does not nest (a closing tag without its opening one, a
// mismatch, a tag left open) is no markup: the spans are left empty and the text is literal.
void ParseRichText(const uint16_t* text, int32_t length, dynamic_array<RichTextSpan>& spans);
} // namespace TextRendering
