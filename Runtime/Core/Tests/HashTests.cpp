/*
 * Runs SpookyHash, CityHash64, IntegerHash32 and XXHash32 on fixed inputs and compares the results
 * with stored values, so any change to the output shows. PatternBytes builds the messages for the
 * two table-driven hashes, which are also run at unaligned addresses and on buffers that end with
 * the message. Changing a hash result means that values computed earlier no longer match, so the
 * tables are not to be adjusted to fit the code.
 */
#include "Runtime/Core/Hash/CityHash.h"
#include "Runtime/Core/Hash/IntegerHash.h"
#include "Runtime/Core/Hash/SpookyHash.h"
#include "Runtime/Core/Hash/XXHash32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

// Reference values in this file were produced once, outside the tree: SpookyHash with the npm package
// "spookyhash" 2.0.0 (a binding of the published V2 source), CityHash64 with Debian's libabsl_city
// (CityHash 1.1). The messages are bytes (i * 37 + 11) & 0xff.

namespace
{
// Byte i depends on i alone, so a shorter message is a prefix of a longer one. The sum wraps at
// 256: byte 0 is 11, byte 1 is 48, and byte 7 is 270 & 255 = 14.
std::vector<uint8_t> PatternBytes(size_t length)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    return bytes;
}

// The seeds are the values that go into Hash128, and the hashes are the values expected back in
// the same two variables.
struct SpookyCase
{
    size_t length;
    uint64_t seed1;
    uint64_t seed2;
    uint64_t hash1;
    uint64_t hash2;
};

// Lengths cover every tail size of the short path, its 16- and 32-byte blocks, the 192-byte switch to
// the long path and the long path's tail block.
const SpookyCase kSpookyCases[] = {
    {0, 0, 0, 0x232706fc6bf50919ull, 0x8b72ee65b4e851c7ull},
    {1, 0, 0, 0xfdf03f88bcf5da72ull, 0x440345678a9ae96aull},
    {2, 0, 0, 0x3d5c6edb9bf5b75cull, 0x4beb8a35edc552b4ull},
    {3, 0, 0, 0xbf057f2c7914b9ccull, 0xa83137ce467e224eull},
    {4, 0, 0, 0x9dc0b17912acdacfull, 0x94a426ce85cb296cull},
    {7, 0, 0, 0xc9d3e5dd359009d7ull, 0x9696d9e8bdfa7e8cull},
    {8, 0, 0, 0xe9ea44896ff885e6ull, 0x805aea785adcaca3ull},
    {9, 0, 0, 0xb868b8013ac830b4ull, 0xcd2853a09086183dull},
    {11, 0, 0, 0x7123711921555e46ull, 0xd2ecfb3d60b8aba9ull},
    {12, 0, 0, 0x31a8b16c94787304ull, 0x957ada3724f09804ull},
    {13, 0, 0, 0xb9bb39a8d55d0ee7ull, 0xed0410a2c30860adull},
    {15, 0, 0, 0x0b27cadce7911a15ull, 0xafd8fa488ce98414ull},
    {16, 0, 0, 0xc224f1abd986f0e9ull, 0x71d2f73a620c8555ull},
    {17, 0, 0, 0x2967362d794f7832ull, 0xecba24af546b107bull},
    {31, 0, 0, 0x1627d7f01b2dd9d7ull, 0x11bd371ac45ecea7ull},
    {32, 0, 0, 0xe1fb2ff02aeaf41eull, 0xa39ed57ac2033d06ull},
    {33, 0, 0, 0x983ec3a3cb0b2984ull, 0x4a1fbed45b35206bull},
    {47, 0, 0, 0xca0fbc419afeee0full, 0xdd27698d0d1a0d09ull},
    {48, 0, 0, 0x243e63daf396a568ull, 0xc57d9c592b430219ull},
    {63, 0, 0, 0x79e332db1a3dc309ull, 0xef2de3a32b2e1b71ull},
    {95, 0, 0, 0xcbf10e2aa2dac919ull, 0x08e34086e8a2ab5cull},
    {96, 0, 0, 0xb406ada71ee586c4ull, 0x62fd2d6b3a58be55ull},
    {97, 0, 0, 0x0be0a8a6eabe864full, 0xa786913351aaa937ull},
    {127, 0, 0, 0x8f97f821f0bb2491ull, 0x669e2a18056b81baull},
    {191, 0, 0, 0x2a6d3a575ee1082aull, 0x573fd58912f9b7f5ull},
    {192, 0, 0, 0x0907e64f76e462fdull, 0xda62f18036cba74bull},
    {193, 0, 0, 0x69f2af757102e549ull, 0x8d499e7a7dcd5479ull},
    {200, 0, 0, 0xeb852b859f0c9f45ull, 0xeb6c4d131035b48aull},
    {287, 0, 0, 0xb1f46bfc1a281167ull, 0xd31e7b67482d7bd4ull},
    {288, 0, 0, 0xcfa8a9abef50454cull, 0xdce22b960a93afb1ull},
    {289, 0, 0, 0xf9f2431c6c97d87bull, 0x8329da077bb461a3ull},
    {500, 0, 0, 0xe41f9a12beb9223bull, 0x8aa0e15dec9fbf0cull},
    {1000, 0, 0, 0x88b10939854af43dull, 0x13fb628869b28c29ull},
    {3, 0x0123456789abcdefull, 0xfedcba9876543210ull, 0x48a48bdd27c7ce0dull, 0x301c92f7e025952eull},
    {100, 0x0123456789abcdefull, 0xfedcba9876543210ull, 0x4a82c90b26a747a5ull, 0x6788a2bb5104a254ull},
    {300, 0x0123456789abcdefull, 0xfedcba9876543210ull, 0xe969e7d37f426acfull, 0xa607c3d1696458bcull},
};

// Holds no seed, because CityHash64 takes just the bytes and their length.
struct CityCase
{
    size_t length;
    uint64_t hash;
};

// Every length class: 0, 1-3, 4-7, 8-16, 17-32, 33-64 and the 64-byte chunk loop.
const CityCase kCityCases[] = {
    {0, 0x9ae16a3b2f90404full},   {1, 0x4271b80e2915c76aull},   {2, 0xae88b935147a3473ull},
    {3, 0x373a2b2a12e0c581ull},   {4, 0xcc1e778137ae6d69ull},   {5, 0x23b0f79675bd1c16ull},
    {7, 0x960838fbc6d9c975ull},   {8, 0x7d507025ed4eecfdull},   {9, 0xdaebbbb958304ddeull},
    {15, 0x834f200cfa7ed95full},  {16, 0xd836480326a974d6ull},  {17, 0x5cded6cb65c9dac6ull},
    {24, 0xa71d9fc06b55102bull},  {31, 0x52a467e87c92d522ull},  {32, 0xa03300e1b2be6da7ull},
    {33, 0x6e14215d4c7200d4ull},  {40, 0xbab6dcdb9c93066bull},  {48, 0x17c28ebc25e42153ull},
    {63, 0xc9fc77dead95c3aaull},  {64, 0x2a7ab541551d3235ull},  {65, 0x5709ecef010a51e4ull},
    {100, 0x4dc654eb06ddae0bull}, {127, 0xecd6ea5dfa196e8cull}, {128, 0xa9e79ad8f1c9f5a7ull},
    {129, 0x6bb7bad48ee8ebe7ull}, {191, 0xd1703fcf2dc1b5cbull}, {192, 0x1cea85b351297334ull},
    {193, 0xdc9ac46f922c7d87ull}, {256, 0x8303c92a5b2b91f7ull}, {1000, 0xa9b12bac5693383eull},
};
} // namespace

TEST(SpookyHash, Hash128MatchesReferenceValues)
{
    for (const SpookyCase& c : kSpookyCases)
    {
        const std::vector<uint8_t> message = PatternBytes(c.length);
        // Hash128 reads its seeds from the variables it later overwrites with the result, so each
        // case needs fresh copies of the table's seeds.
        uint64_t hash1 = c.seed1;
        uint64_t hash2 = c.seed2;
        SpookyHash::Hash128(message.data(), message.size(), &hash1, &hash2);
        EXPECT_EQ(hash1, c.hash1) << "length " << c.length << " seed " << c.seed1;
        EXPECT_EQ(hash2, c.hash2) << "length " << c.length << " seed " << c.seed1;
    }
}

TEST(SpookyHash, Hash128ReadsUnalignedMessagesAndNothingPastThem)
{
    // Messages start at every offset inside a word and end exactly at the end of their block, so a read
    // past the end shows under the address sanitizer.
    for (size_t length : {5u, 27u, 191u, 192u, 250u})
    {
        // The message at the start of its own vector gives the reference; the shifted copies have
        // to hash to the same pair.
        const std::vector<uint8_t> expected = PatternBytes(length);
        uint64_t reference1 = 0;
        uint64_t reference2 = 0;
        SpookyHash::Hash128(expected.data(), length, &reference1, &reference2);
        // Offsets 1 to 7 are all the ways to miss an 8-byte boundary. Offset 0 is already covered
        // by the reference.
        for (size_t offset = 1; offset < 8; ++offset)
        {
            // No slack after the message: at offset 3 and length 27 the buffer has 30 bytes and
            // the message fills bytes 3 to 29.
            std::vector<uint8_t> shifted(offset + length);
            std::memcpy(shifted.data() + offset, expected.data(), length);
            // These must be reset for each offset, or the previous result would act as the seed.
            uint64_t hash1 = 0;
            uint64_t hash2 = 0;
            SpookyHash::Hash128(shifted.data() + offset, length, &hash1, &hash2);
            EXPECT_EQ(hash1, reference1) << length << " at offset " << offset;
            EXPECT_EQ(hash2, reference2) << length << " at offset " << offset;
        }
    }
}

TEST(SpookyHash, ChainedCallsContinueFromThePreviousResult)
{
    uint64_t chained1 = 0;
    uint64_t chained2 = 0;
    SpookyHash::Hash128("ab", 2, &chained1, &chained2);
    // The variables still hold the hash of "ab", which this call takes as its seeds.
    SpookyHash::Hash128("c", 1, &chained1, &chained2);
    EXPECT_EQ(chained1, 0xe0b7f96a4aba574dull);
    EXPECT_EQ(chained2, 0x7349f4017c1c1231ull);

    uint64_t whole1 = 0;
    uint64_t whole2 = 0;
    SpookyHash::Hash128("abc", 3, &whole1, &whole2);
    EXPECT_EQ(whole1, 0x8aab15f77537c967ull);
    EXPECT_EQ(whole2, 0xc61367f8ca7811b0ull);
    // Chaining is not the same as hashing the joined text: "ab" followed by "c" differs from
    // "abc". Code that chains calls must therefore split its data the same way every time to get
    // the same hash. The two halves are compared as a pair, since one equal half alone would not
    // make the hashes equal.
    EXPECT_FALSE(chained1 == whole1 && chained2 == whole2);
}

TEST(CityHash64, MatchesReferenceValues)
{
    for (const CityCase& c : kCityCases)
    {
        const std::vector<uint8_t> message = PatternBytes(c.length);
        EXPECT_EQ(CityHash64(message.data(), message.size()), c.hash) << "length " << c.length;
    }
    // Length 0 must give the empty-message value from the table without reading through the
    // pointer.
    EXPECT_EQ(CityHash64(nullptr, 0), 0x9ae16a3b2f90404full);
}

TEST(CityHash64, ReadsUnalignedKeysAndNothingPastThem)
{
    // The lengths fall into different classes of the table above: 3 in 1-3, 12 in 8-16, 40 in
    // 33-64, and 65 and 200 in the chunk loop.
    for (size_t length : {3u, 12u, 40u, 65u, 200u})
    {
        const std::vector<uint8_t> key = PatternBytes(length);
        const uint64_t reference = CityHash64(key.data(), length);
        for (size_t offset = 1; offset < 8; ++offset)
        {
            // The buffer ends with the key's last byte, so reading a whole word too many would
            // leave the allocation.
            std::vector<uint8_t> shifted(offset + length);
            std::memcpy(shifted.data() + offset, key.data(), length);
            EXPECT_EQ(CityHash64(shifted.data() + offset, length), reference) << length << " at " << offset;
        }
    }
}

TEST(IntegerHash32, MatchesTheSixShiftJenkinsHash)
{
    const struct
    {
        // Signed, so that negative IDs can be written plainly. The cast in the loop wraps them
        // modulo 2^32: -1 is hashed as 0xffffffff and -12 as 0xfffffff4.
        int32_t key;
        uint32_t hash;
    } cases[] = {
        {0, 0x6b4ed927u},          {1, 0xb48681b6u},         {2, 0xe267b84cu},   {-1, 0xfe64c182u},
        {-2, 0x7e1dcac2u},         {-12, 0x8a5e3b9bu},       {-14, 0xfee39558u}, {12345, 0xb6523c53u},
        {2147483647, 0xeb5744b1u}, {INT32_MIN, 0x7e7b3c12u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntegerHash32(static_cast<uint32_t>(c.key)), c.hash) << c.key;
}

TEST(XXHash32, MatchesPublishedValuesAndUsesTheSeed)
{
    // The published test values of XXH32: the empty input and "abc" with seed 0.
    EXPECT_EQ(ComputeXXHash32("", 0, 0), 0x02CC5D05u);
    // Three bytes are fewer than one 4-byte lane, so this input goes through the bytewise tail
    // alone.
    EXPECT_EQ(ComputeXXHash32("abc", 3, 0), 0x32D153FFu);
    // Only the difference matters here: a seed that was ignored would make both calls equal.
    EXPECT_NE(ComputeXXHash32("abc", 3, 1), ComputeXXHash32("abc", 3, 0));
}
