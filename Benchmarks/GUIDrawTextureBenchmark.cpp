#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkManagedImage.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/GUI/GUILayoutGroup.h"
#include "Managed/PlimoEngine/GUI/GUIStyle.h"
#include "Managed/PlimoEngine/GUI/GUIUtility.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Handles.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Mono/Behaviours/IMGUIScriptingBridge.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/PlayerLoop/IMGUI/IMGUIModule.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"
#include "Runtime/RenderLoops/GUI/GUITexture.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

// One display's GUI pass (its layout and its repaint) through a script whose OnGUI draws one texture,
// beside the same pass through a script whose OnGUI does nothing; and the automatic layout of a group of
// 100 entries, reported per entry. Without a device the drawing ends where the device would take the quad.
namespace
{
const brenic::ImageRecord kDrawTextureBenchmarkImage = {"GUIDrawTextureBenchmark.dll"};
namespace PE = PlimoEngine;

PE::Texture2D* s_Texture = nullptr;
int64_t s_Draws = 0;

class DrawsTexture : public PE::MonoBehaviour
{
    PLIMO_CLASS(DrawsTexture, PE::MonoBehaviour)
private:
    void OnGUI() { PE::GUI::DrawTexture(PE::Rect::New(10.0f, 20.0f, 32.0f, 32.0f), brenic::Ref<PE::Texture>(s_Texture)); }
};

class EmptyGUI : public PE::MonoBehaviour
{
    PLIMO_CLASS(EmptyGUI, PE::MonoBehaviour)
private:
    void OnGUI() {}
};
} // namespace

PLIMO_DESCRIBE(DrawsTexture, kDrawTextureBenchmarkImage, "Benchmarks", "DrawsTexture") {}
PLIMO_DESCRIBE(EmptyGUI, kDrawTextureBenchmarkImage, "Benchmarks", "EmptyGUI") {}

namespace
{
// Counts the draws that reach the device's side, which takes no time here.
void CountDraw(const Rectf&, Texture*, const Rectf&, int, int, int, int, ColorRGBA8, float, float, float, Material*,
               int)
{
    ++s_Draws;
}

// One game object with one script of the class, as a scene holds it.
struct OneScript
{
    GameObject* gameObject = nullptr;

    explicit OneScript(ScriptingClassPtr klass)
    {
        gameObject =
            static_cast<GameObject*>(Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        gameObject->ResetDefaults();
        gameObject->Activate();
        MonoBehaviour* script = static_cast<MonoBehaviour*>(
            Object::CreateObjectOfType(MonoBehaviour::GetClassTypeRecord(), 0, kMemBaseObject));
        gameObject->AddComponentInternal(script);
        script->SetScriptFromClass(klass);
        script->PostLoad(kPostLoadCloned);
    }
    ~OneScript()
    {
        while (gameObject->GetComponentCount() > 0)
        {
            Component* component = &gameObject->GetComponentAtIndex(0);
            gameObject->RemoveComponentAtIndex(0);
            Object::DestroyAndFree(component);
        }
        Object::DestroyAndFree(gameObject);
    }
};

void BM_GUIPassDrawingATexture(benchmark::State& state)
{
    OneScript script(brenic::ClassOf<DrawsTexture>());
    s_Draws = 0;
    for (auto _ : state)
        RepaintDisplay(0);
    if (s_Draws != static_cast<int64_t>(state.iterations()))
        state.SkipWithError("the texture was not drawn once per pass");
}
BENCHMARK(BM_GUIPassDrawingATexture);

void BM_EmptyGUIPass(benchmark::State& state)
{
    OneScript script(brenic::ClassOf<EmptyGUI>());
    for (auto _ : state)
        RepaintDisplay(0);
}
BENCHMARK(BM_EmptyGUIPass);

// Widths, then heights, of a vertical group of 100 fixed entries, and their placement.
void BM_LayoutOf100Entries(benchmark::State& state)
{
    const int kEntries = 100;
    brenic::Ref<PE::GUILayoutGroup> group = PE::GUILayoutGroup::New();
    const uint32_t kept = brenic::NewStrongHandle(group.GetObject());
    brenic::Ref<PE::GUIStyle> style = PE::GUIStyle::New();
    style->set_stretchWidth(false);
    for (int i = 0; i < kEntries; ++i)
        group->entries->Add(PE::GUILayoutEntry::New(10.0f, 20.0f + i, 10.0f, 10.0f, style));
    for (auto _ : state)
    {
        group->CalcWidth();
        group->SetHorizontal(0.0f, 400.0f);
        group->CalcHeight();
        group->SetVertical(0.0f, 2000.0f);
    }
    state.counters["per_entry"] = benchmark::Counter(
        kEntries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    brenic::FreeHandle(kept);
}
BENCHMARK(BM_LayoutOf100Entries);
} // namespace

int main(int argc, char** argv)
{
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kEngine);
    StartBenchmarkMessages(registry);
    ScriptingManager manager(kMemManager);
    StartBenchmarkManagedImage(manager, &kDrawTextureBenchmarkImage);
    // The layout pass sizes its top-level group from the screen, which the player always has.
    CreateScreenManager();
    SetIMGUIScriptingHooks(MakeIMGUIScriptingHooks());
    InitializeIMGUIModule();
    SetGUITextureDrawFunction(&CountDraw);
    s_Texture = PE::Texture2D::New(32, 32).Get();
    brenic::NewStrongHandle(s_Texture);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_GUIPassDrawingATexture", "BM_EmptyGUIPass"}});
    SetGUITextureDrawFunction(nullptr);
    CleanupIMGUIModule();
    ReleaseScreenManager();
    SetScriptingManager(nullptr);
    registry.CallClassCleanups();
    benchmark::Shutdown();
    return 0;
}
