/*
 * Implements a string whose characters live in one of three places: the embedded buffer when
 * m_data is null, an owned heap block when m_capacity is not 0, or borrowed outside text when
 * m_data is set and m_capacity is 0. Modifying methods first bring borrowed text into private
 * storage through reallocate or allocate_for_assign. Growth goes through resize and reallocate,
 * and the methods that accept text handle a source that lies inside the string itself. Heap blocks
 * are allocated and freed under the string's own label, which decides whether a move can hand a
 * block over.
 */
#include "Runtime/Core/Strings/CoreString.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <algorithm>
#include <cstdint>
#include <ostream>

namespace core
{
namespace
{
const size_t kStringAlignment = 16;

// Pointer range test that is defined for unrelated pointers.
bool IsWithin(const char* p, const char* begin, size_t size)
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(p);
    const uintptr_t first = reinterpret_cast<uintptr_t>(begin);
    return value >= first && value < first + size;
}
} // namespace

// Leaves m_data as it was, so callers must overwrite it at once. Embedded and borrowed text is not
// freed.
void StringStorageDefault<char>::free_owned()
{
    if (owns_data())
        FreeWithLabel(m_data, m_label);
}

// Picks storage for n characters without keeping the old ones, which assign is about to overwrite.
// It frees nothing, so an owned block has to be released beforehand; m_size and the terminator are
// left to the caller.
void StringStorageDefault<char>::allocate_for_assign(size_t n)
{
    if (n <= kInlineCapacity)
    {
        m_data = nullptr;
        return;
    }
    m_data = static_cast<char*>(AllocateWithLabel(n + 1, kStringAlignment, m_label));
    m_capacity = n;
}

// Moves the existing characters to storage for n characters plus a terminator, and turns borrowed
// text into private text. Embedded text stays where it is when n fits kInlineCapacity.
void StringStorageDefault<char>::reallocate(size_t n)
{
    if (m_data == nullptr)
    {
        if (n <= kInlineCapacity)
            return;
        char* block = static_cast<char*>(AllocateWithLabel(n + 1, kStringAlignment, m_label));
        std::memcpy(block, m_embedded, m_size + 1);
        m_data = block;
        m_capacity = n;
        return;
    }
    // Never keep more characters than the new storage holds.
    const size_t keep = std::min(m_size, n);
    if (m_capacity != 0)
    {
        if (n > kInlineCapacity)
        {
            m_data = static_cast<char*>(ReallocateWithLabel(m_data, n + 1, kStringAlignment, m_label));
            m_capacity = n;
            return;
        }
        // The heap block is freed last, because the characters are still being read from it.
        char* old = m_data;
        std::memcpy(m_embedded, old, keep);
        m_embedded[keep] = '\0';
        m_data = nullptr;
        m_size = keep;
        FreeWithLabel(old, m_label);
        return;
    }
    // Borrowed: copy into private storage, free nothing.
    const char* borrowed = m_data;
    if (n <= kInlineCapacity)
    {
        std::memcpy(m_embedded, borrowed, keep);
        // Borrowed text need not end in a NUL, so the terminator is written here instead of being
        // copied.
        m_embedded[keep] = '\0';
        m_data = nullptr;
    }
    else
    {
        char* block = static_cast<char*>(AllocateWithLabel(n + 1, kStringAlignment, m_label));
        std::memcpy(block, borrowed, keep);
        block[keep] = '\0';
        m_data = block;
        m_capacity = n;
    }
    m_size = keep;
}

// Starting with the other string's label lets the new string take over its heap block and later
// free it under the label it was allocated with. Embedded text is copied and borrowed text is
// borrowed again; in both cases the source keeps its contents.
basic_string<char>::basic_string(basic_string&& other) noexcept : StringStorageDefault(other.m_label)
{
    if (other.owns_data())
    {
        m_data = other.m_data;
        m_capacity = other.m_capacity;
        m_size = other.m_size;
        // Without this both strings would own the block and free it twice.
        other.m_data = nullptr;
        other.m_capacity = 0;
        other.m_size = 0;
    }
    else
        assign_string(other);
}

basic_string<char>& basic_string<char>::operator=(basic_string&& other) noexcept
{
    if (this == &other)
        return *this;
    // Heap blocks change hands only between strings of the same label.
    if (other.owns_data() && other.m_label == m_label)
    {
        free_owned();
        m_data = other.m_data;
        m_capacity = other.m_capacity;
        m_size = other.m_size;
        other.m_data = nullptr;
        other.m_capacity = 0;
        other.m_size = 0;
        return *this;
    }
    // Reached for embedded or borrowed text and for a heap block under another label; the source
    // is left unchanged.
    return assign_string(other);
}

basic_string<char>& basic_string<char>::assign(const char* text, size_t n)
{
    const char* own = chars();
    // Assigning 5 characters from offset 6 of "hello world" moves "world" to the front and sets
    // the size to 5. The general path below could free or overwrite the source before reading it.
    if (m_size != 0 && IsWithin(text, own, m_size))
    {
        // A range of our own characters: move it to the front in place.
        const size_t offset = static_cast<size_t>(text - own);
        n = std::min(n, m_size - offset);
        // Private storage is needed before writing. The position is kept as an offset because text
        // still points into the borrowed characters afterwards.
        if (is_external())
            reallocate(m_size);
        char* characters = writable_chars();
        if (offset != 0)
            std::memmove(characters, characters + offset, n);
        characters[n] = '\0';
        m_size = n;
        return *this;
    }
    // Borrowed text has no block to free, so new storage is simply chosen.
    if (is_external())
        allocate_for_assign(n);
    else if (capacity() < n)
    {
        free_owned();
        allocate_for_assign(n);
    }
    char* characters = writable_chars();
    if (n != 0)
        std::memcpy(characters, text, n);
    characters[n] = '\0';
    m_size = n;
    return *this;
}

basic_string<char>& basic_string<char>::assign_string(const basic_string& other)
{
    if (this == &other)
        return *this;
    // Borrowing spreads to the copy: both strings then point at the same outside text, which must
    // outlive them both or be copied first.
    if (other.is_external())
        return assign_external(other.m_data, other.m_size);
    return assign(other.chars(), other.m_size);
}

// Stores the pointer without copying; a capacity of 0 marks it as borrowed. The text needs no
// terminator, but must stay alive while the string refers to it.
basic_string<char>& basic_string<char>::assign_external(const char* text, size_t n)
{
    free_owned();
    m_data = const_cast<char*>(text);
    m_capacity = 0;
    m_size = n;
    return *this;
}

void basic_string<char>::clear()
{
    free_owned();
    m_data = nullptr;
    m_capacity = 0;
    m_size = 0;
}

// For borrowed text this const call changes m_data to a private copy, so later calls return that
// copy without copying again.
const char* basic_string<char>::c_str() const
{
    // Terminating a borrowed string means copying it; the text itself does not change.
    if (is_external())
        const_cast<basic_string*>(this)->reallocate(m_size);
    return chars();
}

// The caller may write through the result, so borrowed text is copied first and the outside
// characters stay untouched.
char* basic_string<char>::data()
{
    if (is_external())
        reallocate(m_size);
    return writable_chars();
}

// New characters between the old and the new size are not filled in; append and insert write them
// right afterwards. Shrinking keeps an owned block.
void basic_string<char>::resize(size_t n, bool allowGrowth)
{
    const size_t current = capacity();
    // Doubling keeps repeated small appends from reallocating each time: with a capacity of 32, a
    // size of 33 gives 64, while a size of 100 gives exactly 100.
    if (current < n)
        reallocate(allowGrowth && n < 2 * current ? 2 * current : n);
    else if (is_external())
        reallocate(n);
    m_size = n;
    writable_chars()[n] = '\0';
}

void basic_string<char>::reserve(size_t n)
{
    if (n >= capacity())
        reallocate(n);
}

basic_string<char>& basic_string<char>::append(const char* text, size_t n)
{
    if (n == 0)
        return *this;
    const size_t oldSize = m_size;
    // Borrowed text, with its capacity of 0, fails this test and takes the path below, so nothing
    // is written into it.
    if (m_data == nullptr ? oldSize + n <= kInlineCapacity : (m_capacity != 0 && oldSize + n <= m_capacity))
    {
        // Room already: no storage change, so a source inside the string stays valid.
        char* characters = writable_chars();
        std::memmove(characters + oldSize, text, n);
        m_size = oldSize + n;
        characters[m_size] = '\0';
        return *this;
    }
    const char* own = chars();
    const bool fromSelf = oldSize != 0 && IsWithin(text, own, oldSize);
    // resize may free the block that text points into, so the position is remembered as an offset
    // and applied to the new storage.
    const size_t offset = fromSelf ? static_cast<size_t>(text - own) : 0;
    resize(oldSize + n, true);
    char* characters = writable_chars();
    if (fromSelf)
        text = characters + offset;
    std::memmove(characters + oldSize, text, n);
    return *this;
}

basic_string<char>& basic_string<char>::append(size_t count, char c)
{
    if (count == 0)
        return *this;
    const size_t oldSize = m_size;
    resize(oldSize + count, true);
    std::memset(writable_chars() + oldSize, c, count);
    return *this;
}

basic_string<char>& basic_string<char>::insert(size_t position, const char* text, size_t n)
{
    if (n == 0)
        return *this;
    // A position past the end means appending.
    if (position > m_size)
        position = m_size;
    if (m_size != 0 && IsWithin(text, chars(), m_size))
    {
        // Growing could free the source and shifting the tail could overwrite it, so it is copied
        // out first. The copy lies outside this string, so the nested call does not come back
        // here.
        basic_string copy(text, n, m_label);
        return insert(position, copy.chars(), n);
    }
    const size_t oldSize = m_size;
    resize(oldSize + n, true);
    char* characters = writable_chars();
    // Inserting "cd" at 2 in "abef" moves "ef" from 2 to 4, then fills the gap. The ranges may
    // overlap, hence memmove.
    std::memmove(characters + position + n, characters + position, oldSize - position);
    std::memcpy(characters + position, text, n);
    return *this;
}

basic_string<char>& basic_string<char>::replace(size_t position, size_t n, const char* text,
                                                size_t textLength)
{
    if (position > m_size)
        position = m_size;
    // Checked before erase, which would already shift or cut off a source inside the string.
    if (m_size != 0 && IsWithin(text, chars(), m_size))
    {
        basic_string copy(text, textLength, m_label);
        return replace(position, n, copy.chars(), textLength);
    }
    erase(position, n);
    return insert(position, text, textLength);
}

basic_string<char>& basic_string<char>::erase(size_t position, size_t n)
{
    if (position > m_size)
        return *this;
    // A count reaching past the end, npos included, is cut to what remains: in "hello", erasing
    // from 1 with npos removes 4 characters.
    const size_t m = std::min(m_size - position, n);
    if (m == 0)
        return *this;
    // Fetched after the early returns, so an erase that removes nothing does not copy borrowed
    // text.
    char* characters = data();
    std::memmove(characters + position, characters + position + m, m_size - position - m);
    m_size -= m;
    characters[m_size] = '\0';
    return *this;
}

size_t basic_string<char>::find(const char* text, size_t position, size_t n) const
{
    if (n == 0)
        return position;
    // Testing position first keeps the subtraction from wrapping below zero.
    if (position > m_size || n > m_size - position)
        return npos;
    const char* characters = chars();
    // The number of possible starts: with size 5, position 1 and n 2 it is 3, namely 1, 2 and 3.
    // Limiting memchr to these keeps memcmp within the text.
    const size_t candidates = m_size - position - n + 1;
    for (size_t i = position; i < position + candidates; ++i)
    {
        const void* hit = std::memchr(characters + i, text[0], position + candidates - i);
        if (hit == nullptr)
            return npos;
        // Jumps to the next occurrence of the first character; if the rest differs, the loop goes
        // on one past it.
        i = static_cast<size_t>(static_cast<const char*>(hit) - characters);
        if (std::memcmp(characters + i, text, n) == 0)
            return i;
    }
    return npos;
}

size_t basic_string<char>::find(char c, size_t position) const
{
    if (position >= m_size)
        return npos;
    const void* hit = std::memchr(chars() + position, c, m_size - position);
    return hit == nullptr ? npos : static_cast<size_t>(static_cast<const char*>(hit) - chars());
}

size_t basic_string<char>::rfind(const char* text, size_t position, size_t n) const
{
    if (n > m_size)
        return npos;
    // The last start at which n characters still fit. The check above keeps the subtraction from
    // wrapping, and an empty text matches here at once.
    size_t i = std::min(position, m_size - n);
    const char* characters = chars();
    for (;; --i)
    {
        if (std::memcmp(characters + i, text, n) == 0)
            return i;
        // Tested before the decrement, because an unsigned index would wrap past 0.
        if (i == 0)
            return npos;
    }
}

size_t basic_string<char>::rfind(char c, size_t position) const
{
    return rfind(&c, position, 1);
}

size_t basic_string<char>::find_first_of(const char* set, size_t position) const
{
    // strchr also finds the set's own terminator, so a NUL inside the string is explicitly ruled
    // out as a match.
    for (size_t i = position; i < m_size; ++i)
        if (std::strchr(set, chars()[i]) != nullptr && chars()[i] != '\0')
            return i;
    return npos;
}

size_t basic_string<char>::find_last_of(const char* set, size_t position) const
{
    // Needed because m_size - 1 would wrap for an empty string.
    if (m_size == 0)
        return npos;
    for (size_t i = std::min(position, m_size - 1);; --i)
    {
        if (chars()[i] != '\0' && std::strchr(set, chars()[i]) != nullptr)
            return i;
        if (i == 0)
            return npos;
    }
}

size_t basic_string<char>::find_first_not_of(const char* set, size_t position) const
{
    // Here a NUL inside the string counts as not in the set and is therefore a hit.
    for (size_t i = position; i < m_size; ++i)
        if (chars()[i] == '\0' || std::strchr(set, chars()[i]) == nullptr)
            return i;
    return npos;
}

size_t basic_string<char>::find_last_not_of(const char* set, size_t position) const
{
    if (m_size == 0)
        return npos;
    for (size_t i = std::min(position, m_size - 1);; --i)
    {
        if (chars()[i] == '\0' || std::strchr(set, chars()[i]) == nullptr)
            return i;
        if (i == 0)
            return npos;
    }
}

// Bytes compare as unsigned, so values above 127 sort after ASCII. If the common part is equal,
// the length difference decides: "ab" against "abc" gives -1. The sign matters, not the size of
// the result.
int basic_string<char>::compare(const char* text, size_t n) const
{
    const unsigned char* a = reinterpret_cast<const unsigned char*>(chars());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text);
    const size_t common = std::min(m_size, n);
    for (size_t i = 0; i < common; ++i)
        if (a[i] != b[i])
            return static_cast<int>(a[i]) - static_cast<int>(b[i]);
    return static_cast<int>(static_cast<int64_t>(m_size) - static_cast<int64_t>(n));
}

basic_string<char> basic_string<char>::substr(size_t position, size_t n) const
{
    if (position > m_size)
        position = m_size;
    // An n larger than the rest is cut, and a position at or past the end gives an empty string
    // under the same label.
    return basic_string(chars() + position, std::min(n, m_size - position), m_label);
}

// Three moves that leave each string its own label: heap blocks change hands if the labels match,
// otherwise their characters are copied.
void basic_string<char>::swap(basic_string& other) noexcept
{
    basic_string temporary(std::move(other));
    other = std::move(*this);
    *this = std::move(temporary);
}

string ConcatStrings(const string& a, const string& b)
{
    string result(a.get_memory_label());
    // Reserving the total up front means that neither the assign nor the append has to grow the
    // storage. The result uses the label of a.
    result.reserve(a.size() + b.size());
    result.assign(a.data(), a.size());
    result.append(b.data(), b.size());
    return result;
}

string operator+(const string& a, const char* b)
{
    const size_t length = std::strlen(b);
    string result(a.get_memory_label());
    result.reserve(a.size() + length);
    result.assign(a.data(), a.size());
    result.append(b, length);
    return result;
}

string operator+(const char* a, const string& b)
{
    const size_t length = std::strlen(a);
    // The left operand is a plain pointer without a label, so the right one supplies it.
    string result(b.get_memory_label());
    result.reserve(length + b.size());
    result.assign(a, length);
    result.append(b.data(), b.size());
    return result;
}

string operator+(const string& a, char b)
{
    string result(a.get_memory_label());
    result.reserve(a.size() + 1);
    result.assign(a.data(), a.size());
    result.push_back(b);
    return result;
}

std::ostream& operator<<(std::ostream& stream, const string& text)
{
    // Writes by length, so NULs inside the text are written too; as unformatted output it ignores
    // the stream's width and fill.
    return stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}
} // namespace core

// Works on a copy and changes just the ASCII letters A to Z by adding 32, so 'A' (65) becomes 'a'
// (97). Other bytes, including those of UTF-8 sequences, stay as they are, whatever the locale.
core::string ToLower(const core::string& text)
{
    core::string result(text.data(), text.size(), text.get_memory_label());
    char* characters = result.data();
    for (size_t i = 0; i < result.size(); ++i)
        if (characters[i] >= 'A' && characters[i] <= 'Z')
            characters[i] = static_cast<char>(characters[i] + ('a' - 'A'));
    return result;
}

core::string ToUpper(const core::string& text)
{
    core::string result(text.data(), text.size(), text.get_memory_label());
    // Fetched once before the loop, which changes characters in place and never the length.
    char* characters = result.data();
    for (size_t i = 0; i < result.size(); ++i)
        if (characters[i] >= 'a' && characters[i] <= 'z')
            characters[i] = static_cast<char>(characters[i] - ('a' - 'A'));
    return result;
}
