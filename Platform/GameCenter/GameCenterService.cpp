/*
 * Answers queries about the local player from one of two sources, the kit's player or the fields
 * set by SignIn, and keeps the list of open requests. Each query checks support first, then
 * KitPlayer, then the stored fields. A request enters through Record and leaves through Answered
 * or Reset, both of which finish its load. Nothing here takes a lock.
 */
#include "Platform/GameCenter/GameCenterService.h"

#include "Platform/GameCenter/GameKitClasses.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
const char* TextOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}
} // namespace

GameCenterService& GameCenterService::Get()
{
    static GameCenterService service;
    return service;
}

gamekit::LocalPlayer* GameCenterService::KitPlayer() const
{
    return m_Supported && !m_StandIn ? GameKitLocalPlayer() : nullptr;
}

GameCenterService::GameCenterService() : m_Supported(GameKitLocalPlayerClass() != nullptr)
{
}

bool GameCenterService::IsAuthenticated() const
{
    if (!m_Supported)
        return false;
    if (gamekit::LocalPlayer* player = KitPlayer())
        return player->isAuthenticated();
    return m_SignedIn;
}

const char* GameCenterService::GetUserName() const
{
    if (!m_Supported)
        return "";
    if (gamekit::LocalPlayer* player = KitPlayer())
        return TextOrEmpty(player->alias());
    // The pointer belongs to the service and holds only until the next SignIn or Reset.
    return m_SignedIn ? m_UserName.c_str() : "";
}

const char* GameCenterService::GetUserID() const
{
    if (!m_Supported)
        return "";
    if (gamekit::LocalPlayer* player = KitPlayer())
        return TextOrEmpty(player->playerID());
    return m_SignedIn ? m_UserID.c_str() : "";
}

bool GameCenterService::IsUnderage() const
{
    if (!m_Supported)
        return false;
    if (gamekit::LocalPlayer* player = KitPlayer())
        return player->isUnderage();
    return m_SignedIn && m_Underage;
}

void GameCenterService::Record(const char* description, uint32_t callback, GameCenterLeaderboardLoad* load)
{
    m_Requests.push_back(GameCenterRequest{core::string(description, kMemString), callback, load});
}

void GameCenterService::Answered(size_t index)
{
    if (index >= m_Requests.size())
        return;
    // Must come before the erase, which drops the record's pointer to the load. The erase also
    // moves later requests down by one, so indexes taken earlier go stale.
    FinishLeaderboardLoad(m_Requests[index].load);
    m_Requests.erase(m_Requests.begin() + index);
}

GameCenterLeaderboardLoad* GameCenterService::StartLeaderboardLoad(bool loading)
{
    GameCenterLeaderboardLoad* load = PLIMO_NEW(GameCenterLeaderboardLoad, kMemDefault);
    load->loading = loading;
    load->released = false;
    return load;
}

void GameCenterService::ReleaseLeaderboardLoad(GameCenterLeaderboardLoad* load)
{
    if (load == nullptr)
        return;
    // Whichever comes second, this or FinishLeaderboardLoad, frees the load, so neither side may
    // touch it after its own call unless it knows the other is still to come.
    if (load->loading)
        load->released = true;
    else
        PLIMO_DELETE(load, kMemDefault);
}

void GameCenterService::FinishLeaderboardLoad(GameCenterLeaderboardLoad* load)
{
    if (load == nullptr)
        return;
    load->loading = false;
    if (load->released)
        PLIMO_DELETE(load, kMemDefault);
}

void GameCenterService::SignIn(const char* userName, const char* userID, bool underage)
{
    m_Supported = true;
    m_StandIn = true;
    m_SignedIn = true;
    m_UserName = userName != nullptr ? userName : "";
    m_UserID = userID != nullptr ? userID : "";
    m_Underage = underage;
}

void GameCenterService::Reset(void (*release)(uint32_t callback))
{
    for (GameCenterRequest& request : m_Requests)
    {
        // Runs for every request, including those whose token is kNoGameCenterCallback. It must
        // not add or remove requests, as the loop is walking the list.
        if (release != nullptr)
            release(request.callback);
        FinishLeaderboardLoad(request.load);
    }
    m_Requests.clear();
    m_Supported = false;
    m_StandIn = false;
    m_SignedIn = false;
    m_Underage = false;
    m_ShowCompletionBanner = false;
    m_UserName.clear();
    m_UserID.clear();
}
