#include "Runtime/Core/Hash/SpookyHash.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "hash words are read as little-endian");

namespace
{
const size_t kNumVars = 12;
const size_t kBlockSize = kNumVars * 8;    // 96
const size_t kShortLimit = 2 * kBlockSize; // messages below this take the short path
const uint64_t kConst = 0xdeadbeefdeadbeefull;

// Input may be unaligned, so every word is read through memcpy.
inline uint64_t Read64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline uint32_t Read32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline uint64_t Rot64(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

struct State
{
    uint64_t h[kNumVars];
};

// One 96-byte block into the twelve-word state.
inline void Mix(const uint8_t* data, State& st)
{
    uint64_t* s = st.h;
    static const int kRot[kNumVars] = {11, 32, 43, 31, 17, 28, 39, 57, 55, 54, 22, 46};
    for (size_t i = 0; i < kNumVars; ++i)
    {
        s[i] += Read64(data + 8 * i);
        s[(i + 2) % kNumVars] ^= s[(i + 10) % kNumVars];
        s[(i + 11) % kNumVars] ^= s[i];
        s[i] = Rot64(s[i], kRot[i]);
        s[(i + 11) % kNumVars] += s[(i + 1) % kNumVars];
    }
}

inline void EndPartial(State& st)
{
    uint64_t* h = st.h;
    static const int kRot[kNumVars] = {44, 15, 34, 21, 38, 33, 10, 13, 38, 53, 42, 54};
    for (size_t i = 0; i < kNumVars; ++i)
    {
        // Round i: h[i-1] += h[i+1]; h[i+2] ^= h[i-1]; h[i+1] = rot(h[i+1]).
        const size_t prev = (i + kNumVars - 1) % kNumVars;
        const size_t next = (i + 1) % kNumVars;
        h[prev] += h[next];
        h[(i + 2) % kNumVars] ^= h[prev];
        h[next] = Rot64(h[next], kRot[i]);
    }
}

inline void End(const uint8_t* data, State& st)
{
    for (size_t i = 0; i < kNumVars; ++i)
        st.h[i] += Read64(data + 8 * i);
    EndPartial(st);
    EndPartial(st);
    EndPartial(st);
}

inline void ShortMix(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h2 = Rot64(h2, 50);
    h2 += h3;
    h0 ^= h2;
    h3 = Rot64(h3, 52);
    h3 += h0;
    h1 ^= h3;
    h0 = Rot64(h0, 30);
    h0 += h1;
    h2 ^= h0;
    h1 = Rot64(h1, 41);
    h1 += h2;
    h3 ^= h1;
    h2 = Rot64(h2, 54);
    h2 += h3;
    h0 ^= h2;
    h3 = Rot64(h3, 48);
    h3 += h0;
    h1 ^= h3;
    h0 = Rot64(h0, 38);
    h0 += h1;
    h2 ^= h0;
    h1 = Rot64(h1, 37);
    h1 += h2;
    h3 ^= h1;
    h2 = Rot64(h2, 62);
    h2 += h3;
    h0 ^= h2;
    h3 = Rot64(h3, 34);
    h3 += h0;
    h1 ^= h3;
    h0 = Rot64(h0, 5);
    h0 += h1;
    h2 ^= h0;
    h1 = Rot64(h1, 36);
    h1 += h2;
    h3 ^= h1;
}

inline void ShortEnd(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h3 ^= h2;
    h2 = Rot64(h2, 15);
    h3 += h2;
    h0 ^= h3;
    h3 = Rot64(h3, 52);
    h0 += h3;
    h1 ^= h0;
    h0 = Rot64(h0, 26);
    h1 += h0;
    h2 ^= h1;
    h1 = Rot64(h1, 51);
    h2 += h1;
    h3 ^= h2;
    h2 = Rot64(h2, 28);
    h3 += h2;
    h0 ^= h3;
    h3 = Rot64(h3, 9);
    h0 += h3;
    h1 ^= h0;
    h0 = Rot64(h0, 47);
    h1 += h0;
    h2 ^= h1;
    h1 = Rot64(h1, 54);
    h2 += h1;
    h3 ^= h2;
    h2 = Rot64(h2, 32);
    h3 += h2;
    h0 ^= h3;
    h3 = Rot64(h3, 25);
    h0 += h3;
    h1 ^= h0;
    h0 = Rot64(h0, 63);
    h1 += h0;
}

void HashShort(const uint8_t* p, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    size_t remainder = length % 32;
    uint64_t a = *hash1;
    uint64_t b = *hash2;
    uint64_t c = kConst;
    uint64_t d = kConst;

    if (length > 15)
    {
        const uint8_t* end = p + (length / 32) * 32;
        for (; p < end; p += 32)
        {
            c += Read64(p);
            d += Read64(p + 8);
            ShortMix(a, b, c, d);
            a += Read64(p + 16);
            b += Read64(p + 24);
        }
        if (remainder >= 16)
        {
            c += Read64(p);
            d += Read64(p + 8);
            ShortMix(a, b, c, d);
            p += 16;
            remainder -= 16;
        }
    }

    // The last 0..15 bytes, with the total length in the top byte of d.
    d += static_cast<uint64_t>(length) << 56;
    switch (remainder)
    {
    case 15:
        d += static_cast<uint64_t>(p[14]) << 48;
        [[fallthrough]];
    case 14:
        d += static_cast<uint64_t>(p[13]) << 40;
        [[fallthrough]];
    case 13:
        d += static_cast<uint64_t>(p[12]) << 32;
        [[fallthrough]];
    case 12:
        d += Read32(p + 8);
        c += Read64(p);
        break;
    case 11:
        d += static_cast<uint64_t>(p[10]) << 16;
        [[fallthrough]];
    case 10:
        d += static_cast<uint64_t>(p[9]) << 8;
        [[fallthrough]];
    case 9:
        d += static_cast<uint64_t>(p[8]);
        [[fallthrough]];
    case 8:
        c += Read64(p);
        break;
    case 7:
        c += static_cast<uint64_t>(p[6]) << 48;
        [[fallthrough]];
    case 6:
        c += static_cast<uint64_t>(p[5]) << 40;
        [[fallthrough]];
    case 5:
        c += static_cast<uint64_t>(p[4]) << 32;
        [[fallthrough]];
    case 4:
        c += Read32(p);
        break;
    case 3:
        c += static_cast<uint64_t>(p[2]) << 16;
        [[fallthrough]];
    case 2:
        c += static_cast<uint64_t>(p[1]) << 8;
        [[fallthrough]];
    case 1:
        c += static_cast<uint64_t>(p[0]);
        break;
    case 0:
        c += kConst;
        d += kConst;
        break;
    }
    ShortEnd(a, b, c, d);
    *hash1 = a;
    *hash2 = b;
}
} // namespace

void SpookyHash::Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    const uint8_t* p = static_cast<const uint8_t*>(message);
    if (length < kShortLimit)
    {
        HashShort(p, length, hash1, hash2);
        return;
    }

    State st;
    for (size_t i = 0; i < kNumVars; i += 3)
    {
        st.h[i] = *hash1;
        st.h[i + 1] = *hash2;
        st.h[i + 2] = kConst;
    }

    const uint8_t* end = p + (length / kBlockSize) * kBlockSize;
    for (; p < end; p += kBlockSize)
        Mix(p, st);

    // The tail goes into a zero-filled block whose last byte holds its length.
    const size_t remainder = length - (end - static_cast<const uint8_t*>(message));
    uint8_t block[kBlockSize] = {};
    std::memcpy(block, end, remainder);
    block[kBlockSize - 1] = static_cast<uint8_t>(remainder);
    End(block, st);

    *hash1 = st.h[0];
    *hash2 = st.h[1];
}
