#pragma once

#include "Runtime/SceneGraph/Tags/NamedObject.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

#include <cstdint>

class Texture;

namespace TextRendering
{
// A font face read by FreeType from a font file, at a nominal pixel size. Glyph metrics are kept in the
// face's own units and scaled per request, so text of any size is measured from the one face; glyph
// images are not made here, so the texture stays whatever it was given.
class Font : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(Font, NamedObject)
public:
    Font(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Font() override;

    // Reads the face; false (and logged) when the file is not a font FreeType can read.
    bool LoadFromFile(const char* path, int32_t pixelSize);
    bool IsLoaded() const { return m_Face != nullptr; }

    // Between the baselines of two lines, in pixels at the font's size.
    float GetLineSpacing() const { return m_LineSpacing; }
    int32_t GetFontSize() const { return m_FontSize; }
    Texture* GetTexture() const;
    void SetTexture(Texture* texture);

    // Face units per em; 0 before loading.
    int32_t GetUnitsPerEM() const { return m_UnitsPerEM; }
    // Horizontal advance and pair kerning of UTF-16 characters in face units.
    int32_t GetAdvanceUnits(uint16_t character);
    int32_t GetKerningUnits(uint16_t left, uint16_t right);
    // Ascender and line height (ascender - descender + gap) in face units.
    int32_t GetAscenderUnits() const { return m_AscenderUnits; }
    int32_t GetHeightUnits() const { return m_HeightUnits; }

private:
    void ReleaseFace();
    uint32_t GlyphIndex(uint16_t character);

    // FT_Face; opaque so that FreeType stays out of every includer.
    void* m_Face;
    int32_t m_FontSize;
    float m_LineSpacing;
    int32_t m_UnitsPerEM;
    int32_t m_AscenderUnits;
    int32_t m_HeightUnits;
    bool m_HasKerning;
    int32_t m_Texture;
    // Latin-1 advances asked for once; -1 until then.
    int16_t m_Latin1Advances[256];
    uint32_t m_Latin1Glyphs[256];
};

PLIMO_DECLARE_CLASS_REGISTRATION(Font);
} // namespace TextRendering
