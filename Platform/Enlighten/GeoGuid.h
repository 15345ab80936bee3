#pragma once

#include <cstdint>
#include <cstring>
#include <new>

namespace Geo
{
// The kit's 128-bit identifier, two words; ordered by the first word, then the second.
struct GeoGuid
{
    uint64_t a;
    uint64_t b;

    static GeoGuid FromBytes(const uint8_t bytes[16])
    {
        GeoGuid guid;
        std::memcpy(&guid, bytes, 16);
        return guid;
    }
};
static_assert(sizeof(GeoGuid) == 16);

inline bool operator==(const GeoGuid& x, const GeoGuid& y)
{
    return x.a == y.a && x.b == y.b;
}
inline bool operator!=(const GeoGuid& x, const GeoGuid& y)
{
    return !(x == y);
}
struct GeoGuidLess
{
    bool operator()(const GeoGuid& x, const GeoGuid& y) const { return x.a != y.a ? x.a < y.a : x.b < y.b; }
};

// The kit's objects that their owner gives back by Release.
class IGeoReleasable
{
public:
    virtual void Release() = 0;

protected:
    virtual ~IGeoReleasable() = default;
};
} // namespace Geo
