#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Meshes/Sprites/SpriteRenderData.h"
#include "Runtime/Sprites/Atlas/SpriteAtlasAccess.h"
#include "Runtime/Sprites/Sprite/SpriteRendererList.h"

#include <cstdint>
#include <utility>

// A rectangle of a texture drawn as a flat picture: its rectangle in texture pixels, pivot, borders and
// render data. A sprite packed into an atlas that is not loaded with it binds to the atlas late, when the
// atlas is registered; the renderers in its list then refresh.
class Sprite : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(Sprite, NamedObject)
public:
    Sprite(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Sprite() override;
    static void InitializeClass();
    static void CleanupClass();

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void OnWillDestroy() override;
    void PostLoad(PostLoadMode mode) override;

    const Rectf& GetRect() const { return m_Rect; }
    void SetRect(const Rectf& rect) { m_Rect = rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    void SetOffset(const Vector2f& offset) { m_Offset = offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    void SetBorder(const Vector4f& border) { m_Border = border; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    void SetPivot(const Vector2f& pivot) { m_Pivot = pivot; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    void SetPixelsToUnits(float pixelsToUnits) { m_PixelsToUnits = pixelsToUnits; }
    uint32_t GetExtrude() const { return m_Extrude; }
    void SetExtrude(uint32_t extrude) { m_Extrude = extrude; }
    bool IsPolygon() const { return m_IsPolygon; }
    void SetIsPolygon(bool isPolygon) { m_IsPolygon = isPolygon; }
    const SpriteRenderData& GetRenderData() const { return m_RD; }
    SpriteRenderData& GetRenderData() { return m_RD; }
    SpriteRenderDataKey GetRenderDataKey() const { return m_RenderDataKey; }
    void SetRenderDataKey(const SpriteRenderDataKey& key) { m_RenderDataKey = key; }
    const dynamic_array<core::string>& GetAtlasTags() const { return m_AtlasTags; }
    dynamic_array<core::string>& GetAtlasTags() { return m_AtlasTags; }
    int32_t GetSpriteAtlasID() const { return m_SpriteAtlas.m_InstanceID; }
    const dynamic_array<dynamic_array<Vector2f>>& GetPhysicsShape() const { return m_PhysicsShape; }
    dynamic_array<dynamic_array<Vector2f>>& GetPhysicsShape() { return m_PhysicsShape; }
    // 0 until the first post-load.
    uint32_t GetSpriteID() const { return m_SpriteID; }

    // The box of the rectangle around the pivot, mirrored about it by the flips; z from -0.1 to 0.1.
    AABB GetBounds(const Vector2f& offset, bool flipX, bool flipY) const;
    // Binds the atlas and refreshes every renderer of the sprite.
    void SetSpriteAtlas(int32_t atlasInstanceID);
    // With allowLookup the manager is asked for an atlas when none is bound; a bound atlas's packed copy
    // replaces the texture binding (the geometry stays the sprite's own).
    void ResolveAtlasRenderData(bool allowLookup);
    void MarkRenderDataChanged() { m_RD.MarkChanged(); }
    SpriteRendererList& GetRenderers() { return m_Renderers; }

private:
    // A reference to an atlas, stored under the atlas class's name, which this build does not have.
    struct AtlasReference
    {
        static constexpr bool kIsObjectReference = true;
        static const char* GetTypeString() { return "PPtr<SpriteAtlas>"; }
        int32_t GetInstanceID() const { return m_InstanceID; }
        void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }
        int32_t m_InstanceID = 0;
    };

    Rectf m_Rect;
    Vector2f m_Offset;
    Vector4f m_Border;
    float m_PixelsToUnits;
    Vector2f m_Pivot;
    uint32_t m_Extrude;
    bool m_IsPolygon;
    SpriteRenderDataKey m_RenderDataKey;
    dynamic_array<core::string> m_AtlasTags;
    AtlasReference m_SpriteAtlas;
    SpriteRenderData m_RD;
    dynamic_array<dynamic_array<Vector2f>> m_PhysicsShape;
    SpriteRendererList m_Renderers;
    uint32_t m_SpriteID;
};

PLIMO_DECLARE_CLASS_REGISTRATION(Sprite);

struct SplashSpriteData;
// The splash's view of sprites: the built-in engine logo "PlimoSplash-cube.png" (0 when the built-in
// resources lack it) and a sprite's size, texture rectangle and texture.
int32_t FindEngineSplashLogo();
bool ReadSpriteForSplash(int32_t spriteInstanceID, SplashSpriteData& data);
