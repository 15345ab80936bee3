/*
 * Implements a game kit for tests in which no request finishes by itself. Asynchronous calls go
 * through RecordingKit::Open, which logs a line and lists a block; Complete later runs that block
 * on a worker thread and waits for it. The kit's settings choose the answers, the failures and the
 * older-system shape. One mutex guards the lists and the sign-in state, and it is released before
 * handlers run, since they may call back into the kit.
 */
#include "Platform/GameKit/Testing/RecordingGameKit.h"

#include "Platform/UIKit/Views.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>

namespace gamekit
{
namespace
{
// The pointer leads into the setup's own string, so it lasts only until that string changes or
// goes away.
const char* OrNil(const std::string& text)
{
    return text.empty() ? nullptr : text.c_str();
}

// The completion gets pointers to locals of the block, so it must copy what it needs from the
// image or error before it returns.
void OpenPhoto(RecordingKit& kit, const RecordingKit::PlayerSetup& setup, ImageCompletion completion)
{
    // Copied now, so changing photoFails later does not affect a request already open.
    const bool fails = setup.photoFails;
    kit.Open("loadPhoto " + setup.playerID, [completion, fails] {
        if (fails)
        {
            Error error{core::string("no photo", kMemString)};
            completion(nullptr, &error);
            return;
        }
        Image image;
        image.width = 4;
        image.height = 2;
        completion(&image, nullptr);
    });
}

// Names are compared whole, colons included; selector must not be null.
bool IsNewerSelector(const char* selector, std::initializer_list<const char*> newer)
{
    for (const char* name : newer)
        if (std::strcmp(selector, name) == 0)
            return true;
    return false;
}

class ScoreObject : public Score
{
public:
    explicit ScoreObject(RecordingKit& kit) : m_Kit(kit) {}
    void reportScoreWithCompletionHandler(ErrorCompletion completion) override
    {
        // Recorded when the report is asked for, so ReportedScores also holds scores whose report
        // fails or is still open.
        m_Kit.RecordScore(value);
        // A score in flight is the kit's too, as the caller may let go of it at once.
        Retain();
        m_Kit.Open("reportScore " + std::to_string(value) + " category=" + category.c_str(), [this, completion] {
            Error error{core::string("report failed", kMemString)};
            completion(m_Kit.scoreReportFails ? &error : nullptr);
            // Drops the reference taken above. It comes last because it may delete this object,
            // through which the block reaches m_Kit.
            Release();
        });
    }

private:
    RecordingKit& m_Kit;
};

class AchievementObject : public Achievement
{
public:
    explicit AchievementObject(RecordingKit& kit) : m_Kit(kit) {}
    void reportAchievementWithCompletionHandler(ErrorCompletion completion) override
    {
        // A longer line is cut to 159 characters. Identifier first at 50 percent with a banner
        // gives: reportAchievement first 50 banner=1.
        char what[160];
        std::snprintf(what, sizeof what, "reportAchievement %s %g banner=%d", identifier.c_str(), percentComplete,
                      showsCompletionBanner ? 1 : 0);
        // Captures only the completion, so the achievement may be released before the request
        // completes.
        m_Kit.Open(what, [completion] { completion(nullptr); });
    }

private:
    RecordingKit& m_Kit;
};

// Owns a copy of its setup, so later changes to the kit's friends or others do not reach a player
// already handed out.
class PlayerObject : public Player
{
public:
    PlayerObject(RecordingKit& kit, RecordingKit::PlayerSetup setup) : m_Kit(kit), m_Setup(std::move(setup)) {}
    const char* alias() const override { return OrNil(m_Setup.alias); }
    const char* playerID() const override { return OrNil(m_Setup.playerID); }
    bool isFriend() const override { return m_Setup.isFriend; }
    void loadPhotoForSize(int32_t, ImageCompletion completion) override
    {
        OpenPhoto(m_Kit, m_Setup, std::move(completion));
    }

private:
    RecordingKit& m_Kit;
    RecordingKit::PlayerSetup m_Setup;
};
} // namespace

// Unlike PlayerObject it copies nothing: answers come from the kit at the time of the call, so a
// test can change the local player after it was fetched.
class RecordingKit::LocalPlayerObject : public LocalPlayer
{
public:
    explicit LocalPlayerObject(RecordingKit& kit) : m_Kit(kit) {}
    bool RespondsTo(const char* selector) const override
    {
        if (!m_Kit.olderSystem)
            return true;
        return std::strcmp(selector, "setAuthenticateHandler:") != 0 &&
               std::strcmp(selector, "loadFriendPlayersWithCompletionHandler:") != 0;
    }
    const char* alias() const override { return OrNil(m_Kit.local.alias); }
    const char* playerID() const override { return OrNil(m_Kit.local.playerID); }
    bool isFriend() const override { return false; }
    void loadPhotoForSize(int32_t, ImageCompletion completion) override
    {
        OpenPhoto(m_Kit, m_Kit.local, std::move(completion));
    }
    bool isAuthenticated() const override { return m_Kit.IsAuthenticated(); }
    bool isUnderage() const override { return m_Kit.underage; }
    void setAuthenticateHandler(AuthenticateHandler handler) override
    {
        {
            // This lock has to end before Open, which takes the same mutex; a std::mutex cannot be
            // locked twice by one thread.
            std::lock_guard<std::mutex> lock(m_Kit.m_Mutex);
            m_Kit.m_Handler = std::move(handler);
        }
        m_Kit.Open("authenticate", [this] { m_Kit.RunAuthenticateHandler(); });
    }
    void authenticateWithCompletionHandler(ErrorCompletion completion) override
    {
        m_Kit.Open("authenticateWithCompletion", [this, completion] {
            // Set before the completion runs, so isAuthenticated already tells the result when the
            // completion asks.
            m_Kit.SetAuthenticated(!m_Kit.signInFails);
            Error error{core::string("sign-in failed", kMemString)};
            completion(m_Kit.signInFails ? &error : nullptr);
        });
    }
    void loadFriendPlayersWithCompletionHandler(PlayersCompletion completion) override
    {
        m_Kit.Open("loadFriendPlayers", [this, completion] {
            // Adopt takes over the one reference a new player starts with; the Strong constructor
            // would add a second that nothing gives back. The vector drops its references after
            // the completion returns, so a completion keeps a player by copying its Strong.
            std::vector<Strong<Player>> players;
            for (const PlayerSetup& setup : m_Kit.friends)
                players.push_back(Strong<Player>::Adopt(m_Kit.MakePlayer(setup)));
            completion(players.data(), static_cast<int32_t>(players.size()), nullptr);
        });
    }
    void loadFriendsWithCompletionHandler(IdentifiersCompletion completion) override
    {
        m_Kit.Open("loadFriends", [this, completion] {
            std::vector<core::string> identifiers;
            for (const PlayerSetup& setup : m_Kit.friends)
                identifiers.push_back(core::string(setup.playerID.c_str(), kMemString));
            completion(identifiers.data(), static_cast<int32_t>(identifiers.size()), nullptr);
        });
    }

private:
    RecordingKit& m_Kit;
};

class RecordingKit::LocalPlayerClassObject : public LocalPlayerClass
{
public:
    explicit LocalPlayerClassObject(LocalPlayerObject* player) : m_Player(player) {}
    LocalPlayer* localPlayer() override { return m_Player; }

private:
    LocalPlayerObject* m_Player;
};

class RecordingKit::PlayerClassObject : public PlayerClass
{
public:
    explicit PlayerClassObject(RecordingKit& kit) : m_Kit(kit) {}
    bool RespondsTo(const char* selector) const override
    {
        return !m_Kit.olderSystem || !IsNewerSelector(selector, {"loadPlayersForIdentifiers:withCompletionHandler:"});
    }
    void loadPlayersForIdentifiers(const core::string* identifiers, int32_t count,
                                   PlayersCompletion completion) override
    {
        // The caller's array is copied, since the block runs later than this call.
        std::vector<std::string> wanted;
        for (int32_t i = 0; i < count; ++i)
            wanted.emplace_back(identifiers[i].c_str());
        m_Kit.Open("loadPlayers", [this, wanted, completion] {
            if (m_Kit.playerLoadFails)
            {
                Error error{core::string("offline", kMemString)};
                completion(nullptr, 0, &error);
                return;
            }
            std::vector<Strong<Player>> players;
            // Answers follow the order of the wanted identifiers. Unknown ones are left out
            // without an error: asking for G:2 and G:9 with only G:2 set up gives one player. An
            // identifier in both lists gives two.
            for (const std::string& id : wanted)
                for (const std::vector<PlayerSetup>* list : {&m_Kit.friends, &m_Kit.others})
                    for (const PlayerSetup& setup : *list)
                        if (setup.playerID == id)
                            players.push_back(Strong<Player>::Adopt(m_Kit.MakePlayer(setup)));
            completion(players.data(), static_cast<int32_t>(players.size()), nullptr);
        });
    }

private:
    RecordingKit& m_Kit;
};

class RecordingKit::ScoreClassObject : public ScoreClass
{
public:
    explicit ScoreClassObject(RecordingKit& kit) : m_Kit(kit) {}
    bool RespondsTo(const char* selector) const override
    {
        return !m_Kit.olderSystem ||
               !IsNewerSelector(selector, {"initWithLeaderboardIdentifier:", "reportScores:withCompletionHandler:"});
    }
    // Fills only leaderboardIdentifier, as initWithCategory fills only category, so the two shapes
    // can be told apart.
    Score* initWithLeaderboardIdentifier(const char* identifier) override
    {
        Score* score = new ScoreObject(m_Kit);
        score->leaderboardIdentifier = identifier != nullptr ? identifier : "";
        return score;
    }
    Score* initWithCategory(const char* category) override
    {
        Score* score = new ScoreObject(m_Kit);
        score->category = category != nullptr ? category : "";
        return score;
    }
    void reportScores(const Strong<Score>* scores, int32_t count, ErrorCompletion completion) override
    {
        // One request covers the batch. Scores 10 and 20 for boards a and b give: reportScores 10
        // a 20 b.
        std::string what = "reportScores";
        for (int32_t i = 0; i < count; ++i)
        {
            m_Kit.RecordScore(scores[i]->value);
            what += " " + std::to_string(scores[i]->value) + " " + scores[i]->leaderboardIdentifier.c_str();
        }
        m_Kit.Open(what, [this, completion] {
            Error error{core::string("report failed", kMemString)};
            completion(m_Kit.scoreReportFails ? &error : nullptr);
        });
    }

private:
    RecordingKit& m_Kit;
};

class RecordingKit::AchievementClassObject : public AchievementClass
{
public:
    explicit AchievementClassObject(RecordingKit& kit) : m_Kit(kit) {}
    bool RespondsTo(const char* selector) const override
    {
        return !m_Kit.olderSystem || !IsNewerSelector(selector, {"reportAchievements:withCompletionHandler:"});
    }
    Achievement* initWithIdentifier(const char* identifier) override
    {
        Achievement* achievement = new AchievementObject(m_Kit);
        achievement->identifier = identifier != nullptr ? identifier : "";
        return achievement;
    }
    void loadAchievementsWithCompletionHandler(AchievementsCompletion completion) override
    {
        m_Kit.Open("loadAchievements", [this, completion] {
            if (m_Kit.achievementLoadFails)
            {
                Error error{core::string("offline", kMemString)};
                completion(nullptr, 0, &error);
                return;
            }
            // Built from the achievements set up when the request completes, not when it was made.
            std::vector<Strong<Achievement>> loaded;
            for (const AchievementSetup& setup : m_Kit.achievements)
            {
                Strong<Achievement> achievement = Strong<Achievement>::Adopt(initWithIdentifier(setup.identifier.c_str()));
                achievement->percentComplete = setup.percent;
                achievement->lastReportedDate = setup.lastReported;
                loaded.push_back(achievement);
            }
            completion(loaded.data(), static_cast<int32_t>(loaded.size()), nullptr);
        });
    }
    void reportAchievements(const Strong<Achievement>* reported, int32_t count, ErrorCompletion completion) override
    {
        std::string what = "reportAchievements";
        for (int32_t i = 0; i < count; ++i)
        {
            char line[160];
            std::snprintf(line, sizeof line, " %s %g banner=%d", reported[i]->identifier.c_str(),
                          reported[i]->percentComplete, reported[i]->showsCompletionBanner ? 1 : 0);
            what += line;
        }
        m_Kit.Open(what, [completion] { completion(nullptr); });
    }
    void resetAchievementsWithCompletionHandler(ErrorCompletion completion) override
    {
        m_Kit.Open("resetAchievements", [completion] { completion(nullptr); });
    }

private:
    RecordingKit& m_Kit;
};

class RecordingKit::DescriptionClassObject : public AchievementDescriptionClass
{
public:
    class Description : public AchievementDescription
    {
    public:
        explicit Description(RecordingKit& kit) : m_Kit(kit) {}
        void loadImageWithCompletionHandler(ImageCompletion completion) override
        {
            // The identifier is read now for the log line; the block does not use the description,
            // which may be gone by then.
            m_Kit.Open(std::string("loadImage ") + identifier.c_str(), [completion] {
                Image image;
                image.width = 8;
                image.height = 8;
                completion(&image, nullptr);
            });
        }

    private:
        RecordingKit& m_Kit;
    };

    explicit DescriptionClassObject(RecordingKit& kit) : m_Kit(kit) {}
    void loadAchievementDescriptionsWithCompletionHandler(DescriptionsCompletion completion) override
    {
        m_Kit.Open("loadAchievementDescriptions", [this, completion] {
            if (m_Kit.descriptionLoadFails)
            {
                Error error{core::string("offline", kMemString)};
                completion(nullptr, 0, &error);
                return;
            }
            std::vector<Strong<AchievementDescription>> loaded;
            // Makes d0 with 10 points, d1 with 20 and so on; a count of 0 gives an empty list
            // without an error.
            for (int i = 0; i < m_Kit.descriptionCount; ++i)
            {
                Description* description = new Description(m_Kit);
                description->identifier = ("d" + std::to_string(i)).c_str();
                description->title = "Title";
                description->maximumPoints = 10 * (i + 1);
                loaded.push_back(Strong<AchievementDescription>::Adopt(description));
            }
            completion(loaded.data(), static_cast<int32_t>(loaded.size()), nullptr);
        });
    }

private:
    RecordingKit& m_Kit;
};

class RecordingKit::LeaderboardClassObject : public LeaderboardClass
{
public:
    // Delivers the kit's leaderboardScores whole: scopes and range appear in the log line but do
    // not filter the result.
    class Board : public Leaderboard
    {
    public:
        explicit Board(RecordingKit& kit) : m_Kit(kit) {}
        bool RespondsTo(const char* selector) const override
        {
            return !m_Kit.olderSystem || !IsNewerSelector(selector, {"identifier"});
        }
        bool isLoading() const override { return m_Loading.load(); }
        void loadScoresWithCompletionHandler(ScoresCompletion completion) override
        {
            // Raised before the request opens; set afterwards it could overwrite the false of a
            // request already completed on another thread.
            m_Loading.store(true);
            char what[192];
            // With the default fields and identifier top the line is: loadScores top time=2
            // players=0 range=1+25 of=0. An older system gives category=top in place of top.
            const std::string name = RespondsTo("identifier") ? identifier.c_str() : std::string("category=") + category.c_str();
            std::snprintf(what, sizeof what, "loadScores %s time=%d players=%d range=%lld+%lld of=%d", name.c_str(),
                          timeScope, playerScope, static_cast<long long>(rangeLocation),
                          static_cast<long long>(rangeLength), playerCount);
            // Keeps the board alive until the block ends, as the block reads its members through
            // this.
            Retain();
            m_Kit.Open(what, [this, completion] {
                std::vector<Strong<Score>> loaded;
                // Read once, so the list, the count and the error below agree even if the flag
                // changes meanwhile.
                const bool fails = m_Kit.leaderboardLoadFails;
                if (!fails)
                    for (size_t i = 0; i < m_Kit.leaderboardScores.size(); ++i)
                    {
                        // Scores 50 and 40 get ranks 1 and 2 and players G:1 and G:2. Ranks follow
                        // the list's order; nothing is sorted.
                        Strong<Score> score = Strong<Score>::Adopt(new ScoreObject(m_Kit));
                        score->value = m_Kit.leaderboardScores[i];
                        score->leaderboardIdentifier = identifier;
                        score->formattedValue = std::to_string(score->value).c_str();
                        score->playerID = i == 0 ? "G:1" : ("G:" + std::to_string(i + 1)).c_str();
                        score->rank = static_cast<int32_t>(i + 1);
                        score->date = 978307200;
                        loaded.push_back(score);
                    }
                // The first score counts as the local player's, whose identifier after Reset is
                // G:1. A failed or empty load keeps the score of an earlier one.
                if (!loaded.empty())
                    m_Local = loaded[0];
                // Cleared after m_Local is set, so a thread that sees the load end finds the
                // score, and before the completion, which may start another load.
                m_Loading.store(false);
                Error error{core::string("offline", kMemString)};
                completion(fails ? nullptr : loaded.data(), static_cast<int32_t>(loaded.size()), fails ? &error : nullptr);
                // Matches the Retain above; the board may be deleted here, so nothing may follow.
                Release();
            });
        }
        const Score* localPlayerScore() const override { return m_Local.get(); }
        uint32_t maxRange() const override { return static_cast<uint32_t>(m_Kit.leaderboardScores.size()); }
        const char* title() const override { return "Top"; }

    private:
        RecordingKit& m_Kit;
        std::atomic<bool> m_Loading{false};
        Strong<Score> m_Local;
    };

    explicit LeaderboardClassObject(RecordingKit& kit) : m_Kit(kit) {}
    Leaderboard* init() override { return new Board(m_Kit); }
    Leaderboard* initWithPlayers(const Strong<Player>*, int32_t count) override
    {
        // Only the number of players is kept, for the of= part of the log line.
        Board* board = new Board(m_Kit);
        board->playerCount = count;
        return board;
    }
    Leaderboard* initWithPlayerIDs(const core::string*, int32_t count) override
    {
        Board* board = new Board(m_Kit);
        board->playerCount = count;
        return board;
    }

private:
    RecordingKit& m_Kit;
};

class RecordingKit::ViewControllerClassObject : public GameCenterViewControllerClass
{
public:
    // Untouched it describes itself as state=-1 id=none scope=-1, so a test can tell what was
    // never set; a null identifier gives an empty id instead.
    class View : public GameCenterViewController
    {
    public:
        uikit::ViewController* controller() override { return &m_Controller; }
        void setGameCenterDelegate(GameCenterViewControllerDelegate* delegate) override { m_Delegate = delegate; }
        void setViewState(int32_t state) override { m_State = state; }
        void setLeaderboardIdentifier(const char* identifier) override { m_Identifier = identifier != nullptr ? identifier : ""; }
        void setLeaderboardTimeScope(int64_t scope) override { m_Scope = scope; }
        std::string Describe() const
        {
            return "state=" + std::to_string(m_State) + " id=" + m_Identifier + " scope=" + std::to_string(m_Scope);
        }
        // Acts as the player closing the view. The delegate is borrowed and must still exist.
        void Finish()
        {
            if (m_Delegate != nullptr)
                m_Delegate->gameCenterViewControllerDidFinish(&m_Controller);
        }

    private:
        uikit::ViewController m_Controller;
        GameCenterViewControllerDelegate* m_Delegate = nullptr;
        int32_t m_State = -1;
        std::string m_Identifier = "none";
        // The kit's own time scope until one is set.
        int64_t m_Scope = -1;
    };

    explicit ViewControllerClassObject(RecordingKit& kit) : m_Kit(kit) {}
    // The view belongs to m_Views and is deleted by Reset or the kit's destructor, so the pointer
    // must not be used after either.
    GameCenterViewController* alloc() override
    {
        View* view = new View();
        std::lock_guard<std::mutex> lock(m_Kit.m_Mutex);
        m_Kit.m_Views.push_back(view);
        return view;
    }

private:
    RecordingKit& m_Kit;
};

// The objects get *this early, which works because their constructors only keep the reference.
// Members are initialised in declaration order, so m_LocalPlayer has to be declared before
// m_LocalPlayerClass, which is built from it.
RecordingKit::RecordingKit()
    : m_LocalPlayer(new LocalPlayerObject(*this)), m_LocalPlayerClass(new LocalPlayerClassObject(m_LocalPlayer)),
      m_PlayerClass(new PlayerClassObject(*this)), m_ScoreClass(new ScoreClassObject(*this)),
      m_AchievementClass(new AchievementClassObject(*this)), m_DescriptionClass(new DescriptionClassObject(*this)),
      m_LeaderboardClass(new LeaderboardClassObject(*this)), m_ViewControllerClass(new ViewControllerClassObject(*this)),
      m_SignInView(new uikit::ViewController())
{
    m_Kit.localPlayer = m_LocalPlayerClass;
    m_Kit.player = m_PlayerClass;
    m_Kit.score = m_ScoreClass;
    m_Kit.achievement = m_AchievementClass;
    m_Kit.achievementDescription = m_DescriptionClass;
    m_Kit.leaderboard = m_LeaderboardClass;
    m_Kit.gameCenterViewController = m_ViewControllerClass;
}

RecordingKit::~RecordingKit()
{
    // Comes first, so that no later lookup returns a class object that is being deleted.
    InstallKit(nullptr);
    // The player is reference counted, so it is released and not deleted: another holder may still
    // have it.
    m_LocalPlayer->Release();
    delete m_LocalPlayerClass;
    delete m_PlayerClass;
    delete m_ScoreClass;
    delete m_AchievementClass;
    delete m_DescriptionClass;
    delete m_LeaderboardClass;
    delete m_ViewControllerClass;
    for (GameCenterViewController* view : m_Views)
        delete view;
    delete m_SignInView;
}

// LoadBundle must succeed after this before ClassFromString finds the classes. m_Kit lives in this
// object, which has to stay alive while installed.
void RecordingKit::Install()
{
    InstallKit(&m_Kit);
}

// Restores the defaults but leaves the kit installed. Open requests are dropped without running,
// so their completions are not called.
void RecordingKit::Reset()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    local = PlayerSetup{"Ada", "G:1", false, false};
    underage = showsSignInView = signInFails = olderSystem = scoreReportFails = false;
    friends.clear();
    others.clear();
    playerLoadFails = descriptionLoadFails = false;
    achievements.clear();
    achievementLoadFails = false;
    descriptionCount = 0;
    leaderboardScores.clear();
    leaderboardLoadFails = false;
    m_Open.clear();
    m_Log.clear();
    m_Scores.clear();
    m_Authenticated = false;
    m_SignInViews = 0;
    for (GameCenterViewController* view : m_Views)
        delete view;
    m_Views.clear();
    m_Handler = nullptr;
}

void RecordingKit::SetAuthenticated(bool authenticated)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Authenticated = authenticated;
}

bool RecordingKit::IsAuthenticated() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Authenticated;
}

// Runs the handler once or twice per sign-in. With showsSignInView set, the first run raises
// m_SignInViews from 0 to 1, passes the view and opens a second request; that run finds 1, settles
// the result and passes no view. Otherwise the first run settles it at once.
void RecordingKit::RunAuthenticateHandler()
{
    AuthenticateHandler handler;
    bool showView = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // A copy, so the handler can be called without the lock and may itself set a new handler.
        handler = m_Handler;
        // Tested and counted under one lock, so two runs cannot both show the view.
        showView = showsSignInView && m_SignInViews == 0;
        if (showView)
            ++m_SignInViews;
    }
    if (!handler)
        return;
    if (showView)
    {
        handler(m_SignInView, nullptr);
        // The player signs in on the view: the handler runs again, without one.
        Open("authenticate", [this] { RunAuthenticateHandler(); });
        return;
    }
    SetAuthenticated(!signInFails);
    Error error{core::string("sign-in failed", kMemString)};
    handler(nullptr, signInFails ? &error : nullptr);
}

std::vector<std::string> RecordingKit::GameCenterViews() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> views;
    // The cast holds because alloc is what fills m_Views, and it makes nothing but Views.
    for (GameCenterViewController* view : m_Views)
        views.push_back(static_cast<ViewControllerClassObject::View*>(view)->Describe());
    return views;
}

void RecordingKit::FinishGameCenterView()
{
    GameCenterViewController* view = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Views.empty())
            view = m_Views.back();
    }
    // Called after the lock is gone, as the delegate may ask the kit for its views. With no view
    // made nothing happens.
    if (view != nullptr)
        static_cast<ViewControllerClassObject::View*>(view)->Finish();
}

// Oldest first; a position here is the index Complete takes, until a request is completed or Reset
// is called.
std::vector<std::string> RecordingKit::Pending() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> open;
    for (const Request& request : m_Open)
        open.push_back(request.what);
    return open;
}

// Runs one open request of the test's choosing, so answers can arrive in any order. Of three,
// Complete(1) runs the second, and the third moves to index 1. An index past the end returns
// false.
bool RecordingKit::Complete(size_t index)
{
    Block<void()> run;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (index >= m_Open.size())
            return false;
        run = std::move(m_Open[index].run);
        // Taken off the list before it runs, so no other call can run it again and requests it
        // opens go to the end.
        m_Open.erase(m_Open.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // The answer arrives on a thread other than the caller's, and the join makes its effects
    // visible before returning. The mutex must be free here: a block waiting for it would keep the
    // join from ending.
    std::thread worker(run);
    worker.join();
    return true;
}

// Also runs requests the blocks themselves open: a sign-in with a view takes two rounds. A
// completion that asks again every time keeps this loop going.
void RecordingKit::CompleteAll()
{
    while (Complete(0))
    {
    }
}

std::vector<std::string> RecordingKit::Log() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Log;
}

std::vector<int64_t> RecordingKit::ReportedScores() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Scores;
}

int RecordingKit::SignInViewsShown() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_SignInViews;
}

uikit::ViewController* RecordingKit::SignInView()
{
    return m_SignInView;
}

// The log entry and the request are added under one lock, so both lists keep the same order. The
// log keeps its entry after the request completes.
void RecordingKit::Open(std::string what, Block<void()> run)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Log.push_back(what);
    m_Open.push_back(Request{std::move(what), std::move(run)});
}

// The new player carries one reference, which callers pass to Adopt.
Player* RecordingKit::MakePlayer(const PlayerSetup& setup)
{
    return new PlayerObject(*this, setup);
}

void RecordingKit::RecordScore(int64_t value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Scores.push_back(value);
}
} // namespace gamekit
