#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Utilities/StlLabelAllocator.h"

#include <cstdint>
#include <set>

namespace TextRendering
{
// Where a dynamic font's glyph cells go in its texture: the texture is cut into square regions used one
// after the other; inside one, cells sit at anchors (free top-left corners) tried in order of x + y.
class FontPacking
{
public:
    struct Cell
    {
        int32_t x, y, width, height;
    };

    FontPacking();

    uint32_t GetTextureWidth() const { return m_TextureWidth; }
    uint32_t GetTextureHeight() const { return m_TextureHeight; }
    void SetTextureSize(uint32_t width, uint32_t height);
    uint32_t GetRegionSize() const { return m_RegionSize; }
    void SetRegionSize(uint32_t size) { m_RegionSize = size; }
    uint32_t GetRegionIndex() const { return m_RegionIndex; }

    // Back to the first region, empty, with the one anchor (0, 0).
    void Reset();
    // Inside the region and overlapping no placed cell (touching is no overlap).
    bool RectIsFree(int32_t x, int32_t y, int32_t width, int32_t height) const;
    // A cell of the size, as texture pixels; false when no region has room.
    bool Place(int32_t width, int32_t height, int32_t& textureX, int32_t& textureY);
    // Doubles the shorter side (the height of a square); regions grow to hold glyphs of the pixel size.
    void Grow(int32_t glyphPixelSize);
    // Grows until the texture holds the area, but no further once a side is past the limit.
    void GrowToArea(uint64_t area, int32_t glyphPixelSize, uint32_t limit);

private:
    struct Anchor
    {
        int32_t x, y;
    };
    struct AnchorLess
    {
        bool operator()(const Anchor& a, const Anchor& b) const
        {
            return a.x + a.y != b.x + b.y ? a.x + a.y < b.x + b.y : a.x < b.x;
        }
    };
    typedef std::set<Anchor, AnchorLess, StlLabelAllocator<Anchor, kMemFont>> AnchorSet;

    bool PlaceInRegion(int32_t width, int32_t height, int32_t& x, int32_t& y);

    dynamic_array<Cell> m_Placed;
    AnchorSet m_Anchors;
    AnchorSet::iterator m_Current;
    uint32_t m_TextureWidth = 256;
    uint32_t m_TextureHeight = 256;
    uint32_t m_RegionSize = 1;
    uint32_t m_RegionIndex = 0;
};
} // namespace TextRendering
