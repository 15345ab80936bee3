#pragma once

#include "Runtime/Core/Callbacks/CallbackList.h"
#include "Runtime/Core/Logging/LogMessage.h"

#include <cstdint>

// The engine-wide event lists. The owner of an event invokes its list; any subsystem registers into
// it. The record is static and cleared before any static initialiser runs; registration and
// invocation happen on the main thread except for the loading thread's lists and logMessage.

struct LogEntry;
class Camera;
class Transform;
class Light;
struct PlimoScene;
class LoadSceneOperation;
struct ScriptingClassCacheRecord;
struct GarbageCollectorObjectMapping;
struct CameraStageData;
struct CameraRenderData;
struct CameraRenderState;
struct LightProbeContext;
struct LightProbeOutput;
class BaseRenderer;
struct Matrix4x4f;
struct VisibleIndexList;
struct CullingRendererSource;

enum
{
    kCameraStageCount = 11,
    // Renderer types with lists of their own (those the renderer update manager serves).
    kRendererTypeCallbackCount = 11
};

struct EngineCallbackHub
{
    static EngineCallbackHub& Get();

    CallbackList<> afterLoadReplacingScenes;                                                          // 0
    CallbackList<> didReloadAllScripts;                                                               // 1
    CallbackList<PlimoScene*> sceneUnloading;                                                         // 2
    CallbackList<> didUnloadUnusedAssets;                                                             // 3
    CallbackList<> loadingThreadPass;                                                                 // 4
    CallbackList<PlimoScene*, LoadSceneOperation*, int> beforeSceneIntegration;                       // 5
    CallbackList<PlimoScene*, LoadSceneOperation*, int> afterSceneIntegration;                        // 6
    CallbackList<Transform*> rootAttachedToScene;                                                     // 7
    CallbackList<GarbageCollectorObjectMapping*> collectingUnusedAssets;                              // 8
    CallbackList<ScriptingClassCacheRecord*> scriptCacheRecordCreated;                                // 9
    CallbackList<> sceneLoadOperationFinished;                                                        // 10
    CallbackList<> unused11;                                                                          // 11
    CallbackList<> initializedEngineNoGraphics;                                                       // 12
    CallbackList<> beforeGfxDeviceCreation;                                                           // 13
    CallbackList<> initializedEngineGraphicsParts;                                                    // 14
    CallbackList<> initializedEngineWithGraphics;                                                     // 15
    CallbackList<> graphicsCapsComputed;                                                              // 16
    CallbackList<> reflectionProbes17;                                                                // 17
    CallbackList<> cleanupEngineFirst;                                                                // 18
    CallbackList<> cleanupEngineAfterSceneObjects;                                                    // 19
    CallbackList<> cleanupEngineLast;                                                                 // 20
    CallbackList<> immediateModeGui21;                                                                // 21
    CallbackList<> unused22;                                                                          // 22
    CallbackList<> unused23;                                                                          // 23
    CallbackList<> didLoadScriptAssemblies;                                                           // 24
    CallbackList<> animator25;                                                                        // 25
    CallbackList<> immediateModeGui26;                                                                // 26
    CallbackList<> beforeAudioConfigurationChange;                                                    // 27
    // The player session's state, id and foreground milliseconds, as the session service decides them.
    CallbackList<int, uint64_t, uint64_t> analyticsStateChanged;                                      // 28
    CallbackList<bool> applicationPaused;                                                             // 29
    CallbackList<> unused30;                                                                          // 30
    CallbackList<> lowMemory;                                                                         // 31
    CallbackList<> playerQuit;                                                                        // 32
    CallbackList<> unused33;                                                                          // 33
    CallbackList<> playables34;                                                                       // 34
    CallbackList<> unused35;                                                                          // 35
    CallbackList<> playables36;                                                                       // 36
    CallbackList<> list37;                                                                            // 37
    CallbackList<> beforeFirstSceneLoad;                                                              // 38
    CallbackList<Camera*> beforeCameraRender;                                                         // 39
    CallbackList<Camera*> beforeCameraCull;                                                           // 40
    CallbackList<CameraRenderData*, CameraRenderState*> cameraRendering;                              // 41
    CallbackList<CameraStageData*, int, Camera*, CameraRenderState*> cameraStages[kCameraStageCount]; // 42-52
    CallbackList<const LogEntry&, LogType, bool> logMessage;                                          // 53
    CallbackList<PlimoScene*, PlimoScene*> activeSceneChanged;                                        // 54
    CallbackList<PlimoScene*, PlimoScene*> scenesMerged;                                              // 55
    CallbackList<Light*, LightProbeContext*, LightProbeOutput*, int, int> lightProbeUpdate;           // 56
    CallbackList<> lightsChanged;                                                                     // 57
    CallbackList<bool> loadingStateChanged;                                                           // 58
    CallbackList<int> graphicsDeviceEvent;                                                            // 59
    // Whoever invalidates managed classes and methods (a reload of the script domain) runs it first.
    CallbackList<> forgetCachedManagedLookups; // 60
    // A camera's culling is done: the visible index lists of its five renderer sources, and the sources.
    CallbackList<const VisibleIndexList*, const CullingRendererSource*> postCulling; // 61
    // Renderers of one type about to be drawn by a camera (null without one), with the camera's
    // world-to-camera matrix: types that build geometry per view register here.
    CallbackList<BaseRenderer* const*, int, Camera*, const Matrix4x4f&>
        prepareRenderersForCamera[kRendererTypeCallbackCount]; // 62-72
    // The scene's light probes changed: a light-probe asset was read, written, remapped or described, or
    // realtime coefficients were attached to it or detached.
    CallbackList<> lightProbesChanged; // 73
};
