/*
 * Pins the wire format of the legacy protocol by comparing packed identifiers, packer output and
 * engine messages with hand-written bytes and bit counts, and by reading them back. The delta
 * tests keep one state buffer per side: a write or read runs against the buffer and replaces it
 * with the state it produced, so sender and receiver stay in step only if they handle the same
 * records in the same order. Cut streams, values past a limit and false lengths are checked as
 * well.
 */
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Networking/Legacy/DeltaStatePacker.h"
#include "Runtime/Networking/Legacy/NetworkMessages.h"
#include "Runtime/Networking/Legacy/NetworkViewIDPacking.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace LegacyWireProtocolTests
{
std::vector<uint8_t> Bytes(const RakNet::BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

// One serialisation against a previous state, as a view does it each send: the next state becomes the
// previous one of the following call.
struct DeltaChain
{
    dynamic_array<uint8_t> state{kMemNetwork};
    bool changed = false;

    // body lists the Serialize calls for one send. The packer works from the old state while it
    // fills next, so state is replaced only after body has run; HasChanged is picked up before the
    // packer goes away.
    template <typename Body>
    RakNet::BitStream Write(Body body)
    {
        RakNet::BitStream stream;
        dynamic_array<uint8_t> next(kMemNetwork);
        DeltaStatePacker packer(stream, false, state.data(), state.size(), &next);
        body(packer);
        changed = packer.HasChanged();
        state = next;
        return stream;
    }
    template <typename Body>
    bool Read(const RakNet::BitStream& written, Body body)
    {
        // A fresh stream over the same bytes leaves the caller's read position alone, so one
        // written stream can be read more than once. The state below is replaced even when the
        // read failed.
        RakNet::BitStream stream(written.GetData(), written.GetNumberOfBytesUsed());
        dynamic_array<uint8_t> next(kMemNetwork);
        DeltaStatePacker packer(stream, true, state.data(), state.size(), &next);
        body(packer);
        state = next;
        return packer.IsOk();
    }
};

TEST(PackedViewID, FormsAtTheirLimitsAndHandMadeBytes)
{
    struct Case
    {
        NetworkViewID id;
        size_t bits;
        std::vector<uint8_t> bytes;
    };
    // The rows sit on both sides of the size steps. An allocated identifier takes 16 bits up to
    // 16383 (2^14 - 1) and 32 bits from 16384 on. A scene object gets the short form with a prefix
    // of 15 and an identifier of 1023, while {16, 1023} and {0, 1024} each take 32 bits because of
    // one field.
    const Case cases[] = {
        {{0, 16383, NetworkViewID::kAllocated}, 16, {0x7F, 0xFF}},
        {{0, 16384, NetworkViewID::kAllocated}, 32, {0xA0, 0x08, 0x00, 0x00}},
        {{0, (1u << 29) - 1, NetworkViewID::kAllocated}, 32, {0xBF, 0xFF, 0xFF, 0xFF}},
        {{15, 1023, NetworkViewID::kSceneObject}, 16, {0x3F, 0xFF}},
        {{16, 1023, NetworkViewID::kSceneObject}, 32, {0x82, 0x00, 0x3F, 0xC3}},
        {{0, 1024, NetworkViewID::kSceneObject}, 32, {0x80, 0x00, 0x00, 0x04}},
        {{32767, 16383, NetworkViewID::kSceneObject}, 32, {0x9F, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases)
    {
        RakNet::BitStream stream;
        WritePackedViewID(stream, c.id);
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), c.bits) << NetworkViewIDToString(c.id).c_str();
        EXPECT_EQ(Bytes(stream), c.bytes) << NetworkViewIDToString(c.id).c_str();
        // Reads the hand-written bytes, not the writer's output, so an error shared by writer and
        // reader can't cancel out.
        RakNet::BitStream in(c.bytes.data(), c.bytes.size());
        NetworkViewID back;
        ASSERT_TRUE(ReadPackedViewID(in, back));
        EXPECT_EQ(back, c.id) << NetworkViewIDToString(c.id).c_str();
    }
}

TEST(PackedViewID, AnUnencodableIDIsWrittenAsTheUnassignedOneWithAnError)
{
    // Each identifier is one past a limit of the long form: 2^29 for allocated ones, 16384 for a
    // scene object's number and 32768 for its prefix.
    for (const NetworkViewID& id : {NetworkViewID{0, 1u << 29, NetworkViewID::kAllocated},
                                    NetworkViewID{0, 16384, NetworkViewID::kSceneObject},
                                    NetworkViewID{32768, 3, NetworkViewID::kSceneObject}})
    {
        LogCapture log;
        RakNet::BitStream stream;
        WritePackedViewID(stream, id);
        const std::string expected =
            "NetworkViewID " + std::string(NetworkViewIDToString(id).c_str()) + " can not be encoded";
        EXPECT_TRUE(log.Contains(expected, kLogModeError)) << expected;
        // Something is still written, so a reader that expects an identifier here does not slip
        // out of step with what follows.
        EXPECT_EQ(Bytes(stream), (std::vector<uint8_t>{0x40, 0x00}));
    }
}

TEST(PackedViewID, ShortReadsFailWithTheUnassignedID)
{
    const uint8_t ones[8] = {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // 15 bits left.
    RakNet::BitStream fifteen(ones, 2);
    // Leaves 15 of the 16 bits, one fewer than the short form takes.
    fifteen.IgnoreBits(1);
    NetworkViewID id{1, 2, 1};
    EXPECT_FALSE(ReadPackedViewID(fifteen, id));
    EXPECT_EQ(id, NetworkViewID());
    // The 32-bit form with only 16 bits there.
    const uint8_t longForm[2] = {0xA0, 0x00};
    RakNet::BitStream cut(longForm, 2);
    id = NetworkViewID{1, 2, 1};
    EXPECT_FALSE(ReadPackedViewID(cut, id));
    EXPECT_EQ(id, NetworkViewID());
    // The reserved form wants 62 more bits, then reads only its type bit.
    const uint8_t reserved[8] = {0xE0, 0, 0, 0, 0, 0, 0, 0};
    // Seven bytes are 56 bits. The form asks for 62 after its first two, 64 in all, so only the
    // eight-byte stream is long enough.
    RakNet::BitStream tooShort(reserved, 7);
    EXPECT_FALSE(ReadPackedViewID(tooShort, id));
    RakNet::BitStream enough(reserved, 8);
    EXPECT_TRUE(ReadPackedViewID(enough, id));
    EXPECT_EQ(id.id, 0u);
    EXPECT_EQ(id.levelPrefix, 0u);
    // All 64 bits had to be present, but only three are consumed.
    EXPECT_EQ(enough.GetReadOffset(), 3u);
}

TEST(DeltaStatePacker, PlainValuesMatchHandMadeBytes)
{
    RakNet::BitStream stream;
    // Without a previous state values go out in full and without a leading change bit, and the
    // delta of 10 passed for the floats holds nothing back.
    DeltaStatePacker out(stream, false);
    bool flag = true;
    char byte = 'A';
    int16_t small = -300;
    int32_t number = 0x01020304;
    float one = 1.0f;
    Vector3f vector(1.0f, -2.0f, 0.0f);
    out.Serialize(flag);
    out.Serialize(byte);
    out.Serialize(small);
    out.Serialize(number);
    out.Serialize(one, 10.0f);
    out.Serialize(vector, 10.0f);
    EXPECT_TRUE(out.HasChanged());
    // The bool takes one bit, so everything after it sits one bit to the right.
    RakNet::BitStream aligned;
    aligned.Write(uint8_t('A'));
    aligned.Write(int16_t(-300));
    const std::vector<uint8_t> expectedAligned = {0x41, 0xFE, 0xD4};
    EXPECT_EQ(Bytes(aligned), expectedAligned);
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u + 8 + 16 + 32 + 32 + 96);
    // The flag's 1 followed by the first seven bits of 'A' (0100 0001) gives 1010 0000. The last
    // bit of 'A' and the first seven of 0xFE make 0xFF, and the last 0 of 0xFE with the first
    // seven of 0xD4 makes 0x6A.
    EXPECT_EQ(Bytes(stream)[0], 0xA0);
    EXPECT_EQ(Bytes(stream)[1], 0xFF);
    EXPECT_EQ(Bytes(stream)[2], 0x6A);
    // The int 01 02 03 04 starts at bit 25.
    EXPECT_EQ(Bytes(stream)[3], 0x00);
    // Shifted by one bit, the last 1 of 0x01 moves to the top of this byte and 0x02 follows as
    // 0000001: 1000 0001.
    EXPECT_EQ(Bytes(stream)[4], 0x81);
    EXPECT_EQ(Bytes(stream)[5], 0x01);
    EXPECT_EQ(Bytes(stream)[6], 0x82);
}

TEST(DeltaStatePacker, AFloatCreepingBelowTheDeltaIsSentOnceItsDriftExceedsIt)
{
    DeltaChain sender;
    DeltaChain receiver;
    // The comparison is with the last value sent, which both sides hold, not with the last one
    // offered. Starting from 0, the values 0.2 up to 0.45 stay within 0.5; 0.6 does not and is
    // sent with 1 change bit and 32 value bits; 0.7 is then only 0.1 away. Comparing with the step
    // before instead would never send anything.
    const float steps[] = {0.0f, 0.2f, 0.4f, 0.45f, 0.6f, 0.7f};
    const bool sent[] = {false, false, false, false, true, false};
    const float seen[] = {0.0f, 0.0f, 0.0f, 0.0f, 0.6f, 0.6f};
    for (size_t i = 0; i < 6; ++i)
    {
        float value = steps[i];
        RakNet::BitStream written = sender.Write([&](DeltaStatePacker& p) { p.Serialize(value, 0.5f); });
        EXPECT_EQ(sender.changed, sent[i]) << i;
        EXPECT_EQ(written.GetNumberOfBitsUsed(), sent[i] ? 33u : 1u) << i;
        float received = -99.0f;
        EXPECT_TRUE(receiver.Read(written, [&](DeltaStatePacker& p) { p.Serialize(received, 0.5f); }));
        EXPECT_EQ(received, seen[i]) << i;
    }
}

TEST(DeltaStatePacker, WithANegativeDeltaEveryFloatIsSent)
{
    DeltaChain sender;
    for (int i = 0; i < 3; ++i)
    {
        // All zeros equal what an empty state reads as, yet each component is sent: even a
        // difference of 0 is greater than -1. Four components at 1 + 32 bits make 132.
        Quaternionf rotation(0.0f, 0.0f, 0.0f, 0.0f);
        RakNet::BitStream written = sender.Write([&](DeltaStatePacker& p) { p.Serialize(rotation, -1.0f); });
        EXPECT_TRUE(sender.changed);
        EXPECT_EQ(written.GetNumberOfBitsUsed(), 4u * 33u);
    }
}

TEST(DeltaStatePacker, ABoolCostsOneBitAndCountsAsChangedOnlyWhenItChanges)
{
    DeltaChain sender;
    DeltaChain receiver;
    // The first false matches the false that an empty state stands for, so only the second and
    // fourth values count as changes. The bit on the wire is the value itself, with no change bit
    // in front.
    const bool values[] = {false, true, true, false};
    const bool changes[] = {false, true, false, true};
    for (size_t i = 0; i < 4; ++i)
    {
        bool value = values[i];
        RakNet::BitStream written = sender.Write([&](DeltaStatePacker& p) { p.Serialize(value); });
        EXPECT_EQ(written.GetNumberOfBitsUsed(), 1u);
        EXPECT_EQ(sender.changed, changes[i]) << i;
        bool received = !values[i];
        EXPECT_TRUE(receiver.Read(written, [&](DeltaStatePacker& p) { p.Serialize(received); }));
        EXPECT_EQ(received, values[i]);
        EXPECT_EQ(sender.state.size(), 1u);
    }
    // Out of bits: the previous value, and ok cleared.
    RakNet::BitStream empty;
    bool received = false;
    EXPECT_FALSE(receiver.Read(empty, [&](DeltaStatePacker& p) { p.Serialize(received); }));
    EXPECT_FALSE(received);
    // A previous value of true is needed to tell a fallback to the state from a plain default of
    // false.
    DeltaChain trueBefore;
    bool on = true;
    RakNet::BitStream first = sender.Write([&](DeltaStatePacker& p) { p.Serialize(on); });
    trueBefore.Read(first, [&](DeltaStatePacker& p) { p.Serialize(received); });
    received = false;
    EXPECT_FALSE(trueBefore.Read(empty, [&](DeltaStatePacker& p) { p.Serialize(received); }));
    EXPECT_TRUE(received);
}

TEST(DeltaStatePacker, AnUnchangedStringCostsOneBitAndKeepsTheState)
{
    DeltaChain sender;
    core::string name("Player One");
    sender.Write([&](DeltaStatePacker& p) { p.Serialize(name); });
    EXPECT_TRUE(sender.changed);
    const dynamic_array<uint8_t> first = sender.state;
    // The second round runs against the state left by an unchanged send, so that send must have
    // stored the string again in full.
    for (int i = 0; i < 2; ++i)
    {
        RakNet::BitStream written = sender.Write([&](DeltaStatePacker& p) { p.Serialize(name); });
        EXPECT_FALSE(sender.changed);
        EXPECT_EQ(written.GetNumberOfBitsUsed(), 1u);
        ASSERT_EQ(sender.state.size(), first.size());
        EXPECT_EQ(std::memcmp(sender.state.data(), first.data(), first.size()), 0);
    }
}

TEST(DeltaStatePacker, ReadersFallBackToThePreviousValues)
{
    DeltaChain sender;
    DeltaChain receiver;
    int32_t number = 77;
    int16_t small = 5;
    NetworkViewID view{0, 12, NetworkViewID::kAllocated};
    core::string text("abc");
    // One body serves for writing and reading, which keeps the records in the same order. It works
    // on the same variables both ways, so they are overwritten before a read that is checked;
    // otherwise the checks would see the sender's values.
    auto all = [&](DeltaStatePacker& p)
    {
        p.Serialize(number);
        p.Serialize(small);
        p.Serialize(view);
        p.Serialize(text);
    };
    RakNet::BitStream first = sender.Write(all);
    EXPECT_TRUE(receiver.Read(first, all));
    // Only the short changes: the others travel as 0 bits and come from the previous state.
    small = 6;
    RakNet::BitStream second = sender.Write(all);
    number = 0;
    small = 0;
    view = NetworkViewID();
    text = "";
    EXPECT_TRUE(receiver.Read(second, all));
    EXPECT_EQ(number, 77);
    EXPECT_EQ(small, 6);
    EXPECT_EQ(view, (NetworkViewID{0, 12, NetworkViewID::kAllocated}));
    EXPECT_STREQ(text.c_str(), "abc");
    // An empty stream: previous values, and ok cleared by the numbers but not by the string.
    RakNet::BitStream empty;
    number = 0;
    text = "x";
    DeltaChain emptyReceiver = receiver;
    EXPECT_FALSE(emptyReceiver.Read(empty, all));
    EXPECT_EQ(number, 77);
    EXPECT_STREQ(text.c_str(), "abc");
    EXPECT_EQ(emptyReceiver.state.size(), receiver.state.size());
}

TEST(DeltaStatePacker, ByteBlocksKeepTheirFirstLengthAndCompareAsTextWithinIt)
{
    DeltaChain sender;
    DeltaChain receiver;
    char block[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    int length = 4;
    RakNet::BitStream first = sender.Write([&](DeltaStatePacker& p) { p.Serialize(block, length); });
    // One change bit and 4 * 8 bits of data; the length itself is not sent.
    EXPECT_EQ(first.GetNumberOfBitsUsed(), 1u + 32u);
    char received[8] = {};
    int receivedLength = 4;
    EXPECT_TRUE(receiver.Read(first, [&](DeltaStatePacker& p) { p.Serialize(received, receivedLength); }));
    EXPECT_EQ(std::memcmp(received, "abcd", 4), 0);

    // A later call with another length still moves the first one; the same four bytes (no NUL among
    // them) count as unchanged, and nothing past them is looked at.
    length = 8;
    RakNet::BitStream same = sender.Write([&](DeltaStatePacker& p) { p.Serialize(block, length); });
    // length is read and written: the 4 stored in the state replaces the 8 asked for.
    EXPECT_EQ(length, 4);
    EXPECT_EQ(same.GetNumberOfBitsUsed(), 1u);
    EXPECT_FALSE(sender.changed);

    // Bytes after a NUL do not count.
    char terminated[4] = {'a', '\0', 'x', 'y'};
    char otherTail[4] = {'a', '\0', 'q', 'r'};
    DeltaChain text;
    length = 4;
    text.Write([&](DeltaStatePacker& p) { p.Serialize(terminated, length); });
    // Both blocks read as the text "a", so the differing third and fourth bytes neither count as a
    // change nor get sent.
    RakNet::BitStream tail = text.Write([&](DeltaStatePacker& p) { p.Serialize(otherTail, length); });
    EXPECT_FALSE(text.changed);
    EXPECT_EQ(tail.GetNumberOfBitsUsed(), 1u);

    block[1] = 'B';
    length = 4;
    RakNet::BitStream changed = sender.Write([&](DeltaStatePacker& p) { p.Serialize(block, length); });
    EXPECT_TRUE(sender.changed);
    receivedLength = 8;
    EXPECT_TRUE(receiver.Read(changed, [&](DeltaStatePacker& p) { p.Serialize(received, receivedLength); }));
    EXPECT_EQ(receivedLength, 4);
    EXPECT_EQ(std::memcmp(received, "aBcd", 4), 0);
}

TEST(DeltaStatePacker, APreviousStateShorterThanItsRecordsReadsAsZero)
{
    // A string record claiming more bytes than the buffer holds, as a damaged state would.
    const uint8_t damaged[] = {0xFF, 0xFF, 0xFF, 0x7F, 'a'};
    RakNet::BitStream stream;
    dynamic_array<uint8_t> next(kMemNetwork);
    DeltaStatePacker packer(stream, false, damaged, sizeof(damaged), &next);
    core::string text("");
    int32_t number = 0;
    packer.Serialize(text);
    packer.Serialize(number);
    // Both equal their zero previous values.
    EXPECT_FALSE(packer.HasChanged());
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 2u);
}

struct BuiltMessage
{
    const char* name;
    RakNet::BitStream stream;
};

TEST(NetworkMessages, EveryEngineMessageIsBuiltAndParsedAndRefusedWhenCut)
{
    std::vector<BuiltMessage> built(9);
    const int32_t batches[] = {3, 4, 9};
    built[0].name = "player setup";
    WritePlayerSetup(built[0].stream, 0, 2, 50, batches, 3);
    built[1].name = "buffered remove";
    WriteBufferedRPCRemove(built[1].stream, -1, NetworkViewID{0, 12, 0}, 0xFFFFFFFFu);
    built[2].name = "setup request";
    WritePlayerSetupRequest(built[2].stream);
    built[3].name = "proxy client hello";
    WriteProxyClientHello(built[3].stream, 0x0100007F, 25001, core::string("secret"), true);
    built[4].name = "proxy client hello without password";
    WriteProxyClientHello(built[4].stream, 0x0100007F, 25001, core::string(""), false);
    built[5].name = "proxy server hello";
    WriteProxyServerHello(built[5].stream);
    built[6].name = "tester request";
    WriteTesterRequest(built[6].stream, 25002);
    built[7].name = "state via proxy";
    WriteStateMessageHeader(built[7].stream, true, 1500, false, NetworkViewID{2, 5, 1});
    built[8].name = "state";
    WriteStateMessageHeader(built[8].stream, false, 2500, true, NetworkViewID{0, 5, 0});

    std::vector<ParsedNetworkMessage> parsed(built.size());
    for (size_t i = 0; i < built.size(); ++i)
    {
        const RakNet::BitStream& s = built[i].stream;
        ASSERT_TRUE(ParseNetworkMessage(s.GetData(), s.GetNumberOfBytesUsed(), parsed[i])) << built[i].name;
        // Every shorter copy is refused.
        for (size_t cut = 0; cut < s.GetNumberOfBytesUsed(); ++cut)
        {
            ParsedNetworkMessage partial;
            EXPECT_FALSE(ParseNetworkMessage(s.GetData(), cut, partial))
                << built[i].name << " cut at " << cut;
        }
    }
    EXPECT_EQ(parsed[0].id, kIDPlayerSetup);
    EXPECT_EQ(parsed[0].value, 1u);
    EXPECT_EQ(parsed[0].otherPlayerIndex, 2);
    EXPECT_EQ(parsed[0].batchSize, 50);
    ASSERT_EQ(parsed[0].batches.size(), 3u);
    EXPECT_EQ(parsed[0].batches[2], 9);
    EXPECT_EQ(parsed[1].playerIndex, -1);
    EXPECT_EQ(parsed[1].viewID, (NetworkViewID{0, 12, 0}));
    EXPECT_EQ(parsed[1].value, 0xFFFFFFFFu);
    EXPECT_EQ(parsed[2].value, 1u);
    EXPECT_EQ(Bytes(built[2].stream), (std::vector<uint8_t>{131, 0, 0, 0, 1}));
    EXPECT_TRUE(parsed[3].hasPassword);
    EXPECT_STREQ(parsed[3].password.c_str(), "secret");
    EXPECT_TRUE(parsed[3].natPunchThrough);
    EXPECT_EQ(parsed[3].address, 0x0100007Fu);
    EXPECT_EQ(parsed[3].port, 25001);
    EXPECT_FALSE(parsed[4].hasPassword);
    EXPECT_FALSE(parsed[4].natPunchThrough);
    // The port fills a 32-bit field with its highest byte first: 25002 is 0x61AA.
    EXPECT_EQ(Bytes(built[6].stream), (std::vector<uint8_t>{253, 0, 0, 0x61, 0xAA}));
    // A state message from behind the proxy starts 133 27, a direct one 27.
    EXPECT_EQ(Bytes(built[7].stream)[0], 133);
    EXPECT_EQ(Bytes(built[7].stream)[1], 27);
    // The inner identifier follows the proxy byte, the stamp byte and 8 bytes of time, at 1 + 1 +
    // 8 = 10; the direct message has no proxy byte and has it at 9.
    EXPECT_EQ(Bytes(built[7].stream)[10], 127);
    EXPECT_EQ(Bytes(built[8].stream)[0], 27);
    EXPECT_EQ(Bytes(built[8].stream)[9], 128);
    EXPECT_TRUE(parsed[7].viaProxy);
    EXPECT_EQ(parsed[7].id, kIDViewStateUpdate);
    // 1500 went in as milliseconds and 1.5 seconds come out.
    EXPECT_DOUBLE_EQ(parsed[7].time, 1.5);
    EXPECT_EQ(parsed[7].viewID, (NetworkViewID{2, 5, 1}));
    EXPECT_EQ(parsed[8].id, kIDViewStateFull);
    // Counted in bits: ten bytes up to and including the identifier, then the 16 bits of a short
    // packed view identifier.
    EXPECT_EQ(parsed[8].payloadOffset, 8u * 10 + 16);
    ParsedNetworkMessage noStamp;
    const uint8_t request[] = {131, 0, 0, 0, 1};
    ASSERT_TRUE(ParseNetworkMessage(request, sizeof(request), noStamp));
    // A message without a time stamp reports -1, which can't be taken for a real time of 0.
    EXPECT_EQ(noStamp.time, -1.0);
}

TEST(NetworkMessages, ProxyAnswersAndForwardedMessagesFromHandMadeBytes)
{
    // The proxy's answer to a server hello: version 2, relay port 30000.
    const uint8_t answer[] = {136, 0, 0, 0, 2, 0x75, 0x30};
    ParsedNetworkMessage parsed;
    ASSERT_TRUE(ParseNetworkMessage(answer, sizeof(answer), parsed));
    EXPECT_EQ(parsed.value, 2u);
    EXPECT_EQ(parsed.port, 30000);

    // A forwarded client RPC with a time stamp: the inner identifier is byte 16.
    RakNet::BitStream inner;
    // A stamp byte, 8 bytes of time and the identifier 11. Behind a forward header of 7 bytes
    // (identifier, 4 of address, 2 of port), that puts 11 at 7 + 1 + 8 = 16.
    inner.Write(uint8_t(27));
    inner.Write(uint64_t(99));
    inner.Write(uint8_t(11));
    RakNet::BitStream forward;
    WriteProxyForward(forward, 0x0100007F, 25003, inner.GetData(), inner.GetNumberOfBytesUsed());
    std::vector<uint8_t> bytes = Bytes(forward);
    // The forward written for the proxy and the one it passes on share a layout, so changing the
    // identifier turns one into the other.
    bytes[0] = kIDProxyForwarded;
    ASSERT_TRUE(ParseNetworkMessage(bytes.data(), bytes.size(), parsed));
    EXPECT_EQ(parsed.id, kIDProxyForwarded);
    EXPECT_EQ(parsed.innerID, 11);
    EXPECT_EQ(parsed.payloadOffset, 7u);
    EXPECT_EQ(parsed.port, 25003);
    // Without its time stamp the identifier is byte 7.
    bytes[7] = kIDViewStateFull;
    ASSERT_TRUE(ParseNetworkMessage(bytes.data(), bytes.size(), parsed));
    EXPECT_EQ(parsed.innerID, kIDViewStateFull);

    // Counts and lengths beyond the datagram are refused before anything is reserved.
    const uint8_t lyingCount[] = {129, 0, 0, 0,  1,    0,    0,    0,    0, 0, 0, 0, 1,
                                  0,   0, 0, 50, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1};
    EXPECT_FALSE(ParseNetworkMessage(lyingCount, sizeof(lyingCount), parsed));
    RakNet::BitStream hello;
    WriteProxyClientHello(hello, 0x0100007F, 1, core::string("pw"), false);
    // Holds an unchanged copy of a valid hello. It must still parse at the end, as the counterpart
    // to the rebuilt message with the huge length.
    std::vector<uint8_t> lyingLength = Bytes(hello);
    // The password length sits after the id, u32, address and the presence bit: make it huge.
    RakNet::BitStream patched;
    patched.Write(uint8_t(kIDProxyClientHello));
    patched.Write(uint32_t(1));
    patched.WriteSystemAddress(0x0100007F, 1);
    patched.Write(true);
    // The true length is 2, as the two bytes written next show; 2^40 is far more than the datagram
    // holds.
    patched.Write(uint64_t(1) << 40);
    patched.WriteBytes("pw", 2);
    patched.Write(false);
    patched.Write(uint32_t(1));
    EXPECT_FALSE(ParseNetworkMessage(patched.GetData(), patched.GetNumberOfBytesUsed(), parsed));
    EXPECT_TRUE(ParseNetworkMessage(lyingLength.data(), lyingLength.size(), parsed));
}
} // namespace LegacyWireProtocolTests
