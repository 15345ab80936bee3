/*
 * Hands out non-overlapping cells in a texture, one square region at a time. Place asks
 * PlaceInRegion for room at a free anchor and, when the region is full, calls Reset and moves to
 * the next one; earlier regions are not revisited until a Reset from outside. Grow changes the
 * sizes but leaves cells, anchors and region index as they are.
 */
#include "Runtime/Sprites/Text/FontPacking.h"

#include <algorithm>

namespace TextRendering
{
namespace
{
uint32_t PowerOfTwoAtLeast(uint64_t value)
{
    uint64_t power = 1;
    // The cap at 2^31 keeps the result within 32 bits; 0 gives 1.
    while (power < value && power < (uint64_t(1) << 31))
        power <<= 1;
    return uint32_t(power);
}
} // namespace

FontPacking::FontPacking() : m_Placed(kMemFont)
{
    // Gives m_Current a valid iterator before the first placement.
    Reset();
    m_RegionIndex = 0;
}

void FontPacking::SetTextureSize(uint32_t width, uint32_t height)
{
    m_TextureWidth = width;
    m_TextureHeight = height;
}

void FontPacking::Reset()
{
    m_Placed.clear();
    m_Anchors.clear();
    m_Anchors.insert(Anchor{0, 0});
    m_Current = m_Anchors.begin();
    m_RegionIndex = 0;
}

bool FontPacking::RectIsFree(int32_t x, int32_t y, int32_t width, int32_t height) const
{
    const int64_t size = m_RegionSize;
    // Sums are taken in 64 bits so that a large size cannot wrap past the bounds test.
    if (x < 0 || y < 0 || int64_t(x) + width > size || int64_t(y) + height > size)
        return false;
    for (const Cell& cell : m_Placed)
        if (x < cell.x + cell.width && cell.x < x + width && y < cell.y + cell.height && cell.y < y + height)
            return false;
    return true;
}

bool FontPacking::PlaceInRegion(int32_t width, int32_t height, int32_t& x, int32_t& y)
{
    // The search resumes at m_Current, but new anchors may sort before it, so a failed pass is
    // repeated once from the first anchor.
    for (bool fromFirst = m_Current == m_Anchors.begin();; fromFirst = true)
    {
        for (AnchorSet::iterator anchor = m_Current; anchor != m_Anchors.end(); ++anchor)
        {
            if (!RectIsFree(anchor->x, anchor->y, width, height))
                continue;
            x = anchor->x;
            y = anchor->y;
            // Slides the cell left, then up, to close gaps; the bounds test in RectIsFree stops it
            // at 0.
            while (RectIsFree(x - 1, y, width, height))
                --x;
            while (RectIsFree(x, y - 1, width, height))
                --y;
            m_Placed.push_back(Cell{x, y, width, height});
            m_Current = m_Anchors.erase(anchor);
            const int32_t size = int32_t(m_RegionSize);
            if (x + width < size)
                m_Anchors.insert(Anchor{x + width, y});
            if (y + height < size)
                m_Anchors.insert(Anchor{x, y + height});
            return true;
        }
        if (fromFirst)
            return false;
        m_Current = m_Anchors.begin();
    }
}

bool FontPacking::Place(int32_t width, int32_t height, int32_t& textureX, int32_t& textureY)
{
    if (m_RegionSize == 0 || m_TextureWidth == 0)
        return false;
    int32_t x = 0, y = 0;
    while (!PlaceInRegion(width, height, x, y))
    {
        const uint64_t regions = uint64_t(m_TextureHeight / m_RegionSize) * (m_TextureWidth / m_RegionSize);
        if (m_RegionIndex + 1 >= regions)
            return false;
        // Reset zeroes the index, so the next one is saved first.
        const uint32_t next = m_RegionIndex + 1;
        Reset();
        m_RegionIndex = next;
    }
    // Regions run row by row: with width 256, region size 64 and index 5, k is 320 and the region
    // starts at (64, 64).
    const uint64_t k = uint64_t(m_RegionSize) * m_RegionIndex;
    textureX = x + int32_t(k % m_TextureWidth);
    textureY = y + int32_t(m_RegionSize * (k / m_TextureWidth));
    return true;
}

void FontPacking::Grow(int32_t glyphPixelSize)
{
    if (m_TextureWidth < m_TextureHeight)
        m_TextureWidth *= 2;
    else
        m_TextureHeight *= 2;
    // A glyph size of 20 wants 80, rounded up to 128; regions never shrink to it and stay within
    // the width.
    const uint32_t wanted =
        glyphPixelSize > 0 ? PowerOfTwoAtLeast(uint64_t(4) * uint64_t(glyphPixelSize)) : 0;
    m_RegionSize = std::min(m_TextureWidth, std::max(m_RegionSize, wanted));
}

void FontPacking::GrowToArea(uint64_t area, int32_t glyphPixelSize, uint32_t limit)
{
    // In 64 bits and bounded by the limit: doubling a side of 65536 would wrap the area to 0 in 32.
    while (uint64_t(m_TextureWidth) * m_TextureHeight < area && m_TextureWidth <= limit &&
           m_TextureHeight <= limit)
        Grow(glyphPixelSize);
}
} // namespace TextRendering
