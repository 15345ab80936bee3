#include "Classes/Startup/PlayerServices.h"
#include "Classes/Video/FullScreenMovie.h"
#include "Platform/AVFoundation/AVFoundation.h"
#include "Platform/AudioKit/AudioKitOutputs.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/UIKit/RunLoop.h"

#include "Classes/DeviceInfo/ConnectDeviceInformation.h"
#include "Classes/Messages/PlatformMessages.h"
#include "Classes/Startup/AudioStages.h"
#include "Classes/Startup/GIStages.h"
#include "Classes/Startup/DesktopStartup.h"
#include "Classes/Startup/DirectorStages.h"
#include "Classes/Startup/LegacyAnimationStages.h"
#include "Classes/Startup/LegacyNetworkingStages.h"
#include "Classes/Startup/NavMeshGeometryAccess.h"
#include "Classes/Startup/ParticleStages.h"
#include "Classes/Startup/SkinnedMeshAnimatorHooks.h"
#include "Classes/Startup/WebRequestStages.h"
#include "Classes/UI/Keyboard.h"

#include "Classes/EngineClasses/EngineClassList.h"
#include "Classes/Startup/ManagedCollision.h"
#include "Platform/Sandbox/Sandbox.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Scripting/AnimationScriptingClasses.h"
#include "Runtime/Audio/Scripting/AudioScriptCalls.h"
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Camera/CameraTargets.h"
#include "Runtime/Cameras/LOD/LODGroupRegistry.h"
#include "Runtime/Cameras/Renderers/IntermediateRenderer.h"
#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Cameras/Skinning/SkinnedMeshRendererManager.h"
#include "Runtime/Cameras/Skinning/SkinningHooks.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Plugins/PluginInterfaceRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GI/Enlighten/GIKitServices.h"
#include "Runtime/Lighting/ReflectionProbes/ReflectionProbeManager.h"
#include "Runtime/Lighting/Services/LightingRenderServices.h"
#include "Runtime/Lighting/Settings/QualitySettings.h"
#include "Runtime/Mono/Behaviours/IMGUIScriptingBridge.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Behaviours/MouseEventsDispatch.h"
#include "Runtime/Mono/Behaviours/ScriptComponentHooks.h"
#include "Runtime/Mono/Bindings/CameraEvents.h"
#include "Runtime/Mono/Bindings/CullingGroupEvents.h"
#include "Runtime/Mono/Bindings/RenderPipelineCall.h"
#include "Runtime/Mono/Bindings/GameCenterBindings.h"
#include "Runtime/Mono/Bindings/InternalCallRegistration.h"
#include "Runtime/Mono/Networking/NetworkScripting.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/ScriptingManager/ManagedAttributeManager.h"
#include "Runtime/Mono/ScriptingManager/MonoManager.h"
#include "Runtime/Mono/ScriptingManager/ScriptingRuntime.h"
#include "Runtime/Mono/Services/AudioScriptCallbacks.h"
#include "Runtime/Mono/Services/FontScriptCallbacks.h"
#include "Runtime/Mono/Services/AnimationScriptingServices.h"
#include "Runtime/Mono/Services/NavMeshScriptCallbacks.h"
#include "Runtime/Mono/Services/PlayableScriptCallbacks.h"
#include "Runtime/Navigation/Manager/NavMeshManager.h"
#include "Runtime/Networking/Connect/ConnectClient.h"
#include "Runtime/Networking/Connect/PlimoConnectService.h"
#include "Runtime/Networking/VR/VRDeviceRegistry.h"
#include "Runtime/Physics/Manager/PhysicsTimeSource.h"
#include "Runtime/Physics/Module/PhysicsModule.h"
#include "Runtime/Physics/Module/ScriptCollision.h"
#include "Runtime/PlayerLoop/IMGUI/IMGUIModule.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"
#include "Runtime/PlayerLoop/Startup/ArchiveFileReading.h"
#include "Runtime/PlayerLoop/Startup/GlobalManagerLoading.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/PlayerLoop/Time/TimeManager.h"
#include "Runtime/RenderLoops/Camera/CameraRenderListRendering.h"
#include "Runtime/RenderLoops/Camera/CameraRendering.h"
#include "Runtime/RenderLoops/Pipeline/ScriptableRenderContext.h"
#include "Runtime/RenderLoops/Culling/CameraCulling.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/GrabPass/GrabPasses.h"
#include "Runtime/RenderLoops/RenderNodes/MeshRenderNodes.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeBuilding.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/PostLoadQueue.h"
#include "Runtime/SceneGraph/Registration/EngineRegistration.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/ScriptSerialization/Commands/TransferCommandTables.h"
#include "Runtime/ScriptSerialization/Json/ScriptFields/JsonScriptFields.h"
#include "Runtime/ScriptSerialization/Running/TransferScriptObject.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"
#include "Runtime/Serialization/Preload/ProceduralLoadHooks.h"
#include "Runtime/Serialization/Scenes/LoadOperation.h"
#include "Runtime/Serialization/Scenes/LoadSceneOperation.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"
#include "Runtime/Serialization/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialization/Unloading/GarbageCollector.h"
#include "Runtime/ShaderProperties/ShaderKeywords.h"
#include "Runtime/Shaders/Materials/SavedProperties.h"
#include "Runtime/Shaders/ShaderLab/GrabPassHooks.h"
#include "Runtime/Shaders/ShaderLab/SubProgram.h"
#include "Runtime/Sprites/Atlas/SpriteAtlasManager.h"
#include "Runtime/Sprites/Sprite/Sprite.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Sprites/Text/TextMeshGenerator.h"
#include "Runtime/Sprites/Text/TextRenderingModule.h"
#include "Runtime/Terrain/Data/TreeDatabase.h"
#include "Runtime/Terrain/Manager/TerrainManager.h"
#include "Runtime/Terrain/Patches/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/Trees/TreeComponents.h"
#include "Runtime/Terrain/Trees/TreeInstanceRenderers.h"
#include "Runtime/Terrain/Wind/TreeWindRegistry.h"
#include "Runtime/Textures/Base/TexturePropertySheet.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"
#include "Runtime/Textures/SplashScreen/SplashScreen.h"
#include "Runtime/Textures/Upload/TextureUploadQueue.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

// Every hook table of the engine, and who fills it. Tables marked "here" are filled below; the others
// are filled by the object whose life they follow, serve the player with their defaults, or wait for
// the subsystem named. Inside one library code calls code directly; tests pass interfaces instead.
//
//   Filled here:
//   FileCacherReadBackend (transfer -> file system)      reads go through the file system, so files
//                                                        inside the mounted archive load too
//   GlobalManagerLoadingHooks (scene graph -> loading)   the global managers load through the
//                                                        persistent manager
//   PersistentTypeLookup (transfer -> type registry)     "Type*" fields name classes by persistent ID
//   RegisterEngineModulesFunction (core -> scene graph)  the engine's module list
//   EngineClassList (player start-up -> top layer)       the engine's class list
//   Runtime records (core -> connect layer, VR)          the player session service, the connect
//                                                        client's clean-up, the VR device interface
//   ScriptingHandleHooks (scene graph -> managed         engine objects' managed handles are the Brenic
//   runtime)                                             runtime's collector handles
//   LevelChangeHooks (scene loading -> time manager,     didLoadLevel: the game clock restarts its level
//   scripting runtime)                                   time after a single or first-scene load;
//                                                        sceneLoadStarting: the on-screen keyboard hides;
//                                                        collectManagedGarbage: the managed heap's
//   ScriptingRuntimeHooks (player start-up -> scripting  the Brenic runtime starts before the global
//   runtime)                                             managers load and stops at player shutdown
//   RuntimeInitializeMethodHooks,                        classes and calls only of the loaded script
//   SceneManagerScriptingHooks,                          assemblies; the scene manager's managed statics;
//   GarbageCollectorScriptingHooks (serialization ->     live managed wrappers keep their engine objects;
//   scripting runtime)                                   a script component keeps its script asset and
//                                                        what its managed instance reaches
//   ScriptComponentAccess (component rules -> script     script components are MonoBehaviours bound to
//   components), PersistentManagerScriptHooks,           their script's class; loading attaches the
//   SerializedFileScriptingHooks, CloneScriptHook        script read, a clone takes its source's script
//   TransferCommandTableInitializer (bridge -> script    the script serialization's command tables are
//   serialization)                                       made as scripting comes up
//   InternalCallRegistration (scripting runtime start    the bindings of the engine's managed interface
//   -> bridge)
//   ScriptLayerTransfers (script components -> script    script components move their managed fields
//   serialization)                                       through the command lists of each back end
//   PreloadScriptingHooks (loading thread -> scripting   the loading thread joins the scripting domain
//   runtime)                                             it was started from
//   AudioScriptCalls (audio -> bridge)                   clips whose samples a script makes call their
//                                                        managed readers, attaching the kit's threads;
//                                                        configuration changes reach AudioSettings
//   Font texture-rebuilt callback (text -> bridge)       a rebuilt dynamic font texture reaches
//                                                        Font.InvokeTextureRebuilt_Internal
//   PlayableScriptingHooks (playable graph -> bridge)   script playables' behaviour callbacks, found by
//                                                        name in the script's own classes
//   IMGUIScriptingHooks (GUI module -> bridge)          OnGUI behaviours and the managed GUI classes,
//                                                        window functions through GUI.CallWindowDelegate
//                                                        with their frame styles and references;
//                                                        the module itself fills the engine module slot
//   MouseEventsDispatch (player loop -> bridge)          here: the managed mouse dispatch, cameras that
//                                                        render into textures skipped
//   CullingGroupEventSender (cameras -> bridge)          here: culling-group changes to the managed
//                                                        CullingGroup.SendEvents
//   ScriptableRenderPipelineHooks (render loops ->       here: cameras handed to a custom render pipeline
//   bridge)                                              through RenderPipelineManager.DoRenderLoop_Internal
//   GUIElementAccess (GUI layer -> GUI elements)         the GUI element classes, when they arrive; until
//                                                        then the registry stays empty
//   EngineCallbackHub initializedEngineNoGraphics,       the managed attribute queries' owner lives from
//   cleanupEngineLast (player start-up -> bridge)        engine start to engine clean-up
//
//   Filled for the life of their owner:
//   ObjectPersistence (scene graph -> persistent         CreatePersistentManager / DestroyPersistentManager
//   manager), with its PersistentReferenceMapping        (player start-up, shutdown); it also dereferences
//   (transfer -> persistent manager)                     for dependency collection
//   ActiveColorSpaceQuery (core -> player settings)      PlayerSettings::InitializeClass
//   GameTimeSource (delayed calls -> time manager)       the TimeManager as it is made
//   SceneRootAccess (transforms -> scene manager)        the RuntimeSceneManager while it exists
//   PlatformEntryHooks (player loop -> platform layer)   the engine's entry points at engine start:
//                                                        the application and player quit (AppQuit,
//                                                        AppDestroyDisplayLink, set by the application
//                                                        controller's launch) and the displays' surfaces
//
//   Named by the engine's own design, filled by each subsystem as it registers:
//   EngineCallbackHub lists, ModuleRegistry lists, PlayerLoopCallbacks slots, the engine module slots
//   (IAudio, IPhysics, IAnimation, ...), ConsoleLogHandler (none: lines go to standard output)
//
//   Defaults serve the player; tests put their own in:
//   GfxDeviceFactory, PreloadClock, PlatformTickSource, PlatformTimebaseSource, PlatformScreens,
//   ApplicationInfoSource, SettingsExitFunction (exit), ResourceScriptClass ("MonoScript")
//
//   Passed by the caller, never installed: a PlatformPauseMessageQueue to PlatformWillResignActive and
//   PlatformDidBecomeActive (the application controller passes the platform's application messages,
//   delivered by their player-loop step); a BatchDeleteObserver to batch deletion (tests)
//
//   The platform's messages:
//   kSlotPlatformEvents, kSlotPlatformMessages,          here: the platform event records swept, the
//   kSlotQueuedSendMessages (player loop -> platform)    application messages and the queued messages
//                                                        to scripts delivered
//
//   The scripting runtime fills, when it starts: ScriptingStackTraceHandler (the scripting manager's
//   post-load); then, when they arrive: ScriptObjectClassFunction
//   ScriptExecutionOrderQuery (post-load queues ->       here: a script component's order is its script
//   script components)                                   cache's, so activation and cloning wake scripts
//                                                        in their scripts' execution order
//
//   The graphics device:
//   kSlotGfxDeviceFrameStep (player loop -> device)      here: the device's frame step
//   GfxDeviceNeighbourHooks (device -> render textures,  here: shader sub-programs (freed, and their
//   upload manager, cameras, shaders)                    device programs read for recording), the texture
//                                                        upload queue's step, completion and read wait;
//                                                        the cameras' clip planes after a matrix scope;
//                                                        the render textures when they arrive
//   PluginDeviceHooks                                    the graphics plug-ins, when they arrive
//   AppControllerGraphicsHooks (device -> platform       the application controller's launch: its
//   layer)                                               callbackGfxInited and callbackPresent:
//   LoadUploadHooks (loading -> texture upload queue)   here: loaded textures wait for their streamed
//                                                        pixels, the queue stepped while they do
//   ProceduralLoadHooks (loading -> procedural          here: loads count themselves in the substance
//   materials)                                           system and wait for its work, the preload step
//                                                        and Resources.Load drive it; all skip while
//                                                        no system exists (the player makes none)
//   DefaultTextureIdQuery (device -> textures)           the built-in textures when generated; nothing
//                                                        generates them yet (the render settings will)
//   ComputeTextureSkipQuery (compute -> textures)        the textures' streaming, when it arrives
//   MaterialTextureHooks (materials -> textures)         here: materials bind their texture objects
//   RenderTextureCameraHooks (render textures ->         here: the current camera's size and rectangle,
//   cameras, screen)                                     cameras dropping released targets, the screen's
//                                                        size
//   ShaderLab::GrabPassHooks (shaders -> render loops)   here: grab passes copy through the render loops'
//                                                        grab textures
//   PluginKeywordIndexFunction (plug-in registry ->      here: keywords plug-ins reserve take their
//   shader keywords)                                     global keyword index
//   SplashSpriteAccess (splash -> sprites)               here: the built-in engine logo and the sprites'
//                                                        sizes, rectangles and textures
//
//   Render nodes:
//   RenderNodeCallbacks (render loops -> renderer        here: the mesh renderers' main-thread and job
//   types, by renderer type)                             builders under type 1, the skinned renderers'
//                                                        main-thread builder under type 2
//
//   Lighting:
//   LightingServices (render loops -> lighting, render   here (InstallLightingServices): the graphics
//   settings)                                            settings' tier values, built-in shaders and
//                                                        pipeline asset, the quality level's shadow
//                                                        values, the render settings' skybox, sun,
//                                                        cookie, fog, fog density (lens flares) and
//                                                        ambient, light gathering and forward light
//                                                        sets; the device's light values
//                                                        and keywords; lightmaps, shadowmasks, light
//                                                        probes and replacement sub-shaders; the
//                                                        reflection probes' pairs, deferred set and
//                                                        frame steps (run after the displays' cameras)
//   SetReflectionProbeFrameCountQuery (lighting ->       here: the time manager's frame count
//   player loop, time)
//
//   Skinned renderers:
//   kSlotGPUSkinning (player loop -> skinned renderers)  here: the visible skinned renderers are skinned
//
//   Realtime GI:
//   Geo::SetMemoryAllocator, Geo::SetReportHandler      here: the GI kit's memory under label "GI" and
//   (GI kit -> memory manager, log)                      its reports as engine errors; removed at the
//                                                        runtime's clean-up
//   SetIEnlighten, kSlotGIUpdate (lightmap settings,     GIStages.cpp: the GI runtime manager at runtime
//   player loop -> GI runtime)                           initialisation, its frame step, destroyed first
//                                                        at clean-up (cleanupEngineFirst)
//   LightFalloff::SetDefaultTableQuery (lights -> GI     GIStages.cpp: the GI runtime's default falloff
//   runtime)                                             table while the runtime exists
//
//   Physics:
//   kSlotPhysicsPreSimulation, kSlotPhysicsFixedUpdate,  here: the physics stages before, inside and after
//   kSlotPhysicsInterpolation (player loop -> physics)   the fixed-step loop
//   PhysicsTimeSource (physics -> player loop, time)     here: whether the world plays, the fixed clock
//   ScriptCollisionFactory (physics -> managed classes)  here: collision messages carry a managed
//                                                        Collision made from the receiver's side
//   kModulePhysics                                       here: the physics module interface
//
//   Terrain:
//   kModuleTerrain                                       here: the terrain manager, culled by every camera
//   DetailFrameTimeQuery (terrain -> time)               here: the waving grass's clock
//   TerrainWorldPlayingQuery (terrain -> time)           here: tree wind moves while the world plays
//   TreeCullingCollector (culling -> terrain)            here: each camera's culling walks near trees
//   TreeLODProviderPublisher (LOD -> terrain)            here: LOD trees publish their groups per camera
//   IntermediateNodeFinisher (render loops -> terrain)   here: patch renderers' nodes draw their buffers,
//                                                        tree billboards' nodes the billboard draws
//   LODGroupLookup, TreeComponentLookups (terrain ->     here: a prefab's level-of-detail group, billboard
//   LOD groups, billboards, wind assets)                 renderers and assets, wind receivers and assets
//
//   Particles:
//   kSlotParticlesUpdate, kSlotParticlesEndOfFrame       here (ParticleStages.cpp): the frame update and
//   ParticleTimeSource (particles -> player loop, time)  its end, by the time manager's clock
//
//   Navigation:
//   kSlotNavMeshUpdate (player loop -> navigation)       here: the navigation manager's update
//   kSlotNavAgentsUpdate (player loop -> navigation)     here: the obstacle and carving stage
//   NavMeshManager::SetPreUpdateFunction (navigation ->  here: its first step runs the managed pre-update
//   bridge)                                              event through the bridge
//   NavMeshManager::SetDeltaTimeFunction (navigation ->  here: the time manager's frame delta
//   player loop)
//   NavMeshGeometryHooks (navigation -> meshes,          here (NavMeshGeometryAccess.cpp): run-time
//   renderers, terrain)                                  builds read meshes and render meshes, and the
//                                                        terrain module's active terrains and their
//                                                        finest patches
//   NavMeshRendererBoundsQuery (navigation ->            here (NavMeshGeometryAccess.cpp): agents and
//   renderers)                                           obstacles added at run time fit their
//                                                        renderer's bounds
//
//   The director:
//   kSlotDirector* (player loop -> director), ten slots  here (DirectorStages.cpp): the time manager's
//                                                        values, the world-playing test and, for the
//                                                        render stage, rendering and the device's state
//
//   Legacy animation:
//   kSlotLegacyAnimationFixedUpdate, kSlotLegacy-        here (LegacyAnimationStages.cpp): the world-
//   AnimationUpdate (player loop -> legacy animation)    playing test, whether a fixed step runs and the
//                                                        current game time
//
//   Web requests:
//   kSlotWebRequestUpdate (player loop -> networking)    here (WebRequestStages.cpp): the manager pumps
//   WebRequestRedirectResolver, ScriptDownloadHandler-   script-backed download handlers; redirects are
//   Calls (networking -> bridge)                         resolved and handlers fed through managed code
//
//   The legacy network manager and master server:
//   NetworkManagerUpdate and MasterServerUpdate stages,  here (LegacyNetworkingStages.cpp): both network
//   network quit hook, playerQuit (player loop ->        updates while playing, both quit hooks, and the
//   networking), MasterServerHostProvider (networking)   manager's peer and counts for host registration
//
//   The game centre:
//   kSlotGameCenterUpdate (player loop -> bridge)        here: the oldest queued game-centre result is
//                                                        delivered to managed code
//   QualityResolutionReapplier (quality -> screen)       here: a changed level's anti-aliasing or sync
//                                                        asks for the resolution again
//   SkinnedMeshHooks (skinned renderers -> quality       here: the quality level's blend weights;
//   settings, animation)                                 SkinnedMeshAnimatorHooks.cpp: the animator above,
//                                                        its bone indices and fence, the bone-matrix job
namespace
{
// The text module, and its sweep of text meshes unused for a few frames in the frame's text-cache slot.
void InitializeTextRendering()
{
    InitializeTextRenderingModule();
    PlayerLoopCallbacks[kSlotExtensionTextCache] = &TextRendering::TextMeshGenerator::SweepUnused;
    TextRendering::Font::SetTextureRebuiltCallback(&Scripting::NotifyFontTextureRebuilt);
}

void CleanupTextRendering()
{
    PlayerLoopCallbacks[kSlotExtensionTextCache] = nullptr;
    TextRendering::Font::SetTextureRebuiltCallback(nullptr);
    CleanupTextRenderingModule();
}

const void* FindTypeRecordByClassID(int32_t persistentTypeID)
{
    return GetTypeRegistry().FindTypeByClassID(persistentTypeID);
}

// Skinning runs only when the frame will be drawn.
void SkinVisibleSkinnedRenderers()
{
    if (IsPlayerRenderingEnabled() && IsGfxDevice() && CurrentGfxDevice().IsValidState())
        SkinnedMeshRenderersSkinVisible();
}

void RestartLevelTime()
{
    if (TimeManager* time = FindTimeManager())
        time->DidLoadLevel();
    // Textures the previous scene left in the pool go at once.
    if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        pool->Expire(0);
}

bool GetLoadedObjectUploadHandle(Object* object, void** request, uint32_t* generation)
{
    AsyncUploadHandle handle;
    if (!GetObjectUploadHandle(object, handle))
        return false;
    *request = handle.request;
    *generation = handle.generation;
    return true;
}

bool IsLoadedObjectUploadComplete(const void* request, uint32_t generation)
{
    return TextureUploadQueue::IsUploadComplete(static_cast<const AsyncUploadRequest*>(request), generation);
}

// Procedural materials for the loads: every call skips while no substance system exists.
void CountSubstanceLoad()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->AddLoad();
}

bool IsSubstanceSystemProcessing()
{
    SubstanceSystem* system = GetSubstanceSystem();
    return system != nullptr && system->IsProcessing();
}

void UpdateSubstanceSystemForLoads(bool stopping)
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->Update(stopping);
}

void WaitForSubstanceSystem()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->WaitForAll();
}

bool IsPhysicsFixedStepDue()
{
    TimeManager* time = FindTimeManager();
    return time != nullptr && time->IsFixedStepDue();
}

float GetNavigationDeltaTime()
{
    TimeManager* time = FindTimeManager();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

float GetPhysicsFixedDeltaTime()
{
    TimeManager* time = FindTimeManager();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
}

double GetPhysicsFixedTime()
{
    TimeManager* time = FindTimeManager();
    return time != nullptr ? time->GetFixedTime() : 0.0;
}

// A new anti-aliasing or sync setting takes effect when the surface is rebuilt: the same resolution is
// asked for again.
void ReapplyResolution()
{
    ScreenManager* screen = FindScreenManager();
    if (screen == nullptr)
        return;
    const Resolution current = screen->GetCurrentResolution();
    screen->RequestResolution(current.width, current.height, screen->GetIsFullscreen() ? 1 : 0,
                              current.refreshRate);
}

void GetScreenSize(int* width, int* height)
{
    ScreenManager* screen = FindScreenManager();
    *width = screen != nullptr ? screen->GetWidth() : 0;
    *height = screen != nullptr ? screen->GetHeight() : 0;
}
} // namespace

void InstallPlayerServices(const char* bundlePath)
{
    // The application bundle: the engine's bundle folder, one of the folders from which files named by
    // other serialized files may be opened.
    SetBundlePath(bundlePath);
    // The desktop's window becomes the main screen before anything asks for the screen.
    InstallDesktop();
    // The media framework's completions come through the main queue, drained at the end of each turn.
    // At the end, the movies still showing go and the media workers end while the engine's memory is there.
    dispatch::AttachMainQueue(uikit::RunLoop::Main());
    // A clip's own sound (its tracks not routed to an audio source) goes to the output device beside
    // the engine's mix.
    avf::SetDirectAudioOutput([](void*, const float* const* planes, long frames, uint32_t channels, double sampleRate) {
        audiokit::QueueDeviceSound(planes, frames, channels, sampleRate);
    }, nullptr);
    static bool s_VideoCleanupRegistered = false;
    if (!s_VideoCleanupRegistered)
    {
        s_VideoCleanupRegistered = true;
        RegisterRuntimeInitializeAndCleanup::Register(nullptr, [](void*) {
            ReleaseFullScreenMovies();
            dispatch::StopGlobalQueues();
            dispatch::DrainMainQueue();
        }, -1, nullptr);
    }

    InstallFileSystemCacherBackend();

    SetGlobalManagerLoadingHooks(MakePlayerGlobalManagerLoadingHooks());
    SetPersistentTypeLookup(&FindTypeRecordByClassID);

    InstallEngineModuleRegistration();
    SetEngineClassList(&RegisterEngineClasses);

    // The platform layer's messages reach scripts at their three steps of the frame.
    InstallPlatformMessageStages();
    // The device library sits below the player loop, so the device's step is installed from here.
    PlayerLoopCallbacks[kSlotGfxDeviceFrameStep] = &GfxDeviceFrameStep;
    // Sprites sit below the player loop too.
    PlayerLoopCallbacks[kSlotSpriteAtlasUpdate] = &SpriteAtlasManager::PlayerLoopCallback;
    // Tree winds sit below the player loop and its clock.
    PlayerLoopCallbacks[kSlotTreeWindUpdate] = []
    {
        const TimeManager& time = GetTimeManager();
        UpdateTreeWinds(float(time.GetCurTime()), float(time.GetTimeSinceLevelLoad()));
    };
    // Waving grass follows the game clock, and stands still while the world is paused.
    SetDetailFrameTimeQuery([] { return DetailFrameTime{GetTimeManager().GetDeltaTime(), IsWorldPlayingThisFrame()}; });
    // Tree wind phases of visible trees move only while the world plays, when the tree pictures' camera is
    // also kept across scene loads.
    SetTerrainWorldPlayingQuery(&IsWorldPlayingThisFrame);
    SetQualityResolutionReapplier(&ReapplyResolution);
    // The skinned renderers sit below the player loop and the quality settings.
    PlayerLoopCallbacks[kSlotGPUSkinning] = &SkinVisibleSkinnedRenderers;
    // The game centre's results reach managed code through the bridge, above the player loop.
    PlayerLoopCallbacks[kSlotGameCenterUpdate] = &GameCenterUpdate;
    // Physics sits below the player loop: its stages and the clock they read are installed from here.
    PlayerLoopCallbacks[kSlotPhysicsPreSimulation] = &PhysicsPreSimulationStage;
    PlayerLoopCallbacks[kSlotPhysicsFixedUpdate] = &PhysicsFixedUpdateStage;
    PlayerLoopCallbacks[kSlotPhysicsInterpolation] = &PhysicsInterpolationStage;
    PhysicsTimeSource physicsTime;
    physicsTime.isWorldPlaying = &IsWorldPlayingThisFrame;
    physicsTime.isFixedStepDue = &IsPhysicsFixedStepDue;
    physicsTime.fixedDeltaTime = &GetPhysicsFixedDeltaTime;
    physicsTime.fixedTime = &GetPhysicsFixedTime;
    SetPhysicsTimeSource(physicsTime);
    SetScriptCollisionFactory(&MakeManagedCollision);
    // Navigation sits below the player loop and the bridge: its stage, which first runs the managed
    // pre-update event, is installed from here.
    NavMeshManager::SetPreUpdateFunction(&Scripting::CallNavMeshPreUpdate);
    NavMeshManager::SetDeltaTimeFunction(&GetNavigationDeltaTime);
    PlayerLoopCallbacks[kSlotNavMeshUpdate] = &NavMeshUpdateStage;
    PlayerLoopCallbacks[kSlotNavAgentsUpdate] = &NavMeshObstacleStage;
    SetEngineModuleCallbacks(kModulePhysics, &InitializePhysicsModule, &CleanupPhysicsModule);
    SetEngineModuleCallbacks(kModuleKinevraAnimation, &InitializeAnimationModule, &CleanupAnimationModule);
    // The director sits below the player loop, the time manager and the loop's state.
    InstallDirectorStages();
    // Legacy Animation components step in the loop by the time manager's clock.
    InstallLegacyAnimationStages();
    // Audio too: its module puts its stages into the loop at engine start.
    InstallAudioModule();
    // Particles step at their two stages by the time manager's clock, both above them.
    InstallParticleStages();
    InstallNavMeshGeometryAccess();
    // The legacy network manager and master server interface step in their stages and have their quit
    // hooks, all above networking.
    InstallLegacyNetworkingStages();
    // Web requests step in the loop and reach managed code, both above networking.
    InstallWebRequestModule();
    // The legacy network manager reaches scripts through the bridge, above it.
    InstallNetworkScripting();
    // Mouse messages to scripts come from the managed side of the bridge, above the player loop.
    SetMouseEventsDispatch(&DispatchMouseEventsToScripts);
    // Culling groups report to scripts through the bridge, above the cameras.
    SetCullingGroupEventSender(&SendCullingGroupEvents);
    // Cameras raise their managed pre-cull event through the bridge, above the render loops.
    SetCameraPreCullSender(&SendCameraPreCull);
    // The terrain module sits above the culling that walks its trees.
    SetTreeCullingCollector([](Camera& camera, dynamic_array<RendererCullNode>& nodes, dynamic_array<AABB>& bounds)
    {
        if (TerrainManager* terrains = GetTerrainManager())
            terrains->CollectTreeCulling(camera, nodes, bounds);
    });
    // Level-of-detail trees find their groups, billboards and winds among the engine's components.
    TreeDatabase::SetLODGroupLookup(&FindPrefabLODGroup);
    SetTreeComponentLookups(&GetEngineTreeComponentLookups());
    SetTreeLODProviderPublisher([](const Camera& camera, LODGroupRegistry** slots, int slotCount)
    {
        if (TerrainManager* terrains = GetTerrainManager())
            terrains->PublishTreeLODData(camera, slots, slotCount);
    });
    SetCameraRenderEventSenders(&SendCameraPreRender, &SendCameraPostRender);
    // A custom render pipeline is managed code, reached through the bridge above the render loops.
    ScriptableRenderPipelineHooks pipeline;
    pipeline.scriptingAvailable = &IsScriptingRuntimeAvailable;
    pipeline.call = &CallRenderPipeline;
    SetScriptableRenderPipelineHooks(pipeline);
    // Scripts draw after each camera's scene in "OnRenderObject", called through the bridge.
    SetRenderObjectInvoker([](Behaviour& behaviour)
                           { static_cast<MonoBehaviour&>(behaviour).InvokeOnRenderObject(); });
    // Level-of-detail cross-fades step by the player's clock, which sits above the render loops.
    CullingTimeSource cullingTime;
    cullingTime.realtimeSinceStartup = [] { return GetTimeManager().GetRealtimeSinceStartup(); };
    cullingTime.deltaTime = [] { return GetTimeManager().GetDeltaTime(); };
    SetCullingTimeSource(cullingTime);
    // The render loops reach the graphics settings and lights through lighting, above them.
    InstallLightingServices();
    // Reflection-probe refreshes are stamped with the player's frame count.
    SetReflectionProbeFrameCountQuery([] { return GetTimeManager().GetFrameCount(); });
    // The GI kit needs nothing of the engine: its memory and reports are handed to it from here, and taken
    // back last at the runtime's clean-up.
    InstallGIKitServices();
    RegisterRuntimeInitializeAndCleanup::Register(nullptr, [](void*) { RemoveGIKitServices(); }, -1, nullptr);
    InstallGIStages();
    // The player session service lives from runtime initialisation to clean-up, the connect client from its
    // first use (the connect settings' loading) to clean-up; native plug-ins find the VR device interface in
    // the plug-in registry. Once, however often the services are installed.
    static bool s_ConnectRecordsRegistered = false;
    if (!s_ConnectRecordsRegistered)
    {
        s_ConnectRecordsRegistered = true;
        RuntimeInitializeAndCleanupTable& runtimeRecords = RegisterRuntimeInitializeAndCleanup::GetTable();
        RegisterPlimoConnectServiceLifetime(runtimeRecords);
        RegisterConnectClientLifetime(runtimeRecords);
        InstallConnectDeviceInformation();
        RegisterVRDevicePluginInterface(runtimeRecords);
    }
    SkinnedMeshHooks skinning;
    skinning.qualityBlendWeights = &GetCurrentQualityBlendWeights;
    FillSkinnedMeshAnimatorHooks(skinning);
    SetSkinnedMeshHooks(skinning);
    // Shader sub-programs live above the device, which frees them, and records their programs, through
    // these hooks.
    GfxDeviceNeighbourHooks deviceHooks = GetGfxDeviceNeighbourHooks();
    deviceHooks.destroySubProgram = &ShaderLab::SubProgram::Destroy;
    deviceHooks.subProgramDeviceProgram = &ShaderLab::SubProgram::GetDeviceProgram;
    deviceHooks.asyncUploadStep = &TextureUploadStepHook;
    deviceHooks.isAsyncUploadComplete = &TextureUploadCompleteHook;
    deviceHooks.waitForOldestAsyncRead = &TextureUploadWaitHook;
    deviceHooks.refreshFrustumFromDevice = &Camera::SetCameraClipPlanesOnDevice;
    SetGfxDeviceNeighbourHooks(deviceHooks);
    // Loads hand a texture over once its streamed pixels are on the device, stepping the queue meanwhile.
    LoadUploadHooks loadUploads;
    loadUploads.getObjectUploadHandle = &GetLoadedObjectUploadHandle;
    loadUploads.isUploadComplete = &IsLoadedObjectUploadComplete;
    loadUploads.runUploadStep = &RunAsyncUploadStep;
    SetLoadUploadHooks(loadUploads);
    // Loads wait for the procedural materials they bring; the system sits above the loading code.
    ProceduralLoadHooks proceduralLoads;
    proceduralLoads.countLoad = &CountSubstanceLoad;
    proceduralLoads.isProcessing = &IsSubstanceSystemProcessing;
    proceduralLoads.update = &UpdateSubstanceSystemForLoads;
    proceduralLoads.waitForAll = &WaitForSubstanceSystem;
    SetProceduralLoadHooks(proceduralLoads);
    MaterialTextureHooks materialTextures;
    materialTextures.bindTexture = &BindTextureObject;
    SetMaterialTextureHooks(materialTextures);
    SetPluginKeywordIndexFunction(&ShaderKeywords::GetOrCreate);
    // Render textures sit below the cameras and the screen.
    RenderTextureCameraHooks renderTextureCameras;
    renderTextureCameras.getCurrentCameraPixelSize = &GetCurrentCameraPixelSize;
    renderTextureCameras.getRenderingCameraPixelRect = &GetRenderingCameraPixelRect;
    renderTextureCameras.releaseCameraTargetTexture = &ReleaseCameraTargetTexture;
    renderTextureCameras.releaseCameraTargetSurfaces = &ReleaseCameraTargetSurfaces;
    renderTextureCameras.getScreenSize = &GetScreenSize;
    SetRenderTextureCameraHooks(renderTextureCameras);
    // Loaded cameras have the scripts beside them register their image filters again.
    Camera::SetImageFilterRegistration(&MonoBehaviour::RegisterImageFiltersWith);
    // Grab passes take their textures from the render loops' grab state.
    ShaderLab::GrabPassHooks grabPasses;
    grabPasses.grabImmediate = &ShaderLab::GrabPassImmediate;
    grabPasses.grabPrepared = &ShaderLab::GrabPassPrepared;
    ShaderLab::SetGrabPassHooks(grabPasses);
    // The splash's logos are sprites, which sit above the textures.
    SplashSpriteAccess splashSprites;
    splashSprites.findEngineLogo = &FindEngineSplashLogo;
    splashSprites.read = &ReadSpriteForSplash;
    SetSplashSpriteAccess(splashSprites);
    // Mesh renderers sit below the render loops that own their nodes.
    RegisterRenderNodeCallbacks(Renderer::kRendererMesh, &BuildMeshRendererNodes, &BuildMeshRendererNodesThreaded,
                                nullptr, nullptr);
    // Skinned renderers fill theirs on the main thread: a renderer just become visible skins there.
    RegisterRenderNodeCallbacks(Renderer::kRendererSkinnedMesh, &BuildSkinnedMeshRendererNodes, nullptr, nullptr,
                                nullptr);
    // Intermediate renderers fill their nodes on the main thread only: they may load and upload.
    RegisterRenderNodeCallbacks(IntermediateRenderer::kRendererType, &BuildIntermediateRendererNodes, nullptr,
                                nullptr, nullptr);
    // Terrain patches draw their own vertex and index buffers.
    SetIntermediateNodeFinisher(kIntermediateNodeTerrainPatch, &QuadTreeNodeRenderer::FinishNode);
    SetIntermediateNodeFinisher(kIntermediateNodeTreeBillboard, &BillboardTreeInstanceRenderer::FinishNode);

    // One table: both steps of a level change are set together.
    LevelChangeHooks levelChange;
    levelChange.collectManagedGarbage = &ScriptingGCCollect;
    levelChange.didLoadLevel = &RestartLevelTime;
    levelChange.sceneLoadStarting = &HideOnScreenKeyboard;
    SetLevelChangeHooks(levelChange);

    ScriptingRuntimeHooks scripting;
    scripting.startScriptingRuntime = &InitializeScriptingRuntime;
    scripting.shutdownScriptingRuntime = &CleanupScriptingRuntime;
    SetScriptingRuntimeHooks(scripting);
    SetInternalCallRegistration(&RegisterCoreInternalCalls);
    SetRuntimeInitializeMethodHooks(MakeRuntimeInitializeMethodHooks());
    SetSceneManagerScriptingHooks(MakeSceneManagerScriptingHooks());
    GarbageCollectorScriptingHooks collector = MakeGarbageCollectorScriptingHooks();
    collector.scanScriptComponent = &ScanScriptComponent;
    collector.willUnloadScriptComponent = &WillUnloadScriptComponent;
    SetGarbageCollectorScriptingHooks(collector);
    InstallScriptComponentHooks();
    SetScriptExecutionOrderQuery(&GetScriptComponentExecutionOrder);
    SetTransferCommandTableInitializer(&InitializeTransferCommandTables);
    InstallScriptLayerTransfers();
    // The loading thread reads script components: it joins the scripting domain it was started from.
    PreloadScriptingHooks preload;
    preload.getCurrentScriptingDomain = []() -> void* { return ScriptingGetCurrentDomain(); };
    preload.attachThreadToDomain = [](void* domain) -> void*
    { return ScriptingThreadAttach(static_cast<ScriptingDomainPtr>(domain)); };
    preload.detachThread = [](void* thread)
    { ScriptingThreadDetach(static_cast<ScriptingThreadPtr>(thread)); };
    SetPreloadScriptingHooks(preload);
    SetAudioScriptCalls(Scripting::MakeAudioScriptCalls());
    SetPlayableScriptingHooks(Scripting::MakePlayableScriptingHooks());
    // Animation's managed classes are looked up whenever scripting comes up.
    SetAnimationScriptingHooks(Scripting::MakeAnimationScriptingHooks());
    RegisterAnimationScriptingClasses();
    Scripting::InstallAnimatorScriptMessages();
    // Script fields in JSON: tables 9 and 8 once scripting is ready, and every class's JSON lists.
    SetEngineModuleCallbacks(kModuleJSONSerialization, &InitializeJsonSerializationModule,
                             &CleanupJsonSerializationModule);
    // The immediate-mode GUI runs script behaviours' OnGUI through the bridge.
    SetIMGUIScriptingHooks(MakeIMGUIScriptingHooks());
    SetEngineModuleCallbacks(kModuleIMGUI, &InitializeIMGUIModule, &CleanupIMGUIModule);
    // Plain-text layout with FreeType fonts, which the GUI measures and draws text with.
    SetEngineModuleCallbacks(kModuleTextRendering, &InitializeTextRendering, &CleanupTextRendering);
    SetEngineModuleCallbacks(kModuleTerrain, &InitializeTerrainModule, &CleanupTerrainModule);
    // Once, however often the services are installed.
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    hub.initializedEngineNoGraphics.Unregister(&ManagedAttributeManager::Create);
    hub.initializedEngineNoGraphics.Register(&ManagedAttributeManager::Create);
    hub.cleanupEngineLast.Unregister(&ManagedAttributeManager::Destroy);
    hub.cleanupEngineLast.Register(&ManagedAttributeManager::Destroy);

    SetScriptingHandleHooks(MakeBrenicScriptingHandleHooks());
}
