#include "Classes/Startup/PlayerServices.h"

#include "Classes/EngineClasses/EngineClassList.h"
#include "Platform/Sandbox/Sandbox.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/PlayerLoop/Startup/ArchiveFileReading.h"
#include "Runtime/PlayerLoop/Startup/GlobalManagerLoading.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Registration/EngineRegistration.h"

// Every hook table of the engine, and who fills it. Tables marked "here" are filled below; the others
// are filled by the object whose life they follow, or wait for the subsystem named.
//
//   FileCacherReadBackend (transfer -> file system)      here: reads go through the file system, so
//                                                        files inside the mounted archive load too
//   GlobalManagerLoadingHooks (scene graph -> loading)   here: the global managers load through the
//                                                        persistent manager
//   RegisterEngineModulesFunction (core -> scene graph)  here: the engine's module list
//   EngineClassList (player start-up -> top layer)       here: the engine's class list
//   ScriptingHandleHooks (scene graph -> managed         here: engine objects' managed handles are
//   runtime)                                             the Brenic runtime's collector handles
//   ObjectPersistence (scene graph -> persistent         CreatePersistentManager / DestroyPersistentManager,
//   manager), with its PersistentReferenceMapping        for the manager's life (player start-up, shutdown);
//   (transfer -> persistent manager)                     it also dereferences for dependency collection
//   ArchiveFileSystemHooks                               RegisterArchiveFileSystem at early start-up
//   ActiveColorSpaceQuery (core -> player settings)      PlayerSettings::InitializeClass
//   GameTimeSource (delayed calls -> time manager)       the TimeManager as it is made
//   SceneRootAccess (transforms -> scene manager)        the RuntimeSceneManager while it exists
//   ObjectLinkMessageSender (inside the scene graph)     the message handler as it is set up
//   TransformAccess                                      Transform's class set-up
//   PlatformEntryHooks                                   the platform layer: plimo-player's quit handlers;
//                                                        motion sensors, touches, displays and the
//                                                        pause-message queue wait for the platform layer
//   EngineCallbackHub lists, ModuleRegistry lists,       each subsystem registers its own entries while it
//   PlayerLoopCallbacks slots, engine module slots       initialises
//   GfxDeviceFactory, PreloadClock, PlatformTickSource,  none: the defaults serve the player; tests put
//   PlatformTimebaseSource, ConsoleLogHandler,           their own in
//   PlatformScreens, ApplicationInfoSource
//   The scripting hooks (SerializedFileScriptingHooks,   the scripting bridge, when it arrives
//   SceneManagerScriptingHooks, GarbageCollector-
//   ScriptingHooks, PersistentManagerScriptHooks,
//   RuntimeInitializeMethodHooks,
//   PlayerSettingsHooks, LoadOperationHooks,
//   LevelChangeHooks, PreloadFrameHooks,
//   ScriptComponentAccess, CloneScriptHook,
//   ScriptExecutionOrderQuery, PersistentTypeLookup,
//   ResourceScriptClass, InternalCallRegistration,
//   CustomBindingRegistrar, ScriptingStackTraceHandler,
//   ScriptObjectClassFunction)
//   kSlotGfxDeviceFrameStep (player loop -> device)     here: the device's frame step
//   GfxDeviceNeighbourHooks (device -> render textures,  the render textures, upload manager and cameras,
//   upload manager, cameras)                             when they arrive
//   PluginDeviceHooks, AssetBundleInUseCollector,        their subsystems (graphics plug-ins, asset
//   BatchDeleteCommitObserver, the module interfaces     bundles, ...), when they arrive
//   (IAudio, IPhysics, IAnimation, ...)
void InstallPlayerServices(const char* bundlePath)
{
    // The application bundle: the engine's bundle folder, one of the folders from which files named by
    // other serialized files may be opened.
    SetBundlePath(bundlePath);

    InstallFileSystemCacherBackend();

    SetGlobalManagerLoadingHooks(MakePlayerGlobalManagerLoadingHooks());

    InstallEngineModuleRegistration();
    SetEngineClassList(&RegisterEngineClasses);

    // The device library sits below the player loop, so the device's step is installed from here.
    PlayerLoopCallbacks[kSlotGfxDeviceFrameStep] = &GfxDeviceFrameStep;

    SetScriptingHandleHooks(MakeBrenicScriptingHandleHooks());
}
