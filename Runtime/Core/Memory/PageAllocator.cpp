/*
 * Hands out pages through an atomic counter and frees them together, while PagedBuffer keeps a
 * write position in one page at a time. The buffer does not own its page, so after ReleaseAll it
 * must be initialized again before it is written to.
 */
#include "Runtime/Core/Memory/PageAllocator.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

#include <cstdio>
#include <cstring>

namespace
{
// 8,192 pages of the default 32 KiB.
constexpr int64_t kMaxPoolBytes = 268435456;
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
    // fetch_add gives each caller its own slot, so threads store their pages without a lock. Calls
    // past the limit still raise the counter.
    const int index = m_PageCount.fetch_add(1);
    if (index >= kMaxPages)
    {
        const core::string limit = FormatBytes(kMaxPoolBytes);
        char message[256];
        std::snprintf(message, sizeof(message), "%s Page Allocator out of memory. Maximum allowed memory: %s",
                      m_Name, limit.c_str());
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
    // After 8195 calls the count is 8195, yet only 8192 slots exist.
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

// The page itself stays with the allocator. Initialize must run before the next AcquireNewPage,
// which uses m_Allocator.
void PagedBuffer::Clear()
{
    m_Page = nullptr;
    m_Used = 0;
    m_Capacity = 0;
    m_Allocator = nullptr;
}
