#pragma once

// Stand-ins for the outside services of the legacy multiplayer layer, for tests only: a relaying proxy
// and a connection tester. Each binds 127.0.0.1 only, takes port 0 unless told, and is done once its
// deadline passed or it has seen its number of connections come and go.
//
// Proxy: a server sends 136 (u32 1) and is answered 136 (u32 version 1, u16 relay port: the proxy's own
// port, or 0 when told to refuse). A client sends 132 naming a registered server; the server then gets
// 135 (client address, 131, u32 proxy version 1, u32 protocol version 1). Every later message of the
// client reaches the server as 135 (client address, the message; a leading 133 is taken off), the
// client's leaving as 135 (client address, 19), and a server's 134 (client address, message) goes on to
// that client as the message.
//
// Connection tester: 253 (u32 port) makes it connect back to the sender's address at that port; it
// answers 254 when that fails. 107 is answered 108 with the NAT type it was given.

#include "Platform/RakNet/RakPeer.h"

#include <chrono>
#include <cstdint>
#include <vector>

struct LegacyServiceLimits
{
    int deadlineMs = 30000;
    // Done once this many connections came and went; 0 waits for the deadline only.
    int connections = 0;
};

class LegacyTestService
{
public:
    explicit LegacyTestService(const LegacyServiceLimits& limits) : m_Limits(limits) {}
    virtual ~LegacyTestService() { m_Peer.Shutdown(); }
    LegacyTestService(const LegacyTestService&) = delete;
    LegacyTestService& operator=(const LegacyTestService&) = delete;

    // Binds 127.0.0.1 at port (0 picks one).
    bool Start(uint16_t port);
    uint16_t GetPort() const { return m_Peer.GetLocalPort(); }
    // How long a silent connection is kept: for the connections made after the call.
    void SetTimeoutTime(uint32_t milliseconds) { m_Peer.SetTimeoutTime(milliseconds); }
    // Handles what arrived; false once the service is done.
    bool Poll();
    // Polls every few milliseconds until done.
    void Run();
    int GetConnectionsSeen() const { return m_ConnectionsSeen; }

protected:
    // Every packet but those cut to nothing.
    virtual void Handle(RakNet::Packet& packet) = 0;
    virtual void OnIdle() {}
    RakNet::RakPeer m_Peer;

private:
    LegacyServiceLimits m_Limits;
    std::chrono::steady_clock::time_point m_End;
    int m_ConnectionsSeen = 0;
    int m_ConnectionsEnded = 0;
};

class LegacyProxyServer : public LegacyTestService
{
public:
    LegacyProxyServer(const LegacyServiceLimits& limits, bool refuseRelayPort)
        : LegacyTestService(limits), m_RefuseRelayPort(refuseRelayPort)
    {
    }

protected:
    void Handle(RakNet::Packet& packet) override;

private:
    struct Client
    {
        RakNet::SystemAddress client;
        RakNet::SystemAddress server;
    };
    const Client* FindClient(const RakNet::SystemAddress& client) const;
    void Forward(const RakNet::SystemAddress& server, const RakNet::SystemAddress& client, const uint8_t* data,
                 size_t size);

    bool m_RefuseRelayPort;
    std::vector<RakNet::SystemAddress> m_Servers;
    std::vector<Client> m_Clients;
};

class LegacyConnectionTesterServer : public LegacyTestService
{
public:
    LegacyConnectionTesterServer(const LegacyServiceLimits& limits, uint8_t natType)
        : LegacyTestService(limits), m_NatType(natType)
    {
    }
    // The NAT type answer without its type byte, as a damaged tester would send it.
    void SetCutNatAnswer(bool cut) { m_CutNatAnswer = cut; }

protected:
    void Handle(RakNet::Packet& packet) override;

private:
    uint8_t m_NatType;
    bool m_CutNatAnswer = false;
    // The connect-back under way, and whom to answer when it fails.
    bool m_Trying = false;
    RakNet::SystemAddress m_Asker;
    RakNet::SystemAddress m_Target;
};
