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

float BitmapFont::GetAdvance(int32_t index)
{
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
}
