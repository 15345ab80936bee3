#pragma once

#include "Runtime/Textures/Base/Texture.h"
#include "Runtime/Textures/RenderTexture/RenderTextureDesc.h"

#include <cstdint>

class ShaderPropertySheet;
struct FastPropertyName;

// A texture the device renders into: a description, and the colour, resolved colour and depth surfaces
// made from it on demand. The description is frozen while surfaces exist.
class RenderTexture : public Texture
{
    PLIMO_DECLARE_OBJECT_CLASS(RenderTexture, Texture)
public:
    RenderTexture(MemLabelIdentifier label, ObjectCreationMode mode);
    ~RenderTexture() override;

    static void InitializeClass();
    static void CleanupClass();

    void OnWillDestroy() override;
    void PostLoad(PostLoadMode mode) override;
    int64_t GetMemoryUsage() const override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void ApplySettings() override;
    int32_t GetShadowSamplingMode() const override { return m_Desc.shadowSamplingMode; }
    bool IsDepthRenderTexture() const override;
    bool IsColorMemoryless() const override { return (m_Desc.memorylessMode & kRTMemorylessColor) != 0; }
    int32_t GetDataWidth() const override { return m_Desc.width; }
    int32_t GetDataHeight() const override { return m_Desc.height; }
    int32_t GetSliceCount() const override;
    TextureDimension GetDimension() const override { return static_cast<TextureDimension>(m_Desc.dimension); }
    int32_t GetStereoUsage() const override { return m_Desc.stereoUsage; }
    bool IsNPOTAllowed() const override { return true; }
    bool IsReadable() const override { return false; }
    void UnloadFromDevice(bool) override {}
    void ReloadToDevice() override {}

    // Makes the surfaces; true when they exist afterwards. Failures are logged and leave none.
    bool Create();
    bool IsCreated() const { return m_ColorSurface != nullptr || m_DepthSurface != nullptr; }
    // Creates the texture unless it is created already.
    bool EnsureCreated() { return IsCreated() || Create(); }
    void Release();
    void DestroySurfaces();

    const RenderTextureDesc& GetDesc() const { return m_Desc; }
    void SetRenderTextureDesc(const RenderTextureDesc& desc);
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    void SetColorFormat(int32_t format);
    void SetDepthFormat(int32_t format);
    void SetAntiAliasing(int32_t samples);
    void SetVolumeDepth(int32_t depth);
    void SetDimension(int32_t dimension);
    void SetMipMap(bool mipMap);
    void SetGenerateMips(bool generate);
    void SetSRGBReadWrite(bool sRGB);
    void SetShadowSamplingMode(int32_t mode);
    // Only the pool sets the do-not-create flag on a texture it hands out again.
    void SetCreatedFromPoolFlag(bool set);

    RenderSurfaceBase* GetColorSurface() const { return m_ColorSurface; }
    RenderSurfaceBase* GetResolvedColorSurface() const { return m_ResolvedColorSurface; }
    RenderSurfaceBase* GetDepthSurface() const { return m_DepthSurface; }
    TextureID GetSecondaryTextureID() const { return m_SecondaryTexID; }
    bool IsDepthSampled() const { return m_DepthSampled; }
    uint64_t GetSurfaceMemorySize() const { return m_MemorySize; }

    // Binds a texture (null: the back buffer) as the single colour target with its depth.
    static bool SetActive(RenderTexture* texture, int mipLevel, int face, int slice, uint32_t flags);
    static bool SetActiveMRT(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                             RenderTexture* const* textures, int mipLevel, int face, int slice, uint32_t flags);
    static RenderTexture* GetActive(int index = 0);
    static RenderTexture* FindBySurface(const RenderSurfaceBase* surface);
    // Null discards the back buffer's contents.
    static void DiscardContents(RenderTexture* texture, bool color, bool depth);
    void DiscardContents(bool color, bool depth);
    // Resolves the multisampled colour into the resolved surface, when there is one.
    void ResolveIfNeeded();
    void ResolveAntiAliasedSurface(RenderTexture* destination);
    // Copies a rectangle of the current target into the texture, clipped to it.
    void GrabPixels(int x, int y, int width, int height);
    void ClampRect(int& x, int& y, int& width, int& height) const;
    static void ReleaseAll();
    static bool NeedsVerticalFlip();
    void SetTexelSizeFlip(bool flip);
    void BindAsTextureProperty(const FastPropertyName& name, ShaderPropertySheet& sheet) const;

private:
    bool ValidateAndCreate();
    void UpdateTexelSizeAndMipCount(bool mipMapped);
    bool RefuseWhenCreated(const char* message);
    void LinkIntoList();
    void UnlinkFromList();

    RenderTextureDesc m_Desc;
    TextureID m_SecondaryTexID = 0;
    RenderSurfaceBase* m_ColorSurface = nullptr;
    RenderSurfaceBase* m_ResolvedColorSurface = nullptr;
    RenderSurfaceBase* m_DepthSurface = nullptr;
    uint64_t m_MemorySize = 0;
    // The list of every render texture, linked at post-load.
    RenderTexture* m_ListPrev = nullptr;
    RenderTexture* m_ListNext = nullptr;
    bool m_Linked = false;
    // The temporary pool's record of this texture while the pool holds it.
    friend class TemporaryRenderTexturePool;
    void* m_PoolEntry = nullptr;
    bool m_DepthSampled = false;
    bool m_ExtraColorOption = false;
};

// Bytes of one sample of a render texture's surfaces, as counted into the device's total.
uint64_t EstimateRenderTextureMemory(int width, int height, int volumeDepth, int colorFormat, int depthFormat,
                                     int dimension, bool mipMapped);

// The render texture's view of the cameras above it; start-up fills it. Null entries read as no
// current camera.
struct RenderTextureCameraHooks
{
    // The current camera's rounded pixel size; false without one.
    bool (*getCurrentCameraPixelSize)(int* width, int* height) = nullptr;
    // The current camera's pixel rectangle while it renders; false otherwise.
    bool (*getRenderingCameraPixelRect)(RectInt* rect) = nullptr;
    // Cameras stop targeting the texture.
    void (*releaseCameraTargetTexture)(RenderTexture* texture) = nullptr;
    // Cameras stop drawing into the texture's surfaces, which are about to go.
    void (*releaseCameraTargetSurfaces)(RenderTexture* texture) = nullptr;
    // The screen's size, for the back buffer's viewport; without it the back buffer's size.
    void (*getScreenSize)(int* width, int* height) = nullptr;
};
void SetRenderTextureCameraHooks(const RenderTextureCameraHooks& hooks);
// The screen's size as the hooks give it, else the back buffer's; 0 x 0 without a device.
void GetScreenSizeForTargets(int* width, int* height);
const RenderTextureCameraHooks& GetRenderTextureCameraHooks();
