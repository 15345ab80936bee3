/*
 * Binds a sprite to the atlas it is packed in and passes changes on to the renderers that draw it.
 * Loading reads the stored fields first; post-load then finds the atlas and copies its packed
 * texture binding over the stored one. Binding an atlas later takes the same path and refreshes
 * the linked renderers afterwards. Sprites share one ID generator, which exists only between the
 * runtime's initialize and cleanup callbacks, so its users test it for null. The splash functions
 * at the end hand out sprite data by instance ID.
 */
#include "Runtime/Sprites/Sprite/Sprite.h"

#include "Runtime/Core/Containers/VersionedSlotAllocator.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/Sprites/Atlas/SpriteAtlasManager.h"
#include "Runtime/Serialization/Resources/BuiltinResourceManager.h"
#include "Runtime/Textures/SplashScreen/SplashScreen.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"

#include <algorithm>

PLIMO_REGISTER_CLASS(Sprite, 213, .initializer = &Sprite::InitializeClass, .cleanup = &Sprite::CleanupClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Sprite)

namespace
{
// Run-time sprite IDs: the index part of a handle, so they start at 1 and 0 means none.
VersionedSlotAllocator* s_SpriteIDGenerator = nullptr;

void CreateSpriteIDGenerator(void*)
{
    s_SpriteIDGenerator = new (kMemResource, 16, __FILE__, __LINE__) VersionedSlotAllocator(kMemUtility);
}
void DestroySpriteIDGenerator(void*)
{
    s_SpriteIDGenerator->Destroy();
    PLIMO_DELETE(s_SpriteIDGenerator, kMemResource);
    // Null tells a sprite destroyed after this point to skip giving back its ID.
    s_SpriteIDGenerator = nullptr;
}
RegisterRuntimeInitializeAndCleanup s_SpriteIDGeneratorLife(&CreateSpriteIDGenerator, &DestroySpriteIDGenerator, 0);

// A new mip limit or filtering changes what every sprite's texture binding draws.
void MarkEverySpriteChanged()
{
    dynamic_array<Object*> sprites(kMemTempAlloc);
    Object::FindObjectsOfType(Sprite::GetClassTypeRecord(), sprites);
    // The search is by Sprite's own type record, which is what makes the unchecked cast valid.
    for (Object* sprite : sprites)
        static_cast<Sprite*>(sprite)->MarkRenderDataChanged();
}
} // namespace

void Sprite::InitializeClass()
{
    GetGlobalTextureSettingsChangedCallbacks().Register(&MarkEverySpriteChanged);
}

void Sprite::CleanupClass()
{
    GetGlobalTextureSettingsChangedCallbacks().Unregister(&MarkEverySpriteChanged);
}

// The default scale is 100 pixels to a unit, so a rectangle 200 pixels wide spans 2 units.
Sprite::Sprite(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Rect(0, 0, 0, 0), m_Offset(0, 0), m_Border(0, 0, 0, 0),
      m_PixelsToUnits(100), m_Pivot(0, 0), m_Extrude(0), m_IsPolygon(false),
      m_RenderDataKey(GUID{{0, 0, 0, 0}}, 0), m_AtlasTags(label), m_PhysicsShape(label), m_SpriteID(0)
{
}

Sprite::~Sprite() = default;

void Sprite::OnWillDestroy()
{
    // Renderers drop their cached sprite before the render data is released, so none keeps using
    // it. One may unlink itself inside the call; Clear detaches those that did not.
    m_Renderers.ForEach([](SpriteRendererUser& renderer) { renderer.ForgetSprite(); });
    m_Renderers.Clear();
    m_RD.Release();
    if (m_SpriteID != 0 && s_SpriteIDGenerator != nullptr)
        s_SpriteIDGenerator->Free(m_SpriteID);
    m_SpriteID = 0;
    Super::OnWillDestroy();
}

void Sprite::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    // The mode bit of value 4 only stops the question to the manager; a live atlas already
    // referenced is still applied.
    ResolveAtlasRenderData((mode & 4) == 0);
    // A repeated post-load keeps the ID given by the first.
    if (m_SpriteID == 0 && s_SpriteIDGenerator != nullptr)
        m_SpriteID = s_SpriteIDGenerator->AllocateIndex();
}

AABB Sprite::GetBounds(const Vector2f& offset, bool flipX, bool flipY) const
{
    const float p = m_PixelsToUnits;
    // The rectangle is centred, then shifted by both offsets. Width 200, m_Offset.x 50, 100 pixels
    // to a unit and a zero argument offset give -1 - 0.5 = -1.5 to 1 - 0.5 = 0.5.
    float minX = -0.5f * m_Rect.width / p - m_Offset.x / p + offset.x;
    float maxX = 0.5f * m_Rect.width / p - m_Offset.x / p + offset.x;
    float minY = -0.5f * m_Rect.height / p - m_Offset.y / p + offset.y;
    float maxY = 0.5f * m_Rect.height / p - m_Offset.y / p + offset.y;
    // Mirroring negates the ends and swaps them, the caller's offset included: -1.5 to 0.5 becomes
    // -0.5 to 1.5. The temporary keeps the old maximum until both ends are computed.
    if (flipX)
    {
        const float mirroredMin = -maxX;
        maxX = -minX;
        minX = mirroredMin;
    }
    if (flipY)
    {
        const float mirroredMin = -maxY;
        maxY = -minY;
        minY = mirroredMin;
    }
    // A negative size swaps the corners; the box is taken over both.
    const float loX = std::min(minX, maxX), hiX = std::max(minX, maxX);
    const float loY = std::min(minY, maxY), hiY = std::max(minY, maxY);
    return AABB(Vector3f((loX + hiX) * 0.5f, (loY + hiY) * 0.5f, 0),
                Vector3f((hiX - loX) * 0.5f, (hiY - loY) * 0.5f, 0.1f));
}

void Sprite::ResolveAtlasRenderData(bool allowLookup)
{
    if (allowLookup && FindLiveSpriteAtlas(m_SpriteAtlas.m_InstanceID) == nullptr && !m_AtlasTags.empty())
        if (SpriteAtlasManager* manager = GetSpriteAtlasManager())
            if (const Object* atlas = manager->GetAtlasForSprite(GetInstanceID()))
                m_SpriteAtlas.m_InstanceID = atlas->GetInstanceID();

    // Fetched again because the lookup above may just have set the ID. With no live atlas, or no
    // packed entry under this sprite's key, the present binding stays.
    const Object* atlas = FindLiveSpriteAtlas(m_SpriteAtlas.m_InstanceID);
    if (atlas == nullptr)
        return;
    const SpriteRenderData* packed = GetSpriteAtlasPackedRenderData(*atlas, m_RenderDataKey);
    if (packed == nullptr)
        return;
    m_RD.texture = packed->texture;
    m_RD.alphaTexture = packed->alphaTexture;
    m_RD.textureRect = packed->textureRect;
    m_RD.textureRectOffset = packed->textureRectOffset;
    m_RD.settingsRaw = packed->settingsRaw;
    m_RD.uvTransform = packed->uvTransform;
    m_RD.downscaleMultiplier = packed->downscaleMultiplier;
    m_RD.MarkChanged();
}

void Sprite::SetSpriteAtlas(int32_t atlasInstanceID)
{
    m_SpriteAtlas.m_InstanceID = atlasInstanceID;
    // Resolving comes first so that the refreshed renderers read the new binding. For a tagged
    // sprite whose given ID names no live atlas, the manager's atlas may take its place.
    ResolveAtlasRenderData(true);
    m_Renderers.ForEach([](SpriteRendererUser& renderer) { renderer.RefreshSpriteRenderer(); });
}

template <class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
    // The order of these calls and the alignments between them are the stored layout; moving one
    // changes how data streamed without a type tree is read.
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
    if (transfer.IsReading())
    {
        m_RD.CheckLoadedGeometry(GetInstanceID(), GetName());
        // Another object's state copied over this one: whatever draws it must rebuild.
        if (transfer.GetFlags() == kInMemoryObjectCopy)
            m_RD.MarkChanged();
    }
}

int32_t FindEngineSplashLogo()
{
    const Sprite* logo = GetBuiltinResourceManager().GetResource<Sprite>("PlimoSplash-cube.png");
    return logo != nullptr ? logo->GetInstanceID() : 0;
}

bool ReadSpriteForSplash(int32_t spriteInstanceID, SplashSpriteData& data)
{
    const Sprite* sprite = ObjectCast<Sprite>(Object::IDToPointer(spriteInstanceID));
    // On failure the caller's data is left untouched.
    if (sprite == nullptr)
        return false;
    data.width = sprite->GetRect().width;
    data.height = sprite->GetRect().height;
    data.textureRect = sprite->GetRenderData().textureRect;
    data.texture = sprite->GetRenderData().texture;
    return true;
}
