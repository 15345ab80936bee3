/*
 * Fills render nodes from renderers for a camera's frame and later gives back what the nodes took.
 * Basic data goes first, because the lighting step reads the bounds and flags it copied; materials
 * then arrive as an array carved from page memory. A filled node holds references on its property
 * sheet and on its materials' shared records, and these are dropped before the pages are freed,
 * since the material array lives in them. Threads share the locked page allocator, but a payload
 * buffer has no lock and belongs to one thread at a time.
 */
#include "Runtime/RenderLoops/RenderNodes/RenderNodeFill.h"

#include "Runtime/Cameras/Renderers/BaseRenderer.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Lighting/ProbeLookups.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <algorithm>

// The name pointer is kept without copying the text, so the string must live as long as the
// allocator.
RenderNodePageAllocator::RenderNodePageAllocator(const char* name, uint32_t maxPages)
    : m_Name(name), m_MaxPages(maxPages), m_Pages(kMemRenderer)
{
}

void* RenderNodePageAllocator::AllocatePage(size_t size)
{
    {
        // Pages are rare next to the nodes they hold; the lock is taken once per page.
        Mutex::AutoLock lock(m_Lock);
        // The limit counts pages, not bytes: a page larger than kPageSize still takes one slot.
        if (m_Pages.size() < m_MaxPages)
        {
            void* page = AllocateWithLabel(size, 64, kMemRenderer);
            m_Pages.push_back(page);
            return page;
        }
    }
    // Reached after the lock's scope has closed, so formatting and logging hold up no other
    // thread. The product is taken in 64 bits; the default limit gives 8192 * 32768 = 268435456
    // bytes.
    LogReport(kLogModeError, 0, "%s Page Allocator out of memory. Maximum allowed memory: %s", m_Name,
              FormatBytes(int64_t(m_MaxPages) * int64_t(kPageSize)).c_str());
    return nullptr;
}

// Every pointer handed out dies here. A payload buffer bound to this allocator still points into
// its freed page until Reset or Bind is called on it.
void RenderNodePageAllocator::FreeAll()
{
    Mutex::AutoLock lock(m_Lock);
    for (void* page : m_Pages)
        FreeWithLabel(page, kMemRenderer);
    m_Pages.clear_dealloc();
}

uint32_t RenderNodePageAllocator::GetPageCount() const
{
    Mutex::AutoLock lock(m_Lock);
    return uint32_t(m_Pages.size());
}

void RenderNodePayloadBuffer::Bind(RenderNodePageAllocator& pages)
{
    m_Pages = &pages;
    Reset();
}

void* RenderNodePayloadBuffer::Allocate(size_t size)
{
    // Keeps m_Used a multiple of 8, so results stay 8-byte aligned: 13 becomes 16, and 16 stays
    // 16.
    size = (size + 7) & ~size_t(7);
    // The unused tail of the old page is abandoned. With 32760 of 32768 bytes used, a 16-byte
    // request leaves the last 8 behind and starts a new page.
    if (m_Current == nullptr || m_Capacity - m_Used < size)
    {
        // A request of 40000 bytes gets a page of exactly that size, which is then full, so the
        // next non-empty request takes another page.
        const size_t capacity = std::max(size, RenderNodePageAllocator::kPageSize);
        uint8_t* page = m_Pages != nullptr ? static_cast<uint8_t*>(m_Pages->AllocatePage(capacity)) : nullptr;
        // The current page is left as it was, so a smaller request may still succeed after a
        // failed one.
        if (page == nullptr)
            return nullptr;
        m_Current = page;
        m_Capacity = capacity;
        m_Used = 0;
    }
    void* result = m_Current + m_Used;
    m_Used += size;
    return result;
}

void RenderNodePayloadBuffer::Reset()
{
    m_Current = nullptr;
    m_Used = m_Capacity = 0;
}

void FillNodeBasicData(const BaseRenderer& renderer, RenderNode& node, float lodFade)
{
    const RendererTransformInfo& info = renderer.GetTransformInfo();
    node.worldMatrix = info.worldMatrix;
    node.previousWorldMatrix = info.previousWorldMatrix;
    node.worldBounds = info.worldAABB;
    node.localBounds = info.localAABB;
    node.transformType = info.transformType;
    const StaticBatchInfo& batch = renderer.GetStaticBatchInfo();
    node.staticBatchSubMeshStart = batch.firstSubMesh;
    node.staticBatchSubMeshCount = batch.subMeshCount;
    node.staticallyBatched = batch.subMeshCount != 0;
    node.staticBatchId = 0;
    node.typeValue = 0;
    node.typeData = nullptr;
    node.sortTieBreak = 0;
    node.nodeKind = 0;
    node.rendererKind = int32_t(renderer.GetRendererType());
    node.layer = uint32_t(renderer.GetLayer());
    // Types below kRendererFirstMeshBased (10), such as mesh and skinned, record their own ID;
    // types from 10 on record 0.
    node.rendererInstanceID = renderer.GetRendererType() < uint32_t(kRendererFirstMeshBased)
                                  ? renderer.GetRendererInstanceID()
                                  : 0;
    node.renderer = &renderer;
    node.lodFade = lodFade;
    const uint64_t sorting = renderer.GetSortingData();
    // One 64-bit value carries both keys: 0x0000000500000007 gives order key 7 and group key 5.
    node.sortingOrderKey = uint32_t(sorting);
    node.sortingGroupKey = uint32_t(sorting >> 32);
    node.lightmapST = renderer.GetLightmapST(0);
    node.dynamicLightmapST = renderer.GetLightmapST(1);
    node.lightmapIndex = renderer.GetLightmapIndex(0);
    node.dynamicLightmapIndex = renderer.GetLightmapIndex(1);
    node.rendererFlags = renderer.GetFlags();
    node.lightProbeProxyVolumeIndex = -1;
    node.probeAnchorIndex0 = -1;
    // The pointer is overwritten without a release, so the node must hold no sheet when this runs,
    // or that reference is lost. The hashes and size below are copies taken now and do not follow
    // later changes to the sheet.
    ShaderPropertySheet* sheet = renderer.GetCustomPropertiesForNode();
    node.customProperties = sheet;
    if (sheet != nullptr)
        sheet->AddRef();
    node.customPropertiesHash = sheet != nullptr ? sheet->GetHash() : 0;
    node.customInstancedHash = sheet != nullptr ? sheet->GetLayoutHash() : 0;
    node.sheetValueSize = sheet != nullptr ? uint32_t(sheet->GetValueSize()) : 0;
    node.sheetLayoutHash = node.customInstancedHash;
    node.batchKind = 0;
    node.batchKey = 0;
    node.flags = 0;
    node.meshData = nullptr;
    node.drawCallback = nullptr;
    node.drawManyCallback = nullptr;
    node.motionVectorDrawCallback = nullptr;
    node.cleanupCallback = nullptr;
}

// Clearing the pointer makes a second call harmless. The hashes copied from the sheet stay in the
// node.
void ReleaseNodeCustomProperties(RenderNode& node)
{
    if (node.customProperties != nullptr)
        node.customProperties->Release();
    node.customProperties = nullptr;
}

void FillNodeLightingData(BaseRenderer& renderer, RenderNode& node)
{
    // Only an anchor already in memory: jobs may not load.
    const int32_t anchorID = renderer.GetProbeAnchor();
    Transform* anchor = ObjectCast<Transform>(FindLoadedObject(anchorID));
    // Only the centre moves to the anchor; the extents remain those of the world box.
    node.probeSampleBounds = node.worldBounds;
    if (anchor != nullptr)
        node.probeSampleBounds.m_Center = anchor->GetPosition();
    // Both values stay -1 when no reflection probe service is set.
    int32_t anchorIndex = -1;
    int32_t anchorImportance = -1;
    const LightingServices& lighting = GetLightingServices();
    if (lighting.reflectionProbeAnchorBounds != nullptr)
        lighting.reflectionProbeAnchorBounds(anchor, node.worldBounds, node.probeSampleBounds, anchorIndex,
                                             anchorImportance);
    node.probeAnchorIndex0 = int16_t(anchorIndex);
    node.probeAnchorIndex1 = int16_t(anchorImportance);
    const ProbeLookupServices& probes = GetProbeLookupServices();
    node.lightProbeProxyVolumeIndex = int16_t(ProxyVolumeIndexForRenderer(probes, renderer));
    const uint32_t kUsageShift = BaseRenderer::kLightProbeShift;
    const uint32_t usage = node.rendererFlags >> kUsageShift & 3u;
    // Usage 2 without a volume becomes usage 1 in the node's copy of the flags, and the renderer's
    // own flags stay unchanged. It then goes on to the probe lookup, as do usage 1 and usage 2
    // with a volume; 0 and 3 stop here.
    if (usage == 2 && node.lightProbeProxyVolumeIndex == -1)
        node.rendererFlags = (node.rendererFlags & ~(3u << kUsageShift)) | 1u << kUsageShift;
    else if (usage == 0 || usage == 3)
        return;
    if ((node.rendererFlags & BaseRenderer::kFixedLightProbeBit) != 0)
    {
        FixedProbeInterpolation(renderer.GetLightProbeIndex(), node.probeInterpolation);
        return;
    }
    const Vector3f position = anchor != nullptr ? anchor->GetPosition() : node.worldBounds.m_Center;
    FindProbeInterpolation(probes.lightProbes, position, renderer.GetLightProbeIndex(), node.probeInterpolation);
    // Stored on the renderer so that the next call hands this index to the lookup again.
    renderer.SetLightProbeIndex(node.probeInterpolation.tetrahedronIndex);
}

namespace
{
// The array comes back unwritten while materialCount already covers all of it, so the caller must
// write every entry or lower the count before a release. Null means either no materials or no
// memory; callers tell these apart by the count.
RenderNodeMaterial* TakeMaterialList(RenderNodePayloadBuffer& payload, RenderNode& node, int count)
{
    RenderNodeMaterial* list =
        count > 0
            ? static_cast<RenderNodeMaterial*>(payload.Allocate(sizeof(RenderNodeMaterial) * size_t(count)))
            : nullptr;
    node.materials = list;
    node.materialCount = list != nullptr ? count : 0;
    return list;
}
} // namespace

Material* LoadNodeMaterial(int32_t instanceID)
{
    return instanceID != 0 ? ObjectCast<Material>(Object::IDToPointer(instanceID)) : nullptr;
}

bool FillNodeMaterials(const BaseRenderer& renderer, RenderNodePayloadBuffer& payload, RenderNode& node)
{
    RenderNodeMaterial* entries = TakeMaterialList(payload, node, renderer.GetMaterialCount());
    if (entries == nullptr && renderer.GetMaterialCount() > 0)
        return false;
    for (int i = 0; i < node.materialCount; ++i)
    {
        Material* material = LoadNodeMaterial(renderer.GetMaterial(i));
        if (material != nullptr)
        {
            entries[i] =
                RenderNodeMaterial{material->AcquireSharedMaterialData(), material->GetCustomRenderQueue()};
            continue;
        }
        // Without a fallback material the entry holds a null record, which ReleaseNodeMaterials
        // skips.
        Material* fallback = Material::GetMissingMaterial();
        entries[i] =
            RenderNodeMaterial{fallback != nullptr ? fallback->AcquireSharedMaterialData() : nullptr, -1};
    }
    return true;
}

bool TryFillNodeMaterialsThreaded(const BaseRenderer& renderer, RenderNodePayloadBuffer& payload,
                                  RenderNode& node)
{
    const int count = renderer.GetMaterialCount();
    RenderNodeMaterial* entries = TakeMaterialList(payload, node, count);
    bool filled = entries != nullptr || count <= 0;
    for (int i = 0; filled && i < count; ++i)
    {
        // A named material must be in memory and built; an empty slot takes the fallback.
        const int32_t id = renderer.GetMaterial(i);
        const bool fallback = id == 0;
        Material* material =
            fallback ? Material::GetMissingMaterial() : ObjectCast<Material>(FindLoadedObject(id));
        SharedMaterialData* shared =
            material != nullptr ? material->AcquireSharedMaterialDataIfReady() : nullptr;
        // A null record is accepted only for an empty slot when no fallback material exists. A
        // named material that is not loaded, or any material whose record is not ready, fails the
        // whole node.
        if (shared == nullptr && (material != nullptr || !fallback))
        {
            // Limits the release below to entries already written: a failure at slot 2 of 4 leaves
            // a count of 2, so slots 0 and 1 are released and the unwritten ones are not read.
            node.materialCount = i;
            filled = false;
            break;
        }
        entries[i] = RenderNodeMaterial{shared, fallback ? -1 : material->GetCustomRenderQueue()};
    }
    if (filled)
        return true;
    // The entry goes to the main thread, which fills the node again from the start: nothing taken here
    // may stay held, or the sheet would count a holder that never lets go.
    ReleaseNodeMaterials(node);
    ReleaseNodeCustomProperties(node);
    return false;
}

// Only the references are dropped; the array's memory stays with its page until the allocator
// frees it.
void ReleaseNodeMaterials(RenderNode& node)
{
    for (int i = 0; i < node.materialCount; ++i)
        if (node.materials[i].sharedMaterial != nullptr)
            node.materials[i].sharedMaterial->Release();
    node.materials = nullptr;
    node.materialCount = 0;
}

void ReleaseRenderNodes(RenderNodeQueue& queue)
{
    for (size_t i = 0; i < queue.nodes.size(); ++i)
    {
        // Runs first, while the node still has its sheet, materials and page memory for the
        // callback to use.
        if (queue.nodes[i].cleanupCallback != nullptr)
            queue.nodes[i].cleanupCallback(queue, int(i));
        ReleaseNodeCustomProperties(queue.nodes[i]);
        ReleaseNodeMaterials(queue.nodes[i]);
    }
    queue.nodes.clear();
    queue.rendererNodeCount = queue.callbackNodeCount = 0;
    // The buffer must forget its page before the pages go, or its next Allocate would write into
    // freed memory.
    queue.payload.Reset();
    queue.pages.FreeAll();
}

RenderNodeQueue::~RenderNodeQueue()
{
    ReleaseRenderNodes(*this);
}
