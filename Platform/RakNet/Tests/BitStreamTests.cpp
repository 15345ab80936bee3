#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/StringCompressor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
std::vector<uint8_t> BytesOf(const RakNet::BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}
} // namespace

TEST(BitStream, TypedValuesAreBigEndianAtAnyBitPosition)
{
    RakNet::BitStream stream;
    stream.Write(uint16_t(0x1234));
    stream.Write(int32_t(-2));
    stream.Write(uint64_t(0x0102030405060708ull));
    stream.Write(1.0f);
    EXPECT_EQ(BytesOf(stream), (std::vector<uint8_t>{0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFE, 1, 2, 3, 4, 5, 6, 7,
                                                     8, 0x3F, 0x80, 0x00, 0x00}));

    // One bit in front shifts every byte by one position.
    RakNet::BitStream shifted;
    shifted.Write(true);
    shifted.Write(uint16_t(0x8001));
    EXPECT_EQ(shifted.GetNumberOfBitsUsed(), 17u);
    EXPECT_EQ(BytesOf(shifted), (std::vector<uint8_t>{0xC0, 0x00, 0x80}));

    RakNet::BitStream in(shifted.GetData(), shifted.GetNumberOfBytesUsed());
    bool bit = false;
    uint16_t value = 0;
    ASSERT_TRUE(in.Read(bit));
    ASSERT_TRUE(in.Read(value));
    EXPECT_TRUE(bit);
    EXPECT_EQ(value, 0x8001);
    // Seven padding bits are left: a 16-bit read fails and leaves the value alone.
    EXPECT_EQ(in.GetNumberOfUnreadBits(), 7u);
    EXPECT_FALSE(in.Read(value));
    EXPECT_EQ(value, 0x8001);
}

TEST(BitStream, FieldsAreRightAlignedOverTheLittleEndianBytes)
{
    struct Case
    {
        uint32_t value;
        int bits;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        // A 4-bit field is the low nibble, most significant first.
        {0xA, 4, {0xA0}},
        // 14 bits: the low byte whole, then bits 13 to 8.
        {0x3ABC, 14, {0xBC, 0xE8}},
        {0x0102, 10, {0x02, 0x40}},
        // 29 bits: three whole bytes lowest first, then the low five bits of the fourth.
        {0x1ABCDEF1, 29, {0xF1, 0xDE, 0xBC, 0xD0}},
    };
    for (const Case& c : cases)
    {
        RakNet::BitStream stream;
        stream.WriteField(c.value, c.bits);
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), size_t(c.bits));
        EXPECT_EQ(BytesOf(stream), c.bytes) << c.bits;
        RakNet::BitStream in(stream.GetData(), stream.GetNumberOfBytesUsed());
        uint32_t back = 0;
        ASSERT_TRUE(in.ReadField(back, c.bits));
        EXPECT_EQ(back, c.value);
    }
}

TEST(BitStream, SystemAddressIsTheComplementedAddressThenTheBigEndianPort)
{
    // 127.0.0.1 in network byte order is the bytes 7F 00 00 01.
    const uint8_t address[4] = {127, 0, 0, 1};
    uint32_t networkOrder;
    std::memcpy(&networkOrder, address, 4);
    RakNet::BitStream stream;
    stream.WriteSystemAddress(networkOrder, 25000);
    EXPECT_EQ(BytesOf(stream), (std::vector<uint8_t>{0x80, 0xFF, 0xFF, 0xFE, 0x61, 0xA8}));
    RakNet::BitStream in(stream.GetData(), stream.GetNumberOfBytesUsed());
    uint32_t back = 0;
    uint16_t port = 0;
    ASSERT_TRUE(in.ReadSystemAddress(back, port));
    EXPECT_EQ(back, networkOrder);
    EXPECT_EQ(port, 25000);
    RakNet::BitStream shortStream(stream.GetData(), 5);
    EXPECT_FALSE(shortStream.ReadSystemAddress(back, port));
}

TEST(StringCompressor, TextRoundTripsAndTheFramingIsTheBitCount)
{
    for (const char* text : {"", "a", "Hello, World!", "\xff\x01 every byte \x7f", "player_17 joined"})
    {
        RakNet::BitStream stream;
        RakNet::StringCompressor::EncodeString(text, std::strlen(text), stream);
        RakNet::BitStream count(stream.GetData(), stream.GetNumberOfBytesUsed());
        uint32_t bits = 0;
        ASSERT_TRUE(count.Read(bits));
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), 32u + bits) << text;

        RakNet::BitStream in(stream.GetData(), stream.GetNumberOfBytesUsed());
        char out[64];
        long length = RakNet::StringCompressor::DecodeString(out, sizeof(out), in);
        ASSERT_EQ(length, long(std::strlen(text))) << text;
        EXPECT_EQ(std::memcmp(out, text, size_t(length)), 0) << text;
    }
    // Common text is shorter than its bytes.
    const char* common = "the quick brown fox jumps over the lazy dog";
    RakNet::BitStream stream;
    RakNet::StringCompressor::EncodeString(common, std::strlen(common), stream);
    EXPECT_LT(stream.GetNumberOfBitsUsed() - 32, std::strlen(common) * 8);
}

TEST(StringCompressor, DamagedFramingIsRefused)
{
    // A bit count far beyond the stream: nothing is decoded or consumed.
    const uint8_t lying[] = {0x7F, 0xFF, 0xFF, 0xF0, 'a', 'b'};
    RakNet::BitStream in(lying, sizeof(lying));
    char out[16] = {};
    EXPECT_EQ(RakNet::StringCompressor::DecodeString(out, sizeof(out), in), -1);
    EXPECT_EQ(in.GetReadOffset(), 0u);

    // More characters than the output holds.
    RakNet::BitStream longText;
    RakNet::StringCompressor::EncodeString("abcdefgh", 8, longText);
    RakNet::BitStream longIn(longText.GetData(), longText.GetNumberOfBytesUsed());
    EXPECT_EQ(RakNet::StringCompressor::DecodeString(out, 4, longIn), -1);

    // Text past the limit is cut there.
    std::vector<char> huge(RakNet::StringCompressor::kMaxCharacters + 10, 'e');
    RakNet::BitStream cut;
    RakNet::StringCompressor::EncodeString(huge.data(), huge.size(), cut);
    RakNet::BitStream cutIn(cut.GetData(), cut.GetNumberOfBytesUsed());
    std::vector<char> back(huge.size());
    EXPECT_EQ(RakNet::StringCompressor::DecodeString(back.data(), back.size(), cutIn),
              long(RakNet::StringCompressor::kMaxCharacters));
}
