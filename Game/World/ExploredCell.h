#pragma once

#include "Managed/PlimoEngine/Math/Colors.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// One square of the explored-area grid and its rectangle of the map texture, with the soft brush that
// paints it.

namespace Marrowtide
{
class ExploredCell : public System::Object
{
    PLIMO_CLASS(ExploredCell, System::Object)
public:
    using ColorArray = brenic::Ref<brenic::Array<PlimoEngine::Color>>;

    void SetPixelRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t border_);
    // Opaque inside, fading to 0 over c pixels at the edges, rounded corners; the right and top fades end
    // one pixel beyond the rectangle.
    static ColorArray BuildBrush(int32_t w, int32_t h, int32_t c);
    // Adds the brush's alpha, clamped to 1; colours stay.
    static void AddAlpha(ColorArray pixels, ColorArray brush);

    int32_t index;
    PlimoEngine::Vector3 center;
    bool explored;
    int32_t pixelX;
    int32_t pixelY;
    int32_t pixelWidth;
    int32_t pixelHeight;
    int32_t border;
};
} // namespace Marrowtide
