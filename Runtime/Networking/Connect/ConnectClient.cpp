#include "Runtime/Networking/Connect/ConnectClient.h"

#include "Runtime/Core/Initialization/LazyStaticObject.h"

namespace
{
LazyStaticObject<PlimoConnectClient> s_Client(kMemCloudService,
                                              LazyStaticObject<PlimoConnectClient>::kCreateOnFirstUse);
} // namespace

PlimoConnectClient::PlimoConnectClient()
    : m_State(kConnectClientNone), m_BaseProtocolVersion(0), m_ProtocolVersion(1), m_ServiceName("analytics")
{
}

PlimoConnectClient& ConnectClientInstance()
{
    return *s_Client.Get();
}

PlimoConnectClient* GetConnectClientIfExists()
{
    return s_Client.GetIfExists();
}

void RegisterConnectClientLifetime(RuntimeInitializeAndCleanupTable& table)
{
    s_Client.Register(table);
}
