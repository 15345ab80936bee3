#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/PlayerLoop/IMGUI/GUIContent.h"
#include "Runtime/PlayerLoop/IMGUI/GUIResources.h"
#include "Runtime/PlayerLoop/IMGUI/GUIStyle.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Sprites/Text/TextRenderingModule.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

// A label measured by a GUI style: CalcSize of a 20-character label through the text module's cached
// generator, beside summing the same characters' advances with FreeType directly.
namespace
{
const char kLabel[] = "Options and Settings";
static_assert(sizeof(kLabel) - 1 == 20);
const int32_t kFontSize = 14;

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
void BM_FreeTypeAdvancesSum(benchmark::State& state)
{
    for (auto _ : state)
    {
        FT_Fixed width = 0;
        for (const char* p = kLabel; *p != 0; ++p)
        {
            FT_Fixed advance = 0;
            FT_Get_Advance(s_Face, FT_Get_Char_Index(s_Face, static_cast<FT_ULong>(*p)), FT_LOAD_NO_HINTING,
                           &advance);
            width += advance;
        }
        benchmark::DoNotOptimize(width);
    }
}
BENCHMARK(BM_FreeTypeAdvancesSum);
} // namespace

int main(int argc, char** argv)
{
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kEngine);
    StartBenchmarkMessages(registry);
    s_Font = static_cast<TextRendering::Font*>(
        Object::CreateObjectOfType(TextRendering::Font::GetClassTypeRecord(), 0, kMemBaseObject));
    if (!s_Font->LoadFromFile(PLIMO_DEJAVU_SANS_FONT, kFontSize))
        return 1;
    FT_Init_FreeType(&s_Library);
    if (FT_New_Face(s_Library, PLIMO_DEJAVU_SANS_FONT, 0, &s_Face) != 0)
        return 1;
    FT_Set_Pixel_Sizes(s_Face, 0, kFontSize);
    InitializeTextRenderingModule();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_GUIStyleCalcSizeLabel", "BM_FreeTypeAdvancesSum"}});

    CleanupTextRenderingModule();
    FT_Done_Face(s_Face);
    FT_Done_FreeType(s_Library);
    Object::DestroyAndFree(s_Font);
    registry.CallClassCleanups();
    benchmark::Shutdown();
    return 0;
}
