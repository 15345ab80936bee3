#include "Classes/Startup/PlayerServices.h"

#include "Platform/Sandbox/Sandbox.h"
#include "Runtime/PlayerLoop/Startup/ArchiveFileReading.h"
#include "Runtime/PlayerLoop/Startup/GlobalManagerLoading.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/ObjectReferenceRemap.h"
#include "Runtime/SceneGraph/Registration/EngineRegistration.h"
#include "Runtime/Transfer/Transfer/PersistentReferenceHooks.h"

// Every hook table of the engine, and who fills it. Tables marked "here" are filled below; the others
// are filled where the owner of their life is, or wait for the subsystem named.
//
//   FileCacherReadBackend (transfer -> file system)      here: reads go through the file system, so
//                                                        files inside the mounted archive load too
//   PersistentReferenceHooks.remapObjectReferences       here: dependency collection dereferences objects
//   PersistentReferenceHooks conversions,                CreatePersistentManager / DestroyPersistentManager,
//   ObjectPersistenceHooks                               for the manager's life (player start-up, shutdown)
//   GlobalManagerLoadingHooks (scene graph -> loading)   here: the global managers load through the
//                                                        persistent manager
//   RegisterEngineModulesFunction (core -> scene graph)  here: the engine's module list
//   ArchiveFileSystemHooks                               RegisterArchiveFileSystem at early start-up
//   PlatformEntryHooks                                   the platform layer: plimo-player's quit handlers;
//                                                        motion sensors, touches, displays and the
//                                                        pause-message queue wait for the platform layer
//   EngineCallbackHub lists, ModuleRegistry lists,       each subsystem registers its own entries while it
//   PlayerLoopCallbacks slots                            initialises
//   GfxDeviceFactory                                     none: the null or OpenGL ES device by default
//   The scripting hooks (SerializedFileScriptingHooks,   the scripting bridge, when it arrives
//   SceneManagerScriptingHooks, GarbageCollector-
//   ScriptingHooks, PersistentManagerScriptHooks,
//   RuntimeInitializeMethodHooks, ScriptingHandleHooks,
//   PlayerSettingsHooks, LoadOperationHooks,
//   LevelChangeHooks)
//   The module interfaces (IAudio, IPhysics, ...)        their subsystems, when they arrive
void InstallPlayerServices(const char* bundlePath)
{
    // The application bundle: the engine's bundle folder, one of the folders from which files named by
    // other serialized files may be opened.
    SetBundlePath(bundlePath);

    InstallFileSystemCacherBackend();

    PersistentReferenceHooks references = GetPersistentReferenceHooks();
    references.remapObjectReferences = &RemapObjectReferences;
    SetPersistentReferenceHooks(references);

    SetGlobalManagerLoadingHooks(MakePlayerGlobalManagerLoadingHooks());

    InstallEngineModuleRegistration();
}
