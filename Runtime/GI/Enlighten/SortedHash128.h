#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Hash/Hash128.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

// The containers of GI identifiers. Every one keeps identifiers in one order: two unsigned little-endian
// 64-bit words, the first word first.

inline bool Hash128Less(const Hash128& a, const Hash128& b)
{
    uint64_t wa[2];
    uint64_t wb[2];
    std::memcpy(wa, a.bytes, 16);
    std::memcpy(wb, b.bytes, 16);
    return wa[0] != wb[0] ? wa[0] < wb[0] : wa[1] < wb[1];
}

struct Hash128Order
{
    bool operator()(const Hash128& a, const Hash128& b) const { return Hash128Less(a, b); }
};

template <class T>
struct SortedHash128MapEntry
{
    Hash128 key;
    T value;
};

inline const Hash128& GetHash128Key(const Hash128& element)
{
    return element;
}

template <class T>
const Hash128& GetHash128Key(const SortedHash128MapEntry<T>& element)
{
    return element.key;
}

// SpookyHash over the keys in order, seeded with the previous result; zero for no keys.
Hash128 HashSortedHash128Keys(const void* elements, size_t count, size_t stride);

// A flat array of elements keyed by identifier, sorted (and freed of duplicate keys) only when a read
// needs it, with a content hash of its keys computed on demand. Of a run of equal keys the first in
// sorted order stays.
template <class Element>
class SortedHash128Array
{
public:
    explicit SortedHash128Array(MemLabelIdentifier label = kMemGI) : m_Elements(label) {}

    // A zero-filled element at the end, for the caller to fill.
    Element& Add()
    {
        Element zero;
        std::memset(static_cast<void*>(&zero), 0, sizeof(zero));
        m_Elements.push_back(zero);
        MarkChanged();
        return m_Elements.back();
    }

    void EnsureSorted()
    {
        if (!m_Unsorted)
            return;
        if (m_Elements.size() >= 2)
        {
            std::sort(m_Elements.begin(), m_Elements.end(), [](const Element& a, const Element& b)
                      { return Hash128Less(GetHash128Key(a), GetHash128Key(b)); });
            size_t kept = 1;
            for (size_t i = 1; i < m_Elements.size(); ++i)
            {
                if (Hash128Less(GetHash128Key(m_Elements[kept - 1]), GetHash128Key(m_Elements[i])))
                    m_Elements[kept++] = m_Elements[i];
            }
            m_Elements.resize_uninitialized(kept);
        }
        m_Unsorted = false;
    }

    Element* Find(const Hash128& key)
    {
        EnsureSorted();
        Element* found = std::lower_bound(m_Elements.begin(), m_Elements.end(), key,
                                          [](const Element& e, const Hash128& k) { return Hash128Less(GetHash128Key(e), k); });
        return found != m_Elements.end() && GetHash128Key(*found) == key ? found : end();
    }

    bool Contains(const Hash128& key) { return Find(key) != end(); }

    // The last element takes the erased one's place; the next read sorts again.
    bool Erase(const Hash128& key)
    {
        Element* found = Find(key);
        if (found == end())
            return false;
        *found = m_Elements.back();
        m_Elements.pop_back();
        MarkChanged();
        return true;
    }

    Element* begin()
    {
        EnsureSorted();
        return m_Elements.begin();
    }
    Element* end() { return m_Elements.begin() + m_Elements.size(); }
    size_t size()
    {
        EnsureSorted();
        return m_Elements.size();
    }
    bool empty() { return m_Elements.empty(); }

    const Hash128& GetContentHash()
    {
        if (m_HashStale)
        {
            EnsureSorted();
            m_ContentHash = HashSortedHash128Keys(m_Elements.data(), m_Elements.size(), sizeof(Element));
            m_HashStale = false;
        }
        return m_ContentHash;
    }
    bool Equals(SortedHash128Array& other) { return GetContentHash() == other.GetContentHash(); }

    void Clear()
    {
        m_Elements.clear_dealloc();
        MarkChanged();
    }
    // Empty, keeping the memory for the next fill.
    void ClearKeepingCapacity()
    {
        m_Elements.clear();
        MarkChanged();
    }

protected:
    void MarkChanged()
    {
        m_Unsorted = true;
        m_HashStale = true;
    }

    dynamic_array<Element> m_Elements;
    bool m_Unsorted = false;
    Hash128 m_ContentHash;
    bool m_HashStale = false;
};

class SortedHash128Set : public SortedHash128Array<Hash128>
{
public:
    using SortedHash128Array<Hash128>::Add;
    void Add(const Hash128& key) { Add() = key; }
    void Assign(const Hash128* keys, size_t count)
    {
        m_Elements.reserve(count);
        m_Elements.clear();
        for (size_t i = 0; i < count; ++i)
            m_Elements.push_back(keys[i]);
        MarkChanged();
    }
    // Appends every key of the other set (this one sorts on its next read).
    void Append(SortedHash128Set& other)
    {
        for (const Hash128& key : other)
            m_Elements.push_back(key);
        MarkChanged();
    }
};

template <class T>
using SortedHash128Map = SortedHash128Array<SortedHash128MapEntry<T>>;

// Ordered maps of the GI runtime, keyed in identifier order.
template <class T>
using Hash128OrderedMap = std::map<Hash128, T, Hash128Order, stl_allocator<std::pair<const Hash128, T>, kMemGI>>;

// The entry of the key, inserted zero-filled when absent; second tells whether it was inserted.
template <class T>
std::pair<typename Hash128OrderedMap<T>::iterator, bool> EmplaceIfAbsent(Hash128OrderedMap<T>& map, const Hash128& key)
{
    return map.try_emplace(key);
}

// Identifiers kept sorted and without duplicates as they are inserted.
class Hash128SortedVector
{
public:
    // False when the identifier was there already.
    bool Insert(const Hash128& key)
    {
        auto at = std::lower_bound(m_Keys.begin(), m_Keys.end(), key, Hash128Order());
        if (at != m_Keys.end() && *at == key)
            return false;
        m_Keys.insert(at, key);
        return true;
    }
    const std::vector<Hash128, stl_allocator<Hash128, kMemGI, 16>>& Keys() const { return m_Keys; }

private:
    std::vector<Hash128, stl_allocator<Hash128, kMemGI, 16>> m_Keys;
};
