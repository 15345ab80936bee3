/*
 * Checks how a sprite is stored, read back, remapped, bounded, numbered and marked as changed. The
 * storage tests write a sprite to bytes with WriteObject and read them into another one;
 * FillSprite supplies values unlike the defaults and ExpectSameSprite compares the two sides.
 * Layout checks walk the type tree instead, through Children and Child. Sprites come from
 * MakeSprite and are freed by hand at the end of the test. One test changes global texture
 * settings, which the whole program shares, and sets them back in its own steps.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Meshes/Sprites/SpriteMeshOperations.h"
#include "Runtime/Meshes/VertexData/VertexChannels.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Sprites/Sprite/Sprite.h"
#include "Runtime/Textures/Base/Texture.h"
#include "Runtime/Textures/SplashScreen/SplashScreen.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"
#include "Runtime/Transfer/TypeTree/TypeTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The cast holds because the class record passed in is Sprite's own. The caller owns the object
// and must give it to Object::DestroyAndFree.
Sprite* MakeSprite()
{
    return static_cast<Sprite*>(Object::CreateObjectOfType(Sprite::GetClassTypeRecord(), 0, kMemBaseObject));
}

// Renders each direct child as name:type, with " aligned" added when the node has kMetaAlignAfter,
// so one string comparison covers name, type, order and padding. It does not descend: m_RD shows
// up as a single entry and its own fields need a second call.
std::vector<std::string> Children(const TypeTreeIterator& node)
{
    std::vector<std::string> children;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        children.push_back(std::string(child.Name()) + ":" + child.Type() +
                           ((child.GetNode().m_MetaFlag & kMetaAlignAfter) != 0 ? " aligned" : ""));
    return children;
}

// Returns a default iterator when no child has the name, so callers test IsNull before they use
// the node.
TypeTreeIterator Child(const TypeTreeIterator& node, const char* name)
{
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        if (std::string(child.Name()) == name)
            return child;
    return TypeTreeIterator();
}
} // namespace

// Stored sprites are read field by field in this order, so the order and the padding are the format.
TEST(Sprite, StoredFieldsAndTheirRenderDataInOrder)
{
    Sprite* sprite = MakeSprite();
    TypeTree tree(kMemTypeTree);
    GenerateTypeTreeForObject(*sprite, tree, 0);
    const std::vector<std::string> fields{"m_Name:string",
                                          "m_Rect:Rectf",
                                          "m_Offset:Vector2f",
                                          "m_Border:Vector4f",
                                          "m_PixelsToUnits:float",
                                          "m_Pivot:Vector2f",
                                          "m_Extrude:unsigned int",
                                          "m_IsPolygon:bool aligned",
                                          "m_RenderDataKey:pair",
                                          "m_AtlasTags:vector aligned",
                                          "m_SpriteAtlas:PPtr<SpriteAtlas> aligned",
                                          "m_RD:SpriteRenderData aligned",
                                          "m_PhysicsShape:vector aligned"};
    EXPECT_EQ(fields, Children(tree.Root()));
    const TypeTreeIterator renderData = Child(tree.Root(), "m_RD");
    ASSERT_FALSE(renderData.IsNull());
    EXPECT_EQ(2, renderData.GetNode().m_Version);
    const std::vector<std::string> renderFields{
        "texture:PPtr<Texture2D>",      "alphaTexture:PPtr<Texture2D>",    "m_SubMeshes:vector aligned",
        "m_IndexBuffer:vector aligned", "m_VertexData:VertexData aligned", "textureRect:Rectf",
        "textureRectOffset:Vector2f",   "atlasRectOffset:Vector2f",        "settingsRaw:unsigned int",
        "uvTransform:Vector4f",         "downscaleMultiplier:float"};
    EXPECT_EQ(renderFields, Children(renderData));
    Object::DestroyAndFree(sprite);
}

// What the splash reads of a sprite comes through a stored copy; an ID that is no sprite reads as nothing.
TEST(Sprite, TheSplashReadsTheStoredRectangles)
{
    Sprite* stored = MakeSprite();
    dynamic_array<uint8_t> defaults = WriteObject(*stored);
    Sprite* read = MakeSprite();
    ReadObject(*read, defaults);
    EXPECT_EQ(100.0f, read->GetPixelsToUnits());
    EXPECT_EQ(-1.0f, read->GetRenderData().atlasRectOffset.x);
    EXPECT_EQ(1.0f, read->GetRenderData().uvTransform.x);
    EXPECT_EQ(1.0f, read->GetRenderData().downscaleMultiplier);

    stored->SetRect(Rectf(0, 0, 64, 32));
    // Both rectangles measure 64 by 32, but the sprite's own starts at 0, 0 and the texture's at
    // 8, 16. The position is therefore what proves that data.textureRect was taken from the render
    // data.
    stored->GetRenderData().textureRect = Rectf(8, 16, 64, 32);
    dynamic_array<uint8_t> bytes = WriteObject(*stored);
    ReadObject(*read, bytes);
    SplashSpriteData data;
    ASSERT_TRUE(ReadSpriteForSplash(read->GetInstanceID(), data));
    EXPECT_EQ(64.0f, data.width);
    EXPECT_EQ(32.0f, data.height);
    EXPECT_EQ(8.0f, data.textureRect.x);
    EXPECT_EQ(16.0f, data.textureRect.y);
    EXPECT_EQ(nullptr, data.texture);
    EXPECT_FALSE(ReadSpriteForSplash(0, data));
    Object::DestroyAndFree(stored);
    Object::DestroyAndFree(read);
}

namespace
{
// Every stored field set to a value unlike its default.
void FillSprite(Sprite& sprite)
{
    // The numbers hardly repeat, so two fields swapped by a reader, or one skipped, show up in the
    // comparison.
    sprite.SetName("hero");
    sprite.SetRect(Rectf(1, 2, 30, 40));
    sprite.SetOffset(Vector2f(-3, 4));
    sprite.SetBorder(Vector4f(5, 6, 7, 8));
    sprite.SetPixelsToUnits(32);
    sprite.SetPivot(Vector2f(0.25f, 0.75f));
    sprite.SetExtrude(2);
    sprite.SetIsPolygon(true);
    sprite.SetRenderDataKey(SpriteRenderDataKey(GUID{{0xA1, 0xB2, 0xC3, 0xD4}}, -99));
    sprite.GetAtlasTags().push_back(core::string("ui"));
    sprite.GetAtlasTags().push_back(core::string("icons!"));
    dynamic_array<Vector2f> outline(kMemTempAlloc);
    outline.push_back(Vector2f(1, 2));
    outline.push_back(Vector2f(3, 4));
    outline.push_back(Vector2f(5, 6));
    sprite.GetPhysicsShape().push_back(outline);
    SpriteRenderData& rd = sprite.GetRenderData();
    rd.textureRect = Rectf(9, 10, 11, 12);
    rd.textureRectOffset = Vector2f(13, 14);
    rd.atlasRectOffset = Vector2f(15, 16);
    rd.settingsRaw = 0x1234;
    rd.uvTransform = Vector4f(17, 18, 19, 20);
    rd.downscaleMultiplier = 0.5f;
    ResizeSpriteIndices(rd, 3);
    // ASSERT_TRUE leaves only this helper on failure, and it compiles here because the function
    // returns void. The calling test would go on.
    ASSERT_TRUE(ResizeSpriteVertexData(rd, 3));
    uint16_t* indices = rd.GetWritableMeshData().GetIndices();
    // One triangle over vertices 0, 2 and 1. Each index is below the vertex count of 3, which the
    // damage test relies on before it changes one.
    indices[0] = 0, indices[1] = 2, indices[2] = 1;
    StrideIterator position = rd.GetMeshData().vertexData.MakeStrideIterator(kVertexChannelPosition);
    // Positions are stepped by the stride because other channels may lie between them. The three
    // points come out as (0, 0, 0), (1, 2, 0) and (2, 4, 0).
    for (int v = 0; v < 3; ++v, position.pointer += position.stride)
    {
        const Vector3f p(float(v), float(2 * v), 0);
        std::memcpy(position.pointer, &p, sizeof(p));
    }
    SubMesh whole;
    whole.indexCount = 3;
    whole.vertexCount = 3;
    rd.GetWritableMeshData().subMeshes.push_back(whole);
}

// Compares two sprites field by field; how names the reader under test in the failure messages.
// Sizes are checked with ASSERT before elements are, so a shorter container ends the comparison
// instead of being indexed past its end. That ends only this function, and the test continues with
// its next reader.
void ExpectSameSprite(const Sprite& a, const Sprite& b, const char* how)
{
    SCOPED_TRACE(how);
    EXPECT_STREQ(a.GetName(), b.GetName());
    // Compares bytes, which is stricter than comparing floats: 0 and -0 would count as different.
    EXPECT_EQ(0, std::memcmp(&a.GetRect(), &b.GetRect(), sizeof(Rectf)));
    EXPECT_TRUE(a.GetOffset() == b.GetOffset());
    EXPECT_TRUE(a.GetBorder() == b.GetBorder());
    EXPECT_EQ(a.GetPixelsToUnits(), b.GetPixelsToUnits());
    EXPECT_TRUE(a.GetPivot() == b.GetPivot());
    EXPECT_EQ(a.GetExtrude(), b.GetExtrude());
    EXPECT_EQ(a.IsPolygon(), b.IsPolygon());
    EXPECT_TRUE(a.GetRenderDataKey() == b.GetRenderDataKey());
    ASSERT_EQ(a.GetAtlasTags().size(), b.GetAtlasTags().size());
    for (size_t i = 0; i < a.GetAtlasTags().size(); ++i)
        EXPECT_STREQ(a.GetAtlasTags()[i].c_str(), b.GetAtlasTags()[i].c_str());
    EXPECT_EQ(a.GetSpriteAtlasID(), b.GetSpriteAtlasID());
    ASSERT_EQ(a.GetPhysicsShape().size(), b.GetPhysicsShape().size());
    for (size_t i = 0; i < a.GetPhysicsShape().size(); ++i)
    {
        ASSERT_EQ(a.GetPhysicsShape()[i].size(), b.GetPhysicsShape()[i].size());
        EXPECT_EQ(0, std::memcmp(a.GetPhysicsShape()[i].data(), b.GetPhysicsShape()[i].data(),
                                 a.GetPhysicsShape()[i].size() * sizeof(Vector2f)));
    }
    const SpriteRenderData& ra = a.GetRenderData();
    const SpriteRenderData& rb = b.GetRenderData();
    EXPECT_EQ(ra.texture.GetInstanceID(), rb.texture.GetInstanceID());
    EXPECT_EQ(ra.alphaTexture.GetInstanceID(), rb.alphaTexture.GetInstanceID());
    EXPECT_EQ(0, std::memcmp(&ra.textureRect, &rb.textureRect, sizeof(Rectf)));
    EXPECT_TRUE(ra.textureRectOffset == rb.textureRectOffset);
    EXPECT_TRUE(ra.atlasRectOffset == rb.atlasRectOffset);
    EXPECT_EQ(ra.settingsRaw, rb.settingsRaw);
    EXPECT_TRUE(ra.uvTransform == rb.uvTransform);
    EXPECT_EQ(ra.downscaleMultiplier, rb.downscaleMultiplier);
    const MeshGeometry& ga = ra.GetMeshData();
    const MeshGeometry& gb = rb.GetMeshData();
    ASSERT_EQ(ga.indexBuffer.size(), gb.indexBuffer.size());
    // The buffer's size serves as the byte count: 3 indices of 2 bytes make 6.
    EXPECT_EQ(0, std::memcmp(ga.indexBuffer.data(), gb.indexBuffer.data(), ga.indexBuffer.size()));
    ASSERT_EQ(ga.subMeshes.size(), gb.subMeshes.size());
    for (size_t i = 0; i < ga.subMeshes.size(); ++i)
        EXPECT_EQ(ga.subMeshes[i].indexCount, gb.subMeshes[i].indexCount);
    ASSERT_EQ(ga.vertexData.GetVertexCount(), gb.vertexData.GetVertexCount());
    EXPECT_EQ(ga.vertexData.GetChannelMask(), gb.vertexData.GetChannelMask());
    EXPECT_EQ(0, std::memcmp(ga.vertexData.GetData(), gb.vertexData.GetData(),
                             ga.vertexData.GetDataSize()));
}

// Records each ID it is asked about, in the order of the visit, and answers with the ID plus 1000.
// Tests read seen to learn what was visited and look for the shifted ID to learn what was stored.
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

// A stored sprite of a layout that lacks most fields.
struct ShortSpriteLayout
{
    // The type name is the sprite's, so the tree written from this struct describes a sprite with
    // two fields.
    DECLARE_SERIALIZE_TYPE("Sprite")
    core::string m_Name = core::string("short");
    Rectf m_Rect = Rectf(0, 0, 8, 4);
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Name);
        // The default name has 5 characters, so the stream has to be padded before the floats of
        // m_Rect, and a reader has to skip the same bytes.
        transfer.Align();
        TRANSFER(m_Rect);
    }
};
} // namespace

// What is written is what every reader gives back: streamed in both byte orders and by type tree.
TEST(Sprite, EveryBackEndRoundTripsEveryField)
{
    Sprite* stored = MakeSprite();
    FillSprite(*stored);
    dynamic_array<uint8_t> bytes = WriteObject(*stored);

    Sprite* native = MakeSprite();
    ReadObject(*native, bytes);
    ExpectSameSprite(*stored, *native, "native");

    Sprite* byTree = MakeSprite();
    dynamic_array<uint8_t> again = WriteObject(*stored);
    ReadObjectByTypeTree(*byTree, *stored, again);
    ExpectSameSprite(*stored, *byTree, "type tree");

    // A writer of the other order holds its vertex floats in its own order; the indices are stored
    // little-endian by every writer.
    Sprite* foreign = MakeSprite();
    // Filled like stored, so the two are equal until the vertex floats are turned round. The
    // result is compared with stored, because foreign keeps its swapped vertices.
    FillSprite(*foreign);
    foreign->GetRenderData().GetWritableMeshData().vertexData.SwapByteOrder();
    TypeTree tree(kMemTypeTree);
    // The swap finds each value and its width by walking this tree along the bytes, so the tree is
    // built from the same object that is written.
    BuildTypeTree(*foreign, tree);
    dynamic_array<uint8_t> swapped = WriteObject(*foreign);
    SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size());
    Sprite* bigEndian = MakeSprite();
    ReadObject<BlockReadTransferSwapped>(*bigEndian, swapped, kSwapEndianess);
    ExpectSameSprite(*stored, *bigEndian, "swapped");

    for (Sprite* sprite : {stored, native, byTree, foreign, bigEndian})
        Object::DestroyAndFree(sprite);
}

// The atlas reference and both textures are remapped; only a write-back stores the new IDs.
TEST(Sprite, RemappingVisitsTheAtlasAndBothTextures)
{
    Sprite* sprite = MakeSprite();
    SpriteRenderData& rd = sprite->GetRenderData();
    rd.texture.SetInstanceID(11);
    rd.alphaTexture.SetInstanceID(12);
    dynamic_array<uint8_t> bytes = ByteFixture(false).bytes;
    // The order matters: the pass without write-back runs first, and the second pass still finds
    // 11 and 12, which proves that the first stored nothing. The other way round, the later pass
    // would see 1011 and 1012.
    for (bool writeBack : {false, true})
    {
        ShiftIDs functor;
        ReferenceRemapTransfer remap(0, &functor, writeBack);
        TransferObjectData(*sprite, remap);
        // The visit follows the stored field order, so entry 0 is the atlas reference and the two
        // textures from the render data come after it.
        EXPECT_EQ(3u, functor.seen.size());
        EXPECT_EQ(11, functor.seen[1]);
        EXPECT_EQ(12, functor.seen[2]);
    }
    EXPECT_EQ(1011, rd.texture.GetInstanceID());
    EXPECT_EQ(1012, rd.alphaTexture.GetInstanceID());
    // An empty reference is handed to the functor as well: ID 0 becomes 1000.
    EXPECT_EQ(1000, sprite->GetSpriteAtlasID());
    Object::DestroyAndFree(sprite);
}

// A stored layout without most fields leaves them as they were.
TEST(Sprite, TheTypeTreeReaderKeepsAbsentFields)
{
    Sprite* sprite = MakeSprite();
    // Filled first, so that a kept value can be told from a default: pixels to units must stay at
    // 32, not fall back to 100.
    FillSprite(*sprite);
    ShortSpriteLayout old;
    TypeTree tree(kMemTypeTree);
    dynamic_array<uint8_t> bytes = WriteOldLayout(old, tree);
    ReadObjectByTypeTree(*sprite, tree, bytes);
    EXPECT_STREQ("short", sprite->GetName());
    EXPECT_EQ(8.0f, sprite->GetRect().width);
    EXPECT_EQ(32.0f, sprite->GetPixelsToUnits());
    EXPECT_EQ(2u, sprite->GetAtlasTags().size());
    EXPECT_EQ(0x1234u, sprite->GetRenderData().settingsRaw);
    EXPECT_EQ(3u, sprite->GetRenderData().GetMeshData().GetIndexCount());
    Object::DestroyAndFree(sprite);
}

// Only a copy of one object's state onto another marks the render data changed.
TEST(Sprite, AStateCopyMarksTheRenderDataChanged)
{
    Sprite* stored = MakeSprite();
    dynamic_array<uint8_t> bytes = WriteObject(*stored);
    // A read without flags sets neither mark, a copy in memory sets both, and the serialized-file
    // flag cancels the effect of the copy flag when both are given.
    const struct
    {
        uint32_t flags;
        bool changed;
    } kCases[] = {{0, false}, {kInMemoryObjectCopy, true}, {kInMemoryObjectCopy | kReadWriteFromSerializedFile, false}};
    for (const auto& c : kCases)
    {
        // Each case gets a sprite of its own with both marks cleared, so a mark seen afterwards
        // can only come from this read.
        Sprite* read = MakeSprite();
        read->GetRenderData().materialChanged = read->GetRenderData().geometryChanged = false;
        ReadObject(*read, bytes, c.flags);
        EXPECT_EQ(c.changed, read->GetRenderData().materialChanged) << c.flags;
        EXPECT_EQ(c.changed, read->GetRenderData().geometryChanged) << c.flags;
        Object::DestroyAndFree(read);
    }
    Object::DestroyAndFree(stored);
}

// Damaged geometry in a file is dropped sub-mesh by sub-mesh with one line naming the sprite.
TEST(Sprite, SubMeshesOutsideTheGeometryAreDroppedOnReading)
{
    Sprite* stored = MakeSprite();
    FillSprite(*stored);
    MeshGeometry& geometry = stored->GetRenderData().GetWritableMeshData();
    // Starts at byte 2 and needs 3 indices of 2 bytes, so it ends at byte 8 of a 6-byte buffer.
    SubMesh pastBuffer;
    pastBuffer.firstByte = 2;
    pastBuffer.indexCount = 3;
    // Has the same range as the first sub-mesh. Its indices 0, 2 and 1 are all below 3, so it is
    // valid until an index is changed further down.
    SubMesh pastVertices;
    pastVertices.indexCount = 3;
    geometry.subMeshes.push_back(pastBuffer);
    geometry.subMeshes.push_back(pastVertices);
    dynamic_array<uint8_t> sound = WriteObject(*stored);
    // Index 3 is one past the last of 3 vertices. Every sub-mesh here uses that entry, so the
    // second set of bytes has none that can stay.
    geometry.GetIndices()[1] = 3;
    dynamic_array<uint8_t> pastCount = WriteObject(*stored);

    LogCapture log;
    Sprite* read = MakeSprite();
    ReadObject(*read, sound);
    EXPECT_EQ(2u, read->GetRenderData().GetMeshData().subMeshes.size()) << "the whole range and its copy stay";
    ReadObject(*read, pastCount);
    EXPECT_TRUE(read->GetRenderData().GetMeshData().subMeshes.empty());
    const std::vector<LogCapture::Entry> entries = log.Entries();
    // One line for each read, however many sub-meshes it drops: 1 in the first, 3 in the second.
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("Sprite 'hero': 1 sub-meshes lie outside the index buffer or its 3 vertices and are dropped",
              entries[0].message);
    // The entry points at the sprite being read, while the name in the text came out of the bytes.
    EXPECT_EQ(read->GetInstanceID(), entries[0].instanceID);
    Object::DestroyAndFree(stored);
    Object::DestroyAndFree(read);
}

TEST(Sprite, BoundsAreTheRectangleAroundThePivot)
{
    // Sizes and offset are in pixels and are divided by the default 100 pixels to a unit: a width
    // of 200 gives a half extent of 1, an offset of 50 a centre of -0.5. A flip negates the centre
    // on its axis, turning -0.5 into 0.5. The draw offset is added in units, so (2, 3) moves the
    // centre by just that. The z extent is 0.1 in each case.
    const struct
    {
        Rectf rect;
        Vector2f offset;
        Vector2f drawOffset;
        bool flipX, flipY;
        Vector3f center, extent;
    } kCases[] = {
        {Rectf(0, 0, 200, 100), Vector2f(0, 0), Vector2f(0, 0), false, false, Vector3f(0, 0, 0), Vector3f(1, 0.5f, 0.1f)},
        {Rectf(0, 0, 200, 100), Vector2f(50, 0), Vector2f(0, 0), false, false, Vector3f(-0.5f, 0, 0), Vector3f(1, 0.5f, 0.1f)},
        {Rectf(0, 0, 200, 100), Vector2f(50, 0), Vector2f(0, 0), true, false, Vector3f(0.5f, 0, 0), Vector3f(1, 0.5f, 0.1f)},
        {Rectf(0, 0, 200, 100), Vector2f(0, 20), Vector2f(0, 0), false, true, Vector3f(0, 0.2f, 0), Vector3f(1, 0.5f, 0.1f)},
        {Rectf(0, 0, 200, 100), Vector2f(0, 0), Vector2f(2, 3), false, false, Vector3f(2, 3, 0), Vector3f(1, 0.5f, 0.1f)},
        // A negative size still gives a proper box.
        {Rectf(0, 0, -200, -100), Vector2f(0, 0), Vector2f(0, 0), false, false, Vector3f(0, 0, 0), Vector3f(1, 0.5f, 0.1f)},
    };
    Sprite* sprite = MakeSprite();
    for (const auto& c : kCases)
    {
        sprite->SetRect(c.rect);
        sprite->SetOffset(c.offset);
        const AABB box = sprite->GetBounds(c.drawOffset, c.flipX, c.flipY);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(c.center[axis], box.m_Center[axis], 1e-5f) << c.rect.width << " axis " << axis;
            EXPECT_NEAR(c.extent[axis], box.m_Extent[axis], 1e-5f) << c.rect.width << " axis " << axis;
        }
    }
    Object::DestroyAndFree(sprite);
}

namespace
{
// Counts how often the sprite tells it to let go. The link is built around the object itself,
// which is how the sprite reaches its users through a list of links.
class ForgettingRenderer final : public SpriteRendererUser
{
public:
    void RefreshSpriteRenderer() override {}
    void ForgetSprite() override { ++forgotten; }
    int forgotten = 0;
    SpriteRendererLink link{*this};
};
} // namespace

// IDs start at 1, survive a second post-load and are reused after destruction, which also detaches the
// renderers.
TEST(Sprite, IDsAreNeverZeroAndReusedAndRenderersAreDetached)
{
    Sprite* first = MakeSprite();
    EXPECT_EQ(0u, first->GetSpriteID());
    first->PostLoad(kPostLoadFromFile);
    const uint32_t id = first->GetSpriteID();
    EXPECT_NE(0u, id);
    first->PostLoad(kPostLoadFromFile);
    EXPECT_EQ(id, first->GetSpriteID());
    // Stays alive to the end, so its ID is taken and cannot be the one the third sprite receives.
    Sprite* second = MakeSprite();
    second->PostLoad(kPostLoadCloned);
    EXPECT_NE(id, second->GetSpriteID());
    EXPECT_NE(0u, second->GetSpriteID());

    ForgettingRenderer a, b;
    first->GetRenderers().PushBack(a.link);
    first->GetRenderers().PushBack(b.link);
    // Destroying the sprite calls ForgetSprite once on each renderer and unlinks both. The
    // renderers have to be alive at this point, as the calls reach them through their links.
    Object::DestroyAndFree(first);
    EXPECT_EQ(1, a.forgotten);
    EXPECT_EQ(1, b.forgotten);
    EXPECT_FALSE(a.link.IsLinked());
    EXPECT_FALSE(b.link.IsLinked());

    Sprite* third = MakeSprite();
    third->PostLoad(kPostLoadFromFile);
    EXPECT_EQ(id, third->GetSpriteID()) << "the freed ID is handed out again";
    Object::DestroyAndFree(second);
    Object::DestroyAndFree(third);
}

// A new mip limit or global filtering reaches every live sprite's change flags, whatever the reload.
TEST(Sprite, GlobalTextureSettingChangesMarkEverySprite)
{
    Sprite* sprites[2] = {MakeSprite(), MakeSprite()};
    // Each step sets a value other than the one before it, 0 to 1 to 0 for the limit, because a
    // repeated limit marks nothing. The steps named back leave the limit at 0 and the filtering
    // mode at 1 for later tests. A lambda without captures converts to the plain function pointer.
    const struct
    {
        const char* name;
        void (*change)();
    } kChanges[] = {
        {"mip limit without reload", [] { SetMasterTextureLimit(1, false); }},
        {"mip limit back", [] { SetMasterTextureLimit(0, false); }},
        {"forced filtering", [] { SetAnisotropicFilteringMode(2, true); }},
        {"filtering back", [] { SetAnisotropicFilteringMode(1, true); }},
    };
    for (const auto& c : kChanges)
    {
        // Cleared before every step, or the marks of the step before would satisfy the check.
        for (Sprite* sprite : sprites)
            sprite->GetRenderData().materialChanged = sprite->GetRenderData().geometryChanged = false;
        c.change();
        for (Sprite* sprite : sprites)
            EXPECT_TRUE(sprite->GetRenderData().materialChanged && sprite->GetRenderData().geometryChanged) << c.name;
    }
    // An unchanged limit changes nothing.
    sprites[0]->GetRenderData().materialChanged = false;
    SetMasterTextureLimit(0, false);
    EXPECT_FALSE(sprites[0]->GetRenderData().materialChanged);
    for (Sprite* sprite : sprites)
        Object::DestroyAndFree(sprite);
}
