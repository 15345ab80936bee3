/*
 * Drives the managed social service against a recording game kit and checks what managed code
 * hears back. A request made through the service stays pending in the kit; completing it either
 * calls the managed callback directly or queues a result that GameCenterUpdate delivers one per
 * frame. The callbacks append a line of text to one shared list, so a single comparison checks
 * which callbacks ran, with what values and in what order. Kit, service, call queue and the
 * platform's static fields outlive a case, so the kit fixture resets them before and after it. A
 * second, smaller fixture works on the queue alone, without the kit.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/BindingTestScripts.h"
#include "Classes/Tests/Bindings/GameCenterKitEnvironment.h"
#include "Managed/PlimoEngine/Social/GameCenterPlatform.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/GameCenter/GameCenterCallQueue.h"
#include "Platform/GameCenter/GameCenterService.h"
#include "Platform/UIKit/Views.h"
#include "Runtime/Mono/Bindings/GameCenterBindings.h"
#include "Runtime/Mono/GameCenter/GameCenterAchievements.h"
#include "Runtime/Mono/GameCenter/GameCenterAuthentication.h"
#include "Runtime/Mono/GameCenter/GameCenterLeaderboards.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Platform/Brenic/Handles.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The social service over a game kit that the recording kit stands in for: each request stays open
// until the case completes it, on a thread of the kit's own, in the order the case chooses.

namespace PlimoBindings
{
// These binding entry points are declared by hand so that cases can call them directly. Name,
// namespace and parameter types must match the definitions, or the link fails.
ScriptingObjectPtr GameCenterPlatform_Internal_UserImage();
void GameCenterPlatform_Internal_ShowDefaultAchievementBanner(bool value);
void GcLeaderboard_Internal_LoadScores(ScriptingObjectPtr self, ScriptingStringPtr leaderboardID, int32_t rangeStart,
                                       int32_t rangeLength, ScriptingArrayPtr userIDs, int32_t playerScope,
                                       int32_t timeScope, ScriptingObjectPtr callback);
bool GcLeaderboard_Loading(ScriptingObjectPtr self);
void GcLeaderboard_Dispose(ScriptingObjectPtr self);
void GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(ScriptingStringPtr leaderboardID, int32_t timeScope);
}

using brenic::Ref;
namespace Social = PlimoEngine::SocialPlatforms;
namespace GC = PlimoEngine::SocialPlatforms::GameCenter;

namespace GameCenterKitTests
{
std::vector<std::string>& KitHeard()
{
    // Built on the first call and kept for the whole process, so both fixtures have to empty it.
    // Entries stand in the order the callbacks ran.
    static std::vector<std::string> heard;
    return heard;
}

// Targets for the delegates the cases hand to the service. They are static, hold no state and only
// write to KitHeard, each with its own leading word.
class KitCallbacks : public System::Object
{
    PLIMO_CLASS(KitCallbacks, System::Object)
public:
    static void OnBool(bool value) { KitHeard().push_back(std::string("bool ") + (value ? "1" : "0")); }
    // Same signature as OnBool with another word, so two requests in flight can be told apart by
    // their answers.
    static void OnOther(bool value) { KitHeard().push_back(std::string("other ") + (value ? "1" : "0")); }
    static void OnUsers(Ref<System::Object> users)
    {
        // A null array and an empty one give different text, "users null" against "users 0", so a
        // case can tell a missing result from an empty one.
        KitHeard().push_back("users " + (users ? std::to_string(brenic::LengthOf(users.GetObject())) : std::string("null")));
    }
    static void OnDescriptions(Ref<System::Object> descriptions)
    {
        KitHeard().push_back("descriptions " +
                             (descriptions ? std::to_string(brenic::LengthOf(descriptions.GetObject())) : std::string("null")));
    }
    static void OnScores(Ref<System::Object> scores)
    {
        // With no array to walk, or an empty one, the text stays the bare word "scores"; that is
        // what the load error case expects.
        std::string heard = "scores";
        if (Ref<Social::Scores> array = brenic::As<Social::Scores>(scores))
            for (int32_t i = 0; i < array->GetLength(); ++i)
                heard += " " + std::to_string((*array)[i]->get_value());
        KitHeard().push_back(heard);
    }
    static void OnAchievements(Ref<System::Object> achievements)
    {
        // Each entry is written as id=percent/completed with the percentage cut to a whole number:
        // wave at 60 and not completed gives "wave=60/0". An empty array leaves the bare word.
        std::string heard = "achievements";
        if (Ref<Social::Achievements> array = brenic::As<Social::Achievements>(achievements))
            for (int32_t i = 0; i < array->GetLength(); ++i)
                heard += " " + std::string(brenic::Strings::ToUtf8((*array)[i]->get_id()).c_str()) + "=" +
                         std::to_string(static_cast<int>((*array)[i]->get_percentCompleted())) + "/" +
                         ((*array)[i]->get_completed() ? "1" : "0");
        KitHeard().push_back(heard);
    }
    static void OnSignIn(bool value, Ref<System::String> error)
    {
        // A null error is written as "<null>", which keeps it apart from an empty message. Success
        // reads "signin 1 <null>", a failure such as "signin 0 sign-in failed".
        KitHeard().push_back(std::string("signin ") + (value ? "1 " : "0 ") +
                             (error ? brenic::Strings::ToUtf8(error).c_str() : "<null>"));
    }
};
} // namespace GameCenterKitTests

using namespace GameCenterKitTests;

// KitCallback looks the methods up by these strings, so a callback added to the class needs a line
// here as well.
PLIMO_DESCRIBE(KitCallbacks, kBindingTestImage, "BindingTests", "KitCallbacks")
{
    d.Method("OnBool", &KitCallbacks::OnBool);
    d.Method("OnOther", &KitCallbacks::OnOther);
    d.Method("OnSignIn", &KitCallbacks::OnSignIn);
    d.Method("OnUsers", &KitCallbacks::OnUsers);
    d.Method("OnAchievements", &KitCallbacks::OnAchievements);
    d.Method("OnDescriptions", &KitCallbacks::OnDescriptions);
    d.Method("OnScores", &KitCallbacks::OnScores);
}

namespace GameCenterKitTests
{
template <typename D>
Ref<D> KitCallback(const char* method)
{
    // The target is null because the methods are static. The method is found by its text, so the
    // compiler does not check that its signature fits D; the caller has to pair them, as in
    // SignInCallback with "OnSignIn".
    return brenic::NewDelegate<D>(nullptr, brenic::FindMethod(brenic::ClassOf<KitCallbacks>(), method, -1));
}

Ref<Social::ISocialService> NewKitService()
{
    // Each call makes a new platform object, but the friends, users and descriptions lie in static
    // fields of the class. That is why a case can use its own service after SignInNow has signed
    // in through another one.
    return Ref<Social::ISocialService>(brenic::New<GC::GameCenterPlatform>());
}

uikit::ViewController& Root()
{
    // One controller for the whole process: the fixture hands out its address as the root, and the
    // cases read presentedViewController from it to see which view is up.
    static uikit::ViewController root;
    return root;
}

std::vector<bool>& FocusChanges()
{
    // Filled by the focus handler that SetUp installs: false when a view takes the focus, true
    // when the focus comes back.
    static std::vector<bool> changes;
    return changes;
}

// Delivers every queued result, one per frame, and counts the frames.
int DeliverAll()
{
    // The frame count equals the number of results delivered, since each update takes one off the
    // queue. A callback that queues a further result adds a frame, and one that did so on every
    // delivery would keep this loop running for good.
    int frames = 0;
    while (CountQueuedGameCenterCalls() > 0)
    {
        GameCenterUpdate();
        ++frames;
    }
    return frames;
}

// Completes the open request whose text is the given one.
bool CompleteNamed(gamekit::RecordingKit& kit, const std::string& what)
{
    // The list is read once and the search stops at the first match, because completing a request
    // shifts the positions after it and may open new ones. Of several requests with the same text
    // the one earliest in the list is completed. False means no open request had that text, or the
    // kit refused to complete it.
    const std::vector<std::string> open = kit.Pending();
    for (size_t i = 0; i < open.size(); ++i)
        if (open[i] == what)
            return kit.Complete(i);
    return false;
}

Ref<Social::Identifiers> Ids(std::initializer_list<const char*> ids)
{
    // An empty list gives an array of length 0, not null. A null entry is stored as a null string
    // in its place, so the length still equals the number of entries given.
    Ref<Social::Identifiers> array = brenic::NewArrayOf<Ref<System::String>>(static_cast<int32_t>(ids.size()));
    int32_t i = 0;
    for (const char* id : ids)
        (*array)[i++] = id != nullptr ? brenic::Strings::FromUtf8(id) : nullptr;
    return array;
}

// Base of the cases that need a working game centre. SetUp turns support on and supplies the root
// controller and focus handler; the kit itself is shared by all cases.
class GameCenterKit : public testing::Test
{
protected:
    void SetUp() override
    {
        // Clearing comes first, as it resets the same service whose support flag is set on the
        // next line.
        Clear();
        GameCenterService::Get().SetSupported(true);
        SetGameCenterRootViewController([] { return &Root(); });
        SetGameCenterFocusHandler([](bool focused) { FocusChanges().push_back(focused); });
    }
    void TearDown() override
    {
        // The root controller and focus handler are taken out only after clearing, so cases of
        // other fixtures do not run with hooks that write into this one's lists.
        Clear();
        SetGameCenterRootViewController(nullptr);
        SetGameCenterFocusHandler(nullptr);
    }

    static void Clear()
    {
        // The static fields read below are set up by the class initialiser, so it has to have run
        // before s_Leaderboards is looked at.
        brenic::EnsureClassInitialized(brenic::ClassOf<GC::GameCenterPlatform>());
        // The queries' records go with their objects, which a process ending does not finalise.
        if (GC::GameCenterPlatform::s_Leaderboards)
            for (int32_t i = 0; i < GC::GameCenterPlatform::s_Leaderboards->get_Count(); ++i)
                GC::GameCenterPlatform::s_Leaderboards->get_Item(i)->Dispose();
        kit.Reset();
        ForgetGameCenterAchievementCache();
        // The service is given the release function so that it can let go of callbacks it still
        // holds for requests a case left open.
        GameCenterService::Get().Reset(&ReleaseGameCenterCallback);
        // Results queued but not delivered are taken out one by one, since they would otherwise
        // reach the next case. Only a record with hasCallback set owns a handle, so the release is
        // guarded by that flag.
        PendingGameCenterCall left("");
        while (TakeGameCenterCall(left))
            if (left.hasCallback)
                ReleaseGameCenterCallback(left.callback);
        brenic::EnsureClassInitialized(brenic::ClassOf<GC::GameCenterPlatform>());
        // The static constructor is run again by hand to put the platform's static fields back to
        // their starting values. The class is already initialised at this point, so no automatic
        // run follows and undoes a case's own changes.
        GC::GameCenterPlatform::Cctor();
        KitHeard().clear();
        FocusChanges().clear();
        Root().presentedViewController = nullptr;
    }

    // Brings a case to the signed-in state with nothing pending, queued or heard. The requests
    // made here stay in the kit's log, which matters to a case that reads the whole log.
    static void SignInNow()
    {
        Ref<Social::ISocialService> service = NewKitService();
        service->Authenticate(service->GetLocalUser(), KitCallback<Social::SignInCallback>("OnSignIn"));
        // Signing in opens a photo request once the authentication completes. CompleteAll also
        // finishes requests opened on the way, so the answer is queued by the time DeliverAll
        // runs.
        kit.CompleteAll();
        DeliverAll();
        KitHeard().clear();
    }

    static gamekit::RecordingKit& kit;
};
// Bound through the accessor, which creates the kit on its first call, so the reference is valid
// whichever source file is initialised first. The kit is never deleted and so outlives the other
// statics.
gamekit::RecordingKit& GameCenterKit::kit = BindingTestGameKit();

TEST_F(GameCenterKit, TheSignInViewIsShownOnceWithFocusLostThenRegainedAndAFailedPhotoGivesThePlaceholder)
{
    // These two flags split the sign-in into three completions: the handler with a view, the
    // handler without one, and the photo load that fails.
    kit.showsSignInView = true;
    kit.local.photoFails = true;
    Ref<Social::ISocialService> service = NewKitService();
    service->Authenticate(service->GetLocalUser(), KitCallback<Social::SignInCallback>("OnSignIn"));
    EXPECT_TRUE(KitHeard().empty());
    ASSERT_EQ(kit.Pending(), std::vector<std::string>{"authenticate"});

    ASSERT_TRUE(kit.Complete(0)); // the handler's first run hands over the view
    EXPECT_EQ(Root().presentedViewController, kit.SignInView());
    EXPECT_TRUE(IsGameCenterSignInViewShown());
    EXPECT_EQ(FocusChanges(), std::vector<bool>{false});
    EXPECT_EQ(CountQueuedGameCenterCalls(), 0u);

    ASSERT_TRUE(kit.Complete(0)); // signed in on the view: the next run comes without one
    // The focus returns as soon as the second run takes the view down, before the photo is tried
    // and before managed code hears an answer.
    EXPECT_EQ(FocusChanges(), (std::vector<bool>{false, true}));
    EXPECT_FALSE(IsGameCenterSignInViewShown());
    // The answer waits for the photo attempt.
    EXPECT_EQ(CountQueuedGameCenterCalls(), 0u);
    ASSERT_EQ(kit.Pending(), std::vector<std::string>{"loadPhoto G:1"});
    // The photo fails, yet the sign-in still counts as a success: the answer reads "signin 1" and
    // carries no error.
    ASSERT_TRUE(kit.Complete(0));
    EXPECT_EQ(DeliverAll(), 1);
    EXPECT_EQ(KitHeard(), std::vector<std::string>{"signin 1 <null>"});
    // The handler ran twice but only the first run brought a view, so the count is one.
    EXPECT_EQ(kit.SignInViewsShown(), 1);

    Ref<Social::SocialLocalUser> user = service->GetLocalUser();
    EXPECT_TRUE(user->get_authenticated());
    // The binding returns a managed wrapper, and the texture behind it is read through its cached
    // native pointer. As the photo failed, this is the placeholder, 76 by 76.
    Texture2D* image = static_cast<Texture2D*>(Scripting::GetCachedNativePointer(PlimoBindings::GameCenterPlatform_Internal_UserImage()));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetDataWidth(), 76);
    EXPECT_EQ(image->GetDataHeight(), 76);
}

TEST_F(GameCenterKit, SigningInAnswersAtOnceWhenSignedInAndQueuesTheKitsFailure)
{
    kit.SetAuthenticated(true);
    Ref<Social::ISocialService> service = NewKitService();
    service->Authenticate(service->GetLocalUser(), KitCallback<Social::SignInCallback>("OnSignIn"));
    // Heard before anything is completed or delivered: for a player already signed in the callback
    // runs inside Authenticate, and the queue is not involved.
    EXPECT_EQ(KitHeard(), std::vector<std::string>{"signin 1 <null>"});
    EXPECT_TRUE(kit.Log().empty()); // no handler installed

    // A failed sign-in on the older system shape passes the kit's text on.
    kit.SetAuthenticated(false);
    kit.olderSystem = true;
    kit.signInFails = true;
    // Without this the first answer would still be in the list and the last comparison would see
    // two entries.
    KitHeard().clear();
    service->Authenticate(service->GetLocalUser(), KitCallback<Social::SignInCallback>("OnSignIn"));
    ASSERT_EQ(kit.Pending(), std::vector<std::string>{"authenticateWithCompletion"});
    kit.CompleteAll();
    // Unlike the immediate answer above, the kit's failure goes through the queue and needs one
    // frame.
    EXPECT_EQ(DeliverAll(), 1);
    EXPECT_EQ(KitHeard(), std::vector<std::string>{"signin 0 sign-in failed"});
}

TEST_F(GameCenterKit, FriendsWithNoneOnBothSystemShapes)
{
    SignInNow();
    Ref<Social::ISocialService> service = NewKitService();
    // Newer system: the list is cleared to none, no friend is set, the callback hears success.
    service->LoadFriends(service->GetLocalUser(), KitCallback<Social::BoolCallback>("OnBool"));
    kit.CompleteAll();
    ASSERT_TRUE(GC::GameCenterPlatform::s_Friends);
    // The array exists with length 0, which differs from the older path below, where the field
    // stays null.
    EXPECT_EQ(GC::GameCenterPlatform::s_Friends->GetLength(), 0);
    EXPECT_EQ(DeliverAll(), 1);
    EXPECT_EQ(KitHeard(), std::vector<std::string>{"bool 1"});

    // Older system: identifiers only, none, so nothing is cleared or asked of the players.
    GC::GameCenterPlatform::s_Friends = nullptr;
    KitHeard().clear();
    kit.olderSystem = true;
    service->LoadFriends(service->GetLocalUser(), KitCallback<Social::BoolCallback>("OnBool"));
    ASSERT_EQ(kit.Pending(), std::vector<std::string>{"loadFriends"});
    kit.CompleteAll();
    // The field was set to null just before the request, so a null here shows that the older path
    // left it alone; clearing would have put an empty array there.
    EXPECT_FALSE(GC::GameCenterPlatform::s_Friends);
    EXPECT_EQ(DeliverAll(), 1);
    EXPECT_EQ(KitHeard(), std::vector<std::string>{"bool 1"});
}

TEST_F(GameCenterKit, PhotosArrivingOutOfOrderFinishAFriendRequestOnceAfterTheLast)
{
    SignInNow();
    // The third field is the player's own friend flag and the last one makes the photo fail, so of
    // the three only Cy's photo is refused.
    kit.friends = {{"Bo", "G:2", true, false}, {"Cy", "G:3", true, true}, {"Di", "G:4", true, false}};
    Ref<Social::ISocialService> service = NewKitService();
    service->LoadFriends(service->GetLocalUser(), KitCallback<Social::BoolCallback>("OnBool"));
    ASSERT_TRUE(CompleteNamed(kit, "loadFriendPlayers"));
    // The friends are in place as soon as the list has loaded, while all three photos are still
    // open. The photos only hold back the callback.
    ASSERT_TRUE(GC::GameCenterPlatform::s_Friends);
    ASSERT_EQ(GC::GameCenterPlatform::s_Friends->GetLength(), 3);
    EXPECT_EQ(brenic::Strings::ToUtf8((*GC::GameCenterPlatform::s_Friends)[1]->get_userName()), "Cy");

    ASSERT_TRUE(CompleteNamed(kit, "loadPhoto G:4"));
    ASSERT_TRUE(CompleteNamed(kit, "loadPhoto G:2"));
    // Two of three photos have arrived, in the order fourth player then second, and no answer may
    // be queued yet.
    EXPECT_EQ(CountQueuedGameCenterCalls(), 0u);
    ASSERT_TRUE(CompleteNamed(kit, "loadPhoto G:3")); // fails: the placeholder stays in its place
    EXPECT_EQ(DeliverAll(), 1);
    EXPECT_EQ(KitHeard(), std::vector<std::string>{"bool 1"});
}

// Each request counts its own photos: the first to finish is not the one that happened to see the
// shared count reach its total.
TEST_F(GameCenterKit, TwoFriendRequestsInFlightEachFinishAtTheirOwnLastPhoto)
{
    SignInNow();
    kit.friends = {{"Bo", "G:2", true, false}, {"Cy", "G:3", true, false}};
    Ref<Social::ISocialService> service = NewKitService();
    service->LoadFriends(service->GetLocalUser(), KitCallback<Social::BoolCallback>("OnBool"));
    service->LoadFriends(service->GetLocalUser(), KitCallback<Social::BoolCallback>("OnOther"));
    // Position 0 is used twice because completing a request removes it: the second list request
    // moves to the front, while the first one's photos join at the end. That gives the order first
    // request's photos, then second request's.
    ASSERT_TRUE(kit.Complete(0));
    ASSERT_TRUE(kit.Complete(0));
    ASSERT_EQ(kit.Pending(), (std::vector<std::string>{"loadPhoto G:2", "loadPhoto G:3", "loadPhoto G:2",
                                                        "loadPhoto G:3"}));
    // Positions shift with each completion. Of the four open photos, 2 is the second request's
    // G:2; then 0 is the first request's G:2; the two G:3 loads remain, the first request's at 0
    // and the second's at 1.
    ASSERT_TRUE(kit.Complete(2)); // the second request's first photo
    ASSERT_TRUE(kit.Complete(0)); // the first request's first photo
    // Two photos have arrived, one for each request. A count shared by both would have reached 2
    // here and queued an answer too early.
    EXPECT_EQ(CountQueuedGameCenterCalls(), 0u);
    ASSERT_TRUE(kit.Complete(1)); // the second request's last
    EXPECT_EQ(DeliverAll(), 1);
    EXPECT_EQ(KitHeard(), std::vector<std::string>{"other 1"});
    ASSERT_TRUE(kit.Complete(0));
    EXPECT_EQ(DeliverAll(), 1);
    EXPECT_EQ(KitHeard(), (std::vector<std::string>{"other 1", "bool 1"}));
}

// Which loaded players are friends: the newer system asks for the friend list, the older one asks
// each player; an empty list asks nothing and clears nothing.
TEST_F(GameCenterKit, OtherPlayersAreFriendsByTheFriendListOrTheirOwnFlag)
{
    SignInNow();
    // Bo is in the friend list with his own flag off, and Ed below is outside the list with his
    // flag on. The two ways of deciding therefore give opposite answers for both players.
    kit.friends = {{"Bo", "G:2", false, false}};
    kit.others = {{"Ed", "G:5", true, false}};
    Ref<Social::ISocialService> service = NewKitService();
    // An earlier answer's list stays: ClearUsers is not called.
    GC::GameCenterPlatform::s_Users = brenic::NewArrayOf<Ref<Social::SocialUserProfile>>(3);
    service->LoadUsers(Ids({}), KitCallback<Social::ProfilesCallback>("OnUsers"));
    EXPECT_TRUE(kit.Pending().empty());
    EXPECT_EQ(DeliverAll(), 1);
    // The 3 is the length of the array set just above: an empty request still answers, with
    // whatever list was there before.
    EXPECT_EQ(KitHeard(), std::vector<std::string>{"users 3"});

    // The steps are the requests to complete by name, in this order; the two flags are what each
    // player should then be. A step that is not open at its turn fails the case.
    struct Case
    {
        bool olderSystem;
        std::vector<std::string> steps;
        bool boFriend;
        bool edFriend;
    };
    // On the newer system the friend list decides: Bo true, Ed false. On the older one the
    // player's own flag decides: Bo false, Ed true. As the second round expects the reverse of the
    // first, flags left over from the first round cannot satisfy it.
    for (const Case& c : {Case{false, {"loadPlayers", "loadFriendPlayers"}, true, false},
                          Case{true, {"loadPlayers"}, false, true}})
    {
        SCOPED_TRACE(c.olderSystem ? "older" : "newer");
        KitHeard().clear();
        kit.olderSystem = c.olderSystem;
        service->LoadUsers(Ids({"G:2", "G:5"}), KitCallback<Social::ProfilesCallback>("OnUsers"));
        for (const std::string& step : c.steps)
            ASSERT_TRUE(CompleteNamed(kit, step)) << step;
        // Checked before the photos are completed, as the users are stored once the listed steps
        // are done.
        ASSERT_TRUE(GC::GameCenterPlatform::s_Users);
        ASSERT_EQ(GC::GameCenterPlatform::s_Users->GetLength(), 2);
        EXPECT_EQ((*GC::GameCenterPlatform::s_Users)[0]->get_isFriend(), c.boFriend);
        EXPECT_EQ((*GC::GameCenterPlatform::s_Users)[1]->get_isFriend(), c.edFriend);
        kit.CompleteAll(); // the photos
        EXPECT_EQ(DeliverAll(), 1);
        EXPECT_EQ(KitHeard(), std::vector<std::string>{"users 2"});
    }
}

TEST_F(GameCenterKit, AchievementsLoadIntoTheCacheAndALoadErrorLeavesItAsItWas)
{
    SignInNow();
    // The third field is a time in seconds since 1970: 978307200 is logged as 2001-01-01 and 0 as
    // 1970-01-01. The log line shows the completed flag rather than the percentage, so wave at 60
    // reads 0 and boss at 100 reads 1.
    kit.achievements = {{"wave", 60, 978307200}, {"boss", 100, 0}};
    Ref<Social::ISocialService> service = NewKitService();
    testing::internal::CaptureStderr();
    service->LoadAchievements(KitCallback<Social::AchievementsCallback>("OnAchievements"));
    kit.CompleteAll();
    const std::string loadedLog = testing::internal::GetCapturedStderr();
    EXPECT_NE(loadedLog.find("Nr 0: wave - 0 - 2001-01-01 00:00:00 +0000\nNr 1: boss - 1 - 1970-01-01 00:00:00 +0000\n"),
              std::string::npos)
        << loadedLog;
    // Delivered at once, on the kit's thread.
    EXPECT_EQ(KitHeard(), std::vector<std::string>{"achievements wave=60/0 boss=100/1"});
    EXPECT_EQ(CachedGameCenterAchievementProgress("wave"), 60);

    kit.achievementLoadFails = true;
    // The kit's list is emptied along with the failure, so the 60 found below can only come from
    // the cache of the first load.
    kit.achievements.clear();
    testing::internal::CaptureStderr();
    service->LoadAchievements(KitCallback<Social::AchievementsCallback>("OnAchievements"));
    kit.CompleteAll();
    const std::string failedLog = testing::internal::GetCapturedStderr();
    EXPECT_NE(failedLog.find("Failed to load achievements offline\n"), std::string::npos) << failedLog;
    // The callback is still called on an error, with no achievements to list, so the new entry is
    // the bare word.
    EXPECT_EQ(KitHeard(), (std::vector<std::string>{"achievements wave=60/0 boss=100/1", "achievements"}));
    EXPECT_EQ(CachedGameCenterAchievementProgress("wave"), 60);
    // Achievement arrays are handed over directly and leave nothing in the queue, unlike the bool
    // answers, which need DeliverAll.
    EXPECT_EQ(CountQueuedGameCenterCalls(), 0u);
}

TEST_F(GameCenterKit, ProgressIsReportedOnlyAboveTheCachedValueAndAsksForTheBannerWhenSet)
{
    SignInNow();
    kit.achievements = {{"wave", 60, 0}, {"boss", 100, 0}};
    Ref<Social::ISocialService> service = NewKitService();
    // Before any load: the achievements are loaded first and the cache built from them.
    EXPECT_FALSE(HasGameCenterAchievementCache());
    service->ReportProgress(brenic::Strings::FromUtf8("wave"), 50, KitCallback<Social::BoolCallback>("OnBool"));
    // The report of 50 is held back behind a load, because there is no cached value to compare it
    // with yet. When the load completes, 50 is below the cached 60 and the report is dropped.
    ASSERT_EQ(kit.Pending(), std::vector<std::string>{"loadAchievements"});
    kit.CompleteAll();
    EXPECT_TRUE(HasGameCenterAchievementCache());
    for (const char* id : {"boss"})
        service->ReportProgress(brenic::Strings::FromUtf8(id), 100, KitCallback<Social::BoolCallback>("OnBool"));
    EXPECT_TRUE(kit.Pending().empty()); // 50 against 60, and one already done: nothing sent
    // A report that is not sent still answers, with false, and through the queue: one for wave at
    // 50, one for boss at 100, which is equal to its cached value and not above it.
    EXPECT_EQ(DeliverAll(), 2);
    EXPECT_EQ(KitHeard(), (std::vector<std::string>{"bool 0", "bool 0"}));

    KitHeard().clear();
    PlimoBindings::GameCenterPlatform_Internal_ShowDefaultAchievementBanner(true);
    service->ReportProgress(brenic::Strings::FromUtf8("wave"), 70, KitCallback<Social::BoolCallback>("OnBool"));
    service->ReportProgress(brenic::Strings::FromUtf8("new"), 10, KitCallback<Social::BoolCallback>("OnBool"));
    // Both go out without a new load, as the cache now exists. 70 is above wave's 60, and "new"
    // has no cached entry, so 10 is enough.
    EXPECT_EQ(kit.Pending(), (std::vector<std::string>{"reportAchievements wave 70 banner=1",
                                                        "reportAchievements new 10 banner=1"}));
    kit.CompleteAll();
    EXPECT_EQ(DeliverAll(), 2);
    EXPECT_EQ(KitHeard(), (std::vector<std::string>{"bool 1", "bool 1"}));
    EXPECT_EQ(CachedGameCenterAchievementProgress("new"), 10);
}

// Each description request counts its own images, so two in flight finish at their own last image.
TEST_F(GameCenterKit, TwoDescriptionRequestsInFlightEachFinishAtTheirOwnLastImage)
{
    SignInNow();
    kit.descriptionCount = 2;
    Ref<Social::ISocialService> service = NewKitService();
    service->LoadAchievementDescriptions(KitCallback<Social::DescriptionsCallback>("OnDescriptions"));
    service->LoadAchievementDescriptions(KitCallback<Social::DescriptionsCallback>("OnDescriptions"));
    // As with the friend requests, the second request moves to position 0 once the first is
    // completed, and the images line up as two for the first request, then two for the second.
    ASSERT_TRUE(kit.Complete(0));
    ASSERT_TRUE(kit.Complete(0));
    ASSERT_EQ(kit.Pending(), (std::vector<std::string>{"loadImage d0", "loadImage d1", "loadImage d0", "loadImage d1"}));
    // Position 3 is the second request's d1 and 0 the first request's d0. What remains is the
    // first request's d1 at 0 and the second's d0 at 1, so completing 1 finishes the second
    // request.
    ASSERT_TRUE(kit.Complete(3));
    ASSERT_TRUE(kit.Complete(0));
    EXPECT_EQ(CountQueuedGameCenterCalls(), 0u);
    ASSERT_TRUE(kit.Complete(1)); // the second request's last image
    // One result and not two: the first request still waits for its d1, although three of the four
    // images have arrived. Both callbacks write the same text, so this count is what tells the
    // requests apart.
    EXPECT_EQ(CountQueuedGameCenterCalls(), 1u);
    ASSERT_TRUE(kit.Complete(0));
    EXPECT_EQ(DeliverAll(), 2);
    EXPECT_EQ(KitHeard(), (std::vector<std::string>{"descriptions 2", "descriptions 2"}));
    ASSERT_TRUE(GC::GameCenterPlatform::s_AchievementDescriptions);
    EXPECT_EQ((*GC::GameCenterPlatform::s_AchievementDescriptions)[1]->get_points(), 20);
    EXPECT_TRUE((*GC::GameCenterPlatform::s_AchievementDescriptions)[1]->get_image());
}

TEST_F(GameCenterKit, TheTopScoreAsksForTheFirstPlaceOfAllTimeAndALoadErrorGivesNoScores)
{
    SignInNow();
    // The first score is 4294967301, just over the 32-bit range; cut to 32 bits it would read 5,
    // which the log and the callback would both show.
    kit.leaderboardScores = {(int64_t{1} << 32) + 5, 7};
    Ref<Social::ISocialService> service = NewKitService();
    service->LoadScores(brenic::Strings::FromUtf8("board"), KitCallback<Social::ScoresCallback>("OnScores"));
    // The range is a start and a count, so 1+1 asks for one score from the first place, and of=0
    // means no players were named. The kit answers with both of its scores regardless, and both
    // are passed on.
    ASSERT_EQ(kit.Pending(), std::vector<std::string>{"loadScores board time=2 players=0 range=1+1 of=0"});
    testing::internal::CaptureStderr();
    kit.CompleteAll();
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("Nr 0: G:1 - 4294967301 - 2001-01-01 00:00:00 +0000\n"), std::string::npos) << logged;
    EXPECT_EQ(KitHeard(), std::vector<std::string>{"scores 4294967301 7"});

    kit.leaderboardLoadFails = true;
    service->LoadScores(brenic::Strings::FromUtf8("board"), KitCallback<Social::ScoresCallback>("OnScores"));
    // Capturing can start after the request has been made, because the message is written when the
    // load completes.
    testing::internal::CaptureStderr();
    kit.CompleteAll();
    const std::string failed = testing::internal::GetCapturedStderr();
    EXPECT_NE(failed.find("Failed to load scores offline\n"), std::string::npos) << failed;
    EXPECT_EQ(KitHeard(), (std::vector<std::string>{"scores 4294967301 7", "scores"}));
}

TEST_F(GameCenterKit, ALeaderboardQueryFillsItsBoardAndReportsWhetherItIsLoading)
{
    SignInNow();
    kit.leaderboardScores = {30, 20};
    Ref<Social::ISocialService> service = NewKitService();
    // The board is the managed object the query reads its identifier, time scope and range from,
    // and the one its results are written back to.
    Ref<Social::SocialLeaderboard> board = service->NewLeaderboard();
    board->set_id(brenic::Strings::FromUtf8("weekly"));
    board->set_timeScope(1);
    // Start 5 and length 10, which the kit records as range=5+10; it does not mean places 5 to 10.
    board->set_range(Social::SocialRange::New(5, 10));
    EXPECT_FALSE(service->IsLeaderboardLoading(Ref<Social::ILeaderboard>(board)));
    service->LoadScores(Ref<Social::ILeaderboard>(board), KitCallback<Social::BoolCallback>("OnBool"));
    ASSERT_EQ(kit.Pending(), std::vector<std::string>{"loadScores weekly time=1 players=0 range=5+10 of=0"});
    EXPECT_TRUE(service->IsLeaderboardLoading(Ref<Social::ILeaderboard>(board)));
    kit.CompleteAll();
    // Loading ends when the kit completes the request, one step before the callback is delivered.
    // Managed code that polls may see the query finished before its callback has run.
    EXPECT_FALSE(service->IsLeaderboardLoading(Ref<Social::ILeaderboard>(board)));
    EXPECT_EQ(DeliverAll(), 1);
    EXPECT_EQ(KitHeard(), std::vector<std::string>{"bool 1"});
    ASSERT_TRUE(board->get_scores());
    EXPECT_EQ(board->get_scores()->GetLength(), 2);
    EXPECT_EQ(board->get_maxRange(), 2u);
    EXPECT_EQ(brenic::Strings::ToUtf8(board->get_title()), "Top");
    // The kit's first score, 30, also serves as the local player's own.
    ASSERT_TRUE(board->get_localUserScore());
    EXPECT_EQ(board->get_localUserScore()->get_value(), 30);

    // With a user filter the players are loaded first and the leaderboard is made for them.
    kit.friends = {{"Bo", "G:2", true, false}};
    board->SetUserFilter(Ids({"G:2"}));
    service->LoadScores(Ref<Social::ILeaderboard>(board), KitCallback<Social::BoolCallback>("OnBool"));
    ASSERT_EQ(kit.Pending(), std::vector<std::string>{"loadPlayers"});
    ASSERT_TRUE(kit.Complete(0));
    // The score load opens only once the players have loaded, now with of=1 for the single player
    // in the filter. The board's time scope and range are the same as in the first query.
    EXPECT_EQ(kit.Pending(), std::vector<std::string>{"loadScores weekly time=1 players=0 range=5+10 of=1"});
    kit.CompleteAll();
    // Loading the players and then the scores is two kit requests but one query, so it gives one
    // answer.
    EXPECT_EQ(DeliverAll(), 1);
}

// A second query of one object lets go of the first record, which its load still holds: it is freed
// when that load has delivered, not before and not never.
TEST_F(GameCenterKit, ASecondQueryOfOneObjectFreesTheFirstRecordOnceItsLoadHasFinished)
{
    SignInNow();
    Ref<GC::GcLeaderboard> object = GC::GcLeaderboard::New(brenic::New<Social::SocialLeaderboard>());
    ScriptingObjectPtr self = object.GetObject();
    // The records are counted for the whole process, so the checks below compare with this
    // starting count and do not expect zero. Above it, the count goes +2 after two loads, +1 when
    // the first completes and back to +0 after Dispose.
    const int32_t before = CountGameCenterLeaderboardRecords();
    EXPECT_FALSE(PlimoBindings::GcLeaderboard_Loading(self));
    auto load = [&] {
        // No player filter is passed, and the range is one score from the first place. Each call
        // makes a callback of its own, so two answers are due.
        PlimoBindings::GcLeaderboard_Internal_LoadScores(self, ScriptingStringNew("b"), 1, 1, nullptr, 0, 2,
                                                          KitCallback<Social::BoolCallback>("OnBool").GetObject());
    };
    load();
    load();
    EXPECT_EQ(CountGameCenterLeaderboardRecords(), before + 2);
    EXPECT_TRUE(PlimoBindings::GcLeaderboard_Loading(self));
    ASSERT_TRUE(kit.Complete(0));
    // The first record is gone as soon as its load completes, before DeliverAll has run. The
    // second stays, as the object still refers to it.
    EXPECT_EQ(CountGameCenterLeaderboardRecords(), before + 1);
    ASSERT_TRUE(kit.Complete(0));
    EXPECT_EQ(DeliverAll(), 2);
    EXPECT_EQ(KitHeard(), (std::vector<std::string>{"bool 1", "bool 1"}));
    // Called twice on purpose: the second call finds no record to let go of, so the count must end
    // at the starting value and not one below it.
    PlimoBindings::GcLeaderboard_Dispose(self);
    PlimoBindings::GcLeaderboard_Dispose(self);
    EXPECT_EQ(CountGameCenterLeaderboardRecords(), before);
    EXPECT_FALSE(PlimoBindings::GcLeaderboard_Loading(self));
}

TEST_F(GameCenterKit, GameCenterViewsAreShownFromTheRootWithoutFocusUntilTheyFinish)
{
    SignInNow();
    Ref<Social::ISocialService> service = NewKitService();
    service->ShowAchievementsUI();
    // The text shows what the view was given: state 1 for achievements, state 0 for leaderboards
    // further down, with no identifier and the scope left at -1.
    ASSERT_EQ(kit.GameCenterViews(), std::vector<std::string>{"state=1 id=none scope=-1"});
    EXPECT_NE(Root().presentedViewController, nullptr);
    EXPECT_EQ(FocusChanges(), std::vector<bool>{false});
    kit.FinishGameCenterView();
    EXPECT_EQ(Root().presentedViewController, nullptr);
    EXPECT_EQ(FocusChanges(), (std::vector<bool>{false, true}));

    // Without an identifier the kit's time scope stays; with one, both are set.
    service->ShowLeaderboardUI();
    kit.FinishGameCenterView();
    PlimoBindings::GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(ScriptingStringNew("weekly"), 1);
    // The kit keeps the views of the whole case, so the list grows: achievements, all
    // leaderboards, then one leaderboard with its identifier and time scope.
    EXPECT_EQ(kit.GameCenterViews(), (std::vector<std::string>{"state=1 id=none scope=-1", "state=0 id=none scope=-1",
                                                               "state=0 id=weekly scope=1"}));
    kit.FinishGameCenterView();
    // Three views shown and finished in turn give three pairs of lost and regained focus, none of
    // them missing or doubled.
    EXPECT_EQ(FocusChanges(), (std::vector<bool>{false, true, false, true, false, true}));
}

TEST_F(GameCenterKit, AScoreKeepsAll64BitsAndItsCallbackHearsTheKitsAnswer)
{
    SignInNow();
    Ref<Social::ISocialService> service = NewKitService();
    const int64_t big = (int64_t{1} << 32) + 5;
    service->ReportScore(big, brenic::Strings::FromUtf8("board"), KitCallback<Social::BoolCallback>("OnBool"));
    ASSERT_EQ(kit.Pending(), std::vector<std::string>{"reportScores 4294967301 board"});
    kit.CompleteAll();
    // Set only after the first report has been completed, so the first succeeds and the second
    // fails. Both answers wait in the queue and are delivered oldest first.
    kit.scoreReportFails = true;
    service->ReportScore(3, brenic::Strings::FromUtf8("board"), KitCallback<Social::BoolCallback>("OnBool"));
    kit.CompleteAll();
    EXPECT_EQ(DeliverAll(), 2);
    EXPECT_EQ(KitHeard(), (std::vector<std::string>{"bool 1", "bool 0"}));
    // The kit lists a score it was sent even when it then answers with a failure.
    EXPECT_EQ(kit.ReportedScores(), (std::vector<int64_t>{big, 3}));
}
} // namespace GameCenterKitTests

namespace GameCenterKitTests
{
// For cases that put results into the queue by hand. No request is made, so neither the kit nor
// the service is set up here.
class GameCenterDelivery : public testing::Test
{
protected:
    void TearDown() override
    {
        // A case may leave results queued on purpose. They are taken out here and their callbacks
        // released, so that they are not delivered in a later case.
        PendingGameCenterCall left("");
        while (TakeGameCenterCall(left))
            if (left.hasCallback)
                ReleaseGameCenterCallback(left.callback);
        KitHeard().clear();
    }
};

TEST_F(GameCenterDelivery, TheClassCacheFindsEveryMethodAndAMissingOneIsDroppedWithItsHandle)
{
    LogCapture log;
    const GameCenterScriptingClasses& classes = GetGameCenterScriptingClasses();
    EXPECT_NE(classes.gameCenterPlatform, nullptr);
    // The method table and the name table share one index, so a failed lookup is reported by the
    // name it was meant to find.
    for (int i = 0; i < kGameCenterMethodCount; ++i)
        EXPECT_NE(classes.methods[i], nullptr) << kGameCenterMethodNames[i];
    EXPECT_NE(classes.achievementData, nullptr);
    EXPECT_NE(classes.achievementDescriptionData, nullptr);
    EXPECT_NE(classes.scoreData, nullptr);
    EXPECT_NE(classes.userProfileData, nullptr);
    EXPECT_TRUE(log.Entries().empty());

    // A call naming no method is not made; its record goes and its callback is let go.
    Ref<Social::BoolCallback> callback = KitCallback<Social::BoolCallback>("OnBool");
    // Each queued call needs a hold of its own, since a call releases its handle when it is done.
    // The same callback is therefore held twice, and dropping the first call leaves the second
    // one's handle valid.
    const uint32_t handle = HoldGameCenterCallback(callback.GetObject());
    QueueGameCenterCall(PendingGameCenterCall("NoSuchCallbackWrapper", handle).AddInt(1));
    QueueGameCenterCall(PendingGameCenterCall("ScoreCallbackWrapper", HoldGameCenterCallback(callback.GetObject())).AddInt(1));
    GameCenterUpdate();
    // The callback object itself is still kept alive by the local reference, so a null target
    // shows that the handle was freed, not that the object was collected.
    EXPECT_EQ(brenic::GetHandleTarget(handle), nullptr);
    // The dropped call used up its frame, so the second one is still waiting and nothing has been
    // heard.
    EXPECT_EQ(CountQueuedGameCenterCalls(), 1u);
    EXPECT_TRUE(KitHeard().empty());
    GameCenterUpdate();
    EXPECT_EQ(KitHeard(), std::vector<std::string>{"bool 1"});
}

// A result queued while another is delivered waits for a later frame; three wait for three frames.
class RequeueingCallbacks : public System::Object
{
    PLIMO_CLASS(RequeueingCallbacks, System::Object)
public:
    static void OnBool(bool value)
    {
        KitHeard().push_back(std::string("first ") + (value ? "1" : "0"));
        // Queued from inside a delivery and without a callback handle, so whoever takes this
        // record out has nothing to release for it.
        QueueGameCenterCall(PendingGameCenterCall("TriggerResetAchievementCallback").AddInt(1));
    }
};
} // namespace GameCenterKitTests

PLIMO_DESCRIBE(RequeueingCallbacks, kBindingTestImage, "BindingTests", "RequeueingCallbacks")
{
    d.Method("OnBool", &RequeueingCallbacks::OnBool);
}

namespace GameCenterKitTests
{
TEST_F(GameCenterDelivery, OneResultAFrameOldestFirstAndOneQueuedDuringDeliveryComesLater)
{
    Ref<Social::BoolCallback> requeue = brenic::NewDelegate<Social::BoolCallback>(
        nullptr, brenic::FindMethod(brenic::ClassOf<RequeueingCallbacks>(), "OnBool", -1));
    // Three results under different wrapper names, each with its own callback and value, so the
    // text heard shows both the order and that no two were mixed up.
    QueueGameCenterCall(PendingGameCenterCall("ScoreCallbackWrapper", HoldGameCenterCallback(requeue.GetObject())).AddInt(1));
    QueueGameCenterCall(PendingGameCenterCall("ProgressCallbackWrapper",
                                              HoldGameCenterCallback(KitCallback<Social::BoolCallback>("OnBool").GetObject()))
                            .AddInt(0));
    QueueGameCenterCall(PendingGameCenterCall("LeaderboardCallbackWrapper",
                                              HoldGameCenterCallback(KitCallback<Social::BoolCallback>("OnOther").GetObject()))
                            .AddInt(1));
    GameCenterUpdate();
    EXPECT_EQ(KitHeard(), std::vector<std::string>{"first 1"});
    // Three were queued, one has been delivered and its callback added one: 3 - 1 + 1 = 3.
    EXPECT_EQ(CountQueuedGameCenterCalls(), 3u); // the new one waits behind the other two
    GameCenterUpdate();
    GameCenterUpdate();
    EXPECT_EQ(KitHeard(), (std::vector<std::string>{"first 1", "bool 0", "other 1"}));
    // What is left is the result queued during the first delivery. The case does not deliver it;
    // TearDown takes it out.
    EXPECT_EQ(CountQueuedGameCenterCalls(), 1u);
}
} // namespace GameCenterKitTests

namespace GameCenterKitTests
{
// Older systems lack the array reports, scores by leaderboard identifier, leaderboards by identifier
// and players by identifier: each request takes the older selector instead and still answers.
TEST_F(GameCenterKit, OlderSystemsReportThroughTheObjectAndNameLeaderboardsByCategory)
{
    SignInNow();
    // Switched only after the sign-in, which has therefore run in the newer way; the requests from
    // here on take the older one.
    kit.olderSystem = true;
    kit.achievements = {{"wave", 60, 0}};
    kit.leaderboardScores = {9};
    Ref<Social::ISocialService> service = NewKitService();

    service->ReportScore(12, brenic::Strings::FromUtf8("board"), KitCallback<Social::BoolCallback>("OnBool"));
    // One score per request and a category in place of the leaderboard identifier, where the newer
    // system records "reportScores 12 board".
    ASSERT_EQ(kit.Pending(), std::vector<std::string>{"reportScore 12 category=board"});
    kit.CompleteAll();
    kit.scoreReportFails = true;
    service->ReportScore(3, brenic::Strings::FromUtf8("board"), KitCallback<Social::BoolCallback>("OnBool"));
    kit.CompleteAll();
    EXPECT_EQ(kit.ReportedScores(), (std::vector<int64_t>{12, 3}));

    PlimoBindings::GameCenterPlatform_Internal_ShowDefaultAchievementBanner(true);
    service->ReportProgress(brenic::Strings::FromUtf8("wave"), 70, KitCallback<Social::BoolCallback>("OnBool"));
    // No achievements have been loaded in this case, so the progress report first loads them. Only
    // when that completes is 70 compared with 60 and sent.
    ASSERT_TRUE(CompleteNamed(kit, "loadAchievements"));
    ASSERT_EQ(kit.Pending(), std::vector<std::string>{"reportAchievement wave 70 banner=1"});
    kit.CompleteAll();
    // The two score answers were left in the queue, so three results come out here: true, false
    // for the failed score, and true for the achievement.
    EXPECT_EQ(DeliverAll(), 3);
    EXPECT_EQ(KitHeard(), (std::vector<std::string>{"bool 1", "bool 0", "bool 1"}));
    EXPECT_EQ(CachedGameCenterAchievementProgress("wave"), 70);

    KitHeard().clear();
    service->LoadScores(brenic::Strings::FromUtf8("board"), KitCallback<Social::ScoresCallback>("OnScores"));
    ASSERT_EQ(kit.Pending(), std::vector<std::string>{"loadScores category=board time=2 players=0 range=1+1 of=0"});
    kit.CompleteAll();
    EXPECT_EQ(KitHeard(), std::vector<std::string>{"scores 9"});

    // Given players go to the leaderboard by identifier at once, without loading them.
    KitHeard().clear();
    Ref<Social::SocialLeaderboard> board = service->NewLeaderboard();
    board->set_id(brenic::Strings::FromUtf8("weekly"));
    board->SetUserFilter(Ids({"G:2", "G:3"}));
    service->LoadScores(Ref<Social::ILeaderboard>(board), KitCallback<Social::BoolCallback>("OnBool"));
    // A new board that has only an identifier and a filter asks for all time and ten places from
    // the first. Both players are counted in of=2 at the first request.
    EXPECT_EQ(kit.Pending(), std::vector<std::string>{"loadScores category=weekly time=2 players=0 range=1+10 of=2"});
    kit.CompleteAll();
    EXPECT_EQ(DeliverAll(), 1);
    EXPECT_EQ(KitHeard(), std::vector<std::string>{"bool 1"});
    // The log covers the case from its start, so this also rules out a player load that was opened
    // and completed along the way.
    for (const std::string& request : kit.Log())
        EXPECT_EQ(request.find("loadPlayers"), std::string::npos) << request;
}

// A failed description load clears the descriptions and still answers; a failed player load for a
// leaderboard falls back to all players. Both say why.
TEST_F(GameCenterKit, KitErrorsOfDescriptionAndLeaderboardPlayerLoadsAreLoggedAndStillAnswered)
{
    SignInNow();
    Ref<Social::ISocialService> service = NewKitService();
    // A successful load comes first so that there are two descriptions to clear; otherwise the
    // "descriptions 0" below would prove nothing.
    kit.descriptionCount = 2;
    service->LoadAchievementDescriptions(KitCallback<Social::DescriptionsCallback>("OnDescriptions"));
    kit.CompleteAll();
    EXPECT_EQ(DeliverAll(), 1);
    KitHeard().clear();

    kit.descriptionLoadFails = true;
    testing::internal::CaptureStderr();
    service->LoadAchievementDescriptions(KitCallback<Social::DescriptionsCallback>("OnDescriptions"));
    kit.CompleteAll();
    const std::string descriptionsLog = testing::internal::GetCapturedStderr();
    EXPECT_NE(descriptionsLog.find("Failed to load achievement descriptions offline\n"), std::string::npos)
        << descriptionsLog;
    // The failure queues two results, one that clears the descriptions and one that answers. The
    // clearing has to come first, as the callback then hears an empty array instead of the earlier
    // two.
    EXPECT_EQ(DeliverAll(), 2);
    EXPECT_EQ(KitHeard(), std::vector<std::string>{"descriptions 0"});

    KitHeard().clear();
    kit.playerLoadFails = true;
    Ref<Social::SocialLeaderboard> board = service->NewLeaderboard();
    board->set_id(brenic::Strings::FromUtf8("weekly"));
    board->SetUserFilter(Ids({"G:2"}));
    service->LoadScores(Ref<Social::ILeaderboard>(board), KitCallback<Social::BoolCallback>("OnBool"));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(CompleteNamed(kit, "loadPlayers"));
    const std::string playersLog = testing::internal::GetCapturedStderr();
    EXPECT_NE(playersLog.find("Failed to init leaderboard with player ids offline\n"), std::string::npos) << playersLog;
    // The score load still goes out, but with of=0 where the filter had asked for one player.
    EXPECT_EQ(kit.Pending(), std::vector<std::string>{"loadScores weekly time=2 players=0 range=1+10 of=0"});
    kit.CompleteAll();
    EXPECT_EQ(DeliverAll(), 1);
    // The answer is true because it reports the score load, which succeeded; the failed player
    // load shows only in the log.
    EXPECT_EQ(KitHeard(), std::vector<std::string>{"bool 1"});
}
} // namespace GameCenterKitTests
