#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace PlimoEngine
{
namespace CloudWebService
{
class DataProducer;

// One event waiting in a session container, shared by reference count between the producer's jobs and
// the containers.
class QueuedEvent
{
public:
    enum Flags : uint32_t
    {
        kFlushAtOnce = 1u << 0,
        kSaveAtOnce = 1u << 1,
    };

    enum DispatchFormat : uint32_t
    {
        kFormatConfigured = 0,
        kFormatLines = 2,
        kFormatRawPost = 3,
    };

    // Reference count 1; Release at 0 frees it.
    static QueuedEvent* Create(const char* json, size_t jsonLength, uint32_t flags, uint32_t format = 0,
                               const char* customUrl = nullptr);

    void Retain() { m_ReferenceCount.fetch_add(1, std::memory_order_seq_cst); }
    void Release();
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_seq_cst); }

    const core::string& GetJson() const { return m_Json; }
    const core::string& GetCustomUrl() const { return m_CustomUrl; }
    uint32_t GetFlags() const { return m_Flags; }
    uint32_t GetFormat() const { return m_Format; }
    DataProducer* GetProducer() const { return m_Producer; }
    void SetProducer(DataProducer* producer) { m_Producer = producer; }

    // Only Release destroys a queued event.
    ~QueuedEvent() = default;

private:
    QueuedEvent();

    core::string m_Json;
    core::string m_CustomUrl;
    uint32_t m_Flags = 0;
    DataProducer* m_Producer = nullptr;
    uint32_t m_Format = 0;
    std::atomic<int32_t> m_ReferenceCount{1};
};
} // namespace CloudWebService
} // namespace PlimoEngine
