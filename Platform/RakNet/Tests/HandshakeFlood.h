#pragma once

// Handshakes that never go on past the transport's first step, from one socket at 127.0.0.2: what a
// connect flood from one address leaves a peer with. Shared by the peer's and the legacy layer's cases.

#include <enet/enet.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>

class HandshakeFlood
{
public:
    HandshakeFlood() = default;
    HandshakeFlood(const HandshakeFlood&) = delete;
    HandshakeFlood& operator=(const HandshakeFlood&) = delete;
    ~HandshakeFlood()
    {
        if (m_Host != nullptr)
            enet_host_destroy(m_Host);
    }

    // Sends `count` connects to the port on 127.0.0.1 and gives the peer there a moment to take them all
    // in; false when the socket or a connect cannot be had.
    bool Start(uint16_t port, int count = 300)
    {
        ENetAddress from;
        if (enet_address_set_host_ip(&from, "127.0.0.2") != 0)
            return false;
        from.port = 0;
        m_Host = enet_host_create(&from, size_t(count), 4, 0, 0);
        if (m_Host == nullptr)
            return false;
        ENetAddress target;
        enet_address_set_host_ip(&target, "127.0.0.1");
        target.port = port;
        for (int i = 0; i < count; ++i)
            if (enet_host_connect(m_Host, &target, 4, 0) == nullptr)
                return false;
        enet_host_flush(m_Host);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return true;
    }

private:
    ENetHost* m_Host = nullptr;
};
