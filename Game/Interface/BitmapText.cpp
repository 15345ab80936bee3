/*
 * Lays out a string and writes it into a mesh as vertex, UV and colour arrays, four entries per
 * glyph. The text and colour setters return early when nothing changes; otherwise text goes
 * through Rebuild and colour through ApplyColors. Rebuild keeps its layout object and its arrays
 * between runs and makes new arrays only when the glyph count no longer fits. The public fields
 * are plain data: a new font, box or alignment takes effect at the next Rebuild.
 */
#include "Game/Interface/BitmapText.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/BitmapFont.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
const char* const BitmapText::kBadFontLine = "BitmapText: the font's grid has no cells";

void BitmapText::Ctor()
{
    glyphSize = 10.0f;
    lineHeight = 10.0f;
    wordGap = 1.0f;
    text = brenic::Strings::Empty();
    color = PE::Color::get_white();
}

void BitmapText::set_Text(Ref<System::String> value)
{
    if (brenic::Strings::Equals(value, text))
        return;
    text = value;
    Rebuild();
}

// Rebuilds even for an equal text, for use after a change of font, box or alignment, which
// set_Text would not notice.
void BitmapText::SetTextAlways(Ref<System::String> value)
{
    text = value;
    Rebuild();
}

void BitmapText::set_TextColor(PE::Color value)
{
    if (!PE::Color::op_Inequality(value, color))
        return;
    color = value;
    ApplyColors();
}

void BitmapText::set_TextAlpha(float value)
{
    if (value == color.a)
        return;
    color.a = value;
    ApplyColors();
}

// Works from the current fields and needs no rebuild first, unlike GetLineCount and GetHeight,
// which report on the last layout.
float BitmapText::MeasureWidth()
{
    return TextLayout::MeasureWidth(text, font, glyphSize, wordGap);
}

int32_t BitmapText::GetLineCount()
{
    return layout ? layout->block->lines->get_Count() : 0;
}

// Three lines at a lineHeight of 10 give 30; before the first layout the result is 0.
float BitmapText::GetHeight()
{
    return static_cast<float>(GetLineCount()) * lineHeight;
}

Ref<PE::MeshFilter> BitmapText::Filter()
{
    // Looked up on first use, and again whenever the kept reference no longer tests as a live
    // object.
    if (!PE::Object::op_Implicit(meshFilter))
        meshFilter = get_gameObject()->GetComponent<PE::MeshFilter>();
    return meshFilter;
}

void BitmapText::Rebuild()
{
    // Without a font the mesh stays as it was; the text is already stored, so a Rebuild after the
    // font is set will show it.
    if (!PE::Object::op_Implicit(font))
        return;
    // A grid without cells would divide by zero in every glyph.
    if (!font->HasGrid())
    {
        PE::Debug::LogError(brenic::Strings::FromUtf8(kBadFontLine));
        return;
    }
    // The layout object is reused, so each setting is copied again in case its field changed since
    // the last run. A new layout setting has to go into both branches.
    if (!layout)
        layout = TextLayout::New(font, wrap, boxWidth, boxHeight, lineHeight, wordGap, glyphSize);
    else
    {
        layout->font = font;
        layout->wrap = wrap;
        layout->maxWidth = boxWidth;
        layout->boxHeight = boxHeight;
        layout->glyphSize = glyphSize;
        layout->lineHeight = lineHeight;
        layout->wordGap = wordGap;
    }
    // The order matters: alignment moves the lines that Layout made, and the glyphs are collected
    // from the aligned block.
    layout->Layout(text);
    layout->block->AlignVertically(verticalAlignment);
    layout->block->AlignHorizontally(horizontalAlignment);
    Ref<TextGlyphList> glyphs = layout->block->CollectGlyphs();
    const int32_t n = glyphs->get_Count();
    Ref<PE::MeshFilter> filter = Filter();
    Ref<PE::Mesh> mesh = filter->get_sharedMesh();
    const bool hasMesh = PE::Object::op_Implicit(mesh);
    // Text without visible glyphs empties the mesh but leaves the arrays at their old length.
    if (n == 0)
    {
        if (hasMesh)
            mesh->Clear();
        return;
    }
    if (!hasMesh)
        mesh = PE::Mesh::New();
    // Both lengths count: after a Clear the mesh has 0 vertices while the array may still hold,
    // say, 20 for five glyphs. Testing the array alone would then skip the triangles and colours
    // the mesh has lost.
    const bool sameCount = vertices && vertices->GetLength() == 4 * n && mesh->get_vertexCount() == 4 * n;
    if (!sameCount)
    {
        // The old triangles must go before a shorter vertex array arrives, since they could point
        // past its end.
        mesh->Clear();
        vertices = brenic::NewArrayOf<PE::Vector3>(4 * n);
        uvs = brenic::NewArrayOf<PE::Vector2>(4 * n);
        colors = brenic::NewArrayOf<PE::Color>(4 * n);
        for (int32_t i = 0; i < 4 * n; ++i)
            (*colors)[i] = color;
    }
    for (int32_t i = 0; i < n; ++i)
    {
        const TextGlyph glyph = glyphs->get_Item(i);
        for (int32_t k = 0; k < 4; ++k)
        {
            (*vertices)[4 * i + k] = glyph.GetVertex(k);
            (*uvs)[4 * i + k] = glyph.GetUv(k);
        }
    }
    mesh->set_vertices(vertices);
    mesh->set_uv(uvs);
    // Triangles depend only on the glyph count, and the colour setters write their own changes, so
    // both can stay. A new mesh has no vertices and so never returns here; it reaches
    // set_sharedMesh below.
    if (sameCount)
        return;
    Ref<brenic::Array<int32_t>> triangles = brenic::NewArrayOf<int32_t>(6 * n);
    // Each quad's indices are shifted by the four vertices of the quads before it: the glyph at i
    // = 2 uses vertices 8 to 11.
    for (int32_t i = 0; i < n; ++i)
        for (int32_t m = 0; m < 6; ++m)
            (*triangles)[6 * i + m] = TextGlyph::kQuadIndices[m] + 4 * i;
    mesh->set_triangles(triangles);
    mesh->set_colors(colors);
    filter->set_sharedMesh(mesh);
}

void BitmapText::ApplyColors()
{
    if (brenic::Strings::IsNullOrEmpty(text))
        return;
    Ref<PE::MeshFilter> filter = Filter();
    Ref<PE::Mesh> mesh = PE::Object::op_Implicit(filter) ? filter->get_sharedMesh() : nullptr;
    // Nothing built yet: the next rebuild takes the colour.
    if (!PE::Object::op_Implicit(mesh))
        return;
    // The mesh may exist before this object has built its own arrays; the mesh's colours then
    // supply an array of the right length.
    if (!colors)
        colors = mesh->get_colors();
    for (int32_t i = 0; i < colors->GetLength(); ++i)
        (*colors)[i] = color;
    mesh->set_colors(colors);
}
} // namespace Marrowtide

using Marrowtide::BitmapText;
PLIMO_DESCRIBE(BitmapText, kMarrowtideImage, "", "BitmapText")
{
    d.Field("glyphSize", &BitmapText::glyphSize, brenic::kFieldPublic)
        .Field("lineHeight", &BitmapText::lineHeight, brenic::kFieldPublic)
        .Field("wordGap", &BitmapText::wordGap, brenic::kFieldPublic)
        .Field("boxWidth", &BitmapText::boxWidth, brenic::kFieldPublic)
        .Field("boxHeight", &BitmapText::boxHeight, brenic::kFieldPublic)
        .Field("wrap", &BitmapText::wrap, brenic::kFieldPublic)
        .Field("verticalAlignment", &BitmapText::verticalAlignment, brenic::kFieldPublic)
        .Field("horizontalAlignment", &BitmapText::horizontalAlignment, brenic::kFieldPublic)
        .Field("font", &BitmapText::font, brenic::kFieldPublic)
        .Field("text", &BitmapText::text, brenic::kFieldPublic)
        .Field("color", &BitmapText::color, brenic::kFieldPublic)
        .Field("layout", &BitmapText::layout)
        .Field("meshFilter", &BitmapText::meshFilter)
        .Field("colors", &BitmapText::colors)
        .Field("vertices", &BitmapText::vertices)
        .Field("uvs", &BitmapText::uvs);
    d.Method("get_Text", &BitmapText::get_Text);
    d.Method("set_Text", &BitmapText::set_Text);
    d.Method("SetTextAlways", &BitmapText::SetTextAlways);
    d.Method("get_TextColor", &BitmapText::get_TextColor);
    d.Method("set_TextColor", &BitmapText::set_TextColor);
    d.Method("get_TextAlpha", &BitmapText::get_TextAlpha);
    d.Method("set_TextAlpha", &BitmapText::set_TextAlpha);
    d.Method("MeasureWidth", &BitmapText::MeasureWidth);
    d.Method("GetHeight", &BitmapText::GetHeight);
    d.Method("Rebuild", &BitmapText::Rebuild);
    d.Method("ApplyColors", &BitmapText::ApplyColors);
}
