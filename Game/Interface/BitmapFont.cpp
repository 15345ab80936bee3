/*
 * Maps character codes to cells of the font grid, and cells to their advance widths. CellOf turns
 * a code into a cell index and leans on HasCell for the range test; GetAdvance takes that index,
 * not the code, so a caller converts first. Nothing is cached, so a changed field counts from the
 * next call on.
 */
#include "Game/Interface/BitmapFont.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
void BitmapFont::Ctor()
{
    gridColumns = 16;
    gridRows = 16;
    defaultAdvance = 1.0f;
}

bool BitmapFont::HasCell(int32_t charCode)
{
    // Widened to 64 bits so that neither the subtraction nor columns times rows can overflow. With
    // firstCharCode 32 and a 16 by 16 grid, the codes 32 to 287 have cells.
    const int64_t index = static_cast<int64_t>(charCode) - firstCharCode;
    return HasGrid() && index >= 0 && index < static_cast<int64_t>(gridColumns) * gridRows;
}

int32_t BitmapFont::CellOf(int32_t charCode)
{
    if (HasCell(charCode))
        return charCode - firstCharCode;
    return HasCell('?') ? '?' - firstCharCode : 0;
}

float BitmapFont::GetAdvance(int32_t index)
{
    // A linear search: the first matching entry wins and null entries are skipped. With
    // firstCharCode 32, an entry for code 65 answers for index 33.
    if (advances)
        for (int32_t i = 0; i < advances->GetLength(); ++i)
        {
            Ref<BitmapFontAdvance> entry = (*advances)[i];
            if (entry && entry->charCode - firstCharCode == index)
                return entry->advance;
        }
    return defaultAdvance;
}
} // namespace Marrowtide

using Marrowtide::BitmapFont;
using Marrowtide::BitmapFontAdvance;
PLIMO_DESCRIBE(BitmapFontAdvance, kMarrowtideImage, "", "BitmapFontAdvance")
{
    d.Serializable();
    d.Field("charCode", &BitmapFontAdvance::charCode, brenic::kFieldPublic)
        .Field("advance", &BitmapFontAdvance::advance, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(BitmapFont, kMarrowtideImage, "", "BitmapFont")
{
    d.Field("gridColumns", &BitmapFont::gridColumns, brenic::kFieldPublic)
        .Field("gridRows", &BitmapFont::gridRows, brenic::kFieldPublic)
        .Field("defaultAdvance", &BitmapFont::defaultAdvance, brenic::kFieldPublic)
        .Field("firstCharCode", &BitmapFont::firstCharCode, brenic::kFieldPublic)
        .Field("advances", &BitmapFont::advances, brenic::kFieldPublic);
    d.Method("GetAdvance", &BitmapFont::GetAdvance);
    d.Method("HasCell", &BitmapFont::HasCell);
    d.Method("CellOf", &BitmapFont::CellOf);
}
