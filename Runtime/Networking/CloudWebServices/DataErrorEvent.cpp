/*
 * Writes the JSON report of a failed folder deletion: the base event's fields first, then the
 * event name and the details nested in one object.
 */
#include "Runtime/Networking/CloudWebServices/DataErrorEvent.h"

#include "Runtime/ScriptSerialization/Json/JsonWriteTransfer.h"

namespace PlimoEngine
{
namespace CloudWebService
{
namespace
{
// Its own Transfer makes path, folder and files members of "custom_params" instead of the event
// itself.
struct DeleteFailureParameters
{
    DataErrorEvent* event;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(event->path, "path");
        transfer.Transfer(event->folder, "folder");
        transfer.Transfer(event->files, "files");
    }
};
} // namespace

DataErrorEvent::DataErrorEvent()
    : CloudServiceEvent("error", 1), path(kMemCloudService), folder(kMemCloudService), files(kMemCloudService)
{
    // The order must match kEventsFile and kHeaderFile, which callers use as indexes.
    files.push_back(FileResult{core::string("e", kMemCloudService), 0, 0});
    files.push_back(FileResult{core::string("s", kMemCloudService), 0, 0});
}

void DataErrorEvent::Serialize(JsonWriteTransfer& transfer)
{
    CloudServiceEvent::Serialize(transfer);
    core::string name("delete_failed", kMemCloudService);
    transfer.Transfer(name, "name");
    DeleteFailureParameters parameters{this};
    transfer.Transfer(parameters, "custom_params");
}
} // namespace CloudWebService
} // namespace PlimoEngine
