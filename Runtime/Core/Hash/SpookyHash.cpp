/*
 * Hashes a message into two 64-bit words that also serve as the seeds. Messages below 192 bytes go
 * through HashShort, which keeps four state words and finishes with ShortEnd. Longer ones run Mix
 * over whole 96-byte blocks with twelve state words, then End absorbs the padded tail and stirs
 * the state. The two paths are different functions, so moving the limit between them would change
 * the hashes of the lengths it passes over.
 */
#include "Runtime/Core/Hash/SpookyHash.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "hash words are read as little-endian");

// Named, so that jumbo builds cannot mix these helpers up with another file's.
namespace spooky_v2
{
const size_t kNumVars = 12;
const size_t kBlockSize = kNumVars * 8;    // 96
const size_t kShortLimit = 2 * kBlockSize; // messages below this take the short path
// Fills the state words that the two seeds do not set.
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
    // k must be 1 to 63, as a shift by 64 is undefined; the callers here pass constants in that
    // range.
    return (x << k) | (x >> (64 - k));
}

// One 96-byte block into the twelve-word state.
inline void Mix(const uint8_t* data, uint64_t& s0, uint64_t& s1, uint64_t& s2, uint64_t& s3, uint64_t& s4,
                uint64_t& s5, uint64_t& s6, uint64_t& s7, uint64_t& s8, uint64_t& s9, uint64_t& s10,
                uint64_t& s11)
{
    // Twelve rounds of five steps, one round per input word i: add the word to s[i], xor s[i+10]
    // into s[i+2], xor s[i] into s[i+11], rotate s[i], add s[i+1] to s[i+11]. Indices count modulo
    // 12. A round works on what the one before it left, so the lines cannot be reordered.
    s0 += Read64(data + 0);
    s2 ^= s10;
    s11 ^= s0;
    s0 = Rot64(s0, 11);
    s11 += s1;
    s1 += Read64(data + 8);
    s3 ^= s11;
    s0 ^= s1;
    s1 = Rot64(s1, 32);
    s0 += s2;
    s2 += Read64(data + 16);
    s4 ^= s0;
    s1 ^= s2;
    s2 = Rot64(s2, 43);
    s1 += s3;
    s3 += Read64(data + 24);
    s5 ^= s1;
    s2 ^= s3;
    s3 = Rot64(s3, 31);
    s2 += s4;
    s4 += Read64(data + 32);
    s6 ^= s2;
    s3 ^= s4;
    s4 = Rot64(s4, 17);
    s3 += s5;
    s5 += Read64(data + 40);
    s7 ^= s3;
    s4 ^= s5;
    s5 = Rot64(s5, 28);
    s4 += s6;
    s6 += Read64(data + 48);
    s8 ^= s4;
    s5 ^= s6;
    s6 = Rot64(s6, 39);
    s5 += s7;
    s7 += Read64(data + 56);
    s9 ^= s5;
    s6 ^= s7;
    s7 = Rot64(s7, 57);
    s6 += s8;
    s8 += Read64(data + 64);
    s10 ^= s6;
    s7 ^= s8;
    s8 = Rot64(s8, 55);
    s7 += s9;
    s9 += Read64(data + 72);
    s11 ^= s7;
    s8 ^= s9;
    s9 = Rot64(s9, 54);
    s8 += s10;
    s10 += Read64(data + 80);
    s0 ^= s8;
    s9 ^= s10;
    s10 = Rot64(s10, 22);
    s9 += s11;
    // The indices wrap in the last round: i+2 is s1, i+10 is s9 and i+11 is s10.
    s11 += Read64(data + 88);
    s1 ^= s9;
    s10 ^= s11;
    s11 = Rot64(s11, 46);
    s10 += s0;
}

inline void EndPartial(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3, uint64_t& h4, uint64_t& h5,
                       uint64_t& h6, uint64_t& h7, uint64_t& h8, uint64_t& h9, uint64_t& h10, uint64_t& h11)
{
    // Twelve rounds without input, each of three steps: add h[i+1] to h[i+11], xor that sum into
    // h[i+2], rotate h[i+1], with indices modulo 12.
    h11 += h1;
    h2 ^= h11;
    h1 = Rot64(h1, 44);
    h0 += h2;
    h3 ^= h0;
    h2 = Rot64(h2, 15);
    h1 += h3;
    h4 ^= h1;
    h3 = Rot64(h3, 34);
    h2 += h4;
    h5 ^= h2;
    h4 = Rot64(h4, 21);
    h3 += h5;
    h6 ^= h3;
    h5 = Rot64(h5, 38);
    h4 += h6;
    h7 ^= h4;
    h6 = Rot64(h6, 33);
    h5 += h7;
    h8 ^= h5;
    h7 = Rot64(h7, 10);
    h6 += h8;
    h9 ^= h6;
    h8 = Rot64(h8, 13);
    h7 += h9;
    h10 ^= h7;
    h9 = Rot64(h9, 38);
    h8 += h10;
    h11 ^= h8;
    h10 = Rot64(h10, 53);
    h9 += h11;
    h0 ^= h9;
    h11 = Rot64(h11, 42);
    h10 += h0;
    h1 ^= h10;
    h0 = Rot64(h0, 54);
}

inline void End(const uint8_t* data, uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3, uint64_t& h4,
                uint64_t& h5, uint64_t& h6, uint64_t& h7, uint64_t& h8, uint64_t& h9, uint64_t& h10,
                uint64_t& h11)
{
    // The final block is added straight into the state without Mix. Only h0 and h1 are returned,
    // so the passes below have to carry the other ten words into them.
    h0 += Read64(data + 0);
    h1 += Read64(data + 8);
    h2 += Read64(data + 16);
    h3 += Read64(data + 24);
    h4 += Read64(data + 32);
    h5 += Read64(data + 40);
    h6 += Read64(data + 48);
    h7 += Read64(data + 56);
    h8 += Read64(data + 64);
    h9 += Read64(data + 72);
    h10 += Read64(data + 80);
    h11 += Read64(data + 88);
    EndPartial(h0, h1, h2, h3, h4, h5, h6, h7, h8, h9, h10, h11);
    EndPartial(h0, h1, h2, h3, h4, h5, h6, h7, h8, h9, h10, h11);
    EndPartial(h0, h1, h2, h3, h4, h5, h6, h7, h8, h9, h10, h11);
}

inline void ShortMix(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    // Twelve rounds, three turns around the four words starting at h2: rotate a word, add the next
    // one to it, xor the sum into the one after that.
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
    // Eleven rounds starting at h2: xor a word into the next, rotate it, then add it there too.
    // The last rounds write h0 and h1, the two words that HashShort returns.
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
    // Taken from the full length before p moves; for messages under 16 bytes it is the length
    // itself.
    size_t remainder = length % 32;
    uint64_t a = *hash1;
    uint64_t b = *hash2;
    uint64_t c = kConst;
    uint64_t d = kConst;

    if (length > 15)
    {
        // For lengths 16 to 31 end equals p, so the loop is skipped and the 16-byte step below
        // does the work.
        const uint8_t* end = p + (length / 32) * 32;
        for (; p < end; p += 32)
        {
            // The first 16 bytes are mixed at once. The second 16 go into a and b after the mix
            // and are stirred by the next ShortMix or by ShortEnd.
            c += Read64(p);
            d += Read64(p + 8);
            ShortMix(a, b, c, d);
            a += Read64(p + 16);
            b += Read64(p + 24);
        }
        // Brings remainder down to 0..15, the range the switch covers. A length of 60 leaves 28
        // after the loop, and 12 after this step.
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
    // The length is below 192 here, so it fits in one byte, and the tail bytes added to d reach
    // only bit 55, just under it.
    switch (remainder)
    {
    // The cases fall through from the highest byte down. Bytes 8 and up go to d and bytes 0..7 to
    // c: 13 adds byte 12 at bit 32, then bytes 8..11 and 0..7 as whole words.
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
    // Tails of 1 to 7 bytes go to c alone: 6 adds bytes 5 and 4 at bits 40 and 32, then bytes 0..3
    // as one word.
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
    // Lengths that are multiples of 16 end here, 0 among them; p is not read, and an empty message
    // still gets a hash that depends on the seeds.
    case 0:
        c += kConst;
        d += kConst;
        break;
    }
    ShortEnd(a, b, c, d);
    *hash1 = a;
    *hash2 = b;
}
} // namespace spooky_v2

void SpookyHash::Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    using namespace spooky_v2;
    const uint8_t* p = static_cast<const uint8_t*>(message);
    // 191 bytes take the short path and 192 the long one, so the block loop below runs at least
    // twice.
    if (length < kShortLimit)
    {
        HashShort(p, length, hash1, hash2);
        return;
    }

    // Every third word gets the same start value: hash1, hash2, then the constant.
    uint64_t h0 = *hash1, h3 = *hash1, h6 = *hash1, h9 = *hash1;
    uint64_t h1 = *hash2, h4 = *hash2, h7 = *hash2, h10 = *hash2;
    uint64_t h2 = kConst, h5 = kConst, h8 = kConst, h11 = kConst;

    // For length 200 this is two blocks, 192 bytes, which leaves a tail of 8.
    const uint8_t* end = p + (length / kBlockSize) * kBlockSize;
    for (; p < end; p += kBlockSize)
        Mix(p, h0, h1, h2, h3, h4, h5, h6, h7, h8, h9, h10, h11);

    // The tail goes into a zero-filled block whose last byte holds its length.
    const size_t remainder = length - (end - static_cast<const uint8_t*>(message));
    uint8_t block[kBlockSize] = {};
    std::memcpy(block, end, remainder);
    // The tail is at most 95 bytes, so the last byte is free. Storing the length there tells a
    // tail from the same tail with zero bytes after it.
    block[kBlockSize - 1] = static_cast<uint8_t>(remainder);
    // Runs for an empty tail as well, because the mixing that finishes the hash is in End.
    End(block, h0, h1, h2, h3, h4, h5, h6, h7, h8, h9, h10, h11);

    *hash1 = h0;
    *hash2 = h1;
}
