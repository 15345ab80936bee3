#pragma once

// Fixed-function state objects of the Metal device: one stored record per distinct description, so that
// pipeline and depth-stencil keys may compare records by address.

#include "Runtime/Core/Containers/StlAllocator.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <map>

// Records are stored copies of the caller's description (Record has its layout); they live as long as the
// cache, which is the device's.
template <class Description, class Record>
class MetalStateCache
{
    static_assert(sizeof(Description) == sizeof(Record), "a record is the description's bytes");

public:
    const Record* Intern(const Description& description)
    {
        Key key;
        std::memcpy(key.data(), &description, sizeof(Description));
        auto it = m_Records.find(key);
        if (it == m_Records.end())
        {
            Record record;
            std::memcpy(static_cast<void*>(&record), &description, sizeof(Record));
            it = m_Records.emplace(key, record).first;
        }
        return &it->second;
    }
    size_t Count() const { return m_Records.size(); }

private:
    typedef std::array<uint8_t, sizeof(Description)> Key;
    std::map<Key, Record, std::less<Key>, stl_allocator<std::pair<const Key, Record>, kMemGfxDevice>> m_Records;
};
