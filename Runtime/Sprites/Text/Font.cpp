#include "Runtime/Sprites/Text/Font.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Textures/Base/Texture.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_MODULE_H

#include <cstring>

namespace TextRendering
{
PLIMO_REGISTER_CLASS(Font, 128, .classNamespace = "TextRendering");

namespace
{
// FreeType allocates through the engine's font label.
void* FontAlloc(FT_Memory, long size)
{
    return AllocateWithLabel(static_cast<size_t>(size), 16, kMemFont, kAllocateOptionsNone);
}
void FontFree(FT_Memory, void* block)
{
    FreeWithLabel(block, kMemFont);
}
void* FontRealloc(FT_Memory, long, long newSize, void* block)
{
    return ReallocateWithLabel(block, static_cast<size_t>(newSize), 16, kMemFont, kAllocateOptionsNone);
}

FT_MemoryRec_ s_Memory = {nullptr, &FontAlloc, &FontFree, &FontRealloc};
FT_Library s_Library = nullptr;
// Faces alive: the library goes with the last.
int s_FaceCount = 0;

bool AcquireLibrary()
{
    if (s_Library == nullptr)
    {
        if (FT_New_Library(&s_Memory, &s_Library) != 0)
        {
            s_Library = nullptr;
            return false;
        }
        FT_Add_Default_Modules(s_Library);
    }
    ++s_FaceCount;
    return true;
}

void ReleaseLibrary()
{
    if (--s_FaceCount == 0 && s_Library != nullptr)
    {
        FT_Done_Library(s_Library);
        s_Library = nullptr;
    }
}

FT_Face FaceOf(void* face)
{
    return static_cast<FT_Face>(face);
}
} // namespace

Font::Font(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Face(nullptr), m_FontSize(0), m_LineSpacing(0.0f), m_UnitsPerEM(0),
      m_AscenderUnits(0), m_HeightUnits(0), m_HasKerning(false), m_Texture(0)
{
    std::memset(m_Latin1Advances, 0xff, sizeof(m_Latin1Advances));
    std::memset(m_Latin1Glyphs, 0, sizeof(m_Latin1Glyphs));
}

Font::~Font()
{
    ReleaseFace();
}

void Font::ReleaseFace()
{
    if (m_Face == nullptr)
        return;
    FT_Done_Face(FaceOf(m_Face));
    m_Face = nullptr;
    ReleaseLibrary();
}

bool Font::LoadFromFile(const char* path, int32_t pixelSize)
{
    ReleaseFace();
    std::memset(m_Latin1Advances, 0xff, sizeof(m_Latin1Advances));
    if (!AcquireLibrary())
    {
        LogReport(kLogModeError, 0, "Font: FreeType could not be started.");
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(s_Library, path, 0, &face) != 0 || face->units_per_EM == 0 || pixelSize <= 0)
    {
        if (face != nullptr)
            FT_Done_Face(face);
        ReleaseLibrary();
        LogReport(kLogModeError, 0, "Font: '%s' is not a font that can be read.", path);
        return false;
    }
    m_Face = face;
    m_FontSize = pixelSize;
    m_UnitsPerEM = face->units_per_EM;
    m_AscenderUnits = face->ascender;
    m_HeightUnits = face->height;
    m_HasKerning = FT_HAS_KERNING(face);
    m_LineSpacing = static_cast<float>(m_HeightUnits) * static_cast<float>(pixelSize) / static_cast<float>(m_UnitsPerEM);
    return true;
}

Texture* Font::GetTexture() const
{
    return static_cast<Texture*>(Object::IDToPointer(m_Texture));
}

void Font::SetTexture(Texture* texture)
{
    m_Texture = texture != nullptr ? texture->GetInstanceID() : 0;
}

uint32_t Font::GlyphIndex(uint16_t character)
{
    if (character < 256 && m_Latin1Advances[character] >= 0)
        return m_Latin1Glyphs[character];
    return FT_Get_Char_Index(FaceOf(m_Face), character);
}

int32_t Font::GetAdvanceUnits(uint16_t character)
{
    if (m_Face == nullptr)
        return 0;
    if (character < 256 && m_Latin1Advances[character] >= 0)
        return m_Latin1Advances[character];
    const FT_UInt glyph = FT_Get_Char_Index(FaceOf(m_Face), character);
    FT_Fixed advance = 0;
    if (FT_Get_Advance(FaceOf(m_Face), glyph, FT_LOAD_NO_SCALE, &advance) != 0)
        advance = 0;
    if (character < 256 && advance >= 0 && advance <= INT16_MAX)
    {
        m_Latin1Advances[character] = static_cast<int16_t>(advance);
        m_Latin1Glyphs[character] = glyph;
    }
    return static_cast<int32_t>(advance);
}

int32_t Font::GetKerningUnits(uint16_t left, uint16_t right)
{
    if (m_Face == nullptr || !m_HasKerning)
        return 0;
    FT_Vector kerning = {0, 0};
    if (FT_Get_Kerning(FaceOf(m_Face), GlyphIndex(left), GlyphIndex(right), FT_KERNING_UNSCALED, &kerning) != 0)
        return 0;
    return static_cast<int32_t>(kerning.x);
}
} // namespace TextRendering
