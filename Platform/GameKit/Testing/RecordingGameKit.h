#pragma once

#include "Platform/GameKit/GameKit.h"

#include <mutex>
#include <string>
#include <vector>

// A kit for tests: a local player with friends, other players by identifier, photos and scores. Every
// request is recorded and stays open until the test completes it, each completion on a thread of its
// own, in the order the test chooses.
namespace gamekit
{
class RecordingKit
{
public:
    struct PlayerSetup
    {
        std::string alias;
        std::string playerID;
        bool isFriend = false;
        // No photo with an error, when set.
        bool photoFails = false;
    };

    RecordingKit();
    ~RecordingKit();
    RecordingKit(const RecordingKit&) = delete;
    RecordingKit& operator=(const RecordingKit&) = delete;

    // Installs this kit for the game kit's lookups; the kit then lives as long as the lookups do.
    void Install();
    // Back to a signed-out player with no friends and no open requests (open ones are dropped).
    void Reset();

    // The local player: signed in once a sign-in completes with success.
    PlayerSetup local{"Ada", "G:1", false, false};
    bool underage = false;
    // The sign-in handler is first given a view to show (the player then completes it).
    bool showsSignInView = false;
    bool signInFails = false;
    // The older system shape: no authenticate handler, no friend players, no players by identifier for
    // leaderboards; scores and achievements report themselves, and leaderboards go by category.
    bool olderSystem = false;
    std::vector<PlayerSetup> friends;
    std::vector<PlayerSetup> others;
    bool playerLoadFails = false;
    bool scoreReportFails = false;
    struct AchievementSetup
    {
        std::string identifier;
        double percent = 0;
        int64_t lastReported = 0;
    };
    std::vector<AchievementSetup> achievements;
    bool achievementLoadFails = false;
    // Descriptions "d0", "d1", ... whose images load from requests "loadImage dN".
    int descriptionCount = 0;
    bool descriptionLoadFails = false;
    // The scores every leaderboard load gives (a local score among them when its player is "G:1").
    std::vector<int64_t> leaderboardScores;
    bool leaderboardLoadFails = false;

    void SetAuthenticated(bool authenticated);
    bool IsAuthenticated() const;

    // Open requests, oldest first, as "loadPhoto G:2" or "reportScores 12 board".
    std::vector<std::string> Pending() const;
    // Runs the open request at the index on a new thread and waits for it; false when there is none.
    bool Complete(size_t index);
    // Completes the open requests oldest first until none is left (new ones included).
    void CompleteAll();
    // Every request seen, open or done.
    std::vector<std::string> Log() const;
    std::vector<int64_t> ReportedScores() const;
    // The game centre views made so far, as "state=1 id=board scope=0" (the settings each last had).
    std::vector<std::string> GameCenterViews() const;
    // Finishes the newest game centre view, as its player closing it does.
    void FinishGameCenterView();
    // The sign-in views handed over so far.
    int SignInViewsShown() const;
    uikit::ViewController* SignInView();

    // Used by the kit's objects.
    void Open(std::string what, Block<void()> run);
    Player* MakePlayer(const PlayerSetup& setup);
    void RecordScore(int64_t value);
    void RunAuthenticateHandler();

private:
    struct Request
    {
        std::string what;
        Block<void()> run;
    };
    class LocalPlayerObject;
    class LocalPlayerClassObject;
    class PlayerClassObject;
    class ScoreClassObject;
    class AchievementClassObject;
    class DescriptionClassObject;
    class LeaderboardClassObject;
    class ViewControllerClassObject;

    mutable std::mutex m_Mutex;
    std::vector<Request> m_Open;
    std::vector<std::string> m_Log;
    std::vector<int64_t> m_Scores;
    std::vector<GameCenterViewController*> m_Views;
    bool m_Authenticated = false;
    int m_SignInViews = 0;
    AuthenticateHandler m_Handler;
    LocalPlayerObject* m_LocalPlayer;
    LocalPlayerClassObject* m_LocalPlayerClass;
    PlayerClassObject* m_PlayerClass;
    ScoreClassObject* m_ScoreClass;
    AchievementClassObject* m_AchievementClass;
    DescriptionClassObject* m_DescriptionClass;
    LeaderboardClassObject* m_LeaderboardClass;
    ViewControllerClassObject* m_ViewControllerClass;
    uikit::ViewController* m_SignInView;
    Kit m_Kit;
};
} // namespace gamekit
