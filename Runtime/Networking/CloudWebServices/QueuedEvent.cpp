#include "Runtime/Networking/CloudWebServices/QueuedEvent.h"

#include "Runtime/Core/Memory/MemoryManager.h"

namespace PlimoEngine
{
namespace CloudWebService
{
QueuedEvent::QueuedEvent() : m_Json(kMemCloudService), m_CustomUrl(kMemCloudService)
{
}

QueuedEvent* QueuedEvent::Create(const char* json, size_t jsonLength, uint32_t flags, uint32_t format,
                                 const char* customUrl)
{
    QueuedEvent* event = PLIMO_NEW(QueuedEvent, kMemCloudService)();
    event->m_Json.assign(json, jsonLength);
    if (customUrl != nullptr)
        event->m_CustomUrl.assign(customUrl);
    event->m_Flags = flags;
    event->m_Format = format;
    return event;
}

void QueuedEvent::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        DeleteWithLabel(this, kMemCloudService);
}
} // namespace CloudWebService
} // namespace PlimoEngine
