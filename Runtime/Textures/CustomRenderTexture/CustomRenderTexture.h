#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/Textures/CustomRenderTexture/CustomRenderTextureZones.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <cstdint>

class Material;

enum CustomRenderTextureInitializationSource : int32_t
{
    kCRTInitializeFromTextureAndColor = 0,
    kCRTInitializeFromMaterial = 1,
};

enum CustomRenderTextureUpdateMode : int32_t
{
    kCRTUpdateOnLoad = 0,
    kCRTUpdateRealtime = 1,
    kCRTUpdateOnDemand = 2,
};

enum CustomRenderTextureUpdateZoneSpace : int32_t
{
    kCRTZoneSpaceNormalized = 0,
    kCRTZoneSpacePixel = 1,
};

// A render texture whose content a material draws: filled once from an initialisation source, then
// updated zone by zone, once, periodically or every frame. With double buffering a hidden twin holds the
// previous content, which the update reads as the texture itself. The manager schedules all of it.
class CustomRenderTexture : public RenderTexture
{
    PLIMO_DECLARE_OBJECT_CLASS(CustomRenderTexture, RenderTexture)
public:
    CustomRenderTexture(MemLabelIdentifier label, ObjectCreationMode mode);
    ~CustomRenderTexture() override;

    void OnWillDestroy() override;

    Material* GetMaterial() const;
    void SetMaterial(Material* material);
    int32_t GetShaderPass() const { return m_ShaderPass; }
    void SetShaderPass(int32_t pass);

    int32_t GetInitializationSource() const { return m_InitSource; }
    void SetInitializationSource(int32_t source) { m_InitSource = source; }
    Material* GetInitializationMaterial() const;
    void SetInitializationMaterial(Material* material);
    int32_t GetInitializationMode() const { return m_InitMode; }
    void SetInitializationMode(int32_t mode) { m_InitMode = mode; }
    const ColorRGBA& GetInitializationColor() const { return m_InitColor; }
    void SetInitializationColor(const ColorRGBA& color) { m_InitColor = color; }
    Texture* GetInitializationTexture() const;
    void SetInitializationTexture(Texture* texture);

    int32_t GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int32_t mode) { m_UpdateMode = mode; }
    float GetUpdatePeriod() const { return m_UpdatePeriod; }
    void SetUpdatePeriod(float period) { m_UpdatePeriod = period; }
    float GetAccumulatedTime() const { return m_AccumulatedTime; }
    // A periodic texture whose period has not passed is not due; a due one starts counting again.
    bool TakeUpdateIfDue();

    int32_t GetUpdateZoneSpace() const { return m_UpdateZoneSpace; }
    void SetUpdateZoneSpace(int32_t space);
    void SetUpdateZones(const CustomRenderTextureUpdateZone* zones, size_t count);
    const dynamic_array<CustomRenderTextureUpdateZone>& GetUpdateZones() const { return m_UpdateZones; }
    bool GetWrapUpdateZones() const { return m_WrapUpdateZones; }
    void SetWrapUpdateZones(bool wrap);
    uint32_t GetCubemapFaceMask() const { return m_CubemapFaceMask; }
    void SetCubemapFaceMask(uint32_t mask) { m_CubemapFaceMask = mask; }
    bool IsDoubleBuffered() const { return m_DoubleBuffered; }
    void SetDoubleBuffered(bool doubleBuffered) { m_DoubleBuffered = doubleBuffered; }
    RenderTexture* GetDoubleBufferTexture() const { return m_SecondTexture; }
    // The texture zone draws render into: the twin when double buffered, else the texture.
    RenderTexture* GetUpdateTarget() { return m_DoubleBuffered && m_SecondTexture != nullptr ? m_SecondTexture : this; }

    const CustomRenderTextureZoneData& GetZoneData() const { return m_Zones; }
    const dynamic_array<int32_t>& GetDependencies() const { return m_Dependencies; }
    const dynamic_array<int32_t>& GetDependents() const { return m_Dependents; }

    // One frame's bookkeeping: time, surfaces, zones, the twin, and a changed material's dependencies.
    void Tick(float deltaTime);
    void RebuildZones();
    // Keeps a twin matching the texture while double buffered; drops it otherwise.
    void SyncDoubleBuffer();
    // Takes the material versions and records, both ways, the custom render textures this one reads.
    void RefreshDependencies();

private:
    void CreateDoubleBufferTexture();
    void ReleaseDoubleBufferTexture();
    void AddDependency(Object* texture);
    void DropDependencies();
    void MarkZonesDirty() { m_ZonesDirty = true; }

    PPtr<Material> m_Material;
    int32_t m_ShaderPass = 0;
    uint32_t m_MaterialVersion = 0;
    int32_t m_InitSource = kCRTInitializeFromTextureAndColor;
    PPtr<Material> m_InitMaterial;
    uint32_t m_InitMaterialVersion = 0;
    int32_t m_InitMode = kCRTUpdateOnLoad;
    ColorRGBA m_InitColor = ColorRGBA(1, 1, 1, 1);
    PPtr<Texture> m_InitTexture;
    int32_t m_UpdateMode = kCRTUpdateOnLoad;
    float m_UpdatePeriod = 0.0f;
    float m_AccumulatedTime = 0.0f;
    int32_t m_UpdateZoneSpace = kCRTZoneSpaceNormalized;
    dynamic_array<CustomRenderTextureUpdateZone> m_UpdateZones{kMemTexture};
    bool m_ZonesDirty = true;
    bool m_WrapUpdateZones = false;
    uint32_t m_CubemapFaceMask = 0xFFFFFFFFu;
    bool m_DoubleBuffered = false;
    RenderTexture* m_SecondTexture = nullptr;
    CustomRenderTextureZoneData m_Zones;
    // Sorted instance IDs: what this texture reads, and what reads it.
    dynamic_array<int32_t> m_Dependencies{kMemTexture};
    dynamic_array<int32_t> m_Dependents{kMemTexture};
};
