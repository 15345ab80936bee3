/*
 * Provides the clock that requests share and the reference-counted end of life of both handler
 * kinds, whose count starts at 1 for the creator.
 */
#include "Runtime/Networking/WebRequest/WebRequestHandlers.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Networking/WebRequest/TransportiPhone.h"

#include <chrono>

double WebRequestSecondsSinceStart()
{
    // Set once, by the first call, even when threads race.
    static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

DownloadHandler::DownloadHandler() : m_ContentType(kMemWebRequest)
{
}

DownloadHandler::~DownloadHandler() = default;

void DownloadHandler::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    // The virtual destructor runs the derived one first. The free takes this as the start of the
    // block, so DownloadHandler must sit at the start of the derived object.
    this->~DownloadHandler();
    FreeWithLabel(this, kMemWebRequest);
}

bool DownloadHandler::NeedsMainThreadCompletion(void*)
{
    return false;
}

WebRequestError DownloadHandler::OnStart()
{
    // An override that skips this leaves the start at 0 and EstimateRemainingTime with too low a
    // rate.
    m_StartTime = WebRequestSecondsSinceStart();
    return kWebErrorOK;
}

double DownloadHandler::EstimateRemainingTime() const
{
    return EstimateRemainingDownloadTime(int32_t(GetReceivedBytes()), int32_t(GetExpectedLength()), m_StartTime,
                                         WebRequestSecondsSinceStart());
}

UploadHandler::UploadHandler() : m_ContentType(kMemWebRequest)
{
}

UploadHandler::~UploadHandler() = default;

void UploadHandler::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    this->~UploadHandler();
    FreeWithLabel(this, kMemWebRequest);
}
