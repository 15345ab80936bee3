#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Sprites/Sprite/SpriteRenderData.h"

#include <cstdint>
#include <utility>

// A rectangle of a texture drawn as a flat picture: its rectangle in texture pixels, pivot, borders and
// render data, read from the data files with every stored field. Atlas binding and drawing come with the
// sprite renderers; so far the engine reads a sprite's rectangle and texture (the splash logos).
class Sprite : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(Sprite, NamedObject)
public:
    Sprite(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Sprite() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    const Rectf& GetRect() const { return m_Rect; }
    void SetRect(const Rectf& rect) { m_Rect = rect; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    const SpriteRenderData& GetRenderData() const { return m_RD; }
    SpriteRenderData& GetRenderData() { return m_RD; }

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
    std::pair<GUID, int64_t> m_RenderDataKey;
    dynamic_array<core::string> m_AtlasTags;
    AtlasReference m_SpriteAtlas;
    SpriteRenderData m_RD;
    dynamic_array<dynamic_array<Vector2f>> m_PhysicsShape;
};

PLIMO_DECLARE_CLASS_REGISTRATION(Sprite);

struct SplashSpriteData;
// The splash's view of sprites: the built-in engine logo "PlimoSplash-cube.png" (0 when the built-in
// resources lack it) and a sprite's size, texture rectangle and texture.
int32_t FindEngineSplashLogo();
bool ReadSpriteForSplash(int32_t spriteInstanceID, SplashSpriteData& data);
