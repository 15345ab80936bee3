/*
 * Resizing, clearing and counting work on whole 32-bit words; count relies on resize having
 * cleared the unused high bits of the last word.
 */
#include "Runtime/Core/Containers/DynamicBitset.h"

#include <cstring>

bool dynamic_bitset::resize(size_t bits)
{
    const size_t words = WordCount(bits);
    if (bits < m_size)
    {
        // Keep the invariant: the bits dropped from the last kept word are cleared.
        m_words.resize_uninitialized(words);
        // Shrinking to 40 bits keeps two words and masks the second with 0xFF; a multiple of 32
        // leaves no partial word to mask.
        if (bits % kBitsPerWord != 0)
            m_words[words - 1] &= (1u << (bits % kBitsPerWord)) - 1u;
        m_size = bits;
        return true;
    }
    if (!m_words.resize_initialized(words, 0u))
        return false;
    m_size = bits;
    return true;
}

void dynamic_bitset::free()
{
    m_words.clear_dealloc();
    m_size = 0;
}

void dynamic_bitset::reset_all()
{
    if (!m_words.empty())
        std::memset(m_words.data(), 0, m_words.size() * sizeof(uint32_t));
}

size_t dynamic_bitset::count() const
{
    size_t n = 0;
    for (size_t i = 0; i < m_words.size(); ++i)
        n += size_t(__builtin_popcount(m_words[i]));
    return n;
}
