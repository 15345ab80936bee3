#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

class JsonWriteTransfer;

namespace PlimoEngine
{
namespace CloudWebService
{
// An event of a cloud service, written as one compact JSON object. Subclasses write "ts" first and then
// their own members.
class CloudServiceEvent
{
public:
    CloudServiceEvent(const char* name, uint32_t flags);
    virtual ~CloudServiceEvent();
    CloudServiceEvent(const CloudServiceEvent&) = delete;
    CloudServiceEvent& operator=(const CloudServiceEvent&) = delete;

    virtual void Serialize(JsonWriteTransfer& transfer);

    const core::string& GetName() const { return m_Name; }
    uint32_t GetFlags() const { return m_Flags; }
    uint64_t GetTimeStamp() const { return m_TimeStamp; }
    // Milliseconds since 1970-01-01; the sender sets it right before serializing.
    void SetTimeStamp(uint64_t milliseconds) { m_TimeStamp = milliseconds; }

protected:
    core::string m_Name;
    uint32_t m_Flags;
    uint64_t m_TimeStamp = 0;
};

// Version 0: "type" is the name and the event's members follow at top level. Otherwise "type" is
// "<prefix>.<name>.v<version>" (or "<name>.v<version>" without prefix) and the members go into "msg".
void ToJson(CloudServiceEvent& event, core::string& out, uint32_t version, const char* typePrefix);
} // namespace CloudWebService
} // namespace PlimoEngine
