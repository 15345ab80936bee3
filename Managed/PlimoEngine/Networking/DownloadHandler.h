#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// The managed end of a script-backed download handler: the engine hands it the response's length and
// its bytes on the main thread, and tells it when the content is complete. Subclasses override what
// they need; ReceiveData answering false stops the delivery.

namespace PlimoEngine::Networking
{
class DownloadHandler : public System::Object
{
    PLIMO_CLASS(DownloadHandler, System::Object)
public:
    virtual bool ReceiveData(brenic::Ref<brenic::Array<uint8_t>> data, int32_t dataLength);
    virtual void ReceiveContentLength(int32_t contentLength);
    virtual void CompleteContent();
    virtual float GetProgress();
};
} // namespace PlimoEngine::Networking
