#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"

#include <cstddef>
#include <cstring>
#include <iosfwd>

namespace core
{
template <typename T>
class StringStorageDefault;

// Storage of the engine byte string. Three states:
//   inline   - data null, up to 15 characters and a NUL inside the object;
//   owned    - data points at a heap block of capacity + 1 bytes under the label, capacity word not 0;
//   borrowed - data points at characters owned elsewhere (capacity word 0); never written through,
//              and replaced by private storage before any change.
template <>
class StringStorageDefault<char>
{
public:
    enum : size_t
    {
        kInlineCapacity = 15
    };

    MemLabelIdentifier get_memory_label() const { return m_label; }
    bool is_embedded() const { return m_data == nullptr; }
    bool owns_data() const { return m_data != nullptr && m_capacity != 0; }
    bool is_external() const { return m_data != nullptr && m_capacity == 0; }
    // Characters that fit without a new heap block (the size for a borrowed string).
    size_t capacity() const
    {
        if (m_data == nullptr)
            return kInlineCapacity;
        return m_capacity != 0 ? m_capacity : m_size;
    }

protected:
    explicit StringStorageDefault(MemLabelIdentifier label)
        : m_data(nullptr), m_capacity(0), m_size(0), m_label(label)
    {
    }

    const char* chars() const { return m_data != nullptr ? m_data : m_embedded; }
    char* writable_chars() { return m_data != nullptr ? m_data : m_embedded; }

    // Moves the characters into storage for n characters (see the states above).
    void reallocate(size_t n);
    void allocate_for_assign(size_t n);
    void free_owned();

    char* m_data;
    union
    {
        char m_embedded[kInlineCapacity + 1];
        size_t m_capacity;
    };
    size_t m_size;
    MemLabelIdentifier m_label;
};

template <typename T, typename Storage = StringStorageDefault<T>>
class basic_string;

// Marks the constructor that borrows characters instead of copying them.
struct borrow_external_t
{
};
inline constexpr borrow_external_t borrow_external{};

// The engine byte string: carries the memory label of its storage, keeps up to 15 bytes inline and
// can borrow characters it does not own until it changes them. Lengths are size_t; an int second
// argument of a constructor is a memory label.
template <>
class basic_string<char, StringStorageDefault<char>> : public StringStorageDefault<char>
{
public:
    typedef char value_type;
    typedef size_t size_type;
    typedef char* iterator;
    typedef const char* const_iterator;
    static constexpr size_t npos = static_cast<size_t>(-1);

    basic_string() : StringStorageDefault(kMemString) {}
    explicit basic_string(MemLabelIdentifier label) : StringStorageDefault(label) {}
    basic_string(const char* text) : StringStorageDefault(kMemString) { assign(text); }
    basic_string(const char* text, MemLabelIdentifier label) : StringStorageDefault(label) { assign(text); }
    basic_string(const char* text, size_t n) : StringStorageDefault(kMemString) { assign(text, n); }
    basic_string(const char* text, size_t n, MemLabelIdentifier label) : StringStorageDefault(label)
    {
        assign(text, n);
    }
    basic_string(const char* first, const char* last, MemLabelIdentifier label = kMemString)
        : StringStorageDefault(label)
    {
        assign(first, static_cast<size_t>(last - first));
    }
    // Views the characters without copying; the string takes its own copy before any change.
    basic_string(borrow_external_t, const char* text, size_t n, MemLabelIdentifier label = kMemString)
        : StringStorageDefault(label)
    {
        assign_external(text, n);
    }
    basic_string(const basic_string& other) : StringStorageDefault(other.m_label) { assign_string(other); }
    basic_string(const basic_string& other, MemLabelIdentifier label) : StringStorageDefault(label)
    {
        assign_string(other);
    }
    basic_string(basic_string&& other) noexcept;
    ~basic_string() { free_owned(); }

    basic_string& operator=(const basic_string& other) { return assign_string(other); }
    basic_string& operator=(basic_string&& other) noexcept;
    basic_string& operator=(const char* text) { return assign(text); }

    basic_string& assign(const char* text, size_t n);
    basic_string& assign(const char* text) { return assign(text, std::strlen(text)); }
    basic_string& assign(const basic_string& other) { return assign_string(other); }
    basic_string& assign_string(const basic_string& other);
    basic_string& assign_external(const char* text, size_t n);
    void clear();

    size_t size() const { return m_size; }
    size_t length() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // Always NUL-terminated: a borrowed string takes a private copy first.
    const char* c_str() const;
    // Read-only view; a borrowed string's characters need not be terminated.
    const char* data() const { return chars(); }
    // Writable characters; a borrowed string takes a private copy first.
    char* data();
    const char* begin() const { return chars(); }
    const char* end() const { return chars() + m_size; }
    char* begin() { return data(); }
    char* end() { return data() + m_size; }
    char operator[](size_t i) const { return chars()[i]; }
    char& operator[](size_t i) { return data()[i]; }
    char front() const { return chars()[0]; }
    char back() const { return chars()[m_size - 1]; }

    // Bytes between the old and the new size are left as they were.
    void resize(size_t n, bool allowGrowth = false);
    void reserve(size_t n);

    basic_string& append(const char* text, size_t n);
    basic_string& append(const char* text) { return append(text, std::strlen(text)); }
    basic_string& append(const basic_string& other) { return append(other.chars(), other.m_size); }
    basic_string& append(size_t count, char c);
    void push_back(char c) { append(&c, 1); }
    basic_string& operator+=(const basic_string& other) { return append(other); }
    basic_string& operator+=(const char* text) { return append(text); }
    basic_string& operator+=(char c) { return append(&c, 1); }
    basic_string& insert(size_t position, const char* text, size_t n);
    basic_string& insert(size_t position, const char* text)
    {
        return insert(position, text, std::strlen(text));
    }
    basic_string& insert(size_t position, const basic_string& other)
    {
        return insert(position, other.chars(), other.m_size);
    }
    basic_string& replace(size_t position, size_t n, const char* text, size_t textLength);
    basic_string& replace(size_t position, size_t n, const char* text)
    {
        return replace(position, n, text, std::strlen(text));
    }
    basic_string& erase(size_t position = 0, size_t n = npos);

    size_t find(const char* text, size_t position, size_t n) const;
    size_t find(const char* text, size_t position = 0) const
    {
        return find(text, position, std::strlen(text));
    }
    size_t find(const basic_string& other, size_t position = 0) const
    {
        return find(other.chars(), position, other.m_size);
    }
    size_t find(char c, size_t position = 0) const;
    size_t rfind(const char* text, size_t position, size_t n) const;
    size_t rfind(const char* text, size_t position = npos) const
    {
        return rfind(text, position, std::strlen(text));
    }
    size_t rfind(char c, size_t position = npos) const;
    size_t find_first_of(const char* set, size_t position = 0) const;
    size_t find_last_of(const char* set, size_t position = npos) const;
    size_t find_first_not_of(const char* set, size_t position = 0) const;
    size_t find_last_not_of(const char* set, size_t position = npos) const;

    int compare(const basic_string& other) const { return compare(other.chars(), other.m_size); }
    int compare(const char* text) const { return compare(text, std::strlen(text)); }
    int compare(const char* text, size_t n) const;

    basic_string substr(size_t position = 0, size_t n = npos) const;

    void swap(basic_string& other) noexcept;
};

typedef basic_string<char> string;

// Concatenations take the label of the engine-string operand (the left one for two strings).
string ConcatStrings(const string& a, const string& b);
string operator+(const string& a, const char* b);
string operator+(const char* a, const string& b);
inline string operator+(const string& a, const string& b)
{
    return ConcatStrings(a, b);
}
string operator+(const string& a, char b);

inline bool operator==(const string& a, const string& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}
inline bool operator==(const string& a, const char* b)
{
    return a.compare(b) == 0;
}
inline bool operator==(const char* a, const string& b)
{
    return b.compare(a) == 0;
}
inline bool operator!=(const string& a, const string& b)
{
    return !(a == b);
}
inline bool operator!=(const string& a, const char* b)
{
    return !(a == b);
}
inline bool operator!=(const char* a, const string& b)
{
    return !(b == a);
}
inline bool operator<(const string& a, const string& b)
{
    return a.compare(b) < 0;
}
inline bool operator<(const string& a, const char* b)
{
    return a.compare(b) < 0;
}
inline bool operator<(const char* a, const string& b)
{
    return b.compare(a) > 0;
}
inline bool operator>(const string& a, const string& b)
{
    return b < a;
}
inline bool operator<=(const string& a, const string& b)
{
    return !(b < a);
}
inline bool operator>=(const string& a, const string& b)
{
    return !(a < b);
}

std::ostream& operator<<(std::ostream& stream, const string& text);
} // namespace core

// A copy with the source's label in which only A to Z are lowered.
core::string ToLower(const core::string& text);
core::string ToUpper(const core::string& text);
