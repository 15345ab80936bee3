/*
 * Pushes one value through each Serialize overload into a bit stream, then reads the bytes back
 * through a second stream and compares. Around wraps a native packer in a managed stream, and the
 * packer's direction decides whether the same call writes or reads. The second case needs no
 * stream: it builds players, view identifiers, message information and host records directly and
 * checks their texts, hashes, comparisons and lookups. LogCapture scopes there count the log
 * entries a single call makes.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Managed/PlimoEngine/Networking/LegacyNetworking.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Networking/Legacy/DeltaStatePacker.h"

#include <gtest/gtest.h>

// The legacy multiplayer values as scripts use them: a state stream written and read back through
// every Serialize form, players, view identifiers, message information and host records.

using brenic::Ref;
namespace PE = PlimoEngine;

namespace ManagedLegacyNetworkingTests
{
// The managed stream gets only the packer's address, so the packer must outlive each use of the
// returned reference. Both callers keep theirs as a local of the same test.
Ref<PE::BitStream> Around(DeltaStatePacker& stream)
{
    Ref<PE::BitStream> managed = brenic::New<PE::BitStream>();
    managed->m_NativeStream = &stream;
    return managed;
}

TEST(ManagedLegacyNetworking, EverySerializeFormWritesAndReadsBack)
{
    RakNet::BitStream outBits;
    // The second argument sets the direction: false makes get_isWriting true here, and true makes
    // get_isReading true for the packer further down.
    DeltaStatePacker out(outBits, false);
    Ref<PE::BitStream> writer = Around(out);
    EXPECT_TRUE(writer->get_isWriting());
    bool flag = true;
    char16_t letter = u'Z';
    int16_t small = -300;
    int32_t number = 123456;
    float exact = 2.5f;
    float near = 7.25f;
    PE::Quaternion turn{0, 0, 0, 1};
    PE::Vector3 place = PE::Vector3::New(1, 2, 3);
    PE::NetworkPlayer player{4};
    PE::NetworkViewID view{0, 9, 1};
    Ref<System::String> text = brenic::Strings::FromUtf8("hello");
    writer->Serialize(flag);
    writer->Serialize(letter);
    writer->Serialize(small);
    writer->Serialize(number);
    writer->Serialize(exact);
    // The reader has to pass the same 0.5f. The value must come back as exactly 7.25, not merely
    // within half a unit of it.
    writer->Serialize(near, 0.5f);
    writer->Serialize(turn);
    writer->Serialize(place);
    writer->Serialize(player);
    writer->Serialize(view);
    writer->Serialize(text);
    EXPECT_TRUE(flag) << "a writing stream leaves the value";

    // The second stream starts at the first byte of what was written. Its length is in whole
    // bytes, so a last byte that is only partly filled is included.
    RakNet::BitStream inBits(outBits.GetData(), outBits.GetNumberOfBytesUsed());
    DeltaStatePacker in(inBits, true);
    Ref<PE::BitStream> reader = Around(in);
    EXPECT_TRUE(reader->get_isReading());
    // The targets start with values other than the ones written, so a Serialize call that left its
    // argument untouched would fail the comparisons below.
    bool flagBack = false;
    char16_t letterBack = 0;
    int16_t smallBack = 0;
    int32_t numberBack = 0;
    float exactBack = 0;
    float nearBack = 0;
    PE::Quaternion turnBack{};
    PE::Vector3 placeBack{};
    PE::NetworkPlayer playerBack{};
    PE::NetworkViewID viewBack{};
    Ref<System::String> textBack;
    // The reads repeat the order of the writes, because the stream is consumed from front to back.
    // Swapping two of them would hand one value's bits to another type.
    reader->Serialize(flagBack);
    reader->Serialize(letterBack);
    reader->Serialize(smallBack);
    reader->Serialize(numberBack);
    reader->Serialize(exactBack);
    reader->Serialize(nearBack, 0.5f);
    reader->Serialize(turnBack);
    reader->Serialize(placeBack);
    reader->Serialize(playerBack);
    reader->Serialize(viewBack);
    reader->Serialize(textBack);
    EXPECT_TRUE(flagBack);
    EXPECT_EQ(letterBack, u'Z');
    EXPECT_EQ(smallBack, -300);
    EXPECT_EQ(numberBack, 123456);
    EXPECT_EQ(exactBack, 2.5f);
    EXPECT_EQ(nearBack, 7.25f);
    EXPECT_EQ(turnBack.w, 1.0f);
    EXPECT_TRUE(PE::Vector3::op_Equality(placeBack, place));
    EXPECT_EQ(playerBack.m_Index, 4);
    EXPECT_EQ(viewBack.m_Id, 9);
    EXPECT_EQ(viewBack.m_Type, 1);
    EXPECT_EQ(brenic::Strings::ToUtf8(textBack), "hello");

    // Without a native stream every form raises.
    Ref<PE::BitStream> gone = brenic::New<PE::BitStream>();
    // A managed stream that never had m_NativeStream set stands for one whose packer is gone. The
    // call must surface as a managed exception, not as a native crash.
    const Raised raised = RaisedBy([&] { gone->Serialize(number); });
    EXPECT_EQ(raised.type, "System.NullReferenceException");
    EXPECT_EQ(raised.message, "CHECK_PTR");
}

TEST(ManagedLegacyNetworking, PlayersViewsMessagesAndHosts)
{
    const PE::NetworkPlayer unassigned = PE::NetworkPlayer::get_unassigned();
    // The hash is the player's index itself, so the unassigned player gives -1, and any player
    // built with index -1 equals it.
    EXPECT_EQ(unassigned.GetHashCode(), -1);
    EXPECT_TRUE(PE::NetworkPlayer::op_Equality(PE::NetworkPlayer{-1}, unassigned));
    EXPECT_TRUE(PE::NetworkPlayer::op_Inequality(PE::NetworkPlayer{2}, unassigned));
    EXPECT_EQ(brenic::Strings::ToUtf8(PE::NetworkPlayer{-1}.ToString()), "-1");
    EXPECT_EQ(brenic::Strings::ToUtf8(unassigned.get_guid()), "0") << "this peer's own";
    {
        LogCapture capture;
        PE::NetworkPlayer made{};
        made.CtorAddress(brenic::Strings::FromUtf8("10.0.0.1"), 25000);
        // The address form logs one entry and leaves the index at 0, so the result is not the
        // unassigned player, whose index is -1.
        EXPECT_EQ(made.m_Index, 0);
        EXPECT_EQ(capture.Entries().size(), 1u);
    }

    // The members are level prefix, identifier and type, in that order. Type 1 prints as a scene
    // identifier with its prefix, type 0 as an allocated one without it.
    const PE::NetworkViewID scene{2, 7, 1};
    const PE::NetworkViewID allocated{0, 11, 0};
    EXPECT_EQ(brenic::Strings::ToUtf8(scene.ToString()), "SceneID: 7 Level Prefix: 2");
    EXPECT_EQ(brenic::Strings::ToUtf8(allocated.ToString()), "AllocatedID: 11");
    // The three members are combined by exclusive or: 2 ^ 7 is 5, and 5 ^ 1 is 4.
    EXPECT_EQ(scene.GetHashCode(), 2 ^ 7 ^ 1);
    EXPECT_TRUE(PE::NetworkViewID::op_Equality(PE::NetworkViewID::get_unassigned(), PE::NetworkViewID{}));
    EXPECT_TRUE(PE::NetworkViewID::op_Inequality(scene, allocated));

    // A message without a view logs and yields null, whatever views exist.
    PE::NetworkMessageInfo info{};
    {
        LogCapture capture;
        EXPECT_FALSE(static_cast<bool>(info.get_networkView()));
        EXPECT_EQ(capture.Entries().size(), 1u);
    }
    info.m_ViewID = allocated;
    EXPECT_FALSE(static_cast<bool>(info.get_networkView())) << "no view has the identifier";

    Ref<PE::HostData> host = brenic::New<PE::HostData>();
    EXPECT_FALSE(host->get_useNat());
    // The flag is stored as an integer and any nonzero number reads as true, while the setter
    // writes only 1 or 0. That is why 7 reads true and becomes 1 after set_useNat(true).
    host->m_UseNat = 7;
    EXPECT_TRUE(host->get_useNat());
    host->set_useNat(true);
    EXPECT_EQ(host->m_UseNat, 1);
    host->set_passwordProtected(false);
    EXPECT_EQ(host->m_PasswordProtected, 0);
}
} // namespace ManagedLegacyNetworkingTests
