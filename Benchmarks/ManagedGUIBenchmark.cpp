/*
 * Compares managed GUI operations with their cheaper counterparts and prints the ratios. The main
 * function builds one style, one content, one skin and a dictionary holding the skin's styles, and
 * keeps them in file-level pointers that the benchmarks read. Each pair works on the same data:
 * the native measurement uses the record inside the managed style, and the dictionary is filled
 * from the skin's own slots. The font and the text module must be ready before anything is
 * measured, and they are taken down again after the runs.
 */
#include "Benchmarks/BenchmarkDejaVuFont.h"
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkManagedImage.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Managed/PlimoEngine/GUI/GUIContent.h"
#include "Managed/PlimoEngine/GUI/GUISkin.h"
#include "Managed/PlimoEngine/GUI/GUIStyle.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Handles.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Mono/Bindings/GUIBindingSupport.h"
#include "Runtime/Mono/Bindings/InternalCallRegistration.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/PlayerLoop/IMGUI/GUIContent.h"
#include "Runtime/PlayerLoop/IMGUI/GUIResources.h"
#include "Runtime/PlayerLoop/IMGUI/GUIStyle.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Sprites/Text/TextRenderingModule.h"

#include <cstdio>

// The managed GUI's measuring and style look-up: GUIStyle.CalcSize of a label from managed code (the
// internal call, the content converted on the way) beside the module measuring the same record and
// content itself, both through the text module with DejaVu Sans;
// a skin's GetStyle by a name in another letter case beside a plain dictionary hit on the exact name.
namespace
{
namespace PE = PlimoEngine;

PE::GUIStyle* s_Style = nullptr;
PE::GUIContent* s_Content = nullptr;
::GUIContent s_NativeContent;
PE::GUISkin* s_Skin = nullptr;
System::String* s_MixedCaseName = nullptr;
System::String* s_ExactName = nullptr;
typedef System::Collections::Generic::Dictionary<brenic::Ref<System::String>, brenic::Ref<PE::GUIStyle>> PlainMap;
PlainMap* s_PlainMap = nullptr;

void BM_GUIStyleCalcSizeManaged(benchmark::State& state)
{
    // The references are made before the loop, so only the call itself is timed.
    brenic::Ref<PE::GUIStyle> style(s_Style);
    brenic::Ref<PE::GUIContent> content(s_Content);
    for (auto _ : state)
        benchmark::DoNotOptimize(style->CalcSize(content));
}
BENCHMARK(BM_GUIStyleCalcSizeManaged);

void BM_GUIStyleCalcSizeNative(benchmark::State& state)
{
    // Takes the native record out of the same managed style, so both sides measure with identical
    // settings.
    const ::GUIStyle* record = static_cast<const ::GUIStyle*>(s_Style->m_Native);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(record);
        benchmark::DoNotOptimize(record->CalcSize(s_NativeContent));
    }
}
BENCHMARK(BM_GUIStyleCalcSizeNative);

void BM_GUISkinGetStyleByName(benchmark::State& state)
{
    brenic::Ref<PE::GUISkin> skin(s_Skin);
    brenic::Ref<System::String> name(s_MixedCaseName);
    for (auto _ : state)
        benchmark::DoNotOptimize(skin->GetStyle(name).GetObject());
}
BENCHMARK(BM_GUISkinGetStyleByName);

void BM_PlainDictionaryExactName(benchmark::State& state)
{
    brenic::Ref<PlainMap> map(s_PlainMap);
    brenic::Ref<System::String> name(s_ExactName);
    for (auto _ : state)
    {
        // Starts empty each round and is filled by the look-up. Both the found flag and the style
        // are consumed, so neither can be optimised away.
        brenic::Ref<PE::GUIStyle> style = nullptr;
        benchmark::DoNotOptimize(map->TryGetValue(name, style));
        benchmark::DoNotOptimize(style.GetObject());
    }
}
BENCHMARK(BM_PlainDictionaryExactName);
} // namespace

int main(int argc, char** argv)
{
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kEngine);
    StartBenchmarkMessages(registry);
    // Must exist before the managed image is started, which receives it.
    ScriptingManager manager(kMemManager);
    StartBenchmarkManagedImage(manager);

    // Labels are measured with the GUI's default font.
    TextRendering::Font* font = MakeBenchmarkDejaVuFont(PLIMO_DEJAVU_SANS_FONT, 14);
    // Without the font the size measurements would have nothing to work on, so the program ends
    // with a failure code.
    if (font == nullptr)
        return 1;
    SetGUIDefaultFont(font->GetInstanceID());
    InitializeTextRenderingModule();

    // Kept alive by strong handles: the benchmark's globals are no roots of the collector.
    s_Style = PE::GUIStyle::New().Get();
    // A text and a tooltip with no image between them. Only this one object is made; the native
    // content is converted from it below, so the two sides cannot drift apart.
    s_Content = PE::GUIContent::New(brenic::Strings::FromUtf8("Inventory"), nullptr,
                                    brenic::Strings::FromUtf8("Open the bag"))
                    .Get();
    // The native side measures the content as the binding converts it.
    ConvertContent(s_Content, s_NativeContent);
    s_Skin = PE::ScriptableObject::CreateInstance<PE::GUISkin>().Get();
    s_MixedCaseName = brenic::Strings::FromUtf8("HorizontalScrollbarThumb").Get();
    s_ExactName = brenic::Strings::FromUtf8("horizontalscrollbarthumb").Get();
    s_PlainMap = brenic::New<PlainMap>().Get();
    // Maps each slot's name to the style the skin holds in that slot, so the exact-name look-up
    // reaches the same kind of entry as GetStyle does.
    for (int32_t slot = 0; slot < PE::GUISkin::kSlotCount; ++slot)
        s_PlainMap->set_Item(brenic::Strings::FromUtf8(PE::GUISkin::SlotName(slot)), s_Skin->GetSlot(slot));
    // Listed once all six objects exist. The handles are not kept or freed, so the objects stay
    // alive until the process ends.
    System::Object* const kept[] = {s_Style, s_Content, s_Skin, s_MixedCaseName, s_ExactName, s_PlainMap};
    for (System::Object* object : kept)
        brenic::NewStrongHandle(object);
    // Checks the mixed-case name once before timing. If it found no style, the benchmark would be
    // measuring a failed look-up.
    if (s_Skin == nullptr || !s_Skin->GetStyle(brenic::Ref<System::String>(s_MixedCaseName)))
    {
        std::fprintf(stderr, "no skin to look styles up in\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_GUIStyleCalcSizeManaged", "BM_GUIStyleCalcSizeNative"},
                          {"BM_GUISkinGetStyleByName", "BM_PlainDictionaryExactName"}});
    // Tear-down runs against the set-up: the text module goes first, then the default font is
    // cleared, and only then is the font it named freed.
    CleanupTextRenderingModule();
    SetGUIDefaultFont(0);
    FreeBenchmarkDejaVuFont(font);
    // Clears the global pointer while the manager, a local of this function, still exists.
    SetScriptingManager(nullptr);
    registry.CallClassCleanups();
    benchmark::Shutdown();
    return 0;
}
