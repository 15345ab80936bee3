#pragma once

#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Sprites/Text/FontBody.h"
#include "Runtime/Sprites/Text/RichTextSpan.h"

#include <cstdint>

class Material;
class Texture;

namespace TextRendering
{
// A font: a static one with its glyphs baked into a texture and listed in its character table, or a
// dynamic one (convert case -2) carrying the bytes of a font file. Glyphs are found in an index of the
// table by code, size, style and scale.
class Font : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(Font, NamedObject)
public:
    Font(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Font() override;
    static void InitializeClass();
    static void CleanupClass();

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void ResetDefaults() override;
    void PostLoad(PostLoadMode mode) override;

    FontBody& GetBody() { return *m_Body; }
    const FontBody& GetBody() const { return *m_Body; }
    bool IsDynamic() const { return m_Body->m_ConvertCase == kDynamicFontConvertCase; }
    void SetFontSize(int32_t size) { m_FontSize = size; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    void SetDefaultMaterial(Material* material);

    // The code the tables use: case converted on an 8-bit code, less the start offset.
    int32_t MapCharacter(int32_t code) const;
    // A static font serves one size and no style: others become 0, reported in the flag word's size and
    // style bits. Then size 0 means the font's own size, and no size passes the largest.
    void NormaliseRequest(int32_t& size, int32_t& style, uint32_t* overrides) const;
    // The glyph of the index; null when it is not there. Valid until glyphs are next made or dropped.
    const CharacterInfo* FindGlyph(int32_t code, int32_t size, int32_t style, uint32_t* overrides,
                                   float scale) const;
    // False with zero rectangles when the glyph is not in the index.
    bool LookupGlyph(int32_t code, int32_t size, int32_t style, uint32_t* overrides, float scale, Rectf& uv,
                     Rectf& vert, bool& flipped) const;
    // Marks the glyph used in the frame; false when it is not in the index.
    bool TouchGlyph(int32_t code, int32_t size, int32_t style, uint32_t* overrides, float scale,
                    int32_t frame);
    // The advance times the tracking; 0 for a missing glyph.
    float GlyphAdvance(int32_t code, int32_t size, int32_t style, uint32_t* overrides, float scale) const;
    // How many characters from the start fit the width at the size and style (made available first);
    // -1 when one of them has no advance.
    int32_t CharactersFittingWidth(const uint16_t* text, int32_t length, int32_t size, int32_t style, float width);
    // False when the pair has no kerning.
    bool LookupKerning(uint16_t first, uint16_t second, float& amount) const;
    // The texture, else the default material's "_MainTex"; 0 when neither resolves.
    int32_t ResolveTexture() const;
    // The index anew from the table: stored index -1 becomes the position, size 0 the font's size, and
    // the first of two entries with one key wins.
    void RebuildGlyphIndex();
    // A dynamic font's own face from its bytes, its family put first among its names; an ascent not
    // stored is measured from the first face its names or the fallback families find.
    void LoadEmbeddedFace();

    // Dynamic glyphs. The text's characters (UTF-16) at the sizes and styles its spans give, rendered
    // and packed into the texture where missing; a full texture grows and is rebuilt with every layout
    // discarded. False when they do not fit even the largest texture. A static font has them all.
    bool EnsureGlyphs(const uint16_t* text, int32_t length, int32_t size, int32_t style,
                      const RichTextSpan* spans, int32_t spanCount, float scale);
    // Renders the glyph into a free cell of the texture and indexes it; false when the texture is full.
    bool RasteriseAndPlaceGlyph(int32_t code, int32_t size, int32_t style, float scale);
    // The texture emptied at its packing size (clamped and false past the device limit), every glyph
    // dropped.
    bool RebuildDynamicTexture();
    void GrowTexture(int32_t glyphPixelSize);
    // Every dynamic font's texture rebuilt, then every layout discarded.
    static void RebuildAllDynamicTextures();
    // Tells scripts that the font's texture was rebuilt; installed by the scripting layer.
    void NotifyTextureRebuilt();
    typedef void (*TextureRebuiltCallback)(Font& font);
    static void SetTextureRebuiltCallback(TextureRebuiltCallback callback);

    // For tests: the font becomes a dynamic font at the size over the bytes of the file, loaded as a
    // stored one is (its texture, if any, set beforehand). False (and logged) when the file cannot be
    // read or holds no face FreeType can open.
    bool LoadFromFile(const char* path, int32_t pixelSize);

    // Between the baselines of two lines, in pixels at the font's size.
    float GetLineSpacing() const { return m_LineSpacing; }
    int32_t GetFontSize() const { return m_FontSize; }
    Texture* GetTexture() const;
    void SetTexture(Texture* texture);

private:
    template <class TransferFunction>
    void TransferGridFont(TransferFunction& transfer);
    void AddGlyph(const CharacterInfo& glyph);
    bool PlaceMissingGlyphs(const dynamic_array<CharacterInfo>& needed, bool& rendered);

    int32_t m_FontSize;
    float m_LineSpacing;
    PPtr<Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    FontBody* m_Body;
};

PLIMO_DECLARE_CLASS_REGISTRATION(Font);
} // namespace TextRendering
