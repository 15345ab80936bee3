/*
 * Carries calls from the kit's completions into the managed GameCenterPlatform class. A call waits
 * in the queue as a PendingGameCenterCall until GameCenterUpdate takes it, has
 * CallGameCenterPlatform turn it into managed arguments and invoke it, and then frees its callback
 * handle. Threads the runtime doesn't know are attached through GameCenterThreadScope, which needs
 * the domain recorded by GetGameCenterService, so the service must first be asked for on a script
 * thread. The class cache, the presenting root and the focus handler are state shared by the whole
 * program.
 */
#include "Runtime/Mono/GameCenter/GameCenterDelivery.h"

#include "Platform/Brenic/Handles.h"
#include "Platform/Brenic/Threads.h"
#include "Platform/UIKit/Views.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"
#include "Runtime/Mono/ScriptingManager/ScriptingRuntime.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"

#include <atomic>
#include <ctime>

const char kGameCenterNamespace[] = "PlimoEngine.SocialPlatforms.GameCenter";

const char* const kGameCenterMethodNames[kGameCenterMethodCount] = {
    "AchievementCallbackWrapper", "AuthenticateCallbackWrapper", "ClearAchievementDescriptions",
    "ClearFriends", "ClearUsers", "LeaderboardCallbackWrapper", "PopulateLocalUser",
    "ProgressCallbackWrapper", "SafeSetUserImage", "ScoreCallbackWrapper", "ScoreLoaderCallbackWrapper",
    "SetAchievementDescription", "SetAchievementDescriptionImage", "SetFriendImage", "SetFriends",
    "SetUser", "SetUserImage", "TriggerAchievementDescriptionCallback", "TriggerFriendsCallbackWrapper",
    "TriggerResetAchievementCallback", "TriggerUsersCallbackWrapper",
};

namespace
{
// Written once, from null, and read by kit threads when they attach, hence atomic.
std::atomic<ScriptingDomainPtr> s_Domain{nullptr};
GameCenterScriptingClasses* s_Classes = nullptr;
uikit::ViewController* (*s_Root)() = nullptr;
void (*s_ApplyFocus)(bool) = &SetApplicationFocus;

ScriptingArrayPtr NoRecords(ScriptingClassPtr klass)
{
    // The element size is read from the class, so a class that failed its lookup gives a null
    // array instead of one of length 0.
    return klass != nullptr ? ScriptingArrayNew(klass, ScriptingClassGetArrayElementSize(klass), 0) : nullptr;
}

void BuildClasses()
{
    GameCenterScriptingClasses* classes = PLIMO_NEW(GameCenterScriptingClasses, kMemScriptManager)();
    const char* assembly = Scripting::kEngineAssemblyName;
    classes->gameCenterPlatform = Scripting::GetClassOrError(assembly, kGameCenterNamespace, "GameCenterPlatform");
    // Without the platform class the method entries are set to null and no lookup is tried, so the
    // log shows the one missing class and not 21 missing methods.
    for (int i = 0; i < kGameCenterMethodCount; ++i)
        classes->methods[i] = classes->gameCenterPlatform != nullptr
                                  ? Scripting::GetMethodOrError(assembly, kGameCenterNamespace,
                                                                "GameCenterPlatform", kGameCenterMethodNames[i])
                                  : nullptr;
    classes->achievementData = Scripting::GetClassOrError(assembly, kGameCenterNamespace, "GcAchievementData");
    classes->achievementDescriptionData =
        Scripting::GetClassOrError(assembly, kGameCenterNamespace, "GcAchievementDescriptionData");
    classes->scoreData = Scripting::GetClassOrError(assembly, kGameCenterNamespace, "GcScoreData");
    classes->userProfileData = Scripting::GetClassOrError(assembly, kGameCenterNamespace, "GcUserProfileData");
    // Assigned last, so s_Classes doesn't point to a half-filled record while the lookups run.
    s_Classes = classes;
}

void FreeClasses()
{
    if (s_Classes != nullptr)
        PLIMO_DELETE(s_Classes, kMemScriptManager);
    s_Classes = nullptr;
}
} // namespace

GameCenterService& GetGameCenterService()
{
    ScriptingDomainPtr none = nullptr;
    // The exchange succeeds only while the domain is still null: if two threads both see null, the
    // first one's domain stays and the second one's is dropped.
    if (s_Domain.load(std::memory_order_acquire) == nullptr)
        s_Domain.compare_exchange_strong(none, ScriptingGetCurrentDomain(), std::memory_order_acq_rel);
    // Built here, on the scripts' thread, before any kit thread reads it.
    GetGameCenterScriptingClasses();
    return GameCenterService::Get();
}

ScriptingDomainPtr GetGameCenterDomain()
{
    return s_Domain.load(std::memory_order_acquire);
}

GameCenterThreadScope::GameCenterThreadScope() : m_Attached(nullptr)
{
    // m_Attached stays null on a thread the runtime already knows, so the destructor leaves that
    // thread attached. This lets scopes nest: an inner one does nothing and the outermost one
    // detaches.
    if (brenic::GetCurrentThread() == nullptr)
        m_Attached = ScriptingThreadAttach(GetGameCenterDomain());
}

GameCenterThreadScope::~GameCenterThreadScope()
{
    if (m_Attached != nullptr)
        ScriptingThreadDetach(m_Attached);
}

// A runtime restart deletes the record and builds another, so callers should fetch the reference
// again and not keep it.
const GameCenterScriptingClasses& GetGameCenterScriptingClasses()
{
    if (s_Classes == nullptr)
    {
        BuildClasses();
        // Class and method pointers belong to one run of the runtime, so the cache is dropped at
        // cleanup and rebuilt at init. Init frees first, which does nothing if cleanup has already
        // set the pointer to null.
        RegisterScriptingInitAndCleanup(
            [] {
                FreeClasses();
                BuildClasses();
            },
            &FreeClasses);
    }
    return *s_Classes;
}

void CallGameCenterPlatform(const PendingGameCenterCall& pending)
{
    // Must come before the handle is resolved and any managed argument is made, since both need an
    // attached thread.
    GameCenterThreadScope attached;
    ManagedCall call(Scripting::kEngineAssemblyName, kGameCenterNamespace, "GameCenterPlatform", pending.method);
    if (call.GetMethod() == nullptr)
        return;
    // The callback is the first managed argument and the rest follow in queue order: a handle with
    // AddInt(1) arrives as (callback, 1).
    if (pending.hasCallback)
        call.AddObject(brenic::GetHandleTarget(pending.callback));
    for (int32_t i = 0; i < pending.argumentCount; ++i)
    {
        const GameCenterArgument& argument = pending.arguments[i];
        switch (argument.kind)
        {
        case GameCenterArgument::kInt:
            call.AddInt(argument.value);
            break;
        case GameCenterArgument::kText:
            call.AddString(argument.text.c_str());
            break;
        case GameCenterArgument::kNullText:
            call.AddManagedString(nullptr);
            break;
        case GameCenterArgument::kNoAchievements:
            call.AddArray(NoRecords(GetGameCenterScriptingClasses().achievementData));
            break;
        case GameCenterArgument::kNoScores:
            call.AddArray(NoRecords(GetGameCenterScriptingClasses().scoreData));
            break;
        }
    }
    // Receives what the managed method throws, so that it ends here and does not travel into the
    // caller's native frames.
    ScriptingObjectPtr exception = nullptr;
    call.Invoke(&exception);
}

void GameCenterUpdate()
{
    PendingGameCenterCall pending("");
    if (!TakeGameCenterCall(pending))
        return;
    CallGameCenterPlatform(pending);
    // Done even when the method was not found and nothing was invoked, because the queued call
    // owned the handle.
    if (pending.hasCallback)
        ReleaseGameCenterCallback(pending.callback);
}

uint32_t HoldGameCenterCallback(ScriptingObjectPtr callback)
{
    return brenic::NewStrongHandle(callback);
}

void ReleaseGameCenterCallback(uint32_t callback)
{
    brenic::FreeHandle(callback);
}

void SetGameCenterRootViewController(uikit::ViewController* (*root)())
{
    s_Root = root;
}

void SetGameCenterFocusHandler(void (*applyFocus)(bool focused))
{
    // Null brings back the default, so the pointer is never null and ApplyGameCenterFocus can call
    // it unchecked.
    s_ApplyFocus = applyFocus != nullptr ? applyFocus : &SetApplicationFocus;
}

void PresentGameCenterView(uikit::ViewController* controller)
{
    uikit::ViewController* root = s_Root != nullptr ? s_Root() : nullptr;
    if (root != nullptr)
        root->presentedViewController = controller;
}

void DismissGameCenterView(uikit::ViewController* controller)
{
    uikit::ViewController* root = s_Root != nullptr ? s_Root() : nullptr;
    // A controller that has since been replaced by another must not take the newer one down with
    // it.
    if (root != nullptr && root->presentedViewController == controller)
        root->presentedViewController = nullptr;
}

void ApplyGameCenterFocus(bool focused)
{
    s_ApplyFocus(focused);
}

core::string GameCenterDateDescription(int64_t secondsSince1970)
{
    const std::time_t time = static_cast<std::time_t>(secondsSince1970);
    std::tm utc{};
    // UTC is what makes the literal +0000 in the format true. For example, 978307200 gives
    // "2001-01-01 00:00:00 +0000", 25 characters and a terminator, well within the buffer.
    gmtime_r(&time, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return core::string(text, kMemString);
}
