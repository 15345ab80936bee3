#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>

class JsonReadTransfer;

// The analytics service's remote configuration as the connect client keeps it: the "connect" member of
// the configuration document, with its defaults, and the hosts of the service's default URLs.

namespace PlimoEngine
{
namespace Connect
{
// The hosts of the three default URLs. Empty until code sets them, so that by default no URL names
// any host and nothing is sent anywhere.
enum ConnectServiceHost : int
{
    kConnectConfigHost = 0,
    kConnectEventsHost = 1,
    kConnectDataPipelineHost = 2,
    kConnectServiceHostCount = 3,
};
// A host name with an optional port (letters, digits, '.', '-', ':', brackets; at most 253
// characters); anything else is refused and the host stays as it was. Main thread, before any client
// configuration is made.
bool SetConnectServiceHost(ConnectServiceHost host, const char* name);
const char* GetConnectServiceHost(ConnectServiceHost host);
// "https://<host><path>", or empty while the host is empty.
core::string MakeConnectServiceURL(ConnectServiceHost host, const char* path);

// Numbers of the event dispatch, under "session"/"grouping".
struct GroupingConfig
{
    DECLARE_SERIALIZE_TYPE("GroupingConfig")
    void Transfer(JsonReadTransfer& reader);

    uint32_t maxNumInQueue = 300;
    uint32_t maxNumInGroup = 30;
    uint32_t minWaitNumInGroup = 1;
    uint32_t maxTimeoutInSec = 300;
    uint32_t archivedSessionExpiryTimeInSec = 2592000;
    uint32_t maxContinuousRequest = 20;
    uint32_t maxContinuousRequestTimeoutInSec = 60;
};

struct SessionConfig
{
    SessionConfig();
    DECLARE_SERIALIZE_TYPE("SessionConfig")
    void Transfer(JsonReadTransfer& reader);

    // Stored only: the session service has its own fixed 30 minutes.
    int32_t resumeTimeoutInSec = 1800;
    dynamic_array<uint32_t> dispatchRetryInSec;
    GroupingConfig grouping;
};

// The "connect" member. Every read keeps what the document leaves out, so values persist from one
// document to the next.
struct ConfigValue
{
    // The default URLs come from the host settings as they are now.
    ConfigValue();
    DECLARE_SERIALIZE_TYPE("ConfigValue")
    void Transfer(JsonReadTransfer& reader);

    bool enabled = true;
    core::string eventsEndPoint;
    core::string eventsNewEndPoint;
    // Not read from the document.
    core::string configBaseURL;
    // -1 keeps the client's own.
    int32_t protocolVersion = -1;
    dynamic_array<uint32_t> appRunningTimeoutInSec;
    SessionConfig session;
};

// The "connect" listener: reads the document's "connect" member into the ConfigValue given as user
// data.
void ReadConnectConfig(void* config, const core::string& key, JsonReadTransfer& reader);

} // namespace Connect
} // namespace PlimoEngine
