/*
 * Exercises the legacy networking layer piece by piece: view identifiers and message definitions
 * as plain data, a manager with no connections, a write-and-read round trip through the state
 * packer, and the local address probe. Tests that need a manager build one through a small owner
 * whose destructor frees it. The packer tests run without any previous state, so a reader must ask
 * for the same types in the order they were written. The address test changes a process-wide probe
 * setting and has to put it back, because its first check expects the default.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Networking/Legacy/DeltaStatePacker.h"
#include "Runtime/Networking/Legacy/LocalAddress.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>

TEST(NetworkViewID, TextAndEquality)
{
    // Only scene objects print the level prefix; an allocated identifier leaves it out even when
    // it is 2, as here.
    EXPECT_STREQ(NetworkViewIDToString(NetworkViewID{2, 7, NetworkViewID::kSceneObject}).c_str(),
                 "SceneID: 7 Level Prefix: 2");
    EXPECT_STREQ(NetworkViewIDToString(NetworkViewID{2, 7, NetworkViewID::kAllocated}).c_str(),
                 "AllocatedID: 7");
    // The largest 32-bit value has to print unsigned; read as signed it would come out as -1. The
    // bare 1 is the scene object type, as the expected text shows.
    EXPECT_STREQ(NetworkViewIDToString(NetworkViewID{0, 4294967295u, 1}).c_str(),
                 "SceneID: 4294967295 Level Prefix: 0");
    EXPECT_EQ((NetworkViewID{1, 2, 1}), (NetworkViewID{1, 2, 1}));
    for (const NetworkViewID& other :
         {NetworkViewID{0, 2, 1}, NetworkViewID{1, 3, 1}, NetworkViewID{1, 2, 0}})
        EXPECT_NE((NetworkViewID{1, 2, 1}), other);
}

TEST(NetworkMessages, ScriptMessagesCarryOneIntegerUnderTheirScriptTypeButOne)
{
    struct Case
    {
        const MessageDef& message;
        const char* name;
        const char* scriptType;
    };
    // OnConnectedToServer is the one row without a parameter; the others carry an integer and name
    // the script class that integer is presented as.
    const Case cases[] = {
        {kOnFailedToConnectToMasterServer, "OnFailedToConnectToMasterServer", "NetworkConnectionError"},
        {kOnDisconnectedFromMasterServer, "OnDisconnectedFromMasterServer", "NetworkDisconnection"},
        {kOnMasterServerEvent, "OnMasterServerEvent", "MasterServerEvent"},
        {kOnServerInitialized, "OnServerInitialized", "NetworkPlayer"},
        {kOnPlayerConnected, "OnPlayerConnected", "NetworkPlayer"},
        {kOnConnectedToServer, "OnConnectedToServer", nullptr},
        {kOnPlayerDisconnected, "OnPlayerDisconnected", "NetworkPlayer"},
        {kOnDisconnectedFromServer, "OnDisconnectedFromServer", "NetworkDisconnection"},
        {kOnFailedToConnect, "OnFailedToConnect", "NetworkConnectionError"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.message.name, c.name);
        EXPECT_EQ(c.message.options, 1) << c.name;
        if (c.scriptType == nullptr)
        {
            EXPECT_EQ(c.message.parameterType, nullptr) << c.name;
            continue;
        }
        EXPECT_EQ(c.message.parameterType, &BuiltinValueTypes::Int) << c.name;
        EXPECT_STREQ(c.message.parameterClassName, c.scriptType) << c.name;
    }
}

namespace
{
// A manager of its own, freed at the end of the test.
struct OwnNetworkManager
{
    OwnNetworkManager()
        : object(static_cast<NetworkManager*>(
              Object::CreateObjectOfType(NetworkManager::GetClassTypeRecord(), 0, kMemBaseObject)))
    {
    }
    ~OwnNetworkManager() { Object::DestroyAndFree(object); }
    NetworkManager* object;
};
} // namespace

TEST(NetworkManager, WithoutConnectionsEveryQueryAnswersTheUnconnectedValues)
{
    OwnNetworkManager own;
    ASSERT_NE(own.object, nullptr);
    NetworkManager& manager = *own.object;
    EXPECT_EQ(manager.GetPeerType(), NetworkManager::kDisconnected);
    EXPECT_EQ(manager.GetPlayerIndex(), -1);
    // Negative, small and larger indices must agree: with no connections, none of them may be
    // taken as a position in a list. The GUID answers the text "0", not an empty string.
    for (int32_t player : {-2, -1, 0, 1, 12})
    {
        EXPECT_STREQ(manager.GetPlayerAddress(player).c_str(), "") << player;
        EXPECT_EQ(manager.GetPlayerPort(player), 0) << player;
        EXPECT_STREQ(manager.GetPlayerGUID(player).c_str(), "0") << player;
    }
    EXPECT_STREQ(manager.GetExternalAddress().c_str(), "");
    EXPECT_EQ(manager.GetExternalPort(), 0);
    EXPECT_EQ(manager.GetLocalPort(), 0);
    // Scene objects' identifiers belong to the server; allocated ones to no one without batches.
    EXPECT_EQ(manager.GetViewIDOwner(NetworkViewID{0, 3, 1}), 0);
    EXPECT_EQ(manager.GetViewIDOwner(NetworkViewID{0, 3, 0}), -1);
    // The unconnected player index is -1 and so is this identifier's owner, so it counts as mine;
    // the scene identifier has owner 0 and does not.
    EXPECT_TRUE(manager.IsViewIDMine(NetworkViewID{0, 3, 0}));
    EXPECT_FALSE(manager.IsViewIDMine(NetworkViewID{0, 3, 1}));
}

TEST(NetworkManager, FindsTheFirstViewWithAllThreeFieldsEqual)
{
    OwnNetworkManager own;
    ASSERT_NE(own.object, nullptr);
    NetworkManager& manager = *own.object;
    // Three aligned slots supply three distinct addresses. No Object is constructed in them, so
    // the test may only compare these pointers and never use what they point at.
    alignas(8) char views[3][8];
    Object& synchronised = *reinterpret_cast<Object*>(views[0]);
    Object& plain = *reinterpret_cast<Object*>(views[1]);
    Object& shadowed = *reinterpret_cast<Object*>(views[2]);
    manager.AddNetworkView(plain, NetworkViewID{0, 5, 0}, false);
    manager.AddNetworkView(synchronised, NetworkViewID{0, 5, 0}, true);
    manager.AddNetworkView(shadowed, NetworkViewID{1, 5, 0}, false);
    // Both entries carry {0, 5, 0} and plain was added first, yet the one added with true is
    // found: it takes precedence over the order of adding.
    EXPECT_EQ(manager.FindNetworkView(NetworkViewID{0, 5, 0}), &synchronised);
    EXPECT_EQ(manager.FindNetworkView(NetworkViewID{1, 5, 0}), &shadowed);
    EXPECT_EQ(manager.FindNetworkView(NetworkViewID{0, 5, 1}), nullptr);
    // Removing the first match must uncover the second one, not lose the identifier.
    manager.RemoveNetworkView(synchronised);
    EXPECT_EQ(manager.FindNetworkView(NetworkViewID{0, 5, 0}), &plain);
}

TEST(DeltaStatePacker, ValuesWrittenAreReadBackInOrder)
{
    RakNet::BitStream outBits;
    DeltaStatePacker out(outBits, false);
    EXPECT_FALSE(out.IsReading());
    bool flag = true;
    // 0xA5 has its top bit set, so a char may hold it as a negative number; the check below casts
    // to uint8_t to compare the bits.
    char byte = char(0xA5);
    int16_t shortValue = -12345;
    int32_t intValue = -7;
    float floatValue = 2.5f;
    NetworkViewID viewID{3, 99, 1};
    core::string text("héllo");
    out.Serialize(flag);
    out.Serialize(byte);
    out.Serialize(shortValue);
    out.Serialize(intValue);
    out.Serialize(floatValue, 0.5f);
    out.Serialize(viewID);
    out.Serialize(text);

    // The reader gets whole bytes, so up to seven padding bits can follow the last value. That is
    // fewer than the 32 an int needs, which is why the extra read further down must fail.
    RakNet::BitStream inBits(outBits.GetData(), outBits.GetNumberOfBytesUsed());
    DeltaStatePacker in(inBits, true);
    EXPECT_TRUE(in.IsReading());
    bool flagRead = false;
    char byteRead = 0;
    int16_t shortRead = 0;
    int32_t intRead = 0;
    float floatRead = 0;
    NetworkViewID viewRead;
    core::string textRead("old");
    in.Serialize(flagRead);
    in.Serialize(byteRead);
    in.Serialize(shortRead);
    in.Serialize(intRead);
    in.Serialize(floatRead, 0.5f);
    in.Serialize(viewRead);
    in.Serialize(textRead);
    EXPECT_TRUE(in.IsOk());
    EXPECT_TRUE(flagRead);
    EXPECT_EQ(uint8_t(byteRead), 0xA5);
    EXPECT_EQ(shortRead, -12345);
    EXPECT_EQ(intRead, -7);
    EXPECT_EQ(floatRead, 2.5f);
    EXPECT_EQ(viewRead, viewID);
    EXPECT_STREQ(textRead.c_str(), "héllo");
    // Nothing left: the next read keeps the value and clears ok.
    int32_t untouched = 42;
    in.Serialize(untouched);
    EXPECT_EQ(untouched, 42);
    EXPECT_FALSE(in.IsOk());
}

TEST(DeltaStatePacker, AStringLongerThanTheStreamIsRefused)
{
    const uint8_t lying[] = {0xFF, 0xFF, 0xFF, 0xF0, 'a', 'b'};
    RakNet::BitStream bits(lying, sizeof(lying));
    DeltaStatePacker in(bits, true);
    core::string text("kept");
    in.Serialize(text);
    EXPECT_FALSE(in.IsOk());
    // Without a previous state a failed decode is the empty string.
    EXPECT_STREQ(text.c_str(), "");
}

TEST(LocalAddress, ProbeGivesAnIPv4AddressAndFallsBackWhenItCannotConnect)
{
    EXPECT_STREQ(GetLocalIPProbeAddress(), kDefaultLocalIPProbeAddress);
    EXPECT_STREQ(kDefaultLocalIPProbeAddress, "192.0.2.1");
    in_addr parsed;
    const core::string found = GetLocalIP();
    EXPECT_EQ(inet_pton(AF_INET, found.c_str(), &parsed), 1) << found.c_str();

    // An address the probe cannot connect to: reported, then the first interface address or "0.0.0.0".
    LogCapture log;
    SetLocalIPProbeAddress("not an address");
    const core::string fallback = GetLocalIP();
    // Restored before any check, so the probe setting is already back to the default whatever the
    // checks find.
    SetLocalIPProbeAddress(nullptr);
    EXPECT_TRUE(log.Contains("GetLocalIP: Error during connect"));
    // Sixteen characters hold the longest dotted IPv4 text, which has 15, and its terminator.
    char addresses[10][16];
    const int count = GetInterfaceAddresses(addresses);
    // Machines differ, so the expected text comes from the interface list itself instead of a
    // fixed address.
    EXPECT_STREQ(fallback.c_str(), count > 0 ? addresses[0] : "0.0.0.0");
    for (int i = 0; i < count; ++i)
        EXPECT_STRNE(addresses[i], "127.0.0.1");
    EXPECT_STREQ(GetLocalIPProbeAddress(), kDefaultLocalIPProbeAddress);
}
