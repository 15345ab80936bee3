/*
 * Implements a font as a table of character entries plus a sorted index built from it, which
 * answers glyph, advance and kerning queries for text layout. Loading fixes up the stored metrics,
 * rebuilds the index and, for a dynamic font, opens the embedded face and rebuilds the texture.
 * Glyph queries go through FindGlyph, which first reduces the request to what the font can serve
 * and then searches the index. Most state sits in a body object owned by the font, while the font
 * itself holds size, line spacing, material and texture. The index holds copies of the table's
 * entries, so it has to be rebuilt after the table changes.
 */
#include "Runtime/Sprites/Text/Font.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/Serialization/Resources/BuiltinResourceManager.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Sprites/Text/FontFaceCache.h"
#include "Runtime/Sprites/Text/FontTransfer.h"
#include "Runtime/Sprites/Text/TextRenderingInterface.h"
#include "Runtime/Textures/Base/Texture.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <type_traits>


namespace TextRendering
{
PLIMO_REGISTER_CLASS(Font, 128, .classNamespace = "TextRendering", .initializer = &Font::InitializeClass,
                     .cleanup = &Font::CleanupClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Font)

FontBody::FontBody(MemLabelIdentifier label, Font* font)
    : m_KerningValues(label), m_CharacterRects(label), m_GlyphIndex(label), owner(font), m_FontData(label),
      m_FontNames(label), m_FallbackFonts(label)
{
}

// The body gets a pointer back to this font and is allocated under the font's memory label, so the
// destructor has to release it with that same label.
Font::Font(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_FontSize(0), m_LineSpacing(0.0f),
      m_Body(new (label, 16, __FILE__, __LINE__) FontBody(label, this))
{
}

Font::~Font()
{
    PLIMO_DELETE(m_Body, GetMemoryLabel());
}

void Font::InitializeClass()
{
    // A failed start is logged and registration carries on.
    if (!FontEngine::Startup())
        LogReport(kLogModeError, 0, "Could not initialize FreeType");
    RegisterFieldNameConversion("CharacterInfo", "width", "advance");
}

void Font::CleanupClass()
{
    FontEngine::Shutdown();
}

// Convert case 0 makes a reset font static with no case conversion. Tracking is a multiplier, so
// its neutral value is 1, not 0.
void Font::ResetDefaults()
{
    Super::ResetDefaults();
    m_LineSpacing = 0.1f;
    m_Body->m_Tracking = 1;
    m_Body->m_AsciiStartOffset = 0;
    m_Body->m_ConvertCase = 0;
}

void Font::SetDefaultMaterial(Material* material)
{
    m_DefaultMaterial = material;
}

void Font::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    FontBody& body = *m_Body;
    // A negative pixel scale marks metrics still to be converted, with its magnitude measured
    // against the texture width. Stored -128 with a 256 wide texture gives scale 0.5: the quad
    // becomes 2 by -2, and advances and line spacing double. The result is positive, so a second
    // call does not convert again. With no texture or zero width the scale falls back to 1, which
    // also avoids dividing by zero.
    if (body.m_PixelScale < 0)
    {
        const Texture* texture = static_cast<const Texture*>(Object::IDToPointer(ResolveTexture()));
        const float width = texture != nullptr ? float(texture->GetDataWidth()) : 0;
        const float scale = width > 0 ? -body.m_PixelScale / width : 1;
        body.m_PixelScale = scale;
        for (CharacterInfo& info : body.m_CharacterRects)
        {
            info.vert = Rectf(0, 0, 1 / scale, -1 / scale);
            info.advance /= scale;
        }
        m_LineSpacing /= scale;
    }
    // Has to follow the scaling above, because the index copies the entries and would otherwise
    // keep the unscaled advances.
    RebuildGlyphIndex();
    if (IsDynamic())
    {
        if (body.m_FontNames.empty())
        {
            LogReport(kLogModeError, GetInstanceID(), "Font does not contain font names!");
            body.m_FontNames.push_back(core::string("Arial", GetMemoryLabel()));
        }
        // The face comes before the texture rebuild, so names, ascent and line spacing are settled
        // by the time the texture is emptied.
        LoadEmbeddedFace();
        RebuildDynamicTexture();
    }
    // Text laid out against the old glyphs is laid out again.
    if ((mode & 1) == 0)
        if (ITextRenderingModule* module = GetTextRenderingModule())
            module->DiscardGenerators();
}

namespace
{
// Ascent and line spacing in pixels at the size, from the face's own units.
bool MeasureFace(FT_Face face, int32_t size, float& ascent, float& lineSpacing)
{
    // Units per EM is 0 for faces that do not scale, and it is the divisor below. On failure
    // neither output is written, so the caller can simply try the next face.
    if (face == nullptr || size <= 0 || face->units_per_EM == 0 ||
        FT_Set_Pixel_Sizes(face, FT_UInt(size), 0) != 0)
        return false;
    // Font units become pixels through the pixels per EM: an ascender of 1900 at 16 pixels with
    // 2048 units per EM gives 1900 * 16 / 2048, about 14.8.
    const float ppem = float(face->size->metrics.y_ppem);
    ascent = float(face->ascender) * ppem / float(face->units_per_EM);
    lineSpacing = float(face->height) * ppem / float(face->units_per_EM);
    return true;
}
} // namespace

void Font::LoadEmbeddedFace()
{
    FontBody& body = *m_Body;
    // An already filled cache skips the opening. LoadFromFile relies on this: its first call opens
    // the face, and the one made through PostLoad goes straight on to measuring.
    if (!body.m_FontData.empty() && body.m_FaceCache.IsEmpty())
    {
        FT_Face face = OpenFontMemory(body.m_FontData.data(), body.m_FontData.size());
        if (face == nullptr)
            LogReport(kLogModeError, GetInstanceID(), "Failed to load font from memory");
        else
        {
            const core::string family(face->family_name != nullptr ? face->family_name
                                                                   : "Unreadeable font name.",
                                      GetMemoryLabel());
            // The family goes in front so that the measuring loop below tries the embedded face
            // before other names. The comparison avoids a duplicate when the font is loaded with
            // its family already first.
            if (body.m_FontNames.empty() || body.m_FontNames[0] != family)
                body.m_FontNames.insert(body.m_FontNames.begin(), family);
            const int32_t style = ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? kFontStyleBold : 0) |
                                  ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0 ? kFontStyleItalic : 0);
            // Stored under the style the face really has, with bold and italic combined as bits.
            // The plain entry that may follow gets a face opened separately, so the two keys do
            // not share one handle.
            body.m_FaceCache.Store(FontFaceKey{family, style}, face);
            // Plain requests find the embedded face too.
            if (style != 0)
                body.m_FaceCache.Store(FontFaceKey{family, 0},
                                       OpenFontMemory(body.m_FontData.data(), body.m_FontData.size()));
        }
    }
    // A nonzero ascent counts as already known, and the line spacing is then kept too. Without a
    // positive size there is nothing to measure at.
    if (body.m_Ascent != 0 || m_FontSize <= 0)
        return;
    const dynamic_array<core::string>* nameLists[] = {&body.m_FontNames, &FontEngine::GetFallbackFontNames()};
    for (const dynamic_array<core::string>* names : nameLists)
        for (const core::string& name : *names)
            if (MeasureFace(FontFaceCache::FindFace(body, FontFaceKey{name, 0}), m_FontSize, body.m_Ascent,
                            m_LineSpacing))
                return;
    // Reached when no named face could be measured. The check against this font matters when the
    // builtin Arial is itself being loaded, as it would only copy its own values.
    if (const Font* arial = GetBuiltinResourceManager().GetResource<Font>("Arial.ttf"))
        if (arial != this)
        {
            body.m_Ascent = arial->GetBody().m_Ascent;
            m_LineSpacing = arial->GetLineSpacing();
        }
}

// Also writes the resolved code and size back into the table, so a second run finds nothing left
// to fill in. Pointers from FindGlyph do not survive this call.
void Font::RebuildGlyphIndex()
{
    FontBody& body = *m_Body;
    body.m_GlyphIndex.clear();
    for (size_t i = 0; i < body.m_CharacterRects.size(); ++i)
    {
        CharacterInfo& info = body.m_CharacterRects[i];
        if (info.index == -1)
            info.index = int32_t(i);
        if (info.size == 0)
            info.size = m_FontSize;
    }
    body.m_GlyphIndex.assign(body.m_CharacterRects.begin(), body.m_CharacterRects.end());
    // A stable sort keeps equal keys in table order, so unique keeps the first.
    std::stable_sort(body.m_GlyphIndex.begin(), body.m_GlyphIndex.end(), GlyphKeyOrder());
    body.m_GlyphIndex.erase(std::unique(body.m_GlyphIndex.begin(), body.m_GlyphIndex.end(), &SameGlyphKey),
                            body.m_GlyphIndex.end());
}

int32_t Font::MapCharacter(int32_t code) const
{
    const FontBody& body = *m_Body;
    if (body.m_ConvertCase == 1 || body.m_ConvertCase == 2)
    {
        // Conversion works on a signed 8-bit code: 0x161 is cut to 0x61, and 0xE9 turns into -23.
        // In mode 1 with a start offset of 32, 'a' (97) becomes 'A' (65) and then 33. Other modes
        // keep the full code, though the offset is still subtracted.
        code = int8_t(uint8_t(code));
        if (body.m_ConvertCase == 1 && code >= 'a' && code <= 'z')
            code += 'A' - 'a';
        else if (body.m_ConvertCase == 2 && code >= 'A' && code <= 'Z')
            code += 'a' - 'A';
    }
    return code - body.m_AsciiStartOffset;
}

// Size and style are changed in place. A static font of size 16 asked for size 20 in bold ends up
// with size 16, style 0 and both flags set. Flags are only added, so the caller clears the word
// beforehand.
void Font::NormaliseRequest(int32_t& size, int32_t& style, uint32_t* overrides) const
{
    if (!IsDynamic())
    {
        // The font's own size, asked for as 0 or by its number, is no override.
        if (size != 0 && size != m_FontSize)
        {
            size = 0;
            if (overrides != nullptr)
                *overrides |= kFontOverrideSize;
        }
        if (style != 0)
        {
            style = 0;
            if (overrides != nullptr)
                *overrides |= kFontOverrideStyle;
        }
    }
    if (size == 0)
        size = m_FontSize;
    size = std::min(size, kMaxFontSize);
}

const CharacterInfo* Font::FindGlyph(int32_t code, int32_t size, int32_t style, uint32_t* overrides,
                                     float scale) const
{
    NormaliseRequest(size, style, overrides);
    CharacterInfo key;
    key.index = MapCharacter(code);
    key.size = size;
    key.style = style;
    // A static font's glyphs are made once, at scale 1: any pixels-per-point draws those, as any size
    // draws its own size.
    key.scale = IsDynamic() ? scale : 1.0f;
    const dynamic_array<CharacterInfo>& index = m_Body->m_GlyphIndex;
    // The search returns the first entry not less than the key, which may be a different glyph,
    // hence the equality test. Both rely on the index being sorted by GlyphKeyOrder.
    auto at = std::lower_bound(index.begin(), index.end(), key, GlyphKeyOrder());
    return at != index.end() && SameGlyphKey(*at, key) ? &*at : nullptr;
}

bool Font::LookupGlyph(int32_t code, int32_t size, int32_t style, uint32_t* overrides, float scale, Rectf& uv,
                       Rectf& vert, bool& flipped) const
{
    const CharacterInfo* glyph = FindGlyph(code, size, style, overrides, scale);
    uv = glyph != nullptr ? glyph->uv : Rectf(0, 0, 0, 0);
    vert = glyph != nullptr ? glyph->vert : Rectf(0, 0, 0, 0);
    flipped = glyph != nullptr && glyph->flipped;
    return glyph != nullptr;
}

bool Font::TouchGlyph(int32_t code, int32_t size, int32_t style, uint32_t* overrides, float scale,
                      int32_t frame)
{
    CharacterInfo* glyph = const_cast<CharacterInfo*>(FindGlyph(code, size, style, overrides, scale));
    if (glyph == nullptr)
        return false;
    // The mark lands on the index's copy, not on the table entry. The frame is not part of the
    // search key, so writing it in place leaves the sort order intact.
    glyph->lastUsedFrame = frame;
    return true;
}

// A result of 0 can mean a missing glyph or one whose own advance is 0; callers cannot tell them
// apart.
float Font::GlyphAdvance(int32_t code, int32_t size, int32_t style, uint32_t* overrides, float scale) const
{
    const CharacterInfo* glyph = FindGlyph(code, size, style, overrides, scale);
    return glyph != nullptr ? glyph->advance * m_Body->m_Tracking : 0;
}

int32_t Font::CharactersFittingWidth(const uint16_t* text, int32_t length, int32_t size, int32_t style,
                                     float width)
{
    // Measured with the glyphs of the size and style measured: made at the default size, every other
    // size would read as missing.
    EnsureGlyphs(text, length, size, style, nullptr, 0, 1);
    float sum = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        const float advance = GlyphAdvance(text[i], size, style, nullptr, 1);
        if (advance == 0)
            return -1;
        sum += advance;
        // A sum equal to the width still fits. With advances of 10 and a width of 25 the sums run
        // 10, 20, 30, and the third character returns 2.
        if (sum > width)
            return i;
    }
    return length;
}

bool Font::LookupKerning(uint16_t first, uint16_t second, float& amount) const
{
    // The binary search needs the table sorted by KerningLess. The pair is ordered, so first and
    // second are not interchangeable, and the amount is left untouched when nothing matches.
    const dynamic_array<KerningEntry>& table = m_Body->m_KerningValues;
    const KerningEntry key(std::make_pair(first, second), 0.0f);
    auto at = std::lower_bound(table.begin(), table.end(), key, &KerningLess);
    if (at == table.end() || at->first != key.first)
        return false;
    amount = at->second;
    return true;
}

int32_t Font::ResolveTexture() const
{
    // An object of another type is passed over just like a missing one, and the material is tried
    // next.
    if (const Object* texture = Object::IDToPointer(m_Texture.GetInstanceID()))
        if (texture->Is<Texture>())
            return texture->GetInstanceID();
    const Object* object = Object::IDToPointer(m_DefaultMaterial.GetInstanceID());
    if (object == nullptr || !object->Is<Material>())
        return 0;
    // Shared by all fonts and looked up by name once; index -1 means it has not been initialised
    // yet.
    static FastPropertyName s_MainTex;
    if (s_MainTex.index == -1)
        s_MainTex.Init("_MainTex");
    const Object* mainTexture = static_cast<const Material*>(object)->GetTexture(s_MainTex.index);
    return mainTexture != nullptr ? mainTexture->GetInstanceID() : 0;
}

bool Font::LoadFromFile(const char* path, int32_t pixelSize)
{
    FontBody& body = *m_Body;
    // The old bytes go before the file is opened, so a false result does not leave the font as it
    // was. A size of 0 or less opens no file and ends in the same error as an unreadable one.
    body.m_FontData.clear_dealloc();
    // Straight from the disk: tests load fonts without the engine's file system. Files of 2 GB or more
    // are refused, as FreeType takes the size as a long and no face is that large.
    if (std::FILE* file = pixelSize > 0 ? std::fopen(path, "rb") : nullptr)
    {
        const long length = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
        if (length > 0 && length < 0x7fffffffL && std::fseek(file, 0, SEEK_SET) == 0)
        {
            body.m_FontData.resize_uninitialized(size_t(length));
            // A short read drops the bytes again, so the single empty check below covers every way
            // of failing to read.
            if (std::fread(body.m_FontData.data(), 1, size_t(length), file) != size_t(length))
                body.m_FontData.clear_dealloc();
        }
        std::fclose(file);
    }
    if (body.m_FontData.empty())
    {
        LogReport(kLogModeError, GetInstanceID(), "Font: '%s' is not a font that can be read.", path);
        return false;
    }
    // As a stored dynamic font holds them: no glyphs yet, its names and ascent found from the bytes.
    body.m_ConvertCase = kDynamicFontConvertCase;
    body.m_CharacterRects.clear_dealloc();
    body.m_FaceCache.Clear();
    body.m_FontNames.clear_dealloc();
    // Zero makes LoadEmbeddedFace measure the ascent instead of keeping the previous font's value.
    body.m_Ascent = 0;
    body.m_Descent = 0;
    // Opened without a size, so that bytes of no font measure no system face; the embedded face puts
    // its family first, and post-load measures it at the size.
    m_FontSize = 0;
    LoadEmbeddedFace();
    // The names were cleared above and only an opened face adds one, so an empty list means the
    // bytes held no usable face.
    if (body.m_FontNames.empty())
        return false;
    // The size has to be set before PostLoad, which measures the face and fills in entry sizes
    // with it.
    m_FontSize = pixelSize;
    PostLoad(kPostLoadFromFile);
    return true;
}

Texture* Font::GetTexture() const
{
    return m_Texture;
}

// A texture set here takes precedence over the material's in ResolveTexture.
void Font::SetTexture(Texture* texture)
{
    m_Texture = texture;
}

} // namespace TextRendering
