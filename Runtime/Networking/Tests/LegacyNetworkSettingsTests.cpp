/*
 * Checks that the network manager and network view serialise the same way through the streamed,
 * tree-driven and remapping transfers. The fixture parses one JSON example into object
 * descriptions, and the tests turn these into bytes and type trees, read them into fresh objects
 * and compare the values. Big-endian input comes either from swapping a copy of those bytes by the
 * tree or from bytes written by hand. Objects under test are created through the fixture, which
 * destroys them after each test. The remaining tests cover defaults, what is left out of the saved
 * data, an older layout, damaged input and the global manager slot.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkView.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTree.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"
#include "Tools/DataWriter/DataDescription.h"
#include "Tools/DataWriter/DescribedObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The legacy layer's settings and view as the data writer writes them, through every transfer back end,
// in both byte orders, from an older layout and from damaged copies.

namespace
{
// The data writer's example: a manager with debug level 2, send rate 20 and a map of three entries, the
// last repeating the first one's GUID, and a view observing a component by scene view ID 168496141.
std::string NetworkSettingsText()
{
    // A file that cannot be opened raises nothing here; the result is then empty text, left for
    // the caller's parse to judge.
    std::ifstream file(std::string(PLIMO_DATAWRITER_EXAMPLES) + "/network-settings.json");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Returns the first object with the class ID, or null if there is none. The pointer leads into
// description.objects, so it holds only while that description lives and its list is not changed.
const DescribedObject* FindNetworkDescription(const DataDescription& description, int32_t classID)
{
    for (const DescribedObject& object : description.objects)
        if (object.classID == classID)
            return &object;
    return nullptr;
}

// Makes a fresh copy on each call. Callers rely on this because SwapDataByTypeTree changes its
// buffer in place, so a swapped copy must not be reused as native input.
dynamic_array<uint8_t> NetworkBytes(const std::vector<uint8_t>& bytes)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    data.assign(bytes.data(), bytes.data() + bytes.size());
    return data;
}

// A streamed read that took exactly the bytes there are, without running past them.
template <class Reader>
bool ReadNetworkStreamed(Object& object, dynamic_array<uint8_t>& bytes, uint32_t flags = 0)
{
    // Declared before the transfer so that it is destroyed after it; the transfer reads through
    // this object.
    MemoryCacheReader cacher(bytes);
    Reader transfer(flags, kMemBaseObject);
    transfer.SetCacheReader(cacher, 0, bytes.size());
    TransferObjectData(object, transfer);
    // EndReading comes before the error check and gives the count taken. Comparing it with the
    // buffer size also turns a read that stops early without an error into a failure, so leftover
    // bytes are never accepted.
    const uint64_t consumed = transfer.EndReading();
    return !transfer.HasError() && consumed == bytes.size();
}

// Reads by the field layout in the tree instead of the class's own, so the tree must describe
// these bytes. Success rests on the error state alone; the number of bytes taken is not compared.
bool ReadNetworkByTree(Object& object, const TypeTree& tree, dynamic_array<uint8_t>& bytes,
                       uint32_t flags = 0)
{
    MemoryCacheReader cacher(bytes);
    TypeTreeReadTransfer transfer;
    transfer.Init(tree.Root(), cacher, 0, bytes.size(), flags, kMemBaseObject);
    TransferObjectData(object, transfer);
    transfer.EndReading();
    return !transfer.HasError();
}

GUID NetworkGUID(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return GUID{{a, b, c, d}};
}

// Outside a file a reference's file ID is the instance ID: the described file IDs come back as such.
void ExpectDescribedManager(const NetworkManager& manager)
{
    EXPECT_EQ(manager.m_DebugLevel, 2);
    EXPECT_EQ(manager.m_Sendrate, 20.0f);
    const dynamic_array<NetworkManager::AssetPrefab>& map = manager.GetAssetToPrefab();
    // A fatal assertion leaves only this helper, not the calling test. It is needed before the
    // indexing below, which would run past a shorter map.
    ASSERT_EQ(map.size(), 2u);
    // Ordered by GUID; of the repeated GUID the first entry wins.
    EXPECT_EQ(map[0].asset, NetworkGUID(1, 2, 3, 4));
    EXPECT_EQ(map[0].prefab, 23);
    EXPECT_EQ(map[1].asset, NetworkGUID(16909060, 5, 6, 7));
    EXPECT_EQ(map[1].prefab, 17);
    EXPECT_EQ(manager.GetPrefabForAsset(NetworkGUID(16909060, 5, 6, 7)), 17);
    // A GUID that is not in the map is answered with 0.
    EXPECT_EQ(manager.GetPrefabForAsset(NetworkGUID(9, 9, 9, 9)), 0);
}

void ExpectDescribedView(const NetworkView& view)
{
    EXPECT_TRUE(view.GetEnabled());
    EXPECT_EQ(view.m_StateSynchronization, NetworkView::kUnreliable);
    EXPECT_EQ(view.m_Observed.GetInstanceID(), 31);
    // 0x0A0B0C0D is the example's 168496141. Its four bytes all differ, so a wrong byte order
    // cannot give the same number.
    EXPECT_EQ(view.m_ViewID.id, 0x0A0B0C0Du);
    EXPECT_EQ(view.m_ViewID.type, uint32_t(NetworkViewID::kSceneObject));
    EXPECT_EQ(view.m_ViewID.levelPrefix, 0u);
}

// Moves each reference by 1000 and counts the calls, so a test can tell a remapped ID from an
// untouched one: 23 becomes 1023.
class CountingNetworkRemap : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t) override
    {
        ++visits;
        return oldInstanceID + 1000;
    }
    int visits = 0;
};

class LegacyNetworkSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        // A fatal failure in SetUp skips the test body, so tests may use both descriptions without
        // checking them for null. TearDown still runs.
        ASSERT_TRUE(ParseDataDescription(NetworkSettingsText(), description, error)) << error;
        // Class ID 149 selects the manager and 148 the view. Both pointers lead into the
        // description member, which must not be parsed again or altered during a test.
        managerDescription = FindNetworkDescription(description, 149);
        viewDescription = FindNetworkDescription(description, 148);
        ASSERT_NE(managerDescription, nullptr);
        ASSERT_NE(viewDescription, nullptr);
    }
    void TearDown() override
    {
        // Runs after a failed assertion too, so tests must not destroy what Make gave them.
        for (Object* object : made)
            Object::DestroyAndFree(object);
    }
    // Creates an object with instance ID 0 from T's type record and notes it for TearDown. The
    // cast is valid because the record is T's own. The list holds pointers, so later calls do not
    // move earlier objects.
    template <class T>
    T* Make()
    {
        made.push_back(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
        return static_cast<T*>(made.back());
    }

    DataDescription description;
    const DescribedObject* managerDescription = nullptr;
    const DescribedObject* viewDescription = nullptr;
    std::vector<Object*> made;
    LogCapture log;
};
} // namespace

TEST_F(LegacyNetworkSettingsTest, AFreshManagerAndViewStoreTheirDefaults)
{
    NetworkManager* manager = Make<NetworkManager>();
    // All three members are moved off their defaults first; otherwise ResetDefaults could do
    // nothing and still pass.
    manager->m_DebugLevel = 5;
    manager->m_Sendrate = 1.0f;
    manager->AddAssetPrefab(NetworkGUID(1, 1, 1, 1), 3);
    manager->ResetDefaults();
    EXPECT_EQ(manager->m_DebugLevel, 0);
    EXPECT_EQ(manager->m_Sendrate, 15.0f);
    EXPECT_TRUE(manager->GetAssetToPrefab().empty());
    // Debug level, send rate, an empty map's count.
    ByteFixture expected(false);
    // 0x41700000 is 15.0 as a 32-bit float. With no entries after the count, the whole object is
    // 12 bytes.
    expected.U32(0).U32(0x41700000u).U32(0);
    const dynamic_array<uint8_t> written = WriteObject(*manager);
    ASSERT_EQ(written.size(), expected.bytes.size());
    EXPECT_EQ(std::memcmp(written.data(), expected.bytes.data(), written.size()), 0);

    NetworkView* view = Make<NetworkView>();
    // Nothing has been reset here, so these are the values a view has straight from creation.
    EXPECT_EQ(view->m_StateSynchronization, NetworkView::kReliableDeltaCompressed);
    EXPECT_EQ(view->m_ViewID, NetworkViewID());
    EXPECT_TRUE(log.Entries().empty());
}

// The data writer's bytes and tree are the classes' own; every reader gives the same values, and the
// writer writes the data writer's bytes again (the repeated GUID is gone).
TEST_F(LegacyNetworkSettingsTest, EveryBackEndCarriesTheDataWritersManager)
{
    TypeTree described(kMemTypeTree);
    BuildDescribedTypeTree(*managerDescription, described);
    const std::vector<uint8_t> bytes = WriteDescribedObject(*managerDescription);
    TypeTree built(kMemTypeTree);
    BuildTypeTree(*Make<NetworkManager>(), built);
    // One tree comes from the class's own transfer code, the other from the description. They must
    // agree before the described bytes can stand for what the class reads.
    EXPECT_TRUE(CompareTypeTrees(built.Root(), described.Root()));

    NetworkManager* native = Make<NetworkManager>();
    dynamic_array<uint8_t> data = NetworkBytes(bytes);
    // The helper demands that all 96 bytes are taken, so the repeated entry is read in full even
    // though the map then keeps only two.
    ASSERT_TRUE(ReadNetworkStreamed<BlockReadTransferNative>(*native, data));
    ExpectDescribedManager(*native);

    NetworkManager* byTree = Make<NetworkManager>();
    // This entry must be gone after the read: the check for exactly two entries fails if loading
    // adds to the old map instead of replacing it.
    byTree->AddAssetPrefab(NetworkGUID(8, 8, 8, 8), 8);
    data = NetworkBytes(bytes);
    ASSERT_TRUE(ReadNetworkByTree(*byTree, described, data));
    ExpectDescribedManager(*byTree);

    NetworkManager* swapped = Make<NetworkManager>();
    data = NetworkBytes(bytes);
    // The tree tells the swap how wide each field is, and the buffer is changed in place. The
    // reader of such a buffer needs kSwapEndianess as well.
    SwapDataByTypeTree(described.Root(), data.data(), 0, data.size());
    ASSERT_TRUE(ReadNetworkStreamed<BlockReadTransferSwapped>(*swapped, data, kSwapEndianess));
    ExpectDescribedManager(*swapped);

    NetworkManager* swappedByTree = Make<NetworkManager>();
    data = NetworkBytes(bytes);
    SwapDataByTypeTree(described.Root(), data.data(), 0, data.size());
    ASSERT_TRUE(ReadNetworkByTree(*swappedByTree, described, data, kSwapEndianess));
    ExpectDescribedManager(*swappedByTree);

    // Two entries of 28 bytes after the 12-byte head.
    const dynamic_array<uint8_t> again = WriteObject(*swapped);
    ASSERT_EQ(again.size(), 12u + 2 * 28);
    ASSERT_EQ(bytes.size(), 12u + 3 * 28);
    // Only debug level and send rate can be compared byte for byte. The count at offset 8 is now 2
    // instead of 3, and the entries follow in GUID order.
    EXPECT_EQ(std::memcmp(again.data(), bytes.data(), 8), 0);
    // The read helper takes a buffer it may modify, and the written one is const, hence the copy.
    dynamic_array<uint8_t> reread(again);
    NetworkManager* copy = Make<NetworkManager>();
    ASSERT_TRUE(ReadNetworkStreamed<BlockReadTransferNative>(*copy, reread));
    ExpectDescribedManager(*copy);

    // Each prefab goes through the remapper, the settings do not.
    CountingNetworkRemap functor;
    ReferenceRemapTransfer remap(0, &functor, true);
    // Changes the prefabs inside the object itself, so it comes after the reads and writes that
    // expect the original IDs. Two visits means one for each kept entry, with 23 becoming 1023 and
    // 17 becoming 1017.
    swapped->VirtualRedirectTransfer(remap);
    EXPECT_EQ(functor.visits, 2);
    EXPECT_EQ(swapped->GetPrefabForAsset(NetworkGUID(1, 2, 3, 4)), 1023);
    EXPECT_EQ(swapped->GetPrefabForAsset(NetworkGUID(16909060, 5, 6, 7)), 1017);
    EXPECT_EQ(swapped->m_DebugLevel, 2);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(LegacyNetworkSettingsTest, EveryBackEndCarriesTheDataWritersView)
{
    TypeTree described(kMemTypeTree);
    BuildDescribedTypeTree(*viewDescription, described);
    const std::vector<uint8_t> bytes = WriteDescribedObject(*viewDescription);
    TypeTree built(kMemTypeTree);
    BuildTypeTree(*Make<NetworkView>(), built);
    EXPECT_TRUE(CompareTypeTrees(built.Root(), described.Root()));
    const TypeTreeIterator viewID = built.Root().FindPath("m_ViewID");
    ASSERT_FALSE(viewID.IsNull());
    // The view ID's node must carry this flag in the tree built from the class.
    EXPECT_NE(viewID.GetNode().m_MetaFlag & kMetaNoIndexInTypeTree, 0u);
    // Behaviour (12 + 1, aligned), synchronisation, reference, view ID.
    ASSERT_EQ(bytes.size(), 16u + 4 + 12 + 8);

    NetworkView* native = Make<NetworkView>();
    dynamic_array<uint8_t> data = NetworkBytes(bytes);
    ASSERT_TRUE(ReadNetworkStreamed<BlockReadTransferNative>(*native, data));
    ExpectDescribedView(*native);

    NetworkView* byTree = Make<NetworkView>();
    data = NetworkBytes(bytes);
    ASSERT_TRUE(ReadNetworkByTree(*byTree, described, data));
    ExpectDescribedView(*byTree);

    NetworkView* swapped = Make<NetworkView>();
    data = NetworkBytes(bytes);
    SwapDataByTypeTree(described.Root(), data.data(), 0, data.size());
    ASSERT_TRUE(ReadNetworkStreamed<BlockReadTransferSwapped>(*swapped, data, kSwapEndianess));
    ExpectDescribedView(*swapped);

    NetworkView* swappedByTree = Make<NetworkView>();
    data = NetworkBytes(bytes);
    SwapDataByTypeTree(described.Root(), data.data(), 0, data.size());
    ASSERT_TRUE(ReadNetworkByTree(*swappedByTree, described, data, kSwapEndianess));
    ExpectDescribedView(*swappedByTree);

    const dynamic_array<uint8_t> again = WriteObject(*native);
    // Unlike the manager's map, nothing in a view is dropped or sorted on loading, so all 40 bytes
    // must come back the same.
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_EQ(std::memcmp(again.data(), bytes.data(), bytes.size()), 0);

    // The observed component goes through the remapper.
    CountingNetworkRemap functor;
    ReferenceRemapTransfer remap(0, &functor, true);
    native->VirtualRedirectTransfer(remap);
    // 31 + 1000. The view ID is a plain number and not a reference, so it stays as it was.
    EXPECT_EQ(native->m_Observed.GetInstanceID(), 1031);
    EXPECT_EQ(native->m_ViewID.id, 0x0A0B0C0Du);
    EXPECT_TRUE(log.Entries().empty());
}

// A view given a level prefix after loading writes only its number and kind: the prefix is not read back.
TEST_F(LegacyNetworkSettingsTest, AViewsLevelPrefixIsNeverSaved)
{
    NetworkView* view = Make<NetworkView>();
    // The members are level prefix, number and kind, in that order: prefix 7, number 41.
    view->m_ViewID = NetworkViewID{7, 41, NetworkViewID::kSceneObject};
    dynamic_array<uint8_t> written = WriteObject(*view);
    NetworkView* loaded = Make<NetworkView>();
    // A prefix set beforehand shows that loading clears it: the result must be 0, neither this 3
    // nor the 7 of the written view.
    loaded->m_ViewID.levelPrefix = 3;
    ASSERT_TRUE(ReadNetworkStreamed<BlockReadTransferNative>(*loaded, written));
    EXPECT_EQ(loaded->m_ViewID, (NetworkViewID{0, 41, NetworkViewID::kSceneObject}));
    // The last eight bytes are the number and the kind.
    ASSERT_GE(written.size(), 8u);
    uint32_t stored[2];
    std::memcpy(stored, written.data() + written.size() - 8, 8);
    EXPECT_EQ(stored[0], 41u);
    EXPECT_EQ(stored[1], 1u);
}

// A file of an older version has no prefab map: the reader by stored tree keeps an empty map and reads
// the other two fields.
TEST_F(LegacyNetworkSettingsTest, AnOlderTreeWithoutThePrefabMapKeepsItEmpty)
{
    // Cuts the map's field out of the JSON text, from the comma before it up to the bracket that
    // closes the field list, so the rest still parses. The searched texts include line breaks and
    // indentation, so reformatting the example file makes them fail.
    std::string json = NetworkSettingsText();
    const size_t from = json.find(R"(,
    {"name": "m_AssetToPrefab")");
    const size_t to = json.find(R"(]},
  {"localIdentifier": 2)");
    // Both positions must be known before erasing, since erase throws when it starts at npos.
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    json.erase(from, to - from);
    DataDescription older;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(json, older, error)) << error;
    const DescribedObject* stored = FindNetworkDescription(older, 149);
    ASSERT_NE(stored, nullptr);
    TypeTree tree(kMemTypeTree);
    BuildDescribedTypeTree(*stored, tree);
    dynamic_array<uint8_t> data = NetworkBytes(WriteDescribedObject(*stored));
    // Four bytes of debug level and four of send rate, with not even a count for the map.
    ASSERT_EQ(data.size(), 8u);

    NetworkManager* manager = Make<NetworkManager>();
    ASSERT_TRUE(ReadNetworkByTree(*manager, tree, data));
    EXPECT_EQ(manager->m_DebugLevel, 2);
    EXPECT_EQ(manager->m_Sendrate, 20.0f);
    EXPECT_TRUE(manager->GetAssetToPrefab().empty());
    EXPECT_TRUE(log.Entries().empty());
}

// Hand-made big-endian bytes, independent of the swap helper.
TEST_F(LegacyNetworkSettingsTest, TheSwappingReaderReadsHandMadeBigEndianSettings)
{
    ByteFixture f(true);
    // All ones reads as -1 and shows that the debug level is signed; 0x41A00000 is 20.0; then one
    // entry follows.
    f.U32(0xFFFFFFFFu).U32(0x41A00000u).U32(1);
    // Four words of GUID, then a 12-byte reference whose first word is the ID 42. Read without
    // swapping, the first GUID word would be 0x04030201 and the lookup below would miss.
    f.U32(0x01020304u).U32(5).U32(6).U32(7).U32(42).U32(0).U32(0);
    dynamic_array<uint8_t> bytes = std::move(f.bytes);
    NetworkManager* manager = Make<NetworkManager>();
    ASSERT_TRUE(ReadNetworkStreamed<BlockReadTransferSwapped>(*manager, bytes, kSwapEndianess));
    EXPECT_EQ(manager->m_DebugLevel, -1);
    EXPECT_EQ(manager->m_Sendrate, 20.0f);
    ASSERT_EQ(manager->GetAssetToPrefab().size(), 1u);
    EXPECT_EQ(manager->GetPrefabForAsset(NetworkGUID(0x01020304u, 5, 6, 7)), 42);
}

TEST_F(LegacyNetworkSettingsTest, DamagedCopiesAreRefusedByEveryReader)
{
    for (const DescribedObject* stored : {managerDescription, viewDescription})
    {
        SCOPED_TRACE(stored->classID);
        TypeTree tree(kMemTypeTree);
        BuildDescribedTypeTree(*stored, tree);
        const std::vector<uint8_t> bytes = WriteDescribedObject(*stored);
        std::vector<uint8_t> swapped = bytes;
        // The swap runs on the complete data, before any cutting, because walking the tree needs
        // every field to be there.
        SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size());

        // The same damage in both byte orders, so the native and swapping readers face equal
        // cases.
        struct DamagedNetworkCopy
        {
            std::vector<uint8_t> native;
            std::vector<uint8_t> swapped;
        };
        std::vector<DamagedNetworkCopy> damaged;
        // For the manager's 96 bytes the cuts leave 0, 3, 10, 48 and 92: nothing, part of the
        // debug level, part of the count, part of the second entry, and all but the last four
        // bytes. For the view's 40 bytes the last two are 20, which ends right before the
        // reference, and 36, which lacks the kind.
        for (size_t cut : {size_t(0), size_t(3), size_t(10), bytes.size() / 2, bytes.size() - 4})
            damaged.push_back(
                {std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)),
                 std::vector<uint8_t>(swapped.begin(), swapped.begin() + static_cast<std::ptrdiff_t>(cut))});
        if (stored == managerDescription)
        {
            // The entry count asking for far more entries than there are bytes.
            DamagedNetworkCopy copy{bytes, swapped};
            // Little-endian 0x7FFFFFF0, or 2,147,483,632 entries, still positive as a signed
            // 32-bit number. At 28 bytes each that is about 60 billion bytes, against 96 in the
            // buffer.
            const uint8_t little[4] = {0xF0, 0xFF, 0xFF, 0x7F};
            for (int k = 0; k < 4; ++k)
            {
                // The count starts at offset 8, after debug level and send rate. The swapped copy
                // gets the same four bytes in reverse, 7F FF FF F0.
                copy.native[8 + k] = little[k];
                copy.swapped[8 + k] = little[3 - k];
            }
            damaged.push_back(copy);
        }

        for (size_t i = 0; i < damaged.size(); ++i)
        {
            // Names the failing case: 0 to 4 are the cuts in the order above, and 5 is the huge
            // count, which only the manager has.
            SCOPED_TRACE(i);
            // One target serves all three reads of a case, and a refused read may have filled part
            // of it. Only the refusal is checked, not the values left behind.
            Object* target = stored == managerDescription ? static_cast<Object*>(Make<NetworkManager>())
                                                          : static_cast<Object*>(Make<NetworkView>());
            dynamic_array<uint8_t> data = NetworkBytes(damaged[i].native);
            EXPECT_FALSE(ReadNetworkStreamed<BlockReadTransferNative>(*target, data));
            data = NetworkBytes(damaged[i].native);
            EXPECT_FALSE(ReadNetworkByTree(*target, tree, data));
            data = NetworkBytes(damaged[i].swapped);
            EXPECT_FALSE(ReadNetworkStreamed<BlockReadTransferSwapped>(*target, data, kSwapEndianess));
        }
    }
}

// The loaded manager is the one the table holds; none is loaded, none is answered.
TEST_F(LegacyNetworkSettingsTest, TheManagerIsTheTablesNetworkSlot)
{
    // The slot is shared beyond this test, so its content is kept and put back at the end.
    Object* const previous = GetGameManager(kNetworkManager);
    SetGameManager(kNetworkManager, nullptr);
    EXPECT_EQ(GetNetworkManager(), nullptr);
    NetworkManager* manager = Make<NetworkManager>();
    SetGameManager(kNetworkManager, manager);
    // Not a fatal check, so a failure still reaches the line that restores the slot. Without it
    // the table would keep pointing at a manager that TearDown destroys.
    EXPECT_EQ(GetNetworkManager(), manager);
    SetGameManager(kNetworkManager, previous);
}
