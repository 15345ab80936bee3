#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// A pool of pages handed out by index from any thread and freed all together, for per-frame queues
// that grow page by page.
class PageAllocator
{
public:
    static constexpr int kMaxPages = 8192;
    static constexpr size_t kPageAlignment = 64;

    PageAllocator(const char* name, MemLabelIdentifier label);
    ~PageAllocator();

    PageAllocator(const PageAllocator&) = delete;
    PageAllocator& operator=(const PageAllocator&) = delete;

    // Null when the pool already has kMaxPages pages or the label's allocator fails.
    void* AllocatePage(size_t size);
    // Frees every page; no other thread may use the pool meanwhile.
    void ReleaseAll();

    int GetPageCount() const { return m_PageCount.load(); }
    const char* GetName() const { return m_Name; }
    MemLabelIdentifier GetLabel() const { return m_Label; }

private:
    MemLabelIdentifier m_Label;
    const char* m_Name;
    void* m_Pages[kMaxPages];
    std::atomic<int> m_PageCount{0};
};

// A write cursor over pages of a PageAllocator; its users write into the current page and ask for a
// new one when it is full.
class PagedBuffer
{
public:
    static constexpr uint32_t kFirstPageSize = 32768;

    PagedBuffer() = default;

    // Takes a first page of kFirstPageSize bytes.
    void Initialize(PageAllocator& allocator);
    // Takes a new page of the given size and starts writing at its beginning.
    void AcquireNewPage(uint32_t size);
    void Clear();

    char* GetPage() const { return m_Page; }
    uint32_t GetUsed() const { return m_Used; }
    uint32_t GetCapacity() const { return m_Capacity; }
    void SetUsed(uint32_t used) { m_Used = used; }
    PageAllocator* GetAllocator() const { return m_Allocator; }

private:
    char* m_Page = nullptr;
    uint32_t m_Used = 0;
    uint32_t m_Capacity = 0;
    PageAllocator* m_Allocator = nullptr;
};
