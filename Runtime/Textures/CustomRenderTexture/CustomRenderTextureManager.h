#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

class CustomRenderTexture;
class Material;
struct DeviceDepthState;

// Schedules the custom render textures once per frame: initialisations, then updates ordered so that a
// texture is drawn after the textures it reads. Main thread only; made with the graphics and run from the
// frame while rendering.
class CustomRenderTextureManager
{
public:
    CustomRenderTextureManager();
    ~CustomRenderTextureManager();
    CustomRenderTextureManager(const CustomRenderTextureManager&) = delete;
    CustomRenderTextureManager& operator=(const CustomRenderTextureManager&) = delete;

    // Once per frame number unless forced.
    void Update(bool force, int32_t frame, float deltaTime);
    // After the device's resources were made again: everything is initialised and updated anew.
    void RefreshAll();
    void InitializeResources();

    // Adds a texture to the manager: initialised and updated once, or every frame in realtime mode.
    void Register(CustomRenderTexture& texture);
    void Unregister(CustomRenderTexture& texture);
    void QueueInitialize(CustomRenderTexture& texture);
    void QueueUpdate(CustomRenderTexture& texture);
    // Its dependencies are looked at again before the next update.
    void MarkDependenciesDirty(CustomRenderTexture& texture);
    void MarkUpdateOrderDirty() { m_UpdateOrderDirty = true; }

    const dynamic_array<CustomRenderTexture*>& GetTextures() const { return m_All; }
    // The order the every-frame list runs in after the last sort.
    const dynamic_array<CustomRenderTexture*>& GetRealtimeUpdateList() const { return m_UpdateEveryFrame; }
    Material* GetBlitCopyMaterial() const { return m_BlitCopy; }

    static void SortByDependencies(dynamic_array<CustomRenderTexture*>& textures);

private:
    void InitializeTextures(const dynamic_array<CustomRenderTexture*>& textures);
    void InitializeSlice(CustomRenderTexture& texture, int slice);
    void UpdateTextures(dynamic_array<CustomRenderTexture*>& textures, bool sort);
    void UpdateSlice(CustomRenderTexture& texture, int slice);
    void SetSliceProperties(Material& material, CustomRenderTexture& texture, int slice);
    void ClearMaterialZoneArrays(Material& material);

    dynamic_array<CustomRenderTexture*> m_All{kMemDynamicArray};
    dynamic_array<CustomRenderTexture*> m_InitializeOnce{kMemDynamicArray};
    dynamic_array<CustomRenderTexture*> m_InitializeEveryFrame{kMemDynamicArray};
    dynamic_array<CustomRenderTexture*> m_UpdateEveryFrame{kMemDynamicArray};
    dynamic_array<CustomRenderTexture*> m_UpdateOnce{kMemDynamicArray};
    dynamic_array<CustomRenderTexture*> m_Dirty{kMemDynamicArray};
    Material* m_BlitCopy = nullptr;
    const DeviceDepthState* m_DepthState = nullptr;
    bool m_ResourcesInitialized = false;
    bool m_UpdateOrderDirty = false;
    int32_t m_LastFrame = -1;
    int32_t m_CentersName, m_SizesAndRotationsName, m_PrimitiveIDsName, m_ParametersName, m_InfoName;
    int32_t m_SelfTexture2DName, m_SelfTexture3DName, m_SelfTextureCubeName;
    int32_t m_ColorName, m_MainTexName;
};

void CreateCustomRenderTextureManager();
void DestroyCustomRenderTextureManager();
// Null outside the engine's graphics life.
CustomRenderTextureManager* GetCustomRenderTextureManager();
