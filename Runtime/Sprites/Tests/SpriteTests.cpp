#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Sprites/Sprite/Sprite.h"
#include "Runtime/Textures/SplashScreen/SplashScreen.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"
#include "Runtime/Transfer/TypeTree/TypeTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
Sprite* MakeSprite()
{
    return static_cast<Sprite*>(Object::CreateObjectOfType(Sprite::GetClassTypeRecord(), 0, kMemBaseObject));
}

std::vector<std::string> Children(const TypeTreeIterator& node)
{
    std::vector<std::string> children;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        children.push_back(std::string(child.Name()) + ":" + child.Type() +
                           ((child.GetNode().m_MetaFlag & kMetaAlignAfter) != 0 ? " aligned" : ""));
    return children;
}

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
