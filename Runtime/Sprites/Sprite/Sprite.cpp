#include "Runtime/Sprites/Sprite/Sprite.h"

#include "Runtime/Meshes/Mesh/MeshTransfer.h"
#include "Runtime/Meshes/VertexData/VertexDataTransfer.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/Serialization/Resources/BuiltinResourceManager.h"
#include "Runtime/Textures/SplashScreen/SplashScreen.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

PLIMO_REGISTER_CLASS(Sprite, 213);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Sprite)

SpriteRenderData::SpriteRenderData()
    : subMeshes(kMemVertexData), indexBuffer(kMemVertexData), vertexData(kMemVertexData),
      textureRect(0, 0, 0, 0), textureRectOffset(0, 0), atlasRectOffset(-1, -1), settingsRaw(0),
      uvTransform(1, 0, 1, 0), downscaleMultiplier(1)
{
}

template <class TransferFunction>
void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(texture);
    TRANSFER(alphaTexture);
    transfer.Transfer(subMeshes, "m_SubMeshes");
    transfer.Align();
    transfer.Transfer(indexBuffer, "m_IndexBuffer");
    transfer.Align();
    transfer.Transfer(vertexData, "m_VertexData");
    transfer.Align();
    TRANSFER(textureRect);
    TRANSFER(textureRectOffset);
    TRANSFER(atlasRectOffset);
    TRANSFER(settingsRaw);
    TRANSFER(uvTransform);
    TRANSFER(downscaleMultiplier);
}

Sprite::Sprite(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Rect(0, 0, 0, 0), m_Offset(0, 0), m_Border(0, 0, 0, 0),
      m_PixelsToUnits(100), m_Pivot(0, 0), m_Extrude(0), m_IsPolygon(false),
      m_RenderDataKey(GUID{{0, 0, 0, 0}}, 0), m_AtlasTags(label), m_PhysicsShape(label)
{
}

Sprite::~Sprite() = default;

template <class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Rect);
    TRANSFER(m_Offset);
    TRANSFER(m_Border);
    TRANSFER(m_PixelsToUnits);
    TRANSFER(m_Pivot);
    TRANSFER(m_Extrude);
    TRANSFER(m_IsPolygon);
    transfer.Align();
    TRANSFER(m_RenderDataKey);
    TRANSFER(m_AtlasTags);
    transfer.Align();
    TRANSFER(m_SpriteAtlas);
    transfer.Align();
    TRANSFER(m_RD);
    transfer.Align();
    TRANSFER(m_PhysicsShape);
    transfer.Align();
}

int32_t FindEngineSplashLogo()
{
    const Sprite* logo = GetBuiltinResourceManager().GetResource<Sprite>("PlimoSplash-cube.png");
    return logo != nullptr ? logo->GetInstanceID() : 0;
}

bool ReadSpriteForSplash(int32_t spriteInstanceID, SplashSpriteData& data)
{
    const Sprite* sprite = ObjectCast<Sprite>(Object::IDToPointer(spriteInstanceID));
    if (sprite == nullptr)
        return false;
    data.width = sprite->GetRect().width;
    data.height = sprite->GetRect().height;
    data.textureRect = sprite->GetRenderData().textureRect;
    data.texture = sprite->GetRenderData().texture;
    return true;
}
