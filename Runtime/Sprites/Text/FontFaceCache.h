#pragma once

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Utilities/StlLabelAllocator.h"
#include "Runtime/Sprites/Text/FontEngine.h"

#include <cstdint>
#include <map>

struct FT_FaceRec_;

namespace TextRendering
{
struct FontBody;

// One glyph as FreeType drew it: 8-bit coverage (valid until the next glyph is drawn; null for a glyph
// without pixels, such as a space), its quad relative to the pen and its advance, in pixel units.
struct RenderedGlyph
{
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t rows = 0;
    int32_t pitch = 0;
    Rectf vert = Rectf(0, 0, 0, 0);
    float advance = 0;
};

// A font's open FreeType faces by family and style, closed with the font. A key whose face failed to
// open keeps an empty slot, so it is not opened again.
class FontFaceCache
{
public:
    FontFaceCache() = default;
    ~FontFaceCache();
    FontFaceCache(const FontFaceCache&) = delete;
    FontFaceCache& operator=(const FontFaceCache&) = delete;

    bool IsEmpty() const { return m_Faces.empty(); }
    // Closes every face.
    void Clear();
    bool HasSlot(const FontFaceKey& key) const { return m_Faces.count(key) != 0; }
    FT_FaceRec_* Find(const FontFaceKey& key) const;
    // Takes the face over; null records a failed open.
    void Store(const FontFaceKey& key, FT_FaceRec_* face);

    // The font's own faces, then the open faces of its live fallback fonts, then a system face opened
    // into its cache.
    static FT_FaceRec_* FindFace(FontBody& body, const FontFaceKey& key);
    // A face of the key that has the character, else one of the family without style, else null.
    static FT_FaceRec_* FindFaceWithGlyph(FontBody& body, const FontFaceKey& key, uint32_t code);
    // The font's names in order (one ending in " Bold" or " Italic" also as the family with that style),
    // then the fallback families.
    static FT_FaceRec_* FindFaceForCharacter(FontBody& body, int32_t style, uint32_t code);
    // The character at the size (0: the font's) and scale in the style and the font's default style,
    // from the first face that has it (else the built-in "Arial.ttf"'s); a style the face lacks is
    // made by slanting or widening it. False when no face draws it.
    static bool RenderGlyph(FontBody& body, uint32_t code, int32_t size, float scale, int32_t style,
                            RenderedGlyph& glyph);

private:
    typedef std::map<FontFaceKey, FT_FaceRec_*, std::less<FontFaceKey>,
                     StlLabelAllocator<std::pair<const FontFaceKey, FT_FaceRec_*>, kMemFont>>
        FaceMap;
    typedef std::map<FontFaceKey, core::string, std::less<FontFaceKey>,
                     StlLabelAllocator<std::pair<const FontFaceKey, core::string>, kMemFont>>
        PathMap;
    FT_FaceRec_* OpenSystemFace(const FontFaceKey& key);
    FaceMap m_Faces;
    // The file paths of the system faces opened into the cache.
    PathMap m_Paths;
};

// Opens a face on the engine's FreeType (holding a reference on it); null on failure.
FT_FaceRec_* OpenFontFile(const char* path, int32_t faceIndex);
FT_FaceRec_* OpenFontMemory(const void* bytes, size_t size);
void CloseFontFace(FT_FaceRec_* face);
} // namespace TextRendering
