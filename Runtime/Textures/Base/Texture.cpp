/*
 * Implements what the texture classes share: a device ID, sampler settings, upload requests and
 * the process-wide quality settings. A texture takes its ID at construction, if there is a device,
 * and gives it back in OnWillDestroy. In between, setters store a value and send the whole sampler
 * state through ApplySettings. Global settings are stored before they are carried to the live
 * textures, and the change callbacks run last.
 */
#include "Runtime/Textures/Base/Texture.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Textures/Base/TextureIDRegistry.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Base/TextureTransfer.h"
#include "Runtime/Textures/Upload/TextureUploadQueue.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <algorithm>
#include <cstring>

// The two hooks create and destroy the registry that maps IDs to textures.
PLIMO_REGISTER_CLASS(Texture, 27, .isAbstract = true, .initializer = &Texture::InitializeClass,
                     .cleanup = &Texture::CleanupClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Texture)

namespace
{
int32_t s_MasterTextureLimit = 0;
int32_t s_AnisoMode = 1;
const int32_t kForcedMinimumAniso = 9;
const int32_t kMaximumAniso = 16;
const int32_t kColorSpaceLinear = 1;

// The bit test alone would accept 0, hence the first condition. 64 passes; 96 does not, as 96 & 95
// = 64.
bool IsPowerOfTwo(int32_t value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Every live texture, for the process-wide settings that reach them all.
template <typename Function>
void ForEachTexture(Function function)
{
    // The list is gathered before the first call and holds plain pointers, so the function must
    // not destroy other textures.
    dynamic_array<Object*> textures(kMemTempAlloc);
    Object::FindObjectsOfType(Texture::GetClassTypeRecord(), textures);
    for (Object* object : textures)
        function(*static_cast<Texture*>(object));
}

void ApplySettingsOfAllTextures()
{
    ForEachTexture([](Texture& texture) { texture.ApplySettings(); });
}

CallbackList<> s_GlobalTextureSettingsChanged;
} // namespace

CallbackList<>& GetGlobalTextureSettingsChangedCallbacks()
{
    return s_GlobalTextureSettingsChanged;
}

Texture::Texture(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode), m_StreamData()
{
    // Handles come from the real device's counter, before any device texture exists.
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        m_TexID = device->AllocateTextureID();
}

Texture::~Texture() = default;

void Texture::InitializeClass()
{
    TextureIDRegistry::Create();
}

void Texture::CleanupClass()
{
    TextureIDRegistry::Destroy();
}

void Texture::OnWillDestroy()
{
    if (m_TexID == 0)
        return;
    // Unregistered before the ID is freed, so that a lookup cannot return this texture for an ID
    // already given back.
    TextureIDRegistry::Remove(m_TexID);
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->FreeTextureID(m_TexID);
    // Makes a second call return at the top.
    m_TexID = 0;
}

void Texture::CheckConsistency()
{
    Super::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

void Texture::ResetDefaults()
{
    Super::ResetDefaults();
    m_UsageMode = 0;
    m_ColorSpace = 0;
}

void Texture::SetName(const char* name)
{
    // Loading threads name the objects they read, and only the main thread may speak to the device: a
    // name read there reaches the device when the texture is uploaded.
    if (m_TexID != 0 && Thread::CurrentThreadIsMainThread() && std::strcmp(name, GetName()) != 0)
    {
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->SetTextureName(m_TexID, name);
    }
    // Must follow the comparison above, which needs the old name.
    Super::SetName(name);
}

void Texture::ApplySettings()
{
    // Without a device the new values simply stay in the members until settings are applied again.
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    // Judged by the size on the GPU, which is the one the sampler deals with.
    const bool npot = !IsPowerOfTwo(GetGPUWidth()) || !IsPowerOfTwo(GetGPUHeight());
    // Unless the active color space is linear, the texture's own setting is held back and 0 is
    // sent.
    const int32_t colorSpace = GetActiveColorSpace() == kColorSpaceLinear ? m_ColorSpace : 0;
    m_TextureSettings.Apply(*device, m_TexID, GetDimension(), HasMipMap(), colorSpace,
                            GetShadowSamplingMode(), npot);
}

void Texture::SetFilterMode(int32_t mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int32_t level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetMipMapBias(float bias)
{
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
}

void Texture::SetUsageMode(int32_t mode)
{
    if (m_UsageMode == mode)
        return;
    m_UsageMode = mode;
    ApplySettings();
}

void Texture::SetWrapMode(int32_t mode)
{
    GLTextureSettings& s = m_TextureSettings;
    // The call is skipped only if all three axes already match; a texture with just U set to this
    // mode still needs it.
    if (s.m_WrapU == mode && s.m_WrapV == mode && s.m_WrapW == mode)
        return;
    s.m_WrapU = s.m_WrapV = s.m_WrapW = mode;
    ApplySettings();
}

// Takes a request from the upload queue and fills it with the texture's current state. Nothing
// here submits it, and the result is null when there is no queue, so callers must check.
AsyncUploadRequest* Texture::CreateUploadRequest(uint32_t count)
{
    TextureUploadQueue* queue = GetAsyncUploadManager();
    if (queue == nullptr)
        return nullptr;
    AsyncUploadRequest* request = queue->AcquireRequest();
    request->textureID = m_TexID;
    request->textureName = GetName();
    request->imageCount = 1;
    request->dataWidth = GetDataWidth();
    request->dataHeight = GetDataHeight();
    request->uploadFlags = 0;
    request->mipBias = m_TextureSettings.m_MipBias;
    // Clamps and masks keep each value within its bit field, so that none spills into its
    // neighbour. A mip count of 300 is stored as 255, the most that 8 bits hold, and anisotropy
    // stops at 63 for 6 bits.
    request->packedSettings =
        (static_cast<uint32_t>(std::clamp(m_MipCount, 0, 255)) << kUploadPackedMipCountShift) |
        (static_cast<uint32_t>(std::clamp(m_TextureSettings.m_Aniso, 0, 63)) << kUploadPackedAnisoShift) |
        ((static_cast<uint32_t>(GetDimension()) & 0xf) << kUploadPackedDimensionShift) |
        ((static_cast<uint32_t>(m_UsageMode) & 0xf) << kUploadPackedUsageShift) |
        ((static_cast<uint32_t>(m_TextureSettings.m_FilterMode) & 0x7) << kUploadPackedFilterShift) |
        ((static_cast<uint32_t>(m_TextureSettings.m_WrapU) & 0x3) << kUploadPackedWrapUShift) |
        ((static_cast<uint32_t>(m_TextureSettings.m_WrapV) & 0x3) << kUploadPackedWrapVShift) |
        ((static_cast<uint32_t>(m_TextureSettings.m_WrapW) & 0x3) << kUploadPackedWrapWShift);
    // Follows the rule of ApplySettings: the color space is passed on only when the active one is
    // linear.
    request->flags =
        GetActiveColorSpace() == 1 ? static_cast<uint8_t>(m_ColorSpace & kUploadFlagColorSpaceMask) : 0;
    request->texture = this;
    request->count = count;
    return request;
}

bool Texture::IsAvailableOnDisk() const
{
    if (!IsPersistent())
        return false;
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr && manager->IsObjectAvailable(GetInstanceID());
}

// Declines when the caller has CPU data or the texture is readable. Otherwise it returns true,
// even for a texture that is not persistent, which only gets its settings applied again.
bool Texture::ReloadFromDisk(const void* cpuData, bool readable)
{
    if (cpuData != nullptr || readable)
        return false;
    // Rereading overwrites the sampler settings with the stored ones. Putting the copy back
    // preserves changes made at run time, such as a wrap mode set to clamp.
    const GLTextureSettings kept = m_TextureSettings;
    if (PersistentManager* manager = GetPersistentManagerPtr(); manager != nullptr && IsPersistent())
        manager->RereadObject(*this);
    m_TextureSettings = kept;
    ApplySettings();
    return true;
}

// False means only that there is no stream path. True means the texture is streamed, including the
// case where no request exists and an error is logged.
bool Texture::UploadStreamedData()
{
    if (m_StreamData.path.empty())
        return false;
    TextureIDRegistry::Add(m_TexID, this);
    if (m_UploadHandle.request == nullptr)
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "No texture data available. Please mark the texture readable or don't instantiate it.");
        return true;
    }
    // The generation is checked along with the request, so the answer concerns this particular
    // upload.
    if (TextureUploadQueue::IsUploadComplete(m_UploadHandle.request, m_UploadHandle.generation))
        return true;
    // The default quality level's staging budget: quality settings live above the textures.
    const int kUploadBufferSizeMB = 4;
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->SyncAsyncResourceUpload(m_TexID, m_UploadHandle.request,
                                        static_cast<int>(m_UploadHandle.generation), kUploadBufferSizeMB);
    return true;
}

void SetMasterTextureLimit(int32_t limit, bool reload)
{
    if (limit == s_MasterTextureLimit)
        return;
    // Stored before the reload, so that code asking for the limit while textures reload gets the
    // new value.
    s_MasterTextureLimit = limit;
    if (reload)
    {
        ForEachTexture(
            [](Texture& texture)
            {
                // Procedural textures are left to ReloadAllProceduralMaterials below.
                if (!texture.IsReloadable() || texture.Is<ProceduralTexture>())
                    return;
                texture.UnloadFromDevice(false);
                texture.ReloadToDevice();
            });
        ReloadAllProceduralMaterials(true, true);
    }
    // Runs even without a reload, as the limit has changed either way.
    s_GlobalTextureSettingsChanged.Invoke();
}

int32_t GetMasterTextureLimit()
{
    return s_MasterTextureLimit;
}

// Mode 0 pins anisotropy to 1, mode 2 raises textures to at least 9, and other values allow 1 to
// 16. With force, the current mode is applied again, which restores limits changed directly
// through SetGlobalAnisoLimits.
void SetAnisotropicFilteringMode(int32_t mode, bool force)
{
    if (mode == s_AnisoMode && !force)
        return;
    s_AnisoMode = mode;
    if (mode == 0)
        SetGlobalAnisoLimits(1, 1);
    else if (mode == 2)
        SetGlobalAnisoLimits(kForcedMinimumAniso, kMaximumAniso);
    else
        SetGlobalAnisoLimits(1, kMaximumAniso);
}

int32_t GetAnisotropicFilteringMode()
{
    return s_AnisoMode;
}

void SetGlobalAnisoLimits(int32_t minimum, int32_t maximum)
{
    StoreGlobalAnisoLimits(minimum, maximum);
    // Comes after the store, since each texture reads the limits while building its sampler state.
    ApplySettingsOfAllTextures();
    s_GlobalTextureSettingsChanged.Invoke();
}

// Unloading precedes reloading for each texture, and either step can be left out: with unload
// alone the textures stay off the device. Unlike SetMasterTextureLimit, this does not ask
// IsReloadable.
void ReloadAllTextures(bool unload, bool reload, bool force)
{
    ForEachTexture(
        [&](Texture& texture)
        {
            if (texture.Is<ProceduralTexture>())
                return;
            if (unload)
                texture.UnloadFromDevice(force);
            if (reload)
                texture.ReloadToDevice();
        });
    ReloadAllProceduralMaterials(unload, reload);
}

Texture* FindTextureByID(TextureID id)
{
    return TextureIDRegistry::Find(id);
}

// Mips need full support, level 2, while a texture without them needs only a nonzero level.
bool IsNPOTTextureAllowed(bool hasMipMap)
{
    const int32_t support = GetGraphicsCaps().npotSupport;
    return hasMipMap ? support == 2 : support > 0;
}

// Counts the halvings from the first size to the second by comparing highest bits, and takes the
// larger axis. From 1024x512 to 256x256 the width gives 10 - 8 = 2 and the height 9 - 8 = 1, so 2
// levels go. A larger target gives 0 rather than a negative count.
int32_t GetMipLevelsToDrop(int32_t w1, int32_t h1, int32_t w2, int32_t h2)
{
    const int32_t byWidth = HighestBit(static_cast<uint32_t>(w1)) - HighestBit(static_cast<uint32_t>(w2));
    const int32_t byHeight = HighestBit(static_cast<uint32_t>(h1)) - HighestBit(static_cast<uint32_t>(h2));
    return std::max({byWidth, byHeight, 0});
}
