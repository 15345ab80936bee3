/*
 * Reads the "connect" member of a configuration document into typed settings and builds the
 * default service URLs from a table of host names. ReadConnectConfig is the way in: it passes the
 * reader to ConfigValue, which passes it on to SessionConfig and that to GroupingConfig. Numbers
 * go through lenient helpers that take JSON numbers or decimal text and clamp to the target type
 * instead of overflowing. The host table is read while a ConfigValue is constructed, so a host set
 * afterwards does not change the URLs of an existing one.
 */
#include "Runtime/Networking/Connect/ConnectConfig.h"

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/ScriptSerialization/Json/JsonDocumentTypes.h"
#include "Runtime/ScriptSerialization/Json/JsonReadTransfer.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace PlimoEngine
{
namespace Connect
{
namespace
{
const size_t kMaxHostLength = 253;
// Only the first entries of an interval list are looked at.
const size_t kMaxListEntries = 20;

// Static storage starts zeroed, so a host reads as an empty string until it is set. The extra byte
// holds the terminator of a name of full length.
char s_Hosts[kConnectServiceHostCount][kMaxHostLength + 1];

// Leaves out '/', '?', '#' and '@', so a host name cannot bring its own path, query or user part
// into the URL built around it. The plain ASCII ranges do not depend on the locale.
bool IsHostCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == ':' || c == '[' || c == ']';
}

// Decimal text: blanks, an optional sign, then digits up to the first other character. The magnitude
// saturates, so thirty digits read as the largest value rather than overflowing.
void ParseDecimal(const char* text, bool& negative, uint64_t& magnitude)
{
    negative = false;
    magnitude = 0;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        const uint64_t digit = static_cast<uint64_t>(*text - '0');
        // Tests before multiplying, so the product cannot wrap. At 1844674407370955161 a next
        // digit 5 still fits and gives exactly the largest value, while a 6 saturates.
        if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10)
        {
            magnitude = std::numeric_limits<uint64_t>::max();
            return;
        }
        magnitude = magnitude * 10 + digit;
    }
}

// Truncated toward zero; negatives and NaN give 0, values past the limit the limit.
uint32_t TruncatedNonNegative(double value, uint32_t limit)
{
    if (!(value > 0.0))
        return 0;
    // Must come before the cast: converting a double that is out of the integer's range is
    // undefined.
    if (value >= static_cast<double>(limit))
        return limit;
    return static_cast<uint32_t>(value);
}

// Integers that fit are taken as they are, sign included. Other numbers go through the
// non-negative path, so 3e9 gives INT32_MAX and -2.5 gives 0, whereas the text "-2.5" gives -2.
// Booleans, null, arrays and objects give 0.
int32_t SignedFromNode(const JsonValue& node)
{
    if (node.IsInt())
        return node.GetInt();
    if (node.IsNumber())
        return static_cast<int32_t>(TruncatedNonNegative(node.GetDouble(), INT32_MAX));
    if (node.IsString())
    {
        bool negative;
        uint64_t magnitude;
        ParseDecimal(node.GetString(), negative, magnitude);
        // A magnitude of 2147483648 or more becomes INT32_MIN directly, because its positive
        // counterpart does not fit an int32_t and could not be negated.
        if (negative)
            return magnitude >= uint64_t(1) << 31 ? INT32_MIN : -static_cast<int32_t>(magnitude);
        return magnitude >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
    }
    return 0;
}

// Negative input gives 0 both as number and as text; 5000000000 gives UINT32_MAX in either form.
uint32_t UnsignedFromNode(const JsonValue& node)
{
    if (node.IsUint())
        return node.GetUint();
    if (node.IsNumber())
        return TruncatedNonNegative(node.GetDouble(), UINT32_MAX);
    if (node.IsString())
    {
        bool negative;
        uint64_t magnitude;
        ParseDecimal(node.GetString(), negative, magnitude);
        if (negative)
            return 0;
        return magnitude >= UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(magnitude);
    }
    return 0;
}

// An absent member leaves the value alone, but one that is present with an unusable type stores 0.
// LeaveMember is called whether or not the member was entered.
void ReadSigned(JsonReadTransfer& reader, const char* name, int32_t& value)
{
    if (reader.EnterMember(name, kNoTransferFlags, "int"))
        value = SignedFromNode(*reader.GetCurrentNode());
    reader.LeaveMember();
}

void ReadUnsigned(JsonReadTransfer& reader, const char* name, uint32_t& value)
{
    if (reader.EnterMember(name, kNoTransferFlags, "unsigned int"))
        value = UnsignedFromNode(*reader.GetCurrentNode());
    reader.LeaveMember();
}

// Zero entries are skipped; the first non-zero one replaces the stored list, so a list with none among
// its first entries leaves the stored one as it was. Anything but an array leaves it too.
void ReadIntervals(JsonReadTransfer& reader, const char* name, dynamic_array<uint32_t>& list)
{
    if (reader.EnterMember(name, kNoTransferFlags, "vector") && reader.GetCurrentNode()->IsArray())
    {
        const JsonValue& array = *reader.GetCurrentNode();
        const size_t count = array.Size() < kMaxListEntries ? array.Size() : kMaxListEntries;
        bool replaced = false;
        for (size_t i = 0; i < count; ++i)
        {
            // Entries that cannot be converted come out as 0 and are skipped too: [0, 60, "x",
            // "120"] stores 60 and 120.
            const uint32_t entry = UnsignedFromNode(array[static_cast<rapidjson::SizeType>(i)]);
            if (entry == 0)
                continue;
            // Clearing waits for the first usable entry, so the old list is still there if none
            // turns up.
            if (!replaced)
            {
                list.clear();
                replaced = true;
            }
            list.push_back(entry);
        }
    }
    reader.LeaveMember();
}
} // namespace

bool SetConnectServiceHost(ConnectServiceHost host, const char* name)
{
    if (host < 0 || host >= kConnectServiceHostCount || name == nullptr)
        return false;
    const size_t length = std::strlen(name);
    if (length > kMaxHostLength)
        return false;
    // The whole name is checked before anything is copied, so a refused name cannot leave a
    // half-written host. An empty name passes and clears the host.
    for (size_t i = 0; i < length; ++i)
        if (!IsHostCharacter(name[i]))
            return false;
    std::memcpy(s_Hosts[host], name, length + 1);
    return true;
}

const char* GetConnectServiceHost(ConnectServiceHost host)
{
    return host >= 0 && host < kConnectServiceHostCount ? s_Hosts[host] : "";
}

// The path is appended as given, so it has to bring its own leading slash.
core::string MakeConnectServiceURL(ConnectServiceHost host, const char* path)
{
    const char* name = GetConnectServiceHost(host);
    core::string url(kMemCloudService);
    if (*name == '\0')
        return url;
    url.append("https://");
    url.append(name);
    url.append(path);
    return url;
}

void GroupingConfig::Transfer(JsonReadTransfer& reader)
{
    ReadUnsigned(reader, "max_num_in_queue", maxNumInQueue);
    ReadUnsigned(reader, "max_num_in_group", maxNumInGroup);
    ReadUnsigned(reader, "min_wait_num_in_group", minWaitNumInGroup);
    ReadUnsigned(reader, "max_timeout_in_sec", maxTimeoutInSec);
    ReadUnsigned(reader, "archived_session_expiry_time_in_sec", archivedSessionExpiryTimeInSec);
    ReadUnsigned(reader, "max_continuous_request", maxContinuousRequest);
    ReadUnsigned(reader, "max_continuous_request_timeout_in_sec", maxContinuousRequestTimeoutInSec);
}

SessionConfig::SessionConfig() : dispatchRetryInSec(kMemCloudService)
{
    const uint32_t delays[] = {1, 2, 30, 60, 120, 300};
    dispatchRetryInSec.assign(delays, delays + sizeof(delays) / sizeof(delays[0]));
}

void SessionConfig::Transfer(JsonReadTransfer& reader)
{
    // Zero would mean no time-out at all: it keeps the stored one.
    int32_t resumeTimeout = 0;
    ReadSigned(reader, "resume_timeout_in_sec", resumeTimeout);
    // An absent member, an explicit 0 and an unusable value all arrive here as 0, so this one test
    // covers the three. Negative values are stored.
    if (resumeTimeout != 0)
        resumeTimeoutInSec = resumeTimeout;
    ReadIntervals(reader, "dispatch_retry_in_sec", dispatchRetryInSec);
    reader.Transfer(grouping, "grouping");
}

// These intervals stay in force until a document brings a list with a non-zero entry.
ConfigValue::ConfigValue()
    : eventsEndPoint(MakeConnectServiceURL(kConnectEventsHost, "/v1/events")),
      eventsNewEndPoint(MakeConnectServiceURL(kConnectDataPipelineHost, "/v1/events")),
      configBaseURL(MakeConnectServiceURL(kConnectConfigHost, "")), appRunningTimeoutInSec(kMemCloudService)
{
    const uint32_t intervals[] = {60, 120, 120, 300, 600, 900};
    appRunningTimeoutInSec.assign(intervals, intervals + sizeof(intervals) / sizeof(intervals[0]));
}

// Members are read one by one over the current values. A protocol_version that is present but
// unusable stores 0, not -1.
void ConfigValue::Transfer(JsonReadTransfer& reader)
{
    reader.Transfer(enabled, "enabled");
    reader.Transfer(eventsEndPoint, "events_end_point");
    reader.Transfer(eventsNewEndPoint, "events_new_end_point");
    ReadSigned(reader, "protocol_version", protocolVersion);
    ReadIntervals(reader, "app_running_timeout_in_sec", appRunningTimeoutInSec);
    reader.Transfer(session, "session");
}

// The cast is unchecked: the user data registered with this listener has to be a ConfigValue that
// is still alive.
void ReadConnectConfig(void* config, const core::string&, JsonReadTransfer& reader)
{
    reader.Transfer(*static_cast<ConfigValue*>(config), "connect");
}
} // namespace Connect
} // namespace PlimoEngine
