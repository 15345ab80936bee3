/*
 * Provides the base answers that hold when a subclass overrides nothing: data is accepted and
 * ignored, the length and completion notices do nothing, and progress reads 0.
 */
#include "Managed/PlimoEngine/Networking/DownloadHandler.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

namespace PlimoEngine::Networking
{
bool DownloadHandler::ReceiveData(brenic::Ref<brenic::Array<uint8_t>>, int32_t)
{
    // True lets the delivery go on, so a subclass that overrides only CompleteContent is not cut
    // short.
    return true;
}

void DownloadHandler::ReceiveContentLength(int32_t)
{
}

void DownloadHandler::CompleteContent()
{
}

float DownloadHandler::GetProgress()
{
    return 0.0f;
}
} // namespace PlimoEngine::Networking

using PlimoEngine::Networking::DownloadHandler;

// Registers the base methods by the names that overrides must match.
PLIMO_DESCRIBE(DownloadHandler, kPlimoEngineImage, "PlimoEngine.Networking", "DownloadHandler")
{
    d.Method("ReceiveData", &DownloadHandler::ReceiveData);
    d.Method("ReceiveContentLength", &DownloadHandler::ReceiveContentLength);
    d.Method("CompleteContent", &DownloadHandler::CompleteContent);
    d.Method("GetProgress", &DownloadHandler::GetProgress);
}
