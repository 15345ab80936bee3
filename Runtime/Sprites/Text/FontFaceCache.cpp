/*
 * Opens FreeType faces, keeps them per font by name and style, and renders single glyphs from
 * them. RenderGlyph asks FindFaceForCharacter, which walks the font's names and then the fallback
 * families; for each name a face comes from the font's own cache, from a fallback font's cache or
 * from the system. A cache owns the faces stored in it, and each open face holds one library
 * reference. Rendered pixels stay in FreeType's buffers, so they must be used before the next
 * render.
 */
#include "Runtime/Sprites/Text/FontFaceCache.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Serialization/Resources/BuiltinResourceManager.h"
#include "Runtime/Sprites/Text/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <cmath>
#include <cstring>

namespace TextRendering
{
// The library reference taken here stays with the face until CloseFontFace; a failed open gives it
// back at once.
FT_FaceRec_* OpenFontFile(const char* path, int32_t faceIndex)
{
    FT_Library library = FontEngine::AcquireLibrary();
    FT_Face face = nullptr;
    if (library == nullptr || FT_New_Face(library, path, faceIndex, &face) != 0)
    {
        if (library != nullptr)
            FontEngine::ReleaseLibrary();
        return nullptr;
    }
    return face;
}

// FreeType reads from the bytes without copying them, so they must outlive the face. Only face 0
// of the data is opened.
FT_FaceRec_* OpenFontMemory(const void* bytes, size_t size)
{
    FT_Library library = FontEngine::AcquireLibrary();
    FT_Face face = nullptr;
    if (library == nullptr ||
        FT_New_Memory_Face(library, static_cast<const FT_Byte*>(bytes), FT_Long(size), 0, &face) != 0)
    {
        if (library != nullptr)
            FontEngine::ReleaseLibrary();
        return nullptr;
    }
    return face;
}

void CloseFontFace(FT_FaceRec_* face)
{
    if (face == nullptr)
        return;
    // The face goes first, because the release may close the library.
    FT_Done_Face(face);
    FontEngine::ReleaseLibrary();
}

FontFaceCache::~FontFaceCache()
{
    Clear();
}

void FontFaceCache::Clear()
{
    for (auto& entry : m_Faces)
        CloseFontFace(entry.second);
    // The paths are cleared only after the faces that use them are closed.
    m_Faces.clear();
    m_Paths.clear();
}

// Null stands both for a key without a slot and for a stored null face; FindFace asks HasSlot
// first to tell them apart.
FT_FaceRec_* FontFaceCache::Find(const FontFaceKey& key) const
{
    FaceMap::const_iterator found = m_Faces.find(key);
    return found != m_Faces.end() ? found->second : nullptr;
}

// Takes ownership of the face and closes a different one already in the slot. Storing the same
// face again leaves it open.
void FontFaceCache::Store(const FontFaceKey& key, FT_FaceRec_* face)
{
    FT_FaceRec_*& slot = m_Faces[key];
    if (slot != face)
        CloseFontFace(slot);
    slot = face;
}

FT_FaceRec_* FontFaceCache::OpenSystemFace(const FontFaceKey& key)
{
    const FontEngine::SystemFace system = FontEngine::FindSystemFace(key);
    if (system.path.empty())
        return nullptr;
    // FreeType keeps the path it was given with the face's stream, so the text lives as long as the face.
    core::string& path = m_Paths[key];
    path = system.path;
    FT_FaceRec_* face = OpenFontFile(path.c_str(), system.faceIndex);
    // Stored even when null, so that the slot records a file that could not be opened.
    Store(key, face);
    return face;
}

FT_FaceRec_* FontFaceCache::FindFace(FontBody& body, const FontFaceKey& key)
{
    FontFaceCache& own = body.m_FaceCache;
    if (own.HasSlot(key))
        return own.Find(key);
    // Fallback fonts offer only faces they already have open, and such a face stays theirs. The
    // font itself is skipped, as its own cache was asked above.
    for (const PPtr<Font>& fallback : body.m_FallbackFonts)
    {
        Font* font = fallback;
        if (font == nullptr || !font->Is<Font>() || &font->GetBody() == &body)
            continue;
        if (FT_FaceRec_* face = font->GetBody().m_FaceCache.Find(key))
            return face;
    }
    return own.OpenSystemFace(key);
}

// Glyph index 0 means that the face lacks the character. A styled key is then retried once as
// regular, so style 3 goes straight to 0, and RenderGlyph makes up the missing styles.
FT_FaceRec_* FontFaceCache::FindFaceWithGlyph(FontBody& body, const FontFaceKey& key, uint32_t code)
{
    FT_FaceRec_* face = FindFace(body, key);
    if (face != nullptr && FT_Get_Char_Index(face, code) != 0)
        return face;
    if (key.style == 0)
        return nullptr;
    return FindFaceWithGlyph(body, FontFaceKey{key.name, 0}, code);
}

namespace
{
// Removes the first occurrence of the word; false when the name lacks it.
bool StripStyleWord(core::string& name, const char* word)
{
    const char* at = std::strstr(name.c_str(), word);
    if (at == nullptr)
        return false;
    const size_t position = size_t(at - name.c_str());
    core::string rest(at + std::strlen(word), kMemTempAlloc);
    core::string joined(name.c_str(), position, kMemTempAlloc);
    joined += rest;
    name = joined;
    return true;
}
} // namespace

FT_FaceRec_* FontFaceCache::FindFaceForCharacter(FontBody& body, int32_t style, uint32_t code)
{
    for (size_t i = 0; i < body.m_FontNames.size(); ++i)
    {
        const core::string& name = body.m_FontNames[i];
        if (FT_FaceRec_* face = FindFaceWithGlyph(body, FontFaceKey{name, style}, code))
            return face;
        // A name may carry its style: "Foo Bold Italic" becomes "Foo" with both style bits set.
        // The stripped name is tried only if something changed, which avoids repeating the same
        // search.
        core::string stripped(name.c_str(), kMemTempAlloc);
        int32_t strippedStyle = style;
        if (StripStyleWord(stripped, " Bold"))
            strippedStyle |= kFontStyleBold;
        if (StripStyleWord(stripped, " Italic"))
            strippedStyle |= kFontStyleItalic;
        if (strippedStyle != style || stripped.size() != name.size())
            if (FT_FaceRec_* face = FindFaceWithGlyph(body, FontFaceKey{stripped, strippedStyle}, code))
                return face;
    }
    for (const core::string& name : FontEngine::GetFallbackFontNames())
        if (FT_FaceRec_* face = FindFaceWithGlyph(body, FontFaceKey{name, style}, code))
            return face;
    return nullptr;
}

namespace
{
// Hinting follows the mode. The target in bits 16 to 19 also picks the render mode in RenderGlyph,
// so mode 2 renders one bit per pixel and the others grey.
FT_Int32 LoadFlags(int32_t renderingMode)
{
    switch (renderingMode)
    {
    case 0:
    case 3:
        return FT_LOAD_NO_HINTING;
    case 1:
        return FT_LOAD_DEFAULT;
    case 2:
        return FT_LOAD_TARGET_MONO;
    default:
        LogReport(kLogModeError, 0, "Unknown font rendering mode.");
        return FT_LOAD_NO_HINTING;
    }
}
} // namespace

bool FontFaceCache::RenderGlyph(FontBody& body, uint32_t code, int32_t size, float scale, int32_t style,
                                RenderedGlyph& glyph)
{
    // Cleared first, so that a failure leaves the caller an empty glyph.
    glyph = RenderedGlyph();
    style |= int32_t(body.m_DefaultStyle);
    if (size == 0)
        size = body.owner->GetFontSize();
    FT_Face face = FindFaceForCharacter(body, style, code);
    if (face == nullptr)
        if (Font* arial = GetBuiltinResourceManager().GetResource<Font>("Arial.ttf"))
            if (&arial->GetBody() != &body)
                face = FindFaceForCharacter(arial->GetBody(), style, code);
    if (face == nullptr)
        return false;
    // Styles the face does not have are made: bold by widening, italic by slanting.
    FT_Matrix transform;
    // Values are 16.16 fixed point: 0x14000 widens by 1.25, and 0x4000 shifts a point 20 above the
    // base line right by 5. The transform stays with the face, which several styles may share, so
    // it is set for each glyph.
    transform.xx =
        (style & kFontStyleBold) != 0 && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0 ? 0x14000 : 0x10000;
    transform.xy =
        (style & kFontStyleItalic) != 0 && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0 ? 0x4000 : 0;
    transform.yx = 0;
    transform.yy = 0x10000;
    FT_Set_Transform(face, &transform, nullptr);
    // At 72 dpi a point is a pixel, and the size is in 1/64: size 16 at scale 2 gives 2048, or 32
    // pixels.
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(float(size) * scale * 64), 72, 72) != 0)
        return false;
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0)
        return false;
    const FT_Int32 flags = LoadFlags(body.m_FontRenderingMode);
    if (FT_Load_Glyph(face, index, flags) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, FT_Render_Mode((flags >> 16) & 15)) != 0)
        return false;
    FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        FT_Bitmap* converted = FontEngine::GetConversionBitmap();
        // Rows are padded to multiples of 4 bytes, so a width of 5 has a pitch of 8, which
        // RasteriseAndPlaceGlyph compacts.
        if (FT_Bitmap_Convert(slot->library, bitmap, converted, 4) != 0)
            return false;
        // Fewer grey levels than 256 are stretched to the full range.
        if (converted->num_grays > 1 && converted->num_grays != 256)
            for (unsigned r = 0; r < converted->rows; ++r)
                for (unsigned c = 0; c < converted->width; ++c)
                {
                    unsigned char& value = converted->buffer[r * unsigned(std::abs(converted->pitch)) + c];
                    // With two grey levels, 1 becomes 1 * 255 / 1 = 255.
                    value = (unsigned char)(unsigned(value) * 255 / unsigned(converted->num_grays - 1));
                }
        bitmap = converted;
    }
    glyph.width = int32_t(bitmap->width);
    glyph.rows = int32_t(bitmap->rows);
    glyph.pitch = bitmap->pitch;
    glyph.vert = Rectf(float(slot->bitmap_left) / scale, float(slot->bitmap_top) / scale,
                       float(glyph.width) / scale, -float(glyph.rows) / scale);
    // The advance is also in 1/64 pixel: 1344 at scale 2 gives 21 / 2 = 10.5, rounded to 11.
    glyph.advance = std::floor(float(slot->metrics.horiAdvance) / 64 / scale + 0.5f);
    // A space has no pixels but still succeeds with its advance.
    if (glyph.width * glyph.rows != 0)
        glyph.pixels = bitmap->buffer;
    return true;
}
} // namespace TextRendering
