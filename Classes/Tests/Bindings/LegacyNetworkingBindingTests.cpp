/*
 * Calls the networking entry points by their managed signature strings, with BINDING giving back a
 * function pointer of the stated type for each. The first two tests need no connection and pin
 * what such a peer answers about players, and how a view identifier turns into text, an owner and
 * an object. View lookup goes through the process-wide manager slot, which the test fills, empties
 * and restores. The stream tests put a DeltaStatePacker behind a managed BitStream, write values
 * into one buffer and read them back from a second stream over the same bytes, so writes and reads
 * must keep one order.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Managed/PlimoEngine/Networking/LegacyNetworking.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Networking/Legacy/DeltaStatePacker.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace
{
// C++ leaves a call through a mismatched function pointer type undefined, so these types must
// follow the signatures given in the strings.
typedef ScriptingStringPtr (*TextOfPlayer)(int32_t);
typedef ScriptingStringPtr (*Text0)();
typedef int32_t (*Number0)();

// A managed bit stream around the engine's stream, as a view's serialise message gets it.
ScriptingObjectPtr ManagedStream(DeltaStatePacker* stream)
{
    // m_NativeStream is a plain pointer to a packer that lives on the test's stack, so the packer
    // must outlive every use of the wrapper. A null pointer is accepted here and gives a managed
    // stream with nothing behind it, which the last test relies on.
    brenic::Ref<PlimoEngine::BitStream> managed = brenic::New<PlimoEngine::BitStream>();
    managed->m_NativeStream = stream;
    return managed.GetObject();
}
} // namespace

TEST(LegacyNetworkingBindings, PlayersOfAnUnconnectedPeer)
{
    auto address = BINDING("PlimoEngine.NetworkPlayer::Internal_GetIPAddress(System.Int32)", TextOfPlayer);
    auto port = BINDING("PlimoEngine.NetworkPlayer::Internal_GetPort(System.Int32)", int32_t(*)(int32_t));
    auto guid = BINDING("PlimoEngine.NetworkPlayer::Internal_GetGUID(System.Int32)", TextOfPlayer);
    // A negative index, the server's index 0 and a positive index without a connection all get the
    // same answers.
    for (int32_t player : {-2, 0, 3})
    {
        EXPECT_EQ(Utf8(address(player)), "") << player;
        EXPECT_EQ(port(player), 0) << player;
        // A player without connection has the GUID text "0".
        EXPECT_EQ(Utf8(guid(player)), "0") << player;
    }
    EXPECT_EQ(Utf8(BINDING("PlimoEngine.NetworkPlayer::Internal_GetExternalIP()", Text0)()), "");
    EXPECT_EQ(BINDING("PlimoEngine.NetworkPlayer::Internal_GetExternalPort()", Number0)(), 0);
    EXPECT_EQ(BINDING("PlimoEngine.NetworkPlayer::Internal_GetLocalPort()", Number0)(), 0);
    // The index is -1 rather than 0, because 0 would name the server. The ownership checks in the
    // next test depend on this value.
    EXPECT_EQ(BINDING("PlimoEngine.NetworkPlayer::Internal_GetPlayerIndex()", Number0)(), -1);
    EXPECT_EQ(Utf8(BINDING("PlimoEngine.NetworkPlayer::Internal_GetLocalGUID()", Text0)()), "0");
    // The address differs from machine to machine, so the test asks only for its form: inet_pton
    // returns 1 for a well-formed dotted IPv4 text and 0 for an empty or malformed one.
    const std::string local = Utf8(BINDING("PlimoEngine.NetworkPlayer::Internal_GetLocalIP()", Text0)());
    in_addr parsed;
    EXPECT_EQ(inet_pton(AF_INET, local.c_str(), &parsed), 1) << local;
}

TEST(LegacyNetworkingBindings, ViewIdentifiersTheirTextOwnerAndLookup)
{
    // Starting from nines shows that the entry point writes the out parameter; left as it is, the
    // identifier would not equal a default one.
    NetworkViewID unassigned{9, 9, 9};
    BINDING("PlimoEngine.NetworkViewID::INTERNAL_get_unassigned(PlimoEngine.NetworkViewID&)",
            void (*)(NetworkViewID*))
    (&unassigned);
    EXPECT_EQ(unassigned, NetworkViewID());

    auto text =
        BINDING("PlimoEngine.NetworkViewID::INTERNAL_CALL_Internal_GetString(PlimoEngine.NetworkViewID&)",
                ScriptingStringPtr(*)(NetworkViewID*));
    // The expected texts show the meaning of the order: {2, 7, 1} is level prefix 2, number 7 and
    // a last field that selects the scene form. With 0 in that field the same 7 prints as
    // allocated and the prefix is left out.
    NetworkViewID scene{2, 7, 1};
    NetworkViewID allocated{2, 7, 0};
    EXPECT_EQ(Utf8(text(&scene)), "SceneID: 7 Level Prefix: 2");
    EXPECT_EQ(Utf8(text(&allocated)), "AllocatedID: 7");

    auto compare =
        BINDING("PlimoEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare(PlimoEngine.NetworkViewID&,"
                "PlimoEngine.NetworkViewID&)",
                bool (*)(NetworkViewID*, NetworkViewID*));
    // A copy compares equal by content, while scene and allocated differ in the last field alone,
    // which is enough to make them different identifiers.
    NetworkViewID same = scene;
    EXPECT_TRUE(compare(&scene, &same));
    EXPECT_FALSE(compare(&scene, &allocated));

    // A scene object's identifier belongs to the server (index 0); this unconnected peer is -1.
    auto owner =
        BINDING("PlimoEngine.NetworkViewID::INTERNAL_CALL_Internal_GetOwner(PlimoEngine.NetworkViewID&,"
                "PlimoEngine.NetworkPlayer&)",
                void (*)(NetworkViewID*, int32_t*));
    auto isMine =
        BINDING("PlimoEngine.NetworkViewID::INTERNAL_CALL_Internal_IsMine(PlimoEngine.NetworkViewID&)",
                bool (*)(NetworkViewID*));
    // Starts at 5, which is neither expected owner, so both results must come from the calls. The
    // allocated identifier's owner, -1, equals this peer's own index and so counts as mine; the
    // scene identifier's owner, 0, does not.
    int32_t player = 5;
    owner(&scene, &player);
    EXPECT_EQ(player, 0);
    EXPECT_FALSE(isMine(&scene));
    owner(&allocated, &player);
    EXPECT_EQ(player, -1);
    EXPECT_TRUE(isMine(&allocated));

    auto find = BINDING("PlimoEngine.NetworkView::INTERNAL_CALL_Find(PlimoEngine.NetworkViewID&)",
                        ScriptingObjectPtr(*)(NetworkViewID*));
    EXPECT_EQ(find(&scene), nullptr);
    // Views are found through the loaded manager; without one every identifier finds none.
    Object* const previous = GetGameManager(kNetworkManager);
    // The slot's earlier content is kept in previous and put back at the end, so later tests find
    // the manager they would have had without this one.
    NetworkManager* manager = static_cast<NetworkManager*>(
        Object::CreateObjectOfType(NetworkManager::GetClassTypeRecord(), 0, kMemBaseObject));
    ASSERT_NE(manager, nullptr);
    SetGameManager(kNetworkManager, manager);
    GameObject& view = NewGameObject("view");
    // The registration ties the game object itself to the identifier, so the lookup must answer
    // that object's wrapper. The allocated identifier has the same number 7 but still finds
    // nothing.
    manager->AddNetworkView(view, scene, true);
    EXPECT_EQ(find(&scene), Wrapper(&view));
    EXPECT_EQ(find(&allocated), nullptr);
    // The view is still registered with the manager at this point. That the lookup now fails shows
    // that it depends on the slot, not on the registration alone.
    SetGameManager(kNetworkManager, nullptr);
    EXPECT_EQ(find(&scene), nullptr);
    // The view is unregistered before its object is destroyed, so the manager is not left with an
    // entry for a dead object. The manager has already left the slot when it is freed, so the slot
    // never points at freed memory.
    manager->RemoveNetworkView(view);
    DestroyImmediate(&view);
    Object::DestroyAndFree(manager);
    SetGameManager(kNetworkManager, previous);

    EXPECT_EQ(BINDING("PlimoEngine.NetworkMessageInfo::NullNetworkView()", ScriptingObjectPtr(*)())(),
              nullptr);
}

TEST(LegacyNetworkingBindings, BitStreamWritesAndReadsEveryKind)
{
    // The boolean entry point takes its value as a 32-bit integer by reference, so it shares this
    // type with the integer one.
    typedef void (*IntCall)(ScriptingObjectPtr, int32_t*);
    auto serializeb = BINDING("PlimoEngine.BitStream::Serializeb(System.Int32&)", IntCall);
    auto serializec =
        BINDING("PlimoEngine.BitStream::Serializec(System.Char&)", void (*)(ScriptingObjectPtr, uint16_t*));
    auto serializes =
        BINDING("PlimoEngine.BitStream::Serializes(System.Int16&)", void (*)(ScriptingObjectPtr, int16_t*));
    auto serializei = BINDING("PlimoEngine.BitStream::Serializei(System.Int32&)", IntCall);
    auto serializef = BINDING("PlimoEngine.BitStream::Serializef(System.Single&,System.Single)",
                              void (*)(ScriptingObjectPtr, float*, float));
    auto serializeq = BINDING("PlimoEngine.BitStream::INTERNAL_CALL_Serializeq(PlimoEngine.BitStream,"
                              "PlimoEngine.Quaternion&,System.Single)",
                              void (*)(ScriptingObjectPtr, Quaternionf*, float));
    auto serializev = BINDING("PlimoEngine.BitStream::INTERNAL_CALL_Serializev(PlimoEngine.BitStream,"
                              "PlimoEngine.Vector3&,System.Single)",
                              void (*)(ScriptingObjectPtr, Vector3f*, float));
    auto serializen = BINDING("PlimoEngine.BitStream::INTERNAL_CALL_Serializen(PlimoEngine.BitStream,"
                              "PlimoEngine.NetworkViewID&)",
                              void (*)(ScriptingObjectPtr, NetworkViewID*));
    auto serialize = BINDING("PlimoEngine.BitStream::Serialize(System.String&)",
                             void (*)(ScriptingObjectPtr, ScriptingStringPtr*));
    auto isReading = BINDING("PlimoEngine.BitStream::get_isReading()", bool (*)(ScriptingObjectPtr));
    auto isWriting = BINDING("PlimoEngine.BitStream::get_isWriting()", bool (*)(ScriptingObjectPtr));

    // The packer's second argument chooses the direction: false writes and true reads. The
    // serialise calls are the same for both, and the variable handed over is the source in one
    // case and the target in the other.
    RakNet::BitStream outBits;
    DeltaStatePacker out(outBits, false);
    ScriptingObjectPtr writer = ManagedStream(&out);
    EXPECT_FALSE(isReading(writer));
    EXPECT_TRUE(isWriting(writer));
    // A boolean handed over as 5 is written as true and left as 1.
    int32_t flag = 5;
    serializeb(writer, &flag);
    EXPECT_EQ(flag, 1);
    // The high byte 0x12 does not survive the trip. On the reading side 0x7700 becomes 0x7741,
    // with 0x41 from the stream and 0x77 from the variable.
    uint16_t character = 0x1241;
    serializec(writer, &character);
    EXPECT_EQ(character, 0x1241);
    int16_t shortValue = -300;
    serializes(writer, &shortValue);
    int32_t intValue = 123456789;
    serializei(writer, &intValue);
    // This value and the components used below are exact in binary floating point, so the
    // comparisons can use plain equality. The extra argument 0.1 does not round the value: -1.25
    // comes back unchanged.
    float floatValue = -1.25f;
    serializef(writer, &floatValue, 0.1f);
    Quaternionf rotation(0.5f, -0.5f, 0.25f, 1.0f);
    serializeq(writer, &rotation, 0.0f);
    Vector3f position(1, 2, 3);
    serializev(writer, &position, 0.0f);
    NetworkViewID viewID{1, 2, 1};
    serializen(writer, &viewID);
    ScriptingStringPtr text = Text("état");
    serialize(writer, &text);
    // A null string is accepted and still takes its place in the stream, so the reader must make a
    // matching call for it.
    ScriptingStringPtr none = nullptr;
    serialize(writer, &none);

    RakNet::BitStream inBits(outBits.GetData(), outBits.GetNumberOfBytesUsed());
    DeltaStatePacker in(inBits, true);
    ScriptingObjectPtr reader = ManagedStream(&in);
    EXPECT_TRUE(isReading(reader));
    EXPECT_FALSE(isWriting(reader));
    // The calls name no position, so the reads must repeat the order of the writes: boolean,
    // character, short, integer, float, quaternion, vector, identifier, string and null string.
    // Leaving one out would shift whatever follows.
    int32_t flagRead = 0;
    serializeb(reader, &flagRead);
    EXPECT_EQ(flagRead, 1);
    // Reading changes only the low byte of the character.
    uint16_t characterRead = 0x7700;
    serializec(reader, &characterRead);
    EXPECT_EQ(characterRead, 0x7741);
    // -300 does not fit in a signed byte, so a transfer of only eight bits would be noticed here.
    int16_t shortRead = 0;
    serializes(reader, &shortRead);
    EXPECT_EQ(shortRead, -300);
    int32_t intRead = 0;
    serializei(reader, &intRead);
    EXPECT_EQ(intRead, 123456789);
    float floatRead = 0;
    serializef(reader, &floatRead, 0.1f);
    EXPECT_EQ(floatRead, -1.25f);
    Quaternionf rotationRead(0, 0, 0, 0);
    serializeq(reader, &rotationRead, 0.0f);
    EXPECT_EQ(rotationRead.x, 0.5f);
    EXPECT_EQ(rotationRead.w, 1.0f);
    Vector3f positionRead(0, 0, 0);
    serializev(reader, &positionRead, 0.0f);
    EXPECT_EQ(positionRead.z, 3.0f);
    NetworkViewID viewRead;
    serializen(reader, &viewRead);
    EXPECT_EQ(viewRead, viewID);
    // The string read replaces the variable's; the old value is not looked at.
    ScriptingStringPtr textRead = Text("old");
    serialize(reader, &textRead);
    EXPECT_EQ(Utf8(textRead), "état");
    ScriptingStringPtr noneRead = Text("old");
    serialize(reader, &noneRead);
    EXPECT_EQ(Utf8(noneRead), "");
    EXPECT_TRUE(in.IsOk());
}

TEST(LegacyNetworkingBindings, AStreamWithoutNativeStreamRaises)
{
    // There are two ways to lack a stream: a managed object whose native pointer is null, and no
    // object at all. Both raise the same exception type with the same message, so a script sees no
    // difference between them.
    ScriptingObjectPtr detached = ManagedStream(nullptr);
    int32_t value = 1;
    for (ScriptingObjectPtr stream : {detached, static_cast<ScriptingObjectPtr>(nullptr)})
    {
        const Raised raised = RaisedBy(
            [&]
            {
                BINDING("PlimoEngine.BitStream::Serializei(System.Int32&)",
                        void (*)(ScriptingObjectPtr, int32_t*))
                (stream, &value);
            });
        EXPECT_EQ(raised.type, "System.NullReferenceException");
        EXPECT_EQ(raised.message, "CHECK_PTR");
    }
    // Asking for the direction also needs the native stream, so a plain property getter raises
    // just as serialising does.
    const Raised reading = RaisedBy(
        [&]
        {
            BINDING("PlimoEngine.BitStream::get_isReading()", bool (*)(ScriptingObjectPtr))
            (detached);
        });
    EXPECT_EQ(reading.message, "CHECK_PTR");
    // The refused calls left the variable at its starting value.
    EXPECT_EQ(value, 1);
}
