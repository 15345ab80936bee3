/*
 * Checks the serialized layout of the box, sphere, capsule and mesh colliders by writing them to
 * memory and reading them back. A round trip covers four paths: the native and swapped block
 * readers, and the type tree reader on native and on swapped bytes. Other tests feed in bytes
 * written in an older box layout, bytes cut short at each length, and a skin width patched in
 * place. The helpers at the top do the writing and reading, and each test destroys the colliders
 * it creates.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Physics/Colliders/MeshCollider.h"
#include "Runtime/Physics/Colliders/PrimitiveColliders.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

// Stored forms of every collider kind through every reader, and the old box form.

namespace
{
template <class T>
T& NewCollider()
{
    return *static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
}

// The transfer goes through the virtual call, so the object's own class decides which fields are
// written although just an Object is known here.
dynamic_array<uint8_t> WriteStored(Object& object)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter cacher(bytes);
    BlockWriteTransfer transfer(0);
    transfer.SetCacheWriter(cacher);
    object.VirtualRedirectTransfer(transfer);
    transfer.CompleteWriting();
    return bytes;
}

// Returns the count from EndReading; callers compare it with the stored size to prove that no byte
// was left over or read twice.
template <class Reader>
uint64_t ReadStreamed(Object& object, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes);
    Reader transfer;
    transfer.SetCacheReader(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(transfer);
    return transfer.EndReading();
}

// The tree describes the layout of the bytes, which need not be the layout the object has now.
// That is what lets the old box be read into a current BoxCollider.
template <class T>
void ReadByTree(T& object, const TypeTree& tree, dynamic_array<uint8_t>& bytes, uint32_t flags = 0)
{
    MemoryCacheReader cacher(bytes);
    TypeTreeReadTransfer transfer;
    transfer.Init(tree.Root(), cacher, 0, bytes.size(), flags, kMemDefault);
    TransferObjectData(object, transfer);
    transfer.EndReading();
}

// Writes the collider, reads it back four ways and hands each copy to check; a rewrite gives the same bytes.
template <class T, class Check>
void RoundTrip(T& written, Check check)
{
    dynamic_array<uint8_t> bytes = WriteStored(written);
    TypeTree tree(kMemTypeTree);
    TypeTreeBuildTransfer build(tree, 0);
    TransferObjectData(written, build);
    // Swapping works in place, so it gets a copy; the native bytes are still needed for two of the
    // reads and for the final comparison.
    dynamic_array<uint8_t> swapped(bytes);
    // The swap walks the data by the tree and returns how far it came. Stopping short would leave
    // a mix of byte orders, so the test ends here rather than read it.
    ASSERT_EQ(SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size()), swapped.size());
    // In order: native block read, swapped block read, tree read of native bytes, tree read of
    // swapped bytes.
    T* copies[4] = {&NewCollider<T>(), &NewCollider<T>(), &NewCollider<T>(), &NewCollider<T>()};
    EXPECT_EQ(ReadStreamed<BlockReadTransferNative>(*copies[0], bytes), bytes.size());
    EXPECT_EQ(ReadStreamed<BlockReadTransferSwapped>(*copies[1], swapped), swapped.size());
    ReadByTree(*copies[2], tree, bytes);
    ReadByTree(*copies[3], tree, swapped, kSwapEndianess);
    for (T* copy : copies)
    {
        check(*copy);
        // Writing the copy again catches a lost field that the check passed in does not look at.
        dynamic_array<uint8_t> again = WriteStored(*copy);
        // The sizes must agree first, since memcmp reads the full length from both buffers.
        ASSERT_EQ(again.size(), bytes.size());
        EXPECT_EQ(std::memcmp(again.data(), bytes.data(), bytes.size()), 0);
        Object::DestroyAndFree(copy);
    }
}

// A box of the days before the full size was kept: no version, half extents.
struct OldBoxCollider
{
    // Carries the stored name of the real class, so its tree passes for that of a BoxCollider.
    DECLARE_SERIALIZE_TYPE("BoxCollider")
    Vector3f extents{1, 1, 1};
    Vector3f center{0, 0.5f, 0};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        PPtr<Object> gameObject;
        transfer.Transfer(gameObject, "m_GameObject");
        PPtr<Object> material;
        transfer.Transfer(material, "m_Material");
        // Both flags are written as single bytes, and the Align after them pads the stream before
        // the vectors start. A reader that skipped the padding would take the extents from the
        // wrong offset.
        uint8_t trigger = 1, enabled = 1;
        transfer.Transfer(trigger, "m_IsTrigger");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(extents, "m_Extents");
        transfer.Transfer(center, "m_Center");
    }
};
} // namespace

TEST(ColliderStorage, EveryKindComesBackThroughEveryReader)
{
    BoxCollider& box = NewCollider<BoxCollider>();
    box.SetIsTrigger(true);
    box.SetEnabled(false);
    box.SetSize(Vector3f(2, 4, 6));
    box.SetCenter(Vector3f(1, -2, 3));
    RoundTrip(box,
              [](BoxCollider& copy)
              {
                  EXPECT_TRUE(copy.GetIsTrigger());
                  EXPECT_FALSE(copy.GetEnabled());
                  EXPECT_EQ(copy.GetSize(), Vector3f(2, 4, 6));
                  EXPECT_EQ(copy.GetCenter(), Vector3f(1, -2, 3));
              });

    SphereCollider& sphere = NewCollider<SphereCollider>();
    sphere.SetRadius(2.5f);
    sphere.SetCenter(Vector3f(0, 7, 0));
    RoundTrip(sphere,
              [](SphereCollider& copy)
              {
                  EXPECT_EQ(copy.GetRadius(), 2.5f);
                  EXPECT_EQ(copy.GetCenter(), Vector3f(0, 7, 0));
              });

    CapsuleCollider& capsule = NewCollider<CapsuleCollider>();
    capsule.SetRadius(0.25f);
    capsule.SetHeight(3.0f);
    capsule.SetDirection(9); // kept as stored
    capsule.SetCenter(Vector3f(4, 0, 0));
    RoundTrip(capsule,
              [](CapsuleCollider& copy)
              {
                  EXPECT_EQ(copy.GetRadius(), 0.25f);
                  EXPECT_EQ(copy.GetHeight(), 3.0f);
                  EXPECT_EQ(copy.GetDirection(), 9);
                  EXPECT_EQ(copy.GetCenter(), Vector3f(4, 0, 0));
              });

    MeshCollider& mesh = NewCollider<MeshCollider>();
    mesh.SetConvex(true);
    mesh.SetIsTrigger(true);
    mesh.SetInflateMesh(true);
    mesh.SetSkinWidth(0.25f);
    // No mesh with this ID is made here; the reference is compared by its number alone.
    mesh.SetSharedMesh(4242);
    RoundTrip(mesh,
              [](MeshCollider& copy)
              {
                  EXPECT_TRUE(copy.GetConvex());
                  EXPECT_TRUE(copy.GetIsTrigger());
                  EXPECT_TRUE(copy.GetInflateMesh());
                  EXPECT_EQ(copy.GetSkinWidth(), 0.25f);
                  EXPECT_EQ(copy.GetSharedMeshInstanceID(), 4242);
              });

    // Field order, types and the versions.
    TypeTree tree(kMemTypeTree);
    TypeTreeBuildTransfer build(tree, 0);
    TransferObjectData(box, build);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
    EXPECT_FALSE(tree.Root().FindPath("m_Size").IsNull());
    // Masking and comparing with the whole mask demands both bits, where a test for nonzero would
    // pass with one.
    EXPECT_EQ(tree.Root().FindPath("m_Enabled").GetNode().m_MetaFlag & 0x101u, 0x101u);
    EXPECT_STREQ(tree.Root().FindPath("m_Enabled").Type(), "bool");
    EXPECT_STREQ(tree.Root().FindPath("m_IsTrigger").Type(), "bool");
    EXPECT_STREQ(tree.Root().FindPath("m_Material").Type(), "PPtr<PhysicMaterial>");
    TypeTree meshTree(kMemTypeTree);
    TypeTreeBuildTransfer meshBuild(meshTree, 0);
    TransferObjectData(mesh, meshBuild);
    EXPECT_EQ(meshTree.Root().GetNode().m_Version, 2);
    EXPECT_STREQ(meshTree.Root().FindPath("m_Convex").Type(), "bool");
    EXPECT_STREQ(meshTree.Root().FindPath("m_InflateMesh").Type(), "bool");
    EXPECT_STREQ(meshTree.Root().FindPath("m_Mesh").Type(), "PPtr<Mesh>");
    Object::DestroyAndFree(&mesh);
    for (Object* object :
         {static_cast<Object*>(&box), static_cast<Object*>(&sphere), static_cast<Object*>(&capsule)})
        Object::DestroyAndFree(object);
}

TEST(ColliderStorage, AnOldBoxWithHalfExtentsLoadsAtTwiceTheSize)
{
    OldBoxCollider old;
    TypeTree tree(kMemTypeTree);
    // The tree comes from the old layout, so it has m_Extents and no m_Size, and the box has to be
    // read by names it no longer writes.
    GenerateTypeTree(old, tree, 0);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    {
        // The scope ends the writer and its transfer before the bytes are read back.
        MemoryCacheWriter cacher(bytes);
        BlockWriteTransfer transfer(0);
        transfer.SetCacheWriter(cacher);
        // The old box is a plain struct without the virtual transfer of an Object, so it is handed
        // to the writer directly as the root.
        transfer.Transfer(old, "Base");
        transfer.CompleteWriting();
    }
    BoxCollider& box = NewCollider<BoxCollider>();
    ReadByTree(box, tree, bytes);
    // Stored half extents (1, 1, 1) become the full size 2 x 1 on each axis, while the centre is
    // taken over unscaled.
    EXPECT_EQ(box.GetSize(), Vector3f(2, 2, 2));
    EXPECT_EQ(box.GetCenter(), Vector3f(0, 0.5f, 0));
    EXPECT_TRUE(box.GetIsTrigger());
    Object::DestroyAndFree(&box);
}

namespace
{
// Every cut of the collider's stored bytes through every reader: the reader reports the damage and reads
// nothing past what is there.
template <class T>
void ExpectCutCopiesRefused()
{
    T& written = NewCollider<T>();
    const dynamic_array<uint8_t> bytes = WriteStored(written);
    TypeTree tree(kMemTypeTree);
    TypeTreeBuildTransfer build(tree, 0);
    TransferObjectData(written, build);
    LogCapture capture;
    // Runs from an empty buffer up to one byte short of the full data: 60 stored bytes would give
    // the lengths 0 to 59.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        SCOPED_TRACE(testing::Message() << T::GetClassTypeRecord()->className << " cut to " << length);
        dynamic_array<uint8_t> cut(kMemSerialization);
        cut.assign(bytes.begin(), bytes.begin() + length);
        // One copy takes all three damaged reads in turn, so a failed read must also leave it fit
        // to be read into again.
        T& copy = NewCollider<T>();
        for (int reader = 0; reader < 3; ++reader)
        {
            MemoryCacheReader cacher(cut);
            bool error = false;
            uint64_t read = 0;
            if (reader == 0)
            {
                BlockReadTransferNative transfer;
                transfer.SetCacheReader(cacher, 0, cut.size());
                copy.VirtualRedirectTransfer(transfer);
                // The error is picked up before EndReading closes the transfer.
                error = transfer.HasError();
                read = transfer.EndReading();
            }
            else if (reader == 1)
            {
                // The bytes are still in native order, so the values come out scrambled; what
                // counts here is the error and the number of bytes read.
                BlockReadTransferSwapped transfer;
                transfer.SetCacheReader(cacher, 0, cut.size());
                copy.VirtualRedirectTransfer(transfer);
                error = transfer.HasError();
                read = transfer.EndReading();
            }
            else
            {
                TypeTreeReadTransfer transfer;
                transfer.Init(tree.Root(), cacher, 0, cut.size(), 0, kMemDefault);
                TransferObjectData(copy, transfer);
                error = transfer.HasError();
                read = transfer.EndReading();
            }
            EXPECT_TRUE(error) << "reader " << reader;
            // The reader may stop early, but must not claim more bytes than the cut buffer holds.
            EXPECT_LE(read, cut.size()) << "reader " << reader;
        }
        Object::DestroyAndFree(&copy);
    }
    Object::DestroyAndFree(&written);
}
} // namespace

TEST(ColliderStorage, CutCopiesAreRefusedByEveryReader)
{
    ExpectCutCopiesRefused<BoxCollider>();
    ExpectCutCopiesRefused<SphereCollider>();
    ExpectCutCopiesRefused<CapsuleCollider>();
    ExpectCutCopiesRefused<MeshCollider>();
}

TEST(ColliderStorage, AStoredSkinWidthOutOfRangeIsBroughtBackByTheCheck)
{
    // Zero, a negative value and infinity cover both ends of the range.
    for (const float stored : {0.0f, -3.0f, std::numeric_limits<float>::infinity()})
    {
        MeshCollider& written = NewCollider<MeshCollider>();
        dynamic_array<uint8_t> bytes = WriteStored(written);
        // The skin width is the float before the mesh reference's 12 bytes.
        std::memcpy(bytes.data() + bytes.size() - 16, &stored, sizeof(stored));
        MeshCollider& copy = NewCollider<MeshCollider>();
        // The reader takes the value as it stands and still consumes all bytes; the correction is
        // left to CheckConsistency.
        EXPECT_EQ(ReadStreamed<BlockReadTransferNative>(copy, bytes), bytes.size());
        copy.CheckConsistency();
        // Infinity comes down to the largest allowed width, 3.4028233e38, while 0 and -3 are
        // raised to the smallest, 1e-20.
        EXPECT_EQ(copy.GetSkinWidth(), stored > 0.0f ? 3.4028233e38f : 1e-20f) << stored;
        Object::DestroyAndFree(&written);
        Object::DestroyAndFree(&copy);
    }
}
