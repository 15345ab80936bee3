#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Threads/SpinReaderWriterLock.h"

#include <cstdint>

// Keyword names to small indices (0..255), fixed for the life of the registry; the built-in keywords
// come first so their indices are the same in every run. The process has one (ShaderKeywords); tests
// make their own.
class ShaderKeywordTable
{
public:
    enum
    {
        kMaxKeywords = 256,
        kBuiltinKeywordCount = 32,
    };

    constexpr ShaderKeywordTable() = default;
    ShaderKeywordTable(const ShaderKeywordTable&) = delete;
    ShaderKeywordTable& operator=(const ShaderKeywordTable&) = delete;

    void Initialize();
    void Cleanup();
    bool Exists() const { return m_Map != nullptr; }

    // A full registry reports the ignored name once and answers 255, the last index handed out; -1
    // before Initialize.
    int GetOrCreate(const char* name);
    // The name under the index, or the empty string.
    const char* GetName(int index) const;
    int GetCount() const;

private:
    struct KeywordMap;

    // Under the reader lock: reports the name once and gives the index it is folded into.
    int IgnoreKeyword(const char* name) const;

    KeywordMap* m_Map = nullptr;
    mutable SpinReaderWriterLock m_Lock;
};

namespace ShaderKeywords
{
ShaderKeywordTable& GetTable();
void Initialize();
void Cleanup();
int GetOrCreate(const char* name);
const char* GetName(int index);
} // namespace ShaderKeywords

// A set of keyword indices, one bit each.
struct ShaderKeywordSet
{
    uint64_t words[4] = {};

    void Enable(int index) { words[index >> 6] |= uint64_t(1) << (index & 63); }
    void Disable(int index) { words[index >> 6] &= ~(uint64_t(1) << (index & 63)); }
    bool IsEnabled(int index) const { return (words[index >> 6] >> (index & 63)) & 1; }
    void Reset() { words[0] = words[1] = words[2] = words[3] = 0; }
    int Count() const;
    bool operator==(const ShaderKeywordSet& other) const
    {
        return words[0] == other.words[0] && words[1] == other.words[1] && words[2] == other.words[2] &&
               words[3] == other.words[3];
    }

    // Replaces the set with the space-separated names, registering new ones; runs of spaces name nothing.
    void FromString(const char* text, ShaderKeywordTable& table = ShaderKeywords::GetTable());
    // The names of the set in byte order.
    void ToSortedNames(dynamic_array<core::string>& out,
                       const ShaderKeywordTable& table = ShaderKeywords::GetTable()) const;
    // The sorted names joined by single spaces.
    void ToString(core::string& out, const ShaderKeywordTable& table = ShaderKeywords::GetTable()) const;
};
