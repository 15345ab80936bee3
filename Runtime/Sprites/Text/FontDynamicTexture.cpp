/*
 * Fills a dynamic font's one-byte texture with the glyphs a text needs. EnsureGlyphs turns the
 * text and its rich text spans into a sorted set of keys; PlaceMissingGlyphs finds each in the
 * glyph index or has RasteriseAndPlaceGlyph render, pack, upload and record it. When the packer
 * has no room it grows, RebuildDynamicTexture empties tables and texture, and placing starts over.
 * The packer's size leads and the texture follows. After a rebuild layouts are discarded before
 * the callback runs, since earlier glyph places no longer hold.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Sprites/Text/TextRenderingInterface.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace TextRendering
{
namespace
{
// The device format of one-byte glyph pixels.
constexpr GraphicsFormat kGlyphUploadFormat = GraphicsFormat(61);
constexpr uint32_t kMaxDynamicTextureSize = 4096;

Font::TextureRebuiltCallback s_TextureRebuiltCallback = nullptr;
// Raised while layouts are discarded after a rebuild: a discard that rebuilds again notifies once.
int32_t s_RebuildNesting = 0;

// Gives 1 for 0 and stops at 2^31, so that the result fits 32 bits; 160 gives 256.
uint32_t SmallestPowerOfTwoAtLeast(uint64_t value)
{
    uint64_t power = 1;
    while (power < value && power < (uint64_t(1) << 31))
        power <<= 1;
    return uint32_t(power);
}

// A device limit of 2048 stays 2048, 8192 is cut to 4096, and zero or less counts as unknown and
// gives 4096.
uint32_t DynamicTextureLimit()
{
    const int32_t deviceLimit = GetGraphicsCaps().maxTextureSize;
    return deviceLimit > 0 ? std::min(uint32_t(deviceLimit), kMaxDynamicTextureSize) : kMaxDynamicTextureSize;
}

Texture2D* ResolveTexture2D(const Font& font)
{
    Object* object = Object::IDToPointer(font.ResolveTexture());
    return object != nullptr && object->Is<Texture2D>() ? static_cast<Texture2D*>(object) : nullptr;
}

// Pixels of w x h at (x, y) of mip 0: into the CPU copy, or straight to the device.
void UploadPixels(Texture2D& texture, const uint8_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height,
                  int32_t pitch)
{
    if (GetGraphicsCaps().updatesTexturesThroughCPUCopy)
    {
        ImageReference destination;
        // Only the font's own one-byte image takes glyph rows.
        if (!texture.GetWriteImageReference(&destination, 0, 0) || destination.format != kTexFormatAlpha8)
            return;
        const ImageReference source(width, height, pitch, kTexFormatAlpha8, const_cast<uint8_t*>(pixels));
        // The glyph's place, clipped to the image.
        const int32_t rows = std::min(height, destination.height - y);
        const int32_t columns = std::min(width, destination.width - x);
        // A negative x or y copies nothing, and a place past the right or bottom edge leaves no
        // columns or rows to copy.
        for (int32_t row = 0; row < rows && columns > 0 && x >= 0 && y >= 0; ++row)
            std::memcpy(destination.GetRowPtr(y + row) + x, source.GetRowPtr(row), size_t(columns));
        return;
    }
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->UploadTextureSubData2D(texture.GetTextureID(), pixels, height * pitch, 0, x, y, width, height,
                                       kGlyphUploadFormat, 0);
}

// A needed glyph: its mapped code, normalised size, style and scale.
CharacterInfo NeededKey(int32_t index, int32_t size, int32_t style, float scale)
{
    CharacterInfo key;
    key.index = index;
    key.size = size;
    key.style = style;
    key.scale = scale;
    return key;
}
} // namespace

void Font::SetTextureRebuiltCallback(TextureRebuiltCallback callback)
{
    s_TextureRebuiltCallback = callback;
}

void Font::NotifyTextureRebuilt()
{
    if (s_TextureRebuiltCallback != nullptr)
        s_TextureRebuiltCallback(*this);
}

// Appends to the stored list and inserts into the index at the lower bound, which keeps it sorted
// for the binary searches. An equal key replaces the index entry instead, so keys stay unique
// there.
void Font::AddGlyph(const CharacterInfo& glyph)
{
    FontBody& body = *m_Body;
    body.m_CharacterRects.push_back(glyph);
    auto at = std::lower_bound(body.m_GlyphIndex.begin(), body.m_GlyphIndex.end(), glyph, GlyphKeyOrder());
    if (at != body.m_GlyphIndex.end() && SameGlyphKey(*at, glyph))
        *at = glyph;
    else
        body.m_GlyphIndex.insert(at, glyph);
}

// Returns false only when the packer has no room, and then nothing is recorded. A character that
// cannot be rendered still gets an empty glyph and an index entry, so later requests find it
// without searching the faces again.
bool Font::RasteriseAndPlaceGlyph(int32_t code, int32_t size, int32_t style, float scale)
{
    FontBody& body = *m_Body;
    RenderedGlyph rendered;
    FontFaceCache::RenderGlyph(body, uint32_t(code), size, scale, style, rendered);
    if (rendered.pixels == nullptr && rendered.width * rendered.rows != 0)
        rendered = RenderedGlyph();

    int32_t w = rendered.width, h = rendered.rows;
    const uint8_t* pixels = rendered.pixels;
    int32_t pitch = rendered.pitch;
    bool flipped = false;
    // Stored upright in a buffer of its own when turned or compacted.
    dynamic_array<uint8_t> stored(kMemTempAlloc);
    if (pixels != nullptr && rendered.width > rendered.rows)
    {
        // Taller than wide packs better: column c, row r goes to column rows-1-r, row width-1-c.
        w = rendered.rows;
        h = rendered.width;
        // With 3 columns and 2 rows the stored image is 2 wide and 3 high; pixel (0, 0) lands in
        // column 1 of row 2, which is byte 5.
        stored.resize_uninitialized(size_t(w) * size_t(h));
        for (int32_t r = 0; r < rendered.rows; ++r)
            for (int32_t c = 0; c < rendered.width; ++c)
                stored[size_t(rendered.width - 1 - c) * size_t(w) + size_t(rendered.rows - 1 - r)] =
                    rendered.pixels[size_t(r) * size_t(rendered.pitch) + size_t(c)];
        pixels = stored.data();
        pitch = w;
        flipped = true;
    }
    else if (pixels != nullptr && rendered.pitch > rendered.width)
    {
        stored.resize_uninitialized(size_t(w) * size_t(h));
        for (int32_t r = 0; r < h; ++r)
            std::memcpy(&stored[size_t(r) * size_t(w)], rendered.pixels + size_t(r) * size_t(rendered.pitch),
                        size_t(w));
        pixels = stored.data();
        pitch = w;
    }

    // Padding is in texture pixels and vert in unscaled units, hence the division: padding 1 at
    // scale 2 moves x by -0.5 and y by +0.5, widens by 1 and takes the negative height down by 1.
    const int32_t p = body.m_CharacterPadding, s = body.m_CharacterSpacing;
    Rectf vert = rendered.vert;
    vert.x -= float(p) / scale;
    vert.y += float(p) / scale;
    vert.width += 2 * float(p) / scale;
    vert.height -= 2 * float(p) / scale;

    FontPacking& packing = body.m_Packing;
    int32_t tx = 0, ty = 0;
    // The spacing is part of the packed cell but not of the uv below, so it separates neighbours
    // without being drawn.
    if (!packing.Place(s + w + 2 * p, s + h + 2 * p, tx, ty))
        return false;
    if (pixels != nullptr)
        if (Texture2D* texture = ResolveTexture2D(*this))
            UploadPixels(*texture, pixels, tx + p, ty + p, w, h, pitch);

    const float textureWidth = float(packing.GetTextureWidth()), textureHeight = float(packing.GetTextureHeight());
    CharacterInfo glyph;
    glyph.index = code - body.m_AsciiStartOffset;
    // v starts at the cell's far edge and runs back. A 10 x 12 glyph with padding 1 at (0, 0) of a
    // 256 x 256 texture gets (0, 14/256, 12/256, -14/256).
    glyph.uv = Rectf(float(tx) / textureWidth, float(ty + h + 2 * p) / textureHeight, float(w + 2 * p) / textureWidth,
                     -float(h + 2 * p) / textureHeight);
    glyph.vert = vert;
    glyph.advance = rendered.advance;
    glyph.size = size == 0 ? m_FontSize : size;
    glyph.style = style;
    glyph.scale = scale;
    glyph.lastUsedFrame = GetGameFrameCount();
    glyph.flipped = flipped;
    AddGlyph(glyph);
    return true;
}

// Enlarges the packer only; the texture takes the new size in the RebuildDynamicTexture that must
// follow.
void Font::GrowTexture(int32_t glyphPixelSize)
{
    m_Body->m_Packing.Grow(glyphPixelSize);
}

// Brings the texture to the packer's size, clears it and drops the recorded glyphs. A static font
// has nothing to rebuild and succeeds.
bool Font::RebuildDynamicTexture()
{
    if (!IsDynamic())
        return true;
    FontBody& body = *m_Body;
    FontPacking& packing = body.m_Packing;
    const uint32_t limit = DynamicTextureLimit();
    // Checked before the tables are cleared, so a refused rebuild leaves the recorded glyphs in
    // place. Setting the packer back to the limit ends the growth.
    if (packing.GetTextureWidth() > limit || packing.GetTextureHeight() > limit)
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "Failed to update dynamic font (%s) texture; all the needed characters do not fit onto a "
                  "single texture (max size %i). Try using less text or a smaller font size.",
                  GetName(), int(limit));
        packing.SetTextureSize(limit, limit);
        return false;
    }
    body.m_CharacterRects.clear_dealloc();
    body.m_GlyphIndex.clear();

    Texture2D* texture = ResolveTexture2D(*this);
    if (texture == nullptr)
        return false;
    const bool throughCPU = GetGraphicsCaps().updatesTexturesThroughCPUCopy;
    if (throughCPU)
        texture->SetIsReadable(true);
    else
        texture->SetIsUnreloadable(true);

    const int32_t width = int32_t(packing.GetTextureWidth()), height = int32_t(packing.GetTextureHeight());
    const GfxDevice* device = GetUncheckedGfxDevice();
    const int renderer = device != nullptr ? int(device->GetRenderer()) : 0;
    // These devices lose the contents of textures created earlier, so they are made anew every time.
    const bool recreate = renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
                          renderer == kGfxRendererMetal || renderer == kGfxRendererOpenGLCore;
    if (texture->GetDataWidth() != width || texture->GetDataHeight() != height || !texture->IsUploaded() ||
        recreate)
    {
        if (!texture->InitTexture(width, height, kTexFormatAlpha8, 0, 1, 1))
            return false;
        texture->Apply(false, false);
    }

    const size_t bytes = size_t(width) * size_t(height);
    uint8_t onStack[1999];
    uint8_t* zeros = bytes <= sizeof(onStack)
                         ? onStack
                         : static_cast<uint8_t*>(AllocateWithLabel(bytes, 16, kMemTempAlloc, kAllocateOptionsNone));
    if (zeros != nullptr)
    {
        // Glyph uploads write only the glyph's own pixels, so the padding and spacing around them
        // rely on this zero fill.
        std::memset(zeros, 0, bytes);
        UploadPixels(*texture, zeros, 0, 0, width, height, width);
        if (throughCPU)
            texture->Apply(false, false);
        if (zeros != onStack)
            FreeWithLabel(zeros, kMemTempAlloc);
    }

    packing.Reset();
    // The region is at least eight font sizes, rounded up to a power of two, and at most the
    // texture's width: font size 20 gives 160, then 256. A negative font size is raised to 0
    // first, as the unsigned conversion would make it huge.
    packing.SetRegionSize(std::min(packing.GetTextureWidth(),
                                   std::max(packing.GetRegionSize(),
                                            SmallestPowerOfTwoAtLeast(uint64_t(8) * uint64_t(std::max(m_FontSize, 0))))));
    return true;
}

bool Font::PlaceMissingGlyphs(const dynamic_array<CharacterInfo>& needed, bool& rendered)
{
    FontBody& body = *m_Body;
    const int32_t frame = GetGameFrameCount();
    for (const CharacterInfo& key : needed)
    {
        // Control characters such as the line feed (10) get no glyph and no entry.
        if (uint16_t(key.index + body.m_AsciiStartOffset) < 32)
            continue;
        auto at = std::lower_bound(body.m_GlyphIndex.begin(), body.m_GlyphIndex.end(), key, GlyphKeyOrder());
        if (at != body.m_GlyphIndex.end() && SameGlyphKey(*at, key))
        {
            // The stamp tells EnsureGlyphs which glyphs this frame's texts still rely on if the
            // texture has to be rebuilt.
            at->lastUsedFrame = frame;
            continue;
        }
        if (!RasteriseAndPlaceGlyph(key.index + body.m_AsciiStartOffset, key.size, key.style, key.scale))
            return false;
        rendered = true;
    }
    return true;
}

// Makes the glyphs of a text available in the texture. False means that they do not fit at the
// size limit or that the texture could not be rebuilt; a static font needs no work and gives true.
bool Font::EnsureGlyphs(const uint16_t* text, int32_t length, int32_t size, int32_t style,
                        const RichTextSpan* spans, int32_t spanCount, float scale)
{
    if (!IsDynamic())
        return true;
    FontBody& body = *m_Body;
    FontPacking& packing = body.m_Packing;
    bool rendered = false, rebuilt = false, estimated = false;
    // A texture of another size than the packer's (a rebuild refused at the limit left the packer at the
    // limit) would take cells outside it.
    const Texture2D* texture = ResolveTexture2D(*this);
    if (texture == nullptr || uint32_t(texture->GetDataWidth()) != packing.GetTextureWidth() ||
        uint32_t(texture->GetDataHeight()) != packing.GetTextureHeight())
    {
        if (!RebuildDynamicTexture())
            return false;
        rebuilt = true;
    }

    // The keys in order, each once; S sums the squares of their sizes, M is the largest.
    dynamic_array<CharacterInfo> needed(kMemTempAlloc);
    uint64_t areaSum = 0;
    int32_t largest = 0;
    // Sorted insertion drops repeats, so each glyph counts once: "aab" at size 20 gives two keys
    // and an area sum of 800.
    auto addKey = [&](const CharacterInfo& key) {
        auto at = std::lower_bound(needed.begin(), needed.end(), key, GlyphKeyOrder());
        if (at != needed.end() && SameGlyphKey(*at, key))
            return;
        needed.insert(at, key);
        areaSum += uint64_t(key.size) * uint64_t(key.size);
        largest = std::max(largest, key.size);
    };
    struct Format
    {
        int32_t size, style;
    };
    dynamic_array<Format> stack(kMemTempAlloc);
    stack.push_back(Format{size, style});
    int32_t nextSpan = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        while (spans != nullptr && nextSpan < spanCount && spans[nextSpan].start <= i)
        {
            const RichTextSpan& span = spans[nextSpan++];
            if ((span.flags & kSpanClosing) != 0)
            {
                // The base format is never popped, so a stray closing tag leaves it in force.
                if (stack.size() > 1)
                    stack.pop_back();
            }
            else
            {
                // Pushing a changed copy lets nested tags add up, and closing one brings back the
                // format around it. The bold and italic flags go in unconverted, so they must
                // equal the style bits.
                Format top = stack.back();
                top.style |= int32_t(span.flags & (kSpanBold | kSpanItalic));
                if ((span.flags & kSpanSize) != 0)
                    top.size = span.size;
                stack.push_back(top);
            }
            // Jumps over the tag's own characters: for a tag at 0 of length 3, i becomes 3, and
            // another tag starting there is taken by the same loop.
            i = std::max(i, span.start + span.length);
        }
        if (i >= length)
            break;
        // Zero is resolved here so that a request for 0 and one for the font's own size share a
        // glyph.
        int32_t keySize = stack.back().size == 0 ? m_FontSize : stack.back().size;
        keySize = std::min(keySize, kMaxFontSize);
        addKey(NeededKey(MapCharacter(text[i]), keySize, stack.back().style, scale));
    }

    // A rebuild empties the index, so each pass begins again with the first key. The loop ends
    // when everything fits or a rebuild fails.
    while (!PlaceMissingGlyphs(needed, rendered))
    {
        const int32_t glyphPixels = int32_t(std::floor(float(largest) * scale + 0.5f));
        if (!estimated)
        {
            estimated = true;
            uint64_t placedSum = 0;
            const int32_t frame = GetGameFrameCount();
            dynamic_array<CharacterInfo> usedNow(kMemTempAlloc);
            for (const CharacterInfo& glyph : body.m_GlyphIndex)
            {
                placedSum += uint64_t(glyph.size) * uint64_t(glyph.size);
                if (glyph.lastUsedFrame == frame)
                    usedNow.push_back(glyph);
            }
            // Glyphs that other texts used in this frame are needed again after the rebuild, so
            // they join the set and the area sum.
            for (const CharacterInfo& glyph : usedNow)
                addKey(NeededKey(glyph.index, glyph.size, glyph.style, glyph.scale));
            const uint64_t textureArea = uint64_t(packing.GetTextureWidth()) * packing.GetTextureHeight();
            // Squared sizes placed per texture pixel show how densely this font packs. With 524288
            // placed in 1024 x 1024 the density is 0.5, so an area sum of 200000 asks for 440000
            // pixels, a tenth on top included.
            const double density = placedSum > 0 ? double(placedSum) / double(textureArea) : 2.0;
            const uint64_t estimate = uint64_t(double(areaSum) / density * 1.1 + 0.5);
            // Bounded past the limit: the rebuild then reports the texture as too large.
            packing.GrowToArea(estimate, glyphPixels, DynamicTextureLimit());
        }
        else
            GrowTexture(glyphPixels);
        if (!RebuildDynamicTexture())
            return false;
        rebuilt = true;
    }

    // One Apply covers the glyphs written to the CPU copy during this call.
    if (rendered && GetGraphicsCaps().updatesTexturesThroughCPUCopy)
        if (Texture2D* texture = ResolveTexture2D(*this))
            texture->Apply(false, false);
    if (rebuilt)
    {
        // If a discard lays out text again and re-enters here with a rebuild, the counter goes 1,
        // 2, 1, 0 and only the last step notifies.
        ++s_RebuildNesting;
        if (ITextRenderingModule* module = GetTextRenderingModule())
            module->DiscardGenerators();
        if (--s_RebuildNesting == 0)
            NotifyTextureRebuilt();
    }
    return true;
}

// Leaves the dynamic fonts without glyphs until the next EnsureGlyphs fills them again. Layouts
// are discarded once at the end, and the rebuilt callback is not called here.
void Font::RebuildAllDynamicTextures()
{
    dynamic_array<Object*> fonts(kMemTempAlloc);
    Object::FindObjectsOfType(Font::GetClassTypeRecord(), fonts);
    for (Object* object : fonts)
        static_cast<Font*>(object)->RebuildDynamicTexture();
    if (ITextRenderingModule* module = GetTextRenderingModule())
        module->DiscardGenerators();
}
} // namespace TextRendering
