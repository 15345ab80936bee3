#include "Runtime/Networking/CloudWebServices/CloudServiceEvent.h"

#include "Runtime/ScriptSerialization/Json/JsonWriteTransfer.h"

#include <cstdio>

namespace PlimoEngine
{
namespace CloudWebService
{
namespace
{
// Lets the transfer open a nested object that the event fills.
struct EventMembers
{
    CloudServiceEvent* event;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        event->Serialize(transfer);
    }
};
} // namespace

CloudServiceEvent::CloudServiceEvent(const char* name, uint32_t flags) : m_Name(name, kMemCloudService), m_Flags(flags)
{
}

CloudServiceEvent::~CloudServiceEvent() = default;

void CloudServiceEvent::Serialize(JsonWriteTransfer& transfer)
{
    transfer.Transfer(m_TimeStamp, "ts");
}

void ToJson(CloudServiceEvent& event, core::string& out, uint32_t version, const char* typePrefix)
{
    JsonWriteTransfer transfer;
    if (version == 0)
    {
        core::string type(event.GetName());
        transfer.Transfer(type, "type");
        event.Serialize(transfer);
    }
    else
    {
        const char* name = event.GetName().c_str();
        const int length = typePrefix != nullptr ? std::snprintf(nullptr, 0, "%s.%s.v%u", typePrefix, name, version)
                                                 : std::snprintf(nullptr, 0, "%s.v%u", name, version);
        core::string type(kMemCloudService);
        type.resize(static_cast<size_t>(length) + 1);
        if (typePrefix != nullptr)
            std::snprintf(type.data(), type.size(), "%s.%s.v%u", typePrefix, name, version);
        else
            std::snprintf(type.data(), type.size(), "%s.v%u", name, version);
        type.resize(static_cast<size_t>(length));
        transfer.Transfer(type, "type");
        EventMembers members{&event};
        transfer.Transfer(members, "msg");
    }
    transfer.WriteText(out);
}
} // namespace CloudWebService
} // namespace PlimoEngine
