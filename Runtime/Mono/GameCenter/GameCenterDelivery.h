#pragma once

#include "Platform/GameCenter/GameCenterCallQueue.h"
#include "Platform/GameCenter/GameCenterService.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"

#include <cstdint>

namespace uikit
{
class ViewController;
}

extern const char kGameCenterNamespace[];

// The service, recording the scripting domain of the thread that first asks for it: kit threads attach
// to that domain for every managed call they make.
GameCenterService& GetGameCenterService();
ScriptingDomainPtr GetGameCenterDomain();

// Attaches a kit thread to the recorded domain for its scope; nothing on a thread already attached.
class GameCenterThreadScope
{
public:
    GameCenterThreadScope();
    ~GameCenterThreadScope();
    GameCenterThreadScope(const GameCenterThreadScope&) = delete;
    GameCenterThreadScope& operator=(const GameCenterThreadScope&) = delete;

private:
    ScriptingThreadPtr m_Attached;
};

// A synchronous call of the static method of GameCenterPlatform, on the calling thread.
void CallGameCenterPlatform(const PendingGameCenterCall& pending);
// Delivers the oldest queued call, one per frame; its callback handle goes after the call.
void GameCenterUpdate();
// As the platform describes a date in its log lines: "2001-01-01 00:00:00 +0000".
core::string GameCenterDateDescription(int64_t secondsSince1970);
uint32_t HoldGameCenterCallback(ScriptingObjectPtr callback);
void ReleaseGameCenterCallback(uint32_t callback);

// The managed classes and methods the native side calls, looked up once so that a missing one is
// logged when the cache is built; calls still resolve by name.
enum
{
    kGameCenterMethodCount = 21
};
struct GameCenterScriptingClasses
{
    ScriptingClassPtr gameCenterPlatform;
    ScriptingMethodPtr methods[kGameCenterMethodCount];
    ScriptingClassPtr achievementData;
    ScriptingClassPtr achievementDescriptionData;
    ScriptingClassPtr scoreData;
    ScriptingClassPtr userProfileData;
};
extern const char* const kGameCenterMethodNames[kGameCenterMethodCount];
const GameCenterScriptingClasses& GetGameCenterScriptingClasses();

// Where the sign-in and game centre views are presented from, and how the player's focus follows them;
// the program sets both (the defaults: no root controller, the application focus).
void SetGameCenterRootViewController(uikit::ViewController* (*root)());
void SetGameCenterFocusHandler(void (*applyFocus)(bool focused));
void PresentGameCenterView(uikit::ViewController* controller);
void DismissGameCenterView(uikit::ViewController* controller);
void ApplyGameCenterFocus(bool focused);
