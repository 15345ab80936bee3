/*
 * Lends render textures by description and takes them back. A request is first resolved to
 * concrete formats and sizes, then served from the free list or with a newly created object. Each
 * texture points back at its entry, which moves between the free and the taken list, so the list,
 * the taken flag and the two counters have to change together. Expire advances the frame count
 * against which returned textures age. StereoRenderTexture borrows one or two textures from the
 * process's pool and returns them as a unit.
 */
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
const int32_t kPoolLinearColorSpace = 1;
const uint32_t kPoolHideFlags = 61;
// The flag bits a pooled texture must share with a request; the others do not change its surfaces.
const uint32_t kMatchedFlags = kRTFlagSRGB | kRTFlagRandomWrite | kRTFlagDepthOption | kRTFlagNoResolve;

TemporaryRenderTexturePool* s_Pool = nullptr;

bool IsPowerOfTwoSide(int32_t value)
{
    // A power of two has a single bit set, so subtracting one shares no bit with it: 256 & 255 is
    // 0, while 384 & 383 leaves 256.
    return value > 0 && (value & (value - 1)) == 0;
}

bool SameSurfaces(const RenderTextureDesc& a, const RenderTextureDesc& b)
{
    // Both sides have to be resolved already: TakeTemporary replaces default formats and
    // camera-relative sizes before it searches, and stores the resolved description in the entry.
    return a.width == b.width && a.height == b.height && a.antiAliasing == b.antiAliasing &&
           a.volumeDepth == b.volumeDepth && a.colorFormat == b.colorFormat && a.depthFormat == b.depthFormat &&
           a.dimension == b.dimension && a.stereoUsage == b.stereoUsage && a.memorylessMode == b.memorylessMode &&
           (a.flags & kMatchedFlags) == (b.flags & kMatchedFlags);
}

} // namespace

TemporaryRenderTexturePool* GetTemporaryRenderTexturePool()
{
    return s_Pool;
}

void ReleaseTemporaryTexture(RenderTexture* texture)
{
    if (texture != nullptr && s_Pool != nullptr)
        s_Pool->ReleaseTempBuffer(texture);
}

void CreateTemporaryRenderTexturePool()
{
    if (s_Pool == nullptr)
        s_Pool = PLIMO_NEW(TemporaryRenderTexturePool, kMemTexture)();
}

void DestroyTemporaryRenderTexturePool()
{
    if (s_Pool == nullptr)
        return;
    // Clear has to run before the delete, because the destructor only detaches the textures and
    // leaves them alive.
    s_Pool->Clear();
    PLIMO_DELETE(s_Pool, kMemTexture);
    s_Pool = nullptr;
}

TemporaryRenderTexturePool::TemporaryRenderTexturePool()
    : m_EntryPool(kMemTexture, false, "TempRenderTextures", static_cast<int>(sizeof(Entry)), 32 * 1024)
{
    // An empty list is a sentinel linked to itself, which spares Link and Unlink any null checks.
    m_Free.prev = m_Free.next = &m_Free;
    m_Taken.prev = m_Taken.next = &m_Taken;
}

TemporaryRenderTexturePool::~TemporaryRenderTexturePool()
{
    // Textures still here outlive the pool without their records.
    while (m_Free.next != &m_Free)
        Drop(m_Free.next);
    while (m_Taken.next != &m_Taken)
        Drop(m_Taken.next);
}

void TemporaryRenderTexturePool::Link(Entry& list, Entry* entry)
{
    // Inserts just before the sentinel, at the tail. Returned entries are added here, so the free
    // list stays in order of return.
    entry->next = &list;
    entry->prev = list.prev;
    list.prev->next = entry;
    list.prev = entry;
}

void TemporaryRenderTexturePool::Unlink(Entry* entry)
{
    // The entry keeps its stale links; callers relink it or free it straight away.
    entry->prev->next = entry->next;
    entry->next->prev = entry->prev;
}

RenderTexture* TemporaryRenderTexturePool::Drop(Entry* entry)
{
    Unlink(entry);
    // The flag chooses the counter, so it must agree with the list the entry was on.
    if (entry->taken)
        --m_TakenCount;
    else
        --m_FreeCount;
    RenderTexture* texture = entry->texture;
    // Cleared before the entry is freed, so the texture never points at released memory.
    texture->m_PoolEntry = nullptr;
    m_EntryPool.Deallocate(entry);
    return texture;
}

void TemporaryRenderTexturePool::Forget(RenderTexture& texture)
{
    // When the pool itself destroys a texture, Drop has already cleared this pointer, so a call
    // during that destruction does nothing.
    if (texture.m_PoolEntry != nullptr)
        Drop(static_cast<Entry*>(texture.m_PoolEntry));
}

TemporaryRenderTexturePool::Entry* TemporaryRenderTexturePool::FindMatch(const RenderTextureDesc& desc)
{
    for (Entry* entry = m_Free.next; entry != &m_Free; entry = entry->next)
        if (SameSurfaces(entry->desc, desc))
            return entry;
    return nullptr;
}

RenderTexture* TemporaryRenderTexturePool::GetTempBuffer(int width, int height, int depthFormat, int colorFormat,
                                                         uint32_t options, int readWrite,
                                                         uint64_t antiAliasingAndMemoryless)
{
    RenderTextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.antiAliasing = static_cast<int32_t>(antiAliasingAndMemoryless & 0xFFFFFFFFu);
    desc.volumeDepth = 1;
    desc.colorFormat = colorFormat;
    desc.depthFormat = depthFormat;
    // Cube wins when both dimension bits are set.
    desc.dimension = (options & 0x1u) != 0 ? kTexDimCUBE : (options & 0x20u) != 0 ? kTexDim2DArray : kTexDim2D;
    desc.shadowSamplingMode = 2;
    desc.stereoUsage = 0;
    // Random write has the same bit in both encodings. Bits 1 and 2 move up by four to become bits
    // 5 and 6, so options 0x12 give 0x10 | 0x20: random write and the pool flag.
    desc.flags = (options & kRTFlagRandomWrite) | kRTFlagGenerateMips | (readWrite != 1 ? kRTFlagSRGB : 0u) |
                 ((options & 0x6u) << 4) | kRTFlagAllowVerticalFlip;
    // As an example, 0x200000004 asks for 4 samples and mode 2, a memoryless depth surface.
    desc.memorylessMode = static_cast<int32_t>(antiAliasingAndMemoryless >> 32);
    return TakeTemporary(desc);
}

RenderTexture* TemporaryRenderTexturePool::GetTemporary(const RenderTextureDesc& request)
{
    // TakeTemporary rewrites its argument, so the caller's description is copied first.
    RenderTextureDesc desc = request;
    return TakeTemporary(desc);
}

RenderTexture* TemporaryRenderTexturePool::TakeTemporary(RenderTextureDesc& desc)
{
    GfxDevice& device = CurrentGfxDevice();
    const RenderTextureFormat hdrFormat = device.GetDefaultHDRRenderTextureFormat();
    // Resolved before the search, so a request for a default format can share textures with one
    // that names the same format outright.
    if (desc.colorFormat == kRTFormatDefaultHDR)
        desc.colorFormat = hdrFormat;
    else if (desc.colorFormat == kRTFormatDefault)
        desc.colorFormat = device.GetDefaultRenderTextureFormat();
    // The sRGB bit is part of the match. Dropping it here, for the HDR format or outside linear
    // colour space, keeps equivalent requests equal.
    if ((desc.flags & kRTFlagSRGB) != 0 &&
        (desc.colorFormat == hdrFormat || GetActiveColorSpace() != kPoolLinearColorSpace))
        desc.flags &= ~kRTFlagSRGB;

    if (desc.width < 1 || desc.height < 1)
    {
        if (desc.dimension == kTexDimCUBE)
            return nullptr;
        const RenderTextureCameraHooks& hooks = GetRenderTextureCameraHooks();
        int cameraWidth = 0;
        int cameraHeight = 0;
        if (hooks.getCurrentCameraPixelSize == nullptr ||
            !hooks.getCurrentCameraPixelSize(&cameraWidth, &cameraHeight))
            return nullptr;
        // Zero takes the camera's side and -n divides it by n: a width of -2 under a camera 1920
        // pixels wide gives 960. Each side is resolved by itself, so one may be fixed and the
        // other relative.
        if (desc.width < 1)
            desc.width = desc.width == 0 ? cameraWidth : cameraWidth / -desc.width;
        if (desc.height < 1)
            desc.height = desc.height == 0 ? cameraHeight : cameraHeight / -desc.height;
    }
    // Cube faces must be square with a power-of-two side: 256 x 256 passes, 384 x 384 is refused.
    if (desc.dimension == kTexDimCUBE && (desc.width != desc.height || !IsPowerOfTwoSide(desc.width)))
        return nullptr;
    if (desc.antiAliasing < 1)
        return nullptr;

    RenderTexture* texture = nullptr;
    if (Entry* entry = FindMatch(desc))
    {
        texture = entry->texture;
        Unlink(entry);
        --m_FreeCount;
        entry->taken = true;
        Link(m_Taken, entry);
        ++m_TakenCount;
        // Bilinear, clamped, no anisotropy or bias, whatever the last user set; the device hears of it
        // only when something changed.
        GLTextureSettings& settings = texture->GetSettings();
        // Starting from the current settings makes the fields that are not reset compare equal
        // below.
        GLTextureSettings reset = settings;
        reset.m_FilterMode = kTexFilterBilinear;
        reset.m_Aniso = 0;
        reset.m_MipBias = 0.0f;
        reset.m_WrapU = reset.m_WrapV = reset.m_WrapW = kTexWrapClamp;
        if (std::memcmp(&reset, &settings, sizeof(reset)) != 0)
        {
            settings = reset;
            texture->ApplySettings();
        }
        // The pool flag is not part of the match, so the last borrower's value is replaced with
        // this one's. Surfaces that already exist are kept, but their contents are discarded.
        const bool dontCreate = (desc.flags & kRTFlagCreatedFromPool) != 0;
        texture->SetCreatedFromPoolFlag(dontCreate);
        if (dontCreate && texture->IsCreated())
            texture->DiscardContents(true, true);
        // SetTexelSizeFlip leaves the sign alone where coordinates start at the top.
        texture->SetTexelSizeFlip(false);
        return texture;
    }

    // Raised before creation can fail, so it counts attempts; it also numbers the texture's name.
    ++m_CreatedCount;
    texture = static_cast<RenderTexture*>(
        Object::CreateObjectOfType(RenderTexture::GetClassTypeRecord(), 0, kMemTexture));
    if (texture == nullptr)
        return nullptr;
    texture->ResetDefaults();
    texture->SetHideFlags(kPoolHideFlags);
    char name[64];
    std::snprintf(name, sizeof(name), "TempBuffer %d %ix%i", m_CreatedCount, desc.width, desc.height);
    texture->SetName(name);
    // The description has to be set before Create, since it is frozen once surfaces exist.
    texture->SetRenderTextureDesc(desc);
    texture->PostLoad(kPostLoadCloned);
    if ((desc.flags & kRTFlagCreatedFromPool) == 0)
        texture->Create();
    Entry* entry = static_cast<Entry*>(m_EntryPool.Allocate());
    entry->texture = texture;
    entry->frame = m_Frame;
    entry->taken = true;
    entry->desc = desc;
    Link(m_Taken, entry);
    ++m_TakenCount;
    texture->m_PoolEntry = entry;
    return texture;
}

void TemporaryRenderTexturePool::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    Entry* entry = static_cast<Entry*>(texture->m_PoolEntry);
    // The taken flag also catches a second release of the same texture, whose entry is by then on
    // the free list.
    if (entry == nullptr || !entry->taken)
    {
        LogReport(kLogModeError, texture->GetInstanceID(),
                  "Attempting to release RenderTexture that were not gotten as a temp buffer");
        return;
    }
    Unlink(entry);
    --m_TakenCount;
    entry->taken = false;
    // Age counts from the return, not from the creation.
    entry->frame = m_Frame;
    Link(m_Free, entry);
    ++m_FreeCount;
}

void TemporaryRenderTexturePool::Expire(int frames)
{
    ++m_Frame;
    for (Entry* entry = m_Free.next; entry != &m_Free;)
    {
        // Read first, because Drop frees the entry.
        Entry* next = entry->next;
        const int32_t age = m_Frame - entry->frame;
        // With frames = 2, a texture returned at frame 10 survives frames 11 and 12 and goes at
        // 13. An entry stamped ahead of the counter goes at once.
        if (age > frames || age < 0)
            Object::DestroyAndFree(Drop(entry));
        entry = next;
    }
}

void TemporaryRenderTexturePool::Clear()
{
    // Borrowed textures are destroyed too, so borrowers must not use their pointers afterwards.
    // Drop shortens the list on each pass, which ends the loop.
    while (m_Taken.next != &m_Taken)
        Object::DestroyAndFree(Drop(m_Taken.next));
    while (m_Free.next != &m_Free)
        Object::DestroyAndFree(Drop(m_Free.next));
}

StereoRenderTexture::~StereoRenderTexture()
{
    // Release logs an error when nothing is allocated, hence the test.
    if (m_Allocated)
        Release();
}

void StereoRenderTexture::Allocate(const RenderTextureDesc& desc)
{
    if (m_Allocated)
    {
        LogReport(kLogModeError, 0, "StereoRenderTexture already allocated.");
        return;
    }
    // Set before the pool is asked: without a pool, or after a refused request, the object still
    // counts as allocated and needs Release or Reset before the next Allocate. IsEmpty tells
    // whether a texture came.
    m_Allocated = true;
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (pool == nullptr)
        return;
    m_First = pool->GetTemporary(desc);
    // Only usage 1 takes a second texture; otherwise GetEye answers with the first for both eyes.
    if (desc.stereoUsage == 1)
        m_Second = pool->GetTemporary(desc);
}

void StereoRenderTexture::Release()
{
    if (!m_Allocated)
    {
        LogReport(kLogModeError, 0, "Can't release a temp StereoRenderTexture that is not allocated.");
        return;
    }
    if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
    {
        // The first texture is null after a refused request, which ReleaseTempBuffer ignores.
        pool->ReleaseTempBuffer(m_First);
        if (m_Second != nullptr)
            pool->ReleaseTempBuffer(m_Second);
    }
    Reset();
}

void StereoRenderTexture::Reset()
{
    m_First = nullptr;
    m_Second = nullptr;
    m_Allocated = false;
}
