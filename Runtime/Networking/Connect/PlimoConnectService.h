#pragma once

#include <cstdint>

class RuntimeInitializeAndCleanupTable;
class LoadSceneOperation;
struct PlimoScene;

enum SessionState : int32_t
{
    kSessionStopped = 0,
    kSessionStarted = 1,
    kSessionPaused = 2,
    kSessionResumed = 3,
};

// Preference keys of the session, each a decimal number.
extern const char kSessionIdPreference[];          // "plimo.player_sessionid"
extern const char kSessionElapsedTimePreference[];  // "plimo.player_session_elapsed_time"
extern const char kSessionBackgroundTimePreference[]; // "plimo.player_session_background_time"

// Decides what a player session is: the first scene load starts it, pauses and resumes follow the
// player's, quitting stops it. The id and the foreground time are kept in the player preferences, so a
// session spans runs; more than 30 minutes in the background starts a new one. Every change is
// announced on the engine callback hub's analyticsStateChanged list. Main thread only.
class PlimoConnectService
{
public:
    // Registers with the hub's pause, quit, clean-up and scene-loaded lists.
    PlimoConnectService();
    virtual ~PlimoConnectService();
    PlimoConnectService(const PlimoConnectService&) = delete;
    PlimoConnectService& operator=(const PlimoConnectService&) = delete;

    // A repeat of the current state, and anything but a start while stopped, is ignored.
    void SetSessionState(SessionState state);

    SessionState GetState() const { return m_State; }
    uint64_t GetSessionId() const { return m_SessionId; }
    uint64_t GetElapsedTime() const { return m_ElapsedTime; }
    uint64_t GetResumeTime() const { return m_ResumeTime; }
    uint64_t GetBackgroundTime() const { return m_BackgroundTime; }

private:
    static void OnPlayerPaused(void* service, bool paused);
    static void OnPlayEnded(void* service);
    static void OnSceneLoaded(void* service, PlimoScene* scene, LoadSceneOperation* operation, int loadMode);

    bool m_Registered;
    SessionState m_State;
    uint64_t m_SessionId;
    uint64_t m_ElapsedTime;
    uint64_t m_ResumeTime;
    uint64_t m_BackgroundTime;
};

// A new session id from the monotonic clock (the platform ticks in nanoseconds): 63 bits whose high
// half repeats the low half without its top bit.
uint64_t MakeSessionId();

// Wall-clock milliseconds (gettimeofday; 0 when it fails), through a source tests may replace; null
// restores the system's.
typedef uint64_t (*ConnectWallClockSource)();
uint64_t GetConnectWallClockMilliseconds();
void SetConnectWallClockSource(ConnectWallClockSource source);

// The process's session service between runtime initialisation and clean-up, else null.
PlimoConnectService* GetPlimoConnectService();
// Registers the service's record (order 0) with the table: made at runtime initialisation, destroyed by
// the runtime clean-up.
void RegisterPlimoConnectServiceLifetime(RuntimeInitializeAndCleanupTable& table);
