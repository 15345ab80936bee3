#pragma once

#include "Game/Interface/TextLayout.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Math/Colors.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"

#include <cstdint>

// Text in the mesh of its object's filter, one quad per visible character of a bitmap font. Only a change
// of text or layout rebuilds; a text of the same length rewrites vertices and UVs in place, and a colour
// change touches only the colours.

namespace Marrowtide
{
class BitmapFont;

class BitmapText : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(BitmapText, PlimoEngine::MonoBehaviour)
public:
    static const char* const kBadFontLine;

    void Ctor();

    brenic::Ref<System::String> get_Text() { return text; }
    void set_Text(brenic::Ref<System::String> value);
    void SetTextAlways(brenic::Ref<System::String> value);
    PlimoEngine::Color get_TextColor() { return color; }
    void set_TextColor(PlimoEngine::Color value);
    float get_TextAlpha() { return color.a; }
    void set_TextAlpha(float value);
    float MeasureWidth();
    float GetHeight();
    // Lines of the last layout; 0 before the first.
    int32_t GetLineCount();

    void Rebuild();
    void ApplyColors();

    float glyphSize;
    float lineHeight;
    float wordGap;
    float boxWidth;
    float boxHeight;
    bool wrap;
    int32_t verticalAlignment;
    int32_t horizontalAlignment;
    brenic::Ref<BitmapFont> font;
    brenic::Ref<System::String> text;
    PlimoEngine::Color color;

private:
    void Start() { Rebuild(); }
    brenic::Ref<PlimoEngine::MeshFilter> Filter();

    brenic::Ref<TextLayout> layout;
    brenic::Ref<PlimoEngine::MeshFilter> meshFilter;
    brenic::Ref<brenic::Array<PlimoEngine::Color>> colors;
    brenic::Ref<brenic::Array<PlimoEngine::Vector3>> vertices;
    brenic::Ref<brenic::Array<PlimoEngine::Vector2>> uvs;

    friend struct brenic::Describe<BitmapText>;
};
} // namespace Marrowtide
