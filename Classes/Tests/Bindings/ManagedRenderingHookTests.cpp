/*
 * Checks managed rendering classes by calling them from C++ and comparing what happened with exact
 * expected values. Where a hook calls back, small fake listeners, pipelines and pipeline assets
 * append one line of text per call to a single shared log, so a comparison covers order and number
 * of calls as well as content. The describe blocks register those fakes under string names, and
 * delegates are then built by looking the methods up by name and parameter count. The hooks and
 * the log are static and outlive a case, so a case resets what it uses before it starts and
 * unhooks its listeners when done.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/BindingTestScripts.h"
#include "Managed/PlimoEngine/Core/ComponentAttributes.h"
#include "Managed/PlimoEngine/Core/MarkerAttributes.h"
#include "Managed/PlimoEngine/Networking/BoneRecords.h"
#include "Managed/PlimoEngine/Networking/RenderPipelineManager.h"
#include "Managed/PlimoEngine/Platform/UnhandledExceptionHandler.h"
#include "Managed/PlimoEngine/Rendering/ComponentMenu.h"
#include "Managed/PlimoEngine/Rendering/Font.h"
#include "Managed/PlimoEngine/Rendering/Gizmos.h"
#include "Managed/PlimoEngine/Rendering/Gradient.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"
#include "Managed/PlimoEngine/Terrain/TerrainAndParticles.h"
#include "Managed/PlimoEngine/U2D/SpriteAtlasManager.h"
#include "Platform/Brenic/ClassLibrary/AppDomain.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Invoke.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Renderers/IntermediateRenderer.h"
#include "Runtime/Cameras/Renderers/IntermediateRendererList.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/RenderLoops/Pipeline/ScriptableRenderContext.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Sprites/Atlas/SpriteAtlasManager.h"
#include "Runtime/Terrain/Terrain/Terrain.h"
#include "Runtime/Terrain/Data/TerrainData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// The small classes the engine names or calls: gizmos, gradients, sprite-atlas requests, terrain limits,
// the render-pipeline hook, font callbacks, bone records and the attributes components carry.

using brenic::Array;
using brenic::Ref;
namespace PE = PlimoEngine;
namespace SRP = PlimoEngine::Experimental::Rendering;

namespace ManagedRenderingHookTests
{
// The log shared by the listeners, pipelines and assets. Entries stay until a case clears them, so
// a case that checks twice without clearing sees the earlier entries as well.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// The listeners the cases hand to the hooks; each says what it heard.
class Listeners : public System::Object
{
    PLIMO_CLASS(Listeners, System::Object)
public:
    // Besides logging the tag, it keeps the action it was handed, so the case can compare it
    // between two requests and later invoke it itself.
    static void OnAtlas(Ref<System::String> tag, Ref<PE::U2D::SpriteAtlasAction> action)
    {
        Heard().push_back("atlas " + Utf8(tag.Get()));
        s_LastAction = action;
    }
    // A null font gets its own text, which lets a case prove that the listener ran even though the
    // hook raised afterwards.
    static void OnAnyFont(Ref<PE::Font> font) { Heard().push_back(font ? "any font" : "any null"); }
    static void OnOwnFont() { Heard().push_back("own font"); }
    // Compares object identity, not contents: a second wrapper for the same native font would log
    // "another font". s_ExpectedFont must be set before the hook fires.
    static void OnSameFont(Ref<PE::Font> font)
    {
        Heard().push_back(font.GetObject() == s_ExpectedFont.GetObject() ? "the rebuilt font" : "another font");
    }
    static Ref<PE::Font> s_ExpectedFont;

    // Holds a reference until it is set to null, so the atlas case clears it when it has finished
    // comparing.
    static Ref<PE::U2D::SpriteAtlasAction> s_LastAction;
};
Ref<PE::U2D::SpriteAtlasAction> Listeners::s_LastAction;
Ref<PE::Font> Listeners::s_ExpectedFont;

// A pipeline that draws nothing: it logs each render and reports whatever disposed state the case
// has set on it.
class Pipeline : public System::Object, public SRP::IPipeline
{
    PLIMO_CLASS(Pipeline, System::Object)
public:
    bool get_isDisposed() override { return disposed; }
    // Logs the pipeline's number, the native context pointer as an integer and the camera count,
    // with -1 for a null array. Pipeline 1 with context 7 and two cameras gives "render 1 7 2".
    void Render(SRP::ScriptableRenderContext context, Ref<Array<Ref<PE::Camera>>> cameras) override
    {
        Heard().push_back("render " + std::to_string(number) + " " +
                          std::to_string(reinterpret_cast<intptr_t>(context.m_NativeContext)) + " " +
                          std::to_string(cameras ? cameras->GetLength() : -1));
    }

    // Given by PipelineAsset::CreatePipeline; it tells in the log whether a pipeline was reused or
    // replaced.
    int32_t number;
    // Set directly by the case to make the manager see a disposed pipeline. Nothing here sets it
    // after creation, so reuse on the second frame relies on a new object starting with false.
    bool disposed;
};

// A pipeline asset that logs creation and destruction under its label and can be told to raise
// while destroying.
class PipelineAsset : public System::Object, public SRP::IPipelineAsset
{
    PLIMO_CLASS(PipelineAsset, System::Object)
public:
    void DestroyPipelines() override
    {
        // Logged before the raise, so the log shows the call whether or not it ends in an
        // exception.
        Heard().push_back(Utf8(name.Get()) + " destroys");
        if (raises)
            brenic::RaiseNew(brenic::ClassOf<System::InvalidOperationException>(), "the pipeline is gone");
    }
    // Numbers pipelines from a counter shared by all assets, so the number also shows the order of
    // creation across assets: after A has made 1 and 2, B's first is 3. The concrete object is
    // kept in last because the caller gets only an interface reference.
    Ref<SRP::IPipeline> CreatePipeline() override
    {
        Ref<Pipeline> made = brenic::New<Pipeline>();
        made->number = ++s_Made;
        last = made;
        Heard().push_back(Utf8(name.Get()) + " creates " + std::to_string(made->number));
        return Ref<SRP::IPipeline>::FromObject(made.GetObject());
    }

    static Ref<PipelineAsset> Make(const char* label)
    {
        Ref<PipelineAsset> asset = brenic::New<PipelineAsset>();
        asset->name = Text(label);
        return asset;
    }
    // The manager's entry points take the interface, while the cases need the concrete class for
    // its label and flags; this converts from one to the other.
    static Ref<SRP::IPipelineAsset> AsAsset(Ref<PipelineAsset> asset)
    {
        return Ref<SRP::IPipelineAsset>::FromObject(asset.GetObject());
    }

    Ref<System::String> name;
    // The most recent pipeline only; an earlier one is overwritten when the asset creates again.
    Ref<Pipeline> last;
    bool raises;
    // Shared by all assets and reset to 0 by the pipeline case, so that its first pipeline is
    // number 1.
    static int32_t s_Made;
};
int32_t PipelineAsset::s_Made;
} // namespace ManagedRenderingHookTests

PLIMO_DESCRIBE(ManagedRenderingHookTests::Listeners, kBindingTestImage, "BindingTests", "RenderingListeners")
{
    // The static references are described along with the methods. The method names must match the
    // strings passed to Listener, because the lookup is by text and the compiler cannot check it.
    d.StaticField("s_LastAction", &ManagedRenderingHookTests::Listeners::s_LastAction);
    d.Method("OnAtlas", &ManagedRenderingHookTests::Listeners::OnAtlas);
    d.Method("OnAnyFont", &ManagedRenderingHookTests::Listeners::OnAnyFont);
    d.Method("OnOwnFont", &ManagedRenderingHookTests::Listeners::OnOwnFont);
    d.Method("OnSameFont", &ManagedRenderingHookTests::Listeners::OnSameFont);
    d.StaticField("s_ExpectedFont", &ManagedRenderingHookTests::Listeners::s_ExpectedFont);
}

PLIMO_DESCRIBE(ManagedRenderingHookTests::Pipeline, kBindingTestImage, "BindingTests", "Pipeline")
{
    // The interface is declared here as well as in the C++ base list, since the manager handles
    // the object through an SRP::IPipeline reference.
    d.Implements<SRP::IPipeline>();
    d.Field("number", &ManagedRenderingHookTests::Pipeline::number);
    d.Field("disposed", &ManagedRenderingHookTests::Pipeline::disposed);
    d.Method("get_isDisposed", &ManagedRenderingHookTests::Pipeline::get_isDisposed);
    d.Method("Render", &ManagedRenderingHookTests::Pipeline::Render);
}

PLIMO_DESCRIBE(ManagedRenderingHookTests::PipelineAsset, kBindingTestImage, "BindingTests", "PipelineAsset")
{
    d.Implements<SRP::IPipelineAsset>();
    d.Field("name", &ManagedRenderingHookTests::PipelineAsset::name);
    d.Field("last", &ManagedRenderingHookTests::PipelineAsset::last);
    d.Field("raises", &ManagedRenderingHookTests::PipelineAsset::raises);
    d.StaticField("s_Made", &ManagedRenderingHookTests::PipelineAsset::s_Made);
    d.Method("DestroyPipelines", &ManagedRenderingHookTests::PipelineAsset::DestroyPipelines);
    d.Method("CreatePipeline", &ManagedRenderingHookTests::PipelineAsset::CreatePipeline);
}

namespace ManagedRenderingHookTests
{
// Builds a delegate of type D on a static method of Listeners; the target is null because there is
// no instance. The parameter count is part of the lookup and must equal the method's own: 2 for
// OnAtlas, 1 for OnAnyFont, 0 for OnOwnFont.
template <typename D>
Ref<D> Listener(const char* method, int32_t parameters)
{
    return brenic::NewDelegate<D>(nullptr,
                                  brenic::FindMethod(brenic::ClassOf<Listeners>(), method, parameters));
}

TEST(ManagedRenderingHooks, GizmoCallsResolveAndDoNothing)
{
    // Starts capturing before the first call, so a call that logs a message instead of raising is
    // noticed too.
    LogCapture log;
    const PE::Vector3 a = PE::Vector3::New(1, 2, 3);
    const PE::Vector3 b = PE::Vector3::New(4, 5, 6);
    // The whole list is built before the loop body first runs, so all six calls are made even if
    // an early one raises; an empty type means that nothing was raised.
    for (const Raised& raised :
         {RaisedBy([&] { PE::Gizmos::DrawLine(a, b); }),
          RaisedBy([&] { PE::Gizmos::DrawWireSphere(a, 2.0f); }),
          RaisedBy([&] { PE::Gizmos::DrawSphere(a, 2.0f); }),
          RaisedBy([&] { PE::Gizmos::DrawWireCube(a, b); }), RaisedBy([&] { PE::Gizmos::DrawCube(a, b); }),
          RaisedBy(
              [&] {
                  PE::Gizmos::set_color(PE::Color{1, 0, 0, 1});
              })})
        EXPECT_EQ(raised.type, "");
    EXPECT_TRUE(log.Entries().empty());
}

// Made and dropped without any reference left on the stack.
[[gnu::noinline]] void MakeGradients(int count)
{
    // As a function that is not inlined, the loop has its own stack frame, which is gone by the
    // time the caller collects.
    for (int i = 0; i < count; ++i)
        brenic::New<PE::Gradient>(); // the constructor makes the native gradient
}

TEST(ManagedRenderingHooks, GradientsFreeTheirNativeGradientOnceEvenWhenFinalisedAgain)
{
    Ref<PE::Gradient> gradient = brenic::New<PE::Gradient>();
    ASSERT_NE(gradient->m_Ptr, nullptr);
    // Called by hand while the object is still referenced. The null pointer left behind is what
    // the second call meets.
    gradient->Finalize();
    EXPECT_EQ(gradient->m_Ptr, nullptr);
    gradient->Finalize(); // a finaliser after the clean-up frees nothing twice
    EXPECT_EQ(gradient->m_Ptr, nullptr);

    // Collected ones are freed by their finalisers; the leak check at exit sees what is left.
    MakeGradients(64);
    // The order matters: the collection finds the unreachable gradients, and draining then runs
    // the finalisers that became due.
    brenic::Collect();
    brenic::DrainFinalizers();
}

TEST(ManagedRenderingHooks, AtlasRequestsNeedAListenerAndShareOneAction)
{
    using PE::U2D::SpriteAtlasManager;
    // Runs the class initialiser now, so that it cannot run in the middle of the case, after the
    // statics below have been set.
    brenic::EnsureClassInitialized(brenic::ClassOf<SpriteAtlasManager>());
    SpriteAtlasManager::atlasRequested = nullptr;
    SpriteAtlasManager::s_RegisterDelegate = nullptr;
    Heard().clear();
    EXPECT_FALSE(SpriteAtlasManager::RequestAtlas(Text("ui")));
    // The delegate is made lazily, so a request that finds no listener must leave it null as well
    // as return false.
    EXPECT_FALSE(SpriteAtlasManager::s_RegisterDelegate) << "no action made without a listener";
    EXPECT_TRUE(Heard().empty());

    SpriteAtlasManager::atlasRequested = Listener<PE::U2D::RequestAtlasCallback>("OnAtlas", 2);
    EXPECT_TRUE(SpriteAtlasManager::RequestAtlas(Text("ui")));
    // This local reference keeps the action usable for the Invoke further down, after s_LastAction
    // has been cleared.
    Ref<PE::U2D::SpriteAtlasAction> first = Listeners::s_LastAction;
    ASSERT_TRUE(static_cast<bool>(first));
    EXPECT_TRUE(SpriteAtlasManager::RequestAtlas(Text("icons")));
    EXPECT_TRUE(Listeners::s_LastAction == first) << "the same action for every request";
    EXPECT_EQ(Heard(), (std::vector<std::string>{"atlas ui", "atlas icons"}));
    // The action hands the atlas to the manager's Register.
    EXPECT_EQ(first->method_ptr,
              static_cast<void*>(brenic::FindMethod(brenic::ClassOf<SpriteAtlasManager>(), "Register", 1)));
    SpriteAtlasManager::atlasRequested = nullptr;
    Listeners::s_LastAction = nullptr;

    // Register hands the engine only atlases: nothing, or an object of another class, registers nothing.
    ASSERT_NE(GetSpriteAtlasManager(), nullptr);
    // The count is compared with its own earlier value rather than with zero, so atlases
    // registered before this case do not matter.
    const size_t before = GetSpriteAtlasManager()->GetAtlasTagCount();
    first->Invoke(nullptr);
    Ref<PE::Mesh> notAnAtlas = PE::Mesh::New();
    // Calls the binding through its signature text with an untyped object pointer. The typed
    // delegate takes an atlas, so this is the way to pass a mesh.
    BINDING("PlimoEngine.U2D.SpriteAtlasManager::Register(PlimoEngine.U2D.SpriteAtlas)",
            void (*)(ScriptingObjectPtr))
    (notAnAtlas.Get());
    // The same rule one level down, with instance IDs: zero, and the ID of an object that is not
    // an atlas.
    GetSpriteAtlasManager()->RegisterAtlas(0);
    GetSpriteAtlasManager()->RegisterAtlas(notAnAtlas->GetInstanceID());
    EXPECT_EQ(GetSpriteAtlasManager()->GetAtlasTagCount(), before);
}

TEST(ManagedRenderingHooks, TerrainLimitsAreReadOnceByTheClassInitialiser)
{
    brenic::EnsureClassInitialized(brenic::ClassOf<PE::TerrainData>());
    // Paired by position with the expected values below, so both arrays must keep the same order
    // and length. The index printed on a failure tells which limit differs.
    const int32_t limits[] = {PE::TerrainData::kMaximumResolution,
                              PE::TerrainData::kMinimumDetailResolutionPerPatch,
                              PE::TerrainData::kMaximumDetailResolutionPerPatch,
                              PE::TerrainData::kMaximumDetailPatchCount,
                              PE::TerrainData::kMinimumAlphamapResolution,
                              PE::TerrainData::kMaximumAlphamapResolution,
                              PE::TerrainData::kMinimumBaseMapResolution,
                              PE::TerrainData::kMaximumBaseMapResolution};
    const int32_t expected[] = {34816, 8, 1000, 10000, 16, 2048, 16, 2048};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(limits[i], expected[i]) << i;
}

TEST(ManagedRenderingHooks, TerrainDataAndParticleEmissionThroughTheirWrappers)
{
    // Created directly rather than as a component, so no game object owns it and the case destroys
    // it itself at the end.
    TerrainData& data = *static_cast<TerrainData*>(
        Object::CreateObjectOfType(TerrainData::GetClassTypeRecord(), 0, kMemBaseObject));
    // 257 samples along a side make 256 intervals. With the scale below the size is 256 * 2 = 512
    // by 256 * 4 = 1024, and the height stays 100, which is the size checked through the wrapper.
    data.GetHeightmap().SetResolution(257, 257);
    data.GetHeightmap().SetScale(Vector3f(2, 100, 4));
    data.SetAlphamapResolution(256);
    ::Terrain& terrainNative = NewComponent<::Terrain>("Ground");
    Ref<PE::Terrain> terrain =
        Ref<PE::Terrain>::FromObject(static_cast<System::Object*>(Wrapper(&terrainNative)));
    // Without native data the wrapper gives a null reference, not an empty object.
    EXPECT_FALSE(terrain->GetTerrainDataInternal());
    terrainNative.SetTerrainData(&data);
    Ref<PE::TerrainData> managed = terrain->GetTerrainDataInternal();
    ASSERT_TRUE(static_cast<bool>(managed));
    EXPECT_TRUE(PE::Vector3::op_Equality(managed->get_size(), PE::Vector3::New(512, 100, 1024)));
    EXPECT_EQ(managed->GetAlphamapResolutionInternal(), 256.0f);

    ::ParticleSystem& systemNative = NewComponent<::ParticleSystem>("Sparks");
    Ref<PE::ParticleSystem> system =
        Ref<PE::ParticleSystem>::FromObject(static_cast<System::Object*>(Wrapper(&systemNative)));
    system->Emit(3);
    system->Emit(2);
    // Emission adds to the particles already there: 3 and then 2 make 5.
    EXPECT_EQ(systemNative.GetParticleCount(), 5u);
    DestroyImmediate(systemNative.GetGameObjectPtr());
    // The managed wrapper outlives its native component. Using it after the game object is
    // destroyed must raise a managed exception rather than reach the freed component.
    EXPECT_EQ(RaisedBy([&] { system->Emit(1); }).type, "System.NullReferenceException");
    // The terrain goes before the data it points to.
    DestroyImmediate(terrainNative.GetGameObjectPtr());
    DestroyImmediate(&data);
}

TEST(ManagedRenderingHooks, PipelinesAreReusedReplacedWhenDisposedAndDroppedWithTheirAsset)
{
    using SRP::RenderPipelineManager;
    // The manager keeps its asset and pipeline in statics, so anything left by an earlier case
    // would show up here as an extra "destroys" entry or a missing "creates" entry.
    RenderPipelineManager::s_CurrentAsset = nullptr;
    RenderPipelineManager::s_CurrentPipeline = nullptr;
    PipelineAsset::s_Made = 0;
    Heard().clear();
    Ref<PipelineAsset> first = PipelineAsset::Make("A");
    Ref<PipelineAsset> second = PipelineAsset::Make("B");
    // The slots are left unfilled; the fake pipeline reads only the array's length, the 2 in the
    // log lines.
    Ref<Array<Ref<PE::Camera>>> cameras = brenic::NewArrayOf<Ref<PE::Camera>>(2);
    // The 7 is not a real address. It is there to be recognised in the log, which proves that the
    // context arrives unchanged.
    const SRP::ScriptableRenderContext context =
        SRP::ScriptableRenderContext::New(reinterpret_cast<void*>(7));

    const auto frame = [&](Ref<PipelineAsset> asset)
    { RenderPipelineManager::DoRenderLoop_Internal(PipelineAsset::AsAsset(asset), cameras, context); };
    frame(first);
    frame(first);
    // Two frames but one creation: the second frame reuses the pipeline.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"A creates 1", "render 1 7 2", "render 1 7 2"}));
    EXPECT_EQ(RenderPipelineManager::get_activePipeline().GetObject(), first->last.GetObject());

    // Disposed: a new one from the same asset, without destroying.
    Heard().clear();
    // Reached through last, since the manager exposes the pipeline only as an interface.
    first->last->disposed = true;
    frame(first);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"A creates 2", "render 2 7 2"}));

    // Another asset: the old one's pipelines go first.
    Heard().clear();
    frame(second);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"A destroys", "B creates 3", "render 3 7 2"}));

    // A null asset: the old pipelines go, nothing renders, and nothing is made later for null.
    Heard().clear();
    RenderPipelineManager::DoRenderLoop_Internal(nullptr, cameras, context);
    // The second call shows that the asset was forgotten by the first: B is not destroyed again.
    RenderPipelineManager::DoRenderLoop_Internal(nullptr, cameras, context);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"B destroys"}));
    EXPECT_FALSE(RenderPipelineManager::get_activePipeline());

    // The engine's clean-up destroys and forgets.
    frame(first);
    Heard().clear();
    RenderPipelineManager::CleanupRenderPipeline();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"A destroys"}));
    EXPECT_FALSE(RenderPipelineManager::s_CurrentAsset);
    EXPECT_FALSE(RenderPipelineManager::s_CurrentPipeline);
    // The log is not cleared before this call, so a size of 1 means that the second clean-up added
    // nothing.
    RenderPipelineManager::CleanupRenderPipeline();
    EXPECT_EQ(Heard().size(), 1u) << "nothing to destroy the second time";
}

// The engine's hand-over goes through the bridge into the managed manager; what the managed side raises
// there is logged by the call and returns to the engine, which still drops the cameras' intermediate
// renderers, and the frames go on with the next hand-over made as before. The sample names no pipeline
// asset, so the asset argument is null and the manager drops the asset it held: that asset raises.
TEST(ManagedRenderingHooks, AnExceptionInThePipelineIsLoggedAndTheFramesGoOn)
{
    using SRP::RenderPipelineManager;
    // With a pipeline asset already active, the null asset argument this case depends on would not
    // be what the manager receives.
    ASSERT_FALSE(IsScriptableRenderPipelineActive());
    Ref<PipelineAsset> held = PipelineAsset::Make("Held");
    held->raises = true;
    // Planted directly in the manager's static, with no frame rendered, so the hand-over finds an
    // old asset to drop and no pipeline.
    RenderPipelineManager::s_CurrentAsset = PipelineAsset::AsAsset(held);
    RenderPipelineManager::s_CurrentPipeline = nullptr;
    Heard().clear();
    Camera& camera = NewComponent<Camera>("Pipeline Camera");
    Matrix4x4f world;
    world.SetIdentity();
    MeshIntermediateRenderer::Create(world, nullptr, 0, 0, 0, false, 0, &camera);
    // Confirms that the camera really holds a renderer; otherwise the check that the list is empty
    // afterwards would prove nothing.
    ASSERT_EQ(camera.GetIntermediateRenderers().nodes.size(), 1u);
    Camera* const cameras[] = {&camera};

    // The setting is process-wide, so it is saved and put back straight after the call. It is
    // turned off so that the exception can be logged and the call can return.
    const bool fatal = Scripting::AreScriptExceptionsFatal();
    Scripting::OverrideFatalScriptExceptions(false);
    LogCapture log;
    RenderCamerasWithPipeline(cameras, 1, nullptr, nullptr);
    Scripting::OverrideFatalScriptExceptions(fatal);
    EXPECT_EQ(Heard(), std::vector<std::string>{"Held destroys"});
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u) << "logged once, by the call";
    // A search for the text at position 0 only, in other words a prefix test; whatever follows the
    // exception's message is not compared.
    EXPECT_EQ(entries[0].message.rfind("InvalidOperationException: the pipeline is gone", 0), 0u) << entries[0].message;
    EXPECT_TRUE(camera.GetIntermediateRenderers().nodes.empty());

    RunFrames(1);
    held->raises = false;
    // The raise came before the manager let go of the asset, so the asset is still held and is
    // asked to destroy again. This time it does not raise, and the static ends up null.
    RenderCamerasWithPipeline(cameras, 1, nullptr, nullptr);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Held destroys", "Held destroys"})) << "the next hand-over";
    EXPECT_FALSE(RenderPipelineManager::s_CurrentAsset);
    DestroyImmediate(camera.GetGameObjectPtr());
}

TEST(ManagedRenderingHooks, FontRebuildsReachEveryFontsListenersThenTheFontsOwn)
{
    Heard().clear();
    PE::Font::s_TextureRebuilt = nullptr;
    Ref<PE::Font> font = brenic::New<PE::Font>();
    PE::Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_TRUE(Heard().empty()) << "neither kind set";

    // The font's own callback is set before the shared one, yet the shared one is expected first:
    // the order comes from the hook, not from the order of assignment.
    font->m_TextureRebuildCallback = Listener<PE::FontRebuildCallback>("OnOwnFont", 0);
    PE::Font::s_TextureRebuilt = Listener<PE::FontTextureRebuiltCallback>("OnAnyFont", 1);
    PE::Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"any font", "own font"}));

    Heard().clear();
    // The shared listeners need no font object, so they run with null; the exception comes
    // afterwards, when the font's own callback is needed.
    const Raised raised = RaisedBy([] { PE::Font::InvokeTextureRebuilt_Internal(nullptr); });
    EXPECT_EQ(raised.type, "System.NullReferenceException");
    EXPECT_EQ(Heard(), std::vector<std::string>{"any null"}) << "the listeners ran first";
    PE::Font::s_TextureRebuilt = nullptr;
}

// The engine's own rebuild notice goes out through the installed callback with the font's wrapper.
TEST(ManagedRenderingHooks, AFontsTextureRebuildReachesScriptsWithItsWrapper)
{
    TextRendering::Font& native = *static_cast<TextRendering::Font*>(
        Object::CreateObjectOfType(TextRendering::Font::GetClassTypeRecord(), 0, kMemFont));
    // Creates the managed wrapper up front and keeps it, so the notice must deliver this very
    // object and not merely an equal one.
    Ref<PE::Font> font = Ref<PE::Font>::FromObject(static_cast<System::Object*>(Wrapper(&native)));
    ASSERT_TRUE(font);
    Heard().clear();
    Listeners::s_ExpectedFont = font;
    PE::Font::s_TextureRebuilt = Listener<PE::FontTextureRebuiltCallback>("OnSameFont", 1);
    font->m_TextureRebuildCallback = Listener<PE::FontRebuildCallback>("OnOwnFont", 0);
    native.NotifyTextureRebuilt();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"the rebuilt font", "own font"}));

    // The static references are dropped before the native font is destroyed, so no later rebuild
    // notice reaches these listeners.
    PE::Font::s_TextureRebuilt = nullptr;
    Listeners::s_ExpectedFont = nullptr;
    DestroyImmediate(&native);
}

TEST(ManagedRenderingHooks, BoneRecordsConvertToFreshCopiesThatTheCleanUpFrees)
{
    PE::HumanBone human{};
    human.set_boneName(Text("Hips"));
    human.set_humanName(Text("Hüfte"));
    human.limit.m_Min = PE::Vector3::New(-1, -2, -3);
    human.limit.m_AxisLength = 0.5f;
    human.limit.m_UseDefaultValues = 1;
    EXPECT_EQ(Utf8(human.get_boneName().Get()), "Hips");
    // Each conversion allocates its own C strings, so each result needs its own CleanupNative
    // call; the two results below are therefore cleaned up separately.
    PE::HumanBone::Native native = human.ToNative();
    ASSERT_NE(native.boneName, nullptr);
    EXPECT_STREQ(native.boneName, "Hips");
    // The ü becomes two UTF-8 bytes. The literal is split because a hex escape takes in all hex
    // digits that follow, and the "f" of "fte" would otherwise be read as part of the second byte.
    EXPECT_STREQ(native.humanName, "H\xc3\xbc"
                                   "fte");
    // Compares raw bytes, so the managed and native limit structures must keep the same layout.
    EXPECT_EQ(std::memcmp(&native.limit, &human.limit, sizeof native.limit), 0);
    PE::HumanBone::Native again = human.ToNative();
    EXPECT_NE(again.boneName, native.boneName) << "a fresh copy each time";
    PE::HumanBone::CleanupNative(native);
    PE::HumanBone::CleanupNative(again);
    // The clean-up also nulls the pointers, so the record no longer refers to freed strings.
    EXPECT_EQ(native.boneName, nullptr);
    EXPECT_EQ(native.humanName, nullptr);

    PE::SkeletonBone bone{};
    bone.name = Text("Spine");
    bone.position = PE::Vector3::New(1, 2, 3);
    bone.rotation = PE::Quaternion::New(0, 0, 0, 1);
    bone.scale = PE::Vector3::New(1, 1, 2);
    PE::SkeletonBone::Native skeleton = bone.ToNative();
    EXPECT_STREQ(skeleton.name, "Spine");
    // parentName was never set on the bone, and a null string stays a null pointer rather than
    // becoming an empty string.
    EXPECT_EQ(skeleton.parentName, nullptr) << "no name, no copy";
    // Position, rotation and scale in a row: 3 + 4 + 3 floats. The comparison starts at position
    // and runs on through the other two, so it also requires the native record to hold them
    // adjacent and in this order.
    const float numbers[10] = {1, 2, 3, 0, 0, 0, 1, 1, 1, 2};
    EXPECT_EQ(std::memcmp(skeleton.position, numbers, sizeof numbers), 0);
    PE::SkeletonBone::CleanupNative(skeleton);
    EXPECT_EQ(skeleton.name, nullptr);

    // The setter discards its value: after setting 5 the getter still returns 0.
    bone.set_transformModified(5);
    EXPECT_EQ(bone.get_transformModified(), 0);
}

TEST(ManagedRenderingHooks, AttributesAndTheClassLibraryStart)
{
    // One required type is stored as the first of three.
    Ref<PE::RequiredComponent> required = brenic::New<PE::RequiredComponent>();
    // The constructor that takes a type is called explicitly on the object New returned; the two
    // other slots must stay null.
    required->CtorType(brenic::TypeObjectOf<PE::Camera>());
    EXPECT_TRUE(required->type0 == brenic::TypeObjectOf<PE::Camera>());
    EXPECT_FALSE(required->type1);
    EXPECT_FALSE(required->type2);
    // The fields must also be found by these exact names through the metadata, not only through
    // the C++ members.
    for (const char* field : {"type0", "type1", "type2"})
        EXPECT_NE(brenic::FindField(brenic::ClassOf<PE::RequiredComponent>(), field), nullptr) << field;

    Ref<PE::ComponentMenu> menu = brenic::New<PE::ComponentMenu>();
    menu->Ctor(Text("Navigation/NavMeshLink"), 33);
    EXPECT_EQ(Utf8(menu->m_MenuPath.Get()), "Navigation/NavMeshLink");
    EXPECT_EQ(menu->m_Order, 33);

    // The class-library start registers the unhandled-exception catcher and nothing more.
    Ref<System::AppDomain> domain = System::AppDomain::get_CurrentDomain();
    Ref<System::UnhandledExceptionEventHandler> before = domain->UnhandledException;
    // The domain is shared by the whole process, so its handler is saved, cleared to show only
    // what Init adds, and restored afterwards.
    domain->UnhandledException = nullptr;
    PE::ClassLibraryInitializer::Init();
    EXPECT_TRUE(domain->UnhandledException == PE::UnhandledExceptionHandler::s_Handler);
    domain->UnhandledException = before;

    // The object the engine makes for a script that failed to load initialises the engine Object class.
    Ref<PE::FailedToLoadScriptObject> failed = brenic::New<PE::FailedToLoadScriptObject>();
    EXPECT_EQ(PE::Object::s_InstanceIDOffset != 0, true);
    // The reference itself is not null; the conversion is false because it asks whether an engine
    // object stands behind the wrapper.
    EXPECT_FALSE(PE::Object::op_Implicit(failed)) << "no engine object behind it";
}
} // namespace ManagedRenderingHookTests
