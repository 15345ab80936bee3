/*
 * Keeps the per-frame state of a render texture drawn by materials: its zones, its twin and the
 * links to other custom render textures. Most setters only store a value or mark the zones dirty,
 * and Tick acts on it later. Links are sorted lists of instance IDs kept on both textures, so
 * adding or removing one edits both ends. When a material changes, Tick renews the links before it
 * queues an update, and the manager is told that its order is stale.
 */
#include "Runtime/Textures/CustomRenderTexture/CustomRenderTexture.h"

#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/CustomRenderTexture/CustomRenderTextureManager.h"

#include <algorithm>
#include <cstdio>

PLIMO_REGISTER_CLASS(CustomRenderTexture, 86);

namespace
{
const uint32_t kDoubleBufferHideFlags = 61;
// Of all the flags, only these are copied to the twin and compared with it; a difference in
// another flag does not rebuild it.
const uint32_t kComparedFlags = kRTFlagMipMap | kRTFlagGenerateMips | kRTFlagSRGB;

// A checksum serves as the version, so an edit shows up without any notice from the material. No
// material counts as 0, which is also the value a new texture starts with.
uint32_t MaterialVersion(Material* material)
{
    return material != nullptr ? material->ComputeCRC() : 0;
}

// Keeps the list sorted and free of duplicates: adding 5 to {3, 8} gives {3, 5, 8}, and adding 8
// again changes nothing. A texture read through two properties is thus linked once, and one erase
// removes it.
void InsertSorted(dynamic_array<int32_t>& ids, int32_t id)
{
    auto at = std::lower_bound(ids.begin(), ids.end(), id);
    if (at == ids.end() || *at != id)
        ids.insert(at, id);
}

void EraseSorted(dynamic_array<int32_t>& ids, int32_t id)
{
    auto at = std::lower_bound(ids.begin(), ids.end(), id);
    if (at != ids.end() && *at == id)
        ids.erase(at);
}

// The type is checked before the cast, as an ID may lead to nothing or to an ordinary texture;
// both give null.
CustomRenderTexture* AsCustomRenderTexture(Object* object)
{
    return object != nullptr && object->Is<CustomRenderTexture>() ? static_cast<CustomRenderTexture*>(object)
                                                                    : nullptr;
}
} // namespace

CustomRenderTexture::CustomRenderTexture(MemLabelIdentifier label, ObjectCreationMode mode)
    : RenderTexture(label, mode)
{
}

CustomRenderTexture::~CustomRenderTexture() = default;

void CustomRenderTexture::OnWillDestroy()
{
    if (CustomRenderTextureManager* manager = GetCustomRenderTextureManager())
        manager->Unregister(*this);
    // Removes this texture from the lists of those it reads; the loop below handles the opposite
    // direction. Both need the instance ID, so they run before the base class tears the object
    // down.
    DropDependencies();
    // Whatever read this texture reads it no longer.
    for (int32_t id : m_Dependents)
        if (CustomRenderTexture* dependent = AsCustomRenderTexture(Object::IDToPointer(id)))
            EraseSorted(dependent->m_Dependencies, GetInstanceID());
    m_Dependents.clear();
    ReleaseDoubleBufferTexture();
    Super::OnWillDestroy();
}

Material* CustomRenderTexture::GetMaterial() const
{
    return m_Material;
}

void CustomRenderTexture::SetMaterial(Material* material)
{
    // Nothing is refreshed here: the next Tick finds a different version and renews the links.
    m_Material = material;
}

Material* CustomRenderTexture::GetInitializationMaterial() const
{
    return m_InitMaterial;
}

void CustomRenderTexture::SetInitializationMaterial(Material* material)
{
    m_InitMaterial = material;
}

Texture* CustomRenderTexture::GetInitializationTexture() const
{
    return m_InitTexture;
}

void CustomRenderTexture::SetInitializationTexture(Texture* texture)
{
    m_InitTexture = texture;
}

void CustomRenderTexture::SetShaderPass(int32_t pass)
{
    // The pass is an input of the zone build, so the built zones are stale once it changes.
    m_ShaderPass = pass;
    MarkZonesDirty();
}

void CustomRenderTexture::SetUpdateZoneSpace(int32_t space)
{
    m_UpdateZoneSpace = space;
    MarkZonesDirty();
}

void CustomRenderTexture::SetUpdateZones(const CustomRenderTextureUpdateZone* zones, size_t count)
{
    // Replaces the whole list; a count of 0 leaves it empty.
    m_UpdateZones.assign(zones, zones + count);
    MarkZonesDirty();
}

void CustomRenderTexture::SetWrapUpdateZones(bool wrap)
{
    m_WrapUpdateZones = wrap;
    MarkZonesDirty();
}

bool CustomRenderTexture::TakeUpdateIfDue()
{
    // A true answer restarts the accumulated time, so a second call in the same frame may answer
    // differently.
    return TickCustomRenderTexturePeriod(m_UpdateMode == kCRTUpdateRealtime, m_UpdatePeriod, m_AccumulatedTime);
}

void CustomRenderTexture::Tick(float deltaTime)
{
    m_AccumulatedTime += deltaTime;
    EnsureCreated();
    if (m_ZonesDirty)
        RebuildZones();
    SyncDoubleBuffer();
    const bool materialChanged = MaterialVersion(m_Material) != m_MaterialVersion;
    // Edits to the initialisation material matter only while it is the chosen source.
    const bool initMaterialChanged =
        m_InitSource == kCRTInitializeFromMaterial && MaterialVersion(m_InitMaterial) != m_InitMaterialVersion;
    if (!materialChanged && !initMaterialChanged)
        return;
    RefreshDependencies();
    // Realtime textures are updated by their period anyway. The other modes would keep showing the
    // old material, so one update is queued for them.
    if (m_UpdateMode != kCRTUpdateRealtime)
        if (CustomRenderTextureManager* manager = GetCustomRenderTextureManager())
            manager->QueueUpdate(*this);
}

void CustomRenderTexture::RebuildZones()
{
    const RenderTextureDesc& desc = GetDesc();
    CustomRenderTextureZoneSpace space;
    space.pixels = m_UpdateZoneSpace == kCRTZoneSpacePixel;
    space.wrap = m_WrapUpdateZones;
    space.width = desc.width;
    space.height = desc.height;
    space.depth = desc.volumeDepth;
    space.shaderPass = m_ShaderPass;
    RebuildCustomRenderTextureZones(m_UpdateZones.data(), m_UpdateZones.size(), space, m_Zones);
    // Tick skips the rebuild from now on until a setter marks the zones dirty again.
    m_ZonesDirty = false;
}

void CustomRenderTexture::SyncDoubleBuffer()
{
    if (!m_DoubleBuffered)
    {
        ReleaseDoubleBufferTexture();
        return;
    }
    if (m_SecondTexture != nullptr)
    {
        // Going from 256 to 512 wide, for instance, fails this comparison, so the twin is dropped
        // and made anew below.
        const RenderTextureDesc& a = GetDesc();
        const RenderTextureDesc& b = m_SecondTexture->GetDesc();
        if (a.width == b.width && a.height == b.height && a.volumeDepth == b.volumeDepth &&
            a.colorFormat == b.colorFormat && a.depthFormat == b.depthFormat && a.dimension == b.dimension &&
            (a.flags & kComparedFlags) == (b.flags & kComparedFlags))
            return;
        ReleaseDoubleBufferTexture();
    }
    // Reached with no twin left. Should the creation fail, m_SecondTexture stays null and the next
    // Tick tries again.
    CreateDoubleBufferTexture();
}

void CustomRenderTexture::CreateDoubleBufferTexture()
{
    auto* twin =
        static_cast<RenderTexture*>(Object::CreateObjectOfType(RenderTexture::GetClassTypeRecord(), 0, kMemTexture));
    // Without a twin GetUpdateTarget falls back to the texture itself.
    if (twin == nullptr)
        return;
    twin->ResetDefaults();
    twin->SetHideFlags(kDoubleBufferHideFlags);
    char name[256];
    // A texture called Water gets a twin called Water_2; longer names are cut to fit the buffer.
    std::snprintf(name, sizeof(name), "%s_2", GetName());
    twin->SetName(name);
    // Copies each property that SyncDoubleBuffer compares. One left out here could differ for
    // good, and the twin would be rebuilt on every Tick. All are set before Create, which makes
    // the surfaces from them.
    const RenderTextureDesc& desc = GetDesc();
    twin->SetWidth(desc.width);
    twin->SetHeight(desc.height);
    twin->SetVolumeDepth(desc.volumeDepth);
    twin->SetColorFormat(desc.colorFormat);
    twin->SetDepthFormat(desc.depthFormat);
    twin->SetDimension(desc.dimension);
    twin->SetMipMap((desc.flags & kRTFlagMipMap) != 0);
    twin->SetGenerateMips((desc.flags & kRTFlagGenerateMips) != 0);
    twin->SetSRGBReadWrite((desc.flags & kRTFlagSRGB) != 0);
    twin->PostLoad(kPostLoadDefault);
    twin->Create();
    m_SecondTexture = twin;
}

void CustomRenderTexture::ReleaseDoubleBufferTexture()
{
    if (m_SecondTexture == nullptr)
        return;
    // The twin is ours alone: released and destroyed, so a resize does not leave the old one behind.
    m_SecondTexture->Release();
    Object::DestroyAndFree(m_SecondTexture);
    m_SecondTexture = nullptr;
}

void CustomRenderTexture::DropDependencies()
{
    // Edits the lists of the textures read while walking this one's own, which is cleared only
    // afterwards. IDs of destroyed textures resolve to null and are skipped.
    for (int32_t id : m_Dependencies)
        if (CustomRenderTexture* read = AsCustomRenderTexture(Object::IDToPointer(id)))
            EraseSorted(read->m_Dependents, GetInstanceID());
    m_Dependencies.clear();
}

void CustomRenderTexture::AddDependency(Object* texture)
{
    CustomRenderTexture* read = AsCustomRenderTexture(texture);
    // Other kinds of texture need no ordering, and a texture that reads itself cannot be placed
    // before itself.
    if (read == nullptr || read == this)
        return;
    InsertSorted(m_Dependencies, read->GetInstanceID());
    InsertSorted(read->m_Dependents, GetInstanceID());
}

void CustomRenderTexture::RefreshDependencies()
{
    Material* material = m_Material;
    Material* initMaterial = m_InitMaterial;
    // Recorded here so that the next Tick sees no change; otherwise it would renew the links and
    // queue an update every frame.
    m_MaterialVersion = MaterialVersion(material);
    m_InitMaterialVersion = MaterialVersion(initMaterial);
    // The links are built from nothing, so a texture the material no longer uses loses its link as
    // well.
    DropDependencies();
    AddDependency(m_InitTexture);
    // Both materials are followed, whichever initialisation source is chosen.
    for (Material* reading : {material, initMaterial})
    {
        if (reading == nullptr)
            continue;
        for (const auto& [name, env] : reading->GetSavedProperties().m_TexEnvs)
            AddDependency(Object::IDToPointer(env.m_Texture.GetInstanceID()));
    }
    // The update order follows from the links, so it has to be worked out again.
    if (CustomRenderTextureManager* manager = GetCustomRenderTextureManager())
        manager->MarkUpdateOrderDirty();
}
