/*
 * Finds this machine's IPv4 addresses, either the one used for outgoing traffic or those of its
 * interfaces. GetLocalIP asks the routing table through a connected UDP socket and falls back on
 * the interface list when the probe fails. The probe address and the interface override are
 * process-wide and unlocked, so they have to be set before other threads ask.
 */
#include "Runtime/Networking/Legacy/LocalAddress.h"

#include "Runtime/Core/Logging/LogMessage.h"

#include <arpa/inet.h>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

const char* const kDefaultLocalIPProbeAddress = "192.0.2.1";

namespace
{
// Dotted IPv4 text is at most 15 characters; a longer setting is no IPv4 address and fails the probe.
char s_ProbeAddress[32] = "192.0.2.1";

// -1 means no override; 0 is a valid override that reports no interfaces.
int s_OverrideCount = -1;
char s_OverrideAddresses[10][16];

core::string FirstInterfaceAddressOr(const char* fallback)
{
    char addresses[10][16];
    return core::string(GetInterfaceAddresses(addresses) > 0 ? addresses[0] : fallback);
}
} // namespace

const char* GetLocalIPProbeAddress()
{
    return s_ProbeAddress;
}

void SetLocalIPProbeAddress(const char* address)
{
    const char* text = address != nullptr ? address : kDefaultLocalIPProbeAddress;
    // At most 31 characters pass, which leaves room for the NUL that strcpy adds.
    if (std::strlen(text) >= sizeof(s_ProbeAddress))
        text = "";
    std::strcpy(s_ProbeAddress, text);
}

void SetInterfaceAddressesOverride(const char* const* addresses, int count)
{
    // A count of 12 becomes 10 and -3 becomes -1. With a negative count the loop does not run, so
    // addresses may be null then.
    s_OverrideCount = count < 0 ? -1 : (count > 10 ? 10 : count);
    for (int i = 0; i < s_OverrideCount; ++i)
    {
        std::strncpy(s_OverrideAddresses[i], addresses[i], 15);
        s_OverrideAddresses[i][15] = '\0';
    }
}

int GetInterfaceAddresses(char addresses[10][16])
{
    if (s_OverrideCount >= 0)
    {
        // Copies the whole table of 160 bytes whatever the count, so the caller's array must
        // really have ten rows.
        std::memcpy(addresses, s_OverrideAddresses, sizeof(s_OverrideAddresses));
        return s_OverrideCount;
    }
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
    {
        LogReport(kLogModeError, 0, "Error getting interface addresses");
        return 0;
    }
    int count = 0;
    for (ifaddrs* entry = interfaces; entry != nullptr && count < 10; entry = entry->ifa_next)
    {
        // getifaddrs may list an interface without an address, so the null test has to come before
        // the family is read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET ||
            (entry->ifa_flags & IFF_UP) == 0)
            continue;
        const sockaddr_in* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, addresses[count], 16) == nullptr)
        {
            LogReport(kLogModeLog, 0, "%s: inet_ntop failed!\n", entry->ifa_name);
            continue;
        }
        // For loopback the count stays, and the next address overwrites the row.
        if (std::strcmp(addresses[count], "127.0.0.1") != 0)
            ++count;
    }
    freeifaddrs(interfaces);
    return count;
}

core::string GetLocalIP()
{
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    // Descriptor 0 is treated as a failure as well, but it is an open socket and has to be closed.
    if (probe < 1)
    {
        LogReport(kLogModeError, 0, "GetLocalIP: Error setting socket");
        if (probe == 0)
            close(probe);
        return core::string("0.0.0.0");
    }
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_port = htons(80);
    if (inet_pton(AF_INET, s_ProbeAddress, &target.sin_addr) != 1 ||
        connect(probe, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) != 0)
    {
        LogReport(kLogModeError, 0, "GetLocalIP: Error during connect");
        close(probe);
        return FirstInterfaceAddressOr("0.0.0.0");
    }
    sockaddr_in local = {};
    socklen_t length = sizeof(local);
    char text[16];
    // The connect has bound the socket to a local address, which getsockname now reports; 16 bytes
    // hold the longest dotted text and its NUL.
    if (getsockname(probe, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
        inet_ntop(AF_INET, &local.sin_addr, text, sizeof(text)) == nullptr)
    {
        LogReport(kLogModeError, 0, "GetLocalIP: Error using getsockname");
        close(probe);
        return FirstInterfaceAddressOr("0.0.0.0");
    }
    close(probe);
    return core::string(text);
}
