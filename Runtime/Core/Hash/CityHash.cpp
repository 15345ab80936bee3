/*
 * Computes a 64-bit hash with one of four routines, chosen by length: up to 16, 32 or 64 bytes, or
 * a loop over 64-byte chunks. Inputs of 4 bytes or more are covered by word reads from both ends
 * that may overlap, so no tail needs padding or a loop of its own. The loop carries its state in
 * x, y, z and the pairs v and w, and the last step folds them into one word. Constants, rotations
 * and the order of steps all shape the result, so changing one changes the hashes.
 */
#include "Runtime/Core/Hash/CityHash.h"

#include <bit>
#include <cstring>
#include <utility>

static_assert(std::endian::native == std::endian::little, "hash words are read as little-endian");

// Named, so that jumbo builds cannot mix these helpers up with another file's.
namespace city_v1_1
{
const uint64_t k0 = 0xc3a5c85c97cb3127ull;
const uint64_t k1 = 0xb492b66fbe98f273ull;
const uint64_t k2 = 0x9ae16a3b2f90404full;
const uint64_t kMul = 0x9ddfea08eb382d69ull;

inline uint64_t Fetch64(const uint8_t* p)
{
    // memcpy allows p to have any alignment; reading through a cast pointer would not.
    uint64_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline uint32_t Fetch32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline uint64_t Rotate(uint64_t v, int shift)
{
    // A shift of 0 is handled apart, since v << 64 is undefined.
    return shift == 0 ? v : ((v >> shift) | (v << (64 - shift)));
}

inline uint64_t ShiftMix(uint64_t v)
{
    return v ^ (v >> 47);
}

inline uint64_t HashLen16(uint64_t u, uint64_t v, uint64_t mul)
{
    // Folds two words into one. A multiply carries bits only upwards, so each shift by 47 brings
    // high bits back down before the next multiply.
    uint64_t a = (u ^ v) * mul;
    a ^= (a >> 47);
    uint64_t b = (v ^ a) * mul;
    b ^= (b >> 47);
    b *= mul;
    return b;
}

inline uint64_t HashLen16(uint64_t u, uint64_t v)
{
    return HashLen16(u, v, kMul);
}

uint64_t HashLen0to16(const uint8_t* s, size_t len)
{
    if (len >= 8)
    {
        // The length enters the multiplier as well as the reads. For len 10 the two words cover
        // bytes 0..7 and 2..9.
        const uint64_t mul = k2 + len * 2;
        const uint64_t a = Fetch64(s) + k2;
        const uint64_t b = Fetch64(s + len - 8);
        const uint64_t c = Rotate(b, 37) * mul + a;
        const uint64_t d = (Rotate(a, 25) + b) * mul;
        return HashLen16(c, d, mul);
    }
    if (len >= 4)
    {
        const uint64_t mul = k2 + len * 2;
        const uint64_t a = Fetch32(s);
        // For len 5 the two 4-byte reads cover bytes 0..3 and 1..4.
        return HashLen16(len + (a << 3), Fetch32(s + len - 4), mul);
    }
    if (len > 0)
    {
        const uint8_t a = s[0];
        // The indices 0, len / 2 and len - 1 reach every byte of a 1 to 3 byte input: len 2 reads
        // 0, 1, 1 and len 3 reads 0, 1, 2.
        const uint8_t b = s[len >> 1];
        const uint8_t c = s[len - 1];
        const uint32_t y = static_cast<uint32_t>(a) + (static_cast<uint32_t>(b) << 8);
        const uint32_t z = static_cast<uint32_t>(len) + (static_cast<uint32_t>(c) << 2);
        // Multiplication binds before ^, and the 64-bit constants widen both products.
        return ShiftMix(y * k2 ^ z * k0) * k2;
    }
    // Reached only for len 0, before any byte of s is read.
    return k2;
}

uint64_t HashLen17to32(const uint8_t* s, size_t len)
{
    // For len 17 the tail reads start at bytes 9 and 1, so they stay inside the input.
    const uint64_t mul = k2 + len * 2;
    const uint64_t a = Fetch64(s) * k1;
    const uint64_t b = Fetch64(s + 8);
    const uint64_t c = Fetch64(s + len - 8) * mul;
    const uint64_t d = Fetch64(s + len - 16) * k2;
    return HashLen16(Rotate(a + b, 43) + Rotate(c, 30) + d, a + Rotate(b + k2, 18) + c, mul);
}

uint64_t HashLen33to64(const uint8_t* s, size_t len)
{
    const uint64_t mul = k2 + len * 2;
    uint64_t a = Fetch64(s) * k2;
    uint64_t b = Fetch64(s + 8);
    // The tail reads cover the last 32 bytes: for len 33 they start at byte 1, for len 64 they
    // just meet the head reads.
    const uint64_t c = Fetch64(s + len - 24);
    const uint64_t d = Fetch64(s + len - 32);
    const uint64_t e = Fetch64(s + 16) * k2;
    const uint64_t f = Fetch64(s + 24) * 9;
    const uint64_t g = Fetch64(s + len - 8);
    const uint64_t h = Fetch64(s + len - 16) * mul;
    const uint64_t u = Rotate(a + g, 43) + (Rotate(b, 30) + c) * 9;
    const uint64_t v = ((a + g) ^ d) + f + 1;
    // The byte swap moves the well-mixed high bytes of the product to the low end, where the next
    // multiply can spread them again.
    const uint64_t w = __builtin_bswap64((u + v) * mul) + h;
    const uint64_t x = Rotate(e + f, 42) + c;
    const uint64_t y = (__builtin_bswap64((v + w) * mul) + g) * mul;
    const uint64_t z = e + f + c;
    a = __builtin_bswap64((x + z) * mul + y) + b;
    b = ShiftMix((z + a) * mul + d + h) * mul;
    return b + x;
}

// Two 64-bit words from 32 bytes and two seeds; weak alone, but enough inside the chunk loop.
inline std::pair<uint64_t, uint64_t> WeakHashLen32WithSeeds(uint64_t w, uint64_t x, uint64_t y, uint64_t z,
                                                            uint64_t a, uint64_t b)
{
    a += w;
    b = Rotate(b + a + z, 21);
    const uint64_t c = a;
    a += x;
    a += y;
    b += Rotate(a, 44);
    return std::make_pair(a + z, b + c);
}

inline std::pair<uint64_t, uint64_t> WeakHashLen32WithSeeds(const uint8_t* s, uint64_t a, uint64_t b)
{
    return WeakHashLen32WithSeeds(Fetch64(s), Fetch64(s + 8), Fetch64(s + 16), Fetch64(s + 24), a, b);
}
} // namespace city_v1_1

uint64_t CityHash64(const void* data, size_t length)
{
    using namespace city_v1_1;
    const uint8_t* s = static_cast<const uint8_t*>(data);
    size_t len = length;
    if (len <= 32)
        return len <= 16 ? HashLen0to16(s, len) : HashLen17to32(s, len);
    if (len <= 64)
        return HashLen33to64(s, len);

    // Longer inputs: the last 64 bytes seed the state, then 64-byte chunks from the front.
    uint64_t x = Fetch64(s + len - 40);
    uint64_t y = Fetch64(s + len - 16) + Fetch64(s + len - 56);
    uint64_t z = HashLen16(Fetch64(s + len - 48) + len, Fetch64(s + len - 24));
    std::pair<uint64_t, uint64_t> v = WeakHashLen32WithSeeds(s + len - 64, len, z);
    std::pair<uint64_t, uint64_t> w = WeakHashLen32WithSeeds(s + len - 32, y + k1, x);
    x = x * k1 + Fetch64(s);

    // Rounds down from len - 1, so the final 1 to 64 bytes are left to the seeding above: len 128
    // runs one chunk and len 129 two. Since len is at least 65 here, the result is never 0 and the
    // do loop ends exactly at 0.
    len = (len - 1) & ~static_cast<size_t>(63);
    do
    {
        x = Rotate(x + y + v.first + Fetch64(s + 8), 37) * k1;
        y = Rotate(y + v.second + Fetch64(s + 48), 42) * k1;
        x ^= w.second;
        y += v.first + Fetch64(s + 40);
        z = Rotate(z + w.first, 33) * k1;
        // v is rebuilt first because its seed needs the old w.first, which the next line replaces.
        v = WeakHashLen32WithSeeds(s, v.second * k1, x + w.first);
        w = WeakHashLen32WithSeeds(s + 32, z + w.second, y + Fetch64(s + 16));
        // Exchanges the roles of x and z, so the next chunk updates each of them by the other's
        // steps.
        std::swap(z, x);
        s += 64;
        len -= 64;
    } while (len != 0);
    return HashLen16(HashLen16(v.first, w.first) + ShiftMix(y) * k1 + z, HashLen16(v.second, w.second) + x);
}
