/*
 * Passes requests on to the engine's animation allocator and keeps two records of them. The
 * request log gains an entry when an allocation succeeds and is not shortened by freeing, while
 * the map of live blocks shrinks, so a test can compare what was asked for with what is still
 * held.
 */
#pragma once

#include "Runtime/Animation/Kinevra/Memory/Allocator.h"

#include <cstdlib>
#include <map>
#include <vector>

namespace kinevra_test
{
// Engine memory that remembers every request and what is still live, so a test sees block sizes,
// alignments and leaks.
class CountingAllocator final : public kinevra::memory::Allocator
{
public:
    struct Request
    {
        size_t size;
        size_t align;
    };
    ~CountingAllocator() { Reset(); }
    void* Allocate(size_t size, size_t align) override
    {
        void* memory = m_Inner.Allocate(size, align);
        if (memory != nullptr)
        {
            requests.push_back({size, align});
            m_Live[memory] = size;
        }
        return memory;
    }
    void Deallocate(void* pointer) override
    {
        if (pointer == nullptr)
            return;
        m_Live.erase(pointer);
        m_Inner.Deallocate(pointer);
    }
    size_t LiveCount() const { return m_Live.size(); }
    // Frees what is still live but keeps the request log. The destructor runs it while m_Inner
    // still exists.
    void Reset()
    {
        for (auto& live : m_Live)
            m_Inner.Deallocate(live.first);
        m_Live.clear();
    }
    std::vector<Request> requests;

private:
    kinevra::memory::KinevraAllocator m_Inner{kMemAnimation};
    std::map<void*, size_t> m_Live;
};
} // namespace kinevra_test
