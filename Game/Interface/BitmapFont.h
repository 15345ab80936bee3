#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

#include <cstdint>

// A font texture cut into a grid of equal cells, one character per cell from firstCharCode on, row 0 at
// the top; a character may be narrower than its cell.

namespace Marrowtide
{
class BitmapFontAdvance : public System::Object
{
    PLIMO_CLASS(BitmapFontAdvance, System::Object)
public:
    int32_t charCode;
    float advance;
};

class BitmapFont : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(BitmapFont, PlimoEngine::MonoBehaviour)
public:
    void Ctor();
    // The width of cell index as a fraction of a cell.
    float GetAdvance(int32_t index);
    bool HasGrid() { return gridColumns >= 1 && gridRows >= 1; }
    bool HasCell(int32_t charCode);
    // The cell of a character; one outside the grid takes the "?" cell (cell 0 if that is outside too), so
    // no glyph is cut from beyond the texture.
    int32_t CellOf(int32_t charCode);

    int32_t gridColumns;
    int32_t gridRows;
    float defaultAdvance;
    int32_t firstCharCode;
    brenic::Ref<brenic::Array<brenic::Ref<BitmapFontAdvance>>> advances;
};
} // namespace Marrowtide
