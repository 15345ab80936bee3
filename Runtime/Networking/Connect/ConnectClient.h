#pragma once

#include <atomic>
#include <cstdint>

class RuntimeInitializeAndCleanupTable;

enum ConnectClientState : int32_t
{
    kConnectClientNone = 0,
    kConnectClientInitialized = 1,
    kConnectClientStarted = 2,
    kConnectClientRunning = 3,
    kConnectClientPaused = 4,
    kConnectClientStopped = 5,
};

// The engine's analytics client: one per process, made on first use and destroyed by the runtime
// clean-up. So far it only knows who it is; it follows no session and sends nothing.
class PlimoConnectClient
{
public:
    PlimoConnectClient();
    virtual ~PlimoConnectClient() = default;
    PlimoConnectClient(const PlimoConnectClient&) = delete;
    PlimoConnectClient& operator=(const PlimoConnectClient&) = delete;

    ConnectClientState GetState() const { return m_State.load(); }
    const char* GetServiceName() const { return m_ServiceName; }
    uint32_t GetBaseProtocolVersion() const { return m_BaseProtocolVersion; }
    uint32_t GetProtocolVersion() const { return m_ProtocolVersion; }

private:
    std::atomic<ConnectClientState> m_State;
    uint32_t m_BaseProtocolVersion;
    uint32_t m_ProtocolVersion;
    const char* m_ServiceName;
};

// The client, made on the first call.
PlimoConnectClient& ConnectClientInstance();
// Null until the first ConnectClientInstance and after the runtime clean-up.
PlimoConnectClient* GetConnectClientIfExists();
// Registers the client's clean-up (order 0) with the table: the runtime clean-up destroys the client.
void RegisterConnectClientLifetime(RuntimeInitializeAndCleanupTable& table);
