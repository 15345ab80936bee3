#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

namespace gamekit
{
class LocalPlayer;
}

// Stands in for the platform's game-centre kit, which Linux does not have. Out of the box the game
// centre is not supported: nobody can sign in, the local player's queries answer false and empty
// texts, and whoever asks for something is answered with a failure. A program that has a kit of its
// own (tests) makes the service supported and signs a player in; requests are then recorded, and stay
// open until that program answers them through the call queue.

// One leaderboard load; the managed leaderboard request keeps its address.
struct GameCenterLeaderboardLoad
{
    bool loading;
    // Its owner let go of it while it was loading: it goes when the load finishes.
    bool released;
};

struct GameCenterRequest
{
    // The operation and its arguments, as "ReportScore 12 board".
    core::string description;
    // The token of the caller's callback, or kNoGameCenterCallback.
    uint32_t callback;
    // The load a leaderboard request fills, else null.
    GameCenterLeaderboardLoad* load;
};

class GameCenterService
{
public:
    static GameCenterService& Get();

    bool IsSupported() const { return m_Supported; }
    // With the kit, its local player answers; otherwise the stand-in's signed-in player.
    bool IsAuthenticated() const;
    // Empty when not supported or when the kit has no text.
    const char* GetUserName() const;
    const char* GetUserID() const;
    bool IsUnderage() const;
    bool GetShowCompletionBanner() const { return m_ShowCompletionBanner; }
    void SetShowCompletionBanner(bool show) { m_ShowCompletionBanner = show; }

    // The kit's local player, when the kit answers (not the stand-in's signed-in player).
    gamekit::LocalPlayer* KitPlayer() const;

    // A request of a supported service, kept until answered.
    void Record(const char* description, uint32_t callback, GameCenterLeaderboardLoad* load = nullptr);
    const dynamic_array<GameCenterRequest>& GetRequests() const { return m_Requests; }
    // The request was answered (its callback token passed on with the answer): its load, if any,
    // finishes, and its record goes.
    void Answered(size_t index);

    // A new load, loading when the request goes to the kit.
    GameCenterLeaderboardLoad* StartLeaderboardLoad(bool loading);
    // Its owner lets go: freed now, or when it finishes loading.
    static void ReleaseLeaderboardLoad(GameCenterLeaderboardLoad* load);
    static void FinishLeaderboardLoad(GameCenterLeaderboardLoad* load);

    // For a program with a kit of its own: a supported service with this player signed in (null
    // signs out); and back to unsupported, with every open request dropped (their tokens passed to
    // release, their loads finished).
    void SignIn(const char* userName, const char* userID, bool underage);
    void SignOut() { m_SignedIn = false; }
    void SetSupported(bool supported) { m_Supported = supported; }
    void Reset(void (*release)(uint32_t callback));

private:
    // Supported once the kit's local-player class is found (the kit loads then).
    GameCenterService();

    bool m_Supported = false;
    bool m_StandIn = false;
    bool m_SignedIn = false;
    bool m_Underage = false;
    bool m_ShowCompletionBanner = false;
    core::string m_UserName;
    core::string m_UserID;
    dynamic_array<GameCenterRequest> m_Requests{kMemDefault};
};
