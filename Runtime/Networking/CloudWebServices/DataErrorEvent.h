#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Networking/CloudWebServices/CloudServiceEvent.h"

namespace PlimoEngine
{
namespace CloudWebService
{
// Reports a session folder that could not be deleted: the archive folder, the session folder and, for
// the events file "e" and then the header file "s", whether it was deleted and whether another process
// held a lock on it.
class DataErrorEvent : public CloudServiceEvent
{
public:
    struct FileResult
    {
        core::string name;
        int32_t result; // 1 deleted, 0 still there
        int32_t locked; // 1 another process held a lock on it

        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(name, "name");
            transfer.Transfer(result, "result");
            transfer.Transfer(locked, "locked");
        }
    };

    enum
    {
        kEventsFile = 0,
        kHeaderFile = 1
    };

    DataErrorEvent();

    void Serialize(JsonWriteTransfer& transfer) override;

    core::string path;
    core::string folder;
    dynamic_array<FileResult> files;
};
} // namespace CloudWebService
} // namespace PlimoEngine
