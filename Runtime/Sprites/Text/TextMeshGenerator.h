#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"

#include <cstdint>

class Mesh;

namespace TextRendering
{
class Font;

// The inputs a text mesh is made from; every field takes part in the cache's key.
struct TextMeshSettings
{
    // 0..8 row by row from the upper left; 9 matches a cached generator of any anchor.
    int32_t anchor = 0;
    // 0 left, 1 centre, 2 right; 3 takes it from the anchor's column.
    int32_t alignment = 3;
    bool richText = false;
    bool pixelCorrect = false;
    ColorRGBA8 color = ColorRGBA8(255, 255, 255, 255);
    float wrapWidth = 0;
    float tabSize = 4;
    float lineSpacing = 1;
    float pixelsPerPoint = 1;
    int32_t size = 0;
    int32_t style = 0;
};

// One laid-out text: its mesh (a sub-mesh per material, channels position, colour and first UV), its
// bounds relative to the text origin and the caret before every character. Cached by all its inputs and
// dropped after five unused frames.
class TextMeshGenerator
{
public:
    // The cached generator of the inputs, or a new one laid out now. No font means the built-in
    // "Arial.ttf"; null when there is none.
    static TextMeshGenerator* Acquire(const uint16_t* text, int32_t length, Font* font,
                                      const TextMeshSettings& settings);
    // Where the text origin lies in the rectangle, by the anchor.
    static Vector2f Origin(const TextMeshGenerator& generator, const Rectf& rect);
    static Vector2f CaretPosition(const TextMeshGenerator& generator, const Rectf& rect, int32_t index);
    static int32_t CaretIndexAt(const TextMeshGenerator& generator, const Rectf& rect, const Vector2f& point);
    // Deletes every generator, last first.
    static void DiscardAll();
    // Deletes generators unused for more than five frames.
    static void SweepUnused();
    static int32_t GetGeneratorCount();

    ~TextMeshGenerator();
    TextMeshGenerator(const TextMeshGenerator&) = delete;
    TextMeshGenerator& operator=(const TextMeshGenerator&) = delete;

    // Null once the mesh is gone: the world's teardown at quit destroys it before the generators.
    Mesh* GetMesh() const;
    int32_t GetFontID() const { return m_Font; }
    const Rectf& GetRect() const { return m_Rect; }
    const dynamic_array<Vector2f>& GetCarets() const { return m_Carets; }
    const TextMeshSettings& GetSettings() const { return m_Settings; }
    uint32_t GetLastUsedFrame() const { return m_LastUsedFrame; }

private:
    TextMeshGenerator(Font& font, const uint16_t* text, int32_t length, const TextMeshSettings& settings);
    bool Matches(int32_t font, const uint16_t* text, int32_t length, const TextMeshSettings& settings) const;
    void Generate(Font& font);

    int32_t m_Mesh = 0;
    int32_t m_Font = 0;
    Rectf m_Rect = Rectf(0, 0, 0, 0);
    TextMeshSettings m_Settings;
    dynamic_array<uint16_t> m_Text;
    dynamic_array<Vector2f> m_Carets;
    uint32_t m_LastUsedFrame = 0;
};
} // namespace TextRendering
