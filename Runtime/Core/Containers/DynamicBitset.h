#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstddef>
#include <cstdint>

// A growable set of bits kept in 32-bit words under a memory label. Bits past the size are always clear,
// so growing exposes clear bits and whole-word operations need no masking.
class dynamic_bitset
{
public:
    explicit dynamic_bitset(MemLabelIdentifier label) : m_words(label) {}

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    size_t capacity() const { return m_words.capacity() * kBitsPerWord; }
    MemLabelIdentifier get_memory_label() const { return m_words.get_memory_label(); }

    // Bits beyond the old size are clear; false when the storage could not be had.
    bool resize(size_t bits);
    bool reserve(size_t bits) { return m_words.reserve(WordCount(bits)); }
    // Size 0 and the storage released.
    void free();

    bool test(size_t i) const { return (m_words[i / kBitsPerWord] >> (i % kBitsPerWord)) & 1u; }
    void set(size_t i, bool value = true)
    {
        const uint32_t mask = 1u << (i % kBitsPerWord);
        uint32_t& word = m_words[i / kBitsPerWord];
        word = value ? (word | mask) : (word & ~mask);
    }
    void reset(size_t i) { set(i, false); }
    // Every bit clear, the size kept.
    void reset_all();
    size_t count() const;

    const uint32_t* words() const { return m_words.data(); }
    size_t word_count() const { return m_words.size(); }

private:
    static constexpr size_t kBitsPerWord = 32;
    static size_t WordCount(size_t bits) { return (bits + kBitsPerWord - 1) / kBitsPerWord; }

    dynamic_array<uint32_t> m_words;
    size_t m_size = 0;
};
