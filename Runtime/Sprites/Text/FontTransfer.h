/*
 * Defines the stored layout of fonts and their characters, with the same sequence of calls serving
 * reading and writing, so the order of the calls is part of the format. Font::Transfer handles the
 * base object, the font's own fields and then those of its FontBody, and corrects older data as it
 * goes by testing the stored version. Data of version 3 or lower ends with TransferGridFont, which
 * builds character cells from a plain grid description. Reference remapping leaves out the bulk
 * data but still visits the material, texture and fallback fonts.
 */
#pragma once

// The stored form of fonts, for every transfer that reads or writes them (the data writer's among them).

#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"

#include <algorithm>
#include <type_traits>

// The transferred fields are an index, two rectangles, an advance and a flag; this has to change
// if a character ever gains an object reference.
template <>
struct MightContainObjectReference<TextRendering::CharacterInfo>
{
    static constexpr bool value = false;
};

namespace TextRendering
{
// Compares keys alone, so entries with equal keys count as equivalent and a stable sort keeps
// their order.
inline bool KerningLess(const KerningEntry& a, const KerningEntry& b)
{
    return a.first < b.first;
}

namespace FontTransferDetail
{
// A grid font's per-character advance, as stored before fonts had a character table.
struct GridAdvance
{
    // The type name and the two field names describe the old stored pair, so renaming them would
    // break the match with that data.
    DECLARE_SERIALIZE_TYPE("pair")
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(first);
        TRANSFER(second);
    }
    int32_t first = 0;
    float second = 0;
};
} // namespace FontTransferDetail

template <class TransferFunction>
void CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    // The index is stored unsigned; the local carries it through the transfer and is cast back
    // afterwards, which leaves the value unchanged when writing.
    uint32_t storedIndex = uint32_t(index);
    transfer.Transfer(storedIndex, "index");
    index = int32_t(storedIndex);
    TRANSFER(uv);
    TRANSFER(vert);
    TRANSFER(advance);
    TRANSFER(flipped);
    transfer.Align();
    // Before the advance was its own field it was the quad's width.
    if (transfer.IsReading() && !transfer.IsCurrentVersion())
        advance = vert.width;
}

// All fields are read before the counts are checked, so a rejected grid has still been consumed
// from the stream. In that case the body keeps the values it already had.
template <class TransferFunction>
void Font::TransferGridFont(TransferFunction& transfer)
{
    bool gridFont = false;
    transfer.Transfer(gridFont, "m_GridFont");
    if (!gridFont)
        return;
    int32_t countX = 0, countY = 0;
    dynamic_array<FontTransferDetail::GridAdvance> advances(kMemTempAlloc);
    transfer.Transfer(countX, "m_FontCountX");
    transfer.Transfer(countY, "m_FontCountY");
    transfer.Transfer(advances, "m_PerCharacterKerning");
    // Untrusted counts: a grid past 16-bit cells (the stored form's limit) is no grid.
    if (countX <= 0 || countY <= 0 || countX > 0xFFFF || countY > 0xFFFF || int64_t(countX) * countY > 0xFFFF)
        return;
    FontBody& body = *m_Body;
    body.m_PixelScale = -float(countX);
    const int32_t cells = countX * countY;
    for (int32_t i = 0; i < cells; ++i)
    {
        // The check above keeps the cell count at 65535 or less, so neither the product nor these
        // casts can overflow.
        const uint16_t column = uint16_t(i % countX), row = uint16_t(i / countX);
        CharacterInfo cell;
        cell.index = i;
        // Row 0 is the top of the texture while v grows upwards. In a 16 by 16 grid, cell 17 is
        // column 1, row 1, giving u = 0.0625 and v = 1 - 0.0625 - 0.0625 = 0.875.
        cell.uv = Rectf(float(column) / float(countX), 1 - float(row) / float(countY) - 1 / float(countY),
                        1 / float(countX), 1 / float(countY));
        cell.vert = Rectf(0, 0, 1, -1);
        cell.advance = 1;
        // Entries are keyed by character code, cells by position: with a start offset of 32, the
        // entry for 65 sets cell 33. A cell without an entry keeps an advance of 1, and the last
        // of several duplicates wins.
        for (const FontTransferDetail::GridAdvance& entry : advances)
            if (entry.first - body.m_AsciiStartOffset == i)
                cell.advance = entry.second;
        body.m_CharacterRects.push_back(cell);
    }
}


template <class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    constexpr bool kRemap = std::is_same_v<TransferFunction, ReferenceRemapTransfer>;
    Super::Transfer(transfer);
    FontBody& body = *m_Body;
    transfer.SetVersion(5);
    TRANSFER(m_LineSpacing);
    TRANSFER(m_DefaultMaterial);
    // Has to happen before the descent is derived from the line spacing further down.
    if (transfer.IsVersionEqual(1))
        m_LineSpacing += 1;
    // Stored as a float, read back by truncation.
    float fontSize = float(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize");
    // Writing must not touch the live size, since a float cannot hold every 32-bit integer
    // exactly. On reading, 12.9 becomes 12.
    if (transfer.IsReading())
        m_FontSize = int32_t(fontSize);
    TRANSFER(m_Texture);
    transfer.Align();
    transfer.Transfer(body.m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(body.m_Tracking, "m_Tracking");
    transfer.Transfer(body.m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(body.m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(body.m_ConvertCase, "m_ConvertCase");
    if constexpr (!kRemap)
    {
        // A dynamic font renders its glyphs: they are no part of the asset.
        if (body.m_ConvertCase == kDynamicFontConvertCase)
        {
            // The choice rests on m_ConvertCase, which is why that is transferred first. When
            // reading, a stored table is consumed into this temporary and the body's own
            // rectangles are left alone.
            dynamic_array<CharacterInfo> none(kMemTempAlloc);
            transfer.Transfer(none, "m_CharacterRects");
        }
        else
            transfer.Transfer(body.m_CharacterRects, "m_CharacterRects");
        transfer.Align();
        transfer.TransferWithTypeString(body.m_KerningValues, "m_KerningValues", "map");
        // Puts the entries in key order whatever order the data had.
        if (transfer.IsReading())
            std::stable_sort(body.m_KerningValues.begin(), body.m_KerningValues.end(), &KerningLess);
        transfer.Transfer(body.m_PixelScale, "m_PixelScale");
        transfer.Align();
        // The embedded face reads the bytes in place: it goes before they are replaced.
        if (transfer.IsReading())
            body.m_FaceCache.Clear();
        transfer.Transfer(body.m_FontData, "m_FontData");
        transfer.Align();
        transfer.Transfer(body.m_Ascent, "m_Ascent");
        // Data up to version 4 has no descent field: an ascent of 10 with a line spacing of 12
        // gives -2.
        if (transfer.IsVersionSmallerOrEqual(4))
            body.m_Descent = body.m_Ascent - m_LineSpacing;
        else
            transfer.Transfer(body.m_Descent, "m_Descent");
        transfer.Transfer(body.m_DefaultStyle, "m_DefaultStyle");
        transfer.Transfer(body.m_FontNames, "m_FontNames");
        transfer.Align();
    }
    // Stays outside the conditional blocks because these are references, which remapping has to
    // reach.
    transfer.Transfer(body.m_FallbackFonts, "m_FallbackFonts");
    transfer.Align();
    if constexpr (!kRemap)
    {
        transfer.Transfer(body.m_FontRenderingMode, "m_FontRenderingMode");
        // Comes after the fields above because it uses m_AsciiStartOffset, appends to
        // m_CharacterRects and replaces m_PixelScale; run earlier, its results would be
        // overwritten.
        if (transfer.IsVersionSmallerOrEqual(3))
            TransferGridFont(transfer);
    }
}

} // namespace TextRendering
