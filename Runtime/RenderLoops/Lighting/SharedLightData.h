#pragma once

#include "Platform/Enlighten/EnlightenLights.h"
#include "Runtime/Cameras/CommandBuffers/CommandBufferEventLists.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/RenderLoops/Lighting/TextureBindingInfo.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/Textures/Base/Texture.h"

#include <atomic>
#include <cstdint>

class Transform;

enum LightType : int32_t
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3,
};

struct ShadowSettings
{
    // 0 no shadows, 1 hard, 2 soft.
    int32_t m_Type = 0;
    // -1: the quality level's.
    int32_t m_Resolution = -1;
    int32_t m_CustomResolution = -1;
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_NormalBias = 0.4f;
    float m_NearPlane = 0.2f;
};

struct LightBakingOutput
{
    int32_t probeOcclusionLightIndex = -1;
    int32_t occlusionMaskChannel = -1;
    int32_t lightmappingMask = 0;
};

// What the render loops upload for one light: position or direction, spot direction, colour, range,
// attenuation, spot angle and the type (an int in the last float).
struct LightShaderRecord
{
    float values[16];

    int32_t GetType() const;
};

// The GI kit's falloff samples as it reads them.
typedef Enlighten::InputLightFalloffTable FalloffKitTable;

// One light's falloff: the 13 authored samples (all zero for the default falloff) and the shared table
// made from them (null: the default table).
struct LightFalloff
{
    static constexpr int kSampleCount = 13;

    class Table
    {
    public:
        // Count 0; every holder adds one.
        static Table* Create(const float (&samples)[kSampleCount]);
        // Light records holding a table are freed on render threads too, so the count is atomic.
        void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
        void Release();
        int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
        const FalloffKitTable& GetKitTable() const { return *m_Kit; }

    private:
        ~Table() = default;
        std::atomic<int> m_RefCount{0};
        FalloffKitTable* m_Kit = nullptr;
    };

    LightFalloff() = default;
    LightFalloff(const LightFalloff& other);
    LightFalloff& operator=(const LightFalloff& other);
    ~LightFalloff();

    // The new table is taken before the old one is released.
    void SetTable(Table* table);
    Table* GetTable() const { return m_TableRef; }
    // Back to the default table: the realtime GI runtime's while it runs, else the current one stays.
    void ResetToDefault();
    // Where the default table comes from; null when there is none.
    typedef Table* (*DefaultTableQuery)();
    static void SetDefaultTableQuery(DefaultTableQuery query);

    float m_Table[kSampleCount] = {};
    Table* m_TableRef = nullptr;
};

// A light's parameters, counted and shared with the frames that culled it. Only the owning light writes,
// and only after making the record unique; other holders keep reading the values they took.
class SharedLightData
{
public:
    explicit SharedLightData(MemLabelIdentifier label);
    SharedLightData(const SharedLightData& other);
    SharedLightData& operator=(const SharedLightData&) = delete;

    static SharedLightData* Create(MemLabelIdentifier label);
    // A private copy with count 1 and the source's label.
    SharedLightData* Clone() const;
    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The last holder frees the record with its label.
    void Release() const;
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // The authored defaults (the cookie reference stays).
    void Reset();
    // The clamps of authored values, the cookie's kind and squareness.
    void CheckConsistency();
    // Derived values after any change; linearIntensity is the graphics settings' switch.
    void Precalc(bool linearIntensity);
    // The transform's matrices without scale.
    void SetTransform(const Transform& transform);
    void UpdateCookie();

    // The reach: the area range for area lights, else the range.
    float GetEffectiveRange() const { return m_Type == kLightArea ? m_AreaLightRange : m_Range; }
    Vector3f GetPosition() const { return m_LocalToWorld.GetPosition(); }
    Vector3f GetForward() const { return m_LocalToWorld.GetAxisZ(); }

    MemLabelIdentifier m_MemLabel;
    mutable std::atomic<int32_t> m_RefCount;
    int32_t m_InstanceID = 0;
    ColorRGBA m_Color = ColorRGBA(1, 1, 1, 1);
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    int32_t m_Type = kLightPoint;
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    Vector2f m_AreaSize = Vector2f(1, 1);
    float m_SpotAngle = 30.0f;
    float m_CookieSize = 10.0f;
    float m_CotanHalfSpotAngle = 3.7320509f;
    float m_InvCosHalfSpotAngle = 1.0352762f;
    int32_t m_RenderMode = 0;
    LightBakingOutput m_BakingOutput;
    int32_t m_Lightmapping = 4;
    uint8_t m_HasCookie = 0;
    uint8_t m_DrawHalo = 0;
    PPtr<Texture> m_Cookie;
    TextureBindingInfo m_CookieInfo;
    float m_ColorTemperature = 6570.0f;
    uint8_t m_UseColorTemperature = 0;
    ShadowSettings m_Shadows;
    LightShaderRecord m_ShaderRecord;
    ColorRGBA m_FinalColor = ColorRGBA(1, 1, 1, 1);
    float m_AreaLightRange = 7.053368f;
    Matrix4x4f m_LocalToWorld;
    Matrix4x4f m_WorldToLocal;
    float m_BounceIntensity = 1.0f;
    LightFalloff m_Falloff;
    // The light's six events (shadow map, screen-space shadow map, each shadow pass).
    CommandBufferEventLists m_CommandBuffers;

    // Detaches every command buffer from the light's events.
    void ClearCommandBuffers() { m_CommandBuffers.ClearAll(); }

private:
    ~SharedLightData() = default;
};

// The final colour as shaders take it: kept linear in a linear project, back in gamma in a gamma one.
ColorRGBA GetLightColorInActiveSpace(const SharedLightData& light);
// Fills the shader record from the record's derived values; an unknown type is reported each time.
void FillLightShaderRecord(const SharedLightData& light, LightShaderRecord& out);

// The bake mask: area lights 0x20002, else the baking output's mask or 0x10001 when that is unset.
int32_t GetLightmappingMask(const SharedLightData& light);
// 0 realtime, 1 mixed, 2 baked only.
int32_t GetLightBakeType(const SharedLightData& light);
int32_t GetLightBakeCategory(const SharedLightData& light);
// Whether the light can light anything of the layer mask.
bool IsLightUsable(const SharedLightData& light, uint32_t layerMask);
// The main light among lights (never one of render mode 2; the earliest of equal scores), or -1.
int SelectMainLight(const SharedLightData* const* lights, int count);
