#include "Benchmarks/BenchmarkDejaVuFont.h"
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/PlayerLoop/IMGUI/GUIContent.h"
#include "Runtime/PlayerLoop/IMGUI/GUIResources.h"
#include "Runtime/PlayerLoop/IMGUI/GUIStyle.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Sprites/Text/TextLayout.h"
#include "Runtime/Sprites/Text/TextMeshGenerator.h"
#include "Runtime/Sprites/Text/TextRenderingModule.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cstring>

// A label measured by a GUI style: CalcSize of a 20-character label through the text module's cached
// generator, beside summing the same characters' advances with FreeType directly; and the same for 32
// labels in turn, each found among the many cached generators. Then a
// 1,000-character paragraph made into a text mesh by the generator, every glyph already in the font's
// table, beside a plain loop placing the same quads straight from the glyph records; and the mesh's own
// share of it, made and filled from ready arrays, beside the same loop.
namespace
{
const char kLabel[] = "Options and Settings";
static_assert(sizeof(kLabel) - 1 == 20);
const int32_t kFontSize = 14;
const int kLabelCount = 32;
char s_Labels[kLabelCount][21];

TextRendering::Font* s_Font = nullptr;
FT_Library s_Library = nullptr;
FT_Face s_Face = nullptr;

void BM_GUIStyleCalcSizeLabel(benchmark::State& state)
{
    GUIStyle style;
    style.m_Font = s_Font->GetInstanceID();
    style.m_Padding.m_Left = style.m_Padding.m_Right = 4;
    GUIContent content;
    new (&content.m_Text) UTF16String(kLabel, kMemUTF16String);
    for (auto _ : state)
        benchmark::DoNotOptimize(style.CalcSize(content));
    if (style.CalcSize(content).x <= 8.0f)
        state.SkipWithError("the label measured nothing");
}
BENCHMARK(BM_GUIStyleCalcSizeLabel);

// Linear advances from the face's metrics table, without hinting: FreeType's fast path.
FT_Fixed SumAdvances(const char* text)
{
    FT_Fixed width = 0;
    for (const char* p = text; *p != 0; ++p)
    {
        FT_Fixed advance = 0;
        FT_Get_Advance(s_Face, FT_Get_Char_Index(s_Face, static_cast<FT_ULong>(*p)), FT_LOAD_NO_HINTING,
                       &advance);
        width += advance;
    }
    return width;
}

void BM_FreeTypeAdvancesSum(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SumAdvances(kLabel));
}
BENCHMARK(BM_FreeTypeAdvancesSum);

void BM_GUIStyleCalcSizeNewLabels(benchmark::State& state)
{
    GUIStyle style;
    style.m_Font = s_Font->GetInstanceID();
    GUIContent contents[kLabelCount];
    for (int i = 0; i < kLabelCount; ++i)
        new (&contents[i].m_Text) UTF16String(s_Labels[i], kMemUTF16String);
    int next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(style.CalcSize(contents[next]));
        next = (next + 1) % kLabelCount;
    }
}
BENCHMARK(BM_GUIStyleCalcSizeNewLabels);

void BM_FreeTypeAdvancesSumNewLabels(benchmark::State& state)
{
    int next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(SumAdvances(s_Labels[next]));
        next = (next + 1) % kLabelCount;
    }
}
BENCHMARK(BM_FreeTypeAdvancesSumNewLabels);
const int32_t kParagraphLength = 1000;
uint16_t s_Paragraph[kParagraphLength];
// A static font whose table holds DejaVu Sans's metrics for the printable ASCII range.
TextRendering::Font* s_BakedFont = nullptr;
// The same records by character code, as the plain loop reads them.
const TextRendering::CharacterInfo* s_GlyphByCode[128];

void BakeFontTable()
{
    s_BakedFont = static_cast<TextRendering::Font*>(
        Object::CreateObjectOfType(TextRendering::Font::GetClassTypeRecord(), 0, kMemBaseObject));
    s_BakedFont->ResetDefaults();
    s_BakedFont->SetFontSize(kFontSize);
    s_BakedFont->SetLineSpacing(float(s_Face->size->metrics.height >> 6));
    TextRendering::FontBody& body = s_BakedFont->GetBody();
    body.m_Ascent = float(s_Face->size->metrics.ascender >> 6);
    body.m_Descent = float(s_Face->size->metrics.descender >> 6);
    for (int32_t code = 32; code < 127; ++code)
    {
        FT_Load_Char(s_Face, FT_ULong(code), FT_LOAD_DEFAULT);
        const FT_GlyphSlot slot = s_Face->glyph;
        TextRendering::CharacterInfo glyph;
        glyph.index = code;
        glyph.advance = float(slot->advance.x >> 6);
        glyph.vert = Rectf(float(slot->bitmap_left), float(slot->bitmap_top), float(slot->bitmap.width),
                           -float(slot->bitmap.rows));
        glyph.uv = Rectf(float(code % 16) / 16, float(code / 16) / 8, 1.0f / 16, 1.0f / 8);
        body.m_CharacterRects.push_back(glyph);
    }
    s_BakedFont->RebuildGlyphIndex();
    for (const TextRendering::CharacterInfo& glyph : body.m_CharacterRects)
        s_GlyphByCode[glyph.index] = &glyph;
    // Words of two to nine letters, one space between.
    for (int32_t i = 0, word = 0; i < kParagraphLength; ++word)
    {
        const int32_t letters = 2 + word % 8;
        for (int32_t j = 0; j < letters && i < kParagraphLength; ++j)
            s_Paragraph[i++] = uint16_t('a' + (word * 7 + j) % 26);
        if (i < kParagraphLength)
            s_Paragraph[i++] = ' ';
    }
}

// Every iteration lays the paragraph out anew: the previous generator is discarded first, as a changed
// text is.
void BM_TextMeshGeneratorParagraph(benchmark::State& state)
{
    TextRendering::TextMeshSettings settings;
    settings.pixelCorrect = true;
    for (auto _ : state)
    {
        TextRendering::TextMeshGenerator::DiscardAll();
        benchmark::DoNotOptimize(
            TextRendering::TextMeshGenerator::Acquire(s_Paragraph, kParagraphLength, s_BakedFont, settings));
    }
    TextRendering::TextMeshGenerator::DiscardAll();
}
BENCHMARK(BM_TextMeshGeneratorParagraph);

// Four corners and two triangles a character, into buffers kept between iterations.
void BM_PlainQuadsParagraph(benchmark::State& state)
{
    dynamic_array<TextRendering::UIVertex> vertices(size_t(kParagraphLength) * 4, kMemFont);
    dynamic_array<uint16_t> indices(size_t(kParagraphLength) * 6, kMemFont);
    const ColorRGBA8 white(255, 255, 255, 255);
    for (auto _ : state)
    {
        float pen = 0;
        for (int32_t i = 0; i < kParagraphLength; ++i)
        {
            const TextRendering::CharacterInfo& glyph = *s_GlyphByCode[s_Paragraph[i]];
            const Rectf& v = glyph.vert;
            const Rectf& uv = glyph.uv;
            TextRendering::UIVertex* quad = &vertices[size_t(i) * 4];
            quad[0] = {Vector3f(pen + v.x, v.y, 0), white, Vector2f(uv.x, uv.y + uv.height)};
            quad[1] = {Vector3f(pen + v.x + v.width, v.y, 0), white, Vector2f(uv.x + uv.width, uv.y + uv.height)};
            quad[2] = {Vector3f(pen + v.x + v.width, v.y + v.height, 0), white, Vector2f(uv.x + uv.width, uv.y)};
            quad[3] = {Vector3f(pen + v.x, v.y + v.height, 0), white, Vector2f(uv.x, uv.y)};
            uint16_t* triangles = &indices[size_t(i) * 6];
            const uint16_t first = uint16_t(i * 4);
            triangles[0] = first;
            triangles[1] = uint16_t(first + 1);
            triangles[2] = uint16_t(first + 2);
            triangles[3] = uint16_t(first + 2);
            triangles[4] = uint16_t(first + 3);
            triangles[5] = first;
            pen += glyph.advance;
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainQuadsParagraph);

// What a text mesh costs beyond placing its quads: a mesh made, the paragraph's vertices and triangles
// copied into it and its bounds set, then destroyed as a discarded generator's is. The floor under the
// generator's figure.
void BM_ParagraphMeshFloor(benchmark::State& state)
{
    const uint32_t vertexCount = uint32_t(kParagraphLength + 1) * 4;
    dynamic_array<TextRendering::UIVertex> vertices(vertexCount, kMemFont);
    dynamic_array<uint16_t> indices(size_t(kParagraphLength) * 6, kMemFont);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint16_t(i / 6 * 4 + i % 4);
    const uint32_t channels =
        (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);
    for (auto _ : state)
    {
        Mesh* mesh = Mesh::CreateFromCode(kMemBaseObject, kPostLoadCloned);
        mesh->SetPackedVertices(channels, vertices.data(), vertexCount, false);
        mesh->ResizeSubMeshList(1, false);
        mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, false);
        mesh->AssignBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0)));
        benchmark::DoNotOptimize(mesh);
        Object::DestroyAndFree(mesh);
    }
}
BENCHMARK(BM_ParagraphMeshFloor);
} // namespace

int main(int argc, char** argv)
{
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kEngine);
    // The label with its first two letters varied: "AAtions and Settings", "ABtions and Settings", ...
    for (int i = 0; i < kLabelCount; ++i)
    {
        std::memcpy(s_Labels[i], kLabel, sizeof(kLabel));
        s_Labels[i][0] = static_cast<char>('A' + i / 26);
        s_Labels[i][1] = static_cast<char>('a' + i % 26);
    }
    StartBenchmarkMessages(registry);
    s_Font = MakeBenchmarkDejaVuFont(PLIMO_DEJAVU_SANS_FONT, kFontSize);
    if (s_Font == nullptr)
        return 1;
    FT_Init_FreeType(&s_Library);
    if (FT_New_Face(s_Library, PLIMO_DEJAVU_SANS_FONT, 0, &s_Face) != 0)
        return 1;
    FT_Set_Pixel_Sizes(s_Face, 0, kFontSize);
    InitializeTextRenderingModule();
    BakeFontTable();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_GUIStyleCalcSizeLabel", "BM_FreeTypeAdvancesSum"},
                          {"BM_GUIStyleCalcSizeNewLabels", "BM_FreeTypeAdvancesSumNewLabels"},
                          {"BM_TextMeshGeneratorParagraph", "BM_PlainQuadsParagraph"},
                          {"BM_ParagraphMeshFloor", "BM_PlainQuadsParagraph"}});

    CleanupTextRenderingModule();
    FT_Done_Face(s_Face);
    FT_Done_FreeType(s_Library);
    Object::DestroyAndFree(s_BakedFont);
    FreeBenchmarkDejaVuFont(s_Font);
    registry.CallClassCleanups();
    benchmark::Shutdown();
    return 0;
}
