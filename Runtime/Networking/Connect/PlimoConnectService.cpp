#include "Runtime/Networking/Connect/PlimoConnectService.h"

#include "Platform/Clock/PlatformClock.h"
#include "Platform/UserDefaults/PreferenceStore.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Initialization/LazyStaticObject.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <sys/time.h>

const char kSessionIdPreference[] = "plimo.player_sessionid";
const char kSessionElapsedTimePreference[] = "plimo.player_session_elapsed_time";
const char kSessionBackgroundTimePreference[] = "plimo.player_session_background_time";

namespace
{
// A session continues when it comes back within this time of its last pause or stop.
const int64_t kSessionResumeTimeoutMilliseconds = 30 * 60 * 1000;
// The scene manager's load modes that start a session: the first scene at start-up, and 4.
const int kSessionStartingLoadModeOther = 4;

ConnectWallClockSource s_WallClockSource = nullptr;

LazyStaticObject<PlimoConnectService> s_Service(kMemCloudService,
                                                LazyStaticObject<PlimoConnectService>::kCreateAtInitialization);

uint64_t SystemWallClockMilliseconds()
{
    timeval now;
    if (gettimeofday(&now, nullptr) != 0)
        return 0;
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_usec) / 1000;
}

uint64_t ReadPreference(const char* key)
{
    return std::strtoull(PlayerPrefs::GetString(key, "0"), nullptr, 10);
}

void WritePreference(const char* key, uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
    PlayerPrefs::SetString(key, text);
}
} // namespace

uint64_t GetConnectWallClockMilliseconds()
{
    return s_WallClockSource != nullptr ? s_WallClockSource() : SystemWallClockMilliseconds();
}

void SetConnectWallClockSource(ConnectWallClockSource source)
{
    s_WallClockSource = source;
}

uint64_t MakeSessionId()
{
    uint32_t numerator = 1, denominator = 1;
    if (!GetPlatformTimebase(&numerator, &denominator) || denominator == 0)
        numerator = denominator = 1;
    const unsigned __int128 nanoseconds =
        static_cast<unsigned __int128>(GetPlatformTicks()) * numerator / denominator;
    const uint32_t x = static_cast<uint32_t>(nanoseconds);
    const uint32_t w = x * 1790253981u + 1900727103u;
    const uint32_t t = x ^ (x << 11);
    const uint32_t r = w ^ t ^ (t >> 8) ^ (w >> 19);
    return (static_cast<uint64_t>(r & 0x7FFFFFFFu) << 32) | r;
}

PlimoConnectService::PlimoConnectService()
    : m_Registered(true), m_State(kSessionStopped), m_SessionId(0), m_ElapsedTime(0), m_ResumeTime(0),
      m_BackgroundTime(0)
{
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    hub.applicationPaused.Register(&OnPlayerPaused, this);
    // Player shutdown, the end of play and the last clean-up all mean the end of play; after the first
    // the others are repeats of the stopped state.
    hub.playerQuit.Register(&OnPlayEnded, this);
    hub.cleanupEngineFirst.Register(&OnPlayEnded, this);
    hub.cleanupEngineLast.Register(&OnPlayEnded, this);
    hub.afterSceneIntegration.Register(&OnSceneLoaded, this);
}

PlimoConnectService::~PlimoConnectService()
{
    if (!m_Registered)
        return;
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    hub.applicationPaused.Unregister(&OnPlayerPaused, this);
    hub.playerQuit.Unregister(&OnPlayEnded, this);
    hub.cleanupEngineFirst.Unregister(&OnPlayEnded, this);
    hub.cleanupEngineLast.Unregister(&OnPlayEnded, this);
    hub.afterSceneIntegration.Unregister(&OnSceneLoaded, this);
    m_Registered = false;
}

void PlimoConnectService::OnPlayerPaused(void* service, bool paused)
{
    static_cast<PlimoConnectService*>(service)->SetSessionState(paused ? kSessionPaused : kSessionResumed);
}

void PlimoConnectService::OnPlayEnded(void* service)
{
    static_cast<PlimoConnectService*>(service)->SetSessionState(kSessionStopped);
}

void PlimoConnectService::OnSceneLoaded(void* service, PlimoScene*, LoadSceneOperation*, int loadMode)
{
    if (loadMode == kLoadSceneFirst || loadMode == kSessionStartingLoadModeOther)
        static_cast<PlimoConnectService*>(service)->SetSessionState(kSessionStarted);
}

void PlimoConnectService::SetSessionState(SessionState state)
{
    if (state == m_State || (m_State == kSessionStopped && state != kSessionStarted))
        return;
    const uint64_t now = GetConnectWallClockMilliseconds();
    const SessionState previous = m_State;
    m_State = state;
    if (state == kSessionStarted || state == kSessionResumed)
    {
        if (state == kSessionStarted)
        {
            m_SessionId = ReadPreference(kSessionIdPreference);
            m_ElapsedTime = ReadPreference(kSessionElapsedTimePreference);
            m_BackgroundTime = ReadPreference(kSessionBackgroundTimePreference);
        }
        m_ResumeTime = now;
        // Signed: a clock set back does not end the session.
        const int64_t away = static_cast<int64_t>(now - m_BackgroundTime);
        if (m_SessionId == 0 || away > kSessionResumeTimeoutMilliseconds || m_ElapsedTime == 0)
        {
            m_ElapsedTime = 0;
            m_SessionId = MakeSessionId();
            WritePreference(kSessionIdPreference, m_SessionId);
            WritePreference(kSessionElapsedTimePreference, m_ElapsedTime);
        }
    }
    else
    {
        // Only a stretch in the foreground counts: a stop after a pause adds nothing more, and a clock set
        // back since the resume adds nothing rather than wrapping round.
        const int64_t foreground = static_cast<int64_t>(now - m_ResumeTime);
        if ((previous == kSessionStarted || previous == kSessionResumed) && foreground > 0)
            m_ElapsedTime += static_cast<uint64_t>(foreground);
        m_BackgroundTime = now;
        WritePreference(kSessionElapsedTimePreference, m_ElapsedTime);
        WritePreference(kSessionBackgroundTimePreference, m_BackgroundTime);
    }
    EngineCallbackHub::Get().analyticsStateChanged.Invoke(state, m_SessionId, m_ElapsedTime);
}

PlimoConnectService* GetPlimoConnectService()
{
    return s_Service.GetIfExists();
}

void RegisterPlimoConnectServiceLifetime(RuntimeInitializeAndCleanupTable& table)
{
    s_Service.Register(table);
}
