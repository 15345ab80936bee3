/*
 * Checks how a terrain data object tells its users of changes, how its content survives each way
 * of being transferred, and how old or inconsistent records are brought into shape. Objects come
 * from the fixture's New, which keeps the instance ID beside the pointer so that TearDown can skip
 * what a test has already destroyed. The message test listens through a component whose handler
 * appends to one static list. The transfer test fills an object, writes it to bytes, reads those
 * back in three ways and compares partly against literals, so Fill and ExpectSame have to change
 * together.
 */
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Data/TerrainDataTransfer.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/TypeTree/TypeTree.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Notes every "OnTerrainChanged" its game object hears, with the object and the flags.
class TerrainChangeRecorder : public Component
{
    PLIMO_DECLARE_OBJECT_CLASS(TerrainChangeRecorder, Component)
public:
    TerrainChangeRecorder(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    // Runs as the initializer named in the registration below and installs one handler for the
    // whole class. The lambda captures nothing: it gets its component as the receiver argument and
    // reaches the list through the static member.
    static void InitializeClass()
    {
        GetMessageHandler().RegisterClassCallback(
            GetClassTypeRecord(), kOnTerrainChanged,
            [](Object* receiver, int, MessageData& data)
            {
                // Stores the ID of the game object, not of the component, so that expectations can
                // use the same IDs that were passed to AddUser. The cast holds because the
                // callback is registered for this class, which derives from Component.
                heard.emplace_back(static_cast<Component*>(receiver)->GetGameObject().GetInstanceID(),
                                   int32_t(data.value));
            },
            &BuiltinValueTypes::Int);
    }
    // One list for all recorders, so that the order in which different game objects were told can
    // be compared as a single sequence. Being static it outlives a test, hence the clear in SetUp.
    static inline std::vector<std::pair<int32_t, int32_t>> heard;
};

// The initializer has to be named here; without it the handler would not be installed and the list
// would stay empty.
PLIMO_REGISTER_CLASS(TerrainChangeRecorder, 900901, .initializer = &TerrainChangeRecorder::InitializeClass);

namespace
{
class TerrainDataTest : public testing::Test
{
protected:
    void SetUp() override { TerrainChangeRecorder::heard.clear(); }
    // Destroys the newest object first. Tests destroy some objects themselves, and a kept pointer
    // then dangles, so it is compared but not followed until its ID is seen to resolve to that
    // same pointer.
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object::IDToPointer(it->first) == it->second)
                Object::DestroyAndFree(it->second);
    }
    // Creates the object through its class record and sets its defaults before handing it out. The
    // ID is read here, while the object is surely alive, because TearDown may no longer ask the
    // object for it.
    template <class T>
    T& New()
    {
        T* object = static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
        object->ResetDefaults();
        m_Objects.emplace_back(object->GetInstanceID(), object);
        return *object;
    }
    // A game object whose recorder hears the terrain's messages.
    GameObject& NewUser()
    {
        GameObject& user = New<GameObject>();
        user.AddComponentInternal(&New<TerrainChangeRecorder>());
        return user;
    }
    std::vector<std::pair<int32_t, Object*>> m_Objects;
};
} // namespace

// Users are kept sorted, each once; a gone user stays listed but hears nothing; loading tells every user
// to flush (8) and destruction says 256 first.
TEST_F(TerrainDataTest, UsersAreToldOfLoadsAndDestruction)
{
    TerrainData& data = New<TerrainData>();
    GameObject& first = NewUser();
    GameObject& second = NewUser();
    GameObject& gone = NewUser();
    // Copied now, since the ID is still needed after the object has been freed.
    const int32_t goneID = gone.GetInstanceID();
    // The IDs go in as second, gone, first, so a list that merely kept the order of the calls
    // would not pass for a sorted one by following creation order.
    EXPECT_TRUE(data.AddUser(second.GetInstanceID()));
    EXPECT_TRUE(data.AddUser(goneID));
    EXPECT_TRUE(data.AddUser(first.GetInstanceID()));
    EXPECT_FALSE(data.AddUser(second.GetInstanceID()));
    EXPECT_FALSE(data.RemoveUser(123456789));
    // Sorted here as well, so that the test need not assume that IDs grow with creation.
    std::vector<int32_t> sorted = {first.GetInstanceID(), second.GetInstanceID(), goneID};
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, std::vector<int32_t>(data.GetUsers().begin(), data.GetUsers().end()));

    // Destroyed without a RemoveUser, which leaves a stale ID in the user list for PostLoad to
    // meet.
    Object::DestroyAndFree(&gone);
    data.PostLoad(kPostLoadFromFile);
    EXPECT_EQ(3u, data.GetUsers().size()) << "a gone user is skipped, not removed";
    // The tree database's rebuild tells them too: two flushes each, in ascending order.
    std::vector<std::pair<int32_t, int32_t>> expected;
    // A round is one whole pass over the users: with live IDs 5 and 9 the list reads 5, 9, 5, 9
    // and not 5, 5, 9, 9.
    for (int round = 0; round < 2; ++round)
        for (int32_t id : sorted)
            if (id != goneID)
                expected.emplace_back(id, int32_t(kTerrainChangedFlushAll));
    EXPECT_EQ(expected, TerrainChangeRecorder::heard);

    TerrainChangeRecorder::heard.clear();
    // Leaves first and the gone object in the list. The single message expected below therefore
    // shows both that a removed user is no longer told and that a gone one is skipped at
    // destruction too.
    EXPECT_TRUE(data.RemoveUser(second.GetInstanceID()));
    Object::DestroyAndFree(&data);
    ASSERT_EQ(1u, TerrainChangeRecorder::heard.size());
    EXPECT_EQ(std::make_pair(first.GetInstanceID(), int32_t(kTerrainChangedDestroyed)),
              TerrainChangeRecorder::heard[0]);
}

// At engine unload every remaining terrain data is destroyed.
TEST_F(TerrainDataTest, EngineUnloadDestroysRemainingTerrainData)
{
    TerrainData& data = New<TerrainData>();
    // Taken before the callback, because the reference is dead afterwards.
    const int32_t id = data.GetInstanceID();
    // Invokes the hub's callback directly instead of shutting the engine down.
    EngineCallbackHub::Get().cleanupEngineAfterSceneObjects.Invoke();
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
}

namespace
{
// Gives each reference list its own hundred, from 100 for layer textures to 600 for the tree
// prefab, so that the remap test can read the visiting order off the numbers. The IDs are plain
// numbers here: the comparisons read them back without resolving them.
void Fill(TerrainData& data)
{
    data.SetName("Valley");
    // Level 1 gives 33 samples a side: 16 cells doubled once, plus the closing edge.
    data.GetHeightmap().Reset(1, Vector3f(2, 30, 3));
    data.GetHeightmap().SetRawHeight(4, 7, 12345);
    // Covers the full 33 x 33 samples, so that the min/max patch heights compared later take in
    // the height just set.
    data.GetHeightmap().RecomputeLODData(0, 0, 33, 33, false);
    SplatDatabase& splats = data.GetSplatDatabase();
    for (int32_t i = 0; i < 3; ++i)
    {
        SplatPrototype layer;
        layer.texture.SetInstanceID(100 + i);
        layer.normalMap.SetInstanceID(200 + i);
        // The last layer gets normal map 202 and tile size (3, 2), which ExpectSame reads back. An
        // error in the size of a layer record would add up and show there first.
        layer.tileSize = Vector2f(float(i + 1), 2);
        layer.smoothness = 0.25f * float(i);
        splats.GetSplats().push_back(layer);
    }
    splats.GetAlphaTextures().push_back(PPtr<Texture2D>());
    splats.GetAlphaTextures()[0].SetInstanceID(300);
    DetailDatabase& details = data.GetDetailDatabase();
    details.SetPatchCount(1);
    details.SetPatchSamples(2);
    DetailPatch patch;
    patch.layerIndices.push_back(0);
    // One layer of 2 x 2 samples needs four counts.
    patch.numberOfObjects.resize_initialized(4, 3);
    details.GetPatches().push_back(patch);
    DetailPrototype grass;
    grass.prototype.SetInstanceID(400);
    grass.prototypeTexture.SetInstanceID(500);
    // Chosen to differ from the default of 2, so that a field lost on the way shows up; the bend
    // factor of 0.5 and the patch samples of 2 differ from their defaults likewise.
    grass.renderMode = 0;
    details.GetPrototypes().push_back(grass);
    TreeDatabase& trees = data.GetTreeDatabase();
    TreePrototype tree;
    tree.prefab.SetInstanceID(600);
    tree.bendFactor = 0.5f;
    trees.GetTreePrototypes().push_back(tree);
    TreeInstance placed;
    placed.position = Vector3f(0.25f, 0, 0.75f);
    placed.widthScale = 1.5f;
    placed.color = ColorRGBA8(1, 2, 3, 4);
    trees.GetInstances().push_back(placed);
}

// Compares some fields of b with a and others with the literals of Fill, so a must have been
// through Fill. A failed ASSERT returns from this function only, and the calling test goes on to
// its next transfer; the text in how tells which one failed.
void ExpectSame(const TerrainData& a, const TerrainData& b, const char* how)
{
    EXPECT_STREQ(a.GetName(), b.GetName()) << how;
    const Heightmap &ha = a.GetHeightmap(), &hb = b.GetHeightmap();
    EXPECT_EQ(ha.GetWidth(), hb.GetWidth()) << how;
    EXPECT_EQ(ha.GetLevels(), hb.GetLevels()) << how;
    EXPECT_EQ(ha.GetScale(), hb.GetScale()) << how;
    EXPECT_EQ(12345, hb.GetRawHeight(4, 7)) << how;
    EXPECT_EQ(std::vector<float>(ha.GetMinMaxPatchHeights().begin(), ha.GetMinMaxPatchHeights().end()),
              std::vector<float>(hb.GetMinMaxPatchHeights().begin(), hb.GetMinMaxPatchHeights().end()))
        << how;
    ASSERT_EQ(3u, b.GetSplatDatabase().GetSplats().size()) << how;
    EXPECT_EQ(202, b.GetSplatDatabase().GetSplats()[2].normalMap.GetInstanceID()) << how;
    EXPECT_EQ(Vector2f(3, 2), b.GetSplatDatabase().GetSplats()[2].tileSize) << how;
    EXPECT_EQ(300, b.GetSplatDatabase().GetAlphaTextures()[0].GetInstanceID()) << how;
    ASSERT_EQ(1u, b.GetDetailDatabase().GetPatches().size()) << how;
    EXPECT_EQ(4u, b.GetDetailDatabase().GetPatches()[0].numberOfObjects.size()) << how;
    EXPECT_EQ(2, b.GetDetailDatabase().GetPatchSamples()) << how;
    ASSERT_EQ(1u, b.GetDetailDatabase().GetPrototypes().size()) << how;
    EXPECT_EQ(0, b.GetDetailDatabase().GetPrototypes()[0].renderMode) << how;
    ASSERT_EQ(1u, b.GetTreeDatabase().GetInstances().size()) << how;
    EXPECT_EQ(Vector3f(0.25f, 0, 0.75f), b.GetTreeDatabase().GetInstances()[0].position) << how;
    EXPECT_EQ(ColorRGBA8(1, 2, 3, 4), b.GetTreeDatabase().GetInstances()[0].color) << how;
    ASSERT_EQ(1u, b.GetTreeDatabase().GetTreePrototypes().size()) << how;
    EXPECT_EQ(0.5f, b.GetTreeDatabase().GetTreePrototypes()[0].bendFactor) << how;
    // A detail record of the current version leaves this off; the test of old records below sees a
    // version-1 one turn it on.
    EXPECT_FALSE(b.GetTreeDatabase().GetIgnorePrefabScale()) << how;
}

// Logs the IDs offered to it, in order, and answers with each plus 1000, so that a reference
// written back (1100) can be told from an untouched one (100).
class ShiftIDs final : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t) override
    {
        seen.push_back(oldInstanceID);
        return oldInstanceID + 1000;
    }
    std::vector<int32_t> seen;
};
} // namespace

// The whole asset through every transfer: streamed, by its own type tree and byte-swapped; the remap
// visits only the databases' references, in their order.
TEST_F(TerrainDataTest, TheAssetTravelsThroughEveryTransfer)
{
    TerrainData& stored = New<TerrainData>();
    Fill(stored);
    dynamic_array<uint8_t> bytes = WriteObject(stored);
    TerrainData& native = New<TerrainData>();
    ReadObject(native, bytes);
    ExpectSame(stored, native, "native");

    TerrainData& byTree = New<TerrainData>();
    dynamic_array<uint8_t> again = WriteObject(stored);
    ReadObjectByTypeTree(byTree, stored, again);
    ExpectSame(stored, byTree, "type tree");

    TypeTree tree(kMemTypeTree);
    BuildTypeTree(stored, tree);
    dynamic_array<uint8_t> swapped = WriteObject(stored);
    // The type tree describes the fields, so each can be swapped by its own width; reversing the
    // buffer as a whole would also move the fields.
    SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size());
    // Despite its name this object ends up with native values: the swapping reader turns the
    // fields back as it loads them.
    TerrainData& bigEndian = New<TerrainData>();
    ReadObject<BlockReadTransferSwapped>(bigEndian, swapped, kSwapEndianess);
    ExpectSame(stored, bigEndian, "swapped");

    // The pass without writing has to come first. It must leave the IDs alone, or the second pass
    // would be offered 1100 instead of 100 and the same expected list would fail.
    for (bool writeBack : {false, true})
    {
        ShiftIDs functor;
        ReferenceRemapTransfer remap(0, &functor, writeBack);
        // Within a layer the texture comes before the normal map, hence 100, 200, 101, 201; the
        // alphamap, the detail prototype with its texture, and the tree prefab follow.
        TransferObjectData(stored, remap);
        // Nothing precedes the splats: the name and the heightmap hold no references.
        EXPECT_EQ((std::vector<int32_t>{100, 200, 101, 201, 102, 202, 300, 400, 500, 600}), functor.seen);
    }
    // The first and the last reference visited, each raised by 1000 once.
    EXPECT_EQ(1100, stored.GetSplatDatabase().GetSplats()[0].texture.GetInstanceID());
    EXPECT_EQ(1600, stored.GetTreeDatabase().GetTreePrototypes()[0].prefab.GetInstanceID());
}

// Three splat layers take 4 + 3 x 60 bytes, and the alphamap list follows at once.
TEST_F(TerrainDataTest, SplatLayersHaveTheirStreamedSize)
{
    TerrainData& data = New<TerrainData>();
    for (int32_t i = 0; i < 3; ++i)
        data.GetSplatDatabase().GetSplats().push_back(SplatPrototype());
    data.GetSplatDatabase().GetAlphaTextures().resize_initialized(2, PPtr<Texture2D>());
    dynamic_array<uint8_t> bytes = WriteToBytes(data.GetSplatDatabase());
    // Layers, then 2 alphamaps of 12 bytes, three ints and two bools padded to 4.
    EXPECT_EQ(184u + 4 + 24 + 12 + 4, bytes.size());
    // The count of alphamaps sits at 184 = 4 + 3 x 60 only if no padding follows the layers.
    int32_t alphamaps = 0;
    std::memcpy(&alphamaps, bytes.data() + 184, 4);
    EXPECT_EQ(2, alphamaps);
    float tile = 0;
    // Skips the layer count (4) and the two 12-byte references of the first layer (24) to reach
    // the x of its tile size.
    std::memcpy(&tile, bytes.data() + 4 + 24, 4);
    EXPECT_EQ(15.0f, tile) << "a new layer tiles every 15 units";
}

// Records of every database start as loading expects of data that lacks them.
TEST_F(TerrainDataTest, NewRecordsHoldTheirDefaults)
{
    // Nothing is loaded or set, so the values read from it come from construction and from
    // ResetDefaults in New.
    const TerrainData& data = New<TerrainData>();
    const SplatDatabase& splats = data.GetSplatDatabase();
    EXPECT_EQ(512, splats.GetAlphamapResolution());
    EXPECT_EQ(512, splats.GetBaseMapResolution());
    EXPECT_EQ(-1, splats.GetColorSpace());
    EXPECT_TRUE(splats.GetMaterialRequiresMetallic() && splats.GetMaterialRequiresSmoothness());
    EXPECT_TRUE(splats.IsBaseMapDirty());
    const SplatPrototype layer;
    EXPECT_EQ(Vector2f(15, 15), layer.tileSize);
    EXPECT_EQ(Vector4f(0, 0, 0, 0), layer.specularMetallic);
    const DetailDatabase& details = data.GetDetailDatabase();
    EXPECT_TRUE(details.IsDirty());
    EXPECT_EQ(0, details.GetPatchCount());
    EXPECT_EQ(8, details.GetPatchSamples());
    EXPECT_EQ(ColorRGBA(0.7f, 0.6f, 0.5f, 0), details.GetWavingGrassTint());
    EXPECT_EQ(0.5f, details.GetWavingGrassStrength());
    EXPECT_EQ(0.5f, details.GetWavingGrassAmount());
    EXPECT_EQ(0.5f, details.GetWavingGrassSpeed());
    // Compared as raw bytes, so all four words of the random state have to match; a new database
    // starts from the same state each time.
    const uint32_t seeded[4] = {0, 1, 1812433254u, 1900727103u};
    EXPECT_EQ(0, std::memcmp(seeded, details.GetRandomState(), sizeof(seeded)));
    const DetailPrototype grass;
    EXPECT_EQ(ColorRGBA(67 / 255.0f, 249 / 255.0f, 42 / 255.0f, 1), grass.healthyColor);
    EXPECT_EQ(ColorRGBA(205 / 255.0f, 188 / 255.0f, 26 / 255.0f, 1), grass.dryColor);
    EXPECT_EQ(2, grass.renderMode);
    EXPECT_EQ(0, grass.usePrototypeMesh);
    // One product stands for four defaults of 1.
    EXPECT_EQ(1.0f, grass.minWidth * grass.minHeight * grass.bendFactor * grass.lightmapFactor);
    EXPECT_EQ(10.0f, grass.noiseSpread);
    const TreePrototype tree;
    EXPECT_EQ(0, tree.prefab.GetInstanceID());
    EXPECT_EQ(1.0f, tree.bendFactor);
    const Heightmap& map = data.GetHeightmap();
    EXPECT_EQ(0, map.GetWidth());
    EXPECT_EQ(1.0f, map.GetThickness());
    EXPECT_EQ(Vector3f(1, 1, 1), map.GetScale());
    EXPECT_EQ(Vector3f(1, 1, 1), data.GetBoundsScale());
}

namespace
{
// A detail record as version 1 stored it, with one version-1 layer.
struct OldDetailPrototype
{
    // Takes the type name of the current record, so that the tree built from this struct passes
    // for an older DetailPrototype when the current code reads it.
    DECLARE_SERIALIZE_TYPE("DetailPrototype")
    PPtr<GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        TRANSFER(prototype);
        TRANSFER(prototypeTexture);
    }
};
struct OldDetailDatabase
{
    DECLARE_SERIALIZE_TYPE("DetailDatabase")
    dynamic_array<OldDetailPrototype> m_DetailPrototypes{kMemTempAlloc};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version goes into the type tree, and it is what lets the reader tell an old record
        // from a current one.
        transfer.SetVersion(1);
        TRANSFER(m_DetailPrototypes);
    }
};
} // namespace

// Version 1 layers use their mesh when it is there; the trees of a version-1 record ignore prefab scale.
TEST_F(TerrainDataTest, OldDetailRecordsChooseMeshesAndIgnorePrefabScale)
{
    // A live object, so that the first layer's reference resolves; the ID given to the second
    // layer belongs to no object.
    GameObject& bush = New<GameObject>();
    OldDetailDatabase old;
    old.m_DetailPrototypes.resize_initialized(2, OldDetailPrototype());
    old.m_DetailPrototypes[0].prototype.SetInstanceID(bush.GetInstanceID());
    old.m_DetailPrototypes[1].prototype.SetInstanceID(987654);
    TypeTree tree(kMemTypeTree);
    BuildTree(old, tree);
    dynamic_array<uint8_t> bytes = WriteToBytes(old);
    TerrainData& data = New<TerrainData>();
    // Reads into the database inside a terrain data rather than a free-standing one, because the
    // old version also has an effect on the tree database beside it, checked at the end.
    ReadByTree(tree, bytes, data.GetDetailDatabase());
    ASSERT_EQ(2u, data.GetDetailDatabase().GetPrototypes().size());
    EXPECT_EQ(1, data.GetDetailDatabase().GetPrototypes()[0].usePrototypeMesh);
    EXPECT_EQ(0, data.GetDetailDatabase().GetPrototypes()[1].usePrototypeMesh) << "a missing prefab is grass";
    EXPECT_TRUE(data.GetTreeDatabase().GetIgnorePrefabScale());
}

// Patches whose counts do not match their layers are emptied and the patch count is held to the
// patches stored, each said once, so that patch meshes never read past them.
TEST_F(TerrainDataTest, InconsistentDetailPatchesAreEmptied)
{
    TerrainData& data = New<TerrainData>();
    data.SetName("Meadow");
    DetailDatabase& details = data.GetDetailDatabase();
    details.GetPrototypes().resize_initialized(2);
    details.SetPatchSamples(2);
    // Three per side would need 9 patches, but 5 are stored. The largest square that fits is 2 x
    // 2, so the count is to become 2.
    details.SetPatchCount(3);
    // With 2 x 2 samples a layer needs 4 counts. The patches of 4 (one layer), 8 (two layers) and
    // 4 again are sound, while 3 and 0 do not match their one layer and must be emptied.
    for (size_t objects : {4, 3, 8, 0, 4})
    {
        DetailPatch patch;
        patch.layerIndices.resize_initialized(objects == 8 ? 2 : 1, 0);
        patch.numberOfObjects.resize_initialized(objects, 1);
        details.GetPatches().push_back(patch);
    }
    // Created after the setup, so that it holds only what is logged from the check onwards.
    LogCapture log;
    data.CheckConsistency();
    EXPECT_EQ(2, details.GetPatchCount());
    EXPECT_TRUE(log.Contains(
        "Terrain data 'Meadow' has 3 detail patches per side but stores 5 patches; 2 per side are used."));
    EXPECT_EQ(3u, log.Entries().size()) << "two damaged patches and the count";
    EXPECT_TRUE(details.GetPatches()[1].layerIndices.empty());
    EXPECT_TRUE(details.GetPatches()[3].numberOfObjects.empty());
    EXPECT_EQ(8u, details.GetPatches()[2].numberOfObjects.size());
    // Patch 4 lies outside the 2 x 2 now in use and still keeps its counts: the check lowers the
    // patch count without dropping patches.
    EXPECT_EQ(4u, details.GetPatches()[4].numberOfObjects.size());
}
