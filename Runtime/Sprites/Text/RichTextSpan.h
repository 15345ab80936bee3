#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"

#include <cstdint>

namespace TextRendering
{
// What a rich-text tag changes from its position on.
enum RichTextSpanFlags : uint32_t
{
    kSpanBold = 0x1,
    kSpanItalic = 0x2,
    kSpanColor = 0x4,
    kSpanSize = 0x8,
    kSpanMaterial = 0x10,
    kSpanQuad = 0x20,
    kSpanClosing = 0x8000,
};

// One tag of a text, in parse order.
struct RichTextSpan
{
    // Index of the tag's '<'.
    int32_t start = 0;
    // Characters the tag occupies, '>' included; 0 for the closing partner of a quad.
    int32_t length = 0;
    ColorRGBA8 color = ColorRGBA8(255, 255, 255, 255);
    int32_t size = 0;
    int32_t material = 0;
    Rectf quad = Rectf(0, 0, 1, 1);
    uint32_t flags = kSpanClosing;
};
} // namespace TextRendering
