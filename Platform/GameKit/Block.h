/*
 * Wraps any callable in a reference-counted Holder reached through the virtual Body. Copies add to
 * the count, moves pass the pointer on, and the last Drop destroys and frees the holder. An empty
 * Block has a null body and must be tested before it is called.
 */
#pragma once

#include "Runtime/Core/Memory/MemoryManager.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace gamekit
{
// A completion handed to the kit: a callable whose state comes from the memory manager under one label.
// Copies share that state, as copied blocks do, so handing one on costs no allocation.
template <class Signature>
class Block;

template <class R, class... Args>
class Block<R(Args...)>
{
public:
    Block() = default;
    Block(std::nullptr_t) {}
    // Without these exclusions a non-const Block would match this template better than the copy
    // constructor and be wrapped in another Block.
    template <class F, class = std::enable_if_t<!std::is_same<std::decay_t<F>, Block>::value &&
                                                 !std::is_same<std::decay_t<F>, std::nullptr_t>::value>>
    Block(F&& function)
    {
        typedef Holder<std::decay_t<F>> H;
        void* memory = AllocateWithLabel(sizeof(H), alignof(H) > 16 ? alignof(H) : 16, kLabel);
        m_Body = new (memory) H(std::forward<F>(function));
    }
    Block(const Block& other) : m_Body(other.m_Body)
    {
        if (m_Body != nullptr)
            m_Body->references.fetch_add(1, std::memory_order_relaxed);
    }
    Block(Block&& other) noexcept : m_Body(other.m_Body) { other.m_Body = nullptr; }
    // Taking other by value serves copy, move and nullptr alike; the old body leaves with it.
    Block& operator=(Block other) noexcept
    {
        std::swap(m_Body, other.m_Body);
        return *this;
    }
    ~Block() { Drop(); }

    R operator()(Args... args) const { return m_Body->Call(std::forward<Args>(args)...); }
    explicit operator bool() const { return m_Body != nullptr; }

private:
    static constexpr MemLabelIdentifier kLabel = kMemDefault;

    struct Body
    {
        std::atomic<int32_t> references{1};
        virtual ~Body() = default;
        virtual R Call(Args... args) = 0;
    };
    template <class F>
    struct Holder final : Body
    {
        explicit Holder(F f) : function(std::move(f)) {}
        R Call(Args... args) override { return function(std::forward<Args>(args)...); }
        F function;
    };

    void Drop()
    {
        // fetch_sub returns the count before the drop, so 1 means the last holder. acq_rel makes
        // other threads' writes visible before the destructor runs.
        if (m_Body != nullptr && m_Body->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            m_Body->~Body();
            FreeWithLabel(m_Body, kLabel);
        }
        m_Body = nullptr;
    }

    Body* m_Body = nullptr;
};
} // namespace gamekit
