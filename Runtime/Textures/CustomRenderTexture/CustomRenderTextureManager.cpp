/*
 * Keeps lists of registered textures and, once per frame, draws their initial contents and then
 * their updates, slice by slice. Update drives the work: it refreshes dependencies, ticks the
 * textures, runs the initialisation lists and then the update lists, sorted so that what a texture
 * reads comes first. UpdateTextures picks the target and slices, and UpdateSlice feeds the zone
 * batches to the texture's material and draws them. The lists hold plain pointers, so a texture
 * must be unregistered before it is destroyed. Both drawing stages change the active render target
 * and put the former one back when done.
 */
#include "Runtime/Textures/CustomRenderTexture/CustomRenderTextureManager.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Textures/Copies/CopyTexture.h"
#include "Runtime/Textures/CustomRenderTexture/CustomRenderTexture.h"
#include "Runtime/Textures/Utilities/ImmediateQuad.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
CustomRenderTextureManager* s_Manager = nullptr;

const uint32_t kHiddenMaterialFlags = 61;
const int kCubeFaces = 6;

bool Contains(const dynamic_array<CustomRenderTexture*>& list, const CustomRenderTexture* texture)
{
    return std::find(list.begin(), list.end(), texture) != list.end();
}

// The lists act as ordered sets: Register, RefreshAll and the queue calls may name a texture
// repeatedly, yet it is stored once, so Remove needs to erase a single match.
void AddOnce(dynamic_array<CustomRenderTexture*>& list, CustomRenderTexture* texture)
{
    if (!Contains(list, texture))
        list.push_back(texture);
}

// Does nothing when the texture is absent, which lets Unregister go through the lists without
// knowing which of them hold it.
void Remove(dynamic_array<CustomRenderTexture*>& list, const CustomRenderTexture* texture)
{
    auto at = std::find(list.begin(), list.end(), texture);
    if (at != list.end())
        list.erase(at);
}

// The slices a pass draws: cube faces in the mask, or a 3D texture's depth slices in [first, last].
struct SliceRange
{
    // With both flags false the target is a plain 2D texture, and the default first and last of 0
    // give a single draw.
    bool cube = false;
    bool volume = false;
    int first = 0;
    int last = 0;
    uint32_t faceMask = 0;
};

// The slice number goes in as the face for a cube and as the depth slice for a volume; -1 stands
// for no particular face.
void ActivateSlice(RenderTexture* target, const SliceRange& range, int slice)
{
    RenderTexture::SetActive(target, 0, range.cube ? slice : -1, range.volume ? slice : 0, 0);
}

// The depth slices the zones cover; empty (first > last) when none.
void ZoneSliceRange(const CustomRenderTexture& texture, int depth, int& first, int& last)
{
    const CustomRenderTextureZoneData& zones = texture.GetZoneData();
    // Pixel-space zones already measure z in slices; normalised ones must be multiplied by the
    // depth.
    const float scale = texture.GetUpdateZoneSpace() == kCRTZoneSpacePixel ? 1.0f : static_cast<float>(depth);
    // These start values leave the range empty when there are no zones, because the clamps at the
    // end do not close the gap.
    first = depth;
    last = -1;
    for (size_t i = 0; i < zones.centers.size(); ++i)
    {
        const float center = zones.centers[i].z * scale;
        const float half = zones.sizesAndRotations[i].z * scale / 2.0f;
        // Rounding outwards takes in partly covered slices: with depth 8, a normalised centre of
        // 0.5 and size of 0.3 span 2.8 to 5.2, giving slices 2 to 5. The result is one span over
        // the zones together, so slices in a gap between two zones are included.
        first = std::min(first, static_cast<int>(std::floor(center - half)));
        last = std::max(last, static_cast<int>(std::ceil(center + half)) - 1);
    }
    first = std::max(first, 0);
    last = std::min(last, depth - 1);
}
} // namespace

void CreateCustomRenderTextureManager()
{
    // A second call keeps the existing manager and its registered textures.
    if (s_Manager == nullptr)
        s_Manager = PLIMO_NEW(CustomRenderTextureManager, kMemTexture)();
}

void DestroyCustomRenderTextureManager()
{
    PLIMO_DELETE(s_Manager, kMemTexture);
    // Clearing the pointer makes the getter return null and lets a later create call build a new
    // manager.
    s_Manager = nullptr;
}

CustomRenderTextureManager* GetCustomRenderTextureManager()
{
    return s_Manager;
}

// Property names are turned into IDs once here, so the per-slice code passes integers. The strings
// must match the names that the shaders declare.
CustomRenderTextureManager::CustomRenderTextureManager()
    : m_CentersName(FastPropertyName::IDFromString("CustomRenderTextureCenters")),
      m_SizesAndRotationsName(FastPropertyName::IDFromString("CustomRenderTextureSizesAndRotations")),
      m_PrimitiveIDsName(FastPropertyName::IDFromString("CustomRenderTexturePrimitiveIDs")),
      m_ParametersName(FastPropertyName::IDFromString("CustomRenderTextureParameters")),
      m_InfoName(FastPropertyName::IDFromString("_CustomRenderTextureInfo")),
      m_SelfTexture2DName(FastPropertyName::IDFromString("_SelfTexture2D")),
      m_SelfTexture3DName(FastPropertyName::IDFromString("_SelfTexture3D")),
      m_SelfTextureCubeName(FastPropertyName::IDFromString("_SelfTextureCube")),
      m_ColorName(FastPropertyName::IDFromString("_Color")),
      m_MainTexName(FastPropertyName::IDFromString("_MainTex"))
{
}

// The manager owns the blit material; callers of GetBlitCopyMaterial only borrow it.
CustomRenderTextureManager::~CustomRenderTextureManager()
{
    if (m_BlitCopy != nullptr)
        Object::DestroyAndFree(m_BlitCopy);
}

// Creates just what is still null, so it can be called repeatedly. Without the shader the blit
// material stays null, and InitializeSlice checks for that.
void CustomRenderTextureManager::InitializeResources()
{
    if (m_BlitCopy == nullptr)
    {
        ScriptMapper* shaders = GetScriptMapperIfExists();
        Shader* blitCopy = shaders != nullptr ? shaders->FindShader(core::string("Hidden/BlitCopy", kMemTempAlloc))
                                              : nullptr;
        if (blitCopy != nullptr)
            m_BlitCopy = Material::CreateMaterial(blitCopy, kHiddenMaterialFlags);
    }
    if (m_DepthState == nullptr && IsGfxDevice())
    {
        // Zone draws neither test nor write depth.
        GfxDepthState depth;
        depth.depthWrite = 0;
        depth.depthFunc = 8;
        m_DepthState = CurrentGfxDevice().CreateDepthState(depth);
    }
    // Set even if the shader or the device was absent, so Update does not come back here;
    // RefreshAll does, and fills in what is still null.
    m_ResourcesInitialized = true;
}

// Adds to lists but takes nothing out of them. A texture whose mode changes away from realtime
// stays in the every-frame list until it is unregistered.
void CustomRenderTextureManager::Register(CustomRenderTexture& texture)
{
    AddOnce(m_All, &texture);
    if (texture.GetInitializationMode() == kCRTUpdateRealtime)
        AddOnce(m_InitializeEveryFrame, &texture);
    else
        AddOnce(m_InitializeOnce, &texture);
    if (texture.GetUpdateMode() == kCRTUpdateRealtime)
    {
        AddOnce(m_UpdateEveryFrame, &texture);
        m_UpdateOrderDirty = true;
    }
    else
    {
        AddOnce(m_UpdateOnce, &texture);
    }
    AddOnce(m_Dirty, &texture);
}

void CustomRenderTextureManager::Unregister(CustomRenderTexture& texture)
{
    for (dynamic_array<CustomRenderTexture*>* list :
         {&m_All, &m_InitializeOnce, &m_InitializeEveryFrame, &m_UpdateEveryFrame, &m_UpdateOnce, &m_Dirty})
        Remove(*list, &texture);
}

void CustomRenderTextureManager::QueueInitialize(CustomRenderTexture& texture)
{
    AddOnce(m_InitializeOnce, &texture);
}

void CustomRenderTextureManager::QueueUpdate(CustomRenderTexture& texture)
{
    AddOnce(m_UpdateOnce, &texture);
}

void CustomRenderTextureManager::MarkDependenciesDirty(CustomRenderTexture& texture)
{
    AddOnce(m_Dirty, &texture);
}

void CustomRenderTextureManager::RefreshAll()
{
    InitializeResources();
    for (CustomRenderTexture* texture : m_All)
    {
        if (Material* material = texture->GetMaterial())
            ClearMaterialZoneArrays(*material);
        // Realtime textures are skipped here and below because Register has put them in the lists
        // that run every frame.
        if (texture->GetInitializationMode() != kCRTUpdateRealtime)
            AddOnce(m_InitializeOnce, texture);
        if (texture->GetUpdateMode() != kCRTUpdateRealtime)
            AddOnce(m_UpdateOnce, texture);
    }
}

// Writes the full batch length, the same length UpdateSlice uses, so that no zone of an earlier
// batch remains in the material.
void CustomRenderTextureManager::ClearMaterialZoneArrays(Material& material)
{
    Vector4f vectors[kMaxZonesPerBatch];
    float ids[kMaxZonesPerBatch] = {};
    for (Vector4f& v : vectors)
        v = Vector4f(0, 0, 0, 0);
    material.SetVectorArray(m_CentersName, vectors, kMaxZonesPerBatch);
    material.SetVectorArray(m_SizesAndRotationsName, vectors, kMaxZonesPerBatch);
    material.SetFloatArray(m_PrimitiveIDsName, ids, kMaxZonesPerBatch);
}

void CustomRenderTextureManager::Update(bool force, int32_t frame, float deltaTime)
{
    // A forced call gets past this check but still records its frame, so a later unforced call
    // with the same number does nothing.
    if (frame == m_LastFrame && !force)
        return;
    m_LastFrame = frame;
    if (!m_ResourcesInitialized)
        InitializeResources();
    // Dependencies must be current before the sorts below read them.
    for (CustomRenderTexture* texture : m_Dirty)
        texture->RefreshDependencies();
    m_Dirty.clear();
    // A tick may queue its texture for one update, never add to this list.
    for (CustomRenderTexture* texture : m_All)
        texture->Tick(deltaTime);
    // Initialisation runs before the updates so that an update draws over the initial contents
    // instead of being wiped by them.
    InitializeTextures(m_InitializeOnce);
    InitializeTextures(m_InitializeEveryFrame);
    // The one-off list is filled afresh between runs, so it is sorted each time; the realtime list
    // keeps its order until it is marked dirty. Each list is sorted by itself, and dependencies
    // across the two do not affect the order.
    UpdateTextures(m_UpdateOnce, true);
    UpdateTextures(m_UpdateEveryFrame, m_UpdateOrderDirty);
    m_UpdateOnce.clear();
    m_InitializeOnce.clear();
    m_UpdateOrderDirty = false;
}

// Translates instance IDs into positions within this list and hands those to the index sort. IDs
// of textures outside the list are dropped, as they cannot affect its order. For a list A, B where
// A reads B, the dependencies are {1} and {}, the order is 1, 0 and the result is B, A.
void CustomRenderTextureManager::SortByDependencies(dynamic_array<CustomRenderTexture*>& textures)
{
    const size_t count = textures.size();
    dynamic_array<dynamic_array<int32_t>> dependencies(kMemTempAlloc);
    dependencies.reserve(count);
    for (CustomRenderTexture* texture : textures)
    {
        dynamic_array<int32_t> indices(kMemTempAlloc);
        for (int32_t id : texture->GetDependencies())
            for (size_t j = 0; j < count; ++j)
                if (textures[j]->GetInstanceID() == id)
                    indices.push_back(static_cast<int32_t>(j));
        dependencies.push_back(indices);
    }
    dynamic_array<int32_t> order(kMemTempAlloc);
    SortCustomRenderTexturesByDependency(dependencies, order);
    // The order refers to the original positions, so the result is built apart and copied back
    // afterwards. The sizes match because the sort returns each index exactly once.
    dynamic_array<CustomRenderTexture*> sorted(kMemTempAlloc);
    sorted.reserve(count);
    for (int32_t index : order)
        sorted.push_back(textures[index]);
    std::copy(sorted.begin(), sorted.end(), textures.begin());
}

void CustomRenderTextureManager::InitializeTextures(const dynamic_array<CustomRenderTexture*>& textures)
{
    if (textures.empty())
        return;
    RenderTexture* previous = RenderTexture::GetActive(0);
    for (CustomRenderTexture* texture : textures)
    {
        const RenderTextureDesc& desc = texture->GetDesc();
        SliceRange range;
        range.cube = desc.dimension == kTexDimCUBE;
        range.volume = desc.dimension == kTexDim3D;
        // The range is inclusive: a volume of depth 16 runs from 0 to 15, a cube from 0 to 5, and
        // a 2D texture has the single slice 0.
        range.last = range.cube ? kCubeFaces - 1 : range.volume ? desc.volumeDepth - 1 : 0;
        RenderTexture* targets[2] = {texture->GetUpdateTarget(), texture};
        // With a separate update target both textures get the initial contents, so the first
        // update reads the same starting image whichever of the two it is taken from.
        const int targetCount = texture->IsDoubleBuffered() && targets[0] != texture ? 2 : 1;
        for (int t = 0; t < targetCount; ++t)
            for (int slice = range.first; slice <= range.last; ++slice)
            {
                // Bit n of the mask enables face n: a mask of 5 draws faces 0 and 2.
                if (range.cube && (texture->GetCubemapFaceMask() & (1u << slice)) == 0)
                    continue;
                ActivateSlice(targets[t], range, slice);
                InitializeSlice(*texture, slice);
            }
    }
    RenderTexture::SetActive(previous, 0, -1, 0, 0);
}

// Gives the shader the texture's size and the current slice, both as an index and as a fraction of
// the depth: slice 2 of 8 becomes 0.25. It must run again for each slice, since the material keeps
// the last values set.
void CustomRenderTextureManager::SetSliceProperties(Material& material, CustomRenderTexture& texture, int slice)
{
    const RenderTextureDesc& desc = texture.GetDesc();
    const bool volume = desc.dimension == kTexDim3D;
    // At least 1, so the division below is defined for a depth of 0.
    const float depth = static_cast<float>(std::max(desc.volumeDepth, 1));
    material.SetVectorOnSheet(m_InfoName, Vector4f(static_cast<float>(desc.width), static_cast<float>(desc.height),
                                                   static_cast<float>(desc.volumeDepth), static_cast<float>(slice)));
    material.SetVectorOnSheet(m_ParametersName,
                              Vector4f(texture.GetUpdateZoneSpace() == kCRTZoneSpacePixel ? 1.0f : 0.0f,
                                       static_cast<float>(slice) / depth, volume ? 1.0f : 0.0f, 0.0f));
}

// Draws into the slice that InitializeTextures has made active. The choices fall through: a
// material source without a material tries the texture, and without a texture or blit material the
// slice is cleared to the initialisation colour.
void CustomRenderTextureManager::InitializeSlice(CustomRenderTexture& texture, int slice)
{
    Material* initMaterial = texture.GetInitializationMaterial();
    if (texture.GetInitializationSource() == kCRTInitializeFromMaterial && initMaterial != nullptr)
    {
        SetSliceProperties(*initMaterial, texture, slice);
        BlitWithMaterial(*initMaterial, 0);
        return;
    }
    Texture* initTexture = texture.GetInitializationTexture();
    if (initTexture != nullptr && m_BlitCopy != nullptr)
    {
        m_BlitCopy->SetColor(m_ColorName, texture.GetInitializationColor());
        m_BlitCopy->SetTexture(m_MainTexName, initTexture);
        BlitWithMaterial(*m_BlitCopy, 0);
        return;
    }
    if (IsGfxDevice())
        CurrentGfxDevice().Clear(kGfxClearColor, texture.GetInitializationColor(), 1.0f, 0);
}

void CustomRenderTextureManager::UpdateTextures(dynamic_array<CustomRenderTexture*>& textures, bool sort)
{
    if (textures.empty())
        return;
    if (sort)
        SortByDependencies(textures);
    RenderTexture* previous = RenderTexture::GetActive(0);
    for (CustomRenderTexture* texture : textures)
    {
        // This must precede the copy below, so that a texture that is not due keeps its contents
        // untouched.
        if (!texture->TakeUpdateIfDue())
            continue;
        RenderTexture* target = texture->GetUpdateTarget();
        // The separate target holds the result of the last update. Copying it into the texture
        // lets the coming draws read that result while they write to the target.
        if (target != texture)
            CopyTexture(target, texture);
        const RenderTextureDesc& desc = texture->GetDesc();
        SliceRange range;
        range.cube = desc.dimension == kTexDimCUBE;
        range.volume = desc.dimension == kTexDim3D;
        // A volume is limited to the slices its zones reach, whereas a cube goes through all faces
        // and relies on the mask. An empty volume range skips the loop below.
        if (range.cube)
            range.last = kCubeFaces - 1;
        else if (range.volume)
            ZoneSliceRange(*texture, desc.volumeDepth, range.first, range.last);
        for (int slice = range.first; slice <= range.last; ++slice)
        {
            if (range.cube && (texture->GetCubemapFaceMask() & (1u << slice)) == 0)
                continue;
            ActivateSlice(target, range, slice);
            UpdateSlice(*texture, slice);
        }
    }
    RenderTexture::SetActive(previous, 0, -1, 0, 0);
}

// Expects the target slice to be active already. Without a material or a device nothing is drawn.
void CustomRenderTextureManager::UpdateSlice(CustomRenderTexture& texture, int slice)
{
    Material* material = texture.GetMaterial();
    if (material == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = CurrentGfxDevice();
    const RenderTextureDesc& desc = texture.GetDesc();
    device.SetViewport(RectInt{0, 0, desc.width, desc.height});
    // The texture reads its own previous content only when a twin takes the draws.
    const bool doubleBuffered = texture.GetUpdateTarget() != &texture;
    const int32_t selfName = desc.dimension == kTexDim3D     ? m_SelfTexture3DName
                             : desc.dimension == kTexDimCUBE ? m_SelfTextureCubeName
                                                             : m_SelfTexture2DName;
    // Without a separate target, null is bound, because the texture would otherwise be sampled
    // while it is being drawn to.
    material->SetTexture(selfName, doubleBuffered ? &texture : nullptr);
    SetSliceProperties(*material, texture, slice);
    device.SetDepthState(m_DepthState);

    const CustomRenderTextureZoneData& zones = texture.GetZoneData();
    ShaderPassContext* context = GetDefaultPassContext();
    Shader* shader = material->GetShader();
    const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    size_t first = 0;
    for (size_t b = 0; b < zones.batches.size(); ++b)
    {
        const CustomRenderTextureZoneBatch& batch = zones.batches[b];
        // Makes the output of the earlier batches readable to this one. The first batch needs no
        // copy, since UpdateTextures made one before the slices started.
        if (b > 0 && batch.needsSwap && doubleBuffered)
            CopyTexture(texture.GetUpdateTarget(), &texture);
        Vector4f centers[kMaxZonesPerBatch];
        Vector4f sizes[kMaxZonesPerBatch];
        float ids[kMaxZonesPerBatch] = {};
        for (int i = 0; i < kMaxZonesPerBatch; ++i)
        {
            // Entries past the batch's zones are zeroed, which keeps the arrays at a fixed length
            // and free of values from the previous batch.
            const bool used = i < batch.zoneCount && first + i < zones.centers.size();
            centers[i] = used ? zones.centers[first + i] : Vector4f(0, 0, 0, 0);
            sizes[i] = used ? zones.sizesAndRotations[first + i] : Vector4f(0, 0, 0, 0);
            // The integer's bits are copied unchanged, not converted: ID 1 arrives as the bit
            // pattern of integer 1, not as 1.0f. The shader has to reinterpret it.
            if (used)
                std::memcpy(&ids[i], &zones.primitiveIDs[first + i], sizeof(float));
        }
        material->SetVectorArray(m_CentersName, centers, kMaxZonesPerBatch);
        material->SetVectorArray(m_SizesAndRotationsName, sizes, kMaxZonesPerBatch);
        material->SetFloatArray(m_PrimitiveIDsName, ids, kMaxZonesPerBatch);
        // The pass comes after the arrays and properties are set, so that it is applied with this
        // batch's values.
        if (context != nullptr)
            material->SetPass(batch.pass == -1 ? texture.GetShaderPass() : batch.pass, *context, subShader);
        // Six vertices make two triangles per zone, so a batch of 3 zones draws 18 vertices.
        device.DrawNullGeometry(kPrimitiveTriangles, batch.zoneCount * 6, 1);
        // Batches cover the zone arrays in order and without gaps, so the running sum of their
        // counts is the start of the next one.
        first += static_cast<size_t>(batch.zoneCount);
    }
}
