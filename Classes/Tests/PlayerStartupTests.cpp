#include "Classes/Startup/PlayerServices.h"
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerInProcess.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/Testing/TextureReadbackGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/PlayerLoop/Input/InputManager.h"
#include "Runtime/PlayerLoop/PlatformServices/PlatformServices.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/PlayerLoop/Time/TimeManager.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Tags/TagManager.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Serialization/Async/AsyncOperation.h"
#include "Runtime/Serialization/Resources/BuiltinResourceManager.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Serialization/Scenes/PreloadData.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"
#include "Runtime/Serialization/Unloading/GarbageCollector.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Sprites/Sprite/Sprite.h"
#include "Runtime/Textures/Base/Texture.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/SplashScreen/SplashScreen.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"

#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Each case runs in a process of its own, as the player does: start-up steps run once per process.

namespace
{
std::vector<std::string> s_Steps;
int s_Frames = 0;
int s_QuitAfterFrames = 3;

void Step(const char* name)
{
    s_Steps.push_back(name);
}

template <const char* Name>
void Record()
{
    Step(Name);
}

#define PLIMO_STEP(name)                                                                                     \
    constexpr char k##name[] = #name;                                                                        \
    void (*const name)() = &Record<k##name>;
PLIMO_STEP(applicationQuitHandler)
PLIMO_STEP(settingsLoaded)
PLIMO_STEP(graphicsReady)
PLIMO_STEP(beforeFirstSceneLoad)
PLIMO_STEP(playerQuitList)
PLIMO_STEP(cleanupFirst)
PLIMO_STEP(cleanupLast)
#undef PLIMO_STEP

void Paused(bool paused)
{
    Step(paused ? "pauseChanged(true)" : "pauseChanged(false)");
}

// A script's quit, after the third frame's loop.
void CountFrame()
{
    ++s_Frames;
    Step("frame");
    if (s_Frames == s_QuitAfterFrames)
        GetInputManager()->RequestQuit();
}

// Only the platform layer's entries and the engine's callback lists are recorded; everything else is
// the player's own wiring.
void InstallRecorders()
{
    InstallPlayerServices(PLIMO_SAMPLE_BUNDLE);
    GetPlatformEntryHooks().applicationQuitHandler = applicationQuitHandler;

    EngineCallbackHub& hub = EngineCallbackHub::Get();
    hub.initializedEngineNoGraphics.Register(settingsLoaded);
    hub.initializedEngineWithGraphics.Register(graphicsReady);
    hub.beforeFirstSceneLoad.Register(beforeFirstSceneLoad);
    hub.playerQuit.Register(playerQuitList);
    hub.cleanupEngineFirst.Register(cleanupFirst);
    hub.cleanupEngineLast.Register(cleanupLast);
    hub.applicationPaused.Register(&Paused);
}

// The sample scene's nineteen game objects (seven of them the character "Walker", one the "Terrain", one the
// particle system "Sparks", the lights "Sun" and "Crate Lamp", the lightmapped "Baked Tile"), and the four its
// preload data names in the shared assets, in "resources.assets" and in the built-in resources.
constexpr int kSampleSceneGameObjects = 24;

// The scenes' game objects: the one the engine keeps for the whole run (the renderers' identity transform)
// is left out.
int CountGameObjects()
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindInstanceIDsOfType(GameObject::GetClassTypeRecord(), ids);
    const Transform* identity = Renderer::GetIdentityTransform();
    int count = 0;
    for (int32_t id : ids)
        if (identity == nullptr || id != identity->GetGameObject().GetInstanceID())
            ++count;
    return count;
}

// The quit releases the memory manager under the test framework's own objects, so the whole run
// happens in a child process that reports its steps back and ends without clean-up.
std::vector<std::string> RunPlayerInChild()
{
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0)
    {
        close(channel[0]);
        static const char* argv[] = {"player", "-batchmode"};
        PlatformPreInit(2, argv);
        InstallRecorders();
        PlatformInitApplication(PLIMO_SAMPLE_BUNDLE);
        // The early managers, in their fixed order, are in the table.
        bool early = true;
        for (int index : {kPlayerSettings, kInputManager, kBuildSettings, kGraphicsSettings, kQualitySettings,
                          kRuntimeInitializeOnLoadManager})
            early = early && GetGameManager(index) != nullptr;
        Step(early ? "early managers loaded" : "early managers missing");
        Step(("orientation " + std::to_string(GetScreenManager().GetRequestedOrientation())).c_str());
        Step(PlayerLoopCallbacks[0] != nullptr && PlayerLoopCallbacks[110] != nullptr ? "loop installed"
                                                                                      : "loop empty");
        PlatformInitGraphics(true);
        Step(IsGfxDevice() && CurrentGfxDevice().GetRenderer() == kGfxRendererNull ? "null device"
                                                                                   : "no device");
        Step(PlayerLoopCallbacks[kSlotGfxDeviceFrameStep] == &GfxDeviceFrameStep ? "device step installed"
                                                                                 : "no device step");
        Step(GetGameManager(kTimeManager) != nullptr && GetGameManager(kResourceManager) != nullptr
                 ? "all managers loaded"
                 : "managers missing");
        PlatformLoadFirstScene();
        RuntimeScene* scene = GetSceneManager().GetActiveScene();
        Step(scene != nullptr && scene->IsLoaded() ? scene->GetPath().c_str() : "no scene");
        PlayerLoopCallbacks[kSlotGameCenterUpdate] = &CountFrame;
        for (int tick = 0; tick < 10 && IsRuntimeInitializedEarly(); ++tick)
        {
            PlatformBeforeFrame();
            PlatformFrame();
        }
        Step(IsRuntimeInitializedEarly() || IsGfxDevice() ? "still running" : "ended");
        std::string report;
        for (const std::string& step : s_Steps)
            report += step + "\n";
        const ssize_t written = write(channel[1], report.data(), report.size());
        _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    close(channel[1]);
    std::string report;
    char buffer[4096];
    ssize_t got;
    while ((got = read(channel[0], buffer, sizeof(buffer))) > 0)
        report.append(buffer, static_cast<size_t>(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> steps;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
        steps.push_back(line);
    return steps;
}
// The loaded two-dimensional textures, without the built-in ones the engine makes from code.
dynamic_array<int32_t> LoadedTextures2D()
{
    dynamic_array<int32_t> textures(kMemTempAlloc);
    Object::FindInstanceIDsOfType(Texture2D::GetClassTypeRecord(), textures);
    textures.erase(std::remove_if(textures.begin(), textures.end(),
                                  [](int32_t id) { return !Object::IDToPointer(id)->IsPersistent(); }),
                   textures.end());
    return textures;
}
// The loaded texture of that name, or none.
Texture2D* LoadedTexture2D(const char* name)
{
    for (int32_t id : LoadedTextures2D())
    {
        auto* texture = static_cast<Texture2D*>(Object::IDToPointer(id));
        if (std::string(texture->GetName()) == name)
            return texture;
    }
    return nullptr;
}
// The bytes the data writer stores for the sample texture: four dark texels, then four light ones, over and
// over.
std::vector<uint8_t> SamplePlanksTexels()
{
    std::vector<uint8_t> texels;
    for (int run = 0; run < 512; ++run)
    {
        for (int texel = 0; texel < 4; ++texel)
            texels.insert(texels.end(), {0x4a, 0x40, 0x38, 0xff});
        for (int texel = 0; texel < 4; ++texel)
            texels.insert(texels.end(), {0xb8, 0xa8, 0x90, 0xff});
    }
    return texels;
}

// The player with the OpenGL ES device on the sample bundle, its first scene loaded.
void StartPlayerOnOpenGLES()
{
    static const char* argv[] = {"player"};
    PlatformPreInit(1, argv);
    InstallPlayerServices(PLIMO_SAMPLE_BUNDLE);
    SetSelectedRenderingAPI(3);
    PlatformInitApplication(PLIMO_SAMPLE_BUNDLE);
    PlatformInitGraphics(false);
    PlatformLoadFirstScene();
}

// Ends it as the player's quit does after the engine: the device goes too, and with it the process-wide
// texture map holding its records, which a later case's device would otherwise take for its own.
void StopPlayerOnOpenGLES()
{
    PlayerShutdown();
    DestroyGfxDevice();
    SetSelectedRenderingAPI(0);
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_FALSE(TextureIdMap::IsCreated());
}
} // namespace

TEST(PlayerStartup, RunsEveryStepInOrderOnTheSampleBundleAndQuitsAfterTheRequestedFrame)
{
    if (RunCaseInOwnProcess())
        return;
    const std::vector<std::string> expected = {
        "settingsLoaded", "early managers loaded",
        // Default orientation 4 (auto-rotation) requests orientation 5.
        "orientation 5", "loop installed", "graphicsReady", "null device", "device step installed",
        "all managers loaded", "beforeFirstSceneLoad", "Assets/Scenes/Sample.plimo", "frame", "frame",
        "frame",
        // The quit request ends the engine after the third frame's loop.
        "pauseChanged(true)", "playerQuitList", "cleanupFirst", "cleanupLast", "applicationQuitHandler",
        "ended"};
    EXPECT_EQ(expected, RunPlayerInChild());
}

TEST(PlayerStartup, LoadsTheFirstSceneThroughTheSceneManager)
{
    if (RunCaseInOwnProcess())
        return;
    StartPlayerInProcess(PLIMO_SAMPLE_BUNDLE);
    EXPECT_EQ(0, CountGameObjects());
    PlatformLoadFirstScene();
    EXPECT_EQ(kSampleSceneGameObjects, CountGameObjects());
    std::set<std::string> names;
    dynamic_array<int32_t> loaded(kMemTempAlloc);
    Object::FindInstanceIDsOfType(GameObject::GetClassTypeRecord(), loaded);
    for (int32_t id : loaded)
        names.insert(static_cast<const GameObject*>(Object::IDToPointer(id))->GetName());
    for (const char* asset : {"Supply Crate", "Signal Lantern", "Default Marker", "Quad", "Shared quad",
                              "Main Camera", "Terrain"})
        EXPECT_EQ(1u, names.count(asset)) << asset;
    // The shared assets' texture: uploaded to the null device, and not readable, so its pixels are gone.
    // Beside it live the terrain's two readable textures, the Sparks' readable spark, the baked tile's
    // lightmap and the built-in ones, made from code.
    EXPECT_EQ(5u, LoadedTextures2D().size());
    EXPECT_NE(nullptr, LoadedTexture2D("Spark"));
    EXPECT_NE(nullptr, LoadedTexture2D("Terrain Ground"));
    EXPECT_NE(nullptr, LoadedTexture2D("Terrain Splat Alpha"));
    const Texture2D* planks = LoadedTexture2D("Crate Planks");
    ASSERT_NE(nullptr, planks);
    EXPECT_EQ(64, planks->GetDataWidth());
    EXPECT_EQ(64, planks->GetDataHeight());
    EXPECT_EQ(kTexFormatRGBA32, planks->GetTextureFormat());
    EXPECT_TRUE(planks->IsUploaded());
    EXPECT_FALSE(planks->IsReadable());
    EXPECT_EQ(nullptr, planks->GetTextureData());
    // The build settings' first scene is the loaded, active one, and its game objects are its roots
    // with their transforms linked.
    RuntimeScene* scene = GetSceneManager().GetActiveScene();
    ASSERT_NE(nullptr, scene);
    EXPECT_TRUE(scene->IsLoaded());
    ASSERT_FALSE(GetBuildSettings().scenes.empty());
    EXPECT_EQ(GetBuildSettings().scenes[0], scene->GetPath());
    EXPECT_FALSE(scene->GetRoots().IsEmpty());
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindInstanceIDsOfType(GameObject::GetClassTypeRecord(), ids);
    for (int32_t id : ids)
    {
        const GameObject* gameObject = static_cast<GameObject*>(Object::IDToPointer(id));
        ASSERT_NE(nullptr, gameObject->GetTransformComponent()) << gameObject->GetName();
        EXPECT_EQ(gameObject, gameObject->GetTransformComponent()->GetGameObjectPtr());
    }
    // The frame runs the time manager read from the sample's settings.
    ASSERT_NE(nullptr, FindTimeManager());
    EXPECT_FLOAT_EQ(0.02f, FindTimeManager()->GetFixedDeltaTime());
    const int32_t framesBefore = FindTimeManager()->GetFrameCount();
    PlatformFrame();
    PlatformFrame();
    EXPECT_EQ(framesBefore + 2, FindTimeManager()->GetFrameCount());
    PlayerShutdown();
    EXPECT_EQ(0, CountGameObjects());
}

// Started with graphics, the player loads the shared assets' texture and uploads it to the OpenGL ES device:
// GL holds the bytes the data writer stored (four dark texels, then four light ones, over and over).
TEST(PlayerStartup, TheSampleTextureUploadsOnTheOpenGLESDevice)
{
    StartPlayerOnOpenGLES();
    ASSERT_TRUE(IsGfxDevice());
    ASSERT_EQ(kGfxRendererOpenGLES3x, CurrentGfxDevice().GetRenderer());
    const Texture2D* planks = LoadedTexture2D("Crate Planks");
    ASSERT_NE(nullptr, planks);
    EXPECT_TRUE(planks->IsUploaded());
    const TextureRecordGLES* record = FindTextureRecord(planks->GetTextureID());
    ASSERT_NE(nullptr, record);
    EntryPointsGLES& gl = static_cast<GfxDeviceGLES&>(CurrentGfxDevice()).GetCallLayer().GL();
    EXPECT_EQ(SamplePlanksTexels(), ReadTextureLevelGLES(gl, record->name, record->target, 0, 0, 64, 64));
    // The built-in textures went up at graphics start-up.
    const Texture2D* white = GetWhiteTexture();
    ASSERT_NE(nullptr, white);
    const TextureRecordGLES* whiteRecord = FindTextureRecord(white->GetTextureID());
    ASSERT_NE(nullptr, whiteRecord);
    EXPECT_EQ(std::vector<uint8_t>(4 * 4 * 4, 0xff),
              ReadTextureLevelGLES(gl, whiteRecord->name, whiteRecord->target, 0, 0, 4, 4));
    StopPlayerOnOpenGLES();
}

// A device that lost its textures reloads them all: the sample texture keeps no pixels (it is not
// readable), so it is read again from its file and goes back on the device with the sampler settings it
// was given at run time.
TEST(PlayerStartup, TheNonReadableSampleTextureReloadsFromItsFileOntoTheDevice)
{
    StartPlayerOnOpenGLES();
    ASSERT_TRUE(IsGfxDevice());
    Texture2D* planks = LoadedTexture2D("Crate Planks");
    ASSERT_NE(nullptr, planks);
    ASSERT_EQ(nullptr, planks->GetTextureData());
    ASSERT_TRUE(planks->IsReloadable());
    planks->SetFilterMode(0);
    planks->SetWrapMode(1);
    {
        ConsoleCapture console;
        ReloadAllTextures(true, true, false);
        EXPECT_EQ("", console.Get());
    }
    EXPECT_TRUE(planks->IsUploaded());
    EXPECT_EQ(nullptr, planks->GetTextureData());
    EXPECT_EQ(0, planks->GetSettings().m_FilterMode);
    EXPECT_EQ(1, planks->GetSettings().m_WrapU);
    const TextureRecordGLES* record = FindTextureRecord(planks->GetTextureID());
    ASSERT_NE(nullptr, record);
    EntryPointsGLES& gl = static_cast<GfxDeviceGLES&>(CurrentGfxDevice()).GetCallLayer().GL();
    EXPECT_EQ(SamplePlanksTexels(), ReadTextureLevelGLES(gl, record->name, record->target, 0, 0, 64, 64));
    GLint filter = 0;
    gl.glBindTexture(record->target, record->name);
    gl.glGetTexParameteriv(record->target, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(GL_NEAREST, filter);
    StopPlayerOnOpenGLES();
}

TEST(PlayerStartup, LoadsTheProjectsTagsAndLayers)
{
    if (RunCaseInOwnProcess())
        return;
    StartPlayerInProcess(PLIMO_SAMPLE_BUNDLE);
    const TagManager* tags = GetTagManager();
    ASSERT_NE(nullptr, tags);
    EXPECT_EQ(20000, tags->TagFromName("Enemy"));
    EXPECT_EQ(20001, tags->TagFromName("Pickup"));
    EXPECT_EQ(6, tags->TagFromName("Player"));
    EXPECT_STREQ("Ground", tags->NameOfLayer(8).c_str());
    ASSERT_EQ(2u, tags->GetSortingLayers().size());
    EXPECT_STREQ("Foreground", tags->GetSortingLayers()[1].name.c_str());
    PlayerShutdown();
}

int32_t s_KeptID = 0;
bool s_KeptOutlivedTheSceneObjects = false;

// Only kept game objects (ours, and the built-in resources, which carry every hide flag) are left.
void CheckSceneObjectsDestroyed()
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindInstanceIDsOfType(GameObject::GetClassTypeRecord(), ids);
    bool onlyKept = true;
    for (int32_t id : ids)
        onlyKept = onlyKept && (Object::FindInstanceIDInMap(id)->GetHideFlags() & 4) != 0;
    s_KeptOutlivedTheSceneObjects = Object::FindInstanceIDInMap(s_KeptID) != nullptr && onlyKept;
}

TEST(PlayerStartup, KeptObjectsOutliveTheSceneObjectsUntilTheyAreAnnouncedDestroyed)
{
    if (RunCaseInOwnProcess())
        return;
    StartPlayerInProcess(PLIMO_SAMPLE_BUNDLE);
    PlatformLoadFirstScene();
    ASSERT_EQ(kSampleSceneGameObjects, CountGameObjects());
    // A kept game object without a transform is no root of a hierarchy: the plain-object passes take it,
    // and the first of them leaves it for after the objects-destroyed callback.
    GameObject* kept = NewGameObjectWithComponents("kept", nullptr);
    kept->SetHideFlags(kept->GetHideFlags() | 4);
    s_KeptID = kept->GetInstanceID();
    EngineCallbackHub::Get().cleanupEngineAfterSceneObjects.Register(&CheckSceneObjectsDestroyed);
    PlayerShutdown();
    EXPECT_TRUE(s_KeptOutlivedTheSceneObjects);
    EXPECT_EQ(0, CountGameObjects());
}

TEST(PlayerStartup, GraphicsStartRunsOnceAndLateCleanupNeedsAnEarlyStart)
{
    if (RunCaseInOwnProcess())
        return;
    CleanupRuntimeLate();
    EXPECT_FALSE(IsRuntimeInitializedEarly());
    static const char* argv[] = {"player"};
    PlatformPreInit(1, argv);
    InstallPlayerServices(PLIMO_SAMPLE_BUNDLE);
    PlatformInitApplication(PLIMO_SAMPLE_BUNDLE);
    ASSERT_TRUE(InitializeEngineGraphics());
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(InitializeEngineGraphics());
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
}

TEST(PlayerStartup, TheStartUpFunctionGivesTheLoadedDataWhatItNeeds)
{
    if (RunCaseInOwnProcess())
        return;
    StartPlayerInProcess(PLIMO_SAMPLE_BUNDLE);
    PlatformLoadFirstScene();

    // The built-in resources are listed and the tables of what may be loaded are never scanned.
    EXPECT_TRUE(GetBuiltinResourceManager().IsReady());
    EXPECT_FALSE(GetBuiltinResourceManager().GetEntries().empty());
    EXPECT_TRUE(IsNoScanType(ResourceManager::GetClassTypeRecord()->runtimeTypeIndex));
    EXPECT_TRUE(IsNoScanType(PreloadData::GetClassTypeRecord()->runtimeTypeIndex));
    EXPECT_FALSE(IsNoScanType(GameObject::GetClassTypeRecord()->runtimeTypeIndex));

    // Collecting a game object's dependencies follows its component list.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindInstanceIDsOfType(GameObject::GetClassTypeRecord(), ids);
    const GameObject* crate = nullptr;
    for (int32_t id : ids)
        if (std::string(static_cast<const GameObject*>(Object::IDToPointer(id))->GetName()) == "Supply Crate")
            crate = static_cast<const GameObject*>(Object::IDToPointer(id));
    ASSERT_NE(nullptr, crate);
    InstanceIDSet dependencies;
    CollectStrongDependencies(crate->GetInstanceID(), dependencies);
    EXPECT_EQ((InstanceIDSet{crate->GetInstanceID(), crate->GetTransformComponent()->GetInstanceID()}),
              dependencies);

    // The settings' graphics APIs {GLES3, GLES2} and orientation (auto-rotation) reach the platform.
    int apis[4] = {};
    EXPECT_EQ((std::vector<int>{3, 2}), std::vector<int>(apis, apis + SelectRenderingAPIs(4, apis)));
    EXPECT_EQ(kAutoRotation, GetScreenManager().GetRequestedOrientation());

    // The global managers bring the shader name map, which finds the built-in shaders by name.
    ScriptMapper* mapper = GetScriptMapperIfExists();
    ASSERT_NE(nullptr, mapper);
    for (const char* name : {"Hidden/InternalErrorShader", "Hidden/InternalClear", "Hidden/Internal-Colored",
                             "Hidden/Internal-GUITexture"})
    {
        const Shader* shader = mapper->FindShader(core::string(name));
        ASSERT_NE(nullptr, shader) << name;
        EXPECT_EQ(name, std::string(shader->GetNameString().c_str())) << name;
    }

    // The built-in resources bring the splash's engine logo, a sprite over the whole of its texture, and
    // the development watermark.
    SplashSpriteData logo;
    ASSERT_TRUE(ReadSpriteForSplash(FindEngineSplashLogo(), logo));
    ASSERT_NE(nullptr, logo.texture);
    EXPECT_STREQ("PlimoSplash-cube.png", logo.texture->GetName());
    EXPECT_EQ(0.0f, logo.textureRect.x);
    EXPECT_EQ(0.0f, logo.textureRect.y);
    EXPECT_EQ(float(logo.texture->GetDataWidth()), logo.textureRect.width);
    EXPECT_EQ(float(logo.texture->GetDataHeight()), logo.textureRect.height);
    EXPECT_EQ(logo.width, logo.textureRect.width);
    EXPECT_EQ(logo.height, logo.textureRect.height);
    const Texture2D* watermark = GetBuiltinResourceManager().GetResource<Texture2D>("PlimoWaterMark-dev.png");
    ASSERT_NE(nullptr, watermark);
    EXPECT_GT(watermark->GetDataWidth(), watermark->GetDataHeight());

    // The built-in textures are made once the device exists, and are the defaults of texture properties.
    Texture2D* white = GetWhiteTexture();
    ASSERT_NE(nullptr, white);
    EXPECT_STREQ("PlimoWhite", white->GetName());
    EXPECT_NE(0u, GetDefaultTextureID(kTexDim2D));
    PlayerShutdown();
    EXPECT_EQ(nullptr, GetWhiteTexture());
}

TEST(PlayerStartup, TheSplashScreenHoldsTheFirstSceneBackUntilPastItsFirstStage)
{
    if (RunCaseInOwnProcess())
        return;
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = SampleManagersWithSplashScreen(2);
    const std::string bundle = MakeBundle("SplashScreenInProcess", files, false).string();
    StartPlayerInProcess(bundle.c_str());
    const double start = SecondsSinceStart();
    PlatformLoadFirstScene();
    EXPECT_EQ(0, CountGameObjects());
    EXPECT_FALSE(IsSplashScreenPastFirstStage());

    // Each empty logo slot shows for its two-second minimum, under the engine logo; only then may the
    // scene activate. The splash waits, paused, until the scene is in, then fades for half a
    // second.
    // The splash reads its clock during the frame that brings the scene in: that frame's start is the
    // earliest its fade can begin, its end the latest the scene can have come in.
    double loadedAt = -1.0;
    double loadFrameStart = -1.0;
    while (SecondsSinceStart() - start < 20.0 && !IsSplashScreenFinished())
    {
        const double frameStart = SecondsSinceStart();
        PlatformBeforeFrame();
        PlatformFrameStep(true);
        if (loadedAt < 0.0 && CountGameObjects() == kSampleSceneGameObjects)
        {
            loadedAt = SecondsSinceStart();
            loadFrameStart = frameStart;
        }
        usleep(1000);
    }
    ASSERT_GE(loadedAt, 0.0);
    EXPECT_GE(loadedAt - start, 4.0);
    EXPECT_GE(SecondsSinceStart() - loadFrameStart, 0.5);
    EXPECT_TRUE(IsSplashScreenFinished());
    PlayerShutdown();
}

TEST(PlayerStartup, ASceneLoadRestartsTheLevelTimeAndHoldsTheClockForOneFrame)
{
    if (RunCaseInOwnProcess())
        return;
    StartPlayerInProcess(PLIMO_SAMPLE_BUNDLE);
    PlatformLoadFirstScene();
    const TimeManager& time = GetTimeManager();
    for (int frame = 0; frame < 4; ++frame)
    {
        usleep(20000);
        PlatformFrame();
    }
    ASSERT_GT(time.GetTimeSinceLevelLoad(), 0.03);

    // The first scene again, replacing itself, as a script's load would.
    AsyncOperation* load = GetSceneManager().LoadSceneByNameOrIndex(core::string(), 0, false, true);
    ASSERT_NE(nullptr, load);
    for (int frame = 0; frame < 100 && !load->IsDone(); ++frame)
        PlatformFrame();
    ASSERT_TRUE(load->IsDone());
    load->Release();
    RuntimeScene* scene = GetSceneManager().GetActiveScene();
    ASSERT_NE(nullptr, scene);
    EXPECT_TRUE(scene->IsLoaded());
    EXPECT_NEAR(0.0, time.GetTimeSinceLevelLoad(), 1e-9);
    const double loadedAt = time.GetCurTime();
    usleep(20000);
    PlatformFrame();
    EXPECT_EQ(loadedAt, time.GetCurTime());
    usleep(20000);
    PlatformFrame();
    EXPECT_GT(time.GetTimeSinceLevelLoad(), 0.0);
    PlayerShutdown();
}
