#pragma once

#include "Runtime/Core/Callbacks/CallbackList.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"
#include "Runtime/Textures/Base/GLTextureSettings.h"
#include "Runtime/Textures/Upload/AsyncUploadRequest.h"
#include "Runtime/Transfer/Transfer/StreamingInfo.h"

#include <cstdint>

// The abstract base of every texture: sampler settings and their application on the device, the device
// texture handle, texel size, mip count and the streamed-data description.
class Texture : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(Texture, NamedObject)
public:
    Texture(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Texture() override;

    static void InitializeClass();
    static void CleanupClass();

    // Subclasses release their own device data first, then call this.
    void OnWillDestroy() override;
    void CheckConsistency() override;
    void ResetDefaults() override;
    void SetName(const char* name) override;
    bool IsSharedResource() const override { return true; }

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    virtual void ApplySettings();
    virtual TextureID GetUnscaledTextureID() const { return m_TexID; }
    virtual int32_t GetGPUWidth() const { return GetDataWidth(); }
    virtual int32_t GetGPUHeight() const { return GetDataHeight(); }
    virtual void GetTexelSize(float* x, float* y) const
    {
        *x = m_TexelSizeX;
        *y = m_TexelSizeY;
    }
    virtual bool HasMipMap() const { return m_MipCount > 1; }
    virtual int32_t GetMipCount() const { return m_MipCount; }
    virtual int32_t GetShadowSamplingMode() const { return 2; }
    virtual bool IsDepthRenderTexture() const { return false; }
    virtual bool IsNPOTAllowed() const { return false; }
    virtual bool IsReloadable() const { return true; }
    virtual bool IsColorMemoryless() const { return false; }
    virtual int32_t GetDataWidth() const = 0;
    virtual int32_t GetDataHeight() const = 0;
    virtual int32_t GetSliceCount() const { return 1; }
    virtual TextureDimension GetDimension() const = 0;
    virtual int32_t GetStereoUsage() const { return 0; }
    // The post-load upload of a streamed texture: false when it is not streamed (the class uploads its CPU
    // data then), else true once the streamed upload is done or cannot be.
    virtual bool UploadStreamedData();
    virtual bool IsReadable() const { return true; }
    // What a property sheet binds; render textures answer values of their own.
    virtual int32_t GetAuxiliaryValue() const { return 0; }
    virtual bool IsExcludedFromBinding() const { return false; }
    virtual int32_t GetStoredWidth() const { return GetDataWidth(); }
    virtual int32_t GetStoredHeight() const { return GetDataHeight(); }
    virtual void UnloadFromDevice(bool force) = 0;
    virtual void ReloadToDevice() = 0;

    TextureID GetTextureID() const { return m_TexID; }
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettings() { return m_TextureSettings; }

    // Each stores the value and re-applies the settings, only when it changes.
    void SetFilterMode(int32_t mode);
    void SetAnisoLevel(int32_t level);
    void SetMipMapBias(float bias);
    void SetUsageMode(int32_t mode);
    void SetWrapMode(int32_t mode);
    int32_t GetUsageMode() const { return m_UsageMode; }
    // The texel size as kept, without the adjustments GetTexelSize makes.
    void GetStoredTexelSize(float* x, float* y) const
    {
        *x = m_TexelSizeX;
        *y = m_TexelSizeY;
    }
    int32_t GetStoredColorSpace() const { return m_ColorSpace; }
    void SetStoredColorSpaceNoApply(int32_t space) { m_ColorSpace = space; }
    const StreamingInfo& GetStreamData() const { return m_StreamData; }
    // Whether a persistent texture can still be found in its serialized file.
    bool IsAvailableOnDisk() const;
    // False when the texture has CPU data or is readable (the caller uploads from memory then); else the
    // object is read again from its file and uploaded, keeping the sampler settings changed at run time.
    bool ReloadFromDisk(const void* cpuData, bool readable);

    // The streamed upload this texture queued last; complete once the queue has finished with it.
    const AsyncUploadHandle& GetUploadHandle() const { return m_UploadHandle; }
    // A request from the upload queue filled with what every texture kind shares (device texture,
    // name, data size, sampler settings, colour space); count is kept for the caller.
    AsyncUploadRequest* CreateUploadRequest(uint32_t count);

protected:
    GLTextureSettings m_TextureSettings;
    TextureID m_TexID = 0;
    int32_t m_UsageMode = 0;
    int32_t m_ColorSpace = 0;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    int32_t m_MipCount = 1;
    // A non-empty path marks a texture whose pixels are streamed from a resource file.
    StreamingInfo m_StreamData;
    AsyncUploadHandle m_UploadHandle;
};

// Mip levels dropped on upload; the quality level sets it. With reload, every reloadable texture is
// unloaded from the device and uploaded again.
void SetMasterTextureLimit(int32_t limit, bool reload);
int32_t GetMasterTextureLimit();
// 0 off, 1 per texture, 2 forced (at least 9); any other value reads as 1. Re-applies every texture.
void SetAnisotropicFilteringMode(int32_t mode, bool force = false);
int32_t GetAnisotropicFilteringMode();
void SetGlobalAnisoLimits(int32_t minimum, int32_t maximum);
// Called on the main thread after a new mip limit or global filtering reached every texture, for what
// keeps state derived from textures above this layer (sprites).
CallbackList<>& GetGlobalTextureSettingsChangedCallbacks();
void ReloadAllTextures(bool unload, bool reload, bool force);
Texture* FindTextureByID(TextureID id);

// With mips the device must support non-power-of-two sizes fully, without them in any way.
bool IsNPOTTextureAllowed(bool hasMipMap);
// How many levels lie between a w1 x h1 and a w2 x h2 level, 0 at least.
int32_t GetMipLevelsToDrop(int32_t w1, int32_t h1, int32_t w2, int32_t h2);
