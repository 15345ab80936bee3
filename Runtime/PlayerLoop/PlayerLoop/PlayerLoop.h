#pragma once

#include <cstdint>

// The frame: a table of stage slots called in one fixed order. Subsystems store their callbacks into
// their own slots while they initialise; an empty slot is skipped.
typedef void (*PlayerLoopCallback)();

enum
{
    kPlayerLoopSlotCount = 126,
    kPlayerLoopFixedStepFirst = 37,
};

// Slots of other subsystems' stages, and the extension slots stages call.
enum PlayerLoopSlot : int
{
    kSlotAnalyticsUpdate = 9,
    kSlotCloudWebServicesUpdate = 10,
    // The newer networking layer's; nothing in this program fills it, its clean-up clears it.
    kSlotNetworkingTransportUpdate = 11,
    kSlotWebRequestUpdate = 12,
    // The platform layer's: its event records completed, its application messages, its queued
    // messages to scripts.
    kSlotPlatformEvents = 19,
    kSlotPlatformMessages = 31,
    kSlotQueuedSendMessages = 88,
    kSlotDirectorSampleTime = 33,
    kSlotPhysicsPreSimulation = 34,
    kSlotSpriteAtlasUpdate = 36,
    kSlotDirectorFixedSampleTime = 38,
    kSlotAudioFixedUpdate = 39,
    kSlotDirectorFixedUpdate = 41,
    kSlotLegacyAnimationFixedUpdate = 42,
    kSlotPhysicsFixedUpdate = 44,
    kSlotDirectorFixedUpdatePostPhysics = 46,
    kSlotPhysicsInterpolation = 51,
    kSlotGUIInputEvents = 54,
    kSlotNavMeshUpdate = 56,
    kSlotTreeWindUpdate = 57,
    kSlotDirectorUpdate = 61,
    kSlotNavAgentsUpdate = 63,
    kSlotDirectorStage3 = 64,
    kSlotLegacyAnimationUpdate = 65,
    kSlotDirectorStage4 = 66,
    kSlotDirectorPostUpdate = 67,
    kSlotGfxDeviceFrameStep = 71,
    kSlotParticlesUpdate = 72,
    kSlotAudioUpdate = 77,
    kSlotDirectorLateUpdate = 79,
    kSlotParticlesEndOfFrame = 82,
    kSlotGIUpdate = 86,
    kSlotGPUSkinning = 87,
    kSlotRegisteredObjectLists = 89,
    kSlotAudioGfxUpdate = 90,
    kSlotDirectorRenderUpdate = 91,
    kSlotGameCenterUpdate = 109,
    kSlotExtensionAfterRender = 100,
    kSlotExtensionCamerasFirst = 115,
    kSlotExtensionCamerasSecond = 116,
    kSlotExtensionBeforeRenderLast = 117,
    kSlotExtensionBeforeRenderFirst = 118,
    kSlotExtensionDisplayRender = 119,
    kSlotExtensionDisplayGUI = 120,
    kSlotExtensionBeforeRender121 = 121,
    kSlotExtensionEndOfFrame = 122,
    kSlotExtensionBeforeRender123 = 123,
    kSlotExtensionBeforeRenderManaged = 124,
    kSlotExtensionTextCache = 125,
};

extern PlayerLoopCallback PlayerLoopCallbacks[kPlayerLoopSlotCount];

// The calling order outside and inside the fixed-step loop; what the frame walks.
extern const uint8_t kPlayerLoopPreFixedOrder[];
extern const int kPlayerLoopPreFixedCount;
extern const uint8_t kPlayerLoopFixedOrder[];
extern const int kPlayerLoopFixedCount;
extern const uint8_t kPlayerLoopPostFixedOrder[];
extern const int kPlayerLoopPostFixedCount;

// How many fixed steps a frame runs: asked before each one.
class FixedStepSource
{
public:
    virtual ~FixedStepSource() = default;
    virtual bool StepFixedTime() = 0;
};

// One frame; the time manager decides its fixed steps, or the given source does.
void PlayerLoop();
void PlayerLoop(FixedStepSource& fixedSteps);
bool IsPlayerLoopRunning();
// Stores the player loop's own stages; the last step of engine initialisation.
void InstallPlayerLoopCallbacks();
void ClearPlayerLoopCallbacks();

// The per-frame mouse dispatch to scripts (the scripting bridge's; filled in InstallPlayerServices). The
// frame calls it while the world plays and the build uses mouse events.
typedef void (*MouseEventsDispatch)();
void SetMouseEventsDispatch(MouseEventsDispatch dispatch);

// The legacy network manager's frame step (installed by the start-up function); the frame calls it at
// its stage after script Update while the world plays.
void SetNetworkManagerUpdate(PlayerLoopCallback update);

// One time-sliced step of the texture upload queue with the quality level's slice and staging size.
void RunAsyncUploadStep();

bool IsWorldPlayingThisFrame();
// The legacy master-server step of its stage (filled in InstallPlayerServices); called while the world
// plays.
void SetMasterServerUpdate(PlayerLoopCallback update);
bool IsPlayerRenderingEnabled();
void SetPlayerRenderingEnabled(bool enabled);
int32_t GetTargetFrameRate();
bool IsFrameAwaitingPresent();

void PlayerRenderFrame(bool presentNow);
void PresentFrame();
void RunEndOfFrameCalls(bool runExtension);
void InvokeCameraExtensionSlots();
void SleepTenMilliseconds();
// The display the per-display extension slots (119, 120) are being called for.
int GetPlayerLoopDisplayIndex();
void SetFrameAwaitingPresent(bool awaiting);
bool IsForcedPresent();
