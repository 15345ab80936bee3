#include "Runtime/Core/Memory/PageAllocator.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstdio>
#include <cstring>

namespace
{
// The pool's memory limit as a byte count; kept to the engine's byte formatting ("256.0 MB").
constexpr uint64_t kMaxPoolBytes = 268435456;

void FormatByteCount(uint64_t bytes, char* out, size_t outSize)
{
    static const char* const kUnits[] = {"B", "KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes);
    int unit = 0;
    while (value >= 1024.0 && unit < 4)
    {
        value /= 1024.0;
        ++unit;
    }
    if (unit == 0)
        std::snprintf(out, outSize, "%llu B", static_cast<unsigned long long>(bytes));
    else
        std::snprintf(out, outSize, "%.1f %s", value, kUnits[unit]);
}
} // namespace

PageAllocator::PageAllocator(const char* name, MemLabelIdentifier label) : m_Label(label), m_Name(name)
{
    std::memset(m_Pages, 0, sizeof(m_Pages));
}

PageAllocator::~PageAllocator()
{
    ReleaseAll();
}

void* PageAllocator::AllocatePage(size_t size)
{
    const int index = m_PageCount.fetch_add(1);
    if (index >= kMaxPages)
    {
        char limit[32];
        FormatByteCount(kMaxPoolBytes, limit, sizeof(limit));
        char message[256];
        std::snprintf(message, sizeof(message), "%s Page Allocator out of memory. Maximum allowed memory: %s",
                      m_Name, limit);
        LogMessage(message, 0, "", 0, kLogModeInternalError, 0);
        return nullptr;
    }
    void* page = AllocateWithLabel(size, kPageAlignment, m_Label, kAllocateOptionsNone);
    m_Pages[index] = page;
    return page;
}

void PageAllocator::ReleaseAll()
{
    const int count = m_PageCount.load();
    const int recorded = count < kMaxPages ? count : kMaxPages;
    for (int i = 0; i < recorded; ++i)
    {
        FreeWithLabel(m_Pages[i], m_Label);
        m_Pages[i] = nullptr;
    }
    m_PageCount.store(0);
}

void PagedBuffer::Initialize(PageAllocator& allocator)
{
    m_Allocator = &allocator;
    AcquireNewPage(kFirstPageSize);
}

void PagedBuffer::AcquireNewPage(uint32_t size)
{
    m_Page = static_cast<char*>(m_Allocator->AllocatePage(size));
    m_Used = 0;
    // No page means no room, so writers that check the capacity never write through null.
    m_Capacity = m_Page != nullptr ? size : 0;
}

void PagedBuffer::Clear()
{
    m_Page = nullptr;
    m_Used = 0;
    m_Capacity = 0;
    m_Allocator = nullptr;
}
