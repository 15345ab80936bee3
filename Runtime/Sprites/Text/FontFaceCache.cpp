#include "Runtime/Sprites/Text/FontFaceCache.h"

#include "Runtime/Sprites/Text/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>

namespace TextRendering
{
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
    m_Faces.clear();
}

FT_FaceRec_* FontFaceCache::Find(const FontFaceKey& key) const
{
    FaceMap::const_iterator found = m_Faces.find(key);
    return found != m_Faces.end() ? found->second : nullptr;
}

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
    FT_FaceRec_* face = OpenFontFile(system.path.c_str(), system.faceIndex);
    Store(key, face);
    return face;
}

FT_FaceRec_* FontFaceCache::FindFace(FontBody& body, const FontFaceKey& key)
{
    FontFaceCache& own = body.m_FaceCache;
    if (own.HasSlot(key))
        return own.Find(key);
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
} // namespace TextRendering
