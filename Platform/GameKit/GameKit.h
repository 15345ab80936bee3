#pragma once

#include "Platform/GameKit/Block.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <atomic>
#include <cstdint>

namespace uikit
{
class ViewController;
}

// Stands in for the platform's game kit. The program does not link it: the kit's classes are found by
// name in a registry once its framework bundle loads, and the bundle loads only when a program (a test)
// has installed a kit before the first lookup. Without one every class is null and the game centre is
// not supported. Objects are reference counted and answer whether they respond to a selector, so callers
// can follow either system shape of an operation.
namespace gamekit
{
extern const char kFrameworkPath[];

class Object
{
public:
    virtual ~Object() = default;
    // The selectors an object may lack on older systems answer false when it does.
    virtual bool RespondsTo(const char* /*selector*/) const { return true; }
    void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    // Kit objects of every kind come from the memory manager under one label, whoever makes them.
    static void* operator new(size_t size) { return AllocateWithLabel(size, 16, kMemDefault); }
    static void operator delete(void* p) noexcept { FreeWithLabel(p, kMemDefault); }

private:
    std::atomic<int32_t> m_References{1};
};

// Holds one reference; copies add one.
template <class T>
class Strong
{
public:
    Strong() = default;
    // Takes over the caller's reference (a new object's own).
    static Strong Adopt(T* object)
    {
        Strong strong;
        strong.m_Object = object;
        return strong;
    }
    explicit Strong(T* object) : m_Object(object)
    {
        if (m_Object != nullptr)
            m_Object->Retain();
    }
    Strong(const Strong& other) : Strong(other.m_Object) {}
    Strong& operator=(const Strong& other)
    {
        Strong copy(other);
        T* old = m_Object;
        m_Object = copy.m_Object;
        copy.m_Object = old;
        return *this;
    }
    ~Strong()
    {
        if (m_Object != nullptr)
            m_Object->Release();
    }
    T* get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }

private:
    T* m_Object = nullptr;
};

struct Error
{
    core::string localizedDescription;
};

// A photo or description image: its size in points and its PNG bytes.
struct Image
{
    int32_t width = 0;
    int32_t height = 0;
    core::string png;
};

typedef Block<void(const Image* image, const Error* error)> ImageCompletion;
typedef Block<void(const Error* error)> ErrorCompletion;
typedef Block<void(uikit::ViewController* view, const Error* error)> AuthenticateHandler;

class Player : public Object
{
public:
    // Null texts are nil answers.
    virtual const char* alias() const = 0;
    virtual const char* playerID() const = 0;
    virtual bool isFriend() const = 0;
    // Size 0 is the small photo.
    virtual void loadPhotoForSize(int32_t size, ImageCompletion completion) = 0;
};

typedef Block<void(const Strong<Player>* players, int32_t count, const Error* error)> PlayersCompletion;
typedef Block<void(const core::string* identifiers, int32_t count, const Error* error)>
    IdentifiersCompletion;

class LocalPlayer : public Player
{
public:
    virtual bool isAuthenticated() const = 0;
    virtual bool isUnderage() const = 0;
    // Newer systems ("setAuthenticateHandler:"): the handler may run more than once, first with a
    // sign-in view to show.
    virtual void setAuthenticateHandler(AuthenticateHandler handler) = 0;
    // Older systems ("authenticateWithCompletionHandler:").
    virtual void authenticateWithCompletionHandler(ErrorCompletion completion) = 0;
    // "loadFriendPlayersWithCompletionHandler:", newer systems.
    virtual void loadFriendPlayersWithCompletionHandler(PlayersCompletion completion) = 0;
    // "loadFriendsWithCompletionHandler:", older systems: identifiers only.
    virtual void loadFriendsWithCompletionHandler(IdentifiersCompletion completion) = 0;
};

class Score : public Object
{
public:
    int64_t value = 0;
    core::string leaderboardIdentifier;
    // Seconds since 1970-01-01 UTC.
    int64_t date = 0;
    core::string formattedValue;
    core::string playerID;
    int32_t rank = 0;
    // Older systems name the leaderboard a score belongs to by category.
    core::string category;
    // "reportScoreWithCompletionHandler:", older systems: the score reports itself.
    virtual void reportScoreWithCompletionHandler(ErrorCompletion completion) = 0;
};

typedef Block<void(const Strong<Score>* scores, int32_t count, const Error* error)> ScoresCompletion;

// 0 today, 1 this week, 2 all time; player scope 0 global, 1 friends.
class Leaderboard : public Object
{
public:
    // Older systems answer false for "identifier" and take a category instead ("setCategory:").
    core::string identifier;
    core::string category;
    int32_t timeScope = 2;
    int32_t playerScope = 0;
    int64_t rangeLocation = 1;
    int64_t rangeLength = 25;
    // The players a leaderboard of given players was made for.
    int32_t playerCount = 0;
    virtual bool isLoading() const = 0;
    virtual void loadScoresWithCompletionHandler(ScoresCompletion completion) = 0;
    // Known once scores loaded: the local player's score (null for none), the range and the title.
    virtual const Score* localPlayerScore() const = 0;
    virtual uint32_t maxRange() const = 0;
    virtual const char* title() const = 0;
};

class Achievement : public Object
{
public:
    core::string identifier;
    double percentComplete = 0;
    bool isHidden = false;
    bool showsCompletionBanner = false;
    // Seconds since 1970-01-01 UTC.
    int64_t lastReportedDate = 0;
    bool isCompleted() const { return percentComplete >= 100; }
    // "reportAchievementWithCompletionHandler:", older systems: the achievement reports itself.
    virtual void reportAchievementWithCompletionHandler(ErrorCompletion completion) = 0;
};

typedef Block<void(const Strong<Achievement>* achievements, int32_t count, const Error* error)>
    AchievementsCompletion;

class AchievementDescription : public Object
{
public:
    core::string identifier;
    core::string title;
    core::string achievedDescription;
    core::string unachievedDescription;
    bool isHidden = false;
    int32_t maximumPoints = 0;
    virtual void loadImageWithCompletionHandler(ImageCompletion completion) = 0;
};

typedef Block<void(const Strong<AchievementDescription>* descriptions, int32_t count, const Error* error)>
    DescriptionsCompletion;

// Class objects: what the kit offers without an instance.
class LocalPlayerClass
{
public:
    virtual ~LocalPlayerClass() = default;
    virtual LocalPlayer* localPlayer() = 0;
};

class PlayerClass
{
public:
    virtual ~PlayerClass() = default;
    // Older systems lack "loadPlayersForIdentifiers:withCompletionHandler:".
    virtual bool RespondsTo(const char* /*selector*/) const { return true; }
    virtual void loadPlayersForIdentifiers(const core::string* identifiers, int32_t count,
                                           PlayersCompletion completion) = 0;
};

class ScoreClass
{
public:
    virtual ~ScoreClass() = default;
    // Older systems lack "initWithLeaderboardIdentifier:" (a new score's) and "reportScores:withCompletionHandler:".
    virtual bool RespondsTo(const char* /*selector*/) const { return true; }
    // A new score (one reference, the caller's) for the leaderboard; older systems name it by category.
    virtual Score* initWithLeaderboardIdentifier(const char* identifier) = 0;
    virtual Score* initWithCategory(const char* category) = 0;
    virtual void reportScores(const Strong<Score>* scores, int32_t count, ErrorCompletion completion) = 0;
};

class AchievementClass
{
public:
    virtual ~AchievementClass() = default;
    // Older systems lack "reportAchievements:withCompletionHandler:".
    virtual bool RespondsTo(const char* /*selector*/) const { return true; }
    // A new achievement (one reference, the caller's).
    virtual Achievement* initWithIdentifier(const char* identifier) = 0;
    virtual void loadAchievementsWithCompletionHandler(AchievementsCompletion completion) = 0;
    // "reportAchievements:withCompletionHandler:".
    virtual void reportAchievements(const Strong<Achievement>* achievements, int32_t count,
                                    ErrorCompletion completion) = 0;
    virtual void resetAchievementsWithCompletionHandler(ErrorCompletion completion) = 0;
};

class AchievementDescriptionClass
{
public:
    virtual ~AchievementDescriptionClass() = default;
    virtual void loadAchievementDescriptionsWithCompletionHandler(DescriptionsCompletion completion) = 0;
};

class LeaderboardClass
{
public:
    virtual ~LeaderboardClass() = default;
    // New leaderboards (one reference, the caller's): all players, or the given ones.
    virtual Leaderboard* init() = 0;
    virtual Leaderboard* initWithPlayers(const Strong<Player>* players, int32_t count) = 0;
    // Older systems: the given players by identifier.
    virtual Leaderboard* initWithPlayerIDs(const core::string* identifiers, int32_t count) = 0;
};

class GameCenterViewControllerDelegate
{
public:
    virtual ~GameCenterViewControllerDelegate() = default;
    virtual void gameCenterViewControllerDidFinish(uikit::ViewController* controller) = 0;
};

// 0 leaderboards, 1 achievements.
class GameCenterViewController
{
public:
    virtual ~GameCenterViewController() = default;
    virtual uikit::ViewController* controller() = 0;
    virtual void setGameCenterDelegate(GameCenterViewControllerDelegate* delegate) = 0;
    virtual void setViewState(int32_t state) = 0;
    virtual void setLeaderboardIdentifier(const char* identifier) = 0;
    virtual void setLeaderboardTimeScope(int64_t scope) = 0;
};

class GameCenterViewControllerClass
{
public:
    virtual ~GameCenterViewControllerClass() = default;
    // The kit keeps it; null when the kit cannot make one.
    virtual GameCenterViewController* alloc() = 0;
};

// What an installed kit registers, by class name; a class it leaves out stays null.
struct Kit
{
    LocalPlayerClass* localPlayer = nullptr;
    PlayerClass* player = nullptr;
    ScoreClass* score = nullptr;
    AchievementClass* achievement = nullptr;
    AchievementDescriptionClass* achievementDescription = nullptr;
    LeaderboardClass* leaderboard = nullptr;
    GameCenterViewControllerClass* gameCenterViewController = nullptr;
};

// Before the first lookup; the kit is the caller's and outlives every use. Installing (or removing, with
// null) unloads the bundle: the classes come again only once it loads for the new kit.
void InstallKit(const Kit* kit);
// A framework bundle loads when its path names the installed kit's framework.
bool LoadBundle(const char* path);
// The class registered under the name once the bundle loaded ("GKLocalPlayer", "GKPlayer", "GKScore",
// "GKAchievement", "GKAchievementDescription", "GKLeaderboard",
// "GKGameCenterViewController"), else null.
void* ClassFromString(const char* name);
} // namespace gamekit
