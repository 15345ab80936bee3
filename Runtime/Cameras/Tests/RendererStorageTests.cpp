/*
 * Writes a mesh renderer to bytes and reads them back through the native, byte-swapped and
 * type-tree readers. The written renderer also supplies the type tree, which describes the layout,
 * drives the swapping and guides the tree readers. Each copy is checked by its getters and then by
 * writing it again and comparing bytes. A second case patches single bytes in a written block to
 * see which bits a reader keeps. The fixture owns the hosts, and through them the renderers, until
 * tear-down.
 */
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// A renderer's stored form: every setting comes back through each reader, and the flag bytes keep only
// the bits their fields have.
namespace
{
// Goes through the virtual redirect, so the mesh renderer's own fields are written too, although
// the parameter is a base Renderer. The bytes are complete only after CompleteWriting.
dynamic_array<uint8_t> Write(Renderer& renderer)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter cacher(bytes);
    BlockWriteTransfer transfer(0);
    transfer.SetCacheWriter(cacher);
    renderer.VirtualRedirectTransfer(transfer);
    transfer.CompleteWriting();
    return bytes;
}

// A streamed read has no names to go by and takes the fields in their stored order. Ending exactly
// at the size shows that reader and writer agree on the length of the whole block.
template <class Reader>
void ReadStreamed(Renderer& renderer, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes);
    Reader transfer;
    transfer.SetCacheReader(cacher, 0, bytes.size());
    renderer.VirtualRedirectTransfer(transfer);
    EXPECT_EQ(transfer.EndReading(), bytes.size());
}

// Here the tree says where each field lies and how it is stored. For swapped bytes the caller must
// pass kSwapEndianess, since the tree is the same for both byte orders.
void ReadByTree(Renderer& renderer, const TypeTree& tree, dynamic_array<uint8_t>& bytes, uint32_t flags = 0)
{
    MemoryCacheReader cacher(bytes);
    TypeTreeReadTransfer transfer;
    transfer.Init(tree.Root(), cacher, 0, bytes.size(), flags, kMemDefault);
    TransferObjectData(renderer, transfer);
    transfer.EndReading();
}

class RendererStorageTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (GameObject* host : hosts)
            DestroyObjectImmediateChecked(host, true);
    }
    MeshRenderer* Make()
    {
        GameObject* host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        hosts.push_back(host);
        return static_cast<MeshRenderer*>(AddComponent(*host, MeshRenderer::GetClassTypeRecord()));
    }
    // Every stored setting away from its default.
    static void SetStoredFields(MeshRenderer& renderer)
    {
        renderer.SetEnabled(false);
        renderer.SetShadowCastingMode(3);
        renderer.SetReceiveShadows(false);
        renderer.SetLightProbeUsage(2);
        renderer.SetReflectionProbeUsage(0);
        // Paired fields get different values, here 7 and 9, and the object references 201 to 203,
        // so a reader that mixes up two neighbours is caught.
        renderer.SetLightmapIndex(7, 0);
        renderer.SetLightmapIndex(9, 1);
        renderer.SetLightmapST(Vector4f(2, 3, 4, 5), 0);
        renderer.SetLightmapST(Vector4f(6, 7, 8, 9), 1);
        // The empty slot in the middle must survive as 0 and not be dropped, which would move 103
        // to slot 1.
        const int32_t materials[] = {101, 0, 103};
        renderer.SetMaterialInstanceIDs(materials, 3);
        renderer.SetStaticBatchInfo({4, 2});
        renderer.SetStaticBatchRoot(201);
        renderer.SetProbeAnchor(202);
        renderer.SetLightProbeVolumeOverride(203);
        renderer.SetSortingLayerAndOrder(99, -3, 250);
    }
    static void ExpectStoredFields(const MeshRenderer& renderer)
    {
        EXPECT_FALSE(renderer.GetEnabled());
        EXPECT_EQ(renderer.GetShadowCastingMode(), 3);
        EXPECT_FALSE(renderer.GetReceiveShadows());
        // SetStoredFields leaves motion vectors alone, so this is a new renderer's default of 1
        // coming back.
        EXPECT_EQ(renderer.GetMotionVectorMode(), 1);
        EXPECT_EQ(renderer.GetLightProbeUsage(), 2);
        EXPECT_EQ(renderer.GetReflectionProbeUsage(), 0);
        EXPECT_EQ(renderer.GetLightmapIndex(0), 7);
        EXPECT_EQ(renderer.GetLightmapIndex(1), 9);
        EXPECT_EQ(renderer.GetLightmapST(0).w, 5.0f);
        EXPECT_EQ(renderer.GetLightmapST(1).x, 6.0f);
        ASSERT_EQ(renderer.GetMaterialCount(), 3);
        EXPECT_EQ(renderer.GetMaterial(0), 101);
        EXPECT_EQ(renderer.GetMaterial(1), 0);
        EXPECT_EQ(renderer.GetMaterial(2), 103);
        EXPECT_EQ(renderer.GetStaticBatchInfo().firstSubMesh, 4);
        EXPECT_EQ(renderer.GetStaticBatchInfo().subMeshCount, 2);
        EXPECT_EQ(renderer.GetStaticBatchRoot(), 201);
        EXPECT_EQ(renderer.GetProbeAnchor(), 202);
        EXPECT_EQ(renderer.GetLightProbeVolumeOverride(), 203);
        EXPECT_EQ(renderer.GetSortingLayerID(), 99);
        EXPECT_EQ(renderer.GetSortingLayer(), -3);
        EXPECT_EQ(renderer.GetSortingOrder(), 250);
    }

    std::vector<GameObject*> hosts;
};
} // namespace

TEST_F(RendererStorageTest, EverySettingComesBackThroughEveryReader)
{
    MeshRenderer* written = Make();
    SetStoredFields(*written);
    dynamic_array<uint8_t> bytes = Write(*written);
    TypeTree tree(kMemTypeTree);
    TypeTreeBuildTransfer build(tree, 0);
    TransferObjectData(*written, build);
    // Streamed data depends on this order, so moving a field breaks blocks already written. Fields
    // after the last name aren't checked here.
    const char* const order[] = {"m_GameObject", "m_Enabled", "m_CastShadows", "m_ReceiveShadows",
                                 "m_MotionVectors", "m_LightProbeUsage", "m_ReflectionProbeUsage",
                                 "m_LightmapIndex", "m_LightmapIndexDynamic", "m_LightmapTilingOffset",
                                 "m_LightmapTilingOffsetDynamic", "m_Materials", "m_StaticBatchInfo",
                                 "m_StaticBatchRoot", "m_ProbeAnchor", "m_LightProbeVolumeOverride",
                                 "m_SortingLayerID", "m_SortingLayer", "m_SortingOrder"};
    TypeTreeIterator field = tree.Root().Children();
    for (const char* name : order)
    {
        ASSERT_FALSE(field.IsNull()) << name;
        EXPECT_STREQ(field.Name(), name);
        field = field.Next();
    }
    EXPECT_STREQ(tree.Root().FindPath("m_Materials.Array.data").Type(), "PPtr<Material>");
    EXPECT_EQ(tree.Root().FindPath("m_ReceiveShadows").GetNode().m_MetaFlag, 256u);
    EXPECT_EQ(tree.Root().FindPath("m_LightmapIndex").GetNode().m_MetaFlag, 0x800001u);

    dynamic_array<uint8_t> swapped(bytes);
    // Swapping walks the copy by the tree and returns where it stopped; stopping at the full size
    // means that no trailing bytes kept their old order.
    ASSERT_EQ(SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size()), swapped.size());
    MeshRenderer* native = Make();
    MeshRenderer* fromSwapped = Make();
    MeshRenderer* byTree = Make();
    MeshRenderer* swappedByTree = Make();
    ReadStreamed<BlockReadTransferNative>(*native, bytes);
    ReadStreamed<BlockReadTransferSwapped>(*fromSwapped, swapped);
    ReadByTree(*byTree, tree, bytes);
    ReadByTree(*swappedByTree, tree, swapped, kSwapEndianess);
    for (MeshRenderer* read : {native, fromSwapped, byTree, swappedByTree})
    {
        SCOPED_TRACE(read == native ? "native" : read == fromSwapped ? "swapped" : "by tree");
        ExpectStoredFields(*read);
        // Writing again covers stored fields that the getters above don't look at. The size is
        // asserted first so that memcmp can't run past the shorter block.
        dynamic_array<uint8_t> again = Write(*read);
        ASSERT_EQ(again.size(), bytes.size());
        EXPECT_EQ(std::memcmp(again.data(), bytes.data(), bytes.size()), 0);
    }

    // Remapping visits the references in their stored order (the owner first, the mesh renderer's own
    // after) and writes the answers back.
    struct Shift : GenerateIDFunctor
    {
        std::vector<int32_t> seen;
        int32_t GenerateInstanceID(int32_t id, uint32_t) override
        {
            seen.push_back(id);
            // Null stays null, so the empty material slot is still empty after remapping; any
            // other ID moves up by 1000 and is easy to tell from its old value.
            return id == 0 ? 0 : id + 1000;
        }
    } shift;
    ReferenceRemapTransfer remap(0, &shift, true);
    TransferObjectData(*native, remap);
    const std::vector<int32_t> renderers = {101, 0, 103, 201, 202, 203};
    ASSERT_GE(shift.seen.size(), renderers.size() + 1);
    // The first ID seen is the owner's and is skipped. IDs after the six expected ones may follow,
    // which is why the size check above is a lower bound.
    EXPECT_EQ(std::vector<int32_t>(shift.seen.begin() + 1, shift.seen.begin() + 1 + ptrdiff_t(renderers.size())),
              renderers);
    // The answers were written back: 103 became 1103. Remapping changes this renderer, so it comes
    // after the comparisons that use it.
    EXPECT_EQ(native->GetMaterial(2), 1103);
    EXPECT_EQ(native->GetStaticBatchRoot(), 1201);
    EXPECT_EQ(native->GetLightProbeVolumeOverride(), 1203);
}

TEST_F(RendererStorageTest, FlagBytesKeepOnlyTheirFieldsBits)
{
    MeshRenderer* written = Make();
    dynamic_array<uint8_t> bytes = Write(*written);
    TypeTree tree(kMemTypeTree);
    TypeTreeBuildTransfer build(tree, 0);
    TransferObjectData(*written, build);
    // The flag bytes follow the owner reference and the enabled byte.
    const size_t castShadows = size_t(tree.Root().FindPath("m_GameObject").GetNode().m_ByteSize) + 1;
    struct Case
    {
        size_t offset;
        uint8_t stored;
        int castShadows;
        bool receiveShadows;
    };
    // Cast shadows keeps two bits: 5 is binary 101 and gives 1, and 0xFF gives 3. Receive shadows
    // keeps the lowest bit, so 2 reads as false and 3 as true. The byte that isn't patched keeps
    // its default, 1 or true.
    const Case cases[] = {
        {0, 5, 1, true}, {0, 0xFF, 3, true}, {1, 2, 1, false}, {1, 3, 1, true},
    };
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> patched(bytes);
        patched[castShadows + c.offset] = c.stored;
        MeshRenderer* read = Make();
        ReadStreamed<BlockReadTransferNative>(*read, patched);
        EXPECT_EQ(read->GetShadowCastingMode(), c.castShadows) << int(c.stored);
        EXPECT_EQ(read->GetReceiveShadows(), c.receiveShadows) << int(c.stored);
        // The settings share one packed word, so surplus bits of a byte such as 0xFF would show up
        // in a neighbour like this one if they weren't masked off.
        EXPECT_EQ(read->GetMotionVectorMode(), 1);
    }
}
