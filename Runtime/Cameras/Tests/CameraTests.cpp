/*
 * Checks how a camera is stored and loaded, and how its place in the render list and its view
 * matrix follow changes. The storage tests write a camera to bytes, read them back through block
 * readers or by type tree, and compare settings and layout; small stand-alone structs that call
 * themselves "Camera" produce older or partial data for the same tree reader. The render-list
 * tests queue joins and departures while rendering is in progress and look at the result once it
 * ends. The render list and the reference mapping are global, so tests that change them put them
 * back.
 */
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/PersistentReferenceMapping.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The caller owns the result and has to destroy it; the fixtures below collect theirs for that
// purpose. The cast is unchecked and relies on the type record of T producing a T.
template <typename T>
T* MakeCameraTestObject()
{
    return static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
}

dynamic_array<uint8_t> WriteCamera(Camera& camera)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter cacher(bytes);
    // With flags of 0 references are not translated through a mapping: the raw instance ID goes
    // into the file-ID slot.
    BlockWriteTransfer transfer(0);
    transfer.SetCacheWriter(cacher);
    camera.VirtualRedirectTransfer(transfer);
    // Writing has to be completed before the bytes are used, and the callers measure their size at
    // once.
    transfer.CompleteWriting();
    return bytes;
}

template <class Reader>
void ReadCameraStreamed(Camera& camera, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes);
    Reader transfer;
    transfer.SetCacheReader(cacher, 0, bytes.size());
    camera.VirtualRedirectTransfer(transfer);
    // The end position must equal the size. A field skipped or read twice would move it even if
    // the settings happened to look right.
    EXPECT_EQ(transfer.EndReading(), bytes.size());
}

// Finds fields through the tree, so the data may have fewer fields, other names or older versions
// than the camera of today. The flags select swapped byte order or the resolving of references.
void ReadCameraByTree(Camera& camera, const TypeTree& tree, dynamic_array<uint8_t>& bytes, uint32_t flags = 0)
{
    MemoryCacheReader cacher(bytes);
    TypeTreeReadTransfer transfer;
    transfer.Init(tree.Root(), cacher, 0, bytes.size(), flags, kMemDefault);
    TransferObjectData(camera, transfer);
    transfer.EndReading();
}

// Every stored setting away from its default, so a field read from the wrong place shows.
void SetStoredFields(Camera& camera, RenderTexture* target)
{
    camera.SetClearFlags(Camera::kClearSolidColor);
    camera.SetBackgroundColor(ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f));
    camera.SetNormalizedViewportRect(Rectf(0.125f, 0.25f, 0.5f, 0.75f));
    camera.SetNearClipPlane(0.5f);
    camera.SetFarClipPlane(250.0f);
    camera.SetFieldOfView(45.0f);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(7.5f);
    camera.SetDepth(-2.0f);
    // Bits are set at both ends and in the middle, and the value changes when its bytes are
    // reversed, so a missed swap shows.
    camera.SetCullingMask(0x8000F00Fu);
    camera.SetRenderingPath(Camera::kRenderingPathDeferred);
    camera.SetTargetTexture(target);
    camera.SetTargetDisplay(2);
    camera.SetTargetEye(1);
    camera.SetAllowHDR(false);
    camera.SetAllowMSAA(false);
    camera.SetForceIntoRenderTexture(true);
    camera.SetOcclusionCulling(false);
    camera.SetStereoConvergence(12.5f);
    camera.SetStereoSeparation(0.0625f);
    camera.SetStereoMirrorMode(true);
}

// Values are compared exactly because they are stored as floats without conversion. For the colour
// and the rectangle the first and last components stand for the whole. The target is compared by
// instance ID, so an ID that belongs to no texture can be checked as well.
void ExpectStoredFields(const Camera& camera, int32_t targetID)
{
    EXPECT_EQ(camera.GetClearFlags(), uint32_t(Camera::kClearSolidColor));
    EXPECT_EQ(camera.GetBackgroundColor().r, 0.1f);
    EXPECT_EQ(camera.GetBackgroundColor().a, 0.4f);
    EXPECT_EQ(camera.GetNormalizedViewportRect().x, 0.125f);
    EXPECT_EQ(camera.GetNormalizedViewportRect().height, 0.75f);
    EXPECT_EQ(camera.GetNearClipPlane(), 0.5f);
    EXPECT_EQ(camera.GetFarClipPlane(), 250.0f);
    EXPECT_EQ(camera.GetFieldOfView(), 45.0f);
    EXPECT_TRUE(camera.GetOrthographic());
    EXPECT_EQ(camera.GetOrthographicSize(), 7.5f);
    EXPECT_EQ(camera.GetDepth(), -2.0f);
    EXPECT_EQ(camera.GetCullingMask(), 0x8000F00Fu);
    EXPECT_EQ(camera.GetRenderingPath(), int32_t(Camera::kRenderingPathDeferred));
    EXPECT_EQ(camera.GetTargetTextureInstanceID(), targetID);
    EXPECT_EQ(camera.GetTargetDisplay(), 2);
    EXPECT_EQ(camera.GetTargetEye(), 1);
    EXPECT_FALSE(camera.GetAllowHDR());
    EXPECT_FALSE(camera.GetAllowMSAA());
    EXPECT_TRUE(camera.GetForceIntoRenderTexture());
    EXPECT_FALSE(camera.GetOcclusionCulling());
    EXPECT_EQ(camera.GetStereoConvergence(), 12.5f);
    EXPECT_EQ(camera.GetStereoSeparation(), 0.0625f);
    EXPECT_TRUE(camera.GetStereoMirrorMode());
}

class CameraStorage : public testing::Test
{
protected:
    void TearDown() override
    {
        // Objects go in the order they were made, so a render texture made first is destroyed
        // before the cameras that name it.
        for (Object* object : objects)
            Object::DestroyAndFree(object);
    }
    template <typename T>
    T* Make()
    {
        T* object = MakeCameraTestObject<T>();
        objects.push_back(object);
        return object;
    }
    std::vector<Object*> objects;
};
} // namespace

TEST_F(CameraStorage, LayoutAndValuesComeBackThroughEveryReader)
{
    RenderTexture* target = Make<RenderTexture>();
    Camera* written = Make<Camera>();
    SetStoredFields(*written, target);
    // The sizes add up as 12 + 1 + 3 of padding for the behaviour, then 48 up to the field of
    // view, 4 for the padded bool, 16 up to the rendering path, 12 for the target, 8 for display
    // and eye, 4 bools, 8 for the stereo floats and 1 last bool: 16 + 101 = 117.
    dynamic_array<uint8_t> bytes = WriteCamera(*written);
    // The behaviour's 16 bytes, then the camera's own 101: padding only after "orthographic" and
    // "m_OcclusionCulling", none after the last byte.
    ASSERT_EQ(bytes.size(), 117u);

    TypeTree tree(kMemTypeTree);
    // The tree is built from the same transfer code as the bytes, so it describes exactly the
    // layout written above.
    TypeTreeBuildTransfer build(tree, 0);
    TransferObjectData(*written, build);
    EXPECT_STREQ(tree.Root().Type(), "Camera");
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
    struct Expected
    {
        const char* name;
        // Null means that the type name is not compared.
        const char* type;
        int32_t size;
        bool alignAfter;
    };
    // Names and order are part of the stored format: the tree reader looks fields up by these
    // strings, spaces and odd capitals included, and the block readers depend on the order.
    // Changing a row to suit new code means that data already stored no longer matches.
    const Expected expected[] = {
        {"m_GameObject", "PPtr<GameObject>", 12, false},
        {"m_Enabled", nullptr, 1, true},
        {"m_ClearFlags", "unsigned int", 4, false},
        {"m_BackGroundColor", "ColorRGBA", 16, false},
        {"m_NormalizedViewPortRect", "Rectf", 16, false},
        {"near clip plane", "float", 4, false},
        {"far clip plane", "float", 4, false},
        {"field of view", "float", 4, false},
        {"orthographic", "bool", 1, true},
        {"orthographic size", "float", 4, false},
        {"m_Depth", "float", 4, false},
        {"m_CullingMask", "BitField", 4, false},
        {"m_RenderingPath", "int", 4, false},
        {"m_TargetTexture", "PPtr<RenderTexture>", 12, false},
        {"m_TargetDisplay", "int", 4, false},
        {"m_TargetEye", "int", 4, false},
        {"m_HDR", "bool", 1, false},
        {"m_AllowMSAA", "bool", 1, false},
        {"m_ForceIntoRT", "bool", 1, false},
        {"m_OcclusionCulling", "bool", 1, true},
        {"m_StereoConvergence", "float", 4, false},
        {"m_StereoSeparation", "float", 4, false},
        {"m_StereoMirrorMode", "bool", 1, false},
    };
    TypeTreeIterator field = tree.Root().Children();
    for (const Expected& want : expected)
    {
        // Stops at the first missing field, since the checks below would read a null node.
        ASSERT_FALSE(field.IsNull()) << want.name;
        EXPECT_STREQ(field.Name(), want.name);
        if (want.type != nullptr)
            EXPECT_STREQ(field.Type(), want.type) << want.name;
        // The size leaves out padding: "orthographic" counts 1 byte although it takes up 4 in the
        // stream. The align flag accounts for the other 3.
        EXPECT_EQ(field.GetNode().m_ByteSize, want.size) << want.name;
        EXPECT_EQ((field.GetNode().m_MetaFlag & kMetaAlignAfter) != 0, want.alignAfter) << want.name;
        field = field.Next();
    }
    // Nothing may follow the table, so a newly stored field must be added there too.
    EXPECT_TRUE(field.IsNull());
    // Version 2 of the mask separates it from the first form, whose bits are converted on reading.
    EXPECT_EQ(tree.Root().FindPath("m_CullingMask").GetNode().m_Version, 2);
    // The value types' own nodes: a compact colour of hidden floats (the builder hands the compact flag
    // down), the mask's bits, a reference's ids.
    struct Child
    {
        const char* path;
        const char* type;
        int32_t size;
        uint32_t metaFlags;
    };
    const Child children[] = {
        {"m_BackGroundColor.r", "float", 4, kMetaHideInEditor | kMetaCompactValue},
        {"m_BackGroundColor.a", "float", 4, kMetaHideInEditor | kMetaCompactValue},
        {"m_CullingMask.m_Bits", "unsigned int", 4, kMetaBitMask},
        {"m_TargetTexture.m_FileID", "int", 4, kMetaHideInEditor},
        {"m_TargetTexture.m_PathID", "SInt64", 8, kMetaHideInEditor},
    };
    for (const Child& child : children)
    {
        const TypeTreeIterator node = tree.Root().FindPath(child.path);
        ASSERT_FALSE(node.IsNull()) << child.path;
        EXPECT_STREQ(node.Type(), child.type) << child.path;
        EXPECT_EQ(node.GetNode().m_ByteSize, child.size) << child.path;
        // Flags are compared whole here, so an extra flag fails as well; the colour's own node
        // further down is tested for a single bit.
        EXPECT_EQ(node.GetNode().m_MetaFlag, child.metaFlags) << child.path;
    }
    EXPECT_NE(tree.Root().FindPath("m_BackGroundColor").GetNode().m_MetaFlag & kMetaCompactValue, 0u);
    EXPECT_EQ(tree.Root().FindPath("m_ClearFlags").GetNode().m_MetaFlag, 0u);

    // Native and swapped streams, and both read by the tree, give the same camera. Without resolving,
    // the reference keeps the raw instance ID the writer put in its file-ID slot.
    dynamic_array<uint8_t> swapped(bytes);
    // The swap works on a copy, because the native bytes are still needed for reading and for the
    // final comparison. A returned end equal to the size shows that the tree covered the whole
    // buffer.
    ASSERT_EQ(SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size()), swapped.size());
    Camera* native = Make<Camera>();
    Camera* fromSwapped = Make<Camera>();
    Camera* byTree = Make<Camera>();
    Camera* swappedByTree = Make<Camera>();
    ReadCameraStreamed<BlockReadTransferNative>(*native, bytes);
    ReadCameraStreamed<BlockReadTransferSwapped>(*fromSwapped, swapped);
    ReadCameraByTree(*byTree, tree, bytes);
    // The tree stays the same for swapped data; only the flag tells the reader to reverse each
    // value.
    ReadCameraByTree(*swappedByTree, tree, swapped, kSwapEndianess);
    for (Camera* read : {native, fromSwapped, byTree, swappedByTree})
    {
        SCOPED_TRACE(read == native ? "native" : read == fromSwapped ? "swapped" : "by tree");
        ExpectStoredFields(*read, target->GetInstanceID());
        // A rewrite gives the same bytes, padding included.
        dynamic_array<uint8_t> again = WriteCamera(*read);
        ASSERT_EQ(again.size(), bytes.size());
        EXPECT_EQ(std::memcmp(again.data(), bytes.data(), bytes.size()), 0);
    }
}

namespace
{
// Texture (file 1, path 42) is the one render texture the test's file refers to.
class OneTextureMapping final : public PersistentReferenceMapping
{
public:
    explicit OneTextureMapping(int32_t textureID) : m_TextureID(textureID) {}
    // Any other pair gives 0, so a reference read with wrong IDs cannot end up at the texture by
    // chance.
    int32_t LocalFileAndPathIDToInstanceID(int32_t fileID, int64_t pathID) const override
    {
        return fileID == 1 && pathID == 42 ? m_TextureID : 0;
    }
    // The inverse of the lookup above, used when writing; an unknown instance ID becomes the pair
    // (0, 0).
    LocalFileAndPathID InstanceIDToLocalFileAndPathID(int32_t instanceID) const override
    {
        return instanceID == m_TextureID ? LocalFileAndPathID{1, 42} : LocalFileAndPathID{0, 0};
    }

private:
    int32_t m_TextureID;
};
} // namespace

TEST_F(CameraStorage, TargetTextureReferencesResolveThroughTheFileOrStayRaw)
{
    RenderTexture* target = Make<RenderTexture>();
    OneTextureMapping mapping(target->GetInstanceID());
    Camera* written = Make<Camera>();
    written->SetTargetTexture(target);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    {
        MemoryCacheWriter cacher(bytes);
        BlockWriteTransfer transfer(kReadWriteFromSerializedFile);
        // The writer is given its mapping directly, while the readers below find theirs through
        // the global set by SetPersistentReferenceMapping.
        transfer.SetReferenceMapping(mapping);
        transfer.SetCacheWriter(cacher);
        written->VirtualRedirectTransfer(transfer);
        transfer.CompleteWriting();
    }
    // The reference sits after the behaviour's 16 bytes and the camera's first 68: file ID, then path ID.
    ASSERT_EQ(bytes.size(), 117u);
    int32_t fileID = 0;
    int64_t pathID = 0;
    // 84 is 16 + 68, and the path ID follows the 4-byte file ID at 88. Copying avoids any demand
    // on the alignment of the buffer.
    std::memcpy(&fileID, bytes.data() + 84, 4);
    std::memcpy(&pathID, bytes.data() + 88, 8);
    EXPECT_EQ(fileID, 1);
    EXPECT_EQ(pathID, 42);

    TypeTree tree(kMemTypeTree);
    TypeTreeBuildTransfer build(tree, 0);
    TransferObjectData(*written, build);
    struct Case
    {
        bool byTree;
        bool resolve;
        int32_t want;
    };
    // With resolving, the pair (1, 42) becomes the texture's instance ID. Without it the file ID
    // is taken as the instance ID, so the result is the bare 1 and the path ID has no effect.
    const Case cases[] = {{false, true, target->GetInstanceID()},
                          {false, false, 1},
                          {true, true, target->GetInstanceID()},
                          {true, false, 1}};
    SetPersistentReferenceMapping(&mapping);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "by tree " << c.byTree << ", resolve " << c.resolve);
        Camera* read = Make<Camera>();
        const uint32_t flags = c.resolve ? kReadWriteFromSerializedFile : 0;
        if (c.byTree)
        {
            ReadCameraByTree(*read, tree, bytes, flags);
        }
        else
        {
            MemoryCacheReader cacher(bytes);
            BlockReadTransferNative transfer(flags);
            transfer.SetCacheReader(cacher, 0, bytes.size());
            read->VirtualRedirectTransfer(transfer);
            EXPECT_EQ(transfer.EndReading(), bytes.size());
        }
        EXPECT_EQ(read->GetTargetTextureInstanceID(), c.want);
    }
    // The mapping is a local object, so the global pointer must be cleared before it goes out of
    // scope.
    SetPersistentReferenceMapping(nullptr);
}

namespace
{
// The mask as its first version stored it. The type name matches that of the present mask, so the
// version alone tells the reader to convert the bits.
struct FirstBitField
{
    DECLARE_SERIALIZE_TYPE("BitField")
    uint32_t m_Bits = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        TRANSFER(m_Bits);
    }
};

// An older camera: the projection kind under its former name, the mask in its first form, and no
// rendering path, target or stereo settings.
struct OlderCamera
{
    // The root carries the camera's type name, so that the data reads as an earlier version of the
    // same type.
    DECLARE_SERIALIZE_TYPE("Camera")
    PPtr<GameObject> m_GameObject;
    uint8_t m_Enabled = 1;
    float nearClip = 0.0f;
    bool orthographic = true;
    FirstBitField m_CullingMask;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        TRANSFER(m_GameObject);
        TRANSFER(m_Enabled);
        transfer.Align();
        transfer.Transfer(nearClip, "near clip plane");
        // The former name of "orthographic". The struct stores true, so the test notices if the
        // reader does not find the field under this name.
        transfer.Transfer(orthographic, "is ortho graphic");
        transfer.Align();
        TRANSFER(m_CullingMask);
    }
};
} // namespace

TEST_F(CameraStorage, OlderDataReadsUnderFormerNamesAndKeepsWhatItLacks)
{
    struct Case
    {
        uint32_t storedMask;
        uint32_t readMask;
    };
    // Bit 5 of a first-form mask stood for layers 16 to 31.
    const Case cases[] = {{0x21u, 0xFFFF0021u}, {0x1u, 0x1u}};
    for (const Case& c : cases)
    {
        OlderCamera older;
        older.m_CullingMask.m_Bits = c.storedMask;
        TypeTree tree(kMemTypeTree);
        // Built from the older struct, not from a camera: the tree must describe the bytes that
        // are read with it.
        GenerateTypeTree(older, tree, 0);
        dynamic_array<uint8_t> bytes(kMemSerialization);
        {
            MemoryCacheWriter cacher(bytes);
            BlockWriteTransfer transfer(0);
            transfer.SetCacheWriter(cacher);
            transfer.Transfer(older, "Base");
            transfer.CompleteWriting();
        }
        Camera* camera = Make<Camera>();
        // Neither setting is in the older data, so both must come out of the read as they went in.
        // The stereo separation is not set here and shows the value a new camera starts with.
        camera->SetFarClipPlane(80.0f);
        camera->SetRenderingPath(Camera::kRenderingPathForward);
        ReadCameraByTree(*camera, tree, bytes);
        EXPECT_TRUE(camera->GetOrthographic());
        EXPECT_EQ(camera->GetNearClipPlane(), 0.0f);
        EXPECT_EQ(camera->GetCullingMask(), c.readMask);
        EXPECT_EQ(camera->GetFarClipPlane(), 80.0f);
        EXPECT_EQ(camera->GetRenderingPath(), int32_t(Camera::kRenderingPathForward));
        EXPECT_EQ(camera->GetStereoSeparation(), 0.022f);
    }
}

TEST_F(CameraStorage, ConsistencyCheckBringsLoadedValuesIntoRange)
{
    struct Case
    {
        bool orthographic;
        float nearClip, farClip;
        int32_t path;
        float wantNear, wantFar;
        int32_t wantPath;
    };
    // The limits by row: a perspective near plane is at least 0.01, the far plane is raised when
    // it lies less than 0.01 beyond the near one, and the path is held between -1 and 3. In the
    // second row far 0.005 becomes 0.01 + 0.01 = 0.02 and path -5 becomes -1; in the third, 0.31
    // is just far enough from 0.3 and stays. In the last, far -3 becomes -2 + 0.01 = -1.99.
    const Case cases[] = {
        {false, 0.0f, 1000.0f, 7, 0.01f, 1000.0f, 3},
        {false, 0.01f, 0.005f, -5, 0.01f, 0.02f, -1},
        {false, 0.3f, 0.31f, 2, 0.3f, 0.31f, 2},
        // An orthographic view may start at or behind the eye.
        {true, 0.0f, 1000.0f, 0, 0.0f, 1000.0f, 0},
        {true, -2.0f, -3.0f, 1, -2.0f, -1.99f, 1},
    };
    for (const Case& c : cases)
    {
        Camera* camera = Make<Camera>();
        camera->SetOrthographic(c.orthographic);
        camera->SetNearClipPlane(c.nearClip);
        camera->SetFarClipPlane(c.farClip);
        camera->SetRenderingPath(c.path);
        // The near limit depends on the projection kind, and the far limit on the near plane after
        // its own correction.
        camera->CheckConsistency();
        EXPECT_FLOAT_EQ(camera->GetNearClipPlane(), c.wantNear) << c.nearClip;
        EXPECT_FLOAT_EQ(camera->GetFarClipPlane(), c.wantFar) << c.farClip;
        EXPECT_EQ(camera->GetRenderingPath(), c.wantPath) << c.path;
    }
}

TEST(CameraMatrices, WorldToCameraFollowsItsOwnAndItsParentsMoves)
{
    GameObject* parent = MakeCameraTestObject<GameObject>();
    Transform* parentTransform =
        static_cast<Transform*>(AddComponent(*parent, Transform::GetClassTypeRecord()));
    GameObject* child = MakeCameraTestObject<GameObject>();
    Transform* childTransform =
        static_cast<Transform*>(AddComponent(*child, Transform::GetClassTypeRecord()));
    childTransform->SetParent(parentTransform, false);
    Camera* camera = static_cast<Camera*>(AddComponent(*child, Camera::GetClassTypeRecord()));
    ASSERT_NE(camera, nullptr);

    // The camera looks along its transform's +z; camera space looks down -z, so a world point 5 in
    // front of the eye sits at camera-space z = -5.
    auto cameraSpace = [&](const Vector3f& world)
    { return camera->GetWorldToCameraMatrix().MultiplyPoint3(world); };
    // The lambda asks for the matrix anew at each call, so a matrix kept from before a move would
    // give a wrong point below.
    EXPECT_FLOAT_EQ(cameraSpace(Vector3f(0, 0, 5)).z, -5.0f);
    childTransform->SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_FLOAT_EQ(cameraSpace(Vector3f(1, 0, 5)).x, 0.0f);
    // Only the parent moves here. The child's local offset of 1 along x stays, which puts the eye
    // at (1, 2, 0) and the test point straight ahead of it.
    parentTransform->SetPosition(Vector3f(0, 2, 0));
    const Vector3f moved = cameraSpace(Vector3f(1, 2, 5));
    EXPECT_FLOAT_EQ(moved.x, 0.0f);
    EXPECT_FLOAT_EQ(moved.y, 0.0f);
    EXPECT_FLOAT_EQ(moved.z, -5.0f);
    // The screen conversions read the same matrix.
    EXPECT_FLOAT_EQ(camera->WorldToScreenPoint(Vector3f(1, 2, 5)).z, 5.0f);
    DestroyObjectImmediateChecked(parent, true);
}

namespace
{
// Works on cameras without a game object, so none of them joins the list by activation; the tests
// make each call on the list themselves.
class CameraRenderListDeferral : public testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i)
            cameras[i] = MakeCameraTestObject<Camera>();
    }
    void TearDown() override
    {
        // The list and the current camera are cleared first, so neither refers to a camera that is
        // being freed.
        GetCameraRenderList().ClearCameras();
        GetCameraRenderList().SetCurrentCamera(nullptr);
        for (Camera* camera : cameras)
            if (camera != nullptr)
                Object::DestroyAndFree(camera);
    }
    // The on-screen list as indices into cameras.
    std::vector<int> Onscreen() const
    {
        std::vector<int> order;
        // The outer loop runs over the list, so the result keeps its order. An ID that matches no
        // camera still held adds nothing, which is why the test with destroyed cameras looks at
        // the list itself.
        for (int32_t id : GetCameraRenderList().GetOnscreenCameras())
            for (int i = 0; i < 4; ++i)
                if (cameras[i] != nullptr && cameras[i]->GetInstanceID() == id)
                    order.push_back(i);
        return order;
    }
    Camera* cameras[4] = {};
};
} // namespace

TEST_F(CameraRenderListDeferral, ChangesDuringRenderingWaitForItsEnd)
{
    CameraRenderList& list = GetCameraRenderList();
    list.AddCamera(*cameras[0]);
    list.AddCamera(*cameras[1]);
    list.SetCurrentCamera(cameras[0]);

    list.BeginRendering();
    // A depth of -1 puts this camera ahead of the others once it joins.
    cameras[2]->SetDepth(-1.0f);
    list.AddCamera(*cameras[2]);
    list.RemoveCamera(*cameras[0]);
    // Asked to join and then to leave again within one pass: neither happens.
    list.AddCamera(*cameras[3]);
    list.RemoveCamera(*cameras[3]);
    EXPECT_EQ(Onscreen(), (std::vector<int>{0, 1}));
    EXPECT_EQ(list.GetCurrentCamera(), cameras[0]);
    // An explicit request to apply changes has no effect while rendering is in progress; the queue
    // waits for EndRendering.
    list.ApplyPendingChanges();
    EXPECT_EQ(Onscreen(), (std::vector<int>{0, 1}));

    list.EndRendering();
    EXPECT_FALSE(list.IsRenderingInProgress());
    // Camera 0 is gone, camera 2 sorts ahead of camera 1 by its lower depth, and camera 3 did not
    // get in.
    EXPECT_EQ(Onscreen(), (std::vector<int>{2, 1}));
    // The current camera left: removals apply before additions, so the first on-screen camera at that
    // moment takes its place.
    EXPECT_EQ(list.GetCurrentCamera(), cameras[1]);
}

TEST_F(CameraRenderListDeferral, CamerasDestroyedDuringRenderingLeaveNoEntries)
{
    CameraRenderList& list = GetCameraRenderList();
    list.AddCamera(*cameras[0]);
    list.AddCamera(*cameras[1]);
    list.BeginRendering();
    // One change of each kind is queued, and both cameras are destroyed before the queue is
    // applied. EndRendering must therefore not reach for the objects behind these entries.
    list.RemoveCamera(*cameras[0]);
    list.AddCamera(*cameras[2]);
    Object::DestroyAndFree(cameras[0]);
    Object::DestroyAndFree(cameras[2]);
    // Null tells TearDown that these are already freed.
    cameras[0] = cameras[2] = nullptr;
    const int32_t remaining = cameras[1]->GetInstanceID();
    list.EndRendering();
    // The size is asserted before the first element is read.
    ASSERT_EQ(list.GetOnscreenCameras().size(), 1u);
    EXPECT_EQ(list.GetOnscreenCameras()[0], remaining);
}

namespace
{
// Only a depth: every other field keeps its value, the camera's game object included.
struct StoredDepth
{
    DECLARE_SERIALIZE_TYPE("Camera")
    float m_Depth = -1.0f;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version of the present camera, so the data counts as current and is merely
        // incomplete.
        transfer.SetVersion(2);
        TRANSFER(m_Depth);
    }
};
} // namespace

// A camera read again in place (settings re-applied) takes its new depth's place in the render list;
// one loaded from a file is placed when it is activated, so its post-load leaves the list alone.
TEST(CameraLoading, PostLoadMovesARegisteredCameraToItsStoredDepth)
{
    struct Case
    {
        PostLoadMode mode;
        bool moved;
    };
    for (const Case& c : {Case{kPostLoadDefault, true}, Case{kPostLoadFromFile, false}})
    {
        GameObject* hosts[2];
        Camera* cameras[2];
        for (int i = 0; i < 2; ++i)
        {
            hosts[i] = MakeCameraTestObject<GameObject>();
            AddComponent(*hosts[i], Transform::GetClassTypeRecord());
            cameras[i] = static_cast<Camera*>(AddComponent(*hosts[i], Camera::GetClassTypeRecord()));
            // The depth is set before activation, so the cameras enter the list as 0, 1. The
            // stored depth of -1 would put the second one first.
            cameras[i]->SetDepth(float(i));
            hosts[i]->Activate();
            ASSERT_TRUE(cameras[i]->IsActiveAndEnabled());
        }
        StoredDepth stored;
        TypeTree tree(kMemTypeTree);
        GenerateTypeTree(stored, tree, 0);
        dynamic_array<uint8_t> bytes(kMemSerialization);
        {
            MemoryCacheWriter cacher(bytes);
            BlockWriteTransfer transfer(0);
            transfer.SetCacheWriter(cacher);
            transfer.Transfer(stored, "Base");
            transfer.CompleteWriting();
        }
        // Reading changes the depth alone; the place in the list is a matter for PostLoad.
        ReadCameraByTree(*cameras[1], tree, bytes);
        ASSERT_EQ(cameras[1]->GetDepth(), -1.0f);
        cameras[1]->PostLoad(c.mode);
        const dynamic_array<int32_t>& onscreen = GetCameraRenderList().GetOnscreenCameras();
        ASSERT_EQ(onscreen.size(), 2u);
        // With the default mode camera 1 comes first, as -1 is below 0. After a load from file
        // camera 0 is still first, although the other camera already has the lower depth.
        EXPECT_EQ(onscreen[0], cameras[c.moved ? 1 : 0]->GetInstanceID()) << int(c.mode);
        for (GameObject* host : hosts)
            DestroyObjectImmediateChecked(host, true);
        // The second mode starts with the same list, so both cameras must have left it when their
        // hosts were destroyed.
        EXPECT_TRUE(GetCameraRenderList().GetOnscreenCameras().empty());
    }
}
